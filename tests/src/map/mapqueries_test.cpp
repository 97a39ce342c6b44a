// Surface heights, continents, fire and the explored-tiles file.
#include "map_fixture.h"

#include "lib/gamelib/gtime.h"
#include "map/mapqueries.h"
#include "map/pathfinding.h"
#include "multiplay/multiplay.h"
#include "tests/framework/log_capture.h"

TEST_F(MapTest, SurfaceHeights)
{
	auto data = makeMap(8, 8);
	setTile(data, 2, 2, GRASS, 100);
	setTile(data, 3, 2, GRASS, 200);
	setTile(data, 2, 3, GRASS, 300);
	setTile(data, 3, 3, GRASS, 400);
	ASSERT_TRUE(load(data));
	EXPECT_EQ(map_Height(256, 256), 100);                                        // the exact corner
	EXPECT_EQ(map_Height(256 + 64, 256 + 64), 250);                              // the centre: mean of the four corners
	EXPECT_EQ(map_Height(256 + 128, 256), 200);                                  // the next corner
	EXPECT_EQ(map_Height(256 + 32, 256), 125);                                   // along the top edge
	EXPECT_EQ(map_Height(world_coord(8), 0), map_Height(world_coord(8) - 1, 0)); // clamped, no assertion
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
