// Desktop openers: arguments reach the opener intact and as one argument each, never through a shell.
#include "lib/framework/platformglue.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Fake xdg-open and dbus-send on PATH that record their arguments, one per line.
class PlatformGlue : public ::testing::Test
{
protected:
	// PATH is replaced, not extended, so nothing but the two fakes can be found by name. They
	// still run, because they name /bin/sh in full and use just echo and printf, which common
	// shells have built in.
	void SetUp() override
	{
		dir = fs::temp_directory_path() / ("vx-glue-" + std::to_string(::getpid()));
		fs::create_directories(dir);
		log = dir / "args.log";
		writeScript("xdg-open", 0);
		writeScript("dbus-send", 1); // no file manager offers ShowItems
		oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
		setenv("PATH", dir.c_str(), 1);
		// The fakes are child processes and learn the log's path through the environment.
		setenv("VX_FAKE_LOG", log.c_str(), 1);
	}
	void TearDown() override
	{
		setenv("PATH", oldPath.c_str(), 1);
		fs::remove_all(dir);
	}
	void writeScript(const std::string &name, int status)
	{
		const fs::path p = dir / name;
		// The temporary stream is closed when this statement ends, so the script is complete
		// before it is made executable and run. Opening truncates, so a test can write a script
		// again to change its exit status.
		std::ofstream(p) << "#!/bin/sh\necho \"" << name << "\" >> \"$VX_FAKE_LOG\"\n"
		                 << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$VX_FAKE_LOG\"; done\nexit " << status
		                 << "\n";
		fs::permissions(p, fs::perms::owner_all);
	}
	// Reading also removes the log, so each call returns just the calls made since the last one.
	// If no fake ran there is no file, and the result is an empty string.
	std::string recorded()
	{
		std::ifstream in(log);
		std::stringstream ss;
		ss << in.rdbuf();
		fs::remove(log);
		return ss.str();
	}

	fs::path dir, log;
	std::string oldPath;
};
} // namespace

TEST_F(PlatformGlue, LinksAndFoldersAreOneArgumentEach)
{
	// A shell would split this at the space and the semicolon and run touch; passed as one
	// argument it comes back on one log line.
	const std::string hostile = "https://example.invalid/a b;$(touch pwned)`id`&x=1";
	EXPECT_TRUE(cocoaOpenURL(hostile.c_str()));
	EXPECT_EQ(recorded(), "xdg-open\n" + hostile + "\n");
	EXPECT_FALSE(fs::exists("pwned"));

	EXPECT_TRUE(cocoaOpenFolder("/tmp/my games"));
	EXPECT_EQ(recorded(), "xdg-open\n/tmp/my games\n");
	// A leading dash would read as an option, so the folder is expected under an equivalent path
	// that starts with "./".
	EXPECT_TRUE(cocoaOpenFolder("-folder"));
	EXPECT_EQ(recorded(), "xdg-open\n./-folder\n");

	// Refused without calling anything.
	EXPECT_FALSE(cocoaOpenURL("--help"));
	EXPECT_FALSE(cocoaOpenFolder(nullptr));
	EXPECT_FALSE(cocoaSelectFileInFinder(nullptr));
	// The byte 0xFF never occurs in UTF-8, so this name is not valid text for a file URI.
	EXPECT_FALSE(cocoaSelectFileInFinder("/tmp/bad\xFF.txt"));
	EXPECT_EQ(recorded(), "");
}

TEST_F(PlatformGlue, RevealingAFileFallsBackToItsFolder)
{
	// The comma must arrive as %2C because dbus-send separates array items with commas; the space
	// becomes %20. The fake dbus-send exits with 1, so the call to xdg-open with the parent folder
	// follows.
	EXPECT_TRUE(cocoaSelectFileInFinder("/tmp/logs/run,1 .log"));
	EXPECT_EQ(recorded(), "dbus-send\n--session\n--print-reply\n--dest=org.freedesktop.FileManager1\n"
	                      "/org/freedesktop/FileManager1\norg.freedesktop.FileManager1.ShowItems\n"
	                      "array:string:file:///tmp/logs/run%2C1%20.log\nstring:\n"
	                      "xdg-open\n/tmp/logs\n");

	// The crash reports of this program are its run logs.
	ASSERT_NE(PHYSFS_init(nullptr), 0);
	ASSERT_NE(PHYSFS_setWriteDir(dir.c_str()), 0);
	EXPECT_TRUE(cocoaOpenUserCrashReportFolder());
	PHYSFS_deinit();
	EXPECT_EQ(recorded(), "xdg-open\n" + (dir / "logs").string() + "\n");

	// With exit status 0 the reveal counts as done, and the folder must not be opened as well.
	writeScript("dbus-send", 0);
	EXPECT_TRUE(cocoaSelectFileInFinder("/tmp/x.log"));
	EXPECT_EQ(recorded().find("xdg-open"), std::string::npos);
}

TEST_F(PlatformGlue, FailuresAndMissingCounterparts)
{
	// First the opener runs but reports failure, then PATH holds no opener at all; both must come
	// back as false.
	writeScript("xdg-open", 4);
	EXPECT_FALSE(cocoaOpenURL("https://example.invalid/"));
	setenv("PATH", "/nonexistent", 1);
	EXPECT_FALSE(cocoaOpenURL("https://example.invalid/"));
	EXPECT_FALSE(cocoaOpenUserCrashReportFolder()); // no configuration directory yet
	EXPECT_FALSE(cocoaSetFileQuarantineAttribute("/tmp/file"));
	EXPECT_FALSE(cocoaTransformToBackgroundApplication());
	EXPECT_FALSE(cocoaIsOperatingSystemAtLeastVersion(13, 0));
}
