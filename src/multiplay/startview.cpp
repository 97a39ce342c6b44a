// Where a player's game starts on screen; see startview.h.
#include "multiplay/startview.h"

#include "control/viewhooks.h"
#include "map/mapgrid.h"
#include "objects/droid.h"
#include "objects/objmem.h"
#include "structure/structuredef.h"

// Chooses a start position by falling back from one kind of object to the next, then moves the
// camera there or leaves it alone, and returns the position in either case.
Vector2i centreViewOnPlayerStart(unsigned player, bool animate, bool keepCamera)
{
	Vector2i pos{world_coord(mapWidth) / 2, world_coord(mapHeight) / 2};
	// A player number out of range keeps the middle of the map, as does a player without
	// structures or units.
	if (player < unsigned(MAX_PLAYERS))
	{
		const STRUCTURE *hq = nullptr;
		for (const STRUCTURE *s : apsStructLists[player])
		{
			if (s->pStructureType && s->pStructureType->type == REF_HQ)
			{
				hq = s;
				break;
			}
		}
		if (hq)
		{
			pos = {hq->pos.x, hq->pos.y};
		}
		else if (!apsDroidLists[player].empty())
		{
			const DROID *first = *apsDroidLists[player].begin();
			pos = {first->pos.x, first->pos.y};
		}
		else if (!apsStructLists[player].empty())
		{
			const STRUCTURE *first = *apsStructLists[player].begin();
			pos = {first->pos.x, first->pos.y};
		}
	}
	if (animate)
	{
		view::camAnimateToPosition(pos.x, pos.y);
	}
	else if (!keepCamera)
	{
		view::centreViewOnTile(map_coord(pos.x), map_coord(pos.y));
	}
	return pos;
}
