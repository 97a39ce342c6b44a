// The map object: lazy parts, fallbacks, script-generated maps.
#include "lib/vxmap/map.h"
#include "tests/vxmap/testio.h"

#include <gtest/gtest.h>

using namespace VxMapTest;
using VxMap::Map;
using VxMap::MapType;

namespace
{

// Builds a folder "m" holding the smallest usable map, 2 by 2 tiles, and a one-entry terrain type
// file. Structures, droids and features are left out, so a test adds the files it needs.
std::shared_ptr<MemoryIO> folderWithMap()
{
	auto io = std::make_shared<MemoryIO>();
	VxMap::MapData data;
	data.width = 2;
	data.height = 2;
	// The writer refuses a map whose tile count differs from width times height, so 2 x 2 needs
	// exactly 4.
	data.mMapTiles.resize(4);
	VxMap::writeMapData(data, "m/game.map", *io, VxMap::OutputFormat::LATEST, nullptr);
	VxMap::TerrainTypeData types{{VxMap::TER_WATER}};
	VxMap::writeTerrainTypes(types, "m/ttypes.ttp", *io, VxMap::OutputFormat::LATEST, nullptr);
	// Counts start from zero here, so the tests measure what Map opens and not the setup.
	io->opens.clear();
	return io;
}

// Builds a binary structure file of version 8 with a single record. The name fills a fixed 40
// bytes, and the fields after it must keep their order and widths, because the record has no
// markers to resynchronize on.
Bytes bjoStructures(const std::string &name)
{
	ByteWriter b;
	b.raw("stru").u32(8).u32(1).fixed(name, 40).u32(1).u32(128).u32(128).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
	b.u8(1).u8(0).u8(0).u8(0).u32(0);
	for (int k = 0; k < 9; ++k)
	{
		b.u32(0);
	}
	return b.bytes;
}

// The first tile depends on gameRand, which ties the generated map to its seed.
const char *tinyScript = "setMapData(2, 2, [0,0,0,0], [gameRand(100),0,0,0], [], [], []);";

} // namespace

TEST(VxMapMap, PartsAreReadOnceAndRetriedOnFailure)
{
	auto io = folderWithMap();
	auto map = Map::loadFromPath("m", MapType::SKIRMISH, 4, 0, nullptr, io);
	ASSERT_TRUE(map);
	EXPECT_EQ(io->opens.size(), 1u); // only game.js was looked for
	auto first = map->mapData();
	ASSERT_TRUE(first);
	// The same pointer comes back, and the open count of 1 below confirms that the file was not
	// read again.
	EXPECT_EQ(first, map->mapData());
	EXPECT_EQ(io->opens["m/game.map"], 1);
	EXPECT_EQ(map->mapTerrainTypes()->terrainTypes.size(), 1u);

	auto empty = std::make_shared<MemoryIO>();
	auto missing = Map::loadFromPath("x", MapType::SKIRMISH, 4, 0, nullptr, empty);
	EXPECT_FALSE(missing->mapData());
	EXPECT_FALSE(missing->mapData());
	// A failure is not remembered: two calls mean two attempts, so a file that appears later could
	// still be picked up.
	EXPECT_EQ(empty->opens["x/game.map"], 2);
	// Without structures the checksum returns its starting value unchanged, 1234 in and 1234 out.
	EXPECT_EQ(missing->crcSumStructures(1234), 1234u);
	EXPECT_FALSE(missing->scriptGeneratedMapSeed().has_value());
	EXPECT_FALSE(missing->generateFromExistingScriptMap(5, nullptr));
}

TEST(VxMapMap, JsonPlacementsFallBackToBinary)
{
	// The two files carry different structure names, so the name read back tells which file was
	// used.
	auto io = folderWithMap();
	io->put("m/struct.bjo", bjoStructures("FromBinary"));
	io->put("m/struct.json",
	        R"({"version": 2, "structures": [{"name": "FromJson", "position": [1, 1], "player": 0}]})");
	auto map = Map::loadFromPath("m", MapType::SKIRMISH, 4, 0, nullptr, io);
	EXPECT_EQ((*map->mapStructures())[0].name, "FromJson");

	io->put("m/struct.json", R"({"version": 3, "structures": []})");
	// A new Map is required, since the previous one already holds the structures it read from
	// JSON. Version 3 is refused, which sends the reader on to struct.bjo.
	map = Map::loadFromPath("m", MapType::SKIRMISH, 4, 0, nullptr, io);
	EXPECT_EQ((*map->mapStructures())[0].name, "FromBinary");
	EXPECT_FALSE(map->mapDroids()); // neither droid.json nor dinit.bjo
	EXPECT_NE(map->crcSumStructures(0), 0u);
}

