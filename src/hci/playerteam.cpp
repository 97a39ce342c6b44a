// The team a slot belongs to for teammate tests.
#include "src/hci/playerteam.h"

#include "lib/netplay/netplayer.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multiplaydefs.h"

int32_t playerTeam(uint32_t player)
{
	if ((game.alliance == ALLIANCES_TEAMS || game.alliance == ALLIANCES_UNSHARED) && player < NetPlay.players.size())
	{
		return NetPlay.players[player].team;
	}
	return static_cast<int32_t>(player);
}
