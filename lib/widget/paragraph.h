// Paragraphs: runs of styled text and embedded widgets laid out as flowing text broken into lines at the
// paragraph's width. The line breaker (FlowLayout) only sees element descriptors that report widths, whitespace and
// line breaks; after each layout the paragraph owns one child widget per piece of text on a line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "lib/framework/vxstring.h"
#include "lib/ivis_opengl/cachedtext.h"
#include "lib/widget/widget.h"

struct ParagraphTextStyle
{
	iV_fonts font = iV_fonts(0);
	PIELIGHT backgroundColor{};
	PIELIGHT fontColor{};
};

class FlowLayoutElementDescriptor
{
public:
	virtual ~FlowLayoutElementDescriptor() = default;
	// Width in interface pixels of the units [position, position + length).
	virtual uint32_t getWidth(size_t position, size_t length) const = 0;
	// How many units from position fit the width.
	virtual size_t getFittingCount(size_t position, uint32_t availableWidth) const = 0;
	virtual size_t size() const = 0;
	// A unit at which a line may break, not drawn where it does.
	virtual bool isWhitespace(size_t position) const = 0;
	virtual bool isLineBreak(size_t position) const = 0;
	virtual bool isWordCharacter(size_t position) const
	{
		return position < size() && !isWhitespace(position) && !isLineBreak(position);
	}
};

class FlowLayoutStringDescriptor : public FlowLayoutElementDescriptor
{
public:
	FlowLayoutStringDescriptor(const VxString &text, bool rightToLeft, iV_fonts font);
	uint32_t getWidth(size_t position, size_t length) const override;
	size_t getFittingCount(size_t position, uint32_t availableWidth) const override;
	size_t size() const override { return codePoints.size(); }
	bool isWhitespace(size_t position) const override;
	bool isLineBreak(size_t position) const override;

private:
	VxString text;
	std::vector<uint32_t> codePoints;
	bool rightToLeft;
	iV_fonts font;
};

struct FlowLayoutFragment
{
	size_t elementIndex = 0;
	size_t begin = 0;
	size_t length = 0;
	int32_t width = 0;
	int32_t offset = 0;
	bool operator==(const FlowLayoutFragment &other) const = default;
};

using FlowLayoutLine = std::vector<FlowLayoutFragment>;

class FlowLayout
{
public:
	explicit FlowLayout(int32_t availableWidth) : availableWidth(availableWidth) {}
	void addElement(const FlowLayoutElementDescriptor &element);
	// Ends the open word and the current line when it holds anything; returns the lines.
	std::vector<FlowLayoutLine> end();

	void endWord();
	void endLine();

private:
	void addSegment(const FlowLayoutElementDescriptor &element, size_t begin, size_t end);
	void addFragment(const FlowLayoutElementDescriptor &element, size_t begin, size_t end);

	FlowLayoutLine currentLine;
	std::vector<FlowLayoutLine> lines;
	int32_t availableWidth;
	int32_t elementIndex = 0;
	int32_t lineWidth = 0;
	FlowLayoutLine currentWord;
	int32_t wordWidth = 0;
};

class Paragraph;

class ParagraphElement
{
public:
	virtual ~ParagraphElement() = default;
	virtual void appendTo(FlowLayout &layout) = 0;
	virtual std::shared_ptr<WIDGET> createFragmentWidget(Paragraph &paragraph, const FlowLayoutFragment &fragment) = 0;
	virtual void destroyFragments(Paragraph &paragraph) = 0;
	virtual bool isLayoutDirty() const = 0;
	virtual int32_t getAboveBase() const = 0;
};

// One piece of text of a paragraph's line; its rendered text is dropped 100 ms after it was last drawn.
class ParagraphTextWidget : public WIDGET
{
public:
	ParagraphTextWidget(const VxString &text, const ParagraphTextStyle &style);
	~ParagraphTextWidget() override;
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	void setFontColour(PIELIGHT colour) { style.fontColor = colour; }
	const VxString &text() const { return cachedText.text(); }
	iV_fonts font() const { return style.font; }

private:
	VxCachedText cachedText;
	ParagraphTextStyle style;
};

class Paragraph : public WIDGET
{
public:
	using ClickHandler = std::function<void(Paragraph &, WIDGET_KEY)>;

	Paragraph();
	~Paragraph() override;
	void setFont(iV_fonts font) { textStyle.font = font; }
	void setFontColor(PIELIGHT colour) { textStyle.fontColor = colour; }
	void setTextBackgroundColor(PIELIGHT colour) { textStyle.backgroundColor = colour; }
	void setLineSpacing(int spacing);
	void addText(const VxString &text);
	void addText(const std::string &utf8) { addText(VxString::fromUtf8(utf8)); }
	void addText(const char *utf8) { addText(VxString::fromUtf8(utf8)); }
	void addWidget(const std::shared_ptr<WIDGET> &widget, int aboveBase);
	void addOnClickHandler(const ClickHandler &handler) { onClickHandlers.push_back(handler); }
	void forceSetAllFontColor(PIELIGHT colour);
	void updateLayout();
	std::vector<FlowLayoutLine> calculateLinesLayout();
	const std::vector<int32_t> &getLineOffsets() const { return lineOffsets; }

	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void highlightLost() override;
	void display(int xOffset, int yOffset) override;
	void displayRecursive(const WidgetGraphicsContext &context) override;
	void geometryChanged() override;
	std::optional<std::vector<uint32_t>> getScrollSnapOffsets() override;

private:
	std::vector<std::unique_ptr<ParagraphElement>> elements;
	bool layoutDirty = true;
	int32_t layoutWidth = 0;
	ParagraphTextStyle textStyle;
	int32_t lineSpacing = 0;
	std::vector<int32_t> lineOffsets;
	bool isMouseDown = false;
	std::vector<ClickHandler> onClickHandlers;
};
