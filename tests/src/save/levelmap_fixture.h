// Writes small level maps into the write directory: a level's "gam.json", its map, terrain types and placements,
// and the tileset files a map needs to load.
#pragma once

#include "lib/vxmap/mapdata.h"
#include "lib/vxmap/terraintypes.h"
#include "src/map/maplibraryio.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <physfs.h>

#include <string>
#include <vector>

namespace levelmap
{
// Writes below another real folder for as long as it lives.
class ScopedWriteDir
{
public:
	explicit ScopedWriteDir(const std::string &folder)
	{
		const char *current = PHYSFS_getWriteDir();
		previous = current ? current : "";
		PHYSFS_setWriteDir(folder.c_str());
	}
	~ScopedWriteDir() { PHYSFS_setWriteDir(previous.empty() ? nullptr : previous.c_str()); }

private:
	std::string previous;
};

inline void writeText(const std::string &path, const std::string &text)
{
	const std::string folder = path.substr(0, path.rfind('/'));
	PHYSFS_mkdir(folder.c_str());
	PHYSFS_File *file = PHYSFS_openWrite(path.c_str());
	ASSERT_NE(file, nullptr) << path;
	PHYSFS_writeBytes(file, text.data(), text.size());
	PHYSFS_close(file);
}

// Tile numbers of the tileset: 0 grass, 1 cliff, 2 water. Paths are relative to the write directory.
inline void writeTileset(const std::string &dataFolder)
{
	writeText(dataFolder + "/tileset/arizona_enum.txt", "arizona_enum,3\ngrass\ncliff\nwater\n");
	writeText(dataFolder + "/tileset/tertilesc1hwGtype.txt",
	          "tertilesc1hwGtype,3\ngrass,grass.png,1.5\ncliff,cliff.png,2\nwater,water.png,1\n");
	writeText(dataFolder + "/tileset/arizonaground.txt",
	          "arizona_ground,3\ngrass,grass,grass,grass\ncliff,cliff,cliff,cliff\nwater,water,water,water\n");
	writeText(dataFolder + "/tileset/arizonadecals.txt", "arizona_decals,0\n");
}

struct LevelMap
{
	uint32_t width = 16, height = 16;
	uint32_t gameType = 0;
	int32_t scrollMinX = 0, scrollMinY = 0;
	uint32_t scrollMaxX = 0, scrollMaxY = 0;
	nlohmann::json structures = nlohmann::json::array();
	nlohmann::json droids = nlohmann::json::array();
	nlohmann::json features = nlohmann::json::array();
	// Tile heights in rows, when the ground is not flat.
	std::vector<uint16_t> heights;
};

// The level's folder (a ".gam" name without ".gam"): "gam.json" of version 8 and the map files.
inline void writeLevelMap(const std::string &folder, const LevelMap &level)
{
	nlohmann::json gam = {{"version", 8},
	                      {"gameTime", 0},
	                      {"GameType", level.gameType},
	                      {"ScrollMinX", level.scrollMinX},
	                      {"ScrollMinY", level.scrollMinY},
	                      {"ScrollMaxX", level.scrollMaxX},
	                      {"ScrollMaxY", level.scrollMaxY},
	                      {"levelName", "test"}};
	writeText(folder + "/gam.json", gam.dump());
	VxMap::MapData data;
	data.width = level.width;
	data.height = level.height;
	data.mMapTiles.assign(size_t(level.width) * level.height, {0, 0});
	for (size_t i = 0; i < level.heights.size() && i < data.mMapTiles.size(); ++i)
	{
		data.mMapTiles[i].height = level.heights[i];
	}
	VxMapPhysFSIO io;
	ASSERT_TRUE(VxMap::writeMapData(data, folder + "/game.map", io, VxMap::OutputFormat::LATEST, nullptr));
	VxMap::TerrainTypeData types;
	types.terrainTypes = {VxMap::TYPE_OF_TERRAIN(0), VxMap::TER_CLIFFFACE, VxMap::TER_WATER};
	ASSERT_TRUE(VxMap::writeTerrainTypes(types, folder + "/ttypes.ttp", io, VxMap::OutputFormat::LATEST, nullptr));
	writeText(folder + "/struct.json", nlohmann::json{{"version", 2}, {"structures", level.structures}}.dump());
	writeText(folder + "/droid.json", nlohmann::json{{"version", 2}, {"droids", level.droids}}.dump());
	writeText(folder + "/feature.json", nlohmann::json{{"version", 2}, {"features", level.features}}.dump());
}
} // namespace levelmap
