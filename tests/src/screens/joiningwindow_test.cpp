// The joining screen in a real window: the program started with a join address shows the status form over the
// title screen while a host that accepted the connection stays silent, and the time-out failure after it.
// Frames are read back as PNGs in the configuration folder.
#include <gtest/gtest.h>

#include "lib/ivis_opengl/screen.h"
#include "lib/sdl/vxthreads.h"
#include "lib/widget/screen.h"
#include "src/main/startup.h"
#include "src/screens/joiningscreen/joinflow.h"
#include "src/screens/joiningscreen/joiningscreen.h"
#include "src/screens/joiningscreen/joiningwidgets.h"
#include "tests/netplay/loopback.h"
#include "tests/online/testlobby.h"
#include "tests/src/screens/windowdriver.h"

#include <SDL3/SDL.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

namespace
{
using namespace std::chrono_literals;
using namespace windowdriver;

uint16_t silentPort = 0;

std::shared_ptr<VxJoiningGameScreen_HandlerRoot> joinRoot()
{
	auto screen = currentJoiningScreen();
	return screen ? std::dynamic_pointer_cast<VxJoiningGameScreen_HandlerRoot>(screen->psForm) : nullptr;
}

std::string statusText()
{
	auto root = joinRoot();
	return root && root->status() ? root->status()->statusDescription->getString() : std::string();
}

void driver()
{
	CHECK_OR_EXIT(waitFor([] { return joinRoot() && joinRoot()->state() == JoiningState::AwaitingInitialNetcodeHandshakeAck &&
	                                  widgIsRegisteredOverlayScreen(currentJoiningScreen()); },
	                      60s),
	              10);
	CHECK_OR_EXIT(onMain([] { return statusText(); }) == "Establishing connection with host", 11);
	screenshot(configDir, "joining-connecting");
	// The silent host: the handshake time-out of 10 s ends the attempt on the only address.
	CHECK_OR_EXIT(waitFor([] { return joinRoot()->state() == JoiningState::Failure; }, 30s), 12);
	const std::string failure = onMain([] { return joinRoot()->lastFailureText().toUtf8(); });
	CHECK_OR_EXIT(failure.find("Host did not respond before timeout") != std::string::npos, 13);
	CHECK_OR_EXIT(failure.find("Failed at: [NetcodeHandshake] - Establishing connection handshake") != std::string::npos,
	              14);
	CHECK_OR_EXIT(onMain([] { return joinRoot()->status()->titleLabel->getString(); }) == "Unable to Join Game", 15);
	CHECK_OR_EXIT(onMain([] { return joinRoot()->status()->cancelButton->getString(); }) == "Close", 16);
	screenshot(configDir, "joining-timeout");
	// Escape ends the attempt and removes the screen.
	SDL_Event key{};
	key.type = SDL_EVENT_KEY_DOWN;
	key.key.key = SDLK_ESCAPE;
	key.key.scancode = SDL_SCANCODE_ESCAPE;
	key.key.down = true;
	SDL_PushEvent(&key);
	key.type = SDL_EVENT_KEY_UP;
	key.key.down = false;
	SDL_PushEvent(&key);
	CHECK_OR_EXIT(waitFor([] { return currentJoiningScreen() == nullptr; }, 10s), 17);
	SDL_Event quit{};
	quit.type = SDL_EVENT_QUIT;
	SDL_PushEvent(&quit);
}
// A lobby join of a game the lobby no longer lists: the lobby's answer is the failure the form shows.
void lobbyDriver()
{
	CHECK_OR_EXIT(waitFor([] { return joinRoot() && joinRoot()->state() == JoiningState::Failure &&
	                                  widgIsRegisteredOverlayScreen(currentJoiningScreen()); },
	                      60s),
	              20);
	const std::string failure = onMain([] { return joinRoot()->lastFailureText().toUtf8(); });
	// The IPv6 request cannot reach a lobby on 127.0.0.1: its failure stands beside the lobby's answer.
	CHECK_OR_EXIT(failure.rfind("[ip4] GAME_NOT_FOUND: Game not found in lobby.", 0) == 0, 21);
	CHECK_OR_EXIT(failure.find("\n[ip6] ") != std::string::npos, 23);
	CHECK_OR_EXIT(onMain([] { return joinRoot()->status()->titleLabel->getString(); }) == "Unable to Join Game", 22);
	// Let the form settle before the frame is read back.
	std::this_thread::sleep_for(1s);
	screenshot(configDir, "joining-lobby-game-gone");
	SDL_Event quit{};
	quit.type = SDL_EVENT_QUIT;
	SDL_PushEvent(&quit);
}

int runProgram(const std::vector<std::string> &extra, void (*drive)())
{
	const pid_t pid = fork();
	if (pid == 0)
	{
		std::thread(
		    [drive]
		    {
			    drive();
			    std::this_thread::sleep_for(60s);
			    fprintf(stderr, "the program did not end\n");
			    _exit(92);
		    })
		    .detach();
		std::vector<std::string> args = {"vexmoor", "--configdir=" + configDir, "--resolution=800x600",
		                                 "--gfxbackend=opengl", "--nosound"};
		args.insert(args.end(), extra.begin(), extra.end());
		std::vector<char *> argv;
		for (auto &a : args)
			argv.push_back(a.data());
		argv.push_back(nullptr);
		_exit(realmain(int(args.size()), argv.data()));
	}
	return waitChild(pid, 150);
}
} // namespace

