// Text layout with the installed faces: bidirectional runs and scripts, shaping in display order, measuring,
// fitting and word wrapping.
#include "lib/ivis_opengl/textshape.h"

#include "tests/framework/log_capture.h"
#include "tests/ivis_opengl/font_fixture.h"

#include <gtest/gtest.h>

namespace
{

class TextShapeTest : public FontTest
{
protected:
	void SetUp() override
	{
		FontTest::SetUp();
		mountBaseFonts();
		mountCJKFont();
		ASSERT_TRUE(iV_TextInit(100, 100));
	}
	void TearDown() override
	{
		iV_TextShutdown();
		FontTest::TearDown();
	}
	static int width(const char *utf8) { return iV_MeasureTextWidth(VxString::fromUtf8(utf8), font_regular); }
	static std::vector<std::string> texts(const std::vector<TextLine> &lines)
	{
		std::vector<std::string> out;
		for (const TextLine &line : lines)
			out.push_back(line.text);
		return out;
	}
};

} // namespace

TEST_F(TextShapeTest, RunsSplitByScriptAndDirection)
{
	const struct
	{
		const char *what;
		const char *text;
		std::vector<std::tuple<size_t, size_t, bool>> runs; // display order
		bool cjkMiddle;
	} cases[] = {
	    // Spaces and punctuation join the run before them.
	    {"Latin, Han, Latin", "ab 漢字 cd", {{0, 3, false}, {3, 6, false}, {6, 8, false}}, true},
	    {"leading punctuation joins the Latin run", "(ab", {{0, 3, false}}, false},
	    {"Arabic makes a right-to-left paragraph", "سلام", {{0, 4, true}}, false},
	    {"Latin inside Arabic is placed right to left", "سلام abc", {{5, 8, false}, {0, 5, true}}, false},
	    {"digits alone stay left to right", "123-45", {{0, 6, false}}, false},
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(iV_DirectionalRuns(VxString::fromUtf8(c.text), font_regular), c.runs) << c.what;
		if (c.cjkMiddle)
		{
			const std::vector<uint32_t> codePoints = VxString::fromUtf8(c.text).toUtf32();
			const TextRuns split = splitTextRuns(codePoints, font_regular);
			ASSERT_EQ(split.runs.size(), 3u);
			EXPECT_EQ(familyOf(split.runs[0].face), "DejaVu Sans");
			EXPECT_EQ(familyOf(split.runs[1].face).rfind("Noto Sans CJK", 0), 0u);
			EXPECT_EQ(split.runs[1].script, HB_SCRIPT_HAN);
		}
	}
	EXPECT_TRUE(iV_DirectionalRuns(VxString(), font_regular).empty());
}

TEST_F(TextShapeTest, ShapingPlacesRightToLeftGlyphsInDisplayOrder)
{
	const std::vector<uint32_t> arabic = VxString::fromUtf8("سلام").toUtf32();
	const ShapedText shaped = shapeText(arabic, font_regular);
	ASSERT_GE(shaped.glyphs.size(), 2u);
	EXPECT_GT(shaped.advanceX, 0);
	// Pen positions grow left to right while the glyphs come from the end of the word first.
	EXPECT_LT(shaped.glyphs.front().x, shaped.glyphs.back().x);
	EXPECT_GT(shaped.glyphs.front().cluster, shaped.glyphs.back().cluster);
	// Joined Arabic letters take their connected forms, not the isolated ones.
	const uint32_t isolatedSeen = FT_Get_Char_Index(shaped.glyphs.front().face->face, 0x0633);
	EXPECT_NE(shaped.glyphs.back().glyphIndex, isolatedSeen);
}

// A left-to-right line holding two Arabic words around a number: the Arabic stretch reads right to left as a whole
// (second word first), while the number inside it still reads left to right.
TEST_F(TextShapeTest, AMixedLineOrdersNestedRunsForDisplay)
{
	const std::vector<uint32_t> text = VxString::fromUtf8("abc سلام 123 ملك def").toUtf32();
	const ShapedText shaped = shapeText(text, font_regular);
	const auto xOf = [&shaped](uint32_t cluster) {
		for (const ShapedGlyph &glyph : shaped.glyphs)
			if (glyph.cluster == cluster)
				return glyph.x;
		ADD_FAILURE() << "no glyph from code point " << cluster;
		return INT32_MIN;
	};
	// Code points from left to right on the screen: a, c, the last and first letters of the second Arabic word,
	// 1, 3, the last and first letters of the first Arabic word, d, f.
	const uint32_t leftToRight[] = {0, 2, 15, 13, 9, 11, 7, 4, 17, 19};
	for (size_t i = 1; i < std::size(leftToRight); ++i)
		EXPECT_LT(xOf(leftToRight[i - 1]), xOf(leftToRight[i]))
		    << "code point " << leftToRight[i - 1] << " should be left of " << leftToRight[i];
}

