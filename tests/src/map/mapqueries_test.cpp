// Surface heights, continents, fire and the explored-tiles file.
#include "map_fixture.h"

#include "lib/gamelib/gtime.h"
#include "map/mapqueries.h"
#include "map/pathfinding.h"
#include "multiplay/multiplay.h"
#include "tests/framework/log_capture.h"

#include <algorithm>
#include <array>
#include <random>

TEST_F(MapTest, SurfaceHeights)
{
	auto data = makeMap(8, 8);
	setTile(data, 2, 2, GRASS, 100);
	setTile(data, 3, 2, GRASS, 200);
	setTile(data, 2, 3, GRASS, 300);
	setTile(data, 3, 3, GRASS, 400);
	setTile(data, 7, 5, GRASS, 400);  // in the last column: its east corners are past the edge
	setTile(data, 0, 6, GRASS, 1000); // the tile after it in memory, which is not its neighbour
	ASSERT_TRUE(load(data));
	EXPECT_EQ(map_Height(256, 256), 100);                                        // the exact corner
	EXPECT_EQ(map_Height(256 + 64, 256 + 64), 250);                              // the centre: mean of the four corners
	EXPECT_EQ(map_Height(256 + 128, 256), 200);                                  // the next corner
	EXPECT_EQ(map_Height(256 + 32, 256), 125);                                   // along the top edge
	EXPECT_EQ(map_Height(world_coord(8), 0), map_Height(world_coord(8) - 1, 0)); // clamped, no assertion
	EXPECT_EQ(map_Height(world_coord(7) + 64, world_coord(5) + 64), 100); // corners past the edge count 0
	LogCapture log;
	map_Height(world_coord(8) + 128, 0);
	EXPECT_TRUE(log.contains("map_Height: x value is too big"));
	int32_t hi = 0, lo = 0;
	mapTileHeightRange(2, 2, &hi, &lo);
	EXPECT_EQ(hi, 400);
	EXPECT_EQ(lo, 100);
	mapTileHeightRange(7, 7, &hi, &lo); // corners off the map count 0
	EXPECT_EQ(hi, 0);
}

TEST_F(MapTest, ContinentsSplitByCliffsAndWater)
{
	// A cliff wall down column 6 splits the land; a lake at the right is its own propeller continent.
	auto data = makeMap(16, 12);
	for (uint32_t y = 0; y < 12; ++y)
	{
		setTile(data, 6, y, CLIFF);
	}
	for (uint32_t y = 3; y < 7; ++y)
	{
		for (uint32_t x = 9; x < 12; ++x)
		{
			setTile(data, x, y, WATER, 60);
		}
	}
	ASSERT_TRUE(load(data));
	const TERRAIN_TILE *left = mapTile(3, 5), *right = mapTile(8, 8), *lake = mapTile(10, 4);
	EXPECT_NE(left->limitedContinent, 0);
	EXPECT_NE(left->limitedContinent, right->limitedContinent);
	EXPECT_NE(lake->limitedContinent, 0);
	EXPECT_NE(lake->limitedContinent, right->limitedContinent);
	EXPECT_EQ(mapTile(6, 5)->limitedContinent, 0); // the cliff
	EXPECT_EQ(mapTile(0, 5)->limitedContinent, 0); // the border band
	EXPECT_EQ(lake->hoverContinent, right->hoverContinent);
	EXPECT_NE(left->hoverContinent, right->hoverContinent);

	const Vector3i a{world_coord(3), world_coord(5), 0}, b{world_coord(8), world_coord(8), 0},
	    c{world_coord(10), world_coord(4), 0};
	EXPECT_FALSE(fpathCheck(a, b, PROPULSION_TYPE_WHEELED));
	EXPECT_TRUE(fpathCheck(b, c, PROPULSION_TYPE_HOVER));
	EXPECT_FALSE(fpathCheck(a, c, PROPULSION_TYPE_PROPELLOR));
	EXPECT_TRUE(fpathCheck(a, b, PROPULSION_TYPE_LIFT));
	EXPECT_FALSE(fpathCheck(a, {-5, 0, 0}, PROPULSION_TYPE_LIFT));
	LogCapture log;
	EXPECT_FALSE(fpathCheck(a, b, PROPULSION_TYPE_NUM));
}

