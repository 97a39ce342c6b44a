// The owning player of saved and placed objects.
#include "src/save/objectfields.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netplayer.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/baseobject.h"

int RemapVxMapPlayerNumber(int8_t mapPlayer)
{
	if (mapPlayer < 0)
	{
		game.mapHasScavengers = true;
		return int(scavengerSlotIndex());
	}
	if (game.type == CAMPAIGN)
	{
		return mapPlayer;
	}
	for (int i = 0; i < MAX_PLAYERS; ++i)
	{
		if (NetPlay.players[i].position == mapPlayer)
		{
			if (uint32_t(i) == scavengerSlotIndex())
			{
				game.mapHasScavengers = true;
			}
			return i;
		}
	}
	ASSERT(false, "Found no player position for player %d", int(mapPlayer));
	return 0;
}
