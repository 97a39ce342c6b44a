// The side a slot plays on, for the tests whether two slots are teammates.
#include "src/multiplay/playerteam.h"

#include "lib/netplay/netplayer.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/multiplaydefs.h"

int mapPlayerIndexForBlindGame(int player)
{
	// Callers walk every connectable slot; a slot the player table does not hold (yet) plays on its own rather
	// than being read past the table's end.
	if ((game.alliance == ALLIANCES_TEAMS || game.alliance == ALLIANCES_UNSHARED) && player >= 0 &&
	    size_t(player) < NetPlay.players.size())
	{
		return NetPlay.players[size_t(player)].team;
	}
	return player;
}