TEST_F(MapTest, FireStartsAndGoesOut)
{
	ASSERT_TRUE(load(makeMap(8, 8)));
	const int32_t x = world_coord(3) + 5, y = world_coord(4) + 5;
	gameTime = 1095;
	tileSetFire(x, y, 4); // both ends in the same 100 ms slot
	EXPECT_FALSE(fireOnLocation(x, y));
	tileSetFire(x, y, 10); // crosses the slot boundary
	EXPECT_TRUE(fireOnLocation(x, y));
	EXPECT_EQ(mapTile(3, 4)->fireEndTime, 11);
	tileSetFire(x, y, 5000);
	EXPECT_EQ(mapTile(3, 4)->fireEndTime, 60);
	tileSetFire(x, y, 1000); // a shorter fire changes nothing
	EXPECT_EQ(mapTile(3, 4)->fireEndTime, 60);
	gameTime = 5900;
	mapUpdate();
	EXPECT_TRUE(fireOnLocation(x, y));
	gameTime = 6000;
	mapUpdate();
	EXPECT_FALSE(fireOnLocation(x, y));
	gameTime = 0;
}

// A mission puts the home map's tiles aside for its own map and brings them back afterwards: fires on either map go
// out on their own tick, and the mission map's ticks leave the home map's fires alone.
TEST_F(MapTest, FiresGoOutOnTheirTickAcrossAMissionMap)
{
	ASSERT_TRUE(load(makeMap(8, 8)));
	const auto at = [](int32_t tile) { return world_coord(tile) + 5; };
	gameTime = 1000;
	tileSetFire(at(3), at(4), 2000); // out at 3000
	tileSetFire(at(6), at(1), 2500); // out at 3500
	mapUpdate();
	std::unique_ptr<TERRAIN_TILE[]> home = std::move(psMapTiles);
	psMapTiles = std::make_unique<TERRAIN_TILE[]>(64);
	gameTime = 1500;
	tileSetFire(at(2), at(2), 1000); // out at 2500
	for (gameTime = 1600; gameTime <= 2500; gameTime += 100)
	{
		mapUpdate();
		EXPECT_EQ(fireOnLocation(at(2), at(2)), gameTime < 2500) << gameTime;
	}
	EXPECT_FALSE(fireOnLocation(at(3), at(4))); // the mission map's tile there never burnt
	std::unique_ptr<TERRAIN_TILE[]> mission = std::move(psMapTiles);
	psMapTiles = std::move(home);
	for (gameTime = 2600; gameTime <= 3600; gameTime += 100)
	{
		mapUpdate();
		EXPECT_EQ(fireOnLocation(at(3), at(4)), gameTime < 3000) << gameTime;
		EXPECT_EQ(fireOnLocation(at(6), at(1)), gameTime < 3500) << gameTime;
	}
	EXPECT_FALSE(fireOnLocation(at(2), at(2)));
	gameTime = 0;
}

TEST_F(MapTest, VisibilityFile)
{
	ASSERT_TRUE(load(makeMap(8, 8)));
	for (auto players : {4, 9})
	{
		game.maxPlayers = uint8_t(players);
		mapTile(2, 3)->tileExploredBits = 0x0105;
		ASSERT_TRUE(writeVisibilityData("visd.bjo"));
		EXPECT_EQ(std::filesystem::file_size(root / "visd.bjo"), 8u + 64u * ((players + 7) / 8));
		mapTile(2, 3)->tileExploredBits = 0;
		ASSERT_TRUE(readVisibilityData("visd.bjo"));
		EXPECT_EQ(mapTile(2, 3)->tileExploredBits, players > 8 ? 0x0105 : 0x0005);
	}
	EXPECT_TRUE(readVisibilityData("missing.bjo")); // nothing to restore

	LogCapture log;
	ASSERT_TRUE(load(makeMap(8, 9)));
	EXPECT_FALSE(readVisibilityData("visd.bjo"));
	EXPECT_TRUE(log.contains("unexpected filesize"));
	writeFile("bad.bjo", "vizd\0\0\0\x27");
	EXPECT_FALSE(readVisibilityData("bad.bjo"));
	writeFile("short.bjo", "vi");
	EXPECT_FALSE(readVisibilityData("short.bjo"));
	game.maxPlayers = 0;
}

