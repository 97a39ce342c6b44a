// Map packages: the three layouts (from real archives), package type, gam information and map loading.
#include "lib/vxmap/mappackage.h"
#include "lib/vxmap/zipio.h"
#include "tests/vxmap/testio.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace VxMapTest;
using VxMap::MapPackage;

namespace
{

// Reads an archive from the test data folder into memory and hands the buffer over to the zip
// reader, so no file stays open. Binary mode matters because text translation could alter the
// bytes. VX_TEST_SOURCE_DIR must be defined by the build as a string literal.
std::shared_ptr<VxMapZipIO> openFixture(const std::string &name)
{
	std::ifstream in(std::string(VX_TEST_SOURCE_DIR) + "/tests/vxmap/data/" + name, std::ios::binary);
	auto bytes =
	    std::make_unique<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	return VxMapZipIO::openZipArchiveMemory(std::move(bytes));
}

// Wraps a stack logger in the shared pointer that loadPackage expects, without passing on
// ownership. The logger must outlive whatever keeps the pointer.
std::shared_ptr<VxMap::LoggingProtocol> borrow(CaptureLogger &logger)
{
	return std::shared_ptr<VxMap::LoggingProtocol>(&logger, [](VxMap::LoggingProtocol *) {});
}

// The level is called "Foo" in whatever folder a test stores it; the folder path comes from the
// location of the file.
const char *levelJson = R"({"name": "Foo", "type": "skirmish", "players": 2, "tileset": "arizona"})";

} // namespace

TEST(VxMapPackage, InFolderLayoutFromTheZipTool)
{
	auto package = MapPackage::loadPackage("", nullptr, openFixture("harbour-zip-tool.vx"));
	ASSERT_TRUE(package);
	EXPECT_EQ(package->levelDetails().name, "Harbour");
	EXPECT_EQ(package->levelDetails().mapFolderPath, "multiplay/maps/Harbour");
	EXPECT_EQ(package->packageType(), MapPackage::MapPackageType::Map);
	EXPECT_STREQ(package->getGamInfo().levelName, "Harbour");
	EXPECT_EQ(package->getGamInfo().ScrollMaxX, 8u);
	EXPECT_FALSE(package->isScriptGeneratedMap());
	// This map has no script, so the seed has nothing to influence.
	auto map = package->loadMap(0);
	ASSERT_TRUE(map);
	EXPECT_EQ(map->mapData()->width, 8u);
	EXPECT_EQ(map->mapStructures()->size(), 2u);
	EXPECT_EQ(map->mapTerrainTypes()->terrainTypes.size(), 3u);
	// A second call returns the same object, so parts already read stay available.
	EXPECT_EQ(package->loadMap(0), map);
}

TEST(VxMapPackage, FlatLayoutFromPythonZipfile)
{
	auto package = MapPackage::loadPackage("", nullptr, openFixture("flatland-zipfile.vx"));
	ASSERT_TRUE(package);
	EXPECT_EQ(package->levelDetails().name, "Flatland");
	EXPECT_EQ(package->levelDetails().players, 4);
	EXPECT_EQ(package->levelDetails().mapFolderPath, "");
	EXPECT_EQ(package->packageType(), MapPackage::MapPackageType::Map); // flat: no enumeration at all
	auto map = package->loadMap(0);
	ASSERT_TRUE(map);
	EXPECT_EQ(map->mapFeatures()->size(), 1u);
	// Without any gam source the package returns a default GamInfo, so callers get a usable object
	// and no error.
	EXPECT_EQ(package->getGamInfo(), MapPackage::GamInfo()); // no gam.json, no Flatland.gam
}

TEST(VxMapPackage, LevelListLayout)
{
	CaptureLogger logger;
	auto package = MapPackage::loadPackage("", borrow(logger), openFixture("cove-levlist.vx"));
	ASSERT_TRUE(package);
	const auto &details = package->levelDetails();
	EXPECT_EQ(details.name, "Cove");
	EXPECT_EQ(details.type, VxMap::MapType::SKIRMISH);
	EXPECT_EQ(details.tileset, VxMap::MapTileset::Urban);
	EXPECT_EQ(details.mapFolderPath, "multiplay/maps/2c-Cove");
	EXPECT_EQ(details.license, "CC0-1.0");
	EXPECT_EQ(details.createdDate, "2020-01-02");
	// Files of the map folder are logged by their name within the folder, not by the full path.
	EXPECT_TRUE(logger.contains("Map folder file: game.map"));
	// Big-endian gam header of version 39.
	const auto &gam = package->getGamInfo();
	EXPECT_EQ(gam.gameTime, 1000u);
	EXPECT_EQ(gam.GameType, 3u);
	EXPECT_EQ(gam.ScrollMinX, 1);
	EXPECT_EQ(gam.ScrollMaxY, 5u);
	EXPECT_STREQ(gam.levelName, "Cove");
	EXPECT_EQ(package->loadMap(0)->mapData()->height, 6u);
}

