// The game frame against a controlled clock, unit counters, tick limits and video playback mode.
#include "../hci/formframes.h"
#include "../hci/syntheticinput.h"
#include "../objects/objects_fixture.h"
#include "../script/script_fixture.h"

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/piedraw_priv.h"
#include "lib/netplay/netplay.h"
#include "lib/widget/screen.h"
#include "lib/widget/widget.h"
#include "src/comms/console.h"
#include "src/hci/ingameop.h"
#include "src/hci/interfacescreen.h"
#include "src/input/keybind.h"
#include "src/main/frontendstate.h"
#include "src/main/loop.h"
#include "src/main/mainloop.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/missionlists.h"
#include "src/structure/structurequeries.h"
#include "src/structure/structurestats.h"
#include "tests/framework/log_capture.h"

#include <physfs.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
uint64_t fakeNow = 50000;
uint64_t fakeClock()
{
	return fakeNow;
}

// A frame against the controlled clock, from game time 2 with nothing paused.
void startFrameState()
{
	fakeNow = 50000;
	gameTimeSetClock(fakeClock);
	for (auto &p : NetPlay.players)
		p = PLAYER();
	resetGameTimeState();
	setAllSubPauses(false);
	setGamePaused(false);
	loopMissionState = 0;
}

class GameFrame : public ObjectWorld
{
protected:
	void SetUp() override
	{
		ObjectWorld::SetUp();
		startFrameState();
	}
	void TearDown() override
	{
		gameTimeSetClock(nullptr);
		ObjectWorld::TearDown();
	}
};
}

TEST_F(GameFrame, TicksOnlyWhenDueAndKeepsTheBudgetInItsRange)
{
	EXPECT_EQ(gameLoop(), GAMECODE_CONTINUE);
	EXPECT_EQ(gameTime, 2u); // nothing due: only the drawing part ran
	EXPECT_EQ(deltaGameTime, 0u);
	// One tick per 100 ms of real time, with drawing in between.
	const uint32_t before = gameTime;
	for (int i = 0; i < 50; ++i)
	{
		fakeNow += 100;
		EXPECT_EQ(gameLoop(), GAMECODE_CONTINUE);
		EXPECT_GE(gameLoopRenderBudget(), -300);
		EXPECT_LE(gameLoopRenderBudget(), 200);
	}
	EXPECT_EQ(gameTime, before + 5000);
	EXPECT_LE(graphicsTime, gameTime);
}

TEST_F(GameFrame, MissionStatesDecideTheResult)
{
	loopMissionState = 3;
	EXPECT_EQ(gameLoop(), GAMECODE_NEWLEVEL);
	loopMissionState = 4;
	EXPECT_EQ(gameLoop(), GAMECODE_LOADGAME);
	loopMissionState = 5;
	EXPECT_EQ(gameLoop(), GAMECODE_CONTINUE);
	EXPECT_EQ(loopMissionState, 1u);
	loopMissionState = 0;
	loop_SetVideoPlaybackMode();
	EXPECT_EQ(gameLoop(), GAMECODE_PLAYVIDEO);
	EXPECT_TRUE(isGameTimeStopped());
	loop_ClearVideoPlaybackMode();
	EXPECT_FALSE(isVideoPlaying());
	EXPECT_EQ(loop_GetVideoMode(), 0);
	EXPECT_FALSE(isGameTimeStopped());
}

TEST_F(GameFrame, TickLimits)
{
	setGameLoopTickLimits(10, true, false);
	EXPECT_EQ(getGameLoopMaxForcedTicks(), 10u);
	setGameLoopTickLimits(10, false, true);
	EXPECT_EQ(getGameLoopMaxForcedTicks(), 1u);
}

TEST_F(GameFrame, CountersFollowListsGroupsAndAdjustments)
{
	makeDroid(0, DROID_CONSTRUCT);
	makeDroid(0, DROID_COMMAND);
	DROID *transporter = makeDroid(0, DROID_TRANSPORTER);
	DROID *carriedFirst = makeDroid(0, DROID_CYB_CONSTRUCT, false);
	DROID *carriedSecond = makeDroid(0, DROID_COMMAND, false);
	DROID_GROUP *group = grpCreate();
	// Members come before the transporter in the list; the transporter itself is last.
	group->psList = {carriedFirst, carriedSecond, transporter};
	transporter->psGroup = group;
	countUpdate(false);
	EXPECT_EQ(getNumDroids(0), 3u);
	EXPECT_EQ(getNumTransporterDroids(0), 2u);
	EXPECT_EQ(getNumConstructorDroids(0), 2u);
	EXPECT_EQ(getNumCommandDroids(0), 2u);

	// A transporter first in its group counts none of the members' kinds, but still the carried units.
	group->psList = {transporter, carriedFirst, carriedSecond};
	countUpdate(false);
	EXPECT_EQ(getNumTransporterDroids(0), 2u);
	EXPECT_EQ(getNumConstructorDroids(0), 1u);
	EXPECT_EQ(getNumCommandDroids(0), 1u);

	adjustDroidCount(carriedSecond, -1);
	EXPECT_EQ(getNumDroids(0), 2u);
	EXPECT_EQ(getNumCommandDroids(0), 0u);
	transporter->psGroup = nullptr;
	group->psList.clear();
}

