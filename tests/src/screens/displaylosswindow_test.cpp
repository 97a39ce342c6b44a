// A windowed program whose X server goes away: it ends at once with an error code, instead of tearing itself down
// from inside the window system library (which corrupted the heap or hung until killed).
#include <gtest/gtest.h>

#include "src/titleui/frontend.h"
#include "tests/src/screens/lobbywindow.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace displaylosswindowtest
{
using namespace lobbywindow;

namespace
{
// Starts a virtual X server of the test's own on a free display number; its pid, or -1.
pid_t startXServer(int &display)
{
	for (display = 170; display < 200; ++display)
	{
		struct stat st;
		if (stat(("/tmp/.X" + std::to_string(display) + "-lock").c_str(), &st) == 0)
			continue;
		const pid_t pid = fork();
		if (pid == 0)
		{
			const int null = open("/dev/null", O_WRONLY);
			dup2(null, STDOUT_FILENO);
			dup2(null, STDERR_FILENO);
			close_range(3, ~0U, 0);
			const std::string name = ":" + std::to_string(display);
			execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr);
			_exit(96);
		}
		for (int i = 0; i < 100; ++i)
		{
			if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)))
				return pid;
			int status = 0;
			if (waitpid(pid, &status, WNOHANG) == pid)
				break; // that number was taken after all
			std::this_thread::sleep_for(50ms);
		}
	}
	return -1;
}
} // namespace

// The program of the session; started only by the test below.
TEST(DisplayLossWindowSession, DISABLED_Run)
{
	const char *dir = getenv("VX_DISPLAYLOSS_CONFIG");
	ASSERT_TRUE(dir);
	configDir = dir;
	runProgramWithDriver(
	    []
	    {
		    CHECK_OR_EXIT(waitFor([] { return menuShown(MAINMENU, FRONTEND_MULTIPLAYER); }, 60s), 10);
		    std::ofstream(configDir + "/../up") << "1";
		    // The test takes the X server away; the program must have ended long before this.
		    std::this_thread::sleep_for(60s);
		    _exit(11);
	    });
}

TEST(DisplayLossWindow, TheProgramEndsWhenItsDisplayGoesAway)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	const SessionFolder folder("vxdisplayloss");
	ASSERT_FALSE(folder.path().empty());
	int display = 0;
	const pid_t server = startXServer(display);
	if (server < 0)
		GTEST_SKIP() << "no virtual X server could be started";
	const std::string dir = folder.path() + "/config";
	std::filesystem::create_directories(dir);
	const std::string log = folder.path() + "/session.txt";
	const pid_t pid = startSessionProcess("DisplayLossWindowSession.DISABLED_Run",
	                                      {{"VX_DISPLAYLOSS_CONFIG", dir}, {"DISPLAY", ":" + std::to_string(display)}},
	                                      log);
	for (int i = 0; i < 1200 && !std::filesystem::exists(folder.path() + "/up"); ++i)
		std::this_thread::sleep_for(50ms);
	const bool up = std::filesystem::exists(folder.path() + "/up");
	kill(server, SIGTERM);
	waitChild(server, 10);
	const int code = waitChild(pid, 20);
	std::ifstream in(log);
	const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	ASSERT_TRUE(up) << "the title screen never showed\n" << output;
	EXPECT_EQ(code, 1) << output;
	EXPECT_NE(output.find("The display connection was lost"), std::string::npos) << output;
}
} // namespace displaylosswindowtest
