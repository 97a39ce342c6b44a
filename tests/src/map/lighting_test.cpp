// Tile lighting from the sun, the slope and the surrounding hills, and a unit's brightness.
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/settings/vexmoorconfig.h"
#include "map/lighting.h"
#include "map/mapgrid.h"
#include "objects/droid.h"
#include "scene/camera.h"
#include "scene/pointlights.h"
#include "scene/viewgrid.h"
#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
class Lighting : public ::testing::Test
{
protected:
	void SetUp() override
	{
		mapGridCreate(24, 24);
		scrollMinX = scrollMinY = -10; // scroll limits far away unless a test moves them
		scrollMaxX = scrollMaxY = 40;
	}
	void TearDown() override { mapReleaseAll(); }
	static TERRAIN_TILE *tile(int x, int y) { return mapTile(x, y); }
};

TEST_F(Lighting, FlatMapEdgesAndScrollBand)
{
	setTheSun({0.f, 0.f, 1.f});
	initLighting(0, 0, 24, 24);
	EXPECT_EQ(tile(5, 5)->ambientOcclusion, 254);
	EXPECT_EQ(tile(5, 5)->illumination, 254); // sun overhead on flat ground
	EXPECT_EQ(tile(17, 9)->illumination, tile(5, 5)->illumination);
	EXPECT_EQ(tile(0, 5)->illumination, 16);
	EXPECT_EQ(tile(23, 5)->ambientOcclusion, 16);
	EXPECT_EQ(tile(5, 23)->illumination, 16);
	EXPECT_EQ(tile(5, 0)->illumination, 16);

	// The band within four tiles of the scroll limits is darkened, row 0 near them is 5.
	scrollMinX = scrollMinY = 0;
	scrollMaxX = scrollMaxY = 24;
	initLighting(0, 0, 24, 24);
	EXPECT_EQ(tile(2, 10)->illumination, 254 / 3);
	EXPECT_EQ(tile(2, 10)->ambientOcclusion, 254 / 3);
	EXPECT_EQ(tile(10, 10)->illumination, 254);
	EXPECT_EQ(tile(0, 10)->illumination, 16 / 3);
	EXPECT_EQ(tile(10, 0)->illumination, 5);
}

TEST_F(Lighting, SlopesAndPits)
{
	tile(10, 10)->height = 0;
	for (int y = 0; y < 24; ++y)
	{
		for (int x = 0; x < 24; ++x)
		{
			// A deep pit at vertex (10, 10); a slope facing the sun further east.
			tile(x, y)->height = (x == 10 && y == 10) ? 0 : 510;
		}
	}
	setTheSun({1.f, 0.f, 1.f});
	initLighting(0, 0, 24, 24);
	EXPECT_EQ(tile(10, 10)->ambientOcclusion, 63); // the floor of 0.25, truncated
	EXPECT_EQ(tile(15, 15)->ambientOcclusion, 254);
	EXPECT_NE(tile(10, 11)->illumination, tile(15, 15)->illumination); // the pit's sides are lit differently
	EXPECT_GE(tile(15, 15)->illumination, 25);
}

// A slope is lit by the angle between its face and the sun: heights and tile sides are both world units, so a
// rise of one unit across a tile lights the ground as flat ground is lit, and a slope turned from the sun darkens
// the more it turns. The sun stands 45 degrees over the east; each slope rises eastwards by `rise` units a tile.
TEST_F(Lighting, SlopesAreLitByTheirTrueSteepness)
{
	setTheSun({1.f, 0.f, 1.f});
	for (const int rise : {-1, -16, -64, 8, 64})
	{
		for (int y = 0; y < 24; ++y)
			for (int x = 0; x < 24; ++x)
				tile(x, y)->height = std::clamp(255 + rise * (x - 12), 0, 510);
		initLighting(0, 0, 24, 24);
		const TERRAIN_TILE *t = tile(12, 10);
		// The sun's share alone: the hills' shading (ambient occlusion) divided out.
		const double sunLight = t->illumination * 254.0 / t->ambientOcclusion;
		const double slope = std::atan(rise / 128.0);
		const double expected = std::min(254.0, 256.0 * std::cos(M_PI / 4 - slope));
		EXPECT_NEAR(sunLight, expected, 6.0) << "rise " << rise;
	}
}

