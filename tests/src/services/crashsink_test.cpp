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
// Runs the provider against a throwaway folder under /tmp and judges it by the JSON files it
// writes there, since an event's report shows what was recorded up to then. The fixture starts the
// provider before a test and stops it afterwards; reportState() captures an event and takeEvent()
// reads and deletes its file. The activity manager is shared by the whole process, so it is reset
// around the tests. The last two tests do without the fixture and check the report folder and the
// command line.
class CrashProviderTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// mkdtemp() writes the final name over the X's, so this has to be a writable array, not a
		// pointer to a literal.
		char pattern[] = "/tmp/vx-crashprovider-XXXXXX";
		folder = mkdtemp(pattern);
		ActivityManager::instance().shutdown();
		ActivityManager::instance().resetForTests();
		ASSERT_TRUE(initCrashHandlingProvider(folder, "logs/run.log"));
	}
	void TearDown() override
	{
		// The provider stops before its folder is deleted.
		shutdownCrashHandlingProvider();
		ActivityManager::instance().shutdown();
		ActivityManager::instance().resetForTests();
		std::filesystem::remove_all(folder);
	}
	// The report of the one event captured since the last call, taken out of the folder.
	nlohmann::json takeEvent()
	{
		// Stays null when no event file is found. Call this after one capture at a time: with two
		// files waiting, both are deleted and the unspecified directory order picks the one
		// returned.
		nlohmann::json newest;
		for (const auto &entry : std::filesystem::directory_iterator(folder + "/.crash-db"))
		{
			// rfind() with position 0 can match only at the start, so this is a prefix test that
			// skips the database's other files.
			if (entry.path().filename().string().rfind("event-", 0) != 0)
				continue;
			std::ifstream in(entry.path());
			// With exceptions turned off, malformed text gives a discarded value instead of a
			// throw.
			newest = nlohmann::json::parse(in, nullptr, false);
			std::filesystem::remove(entry.path());
		}
		return newest;
	}
	// The state a report would carry now, through a handled event.
	nlohmann::json reportState()
	{
		// EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
		// one to return. The two flags ask for no stack and mark the event as handled.
		EXPECT_TRUE(captureCrashReportEvent("test", "state", "", false, true, nullptr));
		return takeEvent()["state"];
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
	// The game settings are global. They are put back before the first check, so a failing one
	// cannot leak "Duel" into later tests.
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
	// Index 2 is the third move of the trail above, from "/menus/Main/" to "/skirmish".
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
	// One case sits on both limits, the others pass one limit by a single character and keep the
	// other length at 1, so a refusal can only come from the length under test.
	for (const Case &c : {Case{32, 200, true}, Case{33, 1, false}, Case{1, 201, false}})
	{
		const std::string key = std::string(c.keyLength, 'k');
		EXPECT_EQ(crashHandlingProviderSetTag(key, std::string(c.valueLength, 'v')), c.accepted) << c.keyLength;
	}
	EXPECT_FALSE(crashHandlingProviderSetContext_Sentry("list", nlohmann::json::array({1, 2})));
	// 5000000000 does not fit in 32 bits: less 2^32 (4294967296) it becomes 705032704, the value
	// expected below.
	const nlohmann::json context = {{"values", {5000000000LL, true, "text", 2.5, nullptr}}};
	EXPECT_TRUE(crashHandlingProviderSetContext_Sentry("vx.test", context));

	const nlohmann::json state = reportState();
	// The accepted 32-character key is the only tag; the two refused ones left nothing behind.
	EXPECT_EQ(state["tags"].size(), 1u);
	// Integers are kept as 32-bit values, the rest as they are.
	EXPECT_EQ(state["contexts"]["vx.test"]["values"],
	          nlohmann::json::array({static_cast<int32_t>(5000000000LL), true, "text", 2.5, nullptr}));
	EXPECT_FALSE(state["contexts"].contains("list"));
}

// Kept out of line so that it has a stack frame of its own, which the next test looks for by name.
// Inlined, it would vanish into its caller.
__attribute__((noinline)) bool vxTestCaptureFromHere(const nlohmann::json *data)
{
	return captureCrashReportEvent("objectCheck", "psVictim", "dangling reference", true, false, data);
}

