// The network core of this process as the host of a game on a free loopback port, which the tests' joiners reach.
#pragma once

#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "tests/netplay/loopback.h"

#include <cstdint>

// Starts the network core with every player reset and slots 1 to 3 open, the others closed: resetting a slot keeps
// what the lobby chose for it (open, closed, a computer), so every test states it.
inline bool startLoopbackNetwork()
{
	if (!NETinit(ConnectionProviderType::TCP))
		return false;
	NET_InitPlayers(true, true);
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
		NetPlay.players[slot].ai = slot >= 1 && slot < 4 ? AI_OPEN : AI_CLOSED;
	return true;
}

// Hosts "test game" as "Host" on a free loopback port and returns the port, 0 when no game could be hosted. Another
// test running beside this one may take the free port first: another is tried.
inline uint16_t hostOnFreeLoopbackPort()
{
	for (int attempt = 0; attempt < 5; ++attempt)
	{
		const uint16_t port = loopbackFreePort();
		if (port != 0 && NEThostGame("test game", "Host", 0, port))
			return port;
	}
	return 0;
}

// Stops the network core and undoes what tests of a loopback host change: the password, a join redirect, a halt of
// joining, the loopback address's ban and the players.
inline void stopLoopbackNetwork()
{
	NETshutdownAll();
	NetPlay.bComms = false;
	NetPlay.isHost = true;
	NetPlay.GamePassworded = false;
	NETsetJoinRedirect("");
	NEThaltJoining(false);
	removeIPFromBanList("127.0.0.1");
	NET_InitPlayers();
}
