// The lobby of a host that talks to nobody: every slot reset, the local player hosting slot 0, the game's settings and
// the lobby's locks at their defaults, and a queue for every slot to hold what the host is sent and sends.
#pragma once

#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "src/multiplay/challengesettings.h"
#include "src/multiplay/multiplay.h"

inline void resetHostLobby(uint32_t maxPlayers)
{
	NET_InitPlayers(true, true);
	NetPlay.isHost = true;
	NetPlay.bComms = false;
	NetPlay.hostPlayer = 0;
	selectedPlayer = realSelectedPlayer = 0;
	game = MULTIPLAYERGAME();
	game.maxPlayers = maxPlayers;
	ingame = MULTIPLAYERINGAME();
	currentLockedOptions() = LockedOptions();
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
		NETcreateQueue(NETnetQueue(slot));
}
