// The main loop's state changes a frame after they are asked for, old-log clean-up, and the loading-screen layout.
#include "../data/datatest.h"
#include "tests/ivis_opengl/gfx_fixture.h"

#include "lib/framework/crc.h"
#include "lib/framework/resource.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/netplay/netplay.h"
#include "lib/sound/audio.h"
#include "lib/sound/cdaudio.h"
#include "src/control/commandline.h"
#include "src/comms/notifications.h"
#include "src/data/init.h"
#include "src/data/levels.h"
#include "src/data/searchpath.h"
#include "src/main/frontendstate.h"
#include "src/main/mainloop.h"
#include "src/main/startup.h"
#include "src/main/systemstages.h"
#include "src/multiplay/mapfiles.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/titleui/frontend.h"

#include <physfs.h>

#include <chrono>
#include <set>

namespace
{
class OldLogs : public datatest::VfsTest
{
protected:
	void SetUp() override
	{
		datatest::VfsTest::SetUp();
		PHYSFS_mount(writeDir.c_str(), nullptr, 0);
		std::filesystem::create_directories(writeDir / "logs");
	}
	void TearDown() override
	{
		// The lobby a launch mode starts opens the known-players database in this folder; the game closes it when
		// it shuts down.
		multiStatsShutdown();
		// The launch modes that host a game start the network, whose log is a file of this folder: the game's
		// shutdown stops the network before the file system goes. Left open, the next network's start kept the
		// closed file and its first log line wrote through it (the program crashed).
		NETshutdownAll();
		datatest::VfsTest::TearDown();
	}
	void makeLog(const std::string &name, int ageHours)
	{
		auto path = writeDir / "logs" / name;
		datatest::writeFile(path, "x");
		std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
		                                           std::chrono::hours(ageHours));
	}
	std::set<std::string> remaining()
	{
		std::set<std::string> names;
		for (const auto &e : std::filesystem::directory_iterator(writeDir / "logs"))
			names.insert(e.path().filename().string());
		return names;
	}
};

class ScriptedTitle : public VxTitleUI
{
public:
	std::vector<TITLECODE> codes;
	size_t runs = 0;
	TITLECODE run() override { return runs < codes.size() ? codes[runs++] : TITLECODE_RUNNING; }
};
}

TEST_F(OldLogs, CleanupKeepsYoungFilesTheCurrentLogAndOtherNames)
{
	const std::string current = runLogFilePath("/").substr(5);
	makeLog(current, 500);
	makeLog("old1.txt", 400);
	makeLog("old2.log", 300);
	makeLog("young.txt", 10);
	makeLog("other.dat", 500);
	cleanupOldLogFiles(0);
	EXPECT_EQ(remaining(), (std::set<std::string>{current, "young.txt", "other.dat"}));
}

TEST_F(OldLogs, LimitKeepsTheNewestOldOnes)
{
	makeLog("a.txt", 400);
	makeLog("b.txt", 300);
	makeLog("c.txt", 200);
	cleanupOldLogFiles(2);
	EXPECT_EQ(remaining(), (std::set<std::string>{"b.txt", "c.txt"}));
}

// These tests start the system, whose front end starts the menu music; they close the music and the sound as the
// system's shutdown does, or a later test would find the menu track still playing.
class MainLoop : public OldLogs
{
protected:
	void SetUp() override
	{
		OldLogs::SetUp();
		clearSearchPathRegistry();
	}
	void TearDown() override
	{
		cdAudio_Close();
		audio_Shutdown();
		clearSearchPathRegistry();
		OldLogs::TearDown();
	}
	// The bundled data is registered and mounted as the game's start-up does, so that a rebuild of the search paths
	// on the way (the lobby's map preview does one) mounts it again instead of leaving the front end without it.
	static void mountGameData()
	{
		registerSearchPath(VX_TEST_DATA_DIR, 1);
		ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
	}
};

TEST_F(MainLoop, AStartRequestIsCarriedOutTheFrameAfterTheLoadingScreen)
{
	// Returning to the title screens initialises the front end from the bundled data.
	ASSERT_NO_FATAL_FAILURE(mountGameData());
	ASSERT_TRUE(systemInitialise(100.f, 100.f));
	auto title = std::make_shared<ScriptedTitle>();
	title->codes = {TITLECODE_STARTGAME};
	currentTitleUI = title;
	// The title runs already: its first frame, which a level's or the front end's start marks and which would put
	// the main menu in place of this title, is behind it.
	setTitleLoopFirstFrame(false);
	// The request names no level: whatever level a game before chose is not this one's.
	aLevelName[0] = '\0';
	// Its map came from a host: a package whose level cannot be loaded is of no use and goes.
	const MULTIPLAYERGAME savedGame = game;
	snprintf(game.map, sizeof(game.map), "%s", "Sk-Failing");
	game.hash = sha256Sum(reinterpret_cast<const uint8_t *>("failing"), 7);
	const std::string downloaded = mapDownloadPath(game.map, game.hash);
	datatest::writeFile(writeDir / downloaded, "a package whose level fails to load");
	SetGameMode(GS_TITLE_SCREEN);
	// A title notice stays until it is dismissed: starting a game does not take it down.
	VX_Notification notice;
	notice.contentTitle = "Campaign videos are missing";
	notice.contentText = "See our FAQ on how to install videos";
	notice.tag = "videoMissing";
	addNotification(notice, VX_Notification_Trigger::Immediate());
	datatest::LogCapture log;
	mainLoop();
	EXPECT_TRUE(log.contains("TITLECODE_STARTGAME"));
	EXPECT_FALSE(log.contains("Loading level"));
	EXPECT_EQ(GetGameMode(), GS_TITLE_SCREEN);
	EXPECT_TRUE(isNotificationTagPresent("videoMissing", NotificationScope::DISPLAYED_AND_QUEUED));
	mainLoop();
	// Level loading is not available yet, so the start fails and the title screens come back.
	EXPECT_TRUE(log.contains("Failed to load level data / map: "));
	EXPECT_FALSE(std::filesystem::exists(writeDir / downloaded));
	game = savedGame;
	EXPECT_EQ(GetGameMode(), GS_TITLE_SCREEN);
	EXPECT_EQ(getLastGameCode(), GAMECODE_CONTINUE);
	cancelOrDismissNotificationIfTag([](const std::string &tag) { return tag == "videoMissing"; });
	currentTitleUI.reset();
	frontendShutdown();
	levFreeAllDataSets();
}

