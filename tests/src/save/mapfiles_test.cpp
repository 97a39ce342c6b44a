// The running map and its terrain types written into a save and read back by the map library.
#include "levelstart_fixture.h"

#include "lib/vxmap/mapdata.h"
#include "lib/vxmap/terraintypes.h"
#include "src/map/mapgrid.h"
#include "src/map/maplibraryio.h"
#include "src/save/mapfiles.h"

namespace
{
TEST_F(LevelStartTest, MapAndTerrainTypesReadBackAsTheRunningMap)
{
	levelmap::LevelMap level;
	level.width = 20;
	level.height = 12;
	ASSERT_TRUE(startLevel(level));
	ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
	tileTerrainTypes[3] = 7;
	ASSERT_NE(PHYSFS_mkdir("save"), 0);

	ASSERT_TRUE(writeMapFile("save/game.map"));
	ASSERT_TRUE(writeTerrainTypeMapFile("save/ttypes.ttp"));
	EXPECT_FALSE(std::filesystem::exists(writeDir / "save/game.map.part"));
	VxMapPhysFSIO io;
	const auto map = VxMap::loadMapData("save/game.map", io, nullptr);
	ASSERT_NE(map, nullptr);
	VxMap::MapData running;
	ASSERT_TRUE(mapSaveToVxMapData(running));
	EXPECT_TRUE(*map == running);
	const auto types = VxMap::loadTerrainTypes("save/ttypes.ttp", io, nullptr);
	ASSERT_NE(types, nullptr);
	ASSERT_GT(types->terrainTypes.size(), 3u);
	EXPECT_EQ(types->terrainTypes[3], 7);

	// A type past the last one is said once and written as it is.
	tileTerrainTypes[4] = TER_MAX;
	{
		datatest::LogCapture log;
		ASSERT_TRUE(writeTerrainTypeMapFile("save/ttypes.ttp"));
		EXPECT_TRUE(log.contains(LOG_ERROR, "Terrain type exceeds TER_MAX: 13"));
		EXPECT_EQ(log.count("Terrain type exceeds TER_MAX"), 1u);
	}
	PHYSFS_File *file = PHYSFS_openRead("save/ttypes.ttp");
	ASSERT_NE(file, nullptr);
	std::vector<uint8_t> bytes(size_t(PHYSFS_fileLength(file)));
	PHYSFS_readBytes(file, bytes.data(), bytes.size());
	PHYSFS_close(file);
	ASSERT_EQ(bytes.size(), 12u + 255u * 2u);
	EXPECT_EQ(bytes[12 + 4 * 2], TER_MAX);
	tileTerrainTypes[4] = 0;

	// A folder in the way of the file's temporary name: the old file stays.
	std::filesystem::create_directories(writeDir / "save/game.map.part/blocker");
	const auto before = std::filesystem::file_size(writeDir / "save/game.map");
	EXPECT_FALSE(writeMapFile("save/game.map"));
	EXPECT_EQ(std::filesystem::file_size(writeDir / "save/game.map"), before);
	EXPECT_FALSE(writeMapFile(nullptr));
}
} // namespace
