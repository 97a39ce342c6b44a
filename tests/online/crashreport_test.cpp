// The crash-report layer: a child process that crashes (a signal, a stack overflow, a null dereference,
// an exception nothing catches) leaves one whole report with the tags, contexts and breadcrumbs it had,
// what the game noted, a stack that names the crashing function and its log beside it; handled events are
// written at once.
#include "lib/online/crashreport.h"
#include "lib/sdl/vxthreads.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <sys/resource.h>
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
			const std::string name = entry.path().filename().string();
			if (name.rfind(prefix, 0) != 0 || entry.path().extension() != ".json")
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

// The crashing functions, kept out of line so that they stand in the stack under their own names.
volatile bool keepRecursing = true;
int *volatile nowhere = nullptr;

__attribute__((noinline)) int vxTestOverflowTheStack(int depth)
{
	volatile char frame[2048];
	frame[0] = static_cast<char>(depth);
	if (keepRecursing)
		return vxTestOverflowTheStack(depth + 1) + frame[0];
	return frame[0];
}

// The overflow on a thread the game starts, which has a signal stack of its own.
void vxTestOverflowAWorkersStack()
{
	VX_THREAD *worker = vxCreateThread([](void *) { return vxTestOverflowTheStack(0); }, nullptr, "overflow");
	vxJoinThread(worker);
}

// The overflow on a thread a library starts for itself (here the C++ runtime's): the game never sees it begin.
void vxTestOverflowAForeignThreadsStack()
{
	std::thread([] { vxTestOverflowTheStack(0); }).join();
}

__attribute__((noinline)) void vxTestDereferenceNull()
{
	*nowhere = 1;
}

__attribute__((noinline)) void vxTestThrowUncaught()
{
	throw std::runtime_error("nobody catches this");
}

// A catch-all that rethrows, on a thread of its own: nothing above it catches, so the exception ends the process
// through std::terminate after the thrower's frames are gone.
void vxTestRethrowToTheEnd()
{
	std::thread(
	    []
	    {
		    try
		    {
			    vxTestThrowUncaught();
		    }
		    catch (...)
		    {
			    throw;
		    }
	    })
	    .join();
}

// std::terminate with no exception in flight, after a caught one: the caught one's frames are not this crash's.
__attribute__((noinline)) void vxTestTerminateAfterACaughtThrow()
{
	try
	{
		vxTestThrowUncaught();
	}
	catch (const std::exception &)
	{
	}
	std::terminate();
}

bool namesFunction(const nlohmann::json &stack, const std::string &name)
{
	if (!stack.is_array())
		return false;
	for (const nlohmann::json &frame : stack)
		if (frame.is_object() && frame.value("function", "").find(name) != std::string::npos)
			return true;
	return false;
}
} // namespace

TEST(CrashReport, EachWayToDieLeavesOneWholeReportNamingTheCrashingFunction)
{
	struct Case
	{
		const char *name;
		void (*crash)();
		int signal;
		const char *function;
		const char *stackField;
	};
	const Case cases[] = {
	    {"stack overflow", [] { vxTestOverflowTheStack(0); }, SIGSEGV, "vxTestOverflowTheStack", "stack"},
	    {"stack overflow on a worker", vxTestOverflowAWorkersStack, SIGSEGV, "vxTestOverflowTheStack", "stack"},
	    {"stack overflow on a library's thread", vxTestOverflowAForeignThreadsStack, SIGSEGV, "vxTestOverflowTheStack",
	     "stack"},
	    {"null dereference", vxTestDereferenceNull, SIGSEGV, "vxTestDereferenceNull", "stack"},
	    {"uncaught exception", vxTestRethrowToTheEnd, SIGABRT, "vxTestThrowUncaught", "thrownFrom"},
	    {"std::terminate", vxTestTerminateAfterACaughtThrow, SIGABRT, "vxTestTerminateAfterACaughtThrow", "stack"},
	};
	for (const Case &c : cases)
	{
		ReportDir dir;
		const std::string logFile = dir.path + "/logs/run.log";
		std::filesystem::create_directories(dir.path + "/logs");
		std::ofstream(logFile) << "info |12:00:00: the last line before the crash\n";
		pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0)
		{
			// A small stack overflows quickly; no core file is left behind.
			const rlimit stack{1 << 20, 1 << 20}, core{0, 0};
			setrlimit(RLIMIT_STACK, &stack);
			setrlimit(RLIMIT_CORE, &core);
			if (!crashreport::init(dir.options()))
				_exit(3);
			c.crash();
			_exit(4); // not reached
		}
		int status = 0;
		ASSERT_EQ(waitpid(child, &status, 0), child);
		ASSERT_TRUE(WIFSIGNALED(status)) << c.name << ": exit " << WEXITSTATUS(status);
		EXPECT_EQ(WTERMSIG(status), c.signal) << c.name;
		// One report, whole: no part file is left, and the log was copied beside it.
		size_t files = 0;
		for (const auto &entry : std::filesystem::directory_iterator(dir.path + "/.crash-db"))
		{
			++files;
			EXPECT_TRUE(entry.path().extension() == ".json" || entry.path().extension() == ".log")
			    << entry.path();
		}
		EXPECT_EQ(files, 2u) << c.name;
		auto reports = dir.reports("crash-");
		ASSERT_EQ(reports.size(), 1u) << c.name;
		const nlohmann::json &report = reports[0];
		ASSERT_TRUE(report.is_object()) << c.name << ": unreadable report";
		EXPECT_TRUE(namesFunction(report[c.stackField], c.function)) << c.name << ": " << report.dump(1);
		EXPECT_EQ(report["signal"], c.signal);
		EXPECT_GT(report.value("time", 0LL), 1700000000LL);
		EXPECT_EQ(report.value("timeUtc", "").size(), 20u) << report.value("timeUtc", "");
		if (c.signal == SIGABRT)
		{
			const bool thrown = std::string(c.stackField) == "thrownFrom";
			EXPECT_NE(report.value("exception", "").find(thrown ? "std::runtime_error: nobody catches this"
			                                                    : "without an active exception"),
			          std::string::npos)
			    << report.value("exception", "");
			EXPECT_EQ(report.contains("thrownFrom"), thrown) << c.name;
		}
		std::ifstream copied(dir.path + "/.crash-db/" + report.value("log", "none"));
		std::stringstream text;
		text << copied.rdbuf();
		EXPECT_NE(text.str().find("the last line before the crash"), std::string::npos) << c.name;
	}
}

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
