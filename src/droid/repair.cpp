// Repair routing: choosing a repair point, the repairers' priority queue, and idle builders finding work.
#include "droid/repair.h"

#include <algorithm>
#include <queue>
#include <vector>

#include "droid/action.h"
#include "droid/secondary.h"
#include "lib/framework/debug.h"
#include "map/mapgrid.h"
#include "map/objectgrid.h"
#include "map/visibility.h"
#include "objects/missionlists.h"
#include "src/objects/multiplaystate.h"
#include "objects/droid.h"
#include "objects/droidwork.h"
#include "objects/gamerandom.h"
#include "objects/objmem.h"
#include "objects/objgeometry.h"
#include "objects/selection.h"

namespace
{
// Candidates near the best repair point lie within 1280 world units of it.
constexpr int64_t REPAIR_AREA_SQUARED = 1280 * 1280;

// The position is copied beside the pointer so that the nearness test in pickNear compares plain
// coordinates whatever the object's type. The pointer is borrowed, not owned.
struct RepairCandidate
{
	Vector2i pos;
	BASE_OBJECT *psObj;
};

// Kept between calls so that choosing a repair point allocates nothing once warmed up.
std::vector<RepairCandidate> facilityCandidates;
std::vector<RepairCandidate> repairUnitCandidates;
// These lists are emptied at the start of chooseRepairPoint rather than at its end, so between
// calls they can hold pointers to objects that no longer exist. Read them only within the call
// that filled them.
std::vector<BASE_OBJECT *> nearFacilities;
std::vector<BASE_OBJECT *> nearRepairUnits;

bool acceptsRetreat(const DROID *psDroid)
{
	return isRepairKind(psDroid->droidType) && (psDroid->secondaryOrder & SECSTATE_ACCEPT_RETREAT) != 0;
}

int64_t distanceSquared(Vector2i a, Vector2i b)
{
	// Widening to 64 bits comes before the subtraction and the squaring: a difference of 100000
	// squares to 10000000000, which would not fit in 32 bits.
	const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
	return dx * dx + dy * dy;
}

// Adds the object as a candidate when it is reachable, remembering the nearest.
void considerCandidate(const DROID *psDroid, BASE_OBJECT *psObj, std::vector<RepairCandidate> &list,
                       int32_t &bestDist, Vector2i &bestPos)
{
	if (!onScrollArea(psObj->pos.x, psObj->pos.y))
	{
		return;
	}
	const int32_t dist = droidMoveDistanceTo(psDroid, psObj);
	// Zero or a negative distance counts as unreachable, so such an object is neither listed nor
	// able to become the nearest.
	if (dist <= 0)
	{
		return;
	}
	// Each reachable object is kept, however far off, because the best point is known only after
	// both kinds have been scanned.
	list.push_back({{psObj->pos.x, psObj->pos.y}, psObj});
	if (dist < bestDist)
	{
		bestDist = dist;
		bestPos = {psObj->pos.x, psObj->pos.y};
	}
}

// Collects the candidates around the best point, measured in a straight line from that point and
// not from the droid, then draws one at random so that retreating droids spread out. The limit is
// inclusive: 1280 units along one axis passes, 1281 does not. The caller must pass an empty
// `near`.
BASE_OBJECT *pickNear(const std::vector<RepairCandidate> &list, Vector2i best, std::vector<BASE_OBJECT *> &near)
{
	for (const RepairCandidate &candidate : list)
	{
		if (distanceSquared(candidate.pos, best) <= REPAIR_AREA_SQUARED)
		{
			near.push_back(candidate.psObj);
		}
	}
	if (near.empty())
	{
		return nullptr;
	}
	// A lone candidate is returned without drawing a game random number, so the random sequence
	// advances only when there is a real choice.
	return near.size() == 1 ? near[0] : near[gameRand(uint32_t(near.size()))];
}

// Whether b is served before a.
struct RepairPriorityLess
{
	int32_t x, y;
	unsigned player;

