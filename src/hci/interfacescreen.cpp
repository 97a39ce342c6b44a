// The in-game widget screen, the interface mode and the interface image sheet the panels are sized from.
#include "hci/interfacescreen.h"

#include "lib/ivis_opengl/imagefile.h"
#include "lib/widget/screen.h"

std::shared_ptr<W_SCREEN> psWScreen;
INTMODE intMode = INT_NORMAL;
IMAGEFILE *IntImages = nullptr;

unsigned intImageWidth(uint16_t id)
{
	return IntImages != nullptr ? iV_GetImageWidth(IntImages, id) : 0;
}

unsigned intImageHeight(uint16_t id)
{
	return IntImages != nullptr ? iV_GetImageHeight(IntImages, id) : 0;
}
