// struct.json, droid.json and feature.json readers and the placement checksums.
#include "lib/vxmap/placement.h"
#include "lib/vxmap/zipio.h"
#include "tests/vxmap/testio.h"
#include "tests/vxmap/testzip.h"

#include <gtest/gtest.h>

using namespace VxMapTest;
using VxMap::MapType;

TEST(VxMapPlacementJson, FileLevelFailures)
{
	// Each of these faults concerns the whole file, so the result is no list. Version 1 files are
	// recognised by the absence of the key, which is why an explicit 1 is refused.
	const struct
	{
		const char *text;
		const char *message;
	} cases[] = {
	    {R"({"version": 2, "droids": {}})", "d.json: \"droids\" value should be an array"},
	    {R"({"version": 2})", "d.json: Missing required \"droids\" key in root object"},
	    {R"({"version": 1, "droids": []})", "version 1 lacks a \"version\" key"},
	    {R"({"version": "2", "droids": []})", "d.json: \"version\" key is not a number"},
	    {R"({"version": 3, "droids": []})", "d.json: Unsupported file \"version\" (3)"},
	};
	for (const auto &c : cases)
	{
		MemoryIO io;
		CaptureLogger logger;
		io.put("d.json", c.text);
		EXPECT_FALSE(VxMap::loadJsonDroidInit("d.json", io, MapType::SKIRMISH, &logger).has_value()) << c.text;
		EXPECT_TRUE(logger.contains(c.message)) << c.text;
	}
	MemoryIO io;
	io.put("d.json", R"({"version": 2, "droids": []})");
	auto empty = VxMap::loadJsonDroidInit("d.json", io, MapType::SKIRMISH, nullptr);
	ASSERT_TRUE(empty.has_value());
	// An empty array is valid and gives an empty list, which callers can tell apart from a failed
	// load.
	EXPECT_TRUE(empty->empty());
}

TEST(VxMapPlacementJson, VersionOneUsesMemberNamesInKeyOrder)
{
	MemoryIO io;
	CaptureLogger logger;
	// Without a "version" key the root object is read as version 1: each member is one structure,
	// and its name identifies it in messages.
	io.put("s.json", R"({
		"zeta": {"name": "A0LightFactory", "position": [1000, 2000, 0], "rotation": [16384, 0, 0], "player": 1,
		         "id": 77, "modules": 2},
		"alpha": {"name": "Wall", "position": [5], "player": 0},
		"beta": {"name": "Tower", "position": [1, 2], "rotation": 16384, "startpos": 3, "health": 5, "extra": 1},
		"gamma": 12
	})");
	auto list = VxMap::loadJsonStructureInit("s.json", io, MapType::CAMPAIGN, &logger);
	ASSERT_TRUE(list.has_value());
	ASSERT_EQ(list->size(), 2u); // alpha skipped, gamma is not an object
	// The members come in the order of their names, not of the file: alpha is skipped, beta is
	// first and zeta, written first, is last.
	EXPECT_EQ((*list)[0].name, "Tower");
	EXPECT_EQ((*list)[0].direction, 0); // a plain number is refused in version 1
	// With no "player" key the number is taken from "startpos".
	EXPECT_EQ((*list)[0].player, 3);
	EXPECT_TRUE(logger.contains("s.json: Invalid \"rotation\" (expecting an array) for: beta"));
	// An unknown key is reported and does not cost the structure its place in the list.
	EXPECT_TRUE(logger.contains("s.json: Unexpected structure key \"health\" for structure: beta"));
	EXPECT_TRUE(logger.contains("s.json: Unexpected structure key \"extra\" for structure: beta"));
	EXPECT_EQ((*list)[1].name, "A0LightFactory");
	EXPECT_EQ((*list)[1].position, (VxMap::WorldPos{1000, 2000}));
	EXPECT_EQ((*list)[1].direction, 16384);
	EXPECT_EQ((*list)[1].id, 77u);
	EXPECT_EQ((*list)[1].modules, 2);
	// One short position leads to two messages: the reason it was rejected, and then that the
	// required value is missing.
	EXPECT_TRUE(logger.contains("s.json: Invalid \"position\" (requires at least 2 members) for: alpha"));
	EXPECT_TRUE(logger.contains("s.json: Missing required \"position\" key for: alpha"));
}

