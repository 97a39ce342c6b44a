// Selection of units and tile picking.
#include "objects/selection.h"
#include "map/objectgrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lib/framework/debug.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/pathfinding.h"
#include "map/visibility.h"
#include "objects/controlhooks.h"
#include "objects/droid.h"
#include "objects/objexternal.h"
#include "objects/objgeometry.h"
#include "objects/objmem.h"
#include "objects/viewnotify.h"
#include "src/droid/secondary.h"
#include "stats/statsqueries.h"
#include "structure/structuredef.h"

// The flag bars a unit in every kind of game, while transporters are barred only outside
// multiplayer.
static bool canBeSelected(const DROID *psDroid)
{
	return !psDroid->testFlag(OBJECT_FLAG_UNSELECTABLE) && !(psDroid->isTransporter() && !bMultiPlayer);
}

// A unit that cannot be selected is ignored without notice. Quiet selection still refreshes the
// panels but skips the script event and the selection notice.
void droidSelect(DROID *psDroid, bool quiet)
{
	if (!canBeSelected(psDroid))
	{
		return;
	}
	psDroid->selected = true;
	notifyRefreshPanels();
	if (!quiet)
	{
		control::triggerEventSelected();
		notifyObjectSelected(psDroid);
	}
}

// Raises the same script event as selecting does, even if the unit was not selected before.
void droidDeselect(DROID *psDroid)
{
	psDroid->selected = false;
	notifyRefreshPanels();
	control::triggerEventSelected();
}

// Selects the unit only if its group has other members and all of them are selected. In a group of
// three, one unselected mate is enough to leave it alone, and a unit with no mates stays as it is.
void collectGroupMates(DROID *psDroid)
{
	bool any = false;
	for (const DROID *psOther : apsDroidLists[psDroid->player])
	{
		if (psOther == psDroid || psOther->group != psDroid->group)
		{
			continue;
		}
		if (!psOther->selected)
		{
			return;
		}
		any = true;
	}
	// Selected without telling the scripts or the debugger: the player did not choose it.
	if (any && canBeSelected(psDroid))
	{
		psDroid->selected = true;
		notifyRefreshPanels();
	}
}

void droidRejoinRepairGroup(DROID *psDroid)
{
	const uint8_t group = psDroid->repairGroup;
	// The group must be set before collectGroupMates, which compares it with that of the other
	// units. Call this only while repairGroup holds a saved group, since its value is copied
	// unchecked.
	psDroid->group = group;
	psDroid->repairGroup = UINT8_MAX;
	collectGroupMates(psDroid);
	notifyControlGroupsChanged(group);
}

// Searches square rings growing around the start tile. x and y are both input and output, and
// change only on success. numIterations of 3 covers rings 0 to 2, a 5 by 5 square. Rings can run
// past the map edge, so the test must cope with negative and too large coordinates.
bool pickATileGenThreat(int32_t *x, int32_t *y, int numIterations, int threatRange, int player, const PickTileTest &test)
{
	ASSERT_OR_RETURN(false, *x < mapWidth, "x coordinate is off-map for pickATileGen");
	ASSERT_OR_RETURN(false, *y < mapHeight, "y coordinate is off-map for pickATileGen");
	// A range of zero or less returns before player is used, which is why the wrappers below can
	// pass -1 for both.
	auto noThreat = [&](int32_t tx, int32_t ty) {
		return threatRange <= 0 || !threatInRange(unsigned(player), threatRange, tx * TILE_UNITS, ty * TILE_UNITS);
	};
	// The start tile needs no path check and wins at once if it passes.
	if (test(*x, *y) && noThreat(*x, *y))
	{
		return true;
	}
	Vector3i origin{*x * TILE_UNITS, *y * TILE_UNITS, 0};
	for (int i = 0; i < numIterations; ++i)
	{
		for (int32_t tx = *x - i; tx <= *x + i; ++tx)
		{
			for (int32_t ty = *y - i; ty <= *y + i; ++ty)
			{
				// Inner tiles were tried by smaller rings: at i = 2, only 16 of the 25 tiles go on
				// to the test.
				bool onBorder = tx == *x - i || tx == *x + i || ty == *y - i || ty == *y + i;
				if (!onBorder || !test(tx, ty))
				{
					continue;
				}
				// Reachability is judged for wheels from the start tile, whatever unit is to be
				// placed there.
				if (!fpathCheck(origin, {tx * TILE_UNITS, ty * TILE_UNITS, 0}, PROPULSION_TYPE_WHEELED))
				{
					continue;
				}
				if (!noThreat(tx, ty))
				{
					continue;
				}
				*x = tx;
				*y = ty;
				return true;
			}
		}
	}
	return false;
}

bool pickATileAt(Vector2i *pos, int numIterations, const PickTileTest &test)
{
	return pickATileGenThreat(&pos->x, &pos->y, numIterations, -1, -1, test);
}

bool pickATileNear(int32_t *x, int32_t *y, int numIterations, const PickTileTest &test)
{
	return pickATileGenThreat(x, y, numIterations, -1, -1, test);
}