// The lit ground is the bed, not the water's surface: a bed lowered under a flat pond lights its banks as slopes
// down to it, while a water level alone changes nothing.
TEST_F(Lighting, AWaterBedIsLitByItsBedNotItsSurface)
{
	setTheSun({1.f, 0.f, 1.f});
	for (int y = 0; y < 24; ++y)
		for (int x = 0; x < 24; ++x)
			tile(x, y)->height = 200, tile(x, y)->waterLevel = 158;
	initLighting(0, 0, 24, 24);
	const uint8_t flat = tile(12, 12)->illumination;
	tile(12, 12)->waterLevel = 400; // a surface far above the bed
	initLighting(0, 0, 24, 24);
	EXPECT_EQ(tile(12, 12)->illumination, flat);
	for (int y = 10; y <= 14; ++y)
		for (int x = 10; x <= 14; ++x)
			tile(x, y)->height = 200 - 300, tile(x, y)->waterLevel = 200;
	initLighting(0, 0, 24, 24);
	EXPECT_EQ(tile(12, 12)->illumination, flat); // the middle of the bed is flat
	EXPECT_NE(tile(10, 12)->illumination, flat); // its banks slope
	EXPECT_NE(tile(15, 12)->illumination, flat);
}

TEST_F(Lighting, SameSunDoesNotRelightAndBadRangeIsRefused)
{
	setTheSun({0.f, 0.f, 1.f});
	EXPECT_EQ(getTheSun(), glm::vec3(0.f, 0.f, 4096.f));
	tile(5, 5)->illumination = 1; // a mark that only a relight would overwrite
	setTheSun({0.f, 0.f, 2.f});
	EXPECT_EQ(tile(5, 5)->illumination, 1);
	setTheSun({0.f, 1.f, 1.f});
	EXPECT_NE(tile(5, 5)->illumination, 1);

	tile(5, 5)->illumination = 1;
	LogCapture log;
	initLighting(0, 0, 25, 24);
	EXPECT_TRUE(log.contains("initLighting: coords off edge of map"));
	EXPECT_EQ(tile(5, 5)->illumination, 1);
}

TEST_F(Lighting, UnitBrightnessFollowsTheGround)
{
	for (int i = 0; i < 24 * 24; ++i)
	{
		psMapTiles[size_t(i)].illumination = 100;
	}
	DROID unit(1, 0);
	unit.illumination = 255;
	unit.pos = {10 * 128, 10 * 128, 0};
	deltaGraphicsTime = 250; // a quarter second: half the way to the target
	droidUpdateIllumination(&unit);
	EXPECT_EQ(unit.illumination, 225); // target 100 + 96 = 196
	unit.pos = {-500, 10, 0};
	droidUpdateIllumination(&unit);
	EXPECT_EQ(unit.illumination, 255);
}

// A long frame (the catch-up after a save, a stall, a slow renderer) takes the unit to the ground's light and no
// further: past half a second the step overshot the target, and a unit leaving the light went black.
TEST_F(Lighting, ALongFrameTakesAUnitsBrightnessToTheGroundsLightAndNoFurther)
{
	for (int i = 0; i < 24 * 24; ++i)
	{
		psMapTiles[size_t(i)].illumination = 100; // target 196
	}
	struct Case
	{
		uint8_t before;
		uint32_t frameMs;
		uint8_t after;
	};
	const Case cases[] = {
	    {255, 500, 196}, {255, 700, 196}, {255, 3000, 196}, {120, 1500, 196}, {196, 5000, 196}, {96, 100, 116},
	};
	for (const Case &c : cases)
	{
		DROID unit(1, 0);
		unit.illumination = c.before;
		unit.pos = {10 * 128, 10 * 128, 0};
		deltaGraphicsTime = c.frameMs;
		droidUpdateIllumination(&unit);
		EXPECT_EQ(unit.illumination, c.after) << int(c.before) << " after a frame of " << c.frameMs << " ms";
	}
	deltaGraphicsTime = 0;
}
} // namespace

