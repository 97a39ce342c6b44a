// The palette file and team colours; projection, render size, fog state and graphics cycle.
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"

#include "tests/framework/log_capture.h"
#include "tests/framework/vfs_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace
{
// Entry i has red i, green 0x10, blue 0x20 and alpha 0xff, so each entry can be told apart by its
// red. Numbers are written in hexadecimal, as the palette reader expects, and std::hex stays set
// on the stream until std::dec switches it back for the remark after the semicolon.
std::string paletteLines(int count)
{
	std::ostringstream out;
	for (int i = 0; i < count; ++i)
		out << std::hex << i << ", 10, 20, ff ; entry " << std::dec << i << "\n";
	return out.str();
}

class Palette : public VfsTest
{
protected:
	LogCapture log;
	void SetUp() override
	{
		VfsTest::SetUp();
		debugPartEnabled[LOG_FATAL] = true;
		// The table is global and keeps what an earlier test loaded, so it is zeroed before each
		// test.
		for (PIELIGHT &c : pal_Colours)
			c.rgba = 0;
	}
};

TEST_F(Palette, FullFileFillsEveryEntrySilently)
{
	writeFile("palette.txt", paletteLines(PALETTE_SIZE));
	pal_Init();
	// Red is the lowest byte of the packed value: 00, 10, 20, ff reads as 0xff201000.
	EXPECT_EQ(pal_Colours[0].rgba, 0xff201000u);
	EXPECT_EQ(pal_Colours[100].r, 100);
	EXPECT_EQ(pal_Colours[100].a, 255);
	// The messages the other tests expect about a bad file contain its name, so its absence stands
	// for silence.
	EXPECT_FALSE(log.contains("palette.txt"));
}

TEST_F(Palette, ShortBrokenAndOversizedEntries)
{
	writeFile("palette.txt", "ff, 80, 00, ff ; orange\n"
	                         "1ff, 2, 3, 4 ; only the low byte\n"
	                         "12, 34 ; two numbers\n" +
	                             paletteLines(48));
	// A value found neither in the broken line nor in the zeroed table, so that a kept entry can
	// be told from one cleared or half written.
	pal_Colours[2] = pal_RGBA(9, 9, 9, 9);
	pal_Init();
	EXPECT_EQ(pal_Colours[0].r, 255);
	EXPECT_EQ(pal_Colours[0].g, 128);
	EXPECT_EQ(pal_Colours[0].b, 0);
	EXPECT_EQ(pal_Colours[0].a, 255);
	EXPECT_EQ(pal_Colours[1].r, 0xff);
	EXPECT_EQ(pal_Colours[2].rgba, pal_RGBA(9, 9, 9, 9).rgba) << "a broken line keeps the entry";
	EXPECT_TRUE(log.contains("Truncated / invalid line (3) in palette.txt only has 2 valid values"));
	EXPECT_EQ(pal_Colours[3].r, 0) << "reading goes on at the next line";
	EXPECT_TRUE(log.contains("palette.txt is missing required value(s); (missing lines 51 - 100)"));
}

TEST_F(Palette, MissingFileKeepsTheTable)
{
	pal_Colours[5] = pal_RGBA(1, 2, 3, 4);
	pal_Init();
	EXPECT_TRUE(log.contains("Failed to load palette.txt"));
	EXPECT_EQ(pal_Colours[5].rgba, pal_RGBA(1, 2, 3, 4).rgba);
}

TEST_F(Palette, TeamColoursComeFromTheirEntries)
{
	writeFile("palette.txt", paletteLines(PALETTE_SIZE));
	pal_Init();
	// The cases are the ends of two separate runs: teams 0 to 7 start at entry 51, and teams 8 to
	// 15 start at entry 77. Team 16 is past the last one and falls back to entry 1 with a message.
	const struct
	{
		uint32_t team;
		int entry;
	} cases[] = {{0, 51}, {7, 58}, {8, 77}, {15, 84}, {16, 1}};
	for (const auto &c : cases)
		EXPECT_EQ(pal_GetTeamColour(c.team).rgba, pal_Colours[c.entry].rgba) << "team " << c.team;
	EXPECT_TRUE(log.contains("Attempting to get colour for non-existing team 16"));
}

// The shipped palette's text colours stay readable on the faces the interface fills opaquely behind them (so the
// entry's alpha does not matter there): the lobby's selected tab (entry 11) and its other tabs (entry 10) carry
// their titles in entry 16. A contrast ratio of 4.5 is what ordinary text needs to be read with ease.
TEST_F(Palette, ShippedTextColoursAreReadableOnTheFacesTheyAreDrawnOn)
{
	std::ifstream shipped(VX_TEST_DATA_DIR "/base/palette.txt");
	ASSERT_TRUE(shipped.good());
	std::ostringstream text;
	text << shipped.rdbuf();
	// The shipped file is read from disk and copied into the test's own file system, where
	// pal_Init looks for it.
	writeFile("palette.txt", text.str());
	pal_Init();
	// Relative luminance, from 0 for black to 1 for white. Stored channel values follow the sRGB
	// curve and must be made linear before they are weighted and added.
	const auto luminance = [](PIELIGHT c)
	{
		const auto linear = [](uint8_t v)
		{
			const double s = v / 255.0;
			return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
		};
		return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
	};
	struct Pair
	{
		int text, face;
		const char *where;
	};
	for (const Pair &p : {Pair{16, 11, "selected lobby tab"}, Pair{16, 10, "other lobby tabs"}})
	{
		const double a = luminance(pal_Colours[p.text]), b = luminance(pal_Colours[p.face]);
		// The lighter colour goes on top, so the order of the pair does not matter. The 0.05 keeps
		// black from dividing by zero; black on white gives 1.05 / 0.05 = 21.
		const double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
		EXPECT_GE(contrast, 4.5) << p.where << ": entry " << p.text << " on entry " << p.face;
	}
}

TEST(PieState, PerspectiveIsCachedAndCentred)
{
	pie_SetRenderWidth(1280);
	pie_SetRenderHeight(720);
	pie_SetProjectionCentre(640, 192);
	const glm::mat4 &m = pie_PerspectiveGet();
	// With a focal length of 990 pixels the scales are 1980 / 1280 and 1980 / 720. The centre is
	// halfway across, so x has no offset; y has (720 - 2 * 192) / 720 = 0.4667. The depth terms
	// come from a near plane of 330 and a far plane of 45000.
	EXPECT_FLOAT_EQ(m[0][0], 1.546875f);
	EXPECT_FLOAT_EQ(m[1][1], 2.75f);
	EXPECT_FLOAT_EQ(m[2][0], 0.f);
	EXPECT_NEAR(m[2][1], 0.4666667f, 1e-6);
	EXPECT_FLOAT_EQ(m[2][2], 45330.f / 44670.f);
	EXPECT_FLOAT_EQ(m[2][3], 1.f);
	EXPECT_FLOAT_EQ(m[3][2], -660.f * 45000.f / 44670.f);
	EXPECT_EQ(&pie_PerspectiveGet(), &m);
	// One pixel right of the middle is enough to make the cached matrix stale.
	pie_SetProjectionCentre(641, 192);
	EXPECT_GT(pie_PerspectiveGet()[2][0], 0.f);
	// A view-space point lands 990 x / z pixels from the centre.
	pie_SetProjectionCentre(640, 360);
	glm::ivec2 pixel;
	// x is 640 + 100 = 740. View y points up and screen y down, so y is 360 - 50 = 310. The return
	// value is the depth.
	EXPECT_EQ(pie_ProjectPoint(glm::ivec3(100, 50, 990), pie_PerspectiveGet(), pixel), 990);
	EXPECT_NEAR(pixel.x, 740, 1);
	EXPECT_NEAR(pixel.y, 310, 1);
	// The point comes out with a w of 0.25, less than one whole unit of depth. The expected answer
	// is depth 0 with both coordinates at the marker 32768.
	EXPECT_EQ(pie_ProjectPoint(glm::ivec3(0, 0, 0), glm::mat4(0.25f), pixel), 0);
	EXPECT_EQ(pixel, glm::ivec2(32768, 32768));
	EXPECT_FLOAT_EQ(pie_SkyboxPerspectiveGet()[2][2], 100330.f / 99670.f);
	// The scale follows the near plane, at 6 * near / width: 6 * 330 gives the 1980 above, and 6 *
	// 10 gives 60.
	EXPECT_FLOAT_EQ(pie_PerspectiveGetNearFar(10.f, 100.f)[0][0], 60.f / 1280.f);
}

TEST(PieState, ViewScaleGraphicsCycleAndFog)
{
	// The smaller of width / 640 and height / 480, in percent: 1920 x 1080 gives 300 and 225, so
	// 225. For 4 x 3 it is 0.625, and the answer is 1 rather than 0.
	const struct
	{
		int w, h, scale;
	} scales[] = {{640, 480, 100}, {1920, 1080, 225}, {4, 3, 1}};
	for (const auto &s : scales)
	{
		pie_SetRenderWidth(s.w);
		pie_SetRenderHeight(s.h);
		EXPECT_EQ(pie_ViewScale(), s.scale) << s.w << "x" << s.h;
	}
	// A triangle wave with a period of 1000 ms: it climbs to 0.5 at 500 and falls back to 0 at
	// 1000, so 1999 is one step before the next start.
	const struct
	{
		uint32_t time;
		float cycle;
	} cycles[] = {{0, 0.f}, {500, 0.5f}, {501, 0.499f}, {1500, 0.5f}, {1999, 0.001f}};
	for (const auto &c : cycles)
	{
		pie_UpdateGraphicsCycle(c.time);
		EXPECT_FLOAT_EQ(pie_GraphicsCycle(), c.cycle) << c.time;
	}

	LogCapture log;
	debugPartEnabled[LOG_FOG] = true;
	pie_ResetRenderState();
	pie_SetFogActive(true);
	EXPECT_FALSE(pie_IsFogActive()) << "fog cannot be active while disabled";
	pie_EnableFog(true);
	pie_SetFogActive(true);
	pie_EnableFog(false);
	EXPECT_TRUE(pie_IsFogActive()) << "disabling leaves the active flag until the next switch";
	// Asking for active fog while fog is disabled clears the flag, even though the argument is
	// true.
	pie_SetFogActive(true);
	EXPECT_FALSE(pie_IsFogActive());
	EXPECT_TRUE(log.contains("pie_EnableFog: Setting fog to ON"));
	// Earlier messages are dropped so that the next check sees only whether switching to the state
	// already set logs anything.
	log.lines.clear();
	pie_EnableFog(false);
	EXPECT_TRUE(log.lines.empty());
	EXPECT_EQ(pie_CopyRenderState().fogColour.rgba, 0xff000000u);
	debugPartEnabled[LOG_FOG] = false;
}
} // namespace
