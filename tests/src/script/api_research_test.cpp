// Research from real scripts: reading topics, the prerequisite walks, completing and the research choice.
#include "script_fixture.h"

#include "src/multiplay/multiplay.h"
#include "src/stats/research.h"

namespace
{
// Topics A (a root the players may start), B and C (each needs A) and D (needs B, then C).
class ScriptResearchTest : public ScriptTest
{
protected:
	// The structures made in these tests point at these stats, so they are members and live as
	// long as the fixture. The global game settings are copied to savedGame because SetUp and
	// single tests overwrite them.
	STRUCTURE_STATS labStats, factoryStats;
	MULTIPLAYERGAME savedGame;

	void SetUp() override
	{
		ScriptTest::SetUp();
		savedGame = game;
		game.maxPlayers = 4;
		game.alliance = NO_ALLIANCES;
		// Scripts select structures by this id, while the type decides whether one counts as a
		// research lab.
		labStats.id = "A0ResearchFacility";
		labStats.type = REF_RESEARCH;
		factoryStats.id = "A0LightFactory";
		factoryStats.type = REF_FACTORY;
		// Prerequisites are given as positions in this same list. D holds {1, 2}, which means B
		// and then C, and that order decides which one the walks follow first.
		const std::vector<std::pair<const char *, std::vector<uint16_t>>> topics = {
		    {"A", {}}, {"B", {0}}, {"C", {0}}, {"D", {1, 2}}};
		asResearch.resize(topics.size());
		for (size_t i = 0; i < topics.size(); ++i)
		{
			// The index has to equal the position in asResearch, because prerequisites and the
			// players' lists both refer to topics by position.
			asResearch[i].id = topics[i].first;
			asResearch[i].index = static_cast<uint32_t>(i);
			asResearch[i].ref = STAT_RESEARCH + static_cast<uint32_t>(i);
			asResearch[i].requiredResearch = topics[i].second;
		}
		// Each player's list runs parallel to the topics. Fresh states wipe earlier progress, and
		// only topic 0, which is A, can be started at first.
		for (auto &list : playerResearchLists)
		{
			list.assign(topics.size(), PlayerResearchState());
			list[0].possible = 1;
		}
		resetAlliances();
	}
	void TearDown() override
	{
		for (auto &list : playerResearchLists)
		{
			list.clear();
		}
		asResearch.clear();
		// The settings are restored before the alliances are reset, so the reset happens under the
		// original game settings.
		game = savedGame;
		resetAlliances();
		ScriptTest::TearDown();
	}

	// A lab needs its functionality because the topic being researched is stored there. An empty
	// one is ready for work.
	STRUCTURE *makeLab(unsigned player)
	{
		STRUCTURE *lab = makeStructure(player, &labStats);
		lab->pFunctionality = new FUNCTIONALITY(); // the structure owns it
		return lab;
	}

	static uint8_t status(int player, size_t topic) { return playerResearchLists[player][topic].ResearchStatus; }
};
} // namespace

TEST_F(ScriptResearchTest, TopicsListsWalksCompletionAndEnabling)
{
	// The statements run in order, so the two reads of the open topics surround the completion of
	// A. Completing it opens B and C, and drops A from the way to D. The later calls use players
	// 1, 2 and 3 so that they do not disturb the results of player 0.
	auto *instance = load("r.js", "var before = enumResearch().map(function(r) { return r.id; });\n"
	                              "var way = findResearch('D').map(function(r) { return r.id; });\n"
	                              "var b = getResearch('B'), none = getResearch('nothing');\n"
	                              "completeResearch('A');\n"
	                              "var after = enumResearch().map(function(r) { return r.id; });\n"
	                              "var wayAfter = findResearch('D').map(function(r) { return r.id; });\n"
	                              "completeResearch('D', 2);\n"
	                              "completeAllResearch(3);\n"
	                              "var enabled = [enableResearch('C', 1), enableResearch('nothing', 1)];\n"
	                              "var noTarget = findResearch('nothing');\n");
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["before"], nlohmann::json::parse(R"(["A"])"));
	// The first prerequisite is followed at once, the others wait; A is reached twice.
	EXPECT_EQ(g["way"], nlohmann::json::parse(R"(["D", "B", "A", "C", "A"])"));
	EXPECT_EQ(g["b"]["id"], "B");
	EXPECT_EQ(g["b"]["done"], false);
	EXPECT_EQ(g["none"], nullptr);
	EXPECT_EQ(g["after"], nlohmann::json::parse(R"(["B", "C"])")); // never a completed topic
	EXPECT_EQ(g["wayAfter"], nlohmann::json::parse(R"(["D", "B", "C"])"));
	EXPECT_EQ(status(0, 0), RESEARCHED);
	EXPECT_EQ(status(2, 3), RESEARCHED);
	EXPECT_EQ(status(2, 0), 0); // completing a topic does not complete its prerequisites
	for (size_t topic = 0; topic < 4; ++topic)
	{
		EXPECT_EQ(status(3, topic), RESEARCHED) << topic;
	}
	EXPECT_EQ(g["enabled"], nlohmann::json::parse("[true, false]"));
	// Topic 2 is C. Enabling it lets player 1 start it even though A has not been researched.
	EXPECT_EQ(playerResearchLists[1][2].possible, 1);
	EXPECT_TRUE(log.contains("No such research nothing for player 1"));
	EXPECT_EQ(g["noTarget"].size(), 0u);
	EXPECT_TRUE(log.contains("No such research: nothing"));
}

