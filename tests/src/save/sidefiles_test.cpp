// The small files beside a save's objects: the game properties and the mission statistics.
#include "../data/datatest.h"

#include "lib/gamelib/gtime.h"
#include "src/data/levels.h"
#include "src/mission/scores.h"
#include "src/save/gameinfo.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <fstream>
#include <sstream>

using namespace datatest;
using nlohmann::json;

namespace
{
// Checks the game-time text, the game properties file and the mission score file by having the
// game code write them and comparing the JSON that results. The fixture mounts the write directory
// in PhysFS, so what a test puts there can also be found through the virtual file system, while
// readJson opens the file on disk directly. The tests drive the shared globals gameTime, bCheated
// and the level name, and reset them at their end so that the values do not leak into the next
// test.
class SideFilesTest : public datatest::VfsTest
{
protected:
	void SetUp() override
	{
		datatest::VfsTest::SetUp();
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
	}
	json readJson(const char *name) const
	{
		std::ifstream in(writeDir / name);
		return json::parse(in);
	}
};

TEST(GameTimeText, HoursOnlyWhenThereAreAnyAndMillisecondsOnRequest)
{
	const struct
	{
		uint32_t ms;
		bool withMs;
		// 3725000 ms is 3725 s, so 1 h, 2 min and 5 s. Below an hour the minutes come first and
		// are padded to two digits; the hour itself is not padded.
		const char *text;
	} cases[] = {{3725000, false, "1:02:05"},  {59000, false, "00:59"},     {65000, false, "01:05"},
	             {0, false, "00:00"},          {125250, true, "02:05.250"}, {3725007, true, "1:02:05.007"},
	             {36000000, false, "10:00:00"}};
	for (const auto &c : cases)
	{
		char text[32];
		formatGameTimeText(text, sizeof(text), c.ms, c.withMs);
		EXPECT_STREQ(text, c.text) << c.ms;
	}
	// Four bytes hold three characters and the terminator, so "1:02:05" is cut to "1:0" rather
	// than written past the end.
	char small[4];
	formatGameTimeText(small, sizeof(small), 3725000, false);
	EXPECT_STREQ(small, "1:0");
}

TEST_F(SideFilesTest, GamePropertiesKeepTheOlderFilesOtherMembers)
{
	writeFile(writeDir / "gameinfo.json", R"({"GameProperties": {"note": "kept", "mods": "old"}, "other": 1})");
	levSetCurrentLevelName("Proving");
	const uint32_t time = gameTime;
	gameTime = 3725000;
	scoreInitMission();
	// The mission began at 3725 s and is 65 s old: the whole game shows 3790 s as 1:03:10, the
	// mission alone 01:05.
	gameTime = 3725000 + 65000;
	bCheated = true;
	EXPECT_TRUE(writeGameInfo("gameinfo.json"));
	gameTime = time;
	bCheated = false;
	levSetCurrentLevelName("");

	const json doc = readJson("gameinfo.json");
	const json &p = doc["GameProperties"];
	EXPECT_EQ(doc["other"], 1); // the group itself is written whole
	EXPECT_EQ(p["mods"], "None");
	EXPECT_EQ(p["game_time"], "1:03:10");
	EXPECT_EQ(p["playing_time"], "01:05");
	EXPECT_EQ(p["cheated"], true);
	EXPECT_EQ(p["level/map"], "Proving");
	const std::string now = p["current_time"].get<std::string>();
	// back() on an empty string is undefined, so the test has to stop here first.
	ASSERT_FALSE(now.empty());
	EXPECT_EQ(now.back(), '\n');
}

TEST_F(SideFilesTest, MissionStatisticsGoThroughTheirFileAndAMissingCounterReadsAsNothing)
{
	gameTime = 5000;
	scoreInitMission();
	for (unsigned index : {WD_UNITS_BUILT, WD_UNITS_BUILT, WD_STR_LOST, WD_SHOTS_OFF_TARGET})
	{
		scoreUpdateVar(index);
	}
	gameTime = 9000;
	scoreUpdateVar(WD_MISSION_ENDED);
	const MISSION_DATA saved = scoreMissionData();
	writeFile(writeDir / "score.json", R"({"stale": 1})");
	EXPECT_TRUE(writeScoreData("score.json"));
	const json doc = readJson("score.json");
	EXPECT_EQ(doc.size(), 12u); // nothing of the older file survives
	EXPECT_EQ(doc["unitsBuilt"], 2);
	// The end is stored relative to the start, 9000 - 5000, whereas missionStarted stays the
	// absolute 5000.
	EXPECT_EQ(doc["missionEnded"], 4000);

	// Clears the counters, so the values checked below can only come from the file.
	scoreInitMission();
	bCheated = true;
	EXPECT_TRUE(readScoreData("score.json"));
	EXPECT_EQ(scoreMissionData().unitsBuilt, saved.unitsBuilt);
	EXPECT_EQ(scoreMissionData().strLost, 1u);
	EXPECT_EQ(scoreMissionData().missionStarted, 5000u);
	EXPECT_TRUE(bCheated); // the flag is not part of the file

	writeFile(writeDir / "score.json", R"({"unitsKilled": 7})");
	EXPECT_TRUE(readScoreData("score.json"));
	EXPECT_EQ(scoreMissionData().unitsKilled, 7u);
	// The read before left 2 here; a counter the file lacks is set to zero instead of keeping it.
	EXPECT_EQ(scoreMissionData().unitsBuilt, 0u);
	bCheated = false;
	gameTime = 0;
}
} // namespace