TEST_F(MapTest, LineStepThroughATile)
{
	ASSERT_TRUE(load(makeMap(8, 8)));
	struct Case
	{
		int32_t x, y, dx, dy;         // start and direction
		int32_t cx, cy, vx, vy;       // entry and exit
		int32_t sx, sy;               // diagonal crossing
	} cases[] = {
		{200, 200, 1, 0, 128, 200, 256, 200, 184, 200},  // straight across, over the second diagonal
		{256, 200, -1, 0, 256, 200, 128, 200, 184, 200}, // on the right edge moving left: the same tile
		{130, 140, 1, 1, 128, 138, 246, 256, 187, 197},  // enters left, leaves through the bottom
		{128, 134, 1, -1, 128, 134, 134, 128, 131, 131}, // cuts the top-left corner: first diagonal only
	};
	for (const Case &c : cases)
	{
		int32_t cx = c.x, cy = c.y, vx = c.dx, vy = c.dy, sx = 0, sy = 0;
		EXPECT_TRUE(map_Intersect(&cx, &cy, &vx, &vy, &sx, &sy)) << c.x << "," << c.y;
		EXPECT_EQ((std::array{cx, cy, vx, vy, sx, sy}), (std::array{c.cx, c.cy, c.vx, c.vy, c.sx, c.sy}))
			<< c.x << "," << c.y;
	}
	LogCapture log;
	int32_t cx = -200, cy = 200, vx = 1, vy = 0, sx = 0, sy = 0;
	map_Intersect(&cx, &cy, &vx, &vy, &sx, &sy);
	EXPECT_TRUE(log.contains("map_Intersect(): map Bounds"));

	// A line that crosses no edge of its tile leaves all four outputs outside it: each is reported on its own.
	log.lines.clear();
	cx = 200, cy = 200, vx = 0, vy = 0;
	map_Intersect(&cx, &cy, &vx, &vy, &sx, &sy);
	EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
	                        [](const CapturedLine &l) { return l.text.find("map_Intersect(): tile Bounds") != std::string::npos; }),
	          4);
}

TEST_F(MapTest, SegmentMeetsTheSurface)
{
	ASSERT_TRUE(load(makeMap(8, 8, 100)));
	for (TERRAIN_TILE *t = &psMapTiles[0]; t != &psMapTiles[64]; ++t)
	{
		t->waterLevel = 0; // the surface is the ground itself
	}
	EXPECT_EQ(mapLineIntersect(400, 400, 200, 656, 400, 0, 1000), 500u); // half way down to 100
	EXPECT_EQ(mapLineIntersect(400, 400, 200, 400, 400, 0, 1000), 500u); // straight down
	EXPECT_EQ(mapLineIntersect(400, 400, 200, 656, 500, 150, 1000), UINT32_MAX); // stays above
	EXPECT_EQ(mapLineIntersect(960, 400, 500, 1216, 400, 500, 1000), 250u);      // leaves the map a quarter in

	// Against a plain search along the segment over a bumpy surface (fixed seed).
	std::mt19937 rng(1216);
	for (int i = 0; i < 64; ++i)
	{
		psMapTiles[size_t(i)].height = int32_t(rng() % 100);
	}
	for (int i = 0; i < 200; ++i)
	{
		const int32_t x0 = 200 + int32_t(rng() % 600), y0 = 200 + int32_t(rng() % 600);
		const int32_t x1 = 200 + int32_t(rng() % 600), y1 = 200 + int32_t(rng() % 600);
		const int32_t z0 = 400, z1 = -400;
		const uint32_t hit = mapLineIntersect(x0, y0, z0, x1, y1, z1, 1024);
		uint32_t want = UINT32_MAX;
		for (uint32_t f = 0; f <= 1024; ++f)
		{
			const int32_t x = x0 + int32_t(int64_t(x1 - x0) * f / 1024), y = y0 + int32_t(int64_t(y1 - y0) * f / 1024);
			if (z0 + int64_t(z1 - z0) * f / 1024 <= map_Height(x, y))
			{
				want = f;
				break;
			}
		}
		ASSERT_NE(want, UINT32_MAX);
		EXPECT_NEAR(double(hit), double(want), 4.0) << x0 << "," << y0 << " -> " << x1 << "," << y1;
	}
}
