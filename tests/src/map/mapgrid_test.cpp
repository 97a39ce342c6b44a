// The running tile grid: loading, the riverbed, export, terrain types, ground types and gateways.
#include "map_fixture.h"

#include "map/groundtypes.h"
#include "map/mapqueries.h"
#include "tests/framework/log_capture.h"

#include <array>

TEST_F(MapTest, MapTileToleratesOneOffTheEdge)
{
	ASSERT_TRUE(load(makeMap(8, 6)));
	EXPECT_EQ(mapTile(-1, 5), mapTile(0, 5));
	EXPECT_EQ(mapTile(mapWidth, 0), mapTile(mapWidth - 1, 0));
	LogCapture log;
	EXPECT_EQ(mapTile(-2, 0), mapTile(0, 0));
	EXPECT_TRUE(log.contains("mapTile: x value is too small (-2,0) in 8x6"));
}

TEST_F(MapTest, LoadBuildsBlockMapsAndScrollLimits)
{
	auto data = makeMap(8, 8);
	setTile(data, 3, 3, CLIFF);
	setTile(data, 4, 4, WATER, 100);
	ASSERT_TRUE(load(data));
	EXPECT_EQ(scrollMaxX, 8);
	EXPECT_EQ(scrollMaxY, 8);
	EXPECT_EQ(blockMaps[0][0], 0xff);
	EXPECT_EQ(blockMaps[0][5], 0xff);     // first row
	EXPECT_EQ(blockMaps[0][2 * 8], 0xff); // first column
	EXPECT_EQ(blockMaps[0][3 + 3 * 8], BLOCKMAP_CLIFF | BLOCKMAP_LAND);
	EXPECT_EQ(blockMaps[0][4 + 4 * 8], BLOCKMAP_WATER);
	EXPECT_EQ(blockMaps[0][5 + 5 * 8], BLOCKMAP_LAND);
	EXPECT_EQ(mapTile(4, 4)->waterLevel, 58);
	for (int m = 0; m < AUX_MAP_COUNT; ++m)
	{
		EXPECT_EQ(auxMaps[m][9], 0);
	}
	EXPECT_EQ(blockMaps[2][9], 0); // zero-filled, not left undefined
}

TEST_F(MapTest, InconsistentMapDataIsRefused)
{
	auto data = makeMap(8, 8);
	data.mMapTiles.pop_back();
	LogCapture log;
	EXPECT_FALSE(load(data));
	EXPECT_EQ(psMapTiles, nullptr);
	auto huge = makeMap(300, 2);
	EXPECT_FALSE(load(huge));
}

TEST_F(MapTest, MissingTilesetFileFailsTheLoad)
{
	std::filesystem::remove(root / "tileset/arizonaground.txt");
	LogCapture log;
	EXPECT_FALSE(load(makeMap(8, 8)));
	EXPECT_TRUE(log.contains("tileset/arizonaground.txt not found, aborting."));
	EXPECT_EQ(psMapTiles, nullptr);
}

// An enum count outside 1..512 (a negative one too) fails the load with the range message; 512 is accepted.
TEST_F(MapTest, EnumCountOutsideItsRangeFailsTheLoad)
{
	for (const int count : {0, -5, 513})
	{
		writeFile("tileset/arizona_enum.txt", "arizona_enum," + std::to_string(count) + "\ngrass\ncliff\nwater\n");
		LogCapture log;
		EXPECT_FALSE(load(makeMap(8, 8))) << count;
		EXPECT_TRUE(log.contains("Rockie_enum parameter is out of range (" + std::to_string(count) + "). Aborting."));
	}
	std::string names;
	for (int i = 3; i < 512; ++i)
		names += "unused" + std::to_string(i) + "\n";
	writeFile("tileset/arizona_enum.txt", "arizona_enum,512\ngrass\ncliff\nwater\n" + names);
	EXPECT_TRUE(load(makeMap(8, 8)));
}

TEST_F(MapTest, UnknownTilesetLoadsAsArizona)
{
	mapReleaseAll();
	tilesetDir = strdup("texpages/custom");
	LogCapture log;
	ASSERT_TRUE(mapLoadFromVxMapData(makeMap(8, 8)));
	EXPECT_EQ(mapTileset, TILESET_ARIZONA);
	EXPECT_TRUE(log.contains("unsupported tileset: texpages/custom"));
}

TEST_F(MapTest, RiverbedDeepensOnlyCornersInsideWater)
{
	// A 3 x 3 map of water: four inner corners, and no smoothing pass on so small a map.
	auto lake = makeMap(3, 3, 200);
	for (auto &t : lake.mMapTiles)
	{
		t.texture = WATER;
	}
	ASSERT_TRUE(load(lake));
	for (int32_t y = 0; y < 3; ++y)
	{
		for (int32_t x = 0; x < 3; ++x)
		{
			EXPECT_EQ(mapTile(x, y)->height, (x >= 1 && y >= 1) ? -300 : 200) << x << "," << y;
		}
	}
	EXPECT_EQ(map_Height(world_coord(1), world_coord(1)), 158); // the surface, not the bed

	// One water tile has no corner with four water tiles around it.
	auto pond = makeMap(8, 8, 50);
	setTile(pond, 4, 4, WATER, 50);
	LogCapture log;
	debugPartEnabled[LOG_TERRAIN] = true;
	ASSERT_TRUE(load(pond));
	debugPartEnabled[LOG_TERRAIN] = false;
	EXPECT_TRUE(log.contains("Generating riverbed for 0 water tiles."));
	EXPECT_EQ(mapTile(4, 4)->height, 50);
}

