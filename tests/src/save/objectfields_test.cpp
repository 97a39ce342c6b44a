// The fields every saved object shares: health in both forms, the owning player, and the lenient look-ups.
#include "../data/datatest.h"

#include "lib/netplay/netplayer.h"
#include "src/multiplay/multiplay.h"
#include "src/save/objectfields.h"
#include "src/save/objectrecords.h"

#include <nlohmann/json.hpp>

#include <climits>

using nlohmann::json;

namespace
{
TEST(ObjectFields, HealthIsAbsoluteOrAPercentageOfTheMaximum)
{
	struct Case
	{
		json health; // null: no key
		int maxBody;
		int want;
	};
	const Case cases[] = {
	    {nullptr, 300, 300}, {120, 100, 100}, {"80", 100, 80}, {"50%", 300, 150}, {"1%", 150, 1},
	    {"0%", 300, 1},      {"2%", 100, 2},  {75, 0, 0},      {"abc", 100, 0},   {"%", 300, 1},
	    // Shares too large for the body points saturate at the largest there are; below nothing is nothing.
	    {"99999999999999999999%", 300, INT_MAX},
	    {"30000000%", 100000, INT_MAX},
	    {"-99999999999999999999%", 300, 1},
	    {"-5", 100, 0},
	};
	for (const Case &c : cases)
	{
		json record = json::object();
		if (!c.health.is_null())
		{
			record["health"] = c.health;
		}
		EXPECT_EQ(healthValue(record, c.maxBody), c.want) << record.dump() << " of " << c.maxBody;
	}
}

TEST(ObjectFields, PlayerFromSlotScavengerOrStartPosition)
{
	// The scavengers' slot follows the game's player count, so it is read once the count is set.
	const auto maxPlayers = game.maxPlayers;
	const bool mapHasScavengers = game.mapHasScavengers;
	game.maxPlayers = 4;
	const uint32_t scavengers = scavengerSlotIndex();
	int32_t positions[4];
	for (int i = 0; i < 4; ++i)
	{
		positions[i] = NetPlay.players[i].position;
		NetPlay.players[i].position = 3 - i;
	}
	struct Case
	{
		json record;
		int want;
		bool scavengerFlag;
	};
	const Case cases[] = {
	    {{{"player", 3}}, 3, false},
	    {{{"player", "scavenger"}}, int(scavengers), true},
	    {{{"player", "scavengers!"}}, int(scavengers), true},
	    {{{"startpos", 0}}, 3, false},
	    {{{"startpos", 9}}, 0, false},
	    {json::object(), 0, false},
	};
	for (const Case &c : cases)
	{
		game.mapHasScavengers = false;
		datatest::LogCapture log;
		EXPECT_EQ(getPlayer(c.record), c.want) << c.record.dump();
		EXPECT_EQ(game.mapHasScavengers, c.scavengerFlag) << c.record.dump();
		EXPECT_EQ(log.contains("No player info found!"), c.want == 0) << c.record.dump();
	}
	json written = json::object();
	setPlayerJSON(written, int(scavengers));
	EXPECT_EQ(written["player"], "scavenger");
	for (int i = 0; i < 4; ++i)
	{
		NetPlay.players[i].position = positions[i];
	}
	game.maxPlayers = maxPlayers;
	game.mapHasScavengers = mapHasScavengers;
}

TEST(ObjectFields, RecordsKeepTheirWritingOrder)
{
	json document = json::object();
	for (size_t i : {0u, 9u, 10u, 11u, 100u})
	{
		document[objectRecordKey("droid_", i)] = {{"n", i}};
	}
	document["version"] = 1;
	EXPECT_EQ(objectRecordKey("feature_", 12), "feature_0000000012");
	std::vector<size_t> order;
	for (const json *record : objectRecords(document))
	{
		order.push_back(record->at("n").get<size_t>());
	}
	EXPECT_EQ(order, (std::vector<size_t>{0, 9, 10, 11, 100}));
	EXPECT_TRUE(objectRecords(json::array({json::object()})).empty());
}

TEST(ObjectFields, AReferenceToAMissingObjectIsNull)
{
	datatest::LogCapture log;
	EXPECT_EQ(getIniBaseObject(json{{"target/id", 5}, {"target/type", 0}}, "target"), nullptr);
	EXPECT_TRUE(log.contains("Bad ID"));
	EXPECT_TRUE(log.contains("tid >= 0 && tplayer >= 0"));
	// A player past the slots is the lookup's to refuse: only a feature is found by its id alone.
	EXPECT_EQ(getIniBaseObject(json{{"target/id", 5}, {"target/player", 40}}, "target"), nullptr);
	EXPECT_EQ(log.count("Bad ID"), 1u);
	EXPECT_TRUE(log.contains("Invalid player: 40"));
	EXPECT_EQ(log.count("Failed to find target"), 1u);
	EXPECT_EQ(getIniBaseObject(json{{"target/id", 123456}, {"target/player", 1}}, "target"), nullptr);
	EXPECT_TRUE(log.contains("Failed to find target"));
	const size_t lines = log.lines.size();
	EXPECT_EQ(getIniBaseObject(json{{"other/id", 5}}, "target"), nullptr);
	EXPECT_EQ(log.lines.size(), lines) << "no reference, no message";
	// Stats that no structure has are named with the failed lookup.
	datatest::LogCapture statsLog;
	EXPECT_EQ(getIniStructureStats(json{{"target/stats", "NoSuchBuilding"}}, "target"), nullptr);
	EXPECT_TRUE(statsLog.contains("Target stats not found NoSuchBuilding"));
	EXPECT_TRUE(statsLog.contains("tid >= 0"));
}
} // namespace
