// Hosting a game: the local side of it. The network listing and the listen socket come with the network game.
#include "src/multiplay/hosting.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/netplay/netplayer.h"
#include "src/multiplay/multiplay.h"

bool hostCampaign(const char *gameName, const char *playerName, bool spectatorHost, bool automatic,
                  unsigned openSpectatorSlots)
{
	debug(LOG_MAIN, "Hosting game %s as %s (automatic %d, spectator host %d, spectator slots %u)",
	      gameName ? gameName : "", playerName ? playerName : "", automatic, spectatorHost, openSpectatorSlots);
	if (NetPlay.bComms)
	{
		VX_NOT_BUILT_YET("hostCampaign (network)");
		return false;
	}
	if (selectedPlayer >= NetPlay.players.size())
		return false;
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
