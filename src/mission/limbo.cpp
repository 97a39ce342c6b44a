// Units kept aside between levels: placed around the limbo landing zone, or brought back from the mission lists.
#include "mission/limbo.h"

#include "droid/move.h"
#include "droid/order.h"
#include "lib/framework/debug.h"
#include "lib/netplay/netplayer.h"
#include "map/mapgrid.h"
#include "map/visibility.h"
#include "objects/missionlists.h"
#include "objects/offworld.h"
#include "objects/droid.h"
#include "objects/droidlife.h"
#include "objects/objmem.h"
#include "objects/selection.h"

#include <algorithm>
#include <vector>

void placeLimboDroids()
{
	debug(LOG_SAVE, "called");
	ASSERT_OR_RETURN(, selectedPlayer < unsigned(MAX_PLAYERS), "selectedPlayer %u exceeds MAX_PLAYERS", selectedPlayer);
	// Copied first: each unit leaves the list it is taken from.
	const std::vector<DROID *> units(apsLimboDroids[selectedPlayer].begin(), apsLimboDroids[selectedPlayer].end());
	DroidList &limbo = apsLimboDroids[selectedPlayer];
	for (DROID *psDroid : units)
	{
		removeDroid(psDroid, apsLimboDroids);
		// A unit kept in this list under another player's number is not taken out of it by its own number: it
		// stays in limbo rather than standing in two lists at once.
		if (std::find(limbo.begin(), limbo.end(), psDroid) != limbo.end())
		{
			ASSERT(false, "placeLimboUnits: Unable to remove unit from Limbo list");
			continue;
		}
		addDroid(psDroid, apsDroidLists);
		if (psDroid->isTransporter())
		{
			removeDroidBase(psDroid);
			continue;
		}
		const int32_t startX = map_coord(int32_t(getLandingX(LIMBO_LANDING))) & 511;
		const int32_t startY = map_coord(int32_t(getLandingY(LIMBO_LANDING))) & 511;
		int32_t x = startX, y = startY;
		if (!pickATileFree(&x, &y, 20))
		{
			ASSERT(false, "placeLimboUnits: Unable to find a free location");
			x = startX;
			y = startY;
		}
		ASSERT(tileOnMap(x, y), "limbo droid is not on the map");
		droidPlaceAt(psDroid, world_coord(x), world_coord(y));
		moveAlignDroidToTerrain(psDroid);
		psDroid->selected = false;
		psDroid->psBaseStruct = nullptr;
		psDroid->died = 0;
		visTilesUpdate(psDroid);
	}
}

void restoreMissionLimboData()
{
	debug(LOG_SAVE, "called");
	ASSERT_OR_RETURN(, selectedPlayer < unsigned(MAX_PLAYERS), "selectedPlayer %u exceeds MAX_PLAYERS", selectedPlayer);
	const std::vector<DROID *> units(mission.apsDroidLists[selectedPlayer].begin(),
	                                 mission.apsDroidLists[selectedPlayer].end());
	for (DROID *psDroid : units)
	{
		removeDroid(psDroid, mission.apsDroidLists);
		addDroid(psDroid, apsDroidLists);
		orderDroid(psDroid, DORDER_STOP, ModeImmediate);
		if (psDroid->pos.x != OFF_MAP_POS || psDroid->pos.y != OFF_MAP_POS)
		{
			visTilesUpdate(psDroid);
		}
	}
	ASSERT(mission.apsDroidLists[selectedPlayer].empty(), "list should be empty");
}

void restoreLimboMissionAsExpand()
{
	restoreMissionLimboData();
	mission.type = LDS_EXPAND;
}