TEST(VxMapPackage, DetectionFailuresAndChoices)
{
	{
		auto io = std::make_shared<MemoryIO>();
		io->put("multiplay/maps/A/level.json", levelJson);
		// Folder B holds no level.json, yet it counts. Folders are what is counted, so a stray
		// second folder is enough to refuse the package.
		io->put("multiplay/maps/B/readme.txt", "x");
		CaptureLogger logger;
		EXPECT_FALSE(MapPackage::loadPackage("", borrow(logger), io));
		EXPECT_TRUE(logger.contains("Detected multiple (2) map folders - multi-map packs are not supported"));
	}
	{
		auto io = std::make_shared<MemoryIO>();
		// A level.json that cannot be parsed does not end the search: detection goes on to the
		// root file, and the empty folder path marks the flat layout.
		io->put("multiplay/maps/A/level.json", "{broken");
		io->put("level.json", levelJson);
		auto package = MapPackage::loadPackage("", nullptr, io);
		ASSERT_TRUE(package);
		EXPECT_EQ(package->levelDetails().mapFolderPath, "");
		EXPECT_EQ(package->packageType(), MapPackage::MapPackageType::Map);
	}
	{
		// Two of the three names end in a recognized suffix. The first is loaded and the other
		// gives the "1 additional" in the message; c.lev is not counted.
		auto io = std::make_shared<MemoryIO>();
		io->put("a.addon.lev", "level A\ngame m/a.gam\n");
		io->put("b.xplayers.lev", "level B\ngame m/b.gam\n");
		io->put("c.lev", "level C\n");
		CaptureLogger logger;
		auto package = MapPackage::loadPackage("", borrow(logger), io);
		ASSERT_TRUE(package);
		EXPECT_EQ(package->levelDetails().name, "A");
		EXPECT_TRUE(logger.contains("Loaded level details from file \"a.addon.lev\", but there are 1 additional"));
	}
	{
		auto io = std::make_shared<MemoryIO>();
		// The suffix is matched without regard to case.
		io->put("X.ADDON.LEV", "level Upper\n");
		EXPECT_EQ(MapPackage::loadPackage("", nullptr, io)->levelDetails().name, "Upper");
	}
	// "only.lev" lacks a recognized suffix and ".addon.lev" has nothing in front of it. Neither
	// becomes a candidate, so the message is the one for finding no layout at all.
	for (const char *name : {"only.lev", ".addon.lev"})
	{
		auto io = std::make_shared<MemoryIO>();
		io->put(name, "level A\n");
		CaptureLogger logger;
		EXPECT_FALSE(MapPackage::loadPackage("", borrow(logger), io)) << name;
		EXPECT_TRUE(logger.contains("Unable to detect any in-folder map level.json files")) << name;
	}
	{
		auto io = std::make_shared<MemoryIO>();
		// The name qualifies but the content does not, because "players" comes before any level.
		// This has its own message, which separates a bad list from an absent one.
		io->put("a.addon.lev", "players 2\n");
		CaptureLogger logger;
		EXPECT_FALSE(MapPackage::loadPackage("", borrow(logger), io));
		EXPECT_TRUE(logger.contains("Found 1 root *.lev files (older format), but unable to load level details"));
	}
	CaptureLogger logger;
	EXPECT_FALSE(MapPackage::loadPackage("", borrow(logger), nullptr));
	EXPECT_TRUE(logger.contains("Null IOProvider"));
}

TEST(VxMapPackage, PackageType)
{
	// Each row adds at most one file to a plain map package. Files that could change the game
	// outside the map folder, such as stats, scripts or gamedesc.lev, turn it into a MapMod, while
	// a readme does not. The null row is the baseline with level.json alone.
	const struct
	{
		const char *extra;
		MapPackage::MapPackageType type;
	} cases[] = {
	    {nullptr, MapPackage::MapPackageType::Map},
	    {"stats/weapons.json", MapPackage::MapPackageType::MapMod},
	    {"multiplay/script/rules.js", MapPackage::MapPackageType::MapMod},
	    {"palette.txt", MapPackage::MapPackageType::MapMod},
	    {"gamedesc.lev", MapPackage::MapPackageType::MapMod},
	    {"readme.txt", MapPackage::MapPackageType::Map},
	};
	for (const auto &c : cases)
	{
		auto io = std::make_shared<MemoryIO>();
		io->put("multiplay/maps/Foo/level.json", levelJson);
		if (c.extra)
		{
			io->put(c.extra, "x");
		}
		auto package = MapPackage::loadPackage("", nullptr, io);
		ASSERT_TRUE(package);
		EXPECT_EQ(package->packageType(), c.type) << (c.extra ? c.extra : "(nothing)");
	}
}

