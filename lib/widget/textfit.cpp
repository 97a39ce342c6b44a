// Fitting button texts: shrinking the font, then cutting with an ellipsis.
#include "lib/widget/textfit.h"

#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"

#include <algorithm>

// Measures a text in ever smaller fonts until it fits, then draws it whole or cut. Drawing uses
// the layout left in the cache, so it needs the font fitTextFont returned.
iV_fonts fitTextFont(VxText &cache, const std::string &text, iV_fonts font, int room, bool keepSmallStyles)
{
	cache.setText(VxString::fromUtf8(text), font);
	while (cache.width() > room && !(keepSmallStyles && (font == font_small || font == font_small_bold)))
	{
		const std::optional<iV_fonts> smaller = iV_NextSmallerFont(font);
		if (!smaller)
		{
			break;
		}
		font = *smaller;
		cache.setText(VxString::fromUtf8(text), font);
	}
	return font;
}

bool drawTextWithEllipsis(VxText &cache, iV_fonts font, int x, int y, int buttonWidth, PIELIGHT colour)
{
	if (cache.width() <= buttonWidth - 10)
	{
		cache.render(float(x), float(y), colour, 0.f, buttonWidth - 10);
		return false;
	}
	// For a button 100 wide and an ellipsis of 9, text stops at 79 and the dots span 81 to 90, the
	// limit for uncut text.
	const int limit = std::max(buttonWidth - iV_EllipsisPixelWidth(font) - 12, 0);
	cache.render(float(x), float(y), colour, 0.f, limit);
	iV_PaintEllipsis(font, colour, float(x + limit + 2), float(y), 0.f);
	return true;
}