TEST(VxMapPlacementJson, VersionTwoObjectChecks)
{
	MemoryIO io;
	CaptureLogger logger;
	// Ten objects, of which A, C and H survive. Messages name an object by its index in the array,
	// so B is 1 and the one without a name is 6.
	io.put("s.json", R"({"version": 2, "structures": [
		{"name": "A", "position": [1000, 2000, 0], "rotation": 16384, "player": "scavengers"},
		{"name": "B", "position": [0, 0], "player": "neutral"},
		{"name": "C", "position": [0, 0], "player": 3, "startpos": 1, "modules": 255, "id": 0},
		{"name": "D", "position": [0, 0], "player": 0, "modules": 256},
		{"name": "E", "position": [0, 0], "player": 0, "modules": "2"},
		{"name": "F", "position": [0, 0], "player": 0, "id": "7"},
		{"position": [0, 0], "player": 0},
		{"name": 4, "position": [0, 0], "player": 0},
		{"name": "G", "position": [0, "x"], "player": 0},
		{"name": "H", "position": [1e300, 2], "player": 0, "id": -1e300}
	]})");
	auto list = VxMap::loadJsonStructureInit("s.json", io, MapType::SKIRMISH, &logger);
	ASSERT_TRUE(list.has_value());
	ASSERT_EQ(list->size(), 3u);
	EXPECT_EQ((*list)[0].position, (VxMap::WorldPos{1000, 2000}));
	EXPECT_EQ((*list)[0].direction, 16384);
	// The word "scavengers" stands for player -1. Another word, as in B, counts as no player at
	// all, and the object is dropped.
	EXPECT_EQ((*list)[0].player, -1);
	EXPECT_TRUE(logger.contains("s.json: Invalid \"position\" (too many array members) for: 0"));
	EXPECT_TRUE(logger.contains("s.json: Missing required player/startpos key for structure: 1"));
	EXPECT_EQ((*list)[1].name, "C");
	// If both keys are present "player" wins, and "startpos" is reported as ignored.
	EXPECT_EQ((*list)[1].player, 3);
	// 255 is the largest value that fits; 256 in D drops the object instead of being shortened to
	// 0.
	EXPECT_EQ((*list)[1].modules, 255);
	// An id of 0 is treated as no id and C is kept, whereas an id of the wrong type, as in F,
	// drops the object.
	EXPECT_FALSE((*list)[1].id.has_value());
	EXPECT_TRUE(logger.contains("s.json: Processing \"player\", ignoring \"startpos\" for: 2"));
	EXPECT_TRUE(logger.contains("s.json: Invalid \"id\" = 0 for: 2 - ignoring id value"));
	EXPECT_TRUE(logger.contains("s.json: \"modules\" value exceeds maximum allowable value: 3"));
	EXPECT_TRUE(logger.contains("s.json: Unexpected type of \"modules\" key (expecting number) for: 4"));
	EXPECT_TRUE(logger.contains("s.json: Unexpected type of \"id\" key (expecting number) for: 5"));
	EXPECT_TRUE(logger.contains("s.json: Missing required \"name\" key for: 6"));
	EXPECT_TRUE(logger.contains("s.json: Unexpected type of required \"name\" key (expecting string) for: 7"));
	// Only the fixed part of the message is compared, because the JSON library's own error text
	// follows it.
	EXPECT_TRUE(logger.contains("(unable to convert to desired output type) for: 8; error:"));
	// Only the name is checked, so the numbers that 1e300 and -1e300 turn into are not fixed by
	// this test.
	EXPECT_EQ((*list)[2].name, "H"); // out-of-range floats convert safely
}

TEST(VxMapPlacementJson, FeaturePlayerDependsOnMapType)
{
	const char *text = R"({"version": 2, "features": [{"name": "OilResource", "position": [1, 2], "player": 2},
		{"name": "Tree", "position": [3, 4]}]})";
	// Campaign maps and savegames keep the owner of a feature. On a skirmish map it is dropped
	// with a message, and the feature stays.
	for (auto [type, kept] :
	     {std::pair{MapType::CAMPAIGN, true}, std::pair{MapType::SAVEGAME, true}, std::pair{MapType::SKIRMISH, false}})
	{
		MemoryIO io;
		CaptureLogger logger;
		io.put("f.json", text);
		auto list = VxMap::loadJsonFeatureInit("f.json", io, type, &logger);
		ASSERT_TRUE(list.has_value());
		ASSERT_EQ(list->size(), 2u);
		EXPECT_EQ((*list)[0].player.has_value(), kept);
		EXPECT_FALSE((*list)[1].player.has_value());
		EXPECT_EQ(logger.contains("f.json: Ignoring assigned player (2) for feature: 0"), !kept);
	}
}