TEST(VxMapPackage, GamInfoSources)
{
	auto io = std::make_shared<MemoryIO>();
	io->put("multiplay/maps/Foo/level.json", levelJson);
	// An unexpected version is logged but the values are still used. levelName has room for 20
	// bytes with the terminating zero, so 19 characters remain: "A very long level n".
	io->put("multiplay/maps/Foo/gam.json", R"({"version": 5, "gameTime": 1, "GameType": 2, "ScrollMinX": -1,
		"ScrollMinY": 0, "ScrollMaxX": 64, "ScrollMaxY": 32, "levelName": "A very long level name indeed"})");
	CaptureLogger logger;
	auto package = MapPackage::loadPackage("", borrow(logger), io);
	ASSERT_TRUE(package);
	EXPECT_EQ(package->getGamInfo().ScrollMinX, -1);
	EXPECT_STREQ(package->getGamInfo().levelName, "A very long level n");
	EXPECT_TRUE(logger.contains("Unexpected gam.json version (5) in: multiplay/maps/Foo/gam.json"));

	// Without ScrollMaxY the JSON is refused and the binary header is read instead.
	auto io2 = std::make_shared<MemoryIO>();
	io2->put("multiplay/maps/Foo/level.json", levelJson);
	io2->put("multiplay/maps/Foo/gam.json", R"({"version": 7, "gameTime": 1, "GameType": 2, "ScrollMinX": 0,
		"ScrollMinY": 0, "ScrollMaxX": 64, "levelName": "x"})");
	ByteWriter le;
	// The header is 52 bytes: the magic, the version, six numbers and a 20-byte name. The numbers
	// are all different, so a mixed-up field order would show; ScrollMaxY comes last and is 15.
	le.raw("game").u32(34).u32(10).u32(11).u32(12).u32(13).u32(14).u32(15).fixed("Bin", 20);
	io2->put("multiplay/maps/Foo.gam", le.bytes);
	auto p2 = MapPackage::loadPackage("", nullptr, io2);
	EXPECT_EQ(p2->getGamInfo().ScrollMaxY, 15u);
	EXPECT_STREQ(p2->getGamInfo().levelName, "Bin");

	// A big-endian header of version 39 reads like the little-endian one.
	auto swapped = [](uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24); };
	ByteWriter be;
	be.raw("game");
	for (uint32_t v : {39u, 10u, 11u, 12u, 13u, 14u, 15u})
	{
		be.u32(swapped(v));
	}
	be.fixed("Bin", 20);
	io2->put("be.gam", be.bytes);
	// The files declare versions 34 and 39 and still compare equal, so the version plays no part
	// in the comparison.
	EXPECT_EQ(MapPackage::loadGamFile_BIN("be.gam", *io2), MapPackage::loadGamFile_BIN("multiplay/maps/Foo.gam", *io2));
	// One byte less than the full header, 51 instead of 52, is refused outright; a partly filled
	// GamInfo is not returned.
	io2->put("short.gam", Bytes(le.bytes.begin(), le.bytes.end() - 1));
	EXPECT_FALSE(MapPackage::loadGamFile_BIN("short.gam", *io2).has_value());
}

TEST(VxMapPackage, ScriptGeneratedMapsBySeed)
{
	auto io = std::make_shared<MemoryIO>();
	io->put("multiplay/maps/Foo/level.json", levelJson);
	io->put("multiplay/maps/Foo/game.js", "setMapData(2, 2, [0,0,0,0], [gameRand(500),0,0,0], [], [], []);");
	auto package = MapPackage::loadPackage("", nullptr, io);
	ASSERT_TRUE(package);
	// The answer is available before any map has been loaded, and the last check repeats the
	// question after several loads.
	EXPECT_TRUE(package->isScriptGeneratedMap());
	auto first = package->loadMap(1);
	ASSERT_TRUE(first);
	// Maps are kept by seed: repeating a seed returns the same object and does not run the script
	// again for a new one.
	EXPECT_EQ(package->loadMap(1), first);
	auto other = package->loadMap(2);
	ASSERT_TRUE(other);
	EXPECT_NE(other, first);
	EXPECT_EQ(other->scriptGeneratedMapSeed(), 2u);
	// Loading seed 2 in between must not push out the map for seed 1, so pointers obtained earlier
	// still match.
	EXPECT_EQ(package->loadMap(1), first);
	EXPECT_TRUE(package->isScriptGeneratedMap());
}
