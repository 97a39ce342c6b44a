// The crash option in a window: the game starts the first campaign mission of its own data, and its first frame
// ends the run through the crash handler, which leaves one report in the configuration folder and nothing under
// the user's data folder.
#include "run_program.h"
#include "spawn_program.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(CrashTest, TheCrashOptionEndsTheRunWithOneReportInTheConfigurationFolder)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	const std::string root = makeTempFolder("crashtest");
	const std::string config = root + "/config";
	const std::string home = root + "/home";
	fs::create_directories(home);
	fs::create_directories(config);
	// No core file, no data folder of the user's, and a limit well past the test crash's five-second wait.
	const ProgramResult run =
	    runVexmoor({"--configdir=" + config, "--crash", "--nosound", "--resolution=800x600"},
	               "ulimit -c 0; env -u XDG_DATA_HOME HOME='" + home + "' timeout -s KILL 120");
	EXPECT_NE(run.exitCode, 0);
	EXPECT_NE(run.exitCode, 137) << "the run did not end by itself\n" << tail(run.output);

	std::vector<nlohmann::json> reports;
	size_t events = 0;
	for (const auto &entry : fs::directory_iterator(config + "/.crash-db"))
	{
		const std::string name = entry.path().filename().string();
		if (name.rfind("event-", 0) == 0)
			++events;
		if (name.rfind("crash-", 0) == 0 && entry.path().extension() == ".json")
			reports.push_back(nlohmann::json::parse(std::ifstream(entry.path()), nullptr, false));
	}
	EXPECT_EQ(events, 1u); // the test crash's own event
	ASSERT_EQ(reports.size(), 1u) << tail(run.output);
	const nlohmann::json &report = reports[0];
	ASSERT_TRUE(report.is_object());
	EXPECT_EQ(report.value("signalName", ""), "SIGABRT");
	bool named = false;
	for (const nlohmann::json &frame : report["stack"])
		named = named || frame.value("function", "").find("crashHandlingProviderTestCrash") != std::string::npos;
	EXPECT_TRUE(named) << report["stack"].dump(1);
	std::ifstream log(config + "/.crash-db/" + report.value("log", "none"));
	std::stringstream text;
	text << log.rdbuf();
	EXPECT_NE(text.str().find("Forcing a segfault! (crash handler test)"), std::string::npos) << report.dump(1);
	// The user's data folder holds no folder of the game's (only the presence kit's link-handler registration,
	// and caches of the graphics driver elsewhere in the home folder).
	if (fs::exists(home + "/.local/share"))
	{
		for (const auto &entry : fs::directory_iterator(home + "/.local/share"))
		{
			EXPECT_EQ(entry.path().filename(), "applications") << "the run made a folder under the user's data folder";
		}
	}
}