TEST_F(TextShapeTest, MeasuredSizesOfLatinArabicAndJapanese)
{
	for (const char *text : {"Vexmoor", "سلام عليكم", "日本語のテキスト"})
	{
		const int w = width(text);
		EXPECT_GT(w, 20) << text;
		EXPECT_LT(w, 160) << text;
		EXPECT_GE(iV_MeasureTextHeight(text, font_regular), 8) << text;
		EXPECT_LE(iV_MeasureTextHeight(text, font_regular), iV_FontLineHeight(font_regular) + 2) << text;
	}
	EXPECT_GT(width("Vexmoor Vexmoor"), 2 * width("Vexmoor"));
	EXPECT_GT(iV_MeasureTextWidth(VxString::fromUtf8("Vexmoor"), font_large), width("Vexmoor"));
	EXPECT_EQ(width(""), 0);
	// Rendering at twice the scale measures the same in interface pixels, give or take rounding.
	const int atOne = width("Vexmoor");
	iV_TextUpdateScaleFactor(200, 200);
	EXPECT_NEAR(width("Vexmoor"), atOne, 2);
}

TEST_F(TextShapeTest, CharactersFittingAWidth)
{
	const VxString text = VxString::fromUtf8("abcdefgh");
	const unsigned full = static_cast<unsigned>(width("abcdefgh"));
	EXPECT_EQ(iV_CharactersFittingWidth(text, font_regular, full + 5, false), 8u);
	EXPECT_EQ(iV_CharactersFittingWidth(text, font_regular, 1, false), 0u);
	const unsigned half = iV_CharactersFittingWidth(text, font_regular, static_cast<unsigned>(width("abcd")) + 1, false);
	EXPECT_GE(half, 3u);
	EXPECT_LE(half, 5u);
	EXPECT_EQ(iV_CharactersFittingWidth(VxString(), font_regular, 100, false), 0u);
}

TEST_F(TextShapeTest, WordWrapping)
{
	const uint32_t one = static_cast<uint32_t>(width("alpha"));
	const uint32_t both = static_cast<uint32_t>(width("alpha beta"));
	const uint32_t ab = static_cast<uint32_t>(width("ab"));
	const struct
	{
		const char *what;
		const char *text;
		uint32_t maxWidth;
		bool ignoreNewlines;
		std::vector<std::string> lines;
	} cases[] = {
	    {"both words fit", "alpha beta", both + 10, false, {"alpha beta"}},
	    {"the second word moves to the next line", "alpha beta", one + 2, false, {"alpha", "beta"}},
	    {"a long word breaks where it overflows", "abcdef", ab, false, {"ab", "cd", "ef"}},
	    {"blank line between newlines", "a\n\nb", 100, false, {"a", "", "b"}},
	    {"newlines ignored", "a\n\nb", 100, true, {"ab"}},
	    {"the at sign breaks a line", "a@b", 100, false, {"a", "b"}},
	    {"a trailing newline adds no line", "a\n", 100, false, {"a"}},
	    {"zero width: one character a line", "abc", 0, false, {"a", "b", "c"}},
	    {"a negative width never breaks", "alpha beta gamma", static_cast<uint32_t>(-1), false,
	     {"alpha beta gamma"}},
	    {"spaces only", "a\n   \nb", 100, false, {"a", "", "b"}},
	    {"empty", "", 100, false, {}},
	};
	for (const auto &c : cases)
	{
		const auto lines = iV_FormatText(VxString::fromUtf8(c.text), c.maxWidth, FTEXT_LEFTJUSTIFY, font_regular,
		                                 c.ignoreNewlines);
		EXPECT_EQ(texts(lines), c.lines) << c.what;
		for (size_t i = 0; i < lines.size(); ++i)
		{
			EXPECT_EQ(lines[i].height, iV_FontLineHeight(font_regular)) << c.what;
			EXPECT_EQ(lines[i].yOffset, static_cast<int32_t>(i) * iV_FontLineHeight(font_regular)) << c.what;
		}
	}

	const auto centred = iV_FormatText(VxString::fromUtf8("alpha"), one + 10, FTEXT_CENTRE, font_regular);
	ASSERT_EQ(centred.size(), 1u);
	EXPECT_EQ(centred[0].xOffset, 5);
	EXPECT_EQ(centred[0].width, static_cast<int32_t>(one));
	const auto right = iV_FormatText(VxString::fromUtf8("alpha"), one + 10, FTEXT_RIGHTJUSTIFY, font_regular);
	EXPECT_EQ(right[0].xOffset, 10);
	const auto tooWide = iV_FormatText(VxString::fromUtf8("alpha"), 0, FTEXT_CENTRE, font_regular, false);
	EXPECT_LT(tooWide[0].xOffset, 0);
}
