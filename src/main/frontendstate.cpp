// Launch mode and headless flag, the title-screen frame, the loading screen and the game-over state.
#include "lib/netplay/netplay.h"
#include "src/main/frontendstate.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/resource.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "lib/sdl/cursors.h"
#include "lib/sdl/inputstate.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sdl/vxwindow.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/sound/audio.h"
#include "src/comms/console.h"
#include "src/data/levels.h"
#include "src/hci/missiontimer.h"
#include "src/main/clparse.h"
#include "src/mission/gamestatetable.h"
#include "src/mission/gamestory.h"
#include "src/hci/missiontimer.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/hosting.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/screens/missionresult.h"
#include "src/titleui/frontend.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{
// Runs one title-screen frame at a time, draws the animated loading strip and records how a game
// ended. The first title frame acts on the launch mode, by joining, hosting or opening the
// skirmish options; later frames only run the current screen. For a load, showLoadingScreen lays
// out the strip and registers loadingScreenCallback, which resource loading then calls to animate
// it until hideLoadingScreen unregisters it. The two drawing functions share the layout and the
// stars, so showing has to come before the callback. Game over updates the statistics only the
// first time.
bool titleFirstFrame = false;

// One moving streak in the loading strip. Its row is not stored, but follows from its index in the
// array.
struct LoadingStar
{
	// Pixels from the strip's left edge, not from the window's.
	int offset = 0;
	// Pixels moved per animation step, and also the length of the streak drawn.
	int speed = 0;
	PIELIGHT colour{};
};
std::vector<LoadingStar> stars;
// Tells a first showing, which creates the stars, from a repeated one, which only adds what is
// lacking.
bool starsAllocated = false;
LoadingScreenLayout layout;
uint64_t lastStep = 0;

// Loading-screen stars draw from the C library generator: the game random generator is synchronised state.
void newStarSpeedAndColour(LoadingStar &star, unsigned w)
{
	// Scales with the width so that crossing the strip takes about as many steps at any size: 6 to
	// 35 pixels at width 640, 12 to 70 at 1280. The division is in floating point and the result
	// is cut to a whole number.
	star.speed = static_cast<int>((rand() % 30 + 6) * static_cast<int>(w) / 640.0);
	// Yields 150 to 249, which fits the eight-bit channel.
	const auto grey = static_cast<uint8_t>(150 + rand() % 100);
	star.colour = pal_RGBA(grey, grey, grey, 255);
}

void initStar(LoadingStar &star, unsigned w, int d)
{
	const int span = static_cast<int>(w) - d;
	// A window no wider than the margin leaves no span, and a remainder by zero would be
	// undefined.
	star.offset = span > 0 ? rand() % span : 0;
	newStarSpeedAndColour(star, w);
}
}

bool setTitleLoopFirstFrame(bool first)
{
	titleFirstFrame = first;
	return true;
}