	bool operator()(const DROID *a, const DROID *b) const
	{
		const bool aAlly = a->player != player, bAlly = b->player != player;
		if (aAlly != bAlly)
		{
			return bAlly;
		}
		const bool aRtr = a->isRetreatingForRepair(), bRtr = b->isRetreatingForRepair();
		if (aRtr != bRtr)
		{
			return aRtr;
		}
		const uint32_t aDist = uint32_t(objPlaneDistanceSquared(a->pos.x, a->pos.y, x, y));
		const uint32_t bDist = uint32_t(objPlaneDistanceSquared(b->pos.x, b->pos.y, x, y));
		if (aDist != bDist)
		{
			// std::priority_queue puts the greatest element on top, so "less" means "served
			// later": the nearer droid wins here, and at equal distance the one with fewer body
			// points.
			return bDist < aDist;
		}
		if (a->body != b->body)
		{
			return b->body < a->body;
		}
		// The id settles full ties, so the result does not depend on the order in which the grid
		// listed the droids.
		return b->id < a->id;
	}
};

// Covers the work itself and the moves leading to it. DACTION_SULK is not listed, so a sulking
// builder still searches for something else to do.
bool busyWithHelp(DROID_ACTION action)
{
	switch (action)
	{
	case DACTION_BUILD:
	case DACTION_DEMOLISH:
	case DACTION_REPAIR:
	case DACTION_DROIDREPAIR:
	case DACTION_RESTORE:
	case DACTION_MOVETOBUILD:
	case DACTION_MOVETODEMOLISH:
	case DACTION_MOVETOREPAIR:
	case DACTION_BUILDWANDER:
	case DACTION_MOVETODROIDREPAIR:
	case DACTION_MOVETORESTORE:
		return true;
	default:
		return false;
	}
}

void builderLooksForWork(DROID *psDroid, uint32_t radius)
{
	// A sulking builder ignores the structure it is sulking over, otherwise it could pick the same
	// target again at once.
	const BASE_OBJECT *psSulkingAt = psDroid->action == DACTION_SULK ? psDroid->psActionTarget[0] : nullptr;
	uint32_t bestDist = radius * radius;
	STRUCTURE *psToBuild = nullptr;
	STRUCTURE *psToRepair = nullptr;
	const GridList &found = gridObjectsInRadius(psDroid->pos.x, psDroid->pos.y, radius);
	// The query returns a reference, so the loop walks its own copy and does not depend on that
	// list staying unchanged during the calls below.
	std::vector<BASE_OBJECT *> nearby(found.begin(), found.end());
	for (BASE_OBJECT *psObj : nearby)
	{
		if (psObj->type != OBJ_STRUCTURE || psObj == psSulkingAt || psObj->died != 0)
		{
			continue;
		}
		STRUCTURE *psStruct = static_cast<STRUCTURE *>(psObj);
		// Only an allied site or damaged structure is work. Whether the truck can reach it is by far the costliest
		// question, so it is asked last; none of the questions changes the game, so their order changes no choice.
		if (psStruct->player >= MAX_PLAYER_SLOTS || alliances[psDroid->player][psStruct->player] != ALLIANCE_FORMED)
		{
			continue;
		}
		const bool damaged = psStruct->status == STATUS_BUILT && psStruct->body < psStruct->structureBody();
		if ((!damaged && psStruct->status != STATUS_BEING_BUILT) || structureBeingDemolished(psStruct))
		{
			continue;
		}
		// The cast turns a negative distance into a huge one (-1 becomes 4294967295), so the limit
		// test below rejects it without a separate check.
		const uint32_t dist = uint32_t(droidMoveDistanceTo(psDroid, psStruct));
		if (dist > bestDist || !visibleObject(psDroid, psStruct, false))
		{
			continue;
		}
		(damaged ? psToRepair : psToBuild) = psStruct;
		// Both kinds of work share this limit, so a find of either kind narrows the search for the
		// other.
		bestDist = dist;
	}
	// A building site goes before a repair when both were kept. With a site accepted at distance
	// 5000 and then a damaged structure at 3000, both pointers are set and the site is chosen.
	if (psToBuild != nullptr)
	{
		// The build action receives only a position, so the structure type and facing are stored
		// in the order before it starts.
		psDroid->order.psStats = psToBuild->pStructureType;
		psDroid->order.direction = psToBuild->rot.direction;
		actionDroid(psDroid, DACTION_BUILD, uint32_t(psToBuild->pos.x), uint32_t(psToBuild->pos.y));
	}
	else if (psToRepair != nullptr)
	{
		actionDroid(psDroid, DACTION_REPAIR, psToRepair);
	}
}
} // namespace

bool onScrollArea(int32_t x, int32_t y)
{
	// The one test of a world position against the scroll limits (their last column and row are outside): the
	// interface's own test asks this one, as the simulation never reaches the interface.
	return scrollMinX * TILE_UNITS <= x && x < scrollMaxX * TILE_UNITS - TILE_UNITS && scrollMinY * TILE_UNITS <= y &&
	       y < scrollMaxY * TILE_UNITS - TILE_UNITS;
}

