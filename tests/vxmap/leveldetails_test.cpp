// level.json, the JSON file reader and the level path helpers.
#include "lib/vxmap/leveldetails.h"
#include "tests/vxmap/testio.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace VxMapTest;
using VxMap::LoggingProtocol;

namespace
{
// One document feeds the whole field check. Its "additional-authors" list mixes four shapes:
// objects with a name ("Bo", "Di"), a bare string ("Cy") and an object without a name. The unknown
// key "extra" must be tolerated, not refused.
const char *validLevel = R"({"name": "Ridge", "type": "skirmish", "players": 4, "tileset": "urban",
	"author": {"name": "Ann"}, "created-date": "2024-01-02", "spdx-license-id": "CC0-1.0", "generator": "gen 1",
	"additional-authors": [{"name": "Bo"}, "Cy", {"nick": "x"}, {"name": "Di"}], "extra": true})";
}

TEST(VxMapLevelJson, ReadsEveryField)
{
	MemoryIO io;
	CaptureLogger logger;
	io.put("multiplay/maps/Ridge/level.json", validLevel);
	// The folder is taken from the path given here, not from the JSON: cutting "/level.json"
	// leaves "multiplay/maps/Ridge", and gamFilePath() then appends ".gam" to that folder.
	auto details = VxMap::loadLevelDetails_JSON("multiplay/maps/Ridge/level.json", io, &logger);
	ASSERT_TRUE(details.has_value());
	EXPECT_EQ(details->name, "Ridge");
	EXPECT_EQ(details->type, VxMap::MapType::SKIRMISH);
	EXPECT_EQ(details->players, 4);
	EXPECT_EQ(details->tileset, VxMap::MapTileset::Urban);
	EXPECT_EQ(details->mapFolderPath, "multiplay/maps/Ridge");
	EXPECT_EQ(details->author, "Ann");
	EXPECT_EQ(details->createdDate, "2024-01-02");
	EXPECT_EQ(details->license, "CC0-1.0");
	EXPECT_EQ(details->generator, "gen 1");
	// "Cy" and {"nick": "x"} are skipped without failing the load, and the remaining names keep
	// their order.
	EXPECT_EQ(details->additionalAuthors, (std::vector<std::string>{"Bo", "Di"}));
	EXPECT_EQ(details->gamFilePath(), "multiplay/maps/Ridge.gam");
}

TEST(VxMapLevelJson, RefusesBadDescriptions)
{
	// Rows range from a well-formed object with one unsupported value, through a missing or
	// wrongly typed key, to text that is not a JSON object at all. The first kind is reported by
	// key and value, the others as a problem with the whole document.
	const struct
	{
		std::string text;
		const char *message;
	} cases[] = {
	    {R"({"name":"a","type":"campaign","players":2,"tileset":"urban"})", "Unknown \"type\" value: campaign"},
	    {R"({"name":"a","type":"skirmish","players":256,"tileset":"urban"})", "Invalid \"players\" value: 256"},
	    {R"({"name":"a","type":"skirmish","players":2,"tileset":"moon"})", "Unknown \"tileset\" value: moon"},
	    {R"({"name":"a","type":"skirmish","players":2})", "JSON document from l.json is invalid"},
	    {R"({"name":5,"type":"skirmish","players":2,"tileset":"urban"})", "JSON document from l.json is invalid"},
	    {R"([1, 2])", "JSON document from l.json is not an object. Read: \n[1, 2]"},
	    {"null", "JSON document from l.json is null"},
	    {"{\"a\": 1} // note", "JSON document from l.json is invalid"},
	    {"", "JSON document from l.json is invalid"}, // the appended zero byte makes the buffer non-empty
	};
	for (const auto &c : cases)
	{
		// A fresh logger for each row keeps a message from an earlier row from satisfying the
		// check below.
		MemoryIO io;
		CaptureLogger logger;
		io.put("l.json", c.text);
		EXPECT_FALSE(VxMap::loadLevelDetails_JSON("l.json", io, &logger).has_value()) << c.text;
		EXPECT_TRUE(logger.contains(c.message)) << c.text;
	}
	MemoryIO io;
	CaptureLogger logger;
	// An absent file gives an empty result and no log line, unlike a file that exists but cannot
	// be parsed.
	EXPECT_FALSE(VxMap::loadJsonObjectFromFile("missing.json", io, &logger).has_value());
	EXPECT_TRUE(logger.lines.empty());
}

TEST(VxMapLevelJson, EdgeValues)
{
	MemoryIO io;
	CaptureLogger logger;
	// 255 is the highest player count accepted, since 256 is refused above. An author given as a
	// plain string is dropped, and a non-array "additional-authors" is logged, yet neither stops
	// the load.
	io.put("level.json", R"({"name":"Flat","type":"skirmish","players":255,"tileset":"rockies","author":"Plain",
		"additional-authors":"nobody"})");
	auto details = VxMap::loadLevelDetails_JSON("level.json", io, &logger);
	ASSERT_TRUE(details.has_value());
	EXPECT_EQ(details->players, 255);
	EXPECT_EQ(details->mapFolderPath, "");
	EXPECT_TRUE(details->author.empty());
	EXPECT_TRUE(logger.contains("Did not find parent path in \"level.json\""));
	EXPECT_TRUE(logger.contains("additional-authors key that is not an array: level.json"));
	// With no folder to build on, the path comes from the level name: "Flat" gives "Flat.gam".
	EXPECT_EQ(details->gamFilePath(), "Flat.gam");
}

TEST(VxMapLevelJson, NameAndPathHelpers)
{
	// The suffix is cut when it is a hyphen, "T" and a digit at the end of the name. "T1" has no
	// hyphen and "Map-TX" no digit, so both stay, while "-T1" shrinks to an empty name.
	const std::pair<const char *, const char *> names[] = {
	    {"Rush-T1", "Rush"}, {"T1", "T1"}, {"Map-TX", "Map-TX"}, {"A-T9", "A"}, {"-T1", ""}};
	for (auto [in, out] : names)
	{
		std::string name = in;
		VxMap::trimTechLevelFromMapName(name);
		EXPECT_EQ(name, out) << in;
	}
	VxMap::LevelDetails details;
	// Neither folder nor name is set here, which leads to the fixed fallback name.
	EXPECT_EQ(details.gamFilePath(), "map.gam");
	// Trailing slashes must go before ".gam" is added, or the result would be "maps/x//.gam".
	details.mapFolderPath = "maps/x//";
	EXPECT_EQ(details.gamFilePath(), "maps/x.gam");
}
