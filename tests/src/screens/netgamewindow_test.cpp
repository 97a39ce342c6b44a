// A networked game played between two windows: each program is started the way a player starts it, the host at
// one window size and the joiner at the other; both type their names into the lobby, the joiner finds the host by
// its address through the Multi Player menus and chats, both ready, and in the game each moves its truck with the
// mouse and sees the other's move; then the joiner quits through the in-game menu and the host is told.
// Each program is a fresh run of this test binary; frames are read back as PNGs in its configuration folder, and
// an error or assertion line in either program's log fails the test.
#include <gtest/gtest.h>

#include "lib/ivis_opengl/piestate.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "src/comms/console.h"
#include "src/droid/orderdef.h"
#include "src/hci/ingameop.h"
#include "src/hci/worldmouse.h"
#include "src/objects/gamemode.h"
#include "src/map/mapgrid.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "src/screens/lobbyscreen/chatbox.h"
#include "tests/netplay/loopback.h"
#include "tests/src/hci/playdriver.h"
#include "tests/src/screens/lobbywindow.h"

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

namespace netgamewindowtest
{
using namespace lobbywindow;

namespace
{
struct Size
{
	int width, height;
};

std::string readFile(const std::string &path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

// Replaces the name in the lobby's name field by typing, as a player does: the field is clicked, emptied with
// the backspace key, the new name typed and Return pressed.
void typeName(const std::string &name)
{
	clickWidget([] { return widgGetFromID(psWScreen, MULTIOP_PNAME); });
	CHECK_OR_EXIT(waitFor([] {
		              auto *box = dynamic_cast<W_EDITBOX *>(widgGetFromID(psWScreen, MULTIOP_PNAME));
		              return box && box->isEditing();
	              }),
	              60);
	tapKey(SDL_SCANCODE_END, SDLK_END);
	for (size_t i = 0; i < MULTIPLAY_NAME_SIZE; ++i)
		tapKey(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
	typeText(name);
	CHECK_OR_EXIT(
	    waitFor([&name] { return widgGetFromID(psWScreen, MULTIOP_PNAME)->getString().toStdString() == name; }), 61);
	tapKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
	CHECK_OR_EXIT(waitFor([&name] { return std::string(sPlayer) == name && getPlayerName(selectedPlayer) == name; }),
	              62);
}

DROID *firstTruckOf(unsigned player)
{
	for (DROID *d : apsDroidLists[player])
		if (d->isConstructionDroid())
			return d;
	return nullptr;
}

bool drawnInView(const DROID *d)
{
	const int w = pie_GetRenderWidth(), h = pie_GetRenderHeight();
	return d && d->sDisplay.screenR > 0 && d->sDisplay.screenX > 150 && d->sDisplay.screenX < w - 250 &&
	       d->sDisplay.screenY > 150 && d->sDisplay.screenY < h - 250;
}

// Selects the player's first truck by clicking it where it is drawn, and sends it to open ground beside it with a
// click; returns where it stood. The program ends with 70 to 74 at the step that fails.
Vector2i moveOwnTruck()
{
	const unsigned me = onMain([] { return selectedPlayer; });
	CHECK_OR_EXIT(waitFor([me] { return drawnInView(firstTruckOf(me)); }, 90s), 70);
	// The camera settles over the base before the truck is clicked.
	auto last = std::make_shared<std::pair<int, int>>(-1, -1);
	CHECK_OR_EXIT(waitFor([me, last] {
		              const DROID *t = firstTruckOf(me);
		              const std::pair<int, int> now(t->sDisplay.screenX, t->sDisplay.screenY);
		              const bool still = now == *last && drawnInView(t);
		              *last = now;
		              return still;
	              }),
	              71);
	const Vector2i start = onMain([me] {
		const DROID *t = firstTruckOf(me);
		return Vector2i(t->pos.x, t->pos.y); });
	// A click the game let pass (a frame of seconds while the other machine caught up) is made again where the truck
	// is drawn then, as a player clicks again; a selected truck stays selected when clicked once more.
	int tx = 0, ty = 0;
	bool selected = false;
	for (int attempt = 0; attempt < 6 && !selected; ++attempt)
	{
		std::tie(tx, ty) = onMain([me] {
			const DROID *t = firstTruckOf(me);
			return std::make_pair(int(t->sDisplay.screenX), int(t->sDisplay.screenY));
		});
		clickAt(tx, ty);
		selected = waitFor([me] { return firstTruckOf(me)->selected; }, 10s);
	}
	CHECK_OR_EXIT(selected, 72);
	// Open ground: nothing under the pointer, no widget over it.
	for (const auto &[dx, dy] : {std::pair(160, 0), std::pair(-160, 0), std::pair(0, 120), std::pair(0, -120),
	                             std::pair(160, 120), std::pair(-160, -120)})
	{
		pointAt(tx + dx, ty + dy);
		if (onMain([] { return objectUnderMouse() == nullptr && !widgMouseOverNonRootWidget(psWScreen); }))
		{
			clickAt(tx + dx, ty + dy);
			CHECK_OR_EXIT(waitFor([me] { return firstTruckOf(me)->order.type == DORDER_MOVE; }), 73);
			return start;
		}
	}
	fprintf(stderr, "no open ground beside the truck\n");
	_exit(74);
}

// The other player's truck has left where it stood at the start (the game runs the same on both machines).
bool otherTruckMoved(unsigned other, const Vector2i &start)
{
	const DROID *t = firstTruckOf(other);
	return t && glm::length(glm::vec2(t->pos.x - start.x, t->pos.y - start.y)) > TILE_UNITS;
}

std::string sharedDir()
{
	return configDir + "/..";
}

// Leaves a mark with a text for the other program; waiting for the other's mark gives its text.
void signal(const std::string &mark, const std::string &text = "1")
{
	const std::string path = sharedDir() + "/" + mark;
	std::ofstream(path + ".part") << text;
	std::filesystem::rename(path + ".part", path);
}
std::string awaitSignal(const std::string &mark, int code)
{
	const std::string path = sharedDir() + "/" + mark;
	for (int i = 0; i < 1800 && !std::filesystem::exists(path); ++i)
		std::this_thread::sleep_for(100ms);
	CHECK_OR_EXIT(std::filesystem::exists(path), code);
	return readFile(path);
}

std::string positionText(const Vector2i &p)
{
	return std::to_string(p.x) + " " + std::to_string(p.y);
}
Vector2i positionFrom(const std::string &text)
{
	Vector2i p{-1, -1};
	std::istringstream(text) >> p.x >> p.y;
	return p;
}

std::vector<std::string> consoleLines;
std::mutex consoleMutex;

bool consoleHas(const std::string &text)
{
	std::lock_guard<std::mutex> lock(consoleMutex);
	return std::any_of(consoleLines.begin(), consoleLines.end(),
	                   [&text](const std::string &line) { return line.find(text) != std::string::npos; });
}

void listenToConsole()
{
	static auto listener = std::make_shared<std::function<void(const ConsoleMessage &)>>(
	    [](const ConsoleMessage &m)
	    {
		    std::lock_guard<std::mutex> lock(consoleMutex);
		    consoleLines.emplace_back(m.text);
	    });
	onMain([] { addConsoleMessageListener(listener); });
}

// The base played as in a game of one's own: a unit ordered from the factory, a topic researched and a second factory
// built where clicked; then the other player's new unit and factory are seen in this game too, where the same
// orders ran (a game out of step would not have them, or would have them elsewhere).
void playTheBase(const std::string &me, const std::string &other, unsigned otherPlayer, int code)
{
	const playdriver::Ordered ordered = playdriver::orderUnit(
	    [](const DROID_TEMPLATE &t) { return t.droidType == DROID_WEAPON; }, "net-" + me + "-manufacture", code);
	const uint32_t topic = playdriver::researchATopic(code + 5);
	const std::set<uint32_t> factoriesBefore = onMain([] { return playdriver::factoryIds(); });
	playdriver::buildAFactoryWhereClicked();
	const uint32_t unit = playdriver::awaitProduced(ordered, code + 10);
	playdriver::awaitResearched(topic, code + 11);
	const uint32_t factory = onMain(
	    [&factoriesBefore]
	    {
		    for (uint32_t id : playdriver::factoryIds())
			    if (!factoriesBefore.count(id))
				    return id;
		    return 0u;
	    });
	signal(me + "-played", std::to_string(unit) + " " + std::to_string(factory));
	std::istringstream theirs(awaitSignal(other + "-played", code + 12));
	uint32_t theirUnit = 0, theirFactory = 0;
	theirs >> theirUnit >> theirFactory;
	CHECK_OR_EXIT(waitFor(
	                  [=]
	                  {
		                  const bool unitThere = std::any_of(apsDroidLists[otherPlayer].begin(), apsDroidLists[otherPlayer].end(),
		                                                     [=](const DROID *d) { return d->id == theirUnit; });
		                  const bool factoryThere = std::any_of(
		                      apsStructLists[otherPlayer].begin(), apsStructLists[otherPlayer].end(),
		                      [=](const STRUCTURE *s) { return s->id == theirFactory && s->status == STATUS_BUILT; });
		                  return unitThere && factoryThere;
	                  }),
	              code + 13);
	screenshot(configDir, "net-" + me + "-played");
}

void hostDriver()
{
	listenToConsole();
	// Before hosting starts the lobby lists no players yet.
	hostLobbyFromTheMenus([] { return currentLobbyScreen() != nullptr && currentLobbyScreen() == currentTitleUI; });
	typeName("Hostess");
	clickWidget([] { return widgGetFromID(psWScreen, MULTIOP_STARTHOSTING); });
	CHECK_OR_EXIT(waitFor([] { return isLobbyActive() && NetPlay.isHost && row(0) != nullptr; }), 33);
	CHECK_OR_EXIT(onMain([] { return std::string(NetPlay.players[0].name) == "Hostess"; }), 34);
	signal("hosting");
	// The joiner arrives, is named, says hello and readies.
	CHECK_OR_EXIT(waitFor([] { return std::string(NetPlay.players[1].name) == "Joiner"; }, 120s), 35);
	CHECK_OR_EXIT(waitFor([] { return roomHas("hello from Joiner"); }), 36);
	CHECK_OR_EXIT(waitFor([] { return NetPlay.players[1].ready; }), 37);
	screenshot(configDir, "net-host-lobby");
	clickWidget([] { return row(0) ? row(0)->ready().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return GetGameMode() == GS_NORMAL && psWScreen != nullptr; }, 120s), 38);
	signal("host-moved", positionText(moveOwnTruck()));
	const Vector2i joinerStart = positionFrom(awaitSignal("joiner-moved", 39));
	CHECK_OR_EXIT(waitFor([joinerStart] { return otherTruckMoved(1, joinerStart); }), 40);
	screenshot(configDir, "net-host-game");
	signal("host-saw-move");
	playTheBase("host", "joiner", 1, 50);
	// The joiner quits; the host is told by name.
	CHECK_OR_EXIT(waitFor([] { return consoleHas("Joiner has left the game"); }, 120s), 41);
	CHECK_OR_EXIT(onMain([] { return !NetPlay.players[1].allocated; }), 42);
	screenshot(configDir, "net-host-joiner-left");
	quitProgram();
}

void joinerDriver()
{
	const std::string address = std::string("127.0.0.1:") + getenv("VX_NETGAME_PORT");
	// Multi Player, Join Game, the host's address typed into the direct-connect field, once the host is up.
	CHECK_OR_EXIT(waitFor([] { return menuShown(MAINMENU, FRONTEND_MULTIPLAYER); }, 60s), 20);
	awaitSignal("hosting", 21);
	joinFromTheMenus(address, [] { return lobbyUp() && ingame.localOptionsReceived && selectedPlayer == 1; });
	typeName("Joiner");
	auto *chat = onMain([] { return dynamic_cast<ChatBoxWidget *>(widgGetFromID(psWScreen, MULTIOP_CHATBOX)); });
	CHECK_OR_EXIT(chat != nullptr, 22);
	clickWidget([chat] { return chat->edit().get(); });
	typeText("hello from Joiner");
	tapKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
	CHECK_OR_EXIT(waitFor([] { return roomHas("hello from Joiner"); }), 23);
	CHECK_OR_EXIT(waitFor([] { return std::string(NetPlay.players[0].name) == "Hostess"; }), 24);
	clickWidget([] { return row(1) ? row(1)->ready().get() : nullptr; });
	CHECK_OR_EXIT(waitFor([] { return NetPlay.players[1].ready; }), 25);
	screenshot(configDir, "net-joiner-lobby");
	CHECK_OR_EXIT(waitFor([] { return GetGameMode() == GS_NORMAL && psWScreen != nullptr; }, 120s), 26);
	signal("joiner-moved", positionText(moveOwnTruck()));
	const Vector2i hostStart = positionFrom(awaitSignal("host-moved", 30));
	CHECK_OR_EXIT(waitFor([hostStart] { return otherTruckMoved(0, hostStart); }), 27);
	screenshot(configDir, "net-joiner-game");
	awaitSignal("host-saw-move", 28);
	playTheBase("joiner", "host", 0, 50);
	// Escape opens the in-game menu; Quit asks first, Confirm leaves the game.
	tapKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	clickWidget([] { return widgGetFromID(psWScreen, INTINGAMEOP_QUIT); });
	clickWidget([] { return widgGetFromID(psWScreen, INTINGAMEOP_QUIT_CONFIRM); });
	CHECK_OR_EXIT(waitFor([] { return GetGameMode() == GS_TITLE_SCREEN; }, 60s), 29);
	quitProgram();
}

// One program in a fresh run of this test binary, configured as a player would in its settings file; returns its
// pid.
pid_t startSession(const std::string &role, const std::string &dir, uint16_t port, Size size)
{
	std::filesystem::create_directories(dir + "/shots");
	std::ofstream(dir + "/notifications.json") << R"({"notifications": {"campaignVideoNotification": {"skip": true}}})";
	// The host stays on this machine: no port mapping on the router and no lobby server listing.
	std::ofstream(dir + "/config") << "[General]\nportMapping=0\nlobbyserver=\"\"\ngameserver_port=" << port
	                               << "\nwidth=" << size.width << "\nheight=" << size.height
	                               << "\nfullscreen=0\ngfxbackend=opengl\nsound=0\n";
	return startSessionProcess("NetGameWindowSession.DISABLED_Run",
	                           {{"VX_NETGAME_ROLE", role}, {"VX_NETGAME_CONFIG", dir},
	                            {"VX_NETGAME_SIZE", std::to_string(size.width) + "x" + std::to_string(size.height)},
	                            {"VX_NETGAME_PORT", std::to_string(port)}},
	                           dir + "/../" + role + ".txt");
}
} // namespace

// The program of one session; started only by the test below.
TEST(NetGameWindowSession, DISABLED_Run)
{
	const char *role = getenv("VX_NETGAME_ROLE");
	const char *dir = getenv("VX_NETGAME_CONFIG");
	ASSERT_TRUE(role && dir);
	configDir = dir;
	ASSERT_EQ(sscanf(getenv("VX_NETGAME_SIZE"), "%dx%d", &playdriver::W, &playdriver::H), 2);
	const std::string which = role;
	runProgramWithCommandLine(which == "host" ? hostDriver : joinerDriver, {"vexmoor", "--configdir=" + configDir});
}

TEST(NetGameWindow, TwoNamedPlayersJoinChatPlayAndOneLeaves)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	const SessionFolder folder("vxnetgame");
	const std::string root = folder.path();
	ASSERT_FALSE(root.empty());
	const uint16_t port = loopbackFreePort();
	const pid_t host = startSession("host", root + "/host", port, {1920, 1080});
	const pid_t joiner = startSession("joiner", root + "/joiner", port, {1280, 800});
	const int joinerCode = waitChild(joiner, 1200);
	const int hostCode = waitChild(host, 120);
	const std::string hostLog = readFile(root + "/host.txt"), joinerLog = readFile(root + "/joiner.txt");
	EXPECT_EQ(hostCode, 0) << hostLog;
	EXPECT_EQ(joinerCode, 0) << joinerLog;
	for (const std::string &line : gameLogFaults(hostLog))
		ADD_FAILURE() << "host: " << line;
	for (const std::string &line : gameLogFaults(joinerLog))
		ADD_FAILURE() << "joiner: " << line;
	for (const char *shot : {"host/shots/net-host-lobby", "host/shots/net-host-game", "host/shots/net-host-joiner-left",
	                         "host/shots/net-host-played", "joiner/shots/net-joiner-played",
	                         "joiner/shots/game-browser", "joiner/shots/net-joiner-lobby", "joiner/shots/net-joiner-game"})
		EXPECT_TRUE(std::filesystem::exists(root + "/" + shot + ".png")) << shot;
}
} // namespace netgamewindowtest
