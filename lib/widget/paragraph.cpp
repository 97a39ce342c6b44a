// Paragraphs and their flow layout.
#include "lib/widget/paragraph.h"

#include <algorithm>

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/ivis_opengl/textshape.h"

namespace
{
VxString fromCodePoints(const std::vector<uint32_t> &codePoints, size_t begin, size_t length)
{
	VxString result;
	const size_t end = std::min(codePoints.size(), begin + length);
	for (size_t i = begin; i < end; ++i)
	{
		result.append(VxString::fromCodepoint(VxUniCodepoint::fromUTF32(codePoints[i])));
	}
	return result;
}

int32_t fontAboveBase(iV_fonts font)
{
	return iV_TextInitialised() ? iV_FontAboveBaseline(font) : 0;
}

// Holds text of one style and direction. The code points are kept beside the string because
// fragments address the text by code point, and the fragment widgets are kept so that the next
// layout can detach them and a colour change can reach them.
class ParagraphTextElement : public ParagraphElement
{
public:
	ParagraphTextElement(VxString text, const ParagraphTextStyle &style, bool rightToLeft)
		: text(std::move(text)), codePoints(this->text.toUtf32()), style(style), rightToLeft(rightToLeft)
	{
	}
	void appendTo(FlowLayout &layout) override { layout.addElement(FlowLayoutStringDescriptor(text, rightToLeft, style.font)); }
	std::shared_ptr<WIDGET> createFragmentWidget(Paragraph &paragraph, const FlowLayoutFragment &fragment) override
	{
		auto widget = std::make_shared<ParagraphTextWidget>(
			fromCodePoints(codePoints, fragment.begin, fragment.length), style);
		// Lets the pointer through to the paragraph, which takes the clicks for its handlers.
		widget->setTransparentToMouse(true);
		paragraph.attach(widget);
		fragmentWidgets.push_back(widget);
		return widget;
	}
	void destroyFragments(Paragraph &paragraph) override
	{
		for (const auto &widget : fragmentWidgets)
		{
			paragraph.detach(widget);
		}
		fragmentWidgets.clear();
	}
	bool isLayoutDirty() const override { return false; }
	int32_t getAboveBase() const override { return fontAboveBase(style.font); }
	void setFontColour(PIELIGHT colour)
	{
		style.fontColor = colour;
		for (const auto &widget : fragmentWidgets)
		{
			widget->setFontColour(colour);
		}
	}

private:
	VxString text;
	std::vector<uint32_t> codePoints;
	ParagraphTextStyle style;
	bool rightToLeft;
	std::vector<std::shared_ptr<ParagraphTextWidget>> fragmentWidgets;
};

// An embedded widget is its own descriptor with two units, the widget and a break after it that
// takes no width. Each layout places the same widget again, so it stays attached from addWidget on
// and destroyFragments has nothing to do.
class ParagraphWidgetElement : public ParagraphElement, public FlowLayoutElementDescriptor
{
public:
	ParagraphWidgetElement(std::shared_ptr<WIDGET> widget, int32_t aboveBase)
		: widget(std::move(widget)), aboveBase(aboveBase)
	{
	}
	void appendTo(FlowLayout &layout) override { layout.addElement(*this); }
	std::shared_ptr<WIDGET> createFragmentWidget(Paragraph &, const FlowLayoutFragment &) override
	{
		// Remembers the size this layout is built on. isLayoutDirty compares against it, so a
		// widget that is resized later causes a new layout.
		layoutWidth = widget->width();
		layoutHeight = widget->height();
		return widget;
	}
	void destroyFragments(Paragraph &) override {}
	bool isLayoutDirty() const override
	{
		return widget->width() != layoutWidth || widget->height() != layoutHeight;
	}
	int32_t getAboveBase() const override { return aboveBase; }

	// Position 0 is the widget, position 1 a zero-width break after it.
	uint32_t getWidth(size_t position, size_t) const override
	{
		return position == 0 ? uint32_t(std::max(widget->width(), 0)) : 0;
	}
	size_t getFittingCount(size_t position, uint32_t availableWidth) const override
	{
		if (position == 0)
		{
			return uint32_t(std::max(widget->width(), 0)) <= availableWidth ? 2 : 0;
		}
		return position > 2 ? 0 : 2 - position;
	}
	size_t size() const override { return 2; }
	bool isWhitespace(size_t position) const override { return position != 0; }
	bool isLineBreak(size_t) const override { return false; }

private:
	std::shared_ptr<WIDGET> widget;
	int32_t layoutWidth = 0, layoutHeight = 0;
	int32_t aboveBase;
};
} // namespace