// Tries a facility, then a repair unit, then the HQ, and otherwise returns the default choice. The
// nearest reachable candidate always lies within its own area, so the HQ is reached only when both
// candidate lists are empty.
RtrChoice chooseRepairPoint(DROID *psDroid)
{
	facilityCandidates.clear();
	repairUnitCandidates.clear();
	nearFacilities.clear();
	nearRepairUnits.clear();
	RtrChoice choice;
	if (psDroid->player >= MAX_PLAYERS)
	{
		return choice;
	}
	int32_t bestFacilityDist = INT32_MAX, bestUnitDist = INT32_MAX;
	Vector2i bestFacilityPos{}, bestUnitPos{};
	STRUCTURE *psHq = nullptr;
	for (STRUCTURE *psStruct : apsStructLists[psDroid->player])
	{
		const STRUCTURE_TYPE kind = psStruct->pStructureType ? psStruct->pStructureType->type : REF_GENERIC;
		if (kind == REF_REPAIR_FACILITY && psStruct->status == STATUS_BUILT)
		{
			considerCandidate(psDroid, psStruct, facilityCandidates, bestFacilityDist, bestFacilityPos);
		}
		else if (kind == REF_HQ && onScrollArea(psStruct->pos.x, psStruct->pos.y))
		{
			psHq = psStruct;
		}
	}
	// A droid that itself accepts retreats is not sent to other repair units, which also keeps it
	// from choosing itself.
	if (!acceptsRetreat(psDroid))
	{
		// When the player has no droids in the main list, the mission list is searched instead.
		const DroidList &units = apsDroidLists[psDroid->player].empty() ? mission.apsDroidLists[psDroid->player]
		                                                                  : apsDroidLists[psDroid->player];
		for (DROID *psUnit : units)
		{
			if (acceptsRetreat(psUnit))
			{
				considerCandidate(psDroid, psUnit, repairUnitCandidates, bestUnitDist, bestUnitPos);
			}
		}
	}
	// Equal distances favour the unit's position. Facilities are still tried first around it, so
	// one within 1280 units of the nearest repair unit is taken even if that unit is closer to the
	// droid.
	const Vector2i best = bestFacilityDist < bestUnitDist ? bestFacilityPos : bestUnitPos;
	if (BASE_OBJECT *psFacility = pickNear(facilityCandidates, best, nearFacilities))
	{
		return {RTR_TYPE_FACILITY, psFacility};
	}
	if (BASE_OBJECT *psUnit = pickNear(repairUnitCandidates, best, nearRepairUnits))
	{
		return {RTR_TYPE_DROID, psUnit};
	}
	if (psHq != nullptr)
	{
		return {RTR_TYPE_HQ, psHq};
	}
	return choice;
}

// Returns the first patient in priority order, or null if nobody in range is damaged. The search
// also has a side effect: undamaged droids still retreating for repair are released from it here.
// `psFacility` is null when a repair droid is searching.
DROID *_findSomeoneToRepair(const STRUCTURE *psFacility, int32_t x, int32_t y, uint32_t radius, unsigned player)
{
	std::priority_queue<DROID *, std::vector<DROID *>, RepairPriorityLess> queue(RepairPriorityLess{x, y, player});
	const GridList &found = gridFriendlyDroidsInRadius(x, y, radius, int(player));
	std::vector<BASE_OBJECT *> nearby(found.begin(), found.end());
	for (BASE_OBJECT *psObj : nearby)
	{
		DROID *psDroid = static_cast<DROID *>(psObj);
		if (psDroid->isDamaged())
		{
			queue.push(psDroid);
		}
		else if (psDroid->isRetreatingForRepair())
		{
			// Body points are capped at the droid's full value before the repair is declared
			// finished.
			psDroid->body = std::min(psDroid->body, psDroid->originalBody);
			droidWasFullyRepaired(psDroid, psFacility);
		}
	}
	if (queue.empty())
	{
		return nullptr;
	}
	debug(LOG_REPAIRS, "top was %i", int(queue.top()->id));
	return queue.top();
}

DROID *findSomeoneToRepairFrom(STRUCTURE *psFacility, uint32_t radius)
{
	return _findSomeoneToRepair(psFacility, psFacility->pos.x, psFacility->pos.y, radius, psFacility->player);
}

// True means the droid's kind was dealt with here, not that work was found: an idle builder or
// repair droid with nothing in range also returns true. False is left for other droids that are
// not already helping.
bool tryStartHelpAction(DROID *psDroid)
{
	if (busyWithHelp(psDroid->action))
	{
		return true;
	}
	// An explicit hold order counts as holding, and so does having no order while the halt setting
	// is hold. Either cuts the search radius from 640 to 256, keeping the droid near its post.
	const bool holding = psDroid->order.type == DORDER_HOLD ||
	                     (psDroid->order.type == DORDER_NONE &&
	                      secondaryQueryState(psDroid, SECORDER_HALT, ModeImmediate) == SECSTATE_HALT_HOLD);
	const uint32_t radius = holding ? 256 : 640;
	if (psDroid->isConstructionDroid())
	{
		builderLooksForWork(psDroid, radius);
		return true;
	}
	if (isRepairKind(psDroid->droidType))
	{
		if (DROID *psPatient = _findSomeoneToRepair(nullptr, psDroid->pos.x, psDroid->pos.y, radius, psDroid->player))
		{
			actionDroid(psDroid, DACTION_DROIDREPAIR, psPatient);
		}
		return true;
	}
	return false;
}

// Returns the first structure of the given kind in the player's list, whatever its build status,
// or null if there is none. Unlike chooseRepairPoint, it does not require STATUS_BUILT, so callers
// that need a working structure must check that themselves.
STRUCTURE *FindAFactory(unsigned player, STRUCTURE_TYPE kind)
{
	ASSERT_OR_RETURN(nullptr, player < MAX_PLAYERS, "Invalid player: %u", player);
	for (STRUCTURE *psStruct : apsStructLists[player])
	{
		if (psStruct->pStructureType && psStruct->pStructureType->type == kind)
		{
			return psStruct;
		}
	}
	return nullptr;
}

STRUCTURE *FindARepairFacility(unsigned player)
{
	return FindAFactory(player, REF_REPAIR_FACILITY);
}
