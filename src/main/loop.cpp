// The game frame: ticks while the lock-step and the render budget allow, then the drawing part;
// the tick body in its fixed order; video frames; pause flags and unit counters.
#include "lib/netplay/netplay.h"
#include "src/main/loop.h"

#include "droid/cmddroid.h"
#include "droid/projectile.h"
#include "lib/framework/debug.h"
#include "lib/framework/version.h"
#include "lib/gamelib/gtime.h"
#include "lib/gamelib/lockstep.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/gputiming.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/ivis_opengl/radartexture.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/replay.h"
#include "lib/netplay/syncdebug.h"
#include "lib/sdl/cursors.h"
#include "lib/sdl/inputstate.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sdl/vxwindow.h"
#include "lib/sequence/sequence.h"
#include "lib/sound/audio.h"
#include "lib/sound/cdaudio.h"
#include "lib/widget/screen.h"
#include "map/lighting.h"
#include "map/mapqueries.h"
#include "map/objectgrid.h"
#include "map/pathfinding.h"
#include "map/visibility.h"
#include "src/comms/console.h"
#include "src/comms/notifications.h"
#include "src/display/effects.h"
#include "src/hci/buildplacement.h"
#include "src/hci/camerainput.h"
#include "src/hci/deliverymove.h"
#include "src/hci/hci.h"
#include "src/hci/helpmode.h"
#include "src/hci/ingameop.h"
#include "src/hci/intelscreen.h"
#include "src/hci/radarzoom.h"
#include "src/hci/worldmouse.h"
#include "src/input/inputmanager.h"
#include "src/input/keybind.h"
#include "src/main/clparse.h"
#include "src/main/frontendstate.h"
#include "src/main/mainloop.h"
#include "src/mission/gamestatetable.h"
#include "src/mission/gamestory.h"
#include "src/mission/mission.h"
#include "src/mission/transporter.h"
#include "src/multiplay/dispatcher.h"
#include "src/multiplay/droidinfo.h"
#include "src/multiplay/kick.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/droidupdate.h"
#include "src/objects/feature.h"
#include "src/objects/gamerandom.h"
#include "src/objects/group.h"
#include "src/objects/missionlists.h"
#include "src/objects/objectwalk.h"
#include "src/objects/objmem.h"
#include "src/scene/display3d.h"
#include "src/screens/loadsavedialog.h"
#include "src/script/api/apiremoval.h"
#include "src/script/scriptevents.h"
#include "src/script/scriptmanager.h"
#include "src/stats/power.h"
#include "src/structure/structuredef.h"
#include "src/structure/structureupdate.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <numeric>
#include <optional>

size_t loopPieCount = 0;
size_t loopPolyCount = 0;