FlowLayoutStringDescriptor::FlowLayoutStringDescriptor(const VxString &text, bool rightToLeft, iV_fonts font)
	: text(text), codePoints(text.toUtf32()), rightToLeft(rightToLeft), font(font)
{
}

uint32_t FlowLayoutStringDescriptor::getWidth(size_t position, size_t length) const
{
	if (!iV_TextInitialised() || length == 0)
	{
		return 0;
	}
	return uint32_t(std::max(iV_MeasureTextWidth(fromCodePoints(codePoints, position, length), font), 0));
}

size_t FlowLayoutStringDescriptor::getFittingCount(size_t position, uint32_t availableWidth) const
{
	if (position >= codePoints.size())
	{
		return 0;
	}
	if (!iV_TextInitialised())
	{
		return codePoints.size() - position; // nothing has a width without fonts
	}
	return iV_CharactersFittingWidth(fromCodePoints(codePoints, position, codePoints.size() - position), font,
	                                 availableWidth, rightToLeft);
}

bool FlowLayoutStringDescriptor::isWhitespace(size_t position) const
{
	return position < codePoints.size() && (codePoints[position] == ' ' || codePoints[position] == '\t');
}

bool FlowLayoutStringDescriptor::isLineBreak(size_t position) const
{
	return position < codePoints.size() && codePoints[position] == '\n';
}

// Splits the element at its line breaks and lays out the stretches between; two breaks in a row
// give an empty line. The last word is left open so that the next element can continue it.
// elementIndex moves on once per call, in step with the paragraph's element list.
void FlowLayout::addElement(const FlowLayoutElementDescriptor &element)
{
	const size_t n = element.size();
	size_t start = 0;
	while (start < n)
	{
		size_t i = start;
		while (i < n && !element.isLineBreak(i))
		{
			++i;
		}
		addSegment(element, start, i);
		if (i < n)
		{
			endLine();
		}
		start = i + 1;
	}
	++elementIndex;
}

// Takes what fits and breaks at the last whitespace in it. With units 10 wide and a line of 50,
// "hello world" breaks at position 5: hello is 50, the space brings the line to 60, and world,
// with no room left, goes to the next line.
void FlowLayout::addSegment(const FlowLayoutElementDescriptor &element, size_t begin, size_t end)
{
	const size_t n = element.size();
	while (begin < end)
	{
		const int32_t remaining = std::max(availableWidth - (lineWidth + wordWidth), 0);
		const size_t fitEnd = std::min(begin + element.getFittingCount(begin, uint32_t(remaining)), end);
		std::optional<size_t> breakAt;
		// The search starts one unit past what fits, so that whitespace just beyond the edge can
		// be the break: it is not drawn there and needs no room.
		for (size_t p = std::min(fitEnd + 1, n); p-- > begin;)
		{
			if (element.isWhitespace(p))
			{
				breakAt = p;
				break;
			}
		}
		if (breakAt)
		{
			addFragment(element, begin, *breakAt);
			endWord();
			lineWidth += int32_t(element.getWidth(*breakAt, 1));
			begin = *breakAt + 1;
		}
		else if (fitEnd == end)
		{
			addFragment(element, begin, end);
			return;
		}
		else if (lineWidth == 0)
		{
			// A word wider than the line is cut after what fits, at least one unit a line.
			const size_t cut = std::max(begin + 1, fitEnd);
			addFragment(element, begin, cut);
			endLine();
			begin = cut;
		}
		else
		{
			// The next round starts on an empty line, where the stretch fits, breaks or is cut, so
			// the loop makes progress. Pieces of the open word from earlier elements stay on the
			// old line.
			endLine();
		}
	}
}

void FlowLayout::addFragment(const FlowLayoutElementDescriptor &element, size_t begin, size_t end)
{
	const int32_t width = int32_t(element.getWidth(begin, end - begin));
	currentWord.push_back(FlowLayoutFragment{size_t(elementIndex), begin, end - begin, width, lineWidth + wordWidth});
	wordWidth += width;
}

