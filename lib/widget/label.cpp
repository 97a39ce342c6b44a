// Labels: lines of text in one font placed by alignment bits, cut with an ellipsis when allowed.
#include <cmath>

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/cachedtext.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/widget/widget.h"
#include "lib/widget/widget_local.h"

namespace
{
// How long a line's render stays after it was last drawn.
constexpr uint32_t LABEL_CACHE_MS = 250;
} // namespace

W_LABEL::W_LABEL() : WIDGET(WIDG_LABEL), fontColour(pal_Colours[60]) {}

W_LABEL::W_LABEL(const W_LABINIT *init)
    : WIDGET(init, WIDG_LABEL), fontID(init->fontID), tip(init->tip), fontColour(pal_Colours[60])
{
	ASSERT((init->style & ~(WLAB_ALIGNCENTRE | WLAB_ALIGNRIGHT | WLAB_ALIGNTOP | WLAB_ALIGNBOTTOM | WIDG_HIDDEN)) == 0,
	       "Unknown label style");
	setString(init->text);
}

W_LABEL::~W_LABEL() = default;

// Gives the first line only, even when setFormattedString() has split the text into several.
VxString W_LABEL::getString() const
{
	return lines.empty() ? VxString() : VxString::fromUtf8(lines.front().text);
}

void W_LABEL::setString(VxString text)
{
	// Only a label that already holds this text as its single line is left alone; a wrapped text
	// is always replaced.
	if (lines.size() == 1 && lines.front().text == text.toUtf8())
	{
		return;
	}
	lines.assign(1, TextLine{text.toUtf8(), 0, 0, 0, 0});
	displayCache.clear();
	// The cached line takes the font at this moment, so fontID has to be set before the text.
	displayCache.emplace_back(text, fontID, LABEL_CACHE_MS);
	// -1 marks the width as not measured yet; getMaxLineWidth() measures it on first request.
	cachedMaxLineWidth = -1;
	dirty = true;
}

int W_LABEL::setFormattedString(const VxString &text, uint32_t maxLineWidth, iV_fonts font, int spacing,
                                bool ignoreNewlines)
{
	lineSpacing = spacing;
	fontID = font;
	if (iV_TextInitialised())
	{
		lines = iV_FormatText(text, maxLineWidth, 0, font, ignoreNewlines);
	}
	else
	{
		// Without fonts nothing can be measured: the text stays one unmeasured line rather than being lost.
		lines.clear();
		if (!text.isEmpty())
		{
			lines.push_back(TextLine{text.toUtf8(), 0, 0, 0, 0});
		}
	}
	// Starts at 0 to collect the widest line, and any value from 0 up counts as measured.
	cachedMaxLineWidth = 0;
	displayCache.clear();
	displayCache.reserve(lines.size());
	for (const TextLine &line : lines)
	{
		cachedMaxLineWidth = std::max(cachedMaxLineWidth, line.width);
		displayCache.emplace_back(VxString::fromUtf8(line.text), fontID, LABEL_CACHE_MS);
	}
	dirty = true;
	return requiredHeight();
}

int W_LABEL::requiredHeight()
{
	if (lines.empty())
	{
		return 0;
	}
	// Spacing goes between lines only. Three lines with spacing 2, a last yOffset of 40 and a font
	// line height of 20 need 2 * 2 + 40 + 20 = 64.
	return int(lines.size() - 1) * lineSpacing + lines.back().yOffset + widgFontLineHeight(fontID);
}

int W_LABEL::getMaxLineWidth()
{
	if (cachedMaxLineWidth >= 0)
	{
		return cachedMaxLineWidth;
	}
	if (lines.empty())
	{
		return 0;
	}
	cachedMaxLineWidth = widgTextWidth(lines.front().text, fontID);
	return cachedMaxLineWidth;
}

void W_LABEL::setTextAlignment(VxTextAlignment align)
{
	// Replaces just the two lowest style bits; the others, such as hidden, stay.
	style = (style & ~3u) | uint32_t(align);
	dirty = true;
}

// Depends on the last display(): if that cut a line, the tip gives the full text first. "Long
// name" with the tip "Rename" becomes "Long name", an empty line and "(Rename)".
std::string W_LABEL::getTip()
{
	if (!isTruncated)
	{
		return tip;
	}
	std::string result;
	for (const TextLine &line : lines)
	{
		result += line.text + "\n";
	}
	if (!tip.empty())
	{
		result += "\n(" + tip + ")";
	}
	return result;
}

void W_LABEL::run(W_CONTEXT *)
{
	if (cacheNeverExpires)
	{
		return;
	}
	const uint32_t now = widget_local::frameTime();
	for (VxCachedText &line : displayCache)
	{
		line.releaseIfExpired(now);
	}
}

void W_LABEL::display(int xOffset, int yOffset)
{
	if (displayCache.empty())
	{
		return;
	}
	const uint32_t now = widget_local::frameTime();
	// The whole block is measured before anything is drawn, since bottom and middle alignment need
	// its total height.
	int32_t total = 0;
	for (size_t i = 0; i < displayCache.size(); ++i)
	{
		total += displayCache[i].use(now).lineSize() + (i + 1 < displayCache.size() ? lineSpacing : 0);
	}
	const VxRect &r = geometry();
	int32_t top;
	if (style & WLAB_ALIGNTOP)
	{
		top = yOffset + r.y0;
	}
	else if (style & WLAB_ALIGNBOTTOM)
	{
		top = yOffset + r.y1 - total;
	}
	else
	{
		// A block of 24 in a height of 40 starts 8 below the top; in a height of 20 it starts 2
		// above it and sticks out evenly.
		top = yOffset + r.y0 + (r.height() - total) / 2;
	}
	// Cleared on each draw, so a label that has grown wide enough loses its full-text tip again.
	isTruncated = false;
	int32_t t = 0;
	for (VxCachedText &line : displayCache)
	{
		VxText &render = line.use(now);
		const int32_t w = render.width();
		int32_t x = xOffset + r.x0;
		if (style & WLAB_ALIGNCENTRE)
		{
			x += (r.width() - w) / 2;
		}
		else if (style & WLAB_ALIGNRIGHT)
		{
			x = xOffset + r.x1 - w;
		}
		const int32_t baseline = top + t - render.aboveBase();
		int32_t cut = -1;
		if (canTruncate && r.width() < w)
		{
			// Leaves room for the ellipsis and 2 pixels before it. In a width of 100 with an
			// ellipsis of 12 the text is cut at 86 and the ellipsis fills 88 to 100.
			cut = r.width() - iV_EllipsisPixelWidth(fontID) - 2;
		}
		// The renderer reads a width of 0 as "no limit": a cut that leaves nothing of the line must still draw
		// nothing of it, not the whole line under the ellipsis.
		render.render(float(x), float(baseline), fontColour, 0.f, cut == 0 ? 1 : cut);
		if (cut >= 0)
		{
			iV_PaintEllipsis(fontID, fontColour, float(x + cut + 2), float(baseline), 0.f);
			isTruncated = true;
		}
		t += render.lineSize() + lineSpacing;
	}
}