bool pickATileFree(int32_t *x, int32_t *y, int numIterations)
{
	return pickATileGenThreat(x, y, numIterations, -1, -1, tileFitsDroid);
}

// Counts units of all players by walking every list, so callers put cheaper checks first.
static int unitsOnTile(int32_t x, int32_t y)
{
	int count = 0;
	for (const auto &list : apsDroidLists)
	{
		for (const DROID *psDroid : list)
		{
			if (psDroid->pos.x / TILE_UNITS == x && psDroid->pos.y / TILE_UNITS == y)
			{
				++count;
			}
		}
	}
	return count;
}

// On a map 64 tiles wide, x from 3 to 61 passes. The bounds come first, so the blocking query only
// sees tiles on the map.
static bool nearEdgeOrBlocked(int32_t x, int32_t y)
{
	return x < 3 || y < 3 || x > mapWidth - 3 || y > mapHeight - 3 ||
	       fpathIsTileBlocking(x, y, PROPULSION_TYPE_WHEELED);
}

bool zonedPAT(int32_t x, int32_t y)
{
	return !nearEdgeOrBlocked(x, y) && tileHasNoDroid(x, y);
}

// One unit already on the tile is accepted, unlike in zonedPAT, which wants it empty.
bool tileFitsDroid(int32_t x, int32_t y)
{
	return !nearEdgeOrBlocked(x, y) && unitsOnTile(x, y) < 2;
}

bool tileHasNoDroid(int32_t x, int32_t y)
{
	return unitsOnTile(x, y) == 0;
}

bool threatInRange(unsigned player, int32_t range, int32_t rangeX, int32_t rangeY)
{
	auto inRange = [&](const BASE_OBJECT *psObj) {
		double dx = double(int64_t(psObj->pos.x) - rangeX) / TILE_UNITS;
		double dy = double(int64_t(psObj->pos.y) - rangeY) / TILE_UNITS;
		// The distance is cut to whole tiles before comparing: at 2.9 tiles it counts as 2, so it
		// is within a range of 2.5 tiles.
		return int32_t(std::sqrt(dx * dx + dy * dy)) * TILE_UNITS < range;
	};
	for (unsigned other = 0; other < MAX_PLAYERS; ++other)
	{
		if (other == player || alliances[other][player] == ALLIANCE_FORMED)
		{
			continue;
		}
		for (const STRUCTURE *psStruct : apsStructLists[other])
		{
			// Unfinished structures are no threat. A built one must be visible to the player or
			// have born equal to 2. The null check protects the switch below.
			if (psStruct->status != STATUS_BUILT || psStruct->pStructureType == nullptr ||
			    !(psStruct->visible[player] != 0 || psStruct->born == 2))
			{
				continue;
			}
			switch (psStruct->pStructureType->type)
			{
			// Factories and rearm pads count as threats too, armed or not.
			case REF_FACTORY:
			case REF_DEFENSE:
			case REF_CYBORG_FACTORY:
			case REF_VTOL_FACTORY:
			case REF_REARM_PAD:
			case REF_FORTRESS:
				if (inRange(psStruct))
				{
					return true;
				}
				break;
			default: break;
			}
		}
		for (const DROID *psDroid : apsDroidLists[other])
		{
			if (psDroid->visible[player] != 0 && objCarriesWeapon(psDroid) &&
			    psDroid->getPropulsionStats()->propulsionType != PROPULSION_TYPE_LIFT && !psDroid->isTransporter() &&
			    inRange(psDroid))
			{
				return true;
			}
		}
	}
	return false;
}

// Returns -1 without a path, otherwise the squared straight-line distance, not the route length:
// 300 by 400 units gives 250000.
int32_t droidMoveDistanceTo(const DROID *psDroid, const BASE_OBJECT *psObj)
{
	if (!fpathCheck(psDroid->pos, psObj->pos, psDroid->getPropulsionStats()->propulsionType))
	{
		return -1;
	}
	// Beyond 32 bits the distance only needs to read as far.
	return int32_t(std::min<uint64_t>(
	    objPlaneDistanceSquared(psObj->pos.x, psObj->pos.y, psDroid->pos.x, psDroid->pos.y), INT32_MAX));
}

void droidClearPath(DROID *psDroid)
{
	// Path and index are reset together, as an old index would point past the emptied path.
	psDroid->sMove.asPath.clear();
	psDroid->sMove.pathIndex = 0;
}

void droidPlaceAt(DROID *psDroid, int32_t x, int32_t y)
{
	// Position comes first, because the grid, the height and visibility all depend on it. The old
	// path led from the previous place, so it is dropped.
	psDroid->pos.x = x;
	psDroid->pos.y = y;
	gridObjectMoved(psDroid);
	psDroid->pos.z = map_Height(x, y);
	droidClearPath(psDroid);
	// Set down by a transporter, a mission's end or a building: it sees from where it stands at once, not only
	// once it has driven onto another tile.
	visTilesUpdate(psDroid);
}
