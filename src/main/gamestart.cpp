// Starts and stops games and the title screens; a failed load goes back to the title screens by itself.
#include "lib/netplay/netplay.h"
#include "lib/netplay/replay.h"
#include "src/main/gamestart.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/vxwindow.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/sound/cdaudio.h"
#include "src/comms/console.h"
#include "src/data/init.h"
#include "src/data/levelload.h"
#include "src/data/levels.h"
#include "src/hci/missiontimer.h"
#include "src/input/keybind.h"
#include "src/main/clparse.h"
#include "src/main/configuration.h"
#include "src/main/frontendstate.h"
#include "src/main/loop.h"
#include "src/main/mainloop.h"
#include "src/main/systemstages.h"
#include "src/mission/gamestory.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/mapfiles.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/replayoptions.h"
#include "src/save/gameload.h"
#include "src/save/saveload.h"
#include "src/scene/sceneswitches.h"
#include "src/script/api/apiremoval.h"
#include "src/script/scriptevents.h"
#include "src/script/scriptmanager.h"
#include "src/services/activity.h"
#include "src/titleui/frontend.h"

#include <cstdlib>


// Switches the program between the title screens, a new level and a loaded game. Both ways into a
// game show the loading screen, load, tell the activity tracker, choose the music from what it
// reports, and then set gameInitialised. If loading fails, both undo the start through
// stopGameLoop and bring the title screens back themselves, returning false. How much stopGameLoop
// clears depends on the last game code, so the order of setting that code and calling it matters.
void startTitleLoop(bool firstState)
{
	SetGameMode(GS_TITLE_SCREEN);
	if (!firstState)
		showLoadingScreen(true);
	frontendInitialiseOrExit();
	hideLoadingScreen();
}

// Reads the mode from the activity tracker, so startingGame or startingSavedGame has to run first;
// otherwise the music would follow the mode from before the start.
void setCDAudioForCurrentGameMode()
{
	switch (ActivityManager::instance().getCurrentGameMode())
	{
	case ActivityManager::GameMode::CAMPAIGN:
		cdAudio_SetGameMode(MusicGameMode::CAMPAIGN);
		break;
	case ActivityManager::GameMode::CHALLENGE:
		cdAudio_SetGameMode(MusicGameMode::CHALLENGE);
		break;
	case ActivityManager::GameMode::SKIRMISH:
		cdAudio_SetGameMode(MusicGameMode::SKIRMISH);
		break;
	case ActivityManager::GameMode::MULTIPLAYER:
		cdAudio_SetGameMode(MusicGameMode::MULTIPLAYER);
		break;
	// The menus mode lands here as well. The error is logged and the music mode stays as it was.
	default:
		debug(LOG_ERROR, "Unhandled started game mode for cd audio: %u",
		      static_cast<unsigned>(ActivityManager::instance().getCurrentGameMode()));
		break;
	}
}

bool startGameLoop()
{
	// Only the host of a network game does this, and before the load, during which no game frames
	// run.
	if (isMultiplayerNetworkGame() && NetPlay.isHost)
		NETraiseConnectionTimeouts();
	SetGameMode(GS_NORMAL);
	showLoadingScreen(true);
	ActivityManager::instance().startingGame();
	setCDAudioForCurrentGameMode();
	// The counter is compared, not reset: 2 before and 3 after the start event means that a script
	// threw during this start, while exceptions from earlier games do not count.
	const uint64_t exceptionsBefore = scriptUncaughtExceptionCount();
	if (levLoadData(aLevelName, &game.hash, nullptr, GTYPE_NEW_GAME))
	{
		screen_DisableBackdrop();
		hideLoadingScreen();
		if (shouldTrapCursor())
			vxGrabMouse();
		// A network game locks the window size; stopGameLoop releases it again.
		if (isMultiplayerNetworkGame())
			vxSetWindowIsResizable(false);
		gameInitialised = true;
		if (challengeActive())
			intAddMissionTimerIfNeeded();
		// The wrapper removes objects that scripts delete in this event once the event is over,
		// not while it is being handled.
		executeFnAndProcessScriptQueuedRemovals([] { triggerEvent(TRIGGER_START_LEVEL); });
		// A script that threw while the game was set up has left its player without the rest of its start.
		if (scriptUncaughtExceptionCount() != exceptionsBefore)
			endFailedAutomaticLaunch("A script failed while this game started");
		screen_ClearMapPreviewPlayers();
		countUpdate(false);
		// The first autosave falls due one second of game time from now.
		if (!bMultiPlayer && campaignTweakAutosavesOnly())
			setAutosaveDueTime(gameTime + 1000);
		GameStoryLogger::instance().logStartGame();
		auto mode = ActivityManager::instance().getCurrentGameMode();
		switch (mode)
		{
		case ActivityManager::GameMode::CHALLENGE:
		case ActivityManager::GameMode::SKIRMISH:
		case ActivityManager::GameMode::MULTIPLAYER:
			if (!vex_getDisableReplayRecord())
			{
				// Challenges and skirmishes are both recorded under "skirmish"; only network games
				// go under "multiplay".
				const bool mp = mode == ActivityManager::GameMode::MULTIPLAYER;
				std::string name = NETreplaySaveStart(mp ? "multiplay" : "skirmish", VXGameReplayOptionsHandler(),
				                                      vex_getMaxReplaysSaved(), mp);
				// An empty name means that no recording was started, so none is announced.
				if (!name.empty())
					cmdInterfaceOutputf("VXEVENT: replaySaveStarted: %s\n", name.c_str());
			}
			break;
		case ActivityManager::GameMode::MENUS:
		case ActivityManager::GameMode::CAMPAIGN:
			break;
		default:
			debug(LOG_INFO, "Unhandled case: %u", static_cast<unsigned>(mode));
			break;
		}
		// The normal limit: at most one forced tick per frame, and only when a tick is due by the
		// clock.
		setGameLoopTickLimits(1, true, true);
		if (NETisReplayPlayback())
		{
			// Unwatched playback may force ten ticks per frame, and may go on without a due tick
			// once the previous frame forced some, so it can outrun the clock. For watched
			// playback the limit is 0, which shouldForceTick has reached before its first tick, so
			// none is forced and the replay keeps normal speed.
			if (isHeadlessGameMode() || isAutogameEnabled())
				setGameLoopTickLimits(10, true, false);
			else
				setGameLoopTickLimits(0, true, true);
		}
		return true;
	}
	debug(LOG_ERROR, "Failed to load level data / map: %s %s", aLevelName,
	      game.hash.isZero() ? "" : game.hash.toString().c_str());
	discardDownloadedMapThatFailedToLoad();
	if (bMultiPlayer)
		multiGameShutdown();
	levReleaseAll();
	hideLoadingScreen();
	cdAudio_SetGameMode(MusicGameMode::MENUS);
	stopGameLoop();
	pie_ChooseBackdrop(0);
	SetGameMode(GS_TITLE_SCREEN);
	showLoadingScreen(true);
	frontendInitialiseOrExit();
	hideLoadingScreen();
	// Set last, because stopGameLoop above still reads the code left from before to decide how
	// much to clear.
	setLastGameCode(GAMECODE_CONTINUE);
	return false;
}

