// Fonts: render scale and DPI, style tables, face choice with the CJK fallback and its failure, base font
// failure, glyph rendering and the glyph cache's eviction.
#include "lib/ivis_opengl/textfonts.h"

#include "tests/framework/log_capture.h"
#include "tests/ivis_opengl/font_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace
{

class TextFontsTest : public FontTest
{
protected:
	void TearDown() override
	{
		iV_TextShutdown();
		FontTest::TearDown();
	}
};

} // namespace

TEST_F(TextFontsTest, RenderScaleAndResolutionFromThePercentage)
{
	mountBaseFonts();
	const struct
	{
		unsigned percentage;
		float scale;
		unsigned dpi;
	} cases[] = {{100, 1.f, 72},  {101, 2.02f, 145}, {150, 3.f, 216}, {199, 3.98f, 286},
	             {200, 2.f, 144}, {250, 2.5f, 180},  {90, 0.9f, 64}};
	for (const auto &c : cases)
	{
		ASSERT_TRUE(iV_TextInit(c.percentage, 100)) << c.percentage;
		EXPECT_FLOAT_EQ(iV_GetHorizScaleFactor(), c.scale) << c.percentage;
		EXPECT_EQ(iV_GetHorizDPI(), c.dpi) << c.percentage;
		EXPECT_FLOAT_EQ(iV_GetVertScaleFactor(), 1.f) << c.percentage;
		iV_TextShutdown();
	}
	// Line metrics are in interface pixels whatever the scale.
	ASSERT_TRUE(iV_TextInit(100, 100));
	const int height = iV_FontLineHeight(font_regular);
	const int above = iV_FontAboveBaseline(font_regular);
	EXPECT_GE(height, 12);
	EXPECT_LE(height, 16);
	EXPECT_LT(above, 0);
	EXPECT_GT(iV_FontLineHeight(font_large), height);
	iV_TextUpdateScaleFactor(200, 200);
	EXPECT_TRUE(iV_TextInitialised());
	EXPECT_FLOAT_EQ(iV_GetVertScaleFactor(), 2.f);
	EXPECT_NEAR(iV_FontLineHeight(font_regular), height, 1);
}

TEST(TextFontStyles, SmallerAndWeightVariants)
{
	const struct
	{
		iV_fonts font;
		std::optional<iV_fonts> smaller, bold, regular;
	} cases[] = {
	    {font_regular, font_small, font_regular_bold, font_regular},
	    {font_large, font_medium_bold, font_large, std::nullopt},
	    {font_small, std::nullopt, font_small_bold, font_small},
	    {font_small_bold, std::nullopt, font_small_bold, font_small},
	    {font_video, font_small, font_regular_bold, font_video},
	    {font_medium_bold, font_regular_bold, font_medium_bold, font_medium},
	    {font_count, std::nullopt, std::nullopt, std::nullopt},
	    {static_cast<iV_fonts>(9), std::nullopt, std::nullopt, std::nullopt},
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(iV_NextSmallerFont(c.font), c.smaller) << c.font;
		EXPECT_EQ(iV_FontWithWeight(c.font, true), c.bold) << c.font;
		EXPECT_EQ(iV_FontWithWeight(c.font, false), c.regular) << c.font;
	}
}

TEST_F(TextFontsTest, CJKScriptsUseTheFallbackFaces)
{
	mountBaseFonts();
	mountCJKFont();
	LogCapture log;
	ASSERT_TRUE(iV_TextInit(100, 100));
	EXPECT_FALSE(log.contains("Missing data file"));
	EXPECT_EQ(familyOf(getFTFace(font_regular, HB_SCRIPT_LATIN)), "DejaVu Sans");
	EXPECT_EQ(familyOf(getFTFace(font_regular, HB_SCRIPT_ARABIC)), "DejaVu Sans");
	EXPECT_EQ(familyOf(getFTFace(font_regular, HB_SCRIPT_HIRAGANA)).rfind("Noto Sans CJK", 0), 0u);
	EXPECT_EQ(getFTFace(font_video, HB_SCRIPT_HAN), getFTFace(font_regular, HB_SCRIPT_HAN));
	EXPECT_EQ(getFTFace(font_count, HB_SCRIPT_LATIN), getFTFace(font_regular, HB_SCRIPT_LATIN));
	EXPECT_NE(getFTFace(font_large, HB_SCRIPT_LATIN), getFTFace(font_regular_bold, HB_SCRIPT_LATIN));
}