TITLECODE titleLoop()
{
	pie_SetFogActive(false);
	// The headless test comes first, so that without a window the backdrop is not even enabled.
	if (!isHeadlessGameMode() && screen_EnableBackdrop())
		screen_DrawBackdrop();
	vxShowCursor(true);
	if (titleFirstFrame)
	{
		// Cleared before the launch is acted on, so joining or hosting happens once until
		// setTitleLoopFirstFrame asks for it again.
		titleFirstFrame = false;
		switch (getHostLaunch())
		{
		case HostLaunch::Normal:
			if (!directJoinAddress().empty() || !lobbyGameIdToJoin().empty())
				NetPlay.bComms = true;
			switchToTitleMode(MAINMENU);
			// If both an address and a lobby game are given, the address wins.
			if (!directJoinAddress().empty())
				joinGameFromIPOrHostnameConnectionStr(directJoinAddress().c_str(), joinAsSpectator());
			else if (!lobbyGameIdToJoin().empty())
				joinGameFromLobbyId(NETgetLobbyServerName().c_str(), lobbyGameIdToJoin().c_str(),
				                    joinAsSpectator());
			break;
		case HostLaunch::Skirmish:
			initSinglePlayerGameState(SKIRMISH);
			[[fallthrough]];
		// Hosting enters here directly and skirmish falls through from above, hence the second
		// test of the launch mode: only hosting starts the network. Skirmish still sets
		// bMultiPlayer below, as both share the same options screen.
		default:
			if (getHostLaunch() != HostLaunch::Skirmish)
			{
				NetPlay.bComms = true;
				bMultiMessages = true;
				NETinit(vex_getHostConnectionProvider());
				NETinitPortMapping();
			}
			bMultiPlayer = true;
			ingame.side = InGameSide::HOST_OR_SINGLEPLAYER;
			game.type = SKIRMISH;
			switchToTitleMode(MAINMENU);
			switchTitleUI(std::make_shared<VxMultiplayerOptionsTitleUI>(currentTitleUI));
			break;
		}
		vxSetCursor(CURSOR_DEFAULT);
	}
	TITLECODE code = TITLECODE_RUNNING;
	// Holding its own pointer keeps the screen alive if its run() switches currentTitleUI to
	// another one.
	if (auto screen = currentTitleUI)
	{
		code = screen->run();
		// Leaving for a game skips the rest of the frame; a quit code still passes through the
		// flush, the audio update and the key check.
		if (code == TITLECODE_STARTGAME || code == TITLECODE_SAVEGAMELOAD)
			return code;
	}
	NETflush();
	audio_UpdateQueue();
	pie_SetFogActive(false);
	if ((keyDown(KEY_LALT) || keyDown(KEY_RALT)) && keyPressed(KEY_RETURN))
	{
		vxToggleFullscreen();
		// Stores the mode the window reports after the toggle, not the one that was asked for.
		vex_setFullscreen(vxGetCurrentWindowMode());
	}
	return code;
}

// A window of 1920 x 1080 gives a margin d of 27, so the strip runs from 27 to 1893 across and
// from 1026 to 1053 down, with stars 3 pixels high and (1920 - 54) / 27 = 69 of them.
LoadingScreenLayout loadingScreenLayout(unsigned w, unsigned h)
{
	LoadingScreenLayout l;
	int d = static_cast<int>(h / 40.0);
	l.left = d;
	l.right = static_cast<int>(w) - d;
	l.top = static_cast<int>(h) - 2 * d;
	l.bottom = static_cast<int>(h) - d;
	l.height = l.bottom - l.top;
	l.starHeight = static_cast<int>(2.0 * h / 640.0);
	// Below a height of 40 the margin is 0; the divisor is then 1 instead of zero.
	l.starCount = (static_cast<int>(w) - 2 * d) / (d < 2 ? 1 : d);
	return l;
}

void showLoadingScreen(bool drawBackdrop)
{
	// The frame opened here stays open on return. The callback ends it and opens the next one.
	pie_ScreenFrameRenderBegin();
	unsigned w = pie_GetRenderWidth(), h = pie_GetRenderHeight();
	layout = loadingScreenLayout(w, h);
	try
	{
		// The array grows but does not shrink here. At a smaller size the surplus stars stay in
		// it, and the callback stops at layout.starCount.
		if (!starsAllocated)
		{
			stars.assign(static_cast<size_t>(std::max(layout.starCount, 0)), LoadingStar());
			starsAllocated = true;
		}
		else if (stars.size() < static_cast<size_t>(std::max(layout.starCount, 0)))
		{
			// Shown again at a larger size: the array grows to the new count.
			stars.resize(static_cast<size_t>(layout.starCount));
		}
	}
	catch (const std::bad_alloc &)
	{
		// Without stars the strip is still filled.
		stars.clear();
		layout.starCount = 0;
	}
	for (LoadingStar &star : stars)
		initStar(star, w, layout.left);
	vxShowCursor(false);
	pie_SetFogActive(false);
	resSetProgressCallback(loadingScreenCallback);
	if (drawBackdrop && !isHeadlessGameMode())
	{
		// A backdrop that is already showing is kept; a new one is chosen only when there is none.
		if (!screen_IsBackdropEnabled())
			pie_ChooseBackdrop(0);
		screen_EnableBackdrop();
	}
	else
	{
		screen_DisableBackdrop();
	}
}