TEST_F(CrashProviderTest, AnEventCarriesItsMechanismDataAndTheStackWhenAskedFor)
{
	const nlohmann::json data = {{"count", 5000000000LL}, {"list", {1, "a"}}};
	const nlohmann::json notAnObject = nlohmann::json::array({1, 2});
	struct Case
	{
		const nlohmann::json *data;
		bool withStack;
		const char *description;
	};
	// The first description must match the literal in vxTestCaptureFromHere(), which passes its
	// own; here it only decides whether the mechanism should have one.
	for (const Case &c :
	     {Case{&data, true, "dangling reference"}, Case{&notAnObject, false, ""}, Case{nullptr, false, ""}})
	{
		if (c.withStack)
			ASSERT_TRUE(vxTestCaptureFromHere(c.data));
		else
			ASSERT_TRUE(captureCrashReportEvent("objectCheck", "psVictim", c.description, false, false, c.data));
		// Taking the event deletes its file, so each pass reads its own.
		const nlohmann::json exception = takeEvent()["exception"];
		EXPECT_EQ(exception["type"], "objectCheck");
		EXPECT_EQ(exception["value"], "psVictim");
		const nlohmann::json &mechanism = exception["mechanism"];
		EXPECT_EQ(mechanism["type"], "generic");
		EXPECT_EQ(mechanism["handled"], false);
		EXPECT_EQ(mechanism.contains("description"), *c.description != '\0');
		// Only an object is kept as the data, converted as a context would be.
		if (c.data == &data)
			EXPECT_EQ(mechanism["data"],
			          (nlohmann::json{{"count", static_cast<int32_t>(5000000000LL)}, {"list", {1, "a"}}}));
		else
			EXPECT_FALSE(mechanism.contains("data"));
		// Without a stack the default empty array leaves this false. The substring search also
		// accepts a decorated function name.
		bool named = false;
		for (const nlohmann::json &frame : exception.value("stack", nlohmann::json::array()))
			named = named || frame.value("function", "").find("vxTestCaptureFromHere") != std::string::npos;
		EXPECT_EQ(named, c.withStack) << exception.dump(1);
		EXPECT_EQ(exception.contains("stack"), c.withStack);
	}
	// Contexts reach the report only while the provider runs.
	EXPECT_TRUE(crashHandlingProviderSetContext("vx.gfx", {{"renderer", "llvmpipe"}}));
	EXPECT_EQ(reportState()["contexts"]["vx.gfx"]["renderer"], "llvmpipe");
	// Once stopped, the provider refuses contexts and events by returning false, while setting the
	// directory still succeeds.
	shutdownCrashHandlingProvider();
	EXPECT_FALSE(crashHandlingProviderSetContext("vx.gfx", {{"renderer", "other"}}));
	EXPECT_FALSE(captureCrashReportEvent("objectCheck", "psVictim", "", true, true, &data));
	EXPECT_TRUE(setExceptionHandlerDirectory(folder.c_str()));
	ASSERT_TRUE(initCrashHandlingProvider(folder, "logs/run.log")); // for the fixture's shutdown
}

// Both spellings of the folder, with and without a trailing slash, must give
// "<folder>/logs/run.log" and never a double slash. There is no fixture here, so each pass cleans
// up after itself.
TEST(CrashProviderStart, ReportsStayInThePreferenceFolderWithOneSeparator)
{
	for (const char *suffix : {"", "/"})
	{
		char pattern[] = "/tmp/vx-crashprovider-XXXXXX";
		const std::string folder = mkdtemp(pattern);
		ASSERT_TRUE(initCrashHandlingProvider(folder + suffix, "logs/run.log"));
		// A configuration folder given later does not move them.
		EXPECT_TRUE(setExceptionHandlerDirectory((folder + "/elsewhere").c_str()));
		EXPECT_TRUE(captureCrashReportEvent("t", "v", "", false, true, nullptr));
		shutdownCrashHandlingProvider();
		std::vector<nlohmann::json> events;
		for (const auto &entry : std::filesystem::directory_iterator(folder + "/.crash-db"))
			if (entry.path().filename().string().rfind("event-", 0) == 0)
				events.push_back(nlohmann::json::parse(std::ifstream(entry.path()), nullptr, false));
		// Fatal, because events[0] below needs an element.
		ASSERT_EQ(events.size(), 1u) << suffix;
		EXPECT_EQ(events[0]["state"]["attachments"][0], folder + "/logs/run.log") << suffix;
		EXPECT_FALSE(std::filesystem::exists(folder + "/elsewhere"));
		std::filesystem::remove_all(folder);
		ActivityManager::instance().shutdown();
		ActivityManager::instance().resetForTests();
	}
}

TEST(CrashProviderChoice, OnlyTheCrashReportProcessStartsNoProvider)
{
	const char *plain[] = {"vexmoor", "--nosound"};
	const char *reportProcess[] = {"vexmoor", "--VX-Crash-Rpt"};
	const char *withNull[] = {"vexmoor", nullptr};
	EXPECT_TRUE(useCrashHandlingProvider(2, plain));
	EXPECT_FALSE(useCrashHandlingProvider(2, reportProcess));
	EXPECT_TRUE(useCrashHandlingProvider(2, withNull));
	// The count rules, not the array: with 0 the switch at index 1 is not considered.
	EXPECT_TRUE(useCrashHandlingProvider(0, reportProcess));
	// A null array is accepted even with a count of 1.
	EXPECT_TRUE(useCrashHandlingProvider(1, nullptr));
}
