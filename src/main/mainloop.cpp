// One frame of the program: video, title screens or the game; state changes carried out a frame
// after they were asked for; and the ordered shutdown after the last frame.
#include "lib/netplay/netsettings.h"
#include "src/main/mainloop.h"
#include "src/main/systemstages.h"
#include "src/services/updatemanager.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/framewatch.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/sdl/cursors.h"
#include "lib/sdl/frame.h"
#include "lib/sdl/inputstate.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sdl/vxwindow.h"
#include "lib/sequence/sequence.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/sound/cdaudio.h"
#include "src/comms/console.h"
#include "src/comms/notifications.h"
#include "src/data/init.h"
#include "src/input/keybind.h"
#include "src/main/configuration.h"
#include "src/main/frontendstate.h"
#include "src/main/gamestart.h"
#include "src/main/loop.h"
#include "src/main/startup.h"
#include "src/multiplay/cmdinterface.h"
#include "src/save/saveload.h"
#include "src/scene/terrainquality.h"
#include "src/services/activity.h"
#include "src/services/crashhandling.h"
#include "src/services/discordrpc.h"
#include "src/structure/favoritestructs.h"
#include "src/titleui/frontend.h"
#include "src/titleui/frontendwidgets.h"

#include <physfs.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{
// Runs the program frame by frame: mainLoop opens the frame, hands it to the video, the title
// screens or the game, then advances real time and the per-frame services. Slow transitions take
// two frames: the first stores a code and puts up the loading screen, the next carries the code
// out. The title side keeps its code in titleCodePending and pendingTitleCode, the game side in
// lastGameCode. mainShutdown reads the game mode to decide which side it has to take down.
int lastGameCode = GAMECODE_CONTINUE;
bool titleCodePending = false;
TITLECODE pendingTitleCode = TITLECODE_RUNNING;
// Game time after which mainLoop autosaves once; 0 means that no autosave is due.
uint32_t autosaveDueTime = 0;
int (*gameLoopFunction)() = gameLoop;

// A front end that can't be taken down ends the process with status 1, so callers may go on as if
// it is gone.
void stopTitleLoop()
{
	if (!frontendShutdown())
	{
		debug(LOG_FATAL, "Shutting down after failure");
		exit(1);
	}
}

void runTitleLoop()
{
	// Work left by the previous frame goes first. The flag is cleared before that work, so one
	// request is carried out once.
	if (titleCodePending)
	{
		titleCodePending = false;
		switch (pendingTitleCode)
		{
		case TITLECODE_STARTGAME:
			debug(LOG_MAIN, "TITLECODE_STARTGAME");
			stopTitleLoop();
			if (startGameLoop())
			{
				hideLoadingScreen();
			}
			else
			{
				debug(LOG_POPUP, "%s", _("Failed to load level data or map. Exiting to main menu."));
				// Headless, the launch would start the same failing level again and again: end it instead.
				if (isHeadlessGameMode())
					vxQuit(1);
			}
			return;
		case TITLECODE_SAVEGAMELOAD:
			debug(LOG_MAIN, "TITLECODE_SAVEGAMELOAD");
			stopTitleLoop();
			if (initSaveGameLoad())
			{
				hideLoadingScreen();
			}
			else if (isHeadlessGameMode())
			{
				// As for a failed level: headless, the launch would load the same failing save again and again.
				vxQuit(1);
			}
			else
			{
				// The title screens were already stopped above, so the way back has to set the
				// mode and initialise the front end again before a menu can be chosen.
				stopGameLoop();
				SetGameMode(GS_TITLE_SCREEN);
				showLoadingScreen(true);
				frontendInitialiseOrExit();
				hideLoadingScreen();
				switchToTitleMode(MAINMENU);
				hideLoadingScreen();
			}
			return;
		default:
			break;
		}
	}
	switch (TITLECODE code = titleLoop())
	{
	case TITLECODE_RUNNING:
		break;
	case TITLECODE_STARTGAME:
	case TITLECODE_SAVEGAMELOAD:
		debug(LOG_MAIN, code == TITLECODE_STARTGAME ? "TITLECODE_STARTGAME" : "TITLECODE_SAVEGAMELOAD");
		showLoadingScreen(true);
		// Only the two loading codes are ever stored. The load waits for the next call so that
		// mainLoop can first finish this frame with the loading screen up.
		pendingTitleCode = code;
		titleCodePending = true;
		break;
	case TITLECODE_QUITGAME:
		debug(LOG_MAIN, "TITLECODE_QUITGAME");
		stopTitleLoop();
		vxQuit(0);
		break;
	case TITLECODE_SHOWINTRO:
		debug(LOG_MAIN, "TITLECODE_SHOWINTRO");
		seq_ResetSeqList();
		seq_AddSeqToList("titles.ogg", "", "", false);
		seq_AddSeqToList("devastation.ogg", "", "devastation.txa", false);
		seq_PlayNextSeqInList();
		break;
	default:
		debug(LOG_ERROR, "Unknown code returned by titleLoop");
		break;
	}
}