namespace
{
int32_t renderBudget = 0;
bool previousUpdateWasRender = false;
constexpr GameTimeFraction reducedFraction(int numerator, int denominator)
{
	const int divisor = std::gcd(numerator, denominator);
	return {static_cast<int16_t>(numerator / divisor), static_cast<int16_t>(denominator / divisor)};
}
// The shares of real time the budget aims at: drawing two fifths, ticking the rest.
constexpr GameTimeFraction renderFraction = reducedFraction(2, 5);
constexpr GameTimeFraction updateFraction =
    reducedFraction(renderFraction.denominator - renderFraction.numerator, renderFraction.denominator);
constexpr int32_t kRenderFractionNum = renderFraction.numerator;
constexpr int32_t kUpdateFractionNum = updateFraction.numerator;
// -updateFraction x 500 rounded down, and renderFraction x 500.
constexpr int32_t kBudgetFloor =
    -((updateFraction.numerator * 500 + updateFraction.denominator - 1) / updateFraction.denominator);
constexpr int32_t kBudgetCap = renderFraction.numerator * 500 / renderFraction.denominator;
static_assert(kBudgetFloor == -300 && kBudgetCap == 200);
uint64_t previousForcedTicks = 0;
uint32_t lastFlushTime = 0;
// When this client learnt that the host is gone (dropped or kicked it), in real time.
std::optional<uint32_t> hostGoneSince;
constexpr uint32_t kHostGoneGraceMs = 2000;
uint64_t maxForcedTicksPerFrame = 1;
bool forcedTicksNeedDueTick = true;

// The held parts of a frame, as game control sets them.
bool &updatePaused = gameLoopPauses().update;
bool &scriptPaused = gameLoopPauses().script;
bool &scrollPaused = gameLoopPauses().scroll;
bool &consolePaused = gameLoopPauses().console;

int32_t videoMode = 0;
bool videoPlaying = false;
std::chrono::steady_clock::time_point videoStart;
bool skipAllowed = false;

void gameStateUpdate()
{
	syncLogLine("gameLoop", "Begin game state update, gameTime = %d", gameTime);
	finishLeavesInStep();
	std::array<int, 20> slots{};
	for (unsigned i = 0; i < 10; ++i)
	{
		slots[i] = i < NetPlay.players.size() && NetPlay.players[i].allocated;
		slots[10 + i] = i < NetPlay.players.size() ? NetPlay.players[i].position : 0;
	}
	syncLogLine("gameStateUpdate",
	            "map = \"%s\", pseudorandom 32-bit integer = 0x%08X, allocated = %d %d %d %d %d %d %d %d %d %d, "
	            "position = %d %d %d %d %d %d %d %d %d %d",
	            game.map, gameRandNextUnlogged(), slots[0], slots[1], slots[2], slots[3], slots[4], slots[5], slots[6],
	            slots[7], slots[8], slots[9], slots[10], slots[11], slots[12], slots[13], slots[14], slots[15],
	            slots[16], slots[17], slots[18], slots[19]);
	const bool generic =
	    game.blindMode >= 3 && !(hasPlayerWon() || hasPlayerLost()) && (NetPlay.isHost || NETisReplayPlayback());
	for (unsigned i = 0; i < MAX_PLAYERS && i < NetPlay.players.size(); ++i)
		syncLogLine("gameStateUpdate", "Player %d = \"%s\"", i,
		            generic ? getPlayerGenericName(static_cast<int>(i)) : NetPlay.players[i].name);
	uint32_t crc = syncLogGetCrc();
	syncLogLine("gameStateUpdate", "My client version = %s", vexmoorVersionNumber());
	syncLogSetCrc(crc);

	flushQueuedDroidInfo();
	broadcastPlayerGameTime();
	NETflush();
	if (!isGamePaused() && !scriptPaused)
		executeFnAndProcessScriptQueuedRemovals(updateScripts);
	visUpdateLevelStep();
	gridReset(); // units find their neighbours where everything stood at the start of the tick
	visibilityTick();
	mapUpdate();
	cmdDroidUpdate();
	for (unsigned player = 0; player < MAX_PLAYERS; ++player)
	{
		updatePlayerPower(player, 1);
		executeFnAndProcessScriptQueuedRemovals([player] { forEachSurvivor(apsDroidLists[player], droidUpdate); });
		executeFnAndProcessScriptQueuedRemovals(
		    [player] { forEachSurvivor(mission.apsDroidLists[player], missionDroidUpdate); });
		executeFnAndProcessScriptQueuedRemovals([player] { updatePlayerStructures(player, false); });
		executeFnAndProcessScriptQueuedRemovals([player] { updatePlayerStructures(player, true); });
	}
	missionCheckTimeout();
	executeFnAndProcessScriptQueuedRemovals(projUpdateAll);
	forEachSurvivor(apsFeatures, featureUpdate);
	objmemProcessDestroyedList();
	if (!isGamePaused() && !scriptPaused)
		GameStoryLogger::instance().logGameFrame();
	gameTimeUpdateEnd();
	countUpdate(true);
	// Last in the tick: the reinforcements set out once everything of this tick has moved, and fly from the next.
	missionSendWaitingTransporter();
	syncLogLine("gameLoop", "End game state update, gameTime = %d", gameTime);
}

// A replay whose next tick waits, frame after frame, for a player whose recorded messages have all been read: it
// cannot go on (its records name queues the game never reads), so it ends rather than waits for ever.
bool replayStalled()
{
	static uint32_t waitingAt = UINT32_MAX;
	static unsigned framesWaiting = 0;
	if (!NETisReplayPlayback() || !gameTimeWaitsOnAnEmptyQueue())
	{
		framesWaiting = 0;
		return false;
	}
	framesWaiting = waitingAt == gameTime ? framesWaiting + 1 : 0;
	waitingAt = gameTime;
	return framesWaiting >= 100;
}

bool shouldForceTick(unsigned dueTicks)
{
	if (!bMultiPlayer || selectedPlayer >= NetPlay.players.size() || !NetPlay.players[selectedPlayer].isSpectator ||
	    NetPlay.isHost)
		return false;
	if (!(NetPlay.isHostAlive || !NetPlay.bComms))
		return false;
	if (gameTimeForcedTicksThisFrame() >= maxForcedTicksPerFrame || !checkPlayerGameTime(NET_ALL_PLAYERS))
		return false;
	if (!(dueTicks > 0 || (previousForcedTicks > 0 && !forcedTicksNeedDueTick)))
		return false;
	return NETgameQueuesHoldAtLeast(4);
}

// The interface and world for this frame; true when the frame takes the quit path.
bool drawingPart()
{
	if (bMultiPlayer && !NetPlay.isHostAlive && NetPlay.bComms && !NetPlay.isHost)
	{
		intAddInGamePopup();
		// A headless client cannot go on alone: nobody can click the popup's way out, and its game would run apart
		// from everybody else's for ever. It first plays what the host sent before it went, so a game the host
		// ended at its last tick ends here the same way.
		if (!hostGoneSince)
			hostGoneSince = realTime;
		if (headlessRequestedFlag() && !vxQuitPending() && realTime - *hostGoneSince >= kHostGoneGraceMs)
		{
			const std::string &kicked = kickReasonInGame();
			debug(LOG_INFO, "Leaving the game: %s",
			      kicked.empty() ? "the connection to the host was lost" : ("kicked by the host: " + kicked).c_str());
			vxQuit(1);
		}
	}
	else
	{
		hostGoneSince.reset();
	}
	const bool usable = gfx_api::context::get().shouldDraw();
	audio_UpdateQueue();
	vxShowCursor(true);
	bool quit = false;
	INT_RETVAL interfaceResult = INT_NONE;
	if (isGamePaused())
	{
		vxSetCursor(CURSOR_DEFAULT);
		if (!scrollPaused && dragBox.status != DRAG_ACTIVE)
			scrollWorldView();
		if (bLoadSaveDialogUp)
		{
			if (processLoadSaveScreen(true))
				intFinishLoadSaveChoice();
		}
		else if (psWScreen)
		{
			const auto &clicked = widgRunScreen(psWScreen);
			if (InGameOpUp || isInGamePopupUp || intIsWidgetHelpUp())
			{
				const uint32_t id = clicked.empty() ? 0 : clicked.front()->id;
				intProcessInGameOptions(id);
				if (id == INTINGAMEOP_QUIT_CONFIRM || id == INTINGAMEOP_POPUP_QUIT)
				{
					// Closing the menu on the confirmation may have resumed the game already; toggling once more
					// would pause it again on the way out ("PAUSED" lines, the mouse released).
					if (isGamePaused())
						togglePauseMode();
					quit = true;
				}
			}
		}
	}
	else
	{
		intDoScreenRefresh();
		const auto dragging = [] { return dragBox.status == DRAG_ACTIVE || lineDrag.status == DRAG_ACTIVE; };
		if (!isMouseRotating() && widgGetInputEnabled() && !dragging())
		{
			interfaceResult = intRunWidgets();
			screen_ApplyBackdropTransition();
			flushQueuedDroidInfo();
		}
		if (!updatePaused && interfaceResult != INT_QUIT)
		{
			if (!dragging() && (interfaceResult == INT_INTERCEPT || radarBeingDragged()))
				vxSetCursor(CURSOR_DEFAULT);
			updatePlacement();
			updateDeliveryReposition();
			if (bMultiPlayer)
				multiPlayerLoop();
			for (unsigned player = 0; player < MAX_PLAYERS; ++player)
				for (DROID *psDroid : apsDroidLists[player])
					droidUpdateIllumination(psDroid);
		}
		if (!consolePaused)
			expireConsoleMessages();
		if (!scrollPaused && dragBox.status != DRAG_ACTIVE && intMode != INT_OPTIONS)
			scrollWorldView();
		quit = interfaceResult == INT_QUIT;
	}
	if (!quit && !videoPlaying && !isHeadlessGameMode() && usable)
	{
		if (!updatePaused)
		{
			processWorldInput();
			// Over the radar the click still goes to the world unless the radar is being dragged: the click's own
			// handling tells a click over the radar apart, as an order the radar gives.
			if (!radarBeingDragged() && !isDraggingInGameNotification() && interfaceResult == INT_NONE &&
			    !isMouseOverScreenOverlayChild(getMouseX(), getMouseY()) && !InGameOpUp && !isInGamePopupUp)
				processMouseClickInput();
		}
		// The game-update pause holds the world's input only: the screens that set it (design, intelligence) still
		// show the world behind them. Behind a screen that keeps a capture of the world, the capture stands for the
		// world; the frame being captured shows the world alone.
		if (screenHasScreenDump())
			screenDrawScreenDump();
		else
			runWorldViewFrame();
		vxPerfBegin(PERF_GUI, "User interface");
		pie_SetFogActive(false);
		if (widgGetInputEnabled() && !screenDumpFrame())
			intDisplayWidgets();
		vxPerfEnd(PERF_GUI);
	}
	else if (!quit && headlessRequestedFlag())
	{
		// Effects end in the world view's frame; a headless game that never draws one would pile them up for ever.
		updateEffects(glm::mat4(1.f));
	}
	pie_TakeDrawStatistics(loopPieCount, loopPolyCount);
	if (quit && !videoPlaying)
	{
		pie_ChooseBackdrop(0);
		return true;
	}
	return false;
}
}