TEST(LoadingScreen, LayoutFollowsTheRenderSize)
{
	LoadingScreenLayout l = loadingScreenLayout(1920, 1080);
	EXPECT_EQ(l.left, 27);
	EXPECT_EQ(l.right, 1893);
	EXPECT_EQ(l.top, 1026);
	EXPECT_EQ(l.bottom, 1053);
	EXPECT_EQ(l.starHeight, 3);
	EXPECT_EQ(l.starCount, 69);
	EXPECT_EQ(loadingScreenLayout(640, 70).starCount, 638); // d = 1: the divisor is 1
}

// However often the loader reports progress, the strip and its stars are redrawn at most every 50 ms.
TEST(LoadingScreen, TheLoaderRedrawsTheStripAtMostTwentyTimesASecond)
{
	FakeFactory renderer;
	gfx_api::context::shutdownContext();
	ASSERT_TRUE(gfx_api::context::initialize(renderer, 0, gfx_api::context::swap_interval_mode::sync_off, std::nullopt,
	                                         0, gfx_api::backend_type::backend_headless));
	pie_SetRenderWidth(1280);
	pie_SetRenderHeight(800);
	showLoadingScreen(false);
	const int swapsBefore = renderer.record->swaps;
	const auto start = std::chrono::steady_clock::now();
	int calls = 0;
	while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300))
	{
		resDoLoadCallback();
		++calls;
	}
	const auto elapsedMs =
	    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
	const int redraws = renderer.record->swaps - swapsBefore;
	EXPECT_GE(redraws, 1) << calls;
	EXPECT_LE(redraws, elapsedMs / 50 + 1);
	EXPECT_GT(calls, redraws);
	hideLoadingScreen();
	resDoLoadCallback();
	EXPECT_EQ(renderer.record->swaps, swapsBefore + redraws) << "no callback once the loading screen is hidden";
	pie_ScreenFrameRenderEnd();
	gfx_api::context::shutdownContext();
}

TEST(StartupHelpers, SaveGamePathsAndTheChecksumSelfTest)
{
	SaveGamePath_t p{SAVEGAME_LOC_SKIRMISH_AUTO, "mine"};
	EXPECT_EQ(p.toPath(0), "savegames/skirmish/auto/mine.gam");
	EXPECT_EQ(p.toPath(1), "savegames/skirmish/auto/mine.json");
	EXPECT_EQ(p.toPath(2), "");
	EXPECT_TRUE(osSpecificPostInit());
	EXPECT_EQ(runLogFilePath("/"), runLogFilePath("/"));
	EXPECT_EQ(runLogFilePath("/").rfind("logs/VXlog-", 0), 0u);
}

#include "lib/netplay/netplayer.h"
#include "src/multiplay/multiplay.h"

// Starting the front end marks the next title frame as the first; that frame acts on the launch mode given on the
// command line, once.
TEST_F(MainLoop, TheFirstTitleFrameAfterStartActsOnTheLaunchMode)
{
	ASSERT_NO_FATAL_FAILURE(mountGameData());
	ASSERT_TRUE(systemInitialise(100.f, 100.f));
	struct Case
	{
		HostLaunch mode;
		bool multiPlayer;
		bool comms;
	};
	for (const Case &c : {Case{HostLaunch::Normal, false, false}, Case{HostLaunch::Skirmish, true, false},
	                      Case{HostLaunch::Host, true, true}, Case{HostLaunch::Autohost, true, true},
	                      Case{HostLaunch::LoadReplay, true, true}})
	{
		setHostLaunch(c.mode);
		bMultiPlayer = false;
		bMultiMessages = false;
		NetPlay.bComms = false;
		game.type = CAMPAIGN;
		ASSERT_TRUE(frontendInitialise("vrf/frontend.vrf"));
		SetGameMode(GS_TITLE_SCREEN);
		mainLoop();
		EXPECT_EQ(bMultiPlayer, c.multiPlayer) << int(c.mode);
		EXPECT_EQ(NetPlay.bComms, c.comms) << int(c.mode);
		EXPECT_EQ(bMultiMessages, c.comms) << int(c.mode);
		EXPECT_EQ(game.type, c.multiPlayer ? SKIRMISH : CAMPAIGN) << int(c.mode);

		bMultiPlayer = false;
		mainLoop();
		EXPECT_FALSE(bMultiPlayer) << "only the first frame acts on the launch mode";
		frontendShutdown();
	}
	resetHostLaunch();
	NetPlay.bComms = false;
	bMultiMessages = false;
	game.type = CAMPAIGN;
	levFreeAllDataSets();
}
