// The multiplayer state the simulation reads: the game's set-up, whether its actions travel as messages, who
// runs each slot, alliances and the scavenger slot.
#include "objects/multiplaystate.h"

#include "objects/controlhooks.h"
#include "structure/structurequeries.h"

#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"

#include <algorithm>

MULTIPLAYERGAME game;
bool bMultiPlayer = false;
bool bMultiMessages = false;
bool &multiMessagesOn = bMultiMessages;
uint32_t productionPlayer = 0;

uint8_t alliances[MAX_PLAYER_SLOTS][MAX_PLAYER_SLOTS] = {};
uint8_t (&allianceStates)[MAX_PLAYER_SLOTS][MAX_PLAYER_SLOTS] = alliances;
PlayerMask alliancebits[MAX_PLAYER_SLOTS] = {};
PlayerMask (&allyMask)[MAX_PLAYER_SLOTS] = alliancebits;

static_assert(MAX_PLAYER_SLOTS <= 16, "ally masks hold 16 players");

namespace
{
const bool alliancesReady = (resetAlliances(), true);
}

// Only the players' slots are allied with themselves; the slots above them (a spectator's view, the features)
// share no one's vision, and no uplink carries over from the last level.
void resetAlliances()
{
	for (uint32_t a = 0; a < MAX_PLAYER_SLOTS; ++a)
	{
		const bool playerSlot = a < uint32_t(MAX_PLAYERS);
		for (uint32_t b = 0; b < MAX_PLAYER_SLOTS; ++b)
		{
			alliances[a][b] = a == b && playerSlot ? ALLIANCE_FORMED : ALLIANCE_BROKEN;
		}
		alliancebits[a] = playerSlot ? static_cast<PlayerMask>(1u << a) : PlayerMask(0);
	}
	resetSatUplinks();
}

bool isHumanPlayer(uint32_t player)
{
	return player < MAX_CONNECTED_PLAYERS && player < NetPlay.players.size() && NetPlay.players[player].allocated;
}

uint32_t whosResponsible(uint32_t player)
{
	if (isHumanPlayer(player) || player == realSelectedPlayer)
	{
		return player;
	}
	return NetPlay.hostPlayer;
}

bool myResponsibility(uint32_t player)
{
	if (player >= MAX_CONNECTED_PLAYERS)
	{
		return player == selectedPlayer || player == realSelectedPlayer;
	}
	const uint32_t responsible = whosResponsible(player);
	return responsible == selectedPlayer || responsible == realSelectedPlayer;
}

bool mayActForPlayer(uint32_t sender, uint32_t player)
{
	if (player >= NET_MAX_PLAYERS)
	{
		return false;
	}
	if (sender == player || sender == whosResponsible(player))
	{
		return true;
	}
	return sender < NET_MAX_PLAYERS && control::debugMappingsFor(sender);
}

uint32_t scavengerSlotIndex()
{
	return std::max<uint32_t>(7, game.maxPlayers);
}

int scavengerPlayer()
{
	return game.scavengers != 0 ? static_cast<int>(scavengerSlotIndex()) : -1;
}

void suppressMultiMessages(bool suppress)
{
	if (bMultiPlayer)
	{
		bMultiMessages = !suppress;
	}
}

const char *blindModeName(BLIND_MODE mode)
{
	switch (mode)
	{
	case BLIND_MODE_NONE:
		return "none";
	case BLIND_LOBBY:
		return "blind_lobby";
	case BLIND_LOBBY_SIMPLE_LOBBY:
		return "blind_lobby_simple_lobby";
	case BLIND_GAME:
		return "blind_game";
	case BLIND_GAME_SIMPLE_LOBBY:
		return "blind_game_simple_lobby";
	}
	return nullptr;
}