TEST_F(GameFrame, TheFrameRateLineReportsTheModelsAndPolygonsOfTheLastFrame)
{
	LogCapture log;
	debug_enable_switch("console");
	initConsoleMessages();
	// The counts start from nothing: a window test's frames drew models that no game frame took.
	size_t leftModels = 0, leftPolygons = 0;
	pie_TakeDrawStatistics(leftModels, leftPolygons);
	// What the model renderer counts while a frame draws three models of 40 triangles.
	for (int i = 0; i < 3; ++i)
	{
		pie_CountDraw3DShapeCall();
		pie_CountPolygons(40);
	}
	EXPECT_EQ(gameLoop(), GAMECODE_CONTINUE);
	kf_FrameRate();
	EXPECT_TRUE(log.contains("PIEs 3; polys 120"));
	// The next frame draws nothing: the line says so rather than adding up.
	EXPECT_EQ(gameLoop(), GAMECODE_CONTINUE);
	log.lines.clear();
	kf_FrameRate();
	EXPECT_TRUE(log.contains("PIEs 0; polys 0"));
}

// The host's leaving message stopped the game of a client: the frame tells the player, whose only way on is out.
TEST_F(GameFrame, AClientWhoseHostHasQuitIsShownTheHostQuitPopupOnce)
{
	widgStartup();
	psWScreen = W_SCREEN::make();
	bMultiPlayer = true;
	NetPlay.bComms = true;
	NetPlay.isHost = false;
	NetPlay.isHostAlive = false;
	EXPECT_EQ(gameLoop(), GAMECODE_CONTINUE);
	EXPECT_TRUE(isInGamePopupUp);
	EXPECT_EQ(intMode, INT_HOST_QUIT);
	for (int frame = 0; frame < 3; ++frame)
	{
		fakeNow += 100;
		EXPECT_EQ(gameLoop(), GAMECODE_CONTINUE) << frame;
	}
	EXPECT_TRUE(isInGamePopupUp);
	const WIDGET *popup = widgGetFromID(psWScreen, INTINGAMEPOPUP);
	EXPECT_NE(popup, nullptr);
	if (popup)
	{
		EXPECT_EQ(popup->children().size(), 3u) << "the popup is made once, with its three lines";
	}
	EXPECT_NE(widgGetFromID(psWScreen, INTINGAMEOP_POPUP_QUIT), nullptr);

	isInGamePopupUp = false;
	setGamePaused(false);
	intMode = INT_NORMAL;
	psWScreen.reset();
	widgShutdown();
	NetPlay.isHostAlive = true;
	NetPlay.isHost = true;
	NetPlay.bComms = false;
	bMultiPlayer = false;
}

