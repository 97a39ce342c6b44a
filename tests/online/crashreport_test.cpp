// The crash-report layer: a child process that crashes leaves one report with the tags, contexts and
// breadcrumbs it had; handled events are written at once.
#include "lib/online/crashreport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct ReportDir
{
	ReportDir()
	{
		char pattern[] = "/tmp/vx-crashdb-XXXXXX";
		path = mkdtemp(pattern);
	}
	~ReportDir() { std::filesystem::remove_all(path); }
	std::vector<nlohmann::json> reports(const char *prefix, const std::string &folder = "/.crash-db") const
	{
		std::vector<nlohmann::json> found;
		for (const auto &entry : std::filesystem::directory_iterator(path + folder))
		{
			if (entry.path().filename().string().rfind(prefix, 0) != 0)
				continue;
			std::ifstream in(entry.path());
			found.push_back(nlohmann::json::parse(in, nullptr, false));
		}
		return found;
	}
	crashreport::Options options() const
	{
		crashreport::Options o;
		o.databasePath = path + "/.crash-db";
		o.attachmentPath = path + "/logs/run.log";
		o.release = "vexmoor@test";
		o.environment = "release";
		o.maxBreadcrumbs = 3;
		return o;
	}
	std::string path;
};
} // namespace

TEST(CrashReport, ACrashInAChildProcessWritesItsReport)
{
	ReportDir dir;
	for (int signal : {SIGSEGV, SIGABRT})
	{
		// The abort is raised after the reports were moved to a configuration folder given later.
		const bool moved = signal == SIGABRT;
		const std::string folder = moved ? "/conf/.crash-db" : "/.crash-db";
		const std::string logFile = dir.path + (moved ? "/conf/logs/run.log" : "/logs/run.log");
		pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0)
		{
			if (!crashreport::init(dir.options()))
				_exit(3);
			if (moved && !crashreport::moveTo(dir.path + folder, logFile))
				_exit(5);
			crashreport::setTag("vx.gfx_backend", "opengl");
			crashreport::setContext("vx.gfx", {{"renderer", "llvmpipe"}});
			for (int i = 0; i < 5; ++i)
				crashreport::addBreadcrumb({{"category", "screen"}, {"message", "step " + std::to_string(i)}});
			raise(signal);
			_exit(4); // not reached
		}
		int status = 0;
		ASSERT_EQ(waitpid(child, &status, 0), child);
		ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
		EXPECT_EQ(WTERMSIG(status), signal); // the signal still ends the process
		auto reports = dir.reports("crash-", folder);
		ASSERT_EQ(reports.size(), 1u);
		const nlohmann::json &report = reports[0];
		ASSERT_TRUE(report.is_object()) << "unreadable report";
		EXPECT_EQ(report["signal"], signal);
		EXPECT_EQ(report["state"]["tags"]["vx.gfx_backend"], "opengl");
		EXPECT_EQ(report["state"]["contexts"]["vx.gfx"]["renderer"], "llvmpipe");
		EXPECT_EQ(report["state"]["attachments"][0], logFile);
		ASSERT_EQ(report["state"]["breadcrumbs"].size(), 3u); // the newest within the limit
		EXPECT_EQ(report["state"]["breadcrumbs"][2]["message"], "step 4");
		std::filesystem::remove_all(dir.path + folder);
	}
}

TEST(CrashReport, HandledEventsAreWrittenOnlyWhileRunning)
{
	ReportDir dir;
	EXPECT_FALSE(crashreport::captureEvent("t", "v", nlohmann::json::object()));
	EXPECT_FALSE(crashreport::moveTo(dir.path + "/elsewhere", dir.path + "/run.log"));
	ASSERT_TRUE(crashreport::init(dir.options()));
	EXPECT_TRUE(crashreport::running());
	crashreport::setTag("vx.terrain_quality", "2");
	EXPECT_TRUE(crashreport::captureEvent("crashHandlingProviderTestCrash", "testexception",
	                                      {{"type", "generic"}, {"handled", true}}));
	crashreport::close();
	EXPECT_FALSE(crashreport::running());
	auto events = dir.reports("event-");
	ASSERT_EQ(events.size(), 1u);
	EXPECT_EQ(events[0]["exception"]["value"], "testexception");
	EXPECT_EQ(events[0]["exception"]["mechanism"]["handled"], true);
	EXPECT_EQ(events[0]["state"]["tags"]["vx.terrain_quality"], "2");
	EXPECT_TRUE(dir.reports("crash-").empty());
}