TEST_F(MapTest, SavingGivesBackLoadedHeightsAndGateways)
{
	auto data = makeMap(16, 16, 80);
	for (uint32_t y = 4; y < 12; ++y)
	{
		for (uint32_t x = 4; x < 12; ++x)
		{
			setTile(data, x, y, WATER, uint16_t(100 + x));
		}
	}
	data.mGateways.push_back({5, 2, 5, 8});
	ASSERT_TRUE(load(data));
	EXPECT_LT(mapTile(8, 8)->height, 100); // the bed sank
	VxMap::MapData saved;
	ASSERT_TRUE(mapSaveToVxMapData(saved));
	EXPECT_EQ(saved.mMapTiles, data.mMapTiles);
	ASSERT_EQ(saved.mGateways.size(), 1u);
	EXPECT_EQ(saved.mGateways[0], (VxMap::MapData::Gateway{5, 3, 5, 8}));
}

TEST_F(MapTest, TerrainTypeTable)
{
	VxMap::TerrainTypeData types;
	types.terrainTypes.assign(300, VxMap::TER_WATER);
	EXPECT_TRUE(loadTerrainTypeMap(&types));
	EXPECT_EQ(tileTerrainTypes[253], TER_WATER);
	EXPECT_EQ(tileTerrainTypes[254], 0); // only 254 entries are taken
	types.terrainTypes[5] = VxMap::TYPE_OF_TERRAIN(13);
	LogCapture log;
	EXPECT_FALSE(loadTerrainTypeMap(&types));
	EXPECT_EQ(tileTerrainTypes[4], TER_WATER);
	EXPECT_EQ(tileTerrainTypes[5], 0);
	EXPECT_FALSE(loadTerrainTypeMap(nullptr));
	// Tile numbers past the table read as type 0.
	ASSERT_TRUE(load(makeMap(4, 4)));
	mapTile(1, 1)->texture = 300;
	EXPECT_EQ(terrainType(mapTile(1, 1)), 0);
}

TEST_F(MapTest, GroundTypesAndDecals)
{
	auto data = makeMap(8, 8);
	setTile(data, 3, 3, CLIFF);
	setTile(data, 5, 5, DECAL);
	ASSERT_TRUE(load(data));
	ASSERT_EQ(groundTypeCount(), 3u);
	EXPECT_EQ(groundTypeByIndex(0).textureName, "grass.png");
	EXPECT_FLOAT_EQ(groundTypeByIndex(0).textureSize, 1.5f);
	EXPECT_TRUE(groundTypeByIndex(1).hasExtraMaps);
	EXPECT_EQ(groundTypeByIndex(1).normalMapName, "cliff_nm.png");
	EXPECT_FALSE(groundTypeByIndex(0).hasExtraMaps);
	// An extra map present only as its compressed twin is found as the texture loader would find it.
	writeFile("texpages/water_hm.ktx2", "x");
	ASSERT_TRUE(load(data));
	EXPECT_EQ(groundTypeByIndex(2).heightMapName, "water_hm.png");
	// One cliff tile among three grass tiles outweighs them (100 to 30) at all four of its corners.
	EXPECT_EQ(mapTile(3, 3)->ground, 1);
	EXPECT_EQ(mapTile(4, 4)->ground, 1);
	EXPECT_EQ(mapTile(5, 3)->ground, 0);
	EXPECT_TRUE(mapTile(5, 5)->tileInfoBits & TILEINFO_DECAL);
	EXPECT_FALSE(mapTile(4, 5)->tileInfoBits & TILEINFO_DECAL);
}

TEST_F(MapTest, GroundVoteAtEqualWeights)
{
	// Tile numbers 0 grass, 1 cliff, 2 and 3 water, all of plain terrain (weight 10).
	writeFile("tileset/arizonaground.txt", "arizona_ground,4\ngrass,grass,grass,grass\ncliff,cliff,cliff,cliff\n"
	                                       "water,water,water,water\nwater,water,water,water\n");
	VxMap::TerrainTypeData plain;
	plain.terrainTypes.assign(4, VxMap::TYPE_OF_TERRAIN(0));
	ASSERT_TRUE(loadTerrainTypeMap(&plain));
	struct Case
	{
		uint16_t t33, t34, t43, t44;
		uint8_t ground;
	};
	for (const Case &c : {Case{2, 1, 3, 0, 2}, Case{2, 3, 1, 1, 1}, Case{0, 1, 2, 0, 0}, Case{2, 1, 0, 3, 2}})
	{
		auto data = makeMap(8, 8);
		setTile(data, 3, 3, c.t33);
		setTile(data, 3, 4, c.t34);
		setTile(data, 4, 3, c.t43);
		setTile(data, 4, 4, c.t44);
		ASSERT_TRUE(load(data));
		EXPECT_EQ(mapTile(4, 4)->ground, c.ground) << c.t33 << c.t34 << c.t43 << c.t44;
	}
	// A two-two tie goes to the smaller ground number.
	auto tie = makeMap(8, 8);
	setTile(tie, 3, 3, 2);
	setTile(tie, 3, 4, 2);
	setTile(tie, 4, 3, 1);
	setTile(tie, 4, 4, 1);
	ASSERT_TRUE(load(tie));
	EXPECT_EQ(mapTile(4, 4)->ground, 1);
}