namespace
{
class PointLights : public Lighting
{
protected:
	void SetUp() override
	{
		Lighting::SetUp();
		// Lights count only on the tiles drawn around the camera.
		playerCamera.p = {5 * 128, 0, 5 * 128};
		memset(drawnTileGrid, 1, sizeof(drawnTileGrid));
		lightMap.reset(24, 24);
		for (int y = 0; y < 24; ++y)
		{
			for (int x = 0; x < 24; ++x)
			{
				lightMap(x, y) = int32_t(pal_RGBA(0, 0, 0, 255).rgba);
			}
		}
	}
	PIELIGHT at(int x, int y) const
	{
		PIELIGHT c;
		c.rgba = uint32_t(lightMap(x, y));
		return c;
	}
	LightMap lightMap;
	rendering1999::LightingManager classic;
};

TEST_F(PointLights, ClassicPassAddsFadingColourAndSaturates)
{
	LightingData frame;
	frame.lights.push_back({{5 * 128, 0, 5 * 128}, 256, pal_RGBA(200, 100, 0, 255)});
	frame.lights.push_back({{20 * 128, 0, 20 * 128}, 0, pal_RGBA(255, 255, 255, 255)}); // range 0: nothing
	classic.ComputeFrameData(frame, lightMap, glm::mat4(1.f));
	EXPECT_EQ(at(5, 5).r, 200); // at the light: full colour
	EXPECT_EQ(at(6, 5).r, 100); // half the range away: half
	EXPECT_EQ(at(6, 5).g, 50);
	EXPECT_EQ(at(7, 5).r, 0);   // at the range: nothing
	EXPECT_EQ(at(5, 5).a, 255); // alpha kept
	EXPECT_EQ(at(20, 20).r, 0);

	classic.ComputeFrameData(frame, lightMap, glm::mat4(1.f));
	EXPECT_EQ(at(5, 5).r, 255); // 200 + 200 saturates
	EXPECT_EQ(at(6, 5).r, 200);

	// A light off the map's corner lights only the tiles in reach, without touching outside the map.
	frame.lights = {{{-100, 0, -100}, 300, pal_RGBA(0, 0, 90, 255)}};
	classic.ComputeFrameData(frame, lightMap, glm::mat4(1.f));
	EXPECT_GT(at(0, 0).b, 0);
	EXPECT_EQ(at(5, 5).b, 0);
}

TEST_F(PointLights, FogColourByTilesetAndFogRangeByDistance)
{
	tilesetDir = strdup("texpages/tertilesc2hw");
	pie_AssignFogColour(pal_RGBA(1, 2, 3, 4));
	mapTileset = 7; // unknown: unchanged
	setDefaultFogColour();
	EXPECT_EQ(pie_CopyRenderState().fogColour.rgba, pal_RGBA(1, 2, 3, 4).rgba);
	mapTileset = 1;
	setDefaultFogColour();
	EXPECT_NE(pie_CopyRenderState().fogColour.rgba, pal_RGBA(1, 2, 3, 4).rgba);
	EXPECT_EQ(pie_CopyRenderState().fogColour.a, 255);

	fogDistanceSetting(5000.f);
	const float base = (5000.f - float(vex_getMapZoom())) * 1.3f;
	EXPECT_FLOAT_EQ(pie_CopyRenderState().fogBegin, base + float(vex_getFogStart()));
	EXPECT_FLOAT_EQ(pie_CopyRenderState().fogEnd, base + float(vex_getFogEnd()));
	mapTileset = 0;
}
} // namespace