// A CJK load failure holds for the rest of the process, so this runs in a process of its own: the tests after it
// in this binary still get the CJK faces. The process is started afresh, not forked: the renderer tests before it
// leave driver threads whose locks a fork would copy held.
TEST_F(TextFontsTest, AMissingCJKFontFallsBackToTheBaseFacesOnce)
{
	const std::string style = GTEST_FLAG_GET(death_test_style);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
	    {
		    mountBaseFonts();
		    LogCapture log;
		    bool ok = iV_TextInit(100, 100);
		    ok = ok && log.contains("Missing data file: fonts/NotoSansCJK-VF.otf.ttc");
		    ok = ok && familyOf(getFTFace(font_regular, HB_SCRIPT_HAN)) == "DejaVu Sans";
		    ok = ok && log.contains("Failed to load font:\nFailed to load font file: fonts/NotoSansCJK-VF.otf.ttc");
		    log.lines.clear();
		    iV_TextUpdateScaleFactor(150, 150);
		    ok = ok && familyOf(getFTFace(font_small, HB_SCRIPT_KATAKANA)) == "DejaVu Sans";
		    ok = ok && !log.contains("Failed to load font:");
		    std::exit(ok ? 0 : 1);
	    },
	    testing::ExitedWithCode(0), "");
	GTEST_FLAG_SET(death_test_style, style);
}

// Without its base faces the game cannot draw a word: the search paths and the reason are logged and the
// process stops. Each case runs in a fresh process (see the CJK test above).
TEST_F(TextFontsTest, MissingOrBrokenBaseFontsStopTheProcess)
{
	iV_TextUpdateScaleFactor(100, 100); // does nothing before a successful start
	EXPECT_FALSE(iV_TextInitialised());

	const struct
	{
		std::optional<std::string> bytes; // none: no font file at all
		const char *reason;
	} cases[] = {
	    {std::nullopt, "Failed to load base font:\nFailed to load font file: fonts/DejaVuSans\\.ttf"},
	    {"too short", "Failed to load font file fonts/DejaVuSans\\.ttf, with error: "},
	    {std::string(4096, 'x'), "Unknown font file format for fonts/DejaVuSans\\.ttf"},
	};
	const std::string style = GTEST_FLAG_GET(death_test_style);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	for (const auto &c : cases)
	{
		EXPECT_DEATH(
		    {
			    debug_init();
			    debug_register_callback(debug_callback_stderr, nullptr, nullptr, nullptr);
			    if (c.bytes)
				    writeFile("fonts/DejaVuSans.ttf", *c.bytes);
			    iV_TextInit(100, 100);
		    },
		    c.reason);
	}
	// Where the files were looked for is listed before the process stops.
	EXPECT_DEATH(
	    {
		    iV_SetTextFontDiagnostics(
		        {[] { fprintf(stderr, "search paths listed\n"); }, [] { fprintf(stderr, "mount errors listed\n"); }});
		    iV_TextInit(100, 100);
	    },
	    "search paths listed\nmount errors listed");
	GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(TextFontsTest, GlyphsRenderAsLCDCoverageAndTheCacheEvictsTheOldest)
{
	mountBaseFonts();
	ASSERT_TRUE(iV_TextInit(100, 100));
	FTFace &face = *getFTFace(font_regular, HB_SCRIPT_LATIN);
	FTCache &cache = *iV_GlyphCache();
	const uint32_t h = FT_Get_Char_Index(face.face, 'H');
	const RenderedGlyph glyph = cache.get(face, h, 0, 0);
	ASSERT_NE(glyph.buffer, nullptr);
	EXPECT_GE(glyph.width, 6);
	EXPECT_LE(glyph.width, 12);
	EXPECT_GE(glyph.rows, 8);
	EXPECT_GE(glyph.pitch, glyph.width * 3);
	const GlyphMetrics metrics = cache.getGlyphMetrics(face, h, 0, 0);
	EXPECT_EQ(metrics.width, static_cast<uint32_t>(glyph.width));
	EXPECT_EQ(metrics.height, static_cast<uint32_t>(glyph.rows));
	EXPECT_EQ(metrics.bearingY, glyph.bearingY);

	LogCapture log;
	EXPECT_EQ(cache.getGlyphMetrics(face, 1u << 30, 0, 0).width, 0u);
	EXPECT_TRUE(log.contains("Unable to load glyph"));

	cache.clear();
	for (uint32_t g = 1; g <= 271; ++g)
		ASSERT_NE(cache.findOrLoad(face, g), nullptr) << g;
	EXPECT_EQ(cache.size(), 271u);
	ASSERT_NE(cache.findOrLoad(face, 1), nullptr); // used again: now the most recent
	ASSERT_NE(cache.findOrLoad(face, 272), nullptr);
	EXPECT_EQ(cache.size(), 256u);
	EXPECT_TRUE(cache.contains(face, 1));
	EXPECT_TRUE(cache.contains(face, 272));
	for (uint32_t g = 2; g <= 17; ++g)
		EXPECT_FALSE(cache.contains(face, g)) << g;
	EXPECT_TRUE(cache.contains(face, 18));
}