TEST(VxMapMap, RefusedAndDefaultMaps)
{
	CaptureLogger logger;
	// The deleter does nothing because the logger lives on the stack. It is declared before the
	// pointer and so outlives it.
	auto shared = std::shared_ptr<VxMap::LoggingProtocol>(&logger, [](VxMap::LoggingProtocol *) {});
	EXPECT_FALSE(Map::loadFromPath("m", MapType::SKIRMISH, 4, 0, shared, nullptr));
	EXPECT_TRUE(logger.contains("Missing required mapIO"));

	// A default-constructed Map hands out empty parts instead of null, unlike a Map whose files
	// are missing.
	Map empty;
	EXPECT_EQ(empty.mapData()->width, 0u);
	EXPECT_TRUE(empty.mapStructures()->empty());
	EXPECT_TRUE(empty.mapTerrainTypes()->terrainTypes.empty());
}

TEST(VxMapMap, ScriptSizeLimit)
{
	// The limit is exclusive: 1048576 is 1024 * 1024 and is refused, one byte less is accepted.
	// Padding with spaces changes the size but leaves the script valid.
	for (auto [size, accepted] : {std::pair{1048575u, true}, std::pair{1048576u, false}})
	{
		auto io = folderWithMap();
		std::string script = tinyScript;
		script.resize(size, ' ');
		io->put("m/game.js", script);
		CaptureLogger logger;
		auto shared = std::shared_ptr<VxMap::LoggingProtocol>(&logger, [](VxMap::LoggingProtocol *) {});
		auto map = Map::loadFromPath("m", MapType::SKIRMISH, 4, 9, shared, io);
		EXPECT_EQ(static_cast<bool>(map), accepted) << size;
		EXPECT_EQ(logger.contains("game.js file is too large: m/game.js"), !accepted) << size;
	}
}

TEST(VxMapMap, ScriptGeneratedMaps)
{
	auto io = folderWithMap();
	io->put("m/game.js", tinyScript);
	auto map = Map::loadFromPath("m", MapType::SKIRMISH, 4, 9, nullptr, io);
	ASSERT_TRUE(map);
	EXPECT_EQ(map->scriptGeneratedMapSeed(), 9u);
	EXPECT_EQ(map->mapFolderPath(), "m");
	EXPECT_EQ(map->maxPlayers(), 4u);
	// Loading runs the script but leaves the terrain types alone. They are read from the folder on
	// first request, which raises the count to 1.
	EXPECT_EQ(io->opens["m/ttypes.ttp"], 0);
	EXPECT_EQ(map->mapTerrainTypes()->terrainTypes.size(), 1u); // from the folder
	EXPECT_EQ(io->opens["m/ttypes.ttp"], 1);

	// Runs the script again with another seed. The terrain types are taken over from the first
	// map, so the file is not opened a second time.
	auto again = map->generateFromExistingScriptMap(10, nullptr);
	ASSERT_TRUE(again);
	EXPECT_EQ(again->scriptGeneratedMapSeed(), 10u);
	EXPECT_EQ(*again->mapTerrainTypes(), *map->mapTerrainTypes());
	EXPECT_NE(again->mapTerrainTypes(), map->mapTerrainTypes()); // a copy
	EXPECT_EQ(io->opens["m/ttypes.ttp"], 1);
	// Repeating seed 9 must reproduce equal map data, since the seed alone decides what gameRand
	// returns.
	EXPECT_EQ(*map->generateFromExistingScriptMap(9, nullptr)->mapData(), *map->mapData());

	// An exception thrown by the script makes the load return null; it does not fall back to the
	// game.map that is also in the folder.
	io->put("m/game.js", "throw 1;");
	EXPECT_FALSE(Map::loadFromPath("m", MapType::SKIRMISH, 4, 9, nullptr, io));
}