int gameLoop()
{
	gameTimeUpdateBegin();
	unsigned dueTicks = 0;
	for (;;)
	{
		// Objects scripts delete are removed after each step that can run scripts, never inside a list walk.
		executeFnAndProcessScriptQueuedRemovals(recvMessage);
		// Once a quit waits (an automatic or headless game asks for one on the tick that ends it), the frame plays no
		// further tick: how many a frame would still play follows the clock, so two runs of one game would end apart.
		// Nor does it once the level was released for an off-world mission that loads at this frame's end: its
		// scripts, templates and scene are shut down, and a sighting in such a tick would go to no script.
		const bool noTick = vxQuitPending() || loopMissionState == 3;
		const bool force = !noTick && shouldForceTick(dueTicks);
		int result = gameTimeUpdate(!noTick && (renderBudget > 0 || previousUpdateWasRender), force);
		if (result == 1)
			++dueTicks;
		if (deltaGameTime == 0)
			break;
		ASSERT(!isGamePaused() && !updatePaused, "Nonsensical pause values.");
		const uint64_t start = vxGetTicks();
		gameStateUpdate();
		const uint64_t end = vxGetTicks();
		renderBudget = std::max<int32_t>(
		    renderBudget + kRenderFractionNum * static_cast<int32_t>(static_cast<int64_t>(start) - end), kBudgetFloor);
		previousUpdateWasRender = false;
		ASSERT(deltaGraphicsTime == 0, "Shouldn't update graphics and game state at once.");
	}
	previousForcedTicks = gameTimeForcedTicksThisFrame();
	fpathFrameUpdate();
	if (isHeadlessGameMode() && (NETreplayPlaybackFinished() || replayStalled()) && !hasPlayerWon() && !hasPlayerLost())
	{
		// Nothing drives the game past the last recorded tick, nor past a tick that waits for a player whose
		// recorded messages have all been read.
		debug(LOG_INFO, "Replay playback ended at game time %u", gameTime);
		endAutomaticGameAfterGameOver();
	}
	if (realTime - lastFlushTime >= 400)
	{
		lastFlushTime = realTime;
		NETflush();
	}

	const uint64_t drawStart = vxGetTicks();
	// A click in the interface (a button that gives a unit away, a cheat) can run scripts too.
	const bool quitting = executeFnAndProcessScriptQueuedRemovals(
	    []
	    {
		    const bool quit = drawingPart();
		    pie_ScreenFrameRenderEnd();
		    return quit;
	    });
	const uint64_t drawEnd = vxGetTicks();
	renderBudget = std::min<int32_t>(
	    renderBudget + kUpdateFractionNum * static_cast<int32_t>(drawEnd - drawStart), kBudgetCap);
	previousUpdateWasRender = true;
	if (isHeadlessGameMode() && isAutogameEnabled())
		printGameStateTable(5, true);

	switch (loopMissionState)
	{
	case 1:
		scriptPaused = false;
		if (!missionPrepareNext(nextMissionType))
			return GAMECODE_QUITGAME;
		break;
	case 3:
		nextMissionType = LDS_NONE;
		return GAMECODE_NEWLEVEL;
	case 4:
		return GAMECODE_LOADGAME;
	case 5:
		missionDestroyObjects();
		scriptPaused = true;
		loopMissionState = 1;
		break;
	default:
		ASSERT(loopMissionState <= 5, "unknown loopMissionState");
		break;
	}
	if (quitting)
		return GAMECODE_QUITGAME;
	if (videoPlaying)
	{
		audio_StopAllSamples();
		return GAMECODE_PLAYVIDEO;
	}
	return GAMECODE_CONTINUE;
}