// The confirmation of the in-game menu's quit is clicked while the game is paused: the frame leaves the game, but
// while a video plays the frame hands over to the video instead.
TEST_F(GameFrame, AConfirmedQuitLeavesTheGameUnlessAVideoPlays)
{
	InputPlatformHooks hooks;
	hooks.gameWidth = [] { return 640u; };
	hooks.gameHeight = [] { return 480u; };
	hooks.realTime = [] { return uint32_t(fakeNow); };
	inputSetPlatformHooks(hooks);
	vxPlatformInit(0, nullptr);
	inputInitialise();
	widgStartup();
	psWScreen = W_SCREEN::make();
	// Leaving the game chooses a title backdrop, which the search path must offer.
	const bool vfsWasUp = PHYSFS_isInit() != 0;
	if (!vfsWasUp)
	{
		ASSERT_NE(PHYSFS_init(nullptr), 0);
	}
	const std::filesystem::path data =
	    std::filesystem::temp_directory_path() / ("vx-gameloop-" + std::to_string(getpid()));
	std::filesystem::create_directories(data / "texpages/bdrops");
	std::ofstream(data / "texpages/bdrops/backdrop0.png").put('\0');
	ASSERT_NE(PHYSFS_mount(data.c_str(), nullptr, 1), 0);
	for (bool video : {false, true})
	{
		SCOPED_TRACE(video ? "a video plays" : "no video");
		ASSERT_TRUE(_intAddInGameOptions());
		ASSERT_TRUE(isGamePaused());
		intProcessInGameOptions(INTINGAMEOP_QUIT);
		const WIDGET *confirm = widgGetFromID(psWScreen, INTINGAMEOP_QUIT_CONFIRM);
		ASSERT_NE(confirm, nullptr);
		if (video)
			loop_SetVideoPlaybackMode();
		const int x = confirm->absolutePosX() + confirm->width() / 2;
		const int y = confirm->absolutePosY() + confirm->height() / 2;
		// The menu takes clicks once it has opened, after its opening animation.
		SyntheticInput::move(x, y);
		// The box takes clicks once its opening animation has run, which the frame clock times.
		for (int frame = 0; frame < 100 && (widgGetMouseOverWidget().lock().get() != confirm || frame < 20); ++frame)
		{
			fakeNow += 20;
			realTimeUpdate();
			EXPECT_EQ(gameLoop(), video ? GAMECODE_PLAYVIDEO : GAMECODE_CONTINUE);
			displayAnimatedForms({psWScreen});
			inputNewFrame();
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		SyntheticInput::button(x, y, true);
		EXPECT_EQ(gameLoop(), video ? GAMECODE_PLAYVIDEO : GAMECODE_CONTINUE);
		inputNewFrame();
		fakeNow += 1000;
		SyntheticInput::button(x, y, false);
		EXPECT_EQ(gameLoop(), video ? GAMECODE_PLAYVIDEO : GAMECODE_QUITGAME);
		inputNewFrame();
		EXPECT_FALSE(InGameOpUp);
		if (video)
			loop_ClearVideoPlaybackMode();
		EXPECT_FALSE(isGamePaused()) << "the quit resumed the game";
		EXPECT_FALSE(isGameTimeStopped());
	}
	intMode = INT_NORMAL;
	psWScreen.reset();
	widgShutdown();
	inputSetPlatformHooks(InputPlatformHooks());
	PHYSFS_unmount(data.c_str());
	if (!vfsWasUp)
		PHYSFS_deinit();
	std::filesystem::remove_all(data);
}

// The satellite uplink flag follows the count: only a built uplink that is not dead counts, on the map or off world.
TEST_F(GameFrame, TheCountFindsEachPlayersBuiltSatelliteUplink)
{
	STRUCTURE_STATS uplink;
	uplink.type = REF_SAT_UPLINK;
	STRUCTURE *onMap = makeStructure(1, &uplink);
	onMap->status = STATUS_BEING_BUILT;
	countUpdate(false);
	EXPECT_FALSE(getSatUplinkExists(1)) << "still being built";
	onMap->status = STATUS_BUILT;
	countUpdate(false);
	EXPECT_TRUE(getSatUplinkExists(1));
	EXPECT_EQ(getSatUplinkBits(), 1u << 1);
	onMap->died = gameTime;
	countUpdate(false);
	EXPECT_FALSE(getSatUplinkExists(1)) << "dying";
	EXPECT_EQ(getSatUplinkBits(), 0u);
	onMap->died = 0;
	// The structure goes off world with the home base: the uplink still counts.
	apsStructLists[1].remove(onMap);
	mission.apsStructLists[1].push_back(onMap);
	countUpdate(false);
	EXPECT_TRUE(getSatUplinkExists(1));
	EXPECT_FALSE(getSatUplinkExists(0));
	mission.apsStructLists[1].remove(onMap);
	apsStructLists[1].push_back(onMap);
}

namespace
{
class HeadlessFrame : public ScriptTestOn<ObjectWorld>
{
protected:
	void SetUp() override
	{
		ScriptTestOn<ObjectWorld>::SetUp();
		startFrameState();
		setHostLaunch(HostLaunch::Skirmish);
		setHeadlessRequested(true);
	}
	void TearDown() override
	{
		setHeadlessRequested(false);
		resetHostLaunch();
		gameTimeSetClock(nullptr);
		ScriptTestOn<ObjectWorld>::TearDown();
	}
};
}

// Headless, nothing is drawn, so drawing earns the budget back by next to nothing: once a slow tick has spent it,
// each frame runs the one tick that follows a drawing part, and graphics time never runs ahead to catch a stall up.
TEST_F(HeadlessFrame, AfterASlowTickEachFrameRunsOneTick)
{
	ASSERT_TRUE(isHeadlessGameMode());
	// How many loop steps hold a script for 250 ms on this machine (a tick of over 100 ms spends any budget).
	const auto before = std::chrono::steady_clock::now();
	ASSERT_NE(load("measure.js", "function spin() { var x = 0; for (var i = 0; i < 1000000; ++i) { x += i; } }\nspin();", 1),
	          nullptr);
	const double ms = std::max<double>(
	    1.0, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
	const long steps = std::min<long>(static_cast<long>(1000000 * 250.0 / ms), 400000000L);
	ASSERT_NE(load("slow.js",
	               "var n = " + std::to_string(steps) +
	                   ";\nfunction slow() { var x = 0; for (var i = 0; i < n; ++i) { x += i; } }\nqueue('slow', 0);"),
	          nullptr);
	prepareScripts(false);

	gameLoop();
	fakeNow += 100;
	gameLoop(); // the slow tick
	ASSERT_EQ(gameTime, 102u);
	EXPECT_LE(gameLoopRenderBudget(), 0);
	fakeNow += 1000; // ten ticks are due
	gameLoop();
	EXPECT_EQ(gameTime, 202u);
	gameLoop();
	EXPECT_EQ(gameTime, 202u) << "the rest of the stall is not caught up";
	fakeNow += 100;
	gameLoop();
	EXPECT_EQ(gameTime, 302u);
}