TEST(JoiningWindow, ALobbyGameThatIsGoneShowsTheLobbysMessage)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	TestCertificateAuthority authority;
	ASSERT_TRUE(authority.ok());
	TestLobbyServer lobby(authority);
	ASSERT_TRUE(lobby.ok());
	trustTestAuthority(authority);
	std::string pattern = (std::filesystem::temp_directory_path() / "vxjoinlobbyXXXXXX").string();
	ASSERT_NE(mkdtemp(pattern.data()), nullptr);
	configDir = pattern + "/config";
	std::filesystem::create_directories(configDir + "/shots");
	std::ofstream(configDir + "/config") << "[General]\nlobbyserver=" << lobby.address() << "\n";
	EXPECT_EQ(runProgram({"--lobbyjoin=gone-game"}, lobbyDriver), 0);
	EXPECT_TRUE(std::filesystem::exists(configDir + "/shots/joining-lobby-game-gone.png"));
	size_t asked = 0;
	for (const auto &request : lobby.received())
		asked += request.path == "/api/v1/game/gone-game/request-join";
	EXPECT_EQ(asked, 1u); // the IPv4 one; the IPv6 one never reaches 127.0.0.1
	std::ofstream(std::filesystem::temp_directory_path() / "vx-joiningwindow-lobby-last.txt") << configDir << "\n";
}

TEST(JoiningWindow, TheStatusFormShowsTheAttemptAndItsTimeout)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	std::string pattern = (std::filesystem::temp_directory_path() / "vxjoinwinXXXXXX").string();
	ASSERT_NE(mkdtemp(pattern.data()), nullptr);
	configDir = pattern + "/config";
	std::filesystem::create_directories(configDir + "/shots");

	// A "host" that accepts connections and never says a word.
	const int listener = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in addr = {};
	addr.sin_family = AF_INET;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
	ASSERT_EQ(listen(listener, 4), 0);
	socklen_t len = sizeof(addr);
	getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
	silentPort = ntohs(addr.sin_port);

	const int code = runProgram({"--join=127.0.0.1:" + std::to_string(silentPort)}, driver);
	close(listener);
	EXPECT_EQ(code, 0);
	EXPECT_TRUE(std::filesystem::exists(configDir + "/shots/joining-connecting.png"));
	EXPECT_TRUE(std::filesystem::exists(configDir + "/shots/joining-timeout.png"));
	std::ofstream(std::filesystem::temp_directory_path() / "vx-joiningwindow-last.txt") << configDir << "\n";
}
