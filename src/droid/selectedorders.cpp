// Orders the player gives with a click: what the click means for each selected unit, given in queued mode.
#include "droid/selectedorders.h"

#include "lib/framework/debug.h"
#include "objects/objmem.h"
#include "src/multiplay/structuremessages.h"
#include "structure/structuredef.h"
#include "structure/structurequeries.h"

void orderStructureObj(uint32_t player, BASE_OBJECT *psObj)
{
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "Invalid player: %u", player);
	ASSERT_OR_RETURN(, psObj != nullptr, "No target");
	for (STRUCTURE *psStruct : apsStructLists[player])
	{
		if (structIsSelectedLasSat(psStruct))
		{
			sendLasSat(uint8_t(player), psStruct, psObj);
			return;
		}
	}
}