bool initSaveGameLoad()
{
	SetGameMode(GS_NORMAL);
	showLoadingScreen(true);
	if (loadGameInit(GameLoadDetails::makeUserSaveGameLoad(requestedSaveGamePath)))
	{
		// Has to precede the choice of music, which asks the tracker for the current mode.
		ActivityManager::instance().startingSavedGame();
		setCDAudioForCurrentGameMode();
		screen_DisableBackdrop();
		hideLoadingScreen();
		if (shouldTrapCursor())
			vxGrabMouse();
		if (challengeActive())
			intAddMissionTimerIfNeeded();
		gameInitialised = true;
		// A replay has not started yet: it starts its story and is saved when its level starts.
		if (!fileNameEndsWith(requestedSaveGamePath, ".vxrp"))
		{
			// The loaded game's story goes on from here, so that its end writes the end-of-game report.
			GameStoryLogger::instance().logStartGame();
			saveAndQuitIfAsked();
		}
		return true;
	}
	debug(LOG_ERROR, "Trying to load Game %s failed!", requestedSaveGamePath);
	debug(LOG_POPUP, "%s",
	      _("Failed to load a save game! It is either corrupted or a unsupported format.\n\nRestarting main menu."));
	// Set before stopGameLoop on purpose: this code is neither a new level nor a load, so the
	// half-loaded levels, the mod list and the player slots are all cleared.
	setLastGameCode(GAMECODE_FASTEXIT);
	stopGameLoop();
	SetGameMode(GS_TITLE_SCREEN);
	showLoadingScreen(true);
	frontendInitialiseOrExit();
	hideLoadingScreen();
	SetGameMode(GS_TITLE_SCREEN);
	return false;
}

// Clears in three depths. Going on to a new level keeps blueprints, level data and players.
// Loading a game drops the blueprints and rereads the multiplayer settings. Any other code also
// releases the levels and resets the mod list and the players. The steps after that run in each
// case.
void stopGameLoop()
{
	clearConsoleInfoNotices();
	// The recording is closed while the player slots and mod hashes still hold this game's values;
	// they may be wiped below.
	NETreplaySaveStop(VXGameReplayOptionsHandler());
	if (NETisReplayPlayback())
		stopReplayPlayback();
	if (getLastGameCode() != GAMECODE_NEWLEVEL)
	{
		clearBlueprintList();
		showLoadingScreen(true);
		if (getLastGameCode() != GAMECODE_LOADGAME)
		{
			game.modHashes.clear();
			if (!levReleaseAll())
				debug(LOG_ERROR, "levReleaseAll failed!");
			// Each slot is overwritten before the resize, because resizing alone would keep the
			// old players in the slots that remain.
			for (uint32_t i = 0; i < NetPlay.players.size(); ++i)
				NetPlay.players[i] = PLAYER();
			NetPlay.players.resize(MAX_CONNECTED_PLAYERS);
			NetPlay.scriptSetPlayerDataStrings.assign(MAX_CONNECTED_PLAYERS, {});
		}
		hideLoadingScreen();
		reloadMPConfig();
	}
	if (shouldTrapCursor())
		vxReleaseMouse();
	// Gives back the resizing that a network game took away, but only for a real window: not in
	// fullscreen, nor without a graphics backend.
	if (vxGetCurrentWindowMode() == WINDOW_MODE_windowed && vxGetCurrentGfxBackend())
		vxSetWindowIsResizable(true);
	GameStoryLogger::instance().reset();
	gameInitialised = false;
	// Drops an autosave time left from this game, which would mean nothing in the next game's
	// time.
	setAutosaveDueTime(0);
}
