// The crash option in a window: the game starts the first campaign mission of its own data, and its first frame
// ends the run through the crash handler, which leaves one report in the user's preference folder, also when the
// run has a configuration folder of its own; the report carries the run's log when that folder holds it.
#include "run_program.h"
#include "spawn_program.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(CrashTest, TheCrashOptionEndsTheRunWithOneReportInThePreferenceFolder)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	for (const bool ownConfigFolder : {true, false})
	{
		const std::string root = makeTempFolder("crashtest");
		const std::string config = root + "/config";
		const std::string home = root + "/home";
		fs::create_directories(home);
		fs::create_directories(config);
		std::vector<std::string> args = {"--crash", "--nosound", "--resolution=800x600"};
		if (ownConfigFolder)
			args.push_back("--configdir=" + config);
		// No core file, a preference folder inside the test's own, and a limit well past the test crash's wait.
		const ProgramResult run =
		    runVexmoor(args, "ulimit -c 0; env -u XDG_DATA_HOME HOME='" + home + "' timeout -s KILL 120");
		SCOPED_TRACE(ownConfigFolder ? "with a configuration folder" : "in the preference folder");
		EXPECT_NE(run.exitCode, 0);
		EXPECT_NE(run.exitCode, 137) << "the run did not end by itself\n" << tail(run.output);
		EXPECT_FALSE(fs::exists(config + "/.crash-db"));

		std::string database;
		if (fs::exists(home + "/.local/share"))
			for (const auto &entry : fs::recursive_directory_iterator(home + "/.local/share"))
				if (entry.path().filename() == ".crash-db")
					database = entry.path().string();
		ASSERT_FALSE(database.empty()) << tail(run.output);
		std::vector<nlohmann::json> reports;
		size_t events = 0;
		for (const auto &entry : fs::directory_iterator(database))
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
		// The attachment is the run's log in the preference folder, where a run without a folder of its own writes it.
		const std::string attachment = report["state"]["attachments"][0];
		EXPECT_EQ(fs::path(attachment).parent_path(), fs::path(database).parent_path() / "logs");
		EXPECT_EQ(report.contains("log"), !ownConfigFolder) << report.dump(1);
		if (!ownConfigFolder)
		{
			std::ifstream log(database + "/" + report.value("log", "none"));
			std::stringstream text;
			text << log.rdbuf();
			EXPECT_NE(text.str().find("Forcing a segfault! (crash handler test)"), std::string::npos) << report.dump(1);
		}
		fs::remove_all(root);
	}
}
