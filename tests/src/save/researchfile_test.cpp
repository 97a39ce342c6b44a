// Research progress and limits written to a save and read back, and research left half-started or half-cancelled.
#include "levelstart_fixture.h"

#include "src/save/researchfile.h"
#include "src/stats/research.h"
#include "src/structure/structurestats.h"
#include "src/structure/unitlimits.h"

#include <fstream>
#include <sstream>

namespace
{
// Checks that research state and build limits survive being written to JSON and read back, and
// that the readers cope with damaged records. Each test sets global per-player tables, writes or
// edits a file in writeDir, overwrites the tables so that stale values cannot pass for loaded
// ones, then loads and compares. Bad input is judged by the logged message as well as by the state
// left behind. One test touches no file and runs only the step that settles pending research.
class ResearchFileTest : public LevelStartTest
{
protected:
	void SetUp() override
	{
		LevelStartTest::SetUp();
		ASSERT_TRUE(startLevel(levelmap::LevelMap{}));
		// The last argument 0 puts writeDir first in the PhysicsFS search path, so the loaders
		// find the documents the tests edit there. The call returns 0 on failure.
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
		game.maxPlayers = 2;
		// The tests index topics 0 and 1 directly.
		ASSERT_GE(asResearch.size(), 2u);
	}
	json readJson(const char *name) const
	{
		std::ifstream in(writeDir / name, std::ios::binary);
		std::stringstream text;
		text << in.rdbuf();
		return json::parse(text.str());
	}
	// Assigns in place, so a reference taken to an element earlier still refers to it afterwards;
	// the first test relies on that.
	static void resetResearch()
	{
		for (auto &list : playerResearchLists)
		{
			for (PlayerResearchState &state : list)
			{
				state = PlayerResearchState{};
			}
		}
	}
};

TEST_F(ResearchFileTest, ProgressComesBackAndUnknownOrShortRecordsAreHandled)
{
	resetResearch();
	PlayerResearchState &started = playerResearchLists[1][1];
	started.currentPoints = 50;
	started.ResearchStatus = STARTED_RESEARCH | 0x20; // the upper bits are not saved
	started.possible = 1;
	ASSERT_TRUE(writeResearchFile("resstate.json"));
	json document = readJson("resstate.json");
	ASSERT_EQ(document.size(), 1u) << "topics without progress are left out";
	const json &record = document["research_1"];
	EXPECT_EQ(record["name"], asResearch[1].id);
	// Array positions are player slots: player 0 has nothing, player 1 the started topic.
	EXPECT_EQ(record["researched"], json::array({0, STARTED_RESEARCH}));
	EXPECT_EQ(record["currentPoints"], json::array({0, 50}));

	document["research_0"] = {{"name", "NoSuchTopic"}};
	document["research_3"] = {{"name", 5}};
	document["research_4"] = {{"possible", {1}}};
	// The key's number does not choose the topic, the name does: "research_2" fills topic 0. Its
	// lists are wrong in three ways: "possible" is short, so player 1 reads 0; "researched" is
	// text; "currentPoints" has a third value, while player 1 still gets the second, 8.
	document["research_2"] = {
	    {"name", asResearch[0].id}, {"possible", {1}}, {"researched", "none"}, {"currentPoints", {7, 8, 9}}};
	writeFile(writeDir / "resstate.json", document.dump());
	resetResearch();
	LogCapture log;
	loadSaveResearch("resstate.json");
	EXPECT_TRUE(log.contains("Skipping unknown research named 'NoSuchTopic'"));
	EXPECT_TRUE(log.contains(LOG_SAVE, "Skipping unknown research named '5'")) << "a name is read as text";
	EXPECT_TRUE(log.contains(LOG_SAVE, "Skipping unknown research named ''")) << "no name names no topic";
	EXPECT_FALSE(log.contains(LOG_ERROR, "research records name no topic"));
	EXPECT_TRUE(log.contains("Bad possible list for"));
	EXPECT_TRUE(log.contains("Bad (non-array) researched list for"));
	EXPECT_EQ(started.currentPoints, 50u);
	EXPECT_EQ(started.ResearchStatus, STARTED_RESEARCH);
	EXPECT_EQ(started.possible, 1);
	EXPECT_EQ(playerResearchLists[0][0].possible, 1);
	EXPECT_EQ(playerResearchLists[1][0].possible, 0) << "a missing element reads 0";
	EXPECT_EQ(playerResearchLists[1][0].currentPoints, 8u);
}

// A record that names a topic but holds texts or numbers no state can take is refused whole and named; the topic
// keeps the state it had.
TEST_F(ResearchFileTest, RecordsWithValuesNoStateCanTakeAreRefusedByName)
{
	// Each case spoils one list and leaves the others acceptable. 1 << 32 is one past the largest
	// 32-bit value, 256 one past eight bits, and 32 is the 0x20 bit that writing drops.
	const json cases[] = {
	    {{"possible", {1, 1}}, {"researched", {"1", "1"}}, {"currentPoints", {0, 0}}},
	    {{"possible", {1, 1}}, {"researched", {0, 0}}, {"currentPoints", {"50", 7}}},
	    {{"possible", {1, 1}}, {"researched", {0, 0}}, {"currentPoints", {-1, 7}}},
	    {{"possible", {1, 1}}, {"researched", {0, 0}}, {"currentPoints", {int64_t(1) << 32, 7}}},
	    {{"possible", {256, 1}}, {"researched", {0, 0}}, {"currentPoints", {0, 0}}},
	    {{"possible", {1, 1}}, {"researched", {RESEARCHED, 32}}, {"currentPoints", {0, 0}}},
	    {{"possible", {1, 1}}, {"researched", {0, 0}}, {"currentPoints", {1.5, 0}}},
	};
	for (const json &c : cases)
	{
		SCOPED_TRACE(c.dump());
		resetResearch();
		// A marker found in no case: a record applied even partly would replace the 3 with 0, 1 or
		// 7.
		playerResearchLists[1][0].currentPoints = 3;
		json record = c;
		record["name"] = asResearch[0].id;
		writeFile(writeDir / "resstate.json", json{{"research_0", record}}.dump());
		LogCapture log;
		loadSaveResearch("resstate.json");
		EXPECT_TRUE(log.contains("1 research records hold values that are no state of a topic and are skipped (the "
		                         "first: \"research_0\" (" +
		                         asResearch[0].id + "))"));
		EXPECT_EQ(playerResearchLists[0][0].possible, 0);
		EXPECT_EQ(playerResearchLists[1][0].currentPoints, 3u);
		EXPECT_EQ(playerResearchLists[0][0].ResearchStatus, 0);
	}
}

TEST_F(ResearchFileTest, PendingStatesWithoutAFacilitySettle)
{
	struct Case
	{
		uint8_t status;
		uint32_t points;
		uint8_t expected;
	};
	// Points decide how a pending cancellation settles: with 30 it becomes cancelled, with 0 the
	// topic returns to untouched. A pending start keeps only its started bit, and a finished topic
	// is unchanged.
	const Case cases[] = {
	    {CANCELLED_RESEARCH_PENDING, 30, CANCELLED_RESEARCH},
	    {CANCELLED_RESEARCH_PENDING, 0, 0},
	    {STARTED_RESEARCH_PENDING | STARTED_RESEARCH, 10, STARTED_RESEARCH},
	    {RESEARCHED, 0, RESEARCHED},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(int(c.status));
		resetResearch();
		playerResearchLists[1][0].ResearchStatus = c.status;
		playerResearchLists[1][0].currentPoints = c.points;
		loadFixupResearchPendingStates();
		EXPECT_EQ(playerResearchLists[1][0].ResearchStatus, c.expected);
	}
}

TEST_F(ResearchFileTest, LimitsBelow255AreKeptAnd255IsNoLimit)
{
	STRUCTURE_STATS &tower = asStructureStats[size_t(structStatsIndexByName("TowerRivet"))];
	STRUCTURE_STATS &factory = asStructureStats[size_t(structStatsIndexByName("A0LightFactory"))];
	// 254 is the highest limit that gets written; 255 is left out of the file.
	tower.upgrade[1].limit = 254;
	factory.upgrade[1].limit = 255;
	setMaxDroids(1, 150);
	writeLimitsFile("limits.json");
	json document = readJson("limits.json");
	EXPECT_EQ(document["player_1"]["TowerRivet"], 254);
	EXPECT_FALSE(document["player_1"].contains("A0LightFactory"));
	EXPECT_EQ(document["player_1"]["@Droid"], 150);

	// Read back, an explicit 255 must lift the limit of 5 set below to UINT32_MAX.
	document["player_0"]["A0LightFactory"] = 255;
	writeFile(writeDir / "limits.json", document.dump());
	tower.upgrade[1].limit = 3;
	factory.upgrade[0].limit = 5;
	setMaxDroids(1, 1);
	ASSERT_TRUE(loadSaveLimits("limits.json"));
	EXPECT_EQ(tower.upgrade[1].limit, 254u);
	EXPECT_EQ(factory.upgrade[0].limit, UINT32_MAX);
	EXPECT_EQ(getMaxDroids(1), 150);

	// The unit limit's key is case-sensitive: "@droid" is looked up as a structure name, and one
	// unknown name fails the whole load.
	document["player_0"]["@droid"] = 3;
	writeFile(writeDir / "limits.json", document.dump());
	LogCapture log;
	EXPECT_FALSE(loadSaveLimits("limits.json"));
	EXPECT_TRUE(log.contains("Did not find structure @droid"));
}
} // namespace
