// Global multiplayer state, responsibility of slots, alliances and generic slot names.
#include "src/multiplay/multiplay.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "src/control/launchstate.h"
#include "src/objects/baseobject.h"
#include "src/objects/objmem.h"
#include "src/stats/research.h"
#include "src/structure/structuredef.h"

#include <algorithm>
#include <iterator>

// Holds the multiplayer state that other code shares and answers questions from it on demand. Name
// lookups read the slot table, the blind mode and the start and end times afresh on each call, so
// the shown name changes as the game moves on without anything being rewritten. The lock-step gets
// its answers through callbacks registered once.
MULTIPLAYERINGAME ingame;
char sPlayer[MULTIPLAY_NAME_SIZE] = {};
// A reference to the same array, not a copy: writing through either name changes both.
char (&localPlayerName)[MULTIPLAY_NAME_SIZE] = sPlayer;
bool chatChannelOpen[MAX_CONNECTED_PLAYERS] = {};
bool allPlayersLoading = false;

bool isMultiplayerNetworkGame()
{
	return bMultiPlayer && NetPlay.bComms;
}

static_assert(MAX_PLAYERS == NET_MAX_PLAYERS, "the network core's player count must match the game's");

void installGameTimeRules()
{
	// The lambdas capture nothing and read the globals when called, so later changes to the player
	// count or game times are seen without installing again.
	GameTimeRules rules;
	rules.everyoneInGame = [] { return ingame.timeEveryoneIsInGame.has_value(); };
	rules.maxPlayers = [] { return static_cast<int32_t>(game.maxPlayers); };
	rules.sendsGameTimeFor = [](uint32_t slot) { return myResponsibility(slot) && isHumanPlayer(slot); };
	rules.gameEnded = [] { return hasPlayerWon() || hasPlayerLost(); };
	gameTimeSetRules(rules);
}

const char *getPlayerGenericName(int player)
{
	static const char *const names[] = {"Alpha", "Beta", "Gamma", "Delta",  "Epsilon", "Zeta", "Omega",
	                                    "Theta", "Iota", "Kappa", "Lambda", "Omicron", "Pi"};
	constexpr size_t maxGenericName = 16;
	// Three ranges: 12 gives "Pi", 13 to 15 quietly give "Spectator", and 16 or a negative number
	// also asserts.
	if (player < 0 || static_cast<size_t>(player) >= maxGenericName)
	{
		ASSERT(false, "player number (%d) exceeds maximum (%zu)", player, maxGenericName - 1);
		return "Spectator";
	}
	if (static_cast<size_t>(player) < std::size(names))
	{
		return names[player];
	}
	return "Spectator";
}

namespace
{
bool blindNamesHidden()
{
	switch (game.blindMode)
	{
	case BLIND_LOBBY:
	case BLIND_LOBBY_SIMPLE_LOBBY:
		return !ingame.startTime.has_value();
	case BLIND_GAME:
	case BLIND_GAME_SIMPLE_LOBBY:
		return !ingame.endTime.has_value();
	default:
		return false;
	}
}
} // namespace

const char *getPlayerName(uint32_t player, bool treatAsNonHost)
{
	if (player >= NetPlay.players.size())
	{
		return _("Commander");
	}
	if (blindNamesHidden())
	{
		// A host playing in an ordinary slot gets code names too, so hosting gives no advantage in
		// a blind game.
		const bool hostSeesNames =
		    NetPlay.isHost && !treatAsNonHost && NetPlay.hostPlayer >= NET_FIRST_SPECTATOR_ONLY_SLOT;
		if (!hostSeesNames)
		{
			// Code names exist for slots 0-15; later spectator slots share the spectators' one.
			return player < 16 ? getPlayerGenericName(static_cast<int>(player)) : "Spectator";
		}
	}
	if (NetPlay.players[player].name[0] == '\0')
	{
		return _("Commander");
	}
	return NetPlay.players[player].name;
}

void setPlayerName(uint32_t player, const char *name)
{
	ASSERT_OR_RETURN(, player < NetPlay.players.size(), "Invalid player %u", player);
	NetPlay.players[player].setName(name);
	// Set even when the new name equals the old one.
	netPlayersUpdated = true;
}

void clearPlayerName(uint32_t player)
{
	// An empty name makes getPlayerName fall back to "Commander" once names are not hidden.
	setPlayerName(player, "");
}

