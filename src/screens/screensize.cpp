// What the screens' text does when the display scale changes, and the framed box many of them draw.
#include "src/screens/screensize.h"

#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/sdl/displayscale.h"

void drawFramedBox(int x, int y, int width, int height)
{
	pie_FillBoxOpaque(x - 1, y - 1, x + width + 1, y + height + 1, pal_Colours[11]);
	pie_FillBoxOpaque(x, y, x + width, y + height, pal_Colours[10]);
}

void handleGameDisplayScaleChange(float)
{
	unsigned horizontal = 0, vertical = 0;
	vxGetRenderedDisplayScale(&horizontal, &vertical);
	iV_TextUpdateScaleFactor(horizontal, vertical);
}
