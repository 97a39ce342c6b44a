// Players who leave the game to watch it.
#include "src/multiplay/onlookers.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "src/control/viewhooks.h"
#include "src/control/commandline.h"
#include "src/control/viewhooks.h"
#include "src/objects/droid.h"
#include "src/objects/droidlife.h"
#include "src/objects/objmem.h"
#include "src/structure/structuredamage.h"
#include "src/structure/structuredef.h"

#include <vector>

bool makePlayerSpectator(uint32_t player, bool, bool)
{
	ASSERT_OR_RETURN(false, player < static_cast<uint32_t>(MAX_PLAYERS) && player < NetPlay.players.size(),
	                 "Invalid player %u", player);
	// Destroying takes objects out of the lists being walked, so walk copies.
	std::vector<DROID *> droids;
	for (DROID *psDroid : apsDroidLists[player])
	{
		droids.push_back(psDroid);
	}
	for (DROID *psDroid : droids)
	{
		if (!psDroid->died)
		{
			destroyDroid(psDroid, gameTime);
		}
	}
	std::vector<STRUCTURE *> structures;
	for (STRUCTURE *psStruct : apsStructLists[player])
	{
		structures.push_back(psStruct);
	}
	for (STRUCTURE *psStruct : structures)
	{
		if (!psStruct->died)
		{
			destroyStruct(psStruct, gameTime);
		}
	}
	NetPlay.players[player].isSpectator = true;
	if (player == selectedPlayer)
	{
		// Whoever only watches is shown the whole map.
		view::revealAllForSpectator();
		view::specLayerInit(!spectatorMinimalUi());
	}
	return true;
}