TEST(VxMapPlacementJson, DroidsUseTemplateKey)
{
	MemoryIO io;
	CaptureLogger logger;
	// The second droid differs only in using "name", the key for structures and features, and is
	// therefore skipped.
	io.put("d.json", R"({"version": 2, "droids": [{"template": "Truck", "position": [10, 20], "startpos": 2},
		{"name": "Truck", "position": [10, 20], "startpos": 2}]})");
	auto list = VxMap::loadJsonDroidInit("d.json", io, MapType::SKIRMISH, &logger);
	ASSERT_TRUE(list.has_value());
	ASSERT_EQ(list->size(), 1u);
	EXPECT_EQ((*list)[0].player, 2);
	EXPECT_TRUE(logger.contains("d.json: Missing required \"template\" key for: 1"));
}

TEST(VxMapPlacementJson, ChecksumsSeeEveryField)
{
	VxMap::Structure s{"A0LightFactory", {128, 256}, 0, 5u, 1, 0};
	auto withModules = s;
	withModules.modules = 1;
	// The copies differ in one field only, so equal sums would mean that field is left out of the
	// checksum.
	EXPECT_NE(VxMap::crcSumStructureList(0, {s}), VxMap::crcSumStructureList(0, {withModules}));
	VxMap::Feature none{"Tree", {1, 1}, 0, std::nullopt, std::nullopt};
	auto owned = none;
	owned.player = 0;
	// No player and player 0 are different states, so the sum must not treat a missing value as 0.
	EXPECT_NE(VxMap::crcSumFeatureList(0, {none}), VxMap::crcSumFeatureList(0, {owned}));
	// The first argument is the sum so far; an empty list returns it unchanged, which lets lists
	// be summed one after another.
	EXPECT_EQ(VxMap::crcSumDroidList(42, {}), 42u);
}

TEST(VxMapPlacementJson, HostilePackagesOfEmptyObjects)
{
	// A file of empty objects: a few bytes each in the archive, a hundred each once parsed.
	auto emptyObjects = [](const std::string &key, size_t count)
	{
		// The first object is part of the opening text and the loop adds count - 1 more at three
		// characters each, so no comma is left over at the end.
		std::string text = R"({"version": 2, ")" + key + R"(": [{})";
		text.reserve(text.size() + 3 * count);
		for (size_t i = 1; i < count; ++i)
		{
			text += ",{}";
		}
		return text + "]}";
	};
	const std::string whole = emptyObjects("features", 6990496);
	// The text is 20971517 bytes long, three below the limit. It must fit, or the file would be
	// turned away for its size and the bound on values would never be reached.
	ASSERT_LE(whole.size(), 20971520u); // the largest file the reader takes
	const std::vector<uint8_t> archive =
	    makeZip({{"feature.json", whole}, {"struct.json", emptyObjects("structures", 100000)}});
	ASSERT_FALSE(archive.empty());
	EXPECT_LT(archive.size(), 100000u);
	// The archive is copied into a vector that the zip object takes over.
	auto zip = VxMapZipIO::openZipArchiveMemory(std::make_unique<std::vector<uint8_t>>(archive));
	ASSERT_TRUE(zip);

	CaptureLogger logger;
	EXPECT_FALSE(VxMap::loadJsonFeatureInit("feature.json", *zip, MapType::SKIRMISH, &logger).has_value());
	// A single line shows that the document was refused as a whole, before any of its 6990496
	// objects was looked at.
	ASSERT_EQ(logger.lines.size(), 1u);
	EXPECT_TRUE(logger.contains("JSON document from feature.json is invalid: more than 1048576 values"));

	// Below the bound every object is still checked, and the same message for each becomes a count.
	logger.lines.clear();
	auto list = VxMap::loadJsonStructureInit("struct.json", *zip, MapType::SKIRMISH, &logger);
	ASSERT_TRUE(list.has_value());
	EXPECT_TRUE(list->empty());
	ASSERT_EQ(logger.lines.size(), 12u); // "Loading", ten objects, the summary
	EXPECT_EQ(logger.lines[10].message, "struct.json: Missing required \"name\" key for: 9");
	// 100000 objects minus the ten written out leave 99990. The summary quotes the first message
	// of the series, hence the index 0.
	EXPECT_EQ(logger.lines[11].message, "99990 more messages like: struct.json: Missing required \"name\" key for: 0");
	// The summary takes the level of the messages it replaces, so a filter on errors still lets it
	// through.
	EXPECT_EQ(logger.lines[11].level, VxMap::LoggingProtocol::LogLevel::Error);
}
