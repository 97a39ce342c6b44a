// A small tileset on a temporary virtual file system, and maps built from map data over it.
#pragma once

#include "lib/vxmap/mapdata.h"
#include "lib/vxmap/terraintypes.h"
#include "map/gateway.h"
#include "map/mapgrid.h"
#include "tests/framework/vfs_fixture.h"

#include <string>
#include <vector>

// Tile numbers of the test tileset: 0 grass, 1 cliff, 2 water, 3 grass with a decal.
constexpr uint16_t GRASS = 0, CLIFF = 1, WATER = 2, DECAL = 3;

class MapTest : public VfsTest
{
protected:
	void SetUp() override
	{
		VfsTest::SetUp();
		writeFile("tileset/arizona_enum.txt", "arizona_enum,3\ngrass\ncliff\nwater\n");
		writeFile("tileset/tertilesc1hwGtype.txt",
		          "tertilesc1hwGtype,3\ngrass,grass.png,1.5\ncliff,cliff.png,2\nwater,water.png,1\n");
		writeFile("tileset/arizonaground.txt", "arizona_ground,4\ngrass,grass,grass,grass\ncliff,cliff,cliff,cliff\n"
		                                       "water,water,water,water\ngrass,grass,grass,grass\n");
		writeFile("tileset/arizonadecals.txt", "arizona_decals,1\n3\n");
		writeFile("texpages/cliff_nm.png", "x");
		VxMap::TerrainTypeData types;
		types.terrainTypes = {VxMap::TYPE_OF_TERRAIN(0), VxMap::TER_CLIFFFACE, VxMap::TER_WATER,
		                      VxMap::TYPE_OF_TERRAIN(0)};
		ASSERT_TRUE(loadTerrainTypeMap(&types));
	}
	void TearDown() override
	{
		gwFreeAllGateways();
		mapReleaseAll();
		VfsTest::TearDown();
	}

	// A map of one tile number with the given tiles changed; x, y, texture.
	static VxMap::MapData makeMap(uint32_t w, uint32_t h, uint16_t height = 0)
	{
		VxMap::MapData data;
		data.width = w;
		data.height = h;
		data.mMapTiles.assign(size_t(w) * h, {height, GRASS});
		return data;
	}
	static void setTile(VxMap::MapData &data, uint32_t x, uint32_t y, uint16_t texture, uint16_t height = 0)
	{
		data.mMapTiles[x + y * data.width] = {height, texture};
	}
	static bool load(const VxMap::MapData &data)
	{
		gwFreeAllGateways();
		mapReleaseAll();
		return mapLoadFromVxMapData(data);
	}
};
