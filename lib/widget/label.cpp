// Labels: lines of text in one font placed by alignment bits, cut with an ellipsis when allowed.
#include <cmath>

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/widget/widget.h"
#include "lib/widget/widget_local.h"

// One laid-out line and its render, built when drawn and freed 250 ms after the last drawing.
struct W_LABEL::Line
{
	TextLine layout;
	iV_fonts font;
	std::unique_ptr<VxText> render;
	uint32_t expiry = 0;

	VxText &text()
	{
		if (render == nullptr)
		{
			render = std::make_unique<VxText>(VxString::fromUtf8(layout.text), font);
		}
		expiry = widget_local::frameTime() + 250;
		return *render;
	}
};

W_LABEL::W_LABEL() : WIDGET(WIDG_LABEL), fontColour(pal_Colours[60]) {}

W_LABEL::W_LABEL(const W_LABINIT *init)
    : WIDGET(init, WIDG_LABEL), tip(init->tip), fontID(init->fontID), fontColour(pal_Colours[60])
{
	ASSERT((init->style & ~(WLAB_ALIGNCENTRE | WLAB_ALIGNRIGHT | WLAB_ALIGNTOP | WLAB_ALIGNBOTTOM | WIDG_HIDDEN)) == 0,
	       "Unknown button style");
	setString(init->text);
}

W_LABEL::~W_LABEL() = default;

VxString W_LABEL::getString() const
{
	return lines.empty() ? VxString() : VxString::fromUtf8(lines.front().layout.text);
}

void W_LABEL::setString(VxString text)
{
	if (lines.size() == 1 && lines.front().layout.text == text.toStdString())
	{
		return;
	}
	lines.clear();
	lines.push_back(Line{TextLine{text.toUtf8(), 0, 0, 0, 0}, fontID, nullptr, 0});
	cachedMaxLineWidth = -1;
	dirty = true;
}

int W_LABEL::setFormattedString(const VxString &text, uint32_t maxLineWidth, iV_fonts font, int spacing,
                                bool ignoreNewlines)
{
	lineSpacing = spacing;
	fontID = font;
	std::vector<TextLine> laidOut;
	if (iV_TextInitialised())
	{
		laidOut = iV_FormatText(text, maxLineWidth, 0, font, ignoreNewlines);
	}
	else if (!text.isEmpty())
	{
		laidOut.push_back(TextLine{text.toUtf8(), 0, 0, 0, 0});
	}
	lines.clear();
	cachedMaxLineWidth = 0;
	for (TextLine &line : laidOut)
	{
		cachedMaxLineWidth = std::max(cachedMaxLineWidth, line.width);
		lines.push_back(Line{std::move(line), font, nullptr, 0});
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
	return int(lines.size() - 1) * lineSpacing + lines.back().layout.yOffset + widgFontLineHeight(fontID);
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
	cachedMaxLineWidth = widgTextWidth(lines.front().layout.text, fontID);
	return cachedMaxLineWidth;
}

void W_LABEL::setFont(iV_fonts font, PIELIGHT colour)
{
	fontID = font;
	fontColour = colour;
	for (Line &line : lines)
	{
		line.font = font;
		line.render.reset();
	}
	cachedMaxLineWidth = -1;
	dirty = true;
}

void W_LABEL::setTextAlignment(uint32_t align)
{
	style = (style & ~3u) | (align & 3u);
	dirty = true;
}

std::string W_LABEL::getTip()
{
	if (!isTruncated)
	{
		return tip;
	}
	std::string result;
	for (const Line &line : lines)
	{
		result += line.layout.text + "\n";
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
	for (Line &line : lines)
	{
		if (line.render != nullptr && line.expiry < widget_local::frameTime())
		{
			line.render.reset();
		}
	}
}

void W_LABEL::display(int xOffset, int yOffset)
{
	if (lines.empty())
	{
		return;
	}
	int32_t total = 0;
	for (size_t i = 0; i < lines.size(); ++i)
	{
		total += lines[i].text().lineSize() + (i + 1 < lines.size() ? lineSpacing : 0);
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
		top = yOffset + r.y0 + (r.height() - total) / 2;
	}
	isTruncated = false;
	int32_t t = 0;
	for (Line &line : lines)
	{
		VxText &render = line.text();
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
			cut = r.width() - iV_EllipsisPixelWidth(fontID) - 2;
		}
		render.render(float(x), float(baseline), fontColour, 0.f, cut);
		if (cut >= 0)
		{
			iV_PaintEllipsis(fontID, fontColour, float(x + cut + 2), float(baseline), 0.f);
			isTruncated = true;
		}
		t += render.lineSize() + lineSpacing;
	}
}
