// A skirmish played in a real window through the program's own main loop: Duel against a computer player, the
// truck clicked where it is drawn, the build panel opened from the reticule, a factory chosen, its blueprint shown
// on free and on taken ground, the order given with a click and the factory built in the game state.
#include <gtest/gtest.h>

#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/listwidget.h"
#include "src/droid/orderdef.h"
#include "src/hci/build.h"
#include "src/hci/buildplacement.h"
#include "src/hci/hci.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/worldmouse.h"
#include "src/main/gamemode.h"
#include "src/main/startup.h"
#include "src/multiplay/lobby.h"
#include "src/multiplay/multibutton.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "src/screens/lobbyscreen/lobbyscreen.h"
#include "src/screens/lobbyscreen/playerrow.h"
#include "src/structure/structuredef.h"
#include "src/titleui/frontend.h"
#include "tests/src/screens/windowdriver.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace playwindowtest
{
using namespace windowdriver;

namespace
{
constexpr int W = 800, H = 600;

DROID *firstTruck()
{
	for (DROID *d : apsDroidLists[selectedPlayer])
		if (d->isConstructionDroid())
			return d;
	return nullptr;
}

bool drawnOnScreen(const BASE_OBJECT *o)
{
	return o->sDisplay.screenR > 0 && o->sDisplay.screenX > 20 && o->sDisplay.screenX < W - 150 &&
	       o->sDisplay.screenY > 60 && o->sDisplay.screenY < H - 150;
}

std::set<uint32_t> factoryIds()
{
	std::set<uint32_t> ids;
	for (STRUCTURE *s : apsStructLists[selectedPlayer])
		if (s->pStructureType->type == REF_FACTORY)
			ids.insert(s->id);
	return ids;
}

VxPlayerRow *localRow()
{
	auto lobby = currentLobbyScreen();
	if (!lobby || lobby->playerRows.empty())
		return nullptr;
	return dynamic_cast<VxPlayerRow *>(lobby->playerRows[0].get());
}

// What the placement click will meet where the pointer is.
struct Spot
{
	PlacementState state;
	bool overWidget;
};

Spot spotUnderPointer()
{
	return onMain([] { return Spot{placementState, widgMouseOverNonRootWidget(psWScreen)}; });
}

void playDriver()
{
	// The launch file sets the lobby up; the player hosts the local game and readies, which starts it.
	CHECK_OR_EXIT(
	    waitFor([] { return currentLobbyScreen() != nullptr && currentLobbyScreen() == currentTitleUI; }, 90s), 8);
	if (onMain([] { return !isLobbyActive(); }))
		clickWidget([] { return widgGetFromID(psWScreen, MULTIOP_STARTHOSTING); });
	CHECK_OR_EXIT(
	    waitFor([] { return isLobbyActive() && localRow() != nullptr && localRow()->ready() != nullptr; }, 60s), 9);
	// A ready click the lobby let pass while it rebuilt its rows is made again; one it took never is.
	const auto notReadyInTheLobby = []
	{
		return currentLobbyScreen() != nullptr && currentLobbyScreen() == currentTitleUI && localRow() != nullptr &&
		       localRow()->ready() != nullptr && !NetPlay.players[selectedPlayer].ready;
	};
	clickUntil([] { return localRow()->ready().get(); }, notReadyInTheLobby,
	           [] { return GetGameMode() != GS_TITLE_SCREEN || NetPlay.players[selectedPlayer].ready; });
	if (!waitFor([] { return GetGameMode() == GS_NORMAL && psWScreen != nullptr; }, 120s))
	{
		const auto lobby = onMain(
		    []
		    {
			    std::string seats = "mode " + std::to_string(GetGameMode()) + " lobby " +
			                        std::to_string(isLobbyActive()) + " host " + std::to_string(NetPlay.isHost) +
			                        " ready to start " + std::to_string(lobbyReadyToStart()) + " seats:";
			    for (unsigned i = 0; i < game.maxPlayers && i < NetPlay.players.size(); ++i)
			    {
				    const PLAYER &p = NetPlay.players[i];
				    seats += " [" + std::to_string(i) + " allocated " + std::to_string(p.allocated) + " ready " +
				             std::to_string(p.ready) + " ai " + std::to_string(p.ai) + " spectator " +
				             std::to_string(p.isSpectator) + " ping " + std::to_string(ingame.pingTimes[i]) + "]";
			    }
			    return seats;
		    });
		fprintf(stderr, "the game did not start after the ready click: %s\n", lobby.c_str());
		_exit(10);
	}
	// The camera starts over the base; the truck is clicked where the world view drew it, once the camera rests.
	CHECK_OR_EXIT(waitFor([] { return firstTruck() != nullptr && drawnOnScreen(firstTruck()); }, 60s), 11);
	const uint32_t truckId = onMain([] { return firstTruck()->id; });
	const auto truck = [truckId]() -> DROID *
	{
		for (DROID *d : apsDroidLists[selectedPlayer])
			if (d->id == truckId)
				return d;
		return nullptr;
	};
	const auto truckOnScreen = [truck]
	{
		const DROID *t = truck();
		return std::make_pair(int(t->sDisplay.screenX), int(t->sDisplay.screenY));
	};
	const auto last = std::make_shared<std::pair<int, int>>(-1, -1);
	CHECK_OR_EXIT(waitFor(
	                  [truck, truckOnScreen, last]
	                  {
		                  const auto now = truckOnScreen();
		                  const bool still = now == *last && drawnOnScreen(truck());
		                  *last = now;
		                  return still;
	                  },
	                  60s),
	              11);
	screenshot(configDir, "play-start");
	const auto truckAt = onMain(truckOnScreen);
	clickAt(truckAt.first, truckAt.second);
	CHECK_OR_EXIT(waitFor([truck] { return truck()->selected; }, 60s), 12);
	screenshot(configDir, "play-truck-selected");

	clickWidget([] { return widgGetFromID(psWScreen, IDINT_RET_BUILD); });
	CHECK_OR_EXIT(waitFor([] { return objMode == IOBJ_BUILD && widgGetFromID(psWScreen, IDINT_STATS_LIST); }, 60s), 13);
	screenshot(configDir, "play-build-panel");
	const auto factoryOption = []() -> WIDGET *
	{
		auto controller = std::dynamic_pointer_cast<BuildController>(interfaceController);
		auto *list = dynamic_cast<ListTabWidget *>(widgGetFromID(psWScreen, IDINT_STATS_LIST));
		if (!controller || !list)
			return nullptr;
		for (size_t i = 0; i < controller->statsSize() && i < list->list().children().size(); ++i)
			if (static_cast<STRUCTURE_STATS *>(controller->getStatsAt(i))->type == REF_FACTORY)
				return list->list().children()[i].get();
		return nullptr;
	};
	CHECK_OR_EXIT(waitFor([factoryOption] { return factoryOption() != nullptr; }, 60s), 14);
	clickWidget(factoryOption);
	// Placing starts once the option's form has gone: nothing but the world lies under the sweep.
	CHECK_OR_EXIT(waitFor(
	                  [] {
		                  return isPlacementActive() && objMode == IOBJ_BUILD_SITE &&
		                         widgGetFromID(psWScreen, IDINT_STATS_FORM) == nullptr;
	                  },
	                  60s),
	              15);

	// The blueprint is refused over the base's buildings and offered on free ground: the pointer sweeps the view
	// from its middle outwards until it has seen both; the first free spot is kept.
	std::vector<std::pair<int, int>> sweep;
	for (int y = 140; y <= 440; y += 30)
		for (int x = 160; x <= 560; x += 40)
			sweep.emplace_back(x, y);
	const auto fromMiddle = [](const std::pair<int, int> &p)
	{ return (p.first - 360) * (p.first - 360) + (p.second - 290) * (p.second - 290); };
	std::stable_sort(sweep.begin(), sweep.end(),
	                 [fromMiddle](const auto &a, const auto &b) { return fromMiddle(a) < fromMiddle(b); });
	int freeX = -1, freeY = -1;
	bool blockedSeen = false;
	for (const auto &[x, y] : sweep)
	{
		if (freeX >= 0 && blockedSeen)
			break;
		pointAt(x, y);
		const Spot spot = spotUnderPointer();
		if (spot.state == BUILD3D_BLOCKED && !blockedSeen)
		{
			blockedSeen = true;
			screenshot(configDir, "play-blueprint-blocked");
		}
		else if (spot.state == BUILD3D_PLACEABLE && !spot.overWidget && freeX < 0)
		{
			freeX = x;
			freeY = y;
		}
	}
	CHECK_OR_EXIT(blockedSeen, 17);
	CHECK_OR_EXIT(freeX >= 0, 18);
	// Back on the free spot, the click waits until the blueprint there is offered again.
	pointAt(freeX, freeY);
	CHECK_OR_EXIT(waitFor(
	                  []
	                  {
		                  return placementState == BUILD3D_PLACEABLE && !widgMouseOverNonRootWidget(psWScreen) &&
		                         lineDrag.status == DRAG_NONE;
	                  },
	                  60s),
	              22);
	screenshot(configDir, "play-blueprint-free");
	const std::set<uint32_t> before = onMain([] { return factoryIds(); });
	const uint32_t clickedAt = onMain([] { return gameTime; });
	clickAt(freeX, freeY);
	const auto ordered = [truck]
	{
		const DROID *t = truck();
		return (t->order.type == DORDER_BUILD || t->order.type == DORDER_LINEBUILD) && t->order.psStats &&
		       static_cast<const STRUCTURE_STATS *>(t->order.psStats)->type == REF_FACTORY;
	};
	if (!waitFor(ordered, 60s))
	{
		const auto what = onMain(
		    [truck, clickedAt]
		    {
			    const DROID *t = truck();
			    return "order " + std::to_string(t->order.type) + " selected " + std::to_string(t->selected) +
			           " placement " + std::to_string(placementState) + " line " + std::to_string(lineDrag.status) +
			           " interface " + std::to_string(intMode) + "/" + std::to_string(objMode) + " game time " +
			           std::to_string(clickedAt) + " -> " + std::to_string(gameTime);
		    });
		fprintf(stderr, "no build order after the click: %s\n", what.c_str());
		_exit(19);
	}
	screenshot(configDir, "play-ordered");

	// The truck goes there and builds it: a new factory of the player stands finished.
	const auto newFactory = [before]() -> STRUCTURE *
	{
		for (STRUCTURE *s : apsStructLists[selectedPlayer])
			if (s->pStructureType->type == REF_FACTORY && !before.count(s->id))
				return s;
		return nullptr;
	};
	CHECK_OR_EXIT(waitFor([newFactory] { return newFactory() != nullptr; }, 120s), 20);
	screenshot(configDir, "play-building");
	if (!waitFor([newFactory] { return newFactory()->status == SS_BUILT; }, 240s))
	{
		const auto where = onMain(
		    [newFactory, truck]
		    {
			    const DROID *t = truck();
			    return std::to_string(t->order.type) + " action " + std::to_string(t->action) + " game time " +
			           std::to_string(gameTime) + " built " + std::to_string(newFactory()->currentBuildPts);
		    });
		fprintf(stderr, "the factory was not finished: order %s\n", where.c_str());
		_exit(21);
	}
	screenshot(configDir, "play-factory-built");
	quitProgram();
}

std::string readFile(const std::string &path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}
} // namespace

// The program of the session; started only by the test below.
TEST(PlayWindowSession, DISABLED_Run)
{
	const char *dir = getenv("VX_PLAYWINDOW_CONFIG");
	ASSERT_TRUE(dir);
	configDir = dir;
	runProgramWithDriver(playDriver, {"--skirmish=playwindow.json"});
}

TEST(PlayWindow, TheTruckIsClickedAFactoryPlacedFromTheBuildPanelAndBuilt)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	const SessionFolder folder("vxplaywin");
	ASSERT_FALSE(folder.path().empty());
	const std::string dir = folder.path() + "/config";
	std::filesystem::create_directories(dir + "/shots");
	std::filesystem::create_directories(dir + "/tests");
	// Duel against one computer player; the local player plays by hand.
	std::ofstream(dir + "/tests/playwindow.json")
	    << R"({"locked": {}, "challenge": {"map": "Duel", "maxPlayers": 2, "scavengers": 0, "alliances": 0,)"
	    << R"( "powerLevel": 2, "bases": 2, "name": "playwindow"},)"
	    << R"( "player_0": {"team": 0, "position": 0, "name": "Player"},)"
	    << R"( "player_1": {"team": 1, "position": 1, "ai": "vexbot.js", "difficulty": "Easy"}})";
	std::ofstream(dir + "/notifications.json") << R"({"notifications": {"campaignVideoNotification": {"skip": true}}})";
	const std::string log = folder.path() + "/play.txt";
	const pid_t pid = startSessionProcess("PlayWindowSession.DISABLED_Run", {{"VX_PLAYWINDOW_CONFIG", dir}}, log);
	EXPECT_EQ(waitChild(pid, 600), 0) << readFile(log);
	for (const char *shot : {"play-start", "play-truck-selected", "play-build-panel", "play-blueprint-blocked",
	                         "play-blueprint-free", "play-ordered", "play-building", "play-factory-built"})
		EXPECT_TRUE(std::filesystem::exists(dir + "/shots/" + shot + ".png")) << shot;
}
} // namespace playwindowtest