TEST_F(ScriptResearchTest, PursueResearchChoosesAnOpenPrerequisite)
{
	// Structures are listed newest first, so the script finds this lab at index 1 and the busy one
	// at index 0.
	STRUCTURE *lab = makeLab(0);
	STRUCTURE *busy = makeLab(0);
	// A lab with a subject is occupied, which is what the refusal "not ready" rests on.
	busy->pFunctionality->researchFacility.psSubject = &asResearch[0];
	STRUCTURE *factory = makeStructure(0, &factoryStats);
	playerResearchLists[0][0].ResearchStatus = RESEARCHED;
	playerResearchLists[1][1].ResearchStatus = STARTED_RESEARCH; // the ally is on B
	// Both directions are set, since the table holds one entry for each side.
	alliances[0][1] = alliances[1][0] = ALLIANCE_FORMED;

	// The calls show the order of the checks. A single finished topic is reported before the
	// structure is looked at, so even a factory gets that answer, while a list goes on to the lab
	// check. The unknown X ends the call although D follows it.
	const char *script = "var lab = enumStruct(0, 'A0ResearchFacility')[1], busy = enumStruct(0, "
	                     "'A0ResearchFacility')[0];\n"
	                     "var factory = enumStruct(0, 'A0LightFactory')[0];\n"
	                     "var done = pursueResearch(factory, 'A'), notLab = pursueResearch(factory, ['A', 'D']),\n"
	                     "  notReady = pursueResearch(busy, 'D'), unknown = pursueResearch(lab, ['X', 'D']),\n"
	                     "  started = pursueResearch(lab, 'D');\n";
	struct Case
	{
		uint8_t mode;
		const char *startedTopic;
	};
	// With A done, both B and C are open on the way to D. In a team game the ally's work on B
	// counts, so C is chosen. With unshared research it does not count, and the first
	// prerequisite, B, is taken.
	for (const Case &c : {Case{ALLIANCES_TEAMS, "of C"}, Case{ALLIANCES_UNSHARED, "of B"}})
	{
		game.alliance = c.mode;
		// Cleared on each round, or messages from the first would satisfy the checks of the
		// second.
		log.lines.clear();
		auto *instance = load("p.js", script);
		ASSERT_NE(instance, nullptr);
		const nlohmann::json g = globals(instance);
		EXPECT_EQ(g["done"], false);
		EXPECT_TRUE(log.contains("A has already been researched!")); // even from a factory, and no error
		EXPECT_EQ(g["notLab"], false);
		EXPECT_TRUE(log.contains("Not a research lab"));
		EXPECT_EQ(g["notReady"], false);
		EXPECT_TRUE(log.contains("Research lab not ready"));
		EXPECT_EQ(g["unknown"], false);
		EXPECT_TRUE(log.contains("No such research: X"));
		EXPECT_EQ(g["started"], true);
		EXPECT_TRUE(log.contains(c.startedTopic)) << int(c.mode);
		// Ends this round's script so that the next load is the only one running under the new
		// alliance mode.
		shutdownScripts();
	}
	(void)factory;
	(void)lab;
}

TEST_F(ScriptResearchTest, ACycleInThePrerequisitesEndsBothWalks)
{
	// The prerequisites now form a circle: D leads to B, B to A, and A back to D.
	asResearch[0].requiredResearch = {3}; // A now needs D, which needs A through B and C
	playerResearchLists[0][0].possible = 0; // and no topic of the circle can be started
	makeLab(0);
	auto *instance = load("c.js", "var lab = enumStruct(0, 'A0ResearchFacility')[0];\n"
	                              "var started = pursueResearch(lab, 'D');\n"
	                              "var way = findResearch('D').length;\n");
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["started"], false);
	EXPECT_GT(g["way"].get<int>(), 0);
	EXPECT_LE(g["way"].get<int>(), 400); // a hundred steps per topic at most
	EXPECT_TRUE(log.contains("Possible cyclic dependencies in prerequisites, possibly of research"));
	// This is the text of the failed condition in the pursuit, so its bound on the number of steps
	// ended that walk. The message checked above it belongs to findResearch.
	EXPECT_TRUE(log.contains("++iterations < asResearch.size() * 100 || !curResearch"));
	// A pursuit that gives up must not have started anything on the way.
	for (size_t topic = 0; topic < asResearch.size(); ++topic)
	{
		EXPECT_EQ(status(0, topic), 0) << topic;
	}
}
