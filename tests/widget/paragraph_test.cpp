// The flow layout that breaks paragraphs into lines, with elements of fixed-width units so that every width is known,
// and the paragraph's line placement and clicks with embedded widgets.
#include <gtest/gtest.h>

#include "lib/widget/paragraph.h"
#include "tests/widget/widget_fixture.h"

namespace
{
// Text in which every code point is 10 pixels wide.
class FixedText : public FlowLayoutElementDescriptor
{
public:
	explicit FixedText(std::string text) : text(std::move(text)) {}
	uint32_t getWidth(size_t, size_t length) const override { return uint32_t(10 * length); }
	size_t getFittingCount(size_t position, uint32_t available) const override
	{
		return std::min<size_t>(available / 10, text.size() - position);
	}
	size_t size() const override { return text.size(); }
	bool isWhitespace(size_t p) const override { return text[p] == ' ' || text[p] == '\t'; }
	bool isLineBreak(size_t p) const override { return text[p] == '\n'; }

private:
	std::string text;
};

// Each line as its fragments "element:begin+length@offset".
std::vector<std::string> layout(int width, const std::vector<std::string> &elements)
{
	FlowLayout flow(width);
	for (const auto &element : elements)
	{
		flow.addElement(FixedText(element));
	}
	std::vector<std::string> result;
	for (const auto &line : flow.end())
	{
		std::string text;
		for (const auto &f : line)
		{
			text += (text.empty() ? "" : " ") + std::to_string(f.elementIndex) + ":" + std::to_string(f.begin) + "+" +
			        std::to_string(f.length) + "@" + std::to_string(f.offset);
		}
		result.push_back(text);
	}
	return result;
}

TEST(FlowLayout, BreaksLinesAtWhitespaceAndCutsWordsWiderThanTheLine)
{
	struct Case
	{
		const char *what;
		int width;
		std::vector<std::string> elements;
		std::vector<std::string> lines;
	};
	const Case cases[] = {
		{"words on one line join into one fragment", 100, {"ab cd"}, {"0:0+5@0"}},
		{"a break leaves the space on the earlier line", 40, {"abc def"}, {"0:0+3@0", "0:4+3@0"}},
		{"a space that does not fit still breaks there", 30, {"abc def"}, {"0:0+3@0", "0:4+3@0"}},
		{"leading spaces stay in the line's fragment and indent it", 100, {"  ab"}, {"0:0+4@0"}},
		{"a word wider than the line is cut", 30, {"abcdefg"}, {"0:0+3@0", "0:3+3@0", "0:6+1@0"}},
		{"a unit wider than the line still takes one a line", 5, {"ab"}, {"0:0+1@0", "0:1+1@0"}},
		{"empty lines between line feeds", 100, {"a\n\nb"}, {"0:0+1@0", "", "0:3+1@0"}},
		{"a final line feed opens no line", 100, {"a\n"}, {"0:0+1@0"}},
		{"a lone line feed is one empty line", 100, {"\n"}, {""}},
		{"two elements without a space form one word", 100, {"ab", "cd"}, {"0:0+2@0 1:0+2@20"}},
		{"the second part of such a word moves on alone", 60, {"x abc", "defg"}, {"0:0+5@0", "1:0+4@0"}},
		{"at a line's start such a word is cut instead", 50, {"abc", "defg"}, {"0:0+3@0 1:0+2@30", "1:2+2@0"}},
		{"nothing", 100, {}, {}},
	};
	for (const Case &c : cases)
	{
		EXPECT_EQ(layout(c.width, c.elements), c.lines) << c.what;
	}
}

class ParagraphTest : public WidgetInputFixture
{
};

TEST_F(ParagraphTest, EmbeddedWidgetsSitOnTheBaselineAndClicksNeedPressAndReleaseOnIt)
{
	auto screen = W_SCREEN::make();
	auto paragraph = std::make_shared<Paragraph>();
	screen->psForm->attach(paragraph);
	auto tall = std::make_shared<WIDGET>(), low = std::make_shared<WIDGET>(), next = std::make_shared<WIDGET>();
	tall->setGeometry(0, 0, 30, 20);
	low->setGeometry(0, 0, 30, 10);
	next->setGeometry(0, 0, 50, 10);
	paragraph->addWidget(tall, -20);
	paragraph->addWidget(low, 0);
	paragraph->addWidget(next, -10);
	paragraph->setLineSpacing(4);
	paragraph->setGeometry(10, 10, 70, 1);
	// Line 1: tall on the baseline (y 0..20), low hanging below it (20..30); line 2 starts at 30 + 4.
	EXPECT_EQ(tall->geometry(), (VxRect{0, 0, 30, 20}));
	EXPECT_EQ(low->geometry(), (VxRect{30, 20, 60, 30}));
	EXPECT_EQ(next->geometry(), (VxRect{0, 34, 50, 44}));
	EXPECT_EQ(paragraph->getLineOffsets(), (std::vector<int32_t>{0, 34}));
	EXPECT_EQ(paragraph->height(), 44);

	// Narrower widgets: the paragraph lays out again at its next draw, and the last one fits on the first line.
	tall->setGeometry(0, 0, 10, 20);
	low->setGeometry(30, 20, 10, 10);
	EXPECT_EQ(next->geometry(), (VxRect{0, 34, 50, 44})) << "not before the draw";
	paragraph->displayRecursive(WidgetGraphicsContext{}); // the headless display pass draws nothing
	EXPECT_EQ(next->geometry(), (VxRect{20, 10, 70, 20}));
	EXPECT_EQ(paragraph->height(), 30);

	int clicks = 0;
	paragraph->addOnClickHandler([&](Paragraph &, WIDGET_KEY) { ++clicks; });
	frame(screen, [&] { click(15, 35); }); // on the paragraph, beside the widgets
	EXPECT_EQ(clicks, 1);
	frame(screen, [&] { press(15, 35); });
	frame(screen, [&] { move(300, 300); });
	frame(screen, [&] { release(300, 300); });
	EXPECT_EQ(clicks, 1) << "leaving the paragraph before the release cancels the click";

	auto empty = std::make_shared<Paragraph>();
	empty->setGeometry(0, 0, 100, 30);
	EXPECT_EQ(empty->height(), 0);
	EXPECT_TRUE(empty->getLineOffsets().empty());
}
} // namespace