TEST_F(MapTest, DecalNumbersOutOfRangeAreSkipped)
{
	writeFile("tileset/arizonadecals.txt", "arizona_decals,2\n512\n511\n");
	LogCapture log;
	ASSERT_TRUE(load(makeMap(8, 8)));
	EXPECT_TRUE(log.contains("Tile index is out of range!  Was 512, our max is 512"));
	EXPECT_EQ(tileDecals[511], 1);
}

// Every record is one line: a line that does not parse counts as its record and the next record is read from the
// next line, in each of the tileset's files.
TEST_F(MapTest, ALineThatDoesNotParseIsOneRecord)
{
	writeFile("tileset/arizonadecals.txt", "arizona_decals,4\nseven\n5 and more\n7\n2\n");
	writeFile("tileset/arizona_enum.txt", "arizona_enum,4 names\n,bad\ngrass\ncliff\nwater\n");
	writeFile("tileset/arizonaground.txt", "arizona_ground,4\nonly,three,names\ngrass,grass,grass,grass\n"
	                                       "cliff,cliff,cliff,cliff\nwater,water,water,water\n");
	LogCapture log;
	ASSERT_TRUE(load(makeMap(8, 8)));
	EXPECT_TRUE(log.contains("Tile index is out of range!  Was -1, our max is 512"));
	EXPECT_EQ((std::array{tileDecals[2], tileDecals[5], tileDecals[7]}), (std::array<uint8_t, 3>{1, 1, 1}));
	EXPECT_EQ(groundTypeNameCount, 4);
	EXPECT_EQ(groundTypeNames[1], "grass");
	EXPECT_EQ(groundTypeNames[3], "water");
	EXPECT_EQ(tileCornerGroundCount, 4);
	EXPECT_EQ(tileCornerGrounds[1 * 4], 1u); // tile number 1: grass, whose enum number is now 1
	EXPECT_EQ(tileCornerGrounds[3 * 4], 3u);
}

TEST_F(MapTest, Gateways)
{
	ASSERT_TRUE(load(makeMap(64, 64)));
	EXPECT_TRUE(gwNewGateway(6, 10, 0, 10));
	const MAP_GATEWAY &gw = gwGatewayList().back();
	EXPECT_EQ((std::vector<int>{gw.x1, gw.y1, gw.x2, gw.y2}), (std::vector<int>{3, 10, 6, 10}));
	for (int32_t x = 0; x < 8; ++x)
	{
		EXPECT_EQ((mapTile(x, 10)->tileInfoBits & TILEINFO_GATEWAY) != 0, x >= 3 && x <= 6) << x;
	}
	{
		LogCapture log;
		EXPECT_FALSE(gwNewGateway(5, 5, 8, 8));
		EXPECT_TRUE(log.contains("Invalid gateway coordinates (5, 5, 8, 8)"));
		EXPECT_FALSE(gwNewGateway(5, 5, 64, 5));
	}
	EXPECT_TRUE(gwNewGateway(0, 1, 2, 1)); // inside the border: kept, marks nothing
	EXPECT_EQ(gwGatewayCount(), 2u);
	EXPECT_FALSE(mapTile(2, 1)->tileInfoBits & TILEINFO_GATEWAY);
	EXPECT_FALSE(mapTile(3, 3)->tileInfoBits & TILEINFO_GATEWAY);
	gwFreeAllGateways();
	EXPECT_EQ(gwGatewayCount(), 0u);
	EXPECT_FALSE(mapTile(4, 10)->tileInfoBits & TILEINFO_GATEWAY);

	EXPECT_TRUE(gwNewGateway(10, 4, 10, 9));
	mapReleaseAll();
	gwFreeAllGateways(); // the grid is gone: only the list is emptied
	EXPECT_EQ(gwGatewayCount(), 0u);
}

TEST_F(MapTest, BadGatewayOfTheMapIsDropped)
{
	auto data = makeMap(16, 16);
	data.mGateways.push_back({2, 2, 9, 9});
	data.mGateways.push_back({4, 5, 4, 9});
	LogCapture log;
	ASSERT_TRUE(load(data));
	EXPECT_TRUE(log.contains("Unable to add gateway 0 - dropping it"));
	EXPECT_EQ(gwGatewayCount(), 1u);
}