void videoLoop()
{
	ASSERT(videoMode == 1, "videoMode out of sync");
	const bool goesOn = seq_RunFullScreenFrame();
	if (std::chrono::steady_clock::now() - videoStart > std::chrono::nanoseconds(800999999))
		skipAllowed = true;
	if (goesOn && !(skipAllowed && (keyPressed(KEY_ESC) || mouseButtonReleased(MOUSE_LMB))))
		return;
	// Leaves video playback mode unless another sequence follows, which then plays in the same mode.
	seq_EndFullScreenVideo();
	if (seq_HasNextSeq())
	{
		videoStart = std::chrono::steady_clock::now();
		skipAllowed = false;
		seq_PlayNextSeqInList();
		return;
	}
	// An intelligence screen opened to play the newest report closes itself after it.
	if (getImmediateIntelPlay())
	{
		intResetInterface(true, false);
		setImmediateIntelPlay(false);
	}
	if (!bMultiPlayer && getPendingGameOverResult() != 0)
		displayGameOver(getPendingGameOverResult() == 1, false);
	// Scripts waiting for a briefing or cut-scene to end go on from here.
	executeFnAndProcessScriptQueuedRemovals([] { triggerEvent(TRIGGER_VIDEO_QUIT); });
}

void loop_SetVideoPlaybackMode()
{
	++videoMode;
	setGamePaused(true);
	videoPlaying = true;
	videoStart = std::chrono::steady_clock::now();
	skipAllowed = false;
	stopGameTime();
	pie_SetFogActive(false);
	audio_StopAllSamples();
	vxShowCursor(false);
	screen_DisableBackdrop();
}

void loop_ClearVideoPlaybackMode()
{
	--videoMode;
	setGamePaused(false);
	videoPlaying = false;
	videoStart = std::chrono::steady_clock::now();
	skipAllowed = false;
	resumeGameTime();
	pie_SetFogActive(true);
	cdAudio_Resume();
	vxShowCursor(true);
	ASSERT(videoMode == 0, "loop_ClearVideoPlaybackMode: out of sync.");
}

int32_t loop_GetVideoMode()
{
	return videoMode;
}

bool isVideoPlaying()
{
	return videoPlaying;
}

void setGameLoopTickLimits(uint64_t maximum, bool apply, bool needDueTick)
{
	maxForcedTicksPerFrame = apply ? maximum : 1;
	forcedTicksNeedDueTick = needDueTick;
}

uint64_t getGameLoopMaxForcedTicks()
{
	return maxForcedTicksPerFrame;
}

int32_t gameLoopRenderBudget()
{
	return renderBudget;
}