void runGameLoop()
{
	// Holds the code that the previous frame returned. After GAMECODE_QUITGAME, for example, that
	// frame put up the loading screen and this one takes the game down without running it.
	// Restart, play-video and fast-exit codes have no case here, so the loop simply runs again.
	switch (lastGameCode)
	{
	case GAMECODE_LOADGAME:
		debug(LOG_MAIN, "GAMECODE_LOADGAME");
		stopGameLoop();
		initSaveGameLoad();
		lastGameCode = GAMECODE_CONTINUE;
		break;
	case GAMECODE_NEWLEVEL:
		debug(LOG_MAIN, "GAMECODE_NEWLEVEL");
		stopGameLoop();
		if (startGameLoop())
			lastGameCode = GAMECODE_CONTINUE;
		else
			debug(LOG_POPUP, "%s", _("Failed to load level data or map. Exiting to main menu."));
		break;
	case GAMECODE_QUITGAME:
		debug(LOG_MAIN, "GAMECODE_QUITGAME");
		// The end statistics are gathered before stopGameLoop takes the game down.
		ActivityManager::instance().quitGame(scoreGatherEndStats(), bCheated);
		cdAudio_SetGameMode(MusicGameMode::MENUS);
		stopGameLoop();
		SetGameMode(GS_TITLE_SCREEN);
		showLoadingScreen(true);
		frontendInitialiseOrExit();
		hideLoadingScreen();
		lastGameCode = GAMECODE_CONTINUE;
		break;
	default:
		lastGameCode = gameLoopFunction();
		switch (lastGameCode)
		{
		case GAMECODE_QUITGAME:
		case GAMECODE_NEWLEVEL:
		case GAMECODE_LOADGAME:
			debug(LOG_MAIN, "%s",
			      lastGameCode == GAMECODE_QUITGAME  ? "GAMECODE_QUITGAME"
			      : lastGameCode == GAMECODE_NEWLEVEL ? "GAMECODE_NEWLEVEL"
			                                          : "GAMECODE_LOADGAME");
			showLoadingScreen(true);
			break;
		case GAMECODE_CONTINUE:
		case GAMECODE_RESTARTGAME:
		case GAMECODE_PLAYVIDEO:
		case GAMECODE_FASTEXIT:
			break;
		default:
			debug(LOG_ERROR, "Unknown code returned by gameLoop");
			break;
		}
		break;
	}
}
}

int getLastGameCode()
{
	return lastGameCode;
}

void setLastGameCode(int code)
{
	lastGameCode = code;
}

uint32_t getAutosaveDueTime()
{
	return autosaveDueTime;
}

void setAutosaveDueTime(uint32_t gameTimeMs)
{
	autosaveDueTime = gameTimeMs;
}

void setGameLoopFunction(int (*loop)())
{
	gameLoopFunction = loop ? loop : gameLoop;
}