void FlowLayout::endWord()
{
	if (!currentLine.empty() && !currentWord.empty() &&
	    currentLine.back().elementIndex == currentWord.front().elementIndex)
	{
		// One fragment per unbroken stretch of an element: the whitespace between joins it.
		const FlowLayoutFragment previous = currentLine.back();
		currentLine.pop_back();
		FlowLayoutFragment &first = currentWord.front();
		// With units 10 wide, "ab cd" has ab at begin 0, offset 0 and cd at begin 3, offset 30.
		// Joined, the length is 2 + 3 = 5 and the width 20 + 30 = 50. begin and offset are
		// overwritten last because both sums need their old values.
		first.length += first.begin - previous.begin;
		first.width += first.offset - previous.offset;
		first.begin = previous.begin;
		first.offset = previous.offset;
	}
	currentLine.insert(currentLine.end(), currentWord.begin(), currentWord.end());
	lineWidth += wordWidth;
	wordWidth = 0;
	currentWord.clear();
}

// An empty line is stored too, which is how a line break on its own becomes a blank line.
void FlowLayout::endLine()
{
	endWord();
	lines.push_back(currentLine);
	currentLine.clear();
	lineWidth = 0;
}

// Text ending in a line break gets no extra blank line here. The lines are moved out and
// elementIndex is not reset, so a FlowLayout serves for one run.
std::vector<FlowLayoutLine> FlowLayout::end()
{
	endWord();
	if (!currentLine.empty())
	{
		endLine();
	}
	return std::move(lines);
}

ParagraphTextWidget::ParagraphTextWidget(const VxString &text, const ParagraphTextStyle &style)
	: WIDGET(WIDG_UNSPECIFIED), cachedText(text, style.font, 100), style(style)
{
	if (iV_TextInitialised())
	{
		VxText &render = cachedText.use(realTime);
		setGeometry(x(), y(), render.width(), render.lineSize());
	}
	else
	{
		setGeometry(x(), y(), 0, 0);
	}
}

ParagraphTextWidget::~ParagraphTextWidget() = default;

void ParagraphTextWidget::run(W_CONTEXT *)
{
	cachedText.releaseIfExpired(realTime);
}

void ParagraphTextWidget::display(int xOffset, int yOffset)
{
	const int x = xOffset + this->x(), y = yOffset + this->y();
	pie_FillRectColour(float(x), float(y + 1), float(xOffset + geometry().x1), float(yOffset + geometry().y1 + 1),
	                   style.backgroundColor);
	if (!iV_TextInitialised())
	{
		return;
	}
	VxText &render = cachedText.use(realTime);
	// aboveBase is negative, so subtracting it moves from the widget's top down to the baseline:
	// top 100 and aboveBase -12 give 112.
	render.render(float(x), float(y - render.aboveBase()), style.fontColor, 0.f, -1, -1);
}

Paragraph::Paragraph() : WIDGET(WIDG_UNSPECIFIED)
{
	textStyle.fontColor = pal_Colours[0];
}

Paragraph::~Paragraph() = default;

void Paragraph::setLineSpacing(int spacing)
{
	lineSpacing = spacing;
	layoutDirty = true;
}

// Elements copy the current style, so font and colours must be set before the text they are meant
// for. Text with two or more directional runs becomes one element per run, each measured in its
// own direction.
void Paragraph::addText(const VxString &text)
{
	layoutDirty = true;
	const auto runs = iV_TextInitialised() ? iV_DirectionalRuns(text, textStyle.font)
	                                       : std::vector<std::tuple<size_t, size_t, bool>>{};
	if (runs.size() < 2)
	{
		elements.push_back(std::make_unique<ParagraphTextElement>(text, textStyle, false));
		return;
	}
	const std::vector<uint32_t> codePoints = text.toUtf32();
	for (const auto &[start, end, rightToLeft] : runs)
	{
		elements.push_back(std::make_unique<ParagraphTextElement>(fromCodePoints(codePoints, start, end - start),
		                                                          textStyle, rightToLeft));
	}
}

// aboveBase places the widget's top against the baseline: a widget 20 high with -15 stands 15
// above and 5 below it.
void Paragraph::addWidget(const std::shared_ptr<WIDGET> &widget, int aboveBase)
{
	layoutDirty = true;
	attach(widget);
	elements.push_back(std::make_unique<ParagraphWidgetElement>(widget, aboveBase));
}

void Paragraph::forceSetAllFontColor(PIELIGHT colour)
{
	textStyle.fontColor = colour;
	for (const auto &element : elements)
	{
		if (auto *textElement = dynamic_cast<ParagraphTextElement *>(element.get()))
		{
			textElement->setFontColour(colour);
		}
	}
}

std::vector<FlowLayoutLine> Paragraph::calculateLinesLayout()
{
	FlowLayout layout(width());
	for (const auto &element : elements)
	{
		element->appendTo(layout);
	}
	return layout.end();
}

