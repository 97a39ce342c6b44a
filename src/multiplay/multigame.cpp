// Start and end of a multiplayer or skirmish game: the set-up when a game's level has loaded, the victory
// sequence, and the clean-up when a game ends or fails to start.
#include "src/multiplay/multiplay.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netstatus.h"
#include "objects/baseobject.h"
#include "src/control/viewhooks.h"
#include "src/data/levels.h"
#include "src/objects/objmem.h"
#include "src/objects/viewnotify.h"
#include "src/structure/structuredef.h"
#include "src/multiplay/alliances.h"
#include "src/multiplay/multistats.h"
#include "lib/gamelib/gtime.h"
#include "src/control/launchstate.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/cmdinterface.h"

#include <algorithm>
#include <chrono>

namespace
{
bool winSequenceRunning = false;
} // namespace

void createTeamAlliances()
{
	const uint32_t players = std::min<uint32_t>(game.maxPlayers, MAX_PLAYERS);
	for (uint32_t a = 0; a < players; ++a)
	{
		for (uint32_t b = a + 1; b < players; ++b)
		{
			if (NetPlay.players[a].team == NetPlay.players[b].team && alliances[a][b] != ALLIANCE_FORMED)
			{
				formAlliance(static_cast<uint8_t>(a), static_cast<uint8_t>(b), false, false, false);
			}
		}
	}
}

void gameInit()
{
	std::fill(std::begin(chatChannelOpen), std::end(chatChannelOpen), true);
	winSequenceRunning = false;
	const GAME_TYPE levelType = currentLevelGameType();
	const bool fromSave = levelType == GTYPE_SAVE_START || levelType == GTYPE_SAVE_MIDMISSION;
	if (!fromSave)
	{
		// A saved game brings its own alliances and statistics.
		resetRecentMultiStats();
		resetAlliances();
		if (game.alliance == ALLIANCES_TEAMS || game.alliance == ALLIANCES_UNSHARED)
		{
			createTeamAlliances();
		}
	}
	if (!ingame.startTime)
	{
		ingame.startTime = std::chrono::steady_clock::now();
	}
	ingame.endTime.reset();
	ingame.playerLeftGameTime.fill(std::nullopt);
}

void multiplayerWinSequence(bool firstCall)
{
	if (firstCall)
	{
		winSequenceRunning = true;
		debug(LOG_INFO, "Victory of player %u", selectedPlayer);
		// Fireworks over the winner's base: a rocket from each of its first buildings.
		if (selectedPlayer < MAX_PLAYERS)
		{
			int rockets = 0;
			for (const STRUCTURE *psStruct : apsStructLists[selectedPlayer])
			{
				if (rockets++ == 8)
					break;
				notifyEffect(SimEffect(Vector3i{psStruct->pos.x, psStruct->pos.z, psStruct->pos.y}, EFFECT_FIREWORK,
				                       FIREWORK_ROCKET, false, nullptr, 0));
			}
		}
	}
}

void multiGameShutdown()
{
	debug(LOG_NET, "Multiplayer game shut down");
	if (NetPlay.bComms)
	{
		// What is still queued goes out, then every connection of the game closes.
		NETflush();
		debug(LOG_INFO, "Network totals of this game: %zu bytes sent, %zu bytes received, game time %u",
		      NETgetStatistic(NetStatisticRawBytes, true), NETgetStatistic(NetStatisticRawBytes, false), gameTime);
		NETclose();
		NetPlay.isHostAlive = false;
	}
	winSequenceRunning = false;
	ingame.startTime.reset();
	ingame.endTime.reset();
	ingame.timeEveryoneIsInGame.reset();
	ingame.playerLeftGameTime.fill(std::nullopt);
	ingame.joiningInProgress.fill(false);
	ingame.pendingLeave.fill(false);
	view::closeGameStartOverlayScreen();
	allPlayersLoading = false;
	resetAlliances();
	// No game is set up any more: local actions happen at once again.
	bMultiPlayer = false;
	bMultiMessages = false;
}

void multiPlayerLoop()
{
	// A headless game has no interface pass to run the game-start overlay in.
	if (allPlayersLoading && headlessRequestedFlag())
		view::runGameStartOverlayWithoutInterface();
	const auto now = std::chrono::steady_clock::now();
	autoDesyncKickRoutine(now);
	autoSilentPlayerKickRoutine(now);
	if (ingame.timeEveryoneIsInGame)
	{
		return;
	}
	for (uint32_t slot = 0; slot < NetPlay.players.size() && slot < ingame.joiningInProgress.size(); ++slot)
	{
		if (NetPlay.players[slot].allocated && ingame.joiningInProgress[slot])
		{
			return;
		}
	}
	// From now on spectators other than the host no longer hold the lock-step back.
	ingame.timeEveryoneIsInGame = std::chrono::steady_clock::now();
	cmdInterfaceOutputf("VXEVENT: allPlayersJoined\n");
	cmdInterfaceOutputRoomStatusJSON(false);
}

bool multiShutdown()
{
	debug(LOG_MAIN, "shutting down multiplayer");
	// A game that ends while its players still load takes the waiting overlay with it.
	view::closeGameStartOverlayScreen();
	allPlayersLoading = false;
	return true;
}

void waitForAllPlayersToLoad()
{
	allPlayersLoading = true;
	stopGameTime();
	if (!headlessRequestedFlag())
	{
		view::intHideInterfaceCall(false);
		view::intHideInGameOptionsButton(); // the overlay's countdown stands where it is
	}
	view::showGameStartOverlayScreen(
	    []
	    {
		    allPlayersLoading = false;
		    if (!headlessRequestedFlag())
			    view::intShowInterfaceCall();
		    resumeGameTime();
	    });
}
