// A design made in the design screen and then built: a skirmish played through the program's own main loop at
// 1280 x 800 and 1920 x 1080 at once, the design button clicked on the reticule, a new design composed of a body, a ground propulsion and a
// weapon and stored, the manufacture panel opened and the stored design clicked, and the unit it makes seen drawn on
// the map with the design's parts.
#include <gtest/gtest.h>

#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/listwidget.h"
#include "src/hci/design.h"
#include "src/hci/designwidgets.h"
#include "src/hci/hci.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/manufacture.h"
#include "src/hci/multibutton.h"
#include "src/hci/reticule.h"
#include "src/hci/worldmouse.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/objects/droid.h"
#include "src/objects/gamemode.h"
#include "src/objects/objmem.h"
#include "src/scene/camera.h"
#include "src/screens/lobbyscreen/lobbyscreen.h"
#include "src/screens/lobbyscreen/playerrow.h"
#include "src/stats/propulsiontypes.h"
#include "src/stats/template.h"
#include "src/titleui/frontend.h"
#include "tests/src/screens/windowdriver.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace designwindowtest
{
using namespace windowdriver;

namespace
{
int W = 1280, H = 800; // the session's window size

// The design the test stores: its parts and multiplayer id, read on the main thread.
struct StoredDesign
{
	uint32_t id = 0;
	uint8_t body = 0, propulsion = 0;
	std::string name;
};

void shot(const char *name)
{
	screenshot(configDir, std::string(name) + "-" + std::to_string(W) + "x" + std::to_string(H));
}

VxPlayerRow *localRow()
{
	auto lobby = currentLobbyScreen();
	if (!lobby || lobby->playerRows.empty())
		return nullptr;
	return dynamic_cast<VxPlayerRow *>(lobby->playerRows[0].get());
}

// The launch file sets the lobby up; the player hosts the local game and readies, which starts it.
void startTheGame()
{
	CHECK_OR_EXIT(
	    waitFor([] { return currentLobbyScreen() != nullptr && currentLobbyScreen() == currentTitleUI; }, 90s), 8);
	if (onMain([] { return !isLobbyActive(); }))
		clickWidget([] { return widgGetFromID(psWScreen, MULTIOP_STARTHOSTING); });
	CHECK_OR_EXIT(waitFor([] { return isLobbyActive() && localRow() && localRow()->ready(); }, 60s), 9);
	clickUntil([] { return localRow()->ready().get(); },
	           [] { return currentLobbyScreen() == currentTitleUI && localRow() && localRow()->ready(); },
	           [] { return GetGameMode() != GS_TITLE_SCREEN || NetPlay.players[selectedPlayer].ready; });
	CHECK_OR_EXIT(waitFor([] { return GetGameMode() == GS_NORMAL && psWScreen != nullptr; }, 120s), 10);
}

// Clicks what `find` gives once it takes clicks; the session ends with `code` when it never does.
void clickOrExit(const std::function<WIDGET *()> &find, int code)
{
	clickWidget(find, SDL_BUTTON_LEFT, code);
}

// The component cell of the list, once the list offers the mode wanted.
WIDGET *componentCell(int mode, size_t index)
{
	if (designComponentMode != mode || index >= designComponentList.size())
		return nullptr;
	return widgGetFromID(psWScreen, uint32_t(IDDES_COMPSTART + index));
}

void composeAndStore(StoredDesign &stored)
{
	const size_t before = onMain([] { return localTemplates.size(); });
	clickOrExit([] { return widgGetFromID(psWScreen, IDINT_RET_DESIGN); }, 30);
	CHECK_OR_EXIT(waitFor([] { return intMode == INT_DESIGN && widgGetFromID(psWScreen, IDDES_TEMPLFORM); }), 12);
	shot("design-open");
	clickOrExit([] { return widgGetFromID(psWScreen, IDDES_TEMPLSTART); }, 31);
	clickOrExit([] { return componentCell(IDES_BODY, 0); }, 32);
	// The first ground propulsion the list offers.
	const size_t ground = onMain(
	    []
	    {
		    if (designComponentMode != IDES_PROPULSION)
			    return size_t(1000);
		    for (size_t i = 0; i < designComponentList.size(); ++i)
			    if (!propulsionTravelsByAir(*static_cast<PROPULSION_STATS *>(designComponentList[i])))
				    return i;
		    return size_t(1000);
	    });
	CHECK_OR_EXIT(ground < 1000, 13);
	clickOrExit([ground] { return componentCell(IDES_PROPULSION, ground); }, 33);
	clickOrExit([] { return componentCell(IDES_TURRET, 0); }, 34);
	CHECK_OR_EXIT(waitFor([before] { return localTemplates.size() == before + 1; }), 14);
	stored = onMain(
	    []
	    {
		    const DROID_TEMPLATE &t = localTemplates.back();
		    return StoredDesign{t.multiPlayerID, t.asParts[COMP_BODY], t.asParts[COMP_PROPULSION], t.name};
	    });
	shot("design-stored");
	tapKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	CHECK_OR_EXIT(waitFor([] { return intMode == INT_NORMAL && !widgGetFromID(psWScreen, IDDES_FORM); }), 15);
}

// The stored design's cell in the manufacture panel's list.
WIDGET *designOption(uint32_t id)
{
	auto controller = std::dynamic_pointer_cast<ManufactureController>(interfaceController);
	auto *list = dynamic_cast<ListTabWidget *>(widgGetFromID(psWScreen, IDINT_STATS_LIST));
	if (!controller || !list)
		return nullptr;
	for (size_t i = 0; i < controller->statsSize() && i < list->list().children().size(); ++i)
		if (static_cast<DROID_TEMPLATE *>(controller->getStatsAt(i))->multiPlayerID == id)
			return list->list().children()[i].get();
	return nullptr;
}

void designDriver()
{
	startTheGame();
	CHECK_OR_EXIT(waitFor([] { return intIsReticuleButtonEnabled(IDINT_RET_DESIGN); }, 60s), 11);
	const std::set<uint32_t> unitsBefore = onMain(
	    []
	    {
		    std::set<uint32_t> ids;
		    for (const DROID *d : apsDroidLists[selectedPlayer])
			    ids.insert(d->id);
		    return ids;
	    });
	StoredDesign stored;
	composeAndStore(stored);

	clickOrExit([] { return widgGetFromID(psWScreen, IDINT_RET_MANUFACTURE); }, 35);
	CHECK_OR_EXIT(waitFor([] { return objMode == IOBJ_MANUFACTURE && widgGetFromID(psWScreen, IDINT_STATS_LIST); }),
	              16);
	const uint32_t id = stored.id;
	CHECK_OR_EXIT(waitFor([id] { return designOption(id) != nullptr; }), 17);
	shot("design-manufacture");
	clickOrExit([id] { return designOption(id); }, 36);
	shot("design-ordered");

	// A new unit of the player with the design's parts leaves the factory and is drawn where the player can see it.
	const auto built = [unitsBefore, stored]() -> DROID *
	{
		for (DROID *d : apsDroidLists[selectedPlayer])
			if (!unitsBefore.count(d->id) && d->asBits[COMP_BODY] == stored.body &&
			    d->asBits[COMP_PROPULSION] == stored.propulsion && stored.name == d->name)
				return d;
		return nullptr;
	};
	if (!waitFor([built] { return built() != nullptr; }, 300s))
	{
		fprintf(stderr, "no unit of the design \"%s\" by game time %u\n", stored.name.c_str(),
		        onMain([] { return unsigned(gameTime); }));
		_exit(18);
	}
	const auto seen = [built]
	{
		const DROID *d = built();
		return d && drawnSinceLastFrame(d->sDisplay.frameNumber) && d->sDisplay.screenR > 0 &&
		       d->sDisplay.screenX > 0 && d->sDisplay.screenX < W && d->sDisplay.screenY > 0 &&
		       d->sDisplay.screenY < H;
	};
	if (!waitFor(seen, 60s))
	{
		// It may have rolled out of the view: the camera follows it there.
		onMain(
		    [built]
		    {
			    const DROID *d = built();
			    setPlayerPos(d->pos.x, d->pos.y);
		    });
		CHECK_OR_EXIT(waitFor(seen, 60s), 19);
	}
	shot("design-unit-on-map");
	quitProgram();
}
} // namespace

// The program of one session; started only by the test below.
TEST(DesignWindowSession, DISABLED_Run)
{
	const char *dir = getenv("VX_DESIGNWINDOW_CONFIG");
	const char *size = getenv("VX_DESIGNWINDOW_SIZE");
	ASSERT_TRUE(dir && size);
	configDir = dir;
	ASSERT_EQ(sscanf(size, "%dx%d", &W, &H), 2);
	runProgramWithDriver(designDriver, {"--skirmish=designwindow.json", std::string("--resolution=") + size});
}

TEST(DesignWindow, ADesignStoredInTheDesignScreenIsBuiltByAFactoryAndSeenOnTheMap)
{
	playSessionAtBothSizes(
	    "DesignWindowSession.DISABLED_Run", "VX_DESIGNWINDOW", "design",
	    {"design-open", "design-stored", "design-manufacture", "design-ordered", "design-unit-on-map"}, 900,
	    [](const std::string &configDir)
	    {
		    // Duel against one computer player with advanced bases: a headquarters for the design screen, a factory.
		    std::filesystem::create_directories(configDir + "/tests");
		    std::ofstream(configDir + "/tests/designwindow.json")
		        << R"({"locked": {}, "challenge": {"map": "Duel", "maxPlayers": 2, "scavengers": 0, "alliances": 0,)"
		        << R"( "powerLevel": 2, "bases": 2, "name": "designwindow"},)"
		        << R"( "player_0": {"team": 0, "position": 0, "name": "Player"},)"
		        << R"( "player_1": {"team": 1, "position": 1, "ai": "vexbot.js", "difficulty": "Easy"}})";
	    });
}
} // namespace designwindowtest