// Runs from geometryChanged and before drawing, so a setter need only mark the layout dirty. A
// changed size of an embedded widget also brings on a new layout.
void Paragraph::updateLayout()
{
	if (!layoutDirty &&
	    std::none_of(elements.begin(), elements.end(), [](const auto &element) { return element->isLayoutDirty(); }))
	{
		return;
	}
	// Both are set before any geometry changes: should setGeometry at the end lead back into
	// geometryChanged, the width already matches and does not mark the layout dirty again.
	layoutDirty = false;
	layoutWidth = width();
	for (const auto &element : elements)
	{
		element->destroyFragments(*this);
	}
	lineOffsets.clear();
	const std::vector<FlowLayoutLine> lines = calculateLinesLayout();
	int32_t top = 0, bottom = 0;
	for (const FlowLayoutLine &line : lines)
	{
		lineOffsets.push_back(top);
		if (line.empty())
		{
			bottom = top;
			top += lineSpacing;
			continue;
		}
		// The baseline is known only once the whole line has been seen, so fragments are first
		// placed as if it lay at top, then moved down by the ascent. Text with aboveBase -10 and
		// height 14 beside a widget with -16 and height 20 gives ascent 16 and descent 4, and the
		// text starts at top + 6.
		int32_t ascent = 0, descent = 0;
		std::vector<std::shared_ptr<WIDGET>> placed;
		for (const FlowLayoutFragment &fragment : line)
		{
			ParagraphElement &element = *elements[fragment.elementIndex];
			auto widget = element.createFragmentWidget(*this, fragment);
			const int32_t aboveBase = element.getAboveBase();
			ascent = std::max(ascent, -aboveBase);
			descent = std::max(descent, widget->height() + aboveBase);
			const int w = std::min(widget->width(), width());
			widget->setGeometry(VxRect{fragment.offset, top + aboveBase, fragment.offset + w,
			                           top + aboveBase + widget->height()});
			placed.push_back(widget);
		}
		for (const auto &widget : placed)
		{
			const VxRect r = widget->geometry();
			widget->setGeometry(VxRect{r.x0, r.y0 + ascent, r.x1, r.y1 + ascent});
		}
		bottom = top + ascent + descent;
		top = bottom + lineSpacing;
	}
	const VxRect r = geometry();
	setGeometry(VxRect{r.x0, r.y0, r.x1, r.y0 + (lines.empty() ? 0 : bottom)});
}

void Paragraph::clicked(W_CONTEXT *, WIDGET_KEY)
{
	isMouseDown = true;
	dirty = true;
}

void Paragraph::released(W_CONTEXT *, WIDGET_KEY key)
{
	// A release counts as a click only if the press began on this paragraph and no highlightLost
	// came in between.
	if (!isMouseDown)
	{
		return;
	}
	isMouseDown = false;
	// Handlers may drop the last outside reference to the paragraph or change its handler list, so
	// the paragraph is kept alive and a copy of the list is walked.
	const auto keep = shared_from_this();
	for (const auto &handler : std::vector<ClickHandler>(onClickHandlers))
	{
		auto copy = handler;
		copy(*this, key);
	}
	dirty = true;
}

void Paragraph::highlightLost()
{
	isMouseDown = false;
	dirty = true;
}

void Paragraph::display(int xOffset, int yOffset)
{
	if (isMouseDown && !onClickHandlers.empty())
	{
		const VxRect &r = geometry();
		pie_DrawBoxOutline(xOffset + r.x0, yOffset + r.y0, xOffset + r.x1, yOffset + r.y1, pal_Colours[8],
		                   pal_Colours[8]);
	}
}

void Paragraph::displayRecursive(const WidgetGraphicsContext &context)
{
	// Must come before the children are drawn, since text added or a widget resized after the last
	// layout would otherwise show in the old arrangement.
	updateLayout();
	WIDGET::displayRecursive(context.setAllowChildDisplayRecursiveIfSelfClipped(true));
}

void Paragraph::geometryChanged()
{
	// Line breaks depend on the width alone; the height is a result of the layout.
	if (width() != layoutWidth)
	{
		layoutDirty = true;
	}
	updateLayout();
}

std::optional<std::vector<uint32_t>> Paragraph::getScrollSnapOffsets()
{
	std::vector<uint32_t> offsets;
	for (int32_t offset : lineOffsets)
	{
		offsets.push_back(uint32_t(std::max(offset, 0)));
	}
	return offsets;
}
