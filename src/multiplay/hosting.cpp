// Hosting a game: the local side of it. The network listing and the listen socket come with the network game.
#include "src/multiplay/hosting.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "src/multiplay/multiplay.h"
#include "src/screens/cmdinterface.h"
#include "src/screens/joiningscreen/joiningscreen.h"

#include <arpa/inet.h>

bool hostCampaign(const char *gameName, const char *playerName, bool spectatorHost, bool automatic,
                  unsigned openSpectatorSlots)
{
	debug(LOG_MAIN, "Hosting game %s as %s (automatic %d, spectator host %d, spectator slots %u)",
	      gameName ? gameName : "", playerName ? playerName : "", automatic, spectatorHost, openSpectatorSlots);
	if (selectedPlayer >= NetPlay.players.size())
		return false;
	if (NetPlay.bComms)
	{
		// Over the network: the transport starts, the game listens and takes joins from now on.
		if (!NETinit(vex_getHostConnectionProvider()) ||
		    !NEThostGame(gameName, playerName, selectedPlayer, static_cast<uint16_t>(NETgetHostingPort())))
		{
			cmdInterfaceOutputf("VXEVENT: serverListenSocketFailed\n");
			return false;
		}
		VX_NOT_BUILT_YET("lobby listing and automatic port mapping of a hosted game");
	}
	NetPlay.isHost = true;
	NetPlay.hostPlayer = selectedPlayer;
	NetPlay.isHostAlive = true;
	PLAYER &host = NetPlay.players[selectedPlayer];
	host.allocated = true;
	host.isSpectator = spectatorHost;
	host.difficulty = AIDifficulty::HUMAN;
	setPlayerName(selectedPlayer, playerName ? playerName : "");
	return true;
}

bool joinGameFromIPOrHostnameConnectionStr(const char *text, bool asSpectator)
{
	const auto description = parseJoinAddress(text ? text : "");
	if (!description)
	{
		debug(LOG_ERROR, "Cannot join \"%s\": not an address", text ? text : "");
		return false;
	}
	return startJoiningAttempt(sPlayer, {*description}, asSpectator, ExpectedHostProperties());
}

bool joinGameFromLobbyId(const char *lobbyAddress, const char *gameId, bool asSpectator)
{
	return startLobbyJoiningAttemptInternal(sPlayer, lobbyAddress ? lobbyAddress : "", gameId ? gameId : "",
	                                        asSpectator, ExpectedHostProperties());
}

std::optional<bool> joinGameFromConnectionStrOrGameId(const std::string &text, bool asSpectator)
{
	if (text.empty())
		return std::nullopt;
	// Only a literal address joins directly; a host name is as likely to be a game id.
	const auto description = parseJoinAddress(text);
	if (description)
	{
		unsigned char address[16];
		if (inet_pton(AF_INET, description->host.c_str(), address) == 1 ||
		    inet_pton(AF_INET6, description->host.c_str(), address) == 1)
		{
			startJoiningAttempt(sPlayer, {*description}, asSpectator, ExpectedHostProperties());
			return false;
		}
	}
	startLobbyJoiningAttemptInternal(sPlayer, NETgetLobbyServerName(), text, asSpectator, ExpectedHostProperties());
	return true;
}
