// The crash-handling provider in the game: the breadcrumbs its activity sink leaves, the mods tag and
// context, tag limits and the JSON a context may hold, read back from a handled event's report.
#include "src/services/activity.h"
#include "src/services/crashhandling.h"

#include "lib/framework/debug.h"
#include "src/multiplay/multiplay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace
{
class CrashProviderTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/vx-crashprovider-XXXXXX";
		folder = mkdtemp(pattern);
		ActivityManager::instance().shutdown();
		ActivityManager::instance().resetForTests();
		ASSERT_TRUE(initCrashHandlingProvider(folder, "logs/run.log"));
	}
	void TearDown() override
	{
		shutdownCrashHandlingProvider();
		ActivityManager::instance().shutdown();
		ActivityManager::instance().resetForTests();
		std::filesystem::remove_all(folder);
	}
	// The state a report would carry now, through a handled event.
	nlohmann::json reportState()
	{
		EXPECT_TRUE(captureCrashReportEvent("test", "state", "", true));
		nlohmann::json newest;
		for (const auto &entry : std::filesystem::directory_iterator(folder + "/.crash-db"))
		{
			if (entry.path().filename().string().rfind("event-", 0) != 0)
				continue;
			std::ifstream in(entry.path());
			nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
			std::filesystem::remove(entry.path());
			newest = report["state"];
		}
		return newest;
	}
	static std::vector<std::pair<std::string, std::string>> trail(const nlohmann::json &state)
	{
		std::vector<std::pair<std::string, std::string>> moves;
		for (const auto &crumb : state["breadcrumbs"])
			moves.emplace_back(crumb["data"]["from"], crumb["data"]["to"]);
		return moves;
	}
	std::string folder;
};
} // namespace

TEST_F(CrashProviderTest, TheActivitySinkLeavesTheTrailOfThePlayer)
{
	auto &activity = ActivityManager::instance();
	activity.navigateToMenu("Main");
	const auto savedGame = game;
	game.type = SKIRMISH;
	game.alliance = NO_ALLIANCES;
	snprintf(game.map, sizeof(game.map), "%s", "Duel");
	activity.startingGame();
	activity.updateMultiplayGameData(game, ingame, false);
	activity.loadedLevel(SKIRMISH, "Duel");
	activity.completedMission(true, {}, false); // a won game leaves the skirmish only when quit
	activity.quitGame({}, false);
	game = savedGame;
	activity.rebuiltSearchPath();

	const nlohmann::json state = reportState();
	using Move = std::pair<std::string, std::string>;
	EXPECT_EQ(trail(state), (std::vector<Move>{{"/", "/menus"}, {"/menus", "/menus/Main/"},
	                                           {"/menus/Main/", "/skirmish"}, {"/skirmish", "/menus"}}));
	const nlohmann::json &skirmish = state["breadcrumbs"][2];
	EXPECT_EQ(skirmish["type"], "navigation");
	EXPECT_EQ(skirmish["category"], "navigation");
	EXPECT_EQ(skirmish["data"]["map"], "Duel");
	EXPECT_FALSE(skirmish["data"].contains("teams")); // no team game
	EXPECT_EQ(state["tags"]["vx.loaded_mods"], "false"); // no mods: tag "false", no context
	EXPECT_FALSE(state["contexts"].contains("vx.mods"));
	EXPECT_EQ(state["attachments"][0], folder + "/logs/run.log");
}

TEST_F(CrashProviderTest, TagsKeepTheirLimitsAndContextsMustBeObjects)
{
	struct Case
	{
		size_t keyLength, valueLength;
		bool accepted;
	};
	for (const Case &c : {Case{32, 200, true}, Case{33, 1, false}, Case{1, 201, false}})
	{
		const std::string key = std::string(c.keyLength, 'k');
		EXPECT_EQ(crashHandlingProviderSetTag(key, std::string(c.valueLength, 'v')), c.accepted) << c.keyLength;
	}
	EXPECT_FALSE(crashHandlingProviderSetContext_Sentry("list", nlohmann::json::array({1, 2})));
	const nlohmann::json context = {{"values", {5000000000LL, true, "text", 2.5, nullptr}}};
	EXPECT_TRUE(crashHandlingProviderSetContext_Sentry("vx.test", context));

	const nlohmann::json state = reportState();
	EXPECT_EQ(state["tags"].size(), 1u);
	// Integers are kept as 32-bit values, the rest as they are.
	EXPECT_EQ(state["contexts"]["vx.test"]["values"],
	          nlohmann::json::array({static_cast<int32_t>(5000000000LL), true, "text", 2.5, nullptr}));
	EXPECT_FALSE(state["contexts"].contains("list"));
}

TEST(CrashProviderChoice, OnlyTheCrashReportProcessStartsNoProvider)
{
	const char *plain[] = {"vexmoor", "--nosound"};
	const char *reportProcess[] = {"vexmoor", "--VX-Crash-Rpt"};
	const char *withNull[] = {"vexmoor", nullptr};
	EXPECT_TRUE(useCrashHandlingProvider(2, plain));
	EXPECT_FALSE(useCrashHandlingProvider(2, reportProcess));
	EXPECT_TRUE(useCrashHandlingProvider(2, withNull));
	EXPECT_TRUE(useCrashHandlingProvider(0, reportProcess));
	EXPECT_TRUE(useCrashHandlingProvider(1, nullptr));
}
