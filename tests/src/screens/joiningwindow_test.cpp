// The joining screen in a real window: the program started with a join address shows the status form over the
// title screen while a host that accepted the connection stays silent, and the time-out failure after it.
// Frames are read back as PNGs in the configuration folder.
#include <gtest/gtest.h>

#include "lib/ivis_opengl/screen.h"
#include "lib/sdl/vxthreads.h"
#include "lib/widget/editbox.h"
#include "lib/widget/screen.h"
#include "lib/widget/verifyprompt.h"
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
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace joiningwindowtest
{
using namespace std::chrono_literals;
using namespace windowdriver;

namespace
{
uint16_t silentPort = 0;

std::shared_ptr<VxJoiningGameScreen_HandlerRoot> joinRoot()
{
	auto screen = currentJoiningScreen();
	return screen ? std::dynamic_pointer_cast<VxJoiningGameScreen_HandlerRoot>(screen->psForm) : nullptr;
}

std::string statusText()
{
	auto root = joinRoot();
	return root && root->status() ? root->status()->statusDescription->getString().toStdString() : std::string();
}

void driver()
{
	CHECK_OR_EXIT(waitFor(
	                  []
	                  {
		                  return joinRoot() &&
		                         joinRoot()->state() == JoiningState::AwaitingInitialNetcodeHandshakeAck &&
		                         widgIsRegisteredOverlayScreen(currentJoiningScreen());
	                  },
	                  60s),
	              10);
	CHECK_OR_EXIT(onMain([] { return statusText(); }) == "Establishing connection with host", 11);
	screenshot(configDir, "joining-connecting");
	// The silent host: the handshake time-out of 10 s ends the attempt on the only address.
	CHECK_OR_EXIT(waitFor([] { return joinRoot()->state() == JoiningState::Failure; }, 30s), 12);
	const std::string failure = onMain([] { return joinRoot()->lastFailureText().toUtf8(); });
	CHECK_OR_EXIT(failure.find("Host did not respond before timeout") != std::string::npos, 13);
	CHECK_OR_EXIT(
	    failure.find("Failed at: [NetcodeHandshake] - Establishing connection handshake") != std::string::npos, 14);
	CHECK_OR_EXIT(onMain([] { return joinRoot()->status()->titleLabel->getString(); }) == "Unable to Join Game", 15);
	CHECK_OR_EXIT(onMain([] { return joinRoot()->status()->cancelButton->getString(); }) == "Close", 16);
	screenshot(configDir, "joining-timeout");
	// Escape ends the attempt and removes the screen.
	tapKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	CHECK_OR_EXIT(waitFor([] { return currentJoiningScreen() == nullptr; }, 60s), 17);
	SDL_Event quit{};
	quit.type = SDL_EVENT_QUIT;
	SDL_PushEvent(&quit);
}
// A lobby join of a game the lobby no longer lists: the lobby's answer is the failure the form shows.
void lobbyDriver()
{
	CHECK_OR_EXIT(waitFor(
	                  []
	                  {
		                  return joinRoot() && joinRoot()->state() == JoiningState::Failure &&
		                         widgIsRegisteredOverlayScreen(currentJoiningScreen());
	                  },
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

// A lobby that demands a picture challenge first: the prompt shows, the typed answer goes back and the join goes on
// to the host the lobby then names (one that stays silent).
void challengeDriver()
{
	CHECK_OR_EXIT(waitFor(
	                  []
	                  {
		                  return joinRoot() && joinRoot()->state() == JoiningState::NeedsLobbyErrorResolve &&
		                         widgIsRegisteredOverlayScreen(currentJoiningScreen());
	                  },
	                  60s),
	              30);
	CHECK_OR_EXIT(onMain([] { return statusText(); }) == "The host has requested additional verification", 31);
	const auto prompt = onMain(
	    []() -> std::shared_ptr<VxVerifyPrompt::CaptchaPromptWidget>
	    {
		    const auto &wrapper = joinRoot()->status()->resolvableErrorWidget;
		    if (!wrapper || wrapper->children().empty())
			    return nullptr;
		    return std::dynamic_pointer_cast<VxVerifyPrompt::CaptchaPromptWidget>(wrapper->children().front());
	    });
	CHECK_OR_EXIT(prompt != nullptr, 32);
	screenshot(configDir, "joining-lobby-challenge");
	const auto [bx, by] = onMain(
	    [prompt] { return std::make_pair(prompt->entry().absolutePosX() + 5, prompt->entry().absolutePosY() + 5); });
	clickAt(bx, by);
	typeText("v3x9");
	screenshot(configDir, "joining-lobby-challenge-typed");
	tapKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
	CHECK_OR_EXIT(waitFor([prompt] { return prompt->isSubmitted(); }, 60s), 33);
	CHECK_OR_EXIT(waitFor([] { return joinRoot()->state() == JoiningState::AwaitingInitialNetcodeHandshakeAck; }, 60s),
	              34);
	CHECK_OR_EXIT(onMain([] { return statusText(); }) == "Establishing connection with host", 35);
	screenshot(configDir, "joining-lobby-challenge-answered");
	SDL_Event quit{};
	quit.type = SDL_EVENT_QUIT;
	SDL_PushEvent(&quit);
}

// Runs the program with one extra argument in a fresh process of this binary, driven by the named driver, trusting
// the test lobby's authority when the test trusts one; returns its exit code.
int runProgram(const std::string &argument, const char *driverName)
{
	std::vector<std::pair<std::string, std::string>> environment = {
	    {"VX_JOINING_CONFIG", configDir}, {"VX_JOINING_DRIVER", driverName}, {"VX_JOINING_ARGUMENT", argument}};
	if (const char *trusted = getenv(trustedTestAuthorityVariable()))
		environment.emplace_back(trustedTestAuthorityVariable(), trusted);
	const pid_t pid = startSessionProcess("JoiningWindowSession.DISABLED_Run", environment, configDir + "/session.txt");
	return waitChild(pid, 150);
}

// The program of one session; started only by the tests below.
TEST(JoiningWindowSession, DISABLED_Run)
{
	const char *config = getenv("VX_JOINING_CONFIG");
	const char *name = getenv("VX_JOINING_DRIVER");
	const char *argument = getenv("VX_JOINING_ARGUMENT");
	ASSERT_TRUE(config && name && argument);
	configDir = config;
	const std::string driverName = name;
	void (*drive)() = driverName == "lobby" ? lobbyDriver : driverName == "challenge" ? challengeDriver : driver;
	runProgramWithDriver(drive, {argument});
}

// A test lobby this machine's program trusts.
struct TrustedLobby
{
	TestCertificateAuthority authority;
	TestLobbyServer lobby{authority};
	bool start()
	{
		if (!authority.ok() || !lobby.ok())
			return false;
		trustTestAuthority(authority);
		return true;
	}
};

// A fresh configuration folder (with a "shots" folder) in the test's own folder, whose settings name the lobby, if
// one is given.
bool makeConfigDir(const SessionFolder &folder, const std::string &lobbyAddress = std::string())
{
	if (folder.path().empty())
		return false;
	configDir = folder.path() + "/config";
	std::filesystem::create_directories(configDir + "/shots");
	if (!lobbyAddress.empty())
		std::ofstream(configDir + "/config") << "[General]\nlobbyserver=" << lobbyAddress << "\n";
	return true;
}

// A "host" on loopback that accepts connections and never says a word; -1 when it cannot listen.
int silentHost(uint16_t &port)
{
	const int listener = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in addr = {};
	addr.sin_family = AF_INET;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t len = sizeof(addr);
	if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 ||
	    listen(listener, 4) != 0 || getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
	{
		if (listener >= 0)
			close(listener);
		return -1;
	}
	port = ntohs(addr.sin_port);
	return listener;
}
} // namespace

TEST(JoiningWindow, ALobbyGameThatIsGoneShowsTheLobbysMessage)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	TrustedLobby trusted;
	ASSERT_TRUE(trusted.start());
	TestLobbyServer &lobby = trusted.lobby;
	const SessionFolder folder("vxjoinlobby");
	ASSERT_TRUE(makeConfigDir(folder, lobby.address()));
	EXPECT_EQ(runProgram("--lobbyjoin=gone-game", "lobby"), 0);
	EXPECT_TRUE(std::filesystem::exists(configDir + "/shots/joining-lobby-game-gone.png"));
	size_t asked = 0;
	for (const auto &request : lobby.received())
		asked += request.path == "/api/v1/game/gone-game/request-join";
	EXPECT_EQ(asked, 1u); // the IPv4 one; the IPv6 one never reaches 127.0.0.1
}

TEST(JoiningWindow, ALobbyChallengeIsAnsweredAndTheJoinGoesOn)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	TrustedLobby trusted;
	ASSERT_TRUE(trusted.start());
	TestLobbyServer &lobby = trusted.lobby;
	// A 96x32 chequered PNG.
	const char *picture = "iVBORw0KGgoAAAANSUhEUgAAAGAAAAAgCAIAAABiouoDAAAAWklEQVR42u3YQQ0AIAwDwMmZCMQiByXowMCCgO2SPvu6"
	                      "V9O4Z5XJ3GWm9QMQIECA"
	                      "AAEC1BYIxL8PCBAgQIAAAeoLBMKSBgQIECBAgPxBhqIlDQgQIECAAI3qPyzTHQCMA0sxAAAAAElFTkSuQmCC";
	lobby.challenge = {
	    {"type", "captcha"}, {"token", "T7"}, {"data", {{"image", {{"data", picture}, {"type", "png"}}}}}};
	// The host the lobby names once the challenge is answered stays silent.
	uint16_t hostPort = 0;
	const int listener = silentHost(hostPort);
	ASSERT_GE(listener, 0);
	TestLobbyServer::Game game;
	game.listing = {{"name", "Riddle"}};
	game.connections = nlohmann::json::array({{{"type", "tcp:ip4"}, {"host", "127.0.0.1"}, {"port", hostPort}}});
	game.joinToken = "riddle-token";
	game.demandChallenge = true;
	lobby.addGame("riddle", game);

	const SessionFolder folder("vxjoinriddle");
	ASSERT_TRUE(makeConfigDir(folder, lobby.address()));
	EXPECT_EQ(runProgram("--lobbyjoin=riddle", "challenge"), 0);
	close(listener);
	for (const char *shot :
	     {"joining-lobby-challenge", "joining-lobby-challenge-typed", "joining-lobby-challenge-answered"})
		EXPECT_TRUE(std::filesystem::exists(configDir + "/shots/" + shot + ".png")) << shot;
	std::vector<nlohmann::json> asked;
	for (const auto &request : lobby.received())
		if (request.path == "/api/v1/game/riddle/request-join")
			asked.push_back(nlohmann::json::parse(request.body, nullptr, false));
	ASSERT_EQ(asked.size(), 2u);
	EXPECT_FALSE(asked[0].contains("captcha"));
	EXPECT_EQ(asked[1]["captcha"], (nlohmann::json{{"token", "T7"}, {"response", {{"result", "v3x9"}}}}));
}

TEST(JoiningWindow, TheStatusFormShowsTheAttemptAndItsTimeout)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	const SessionFolder folder("vxjoinwin");
	ASSERT_TRUE(makeConfigDir(folder));
	const int listener = silentHost(silentPort);
	ASSERT_GE(listener, 0);

	const int code = runProgram("--join=127.0.0.1:" + std::to_string(silentPort), "status");
	close(listener);
	EXPECT_EQ(code, 0);
	EXPECT_TRUE(std::filesystem::exists(configDir + "/shots/joining-connecting.png"));
	EXPECT_TRUE(std::filesystem::exists(configDir + "/shots/joining-timeout.png"));
}
} // namespace joiningwindowtest