void loadingScreenCallback()
{
	uint64_t now = vxGetTicks();
	// Resource loading may call this far more often than is worth drawing; the strip moves at most
	// once in 50 ms, or 20 times a second.
	if (now - lastStep < 50)
		return;
	lastStep = now;
	unsigned w = pie_GetRenderWidth();
	// Painting over the strip with a border of 2 pixels wipes the last step's streaks, leaving the
	// backdrop around it alone.
	pie_FillBoxOpaque(layout.left - 2, layout.top - 2, layout.right + 2, layout.bottom + 2, pal_Colours[73]);
	// Both bounds matter, as the array can be longer than the layout's count, or empty after a
	// failed allocation. Index 0 is left out.
	for (size_t i = 1; i < stars.size() && static_cast<int>(i) < layout.starCount; ++i)
	{
		LoadingStar &star = stars[i];
		star.offset += star.speed;
		if (layout.left + star.offset >= layout.right)
		{
			star.offset = 1;
			newStarSpeedAndColour(star, w);
		}
		const int x0 = layout.left + star.offset;
		const int x1 = std::min(x0 + star.speed, layout.right);
		// Spreads the rows evenly by index. With 69 stars, height 27 and star height 3, star 35
		// sits 35 * 24 / 69 = 12 pixels down and star 68 sits 23 down, so the last still fits.
		const int y = layout.top + static_cast<int>(i) * (layout.height - layout.starHeight) / layout.starCount;
		pie_FillBoxOpaque(x0, y, x1, y + layout.starHeight, star.colour);
	}
	pie_ScreenFrameRenderEnd();
	pie_ScreenFrameRenderBegin();
	audio_UpdateQueue();
	// Loading runs outside the event loop: the window system still hears from the window, so that the desktop
	// does not take it for hung during a long load.
	vxPumpEvents();
}

void hideLoadingScreen()
{
	stars.clear();
	// Makes the next showing build its stars anew for the size it then finds.
	starsAllocated = false;
	resSetProgressCallback(nullptr);
}

bool displayGameOver(bool won, bool showBackdrop)
{
	// Read before the flags below are set; afterwards a first call could not be told from a
	// repeated one, and one game would be counted twice.
	const bool alreadyOver = hasPlayerWon() || hasPlayerLost();
	const bool spectator = selectedPlayer < NetPlay.players.size() && NetPlay.players[selectedPlayer].isSpectator;
	// The end time is set once. A player who lost without being a spectator does not set it, since
	// the others may still be playing.
	if (bMultiPlayer && (spectator || won) && !ingame.endTime)
	{
		ingame.endTime = std::chrono::steady_clock::now();
		long long seconds = ingame.startTime ? std::chrono::duration_cast<std::chrono::seconds>(
		                                           *ingame.endTime - *ingame.startTime)
		                                           .count()
		                                     : 0;
		debug(LOG_INFO, "Game ended (duration: %lld)", seconds);
		// A blind game reveals at its end who played whom.
		if (game.blindMode != BLIND_MODE_NONE && NetPlay.isHost)
		{
			NETSendAllPlayerInfoTo(NET_ALL_PLAYERS);
			for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
				sendMultiStatsHostVerifiedIdentities(slot);
		}
	}
	if (won)
	{
		setPlayerHasWon(true);
		multiplayerWinSequence(true);
		if (bMultiPlayer && !alreadyOver)
			countWonGame();
	}
	else
	{
		setPlayerHasLost(true);
		if (bMultiPlayer && !alreadyOver)
			countLostGame();
	}
	// Only the first game over counts.
	if (bMultiPlayer && !alreadyOver)
	{
		countPlayedGame();
		// Saved after the counters above have changed, so that the stored statistics include this
		// game.
		if (selectedPlayer < MAX_CONNECTED_PLAYERS)
			saveMultiStats(sPlayer, sPlayer, multiStatsOf(selectedPlayer));
	}
	intRemoveMissionTimers();
	// Spectators neither won nor lost, so they get console lines in place of the result screen.
	if (bMultiPlayer && spectator)
	{
		addConsoleMessage(_("GAME OVER"), 2, -1, false, static_cast<unsigned>(-1));
		addConsoleMessage(_("The battle is over - you can leave the room."), 2, -1, false, static_cast<unsigned>(-1));
	}
	else
	{
		_intAddMissionResult(won, true, showBackdrop);
	}
	return true;
}