void mainLoop()
{
	// Only a running game's own frames are held to the watch: a frame that loads a level or a save is long on
	// purpose.
	frameWatchBeat(GetGameMode() == GS_NORMAL && lastGameCode == GAMECODE_CONTINUE && !isVideoPlaying());
	frameUpdate();
	pie_ScreenFrameRenderBegin();
	if (keyPressed(KEY_F10))
	{
		screenshotKeyAction();
		// Input is cleared so that the same key press isn't seen again by the screens or the game
		// later in this frame.
		inputResetState();
	}
	vxSetCursor(CURSOR_DEFAULT);
	if (isVideoPlaying())
	{
		videoLoop();
		pie_ScreenFrameRenderEnd();
	}
	else if (GetGameMode() == GS_TITLE_SCREEN)
	{
		runTitleLoop();
		pie_ScreenFrameRenderEnd();
	}
	else if (GetGameMode() == GS_NORMAL)
	{
		runGameLoop();
	}
	realTimeUpdate();
	if (autosaveDueTime != 0 && gameTime > autosaveDueTime)
	{
		// Cleared before saving, so a new due time set during autoSave isn't lost. With 60000 due,
		// the save starts in the first frame whose gameTime is at least 60001.
		autosaveDueTime = 0;
		autoSave(true);
	}
	applyCursor();
	processNotificationQueue();
	cmdInterfaceFrameUpdate();
	discordRPCPerFrame();
}

// The task carries its own copy of the results, because it runs later on the main thread. A failed
// check or a missing notice changes nothing.
void mainProcessCompatCheckResults(CompatCheckResults results)
{
	vxPostToMainThread(new VX_MAINTHREADEXECFUNC([results]() {
		if (!results.checkSucceeded || !results.notice)
			return;
		// A terrain quality that the notice doesn't list falls back to MEDIUM, but a running game
		// keeps its quality.
		if (!results.notice->config.terrain.count(static_cast<int>(currentTerrainShaderQuality())) &&
		    GetGameMode() != GS_NORMAL)
			applyTerrainShaderQuality(MEDIUM);
		if (!results.notice->config.multilobby)
			NETmarkLobbyUnavailable(results.notice->infoLink);
	}));
}

void cleanupOldLogFiles(int limit)
{
	if (!PHYSFS_isInit())
	{
		ASSERT(PHYSFS_isInit() != 0, "PhysFS isn't initialized");
		return;
	}
	std::string current = runLogFilePath("/");
	const std::string prefix = "logs/";
	if (current.compare(0, prefix.size(), prefix) == 0)
		current.erase(0, prefix.size());
	const std::time_t started = std::time(nullptr);
	CleanupFileFilters filters;
	filters.fileNameFilter = [](const char *name) {
		return fileNameEndsWith(name, ".txt") || fileNameEndsWith(name, ".log");
	};
	filters.fileLastModifiedFilter = [started](std::time_t modified) {
		// Whole hours are compared: 604800 seconds give 168 and count as old, 604799 give 167 and
		// don't.
		return (started - modified) / 3600 >= 168;
	};
	VX_PHYSFS_cleanupOldFilesInFolder("logs", filters, limit, [&current](const char *path) {
		const char *slash = strrchr(path, '/');
		const char *name = slash ? slash + 1 : path;
		// The current log is kept but reported like a successful deletion. The comparison uses
		// bare file names, which is why the folder prefix was cut off above.
		if (current == name)
			return true;
		if (!PHYSFS_delete(path))
		{
			debug(LOG_ERROR, "Failed to delete old log file: %s", path);
			return false;
		}
		return true;
	});
}

void mainShutdown()
{
	// Activity tracking is told first and shut down last, around everything else. Settings are
	// saved while the systems are still up, and a negative log limit turns the log cleanup off.
	ActivityManager::instance().preSystemShutdown();
	if (GetGameMode() == GS_TITLE_SCREEN)
		stopTitleLoop();
	else if (GetGameMode() == GS_NORMAL)
		stopGameLoop();
	saveConfig();
	saveFavoriteStructsFile("favoriteStructures.json");
	discordRPCShutdown();
	cmdInterfaceThreadShutdown();
	if (vex_getOldLogsLimit() >= 0)
		cleanupOldLogFiles(vex_getOldLogsLimit());
	systemShutdown();
	ActivityManager::instance().shutdown();
}
