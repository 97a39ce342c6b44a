// Per-tick work on buildings and units. Rates are per second and applied as the difference between the
// points due since the work started and those already applied, so rounding never accumulates.
#include "objects/droidwork.h"

#include <algorithm>
#include <cstdlib>

#include "droid/combat.h"
#include "droid/droidsteps.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/sound/audio.h"
#include "lib/sound/audio_id.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/objectgrid.h"
#include "map/pathfinding.h"
#include "objects/consolekinds.h"
#include "objects/controlhooks.h"
#include "objects/droid.h"
#include "objects/experience.h"
#include "objects/gamerandom.h"
#include "objects/group.h"
#include "objects/objexternal.h"
#include "objects/objgeometry.h"
#include "objects/objmem.h"
#include "objects/selection.h"
#include "objects/viewnotify.h"
#include "stats/availability.h"
#include "stats/stats.h"
#include "stats/upgrades.h"
#include "structure/structuredef.h"
#include "structure/structurestats.h"

// Starts, advances and cancels the work of builder, repair and electronic warfare units. Starting
// a build finds or founds the structure and stores it as the order's object and the action's
// target; the per-tick steps then read those and return true while work remains. Building and
// restoring count from the unit's action start and its points already applied, which must be reset
// together before work begins, while demolishing and unit repair derive their share from the game
// clock alone. Finished or impossible builds go through one cancelling routine, which moves on to
// the next listed order or leaves the unit idle.
static bool alliedWith(const STRUCTURE *psStruct, const DROID *psDroid)
{
	return psStruct->player == psDroid->player ||
	       alliances[psStruct->player][psDroid->player] == ALLIANCE_FORMED;
}

// Out of reach or more than 640 world units away in the plane.
static bool tooFarToWork(const DROID *psDroid, const BASE_OBJECT *psTarget)
{
	// The distance first: it is one multiplication, the reachability check searches the tiles around both ends.
	if (objPlaneDistanceSquared(psDroid->pos.x, psDroid->pos.y, psTarget->pos.x, psTarget->pos.y) >= 409601)
	{
		// 640 squared is 409600, so a unit exactly 640 away may still work.
		return true;
	}
	return !fpathCheck(psDroid->pos, psTarget->pos, psDroid->getPropulsionStats()->propulsionType);
}

constexpr int ID_SOUND_CONSTRUCTION_START = 264; // "bldstart.ogg"
constexpr int ID_SOUND_CONSTRUCTION_1 = 266;     // "build1.ogg" to "build4.ogg"

// The sound of work at a place; which of the four is chosen is only heard, so the platform's random picks it.
static void droidAddWeldSound(int32_t x, int32_t y)
{
	// The remainder is 0 to 3, which selects tracks 266 to 269.
	audio_PlayTrackAtPosition(x, y, ID_SOUND_CONSTRUCTION_1 + rand() % 4);
}

// The answer turns false once the builder is dead or has taken up another action.
static bool constructionLoopGoesOn(void *psObj)
{
	return droidCheckBuildStillInProgress(static_cast<const DROID *>(psObj));
}

// The start sound has ended: the loop follows the builder while it keeps building.
static bool constructionStartEnded(void *psObj)
{
	auto *psDroid = static_cast<DROID *>(psObj);
	// Visibility is asked again here, because it may have changed while the start sound played.
	if (psDroid != nullptr && psDroid->visibleForLocalDisplay())
	{
		audio_PlayTrackOnObject(psDroid, ID_SOUND_CONSTRUCTION_LOOP, constructionLoopGoesOn);
	}
	return true;
}

// Now and then the sound of work somewhere on the building's footprint.
static void addConstructorEffect(const STRUCTURE *psStruct)
{
	// One call in ten gets past this test and half of those make a sound, so a visible building is
	// heard on about one tick in twenty.
	if (rand() % 10 != 0 || !psStruct->visibleForLocalDisplay())
	{
		return;
	}
	const STRUCTURE_STATS *psStats = psStruct->pStructureType;
	// Rounds the direction to the nearest quarter turn, where 0x4000 is 90 degrees. Direction 0
	// less 8192 leaves the bit set, so width and breadth stay; direction 16384 leaves 8192 with
	// the bit clear, so they are swapped.
	const bool turned = ((psStruct->rot.direction - 8192) & 0x4000) == 0;
	const Vector2i size = turned ? Vector2i{psStats->baseBreadth, psStats->baseWidth}
	                             : Vector2i{psStats->baseWidth, psStats->baseBreadth};
	ASSERT_OR_RETURN(, size.x > 0 && size.y > 0, "Zero-size building?: %s", objDescription(psStruct));
	if (rand() % 2 != 0)
	{
		// The offset is centred on the building: a size of 2 gives -64 to 63.
		const int32_t x = psStruct->pos.x + rand() % (64 * size.x) - 32 * size.x;
		const int32_t y = psStruct->pos.y + rand() % (64 * size.y) - 32 * size.y;
		droidAddWeldSound(x, y);
	}
}

// Whether the structure covers one of the 3 x 3 tiles around the unit.
static bool droidNextToStruct(const DROID *psDroid, const STRUCTURE *psStruct)
{
	// The loops below clamp the range to the map, so a unit on column 0 looks at columns 0 and 1
	// only.
	const int32_t tx = psDroid->pos.x / TILE_UNITS, ty = psDroid->pos.y / TILE_UNITS;
	for (int32_t y = std::max(ty - 1, 0); y <= std::min(ty + 1, mapHeight - 1); ++y)
	{
		for (int32_t x = std::max(tx - 1, 0); x <= std::min(tx + 1, mapWidth - 1); ++x)
		{
			if (mapTile(x, y)->psObject == psStruct)
			{
				return true;
			}
		}
	}
	return false;
}

// Both fields have to change together. The points due are counted from the start time, so a new
// start with an old point count would make the next difference negative, and an old start with a
// zero count would apply all the past work again.
void droidResetActionProgress(DROID *psDroid)
{
	psDroid->actionStarted = gameTime;
	psDroid->actionPoints = 0;
}

// Finds the structure in one of three ways: the order's own object, a new foundation for a build
// order without an object, or whatever stands on the tile of the action's position. Failed means
// the order was cancelled on the way, except for a null unit; pending leaves the order as it is;
// success is also returned when the tile holds no structure.
DroidStartBuild droidStartBuild(DROID *psDroid)
{
	ASSERT_OR_RETURN(DroidStartBuildFailed, psDroid != nullptr, "Bad Droid");
	CHECK_DROID(psDroid);
	STRUCTURE *psStruct = nullptr;
	bool newFoundation = false;
	if (psDroid->order.psObj != nullptr && psDroid->order.psObj->type == OBJ_STRUCTURE)
	{
		psStruct = static_cast<STRUCTURE *>(psDroid->order.psObj);
	}
	else if (psDroid->order.psObj == nullptr &&
	         (psDroid->order.type == DORDER_BUILD || psDroid->order.type == DORDER_LINEBUILD))
	{
		auto *psStats = static_cast<STRUCTURE_STATS *>(const_cast<BASE_STATS *>(psDroid->order.psStats));
		// The index is the design's place in the table. A missing design or an empty table yields
		// SIZE_MAX, which fails the count check below and leaves the availability at 0.
		size_t statsIndex = psStats != nullptr && !asStructureStats.empty() ? size_t(psStats - asStructureStats.data())
		                                                                    : SIZE_MAX;
		uint8_t availability = statsIndex < structureAvailabilityCount &&
		                               structureAvailability[psDroid->player] != nullptr
		                           ? structureAvailability[psDroid->player][statsIndex]
		                           : 0;
		// A superseded design may still be built here, unlike in nextModuleToBuild, which accepts
		// available ones only.
		if (availability != ITEM_AVAILABLE && availability != ITEM_SUPERSEDED)
		{
			ASSERT(false, "Cannot build \"%s\" for player %d.", psStats != nullptr ? psStats->name.c_str() : "",
			       (int)psDroid->player);
			debug_logWithId(int(psDroid->id), __func__, "DroidStartBuildFailed: not researched");
			cancelBuild(psDroid);
			return DroidStartBuildFailed;
		}
		if (structureLimitReached(statsIndex, psDroid->player))
		{
			debug_logWithId(int(psDroid->id), __func__, "DroidStartBuildFailed: structure limits");
			cancelBuild(psDroid);
			return DroidStartBuildFailed;
		}
		// An extractor cannot be founded while its site burns. The order is kept rather than
		// cancelled, so the start can be tried again later.
		if (psStats->type == REF_RESOURCE_EXTRACTOR && fireOnLocation(psDroid->order.pos.x, psDroid->order.pos.y))
		{
			debug_logWithId(int(psDroid->id), __func__, "DroidStartBuildPending: burning");
			return DroidStartBuildPending;
		}
		// The id comes from the synchronised generator, so whether this call is reached must not
		// depend on anything that differs between the players' machines.
		psStruct = buildStructureDir(psStats, psDroid->order.pos.x, psDroid->order.pos.y, psDroid->order.direction,
		                             psDroid->player, false, generateSynchronisedObjectId());
		if (psStruct == nullptr)
		{
			debug_logWithId(int(psDroid->id), __func__, "DroidStartBuildFailed: buildStructureDir failed");
			cancelBuild(psDroid);
			return DroidStartBuildFailed;
		}
		// A foundation starts with a tenth of its body, rounded up: 95 becomes 104 / 10 = 10, and
		// 1 stays 1 instead of dropping to 0.
		psStruct->body = (psStruct->body + 9) / 10;
		newFoundation = true;
	}
	else
	{
		// Reached by orders that carry a position but no structure, such as a module placed on an
		// existing building.
		TERRAIN_TILE *tile = mapTile(psDroid->actionPos.x / TILE_UNITS, psDroid->actionPos.y / TILE_UNITS);
		if (tile != nullptr && tile->psObject != nullptr && tile->psObject->type == OBJ_STRUCTURE)
		{
			psStruct = static_cast<STRUCTURE *>(tile->psObject);
		}
		if (psStruct == nullptr)
		{
			CHECK_DROID(psDroid);
			debug_logWithId(int(psDroid->id), __func__, "DroidStartBuildSuccess");
			return DroidStartBuildSuccess;
		}
	}
	if (!newFoundation && !droidNextToStruct(psDroid, psStruct))
	{
		debug(LOG_NEVER, "not next to structure");
		debug_logWithId(int(psDroid->id), __func__, "DroidStartBuildSuccess: not next to structure");
	}
	// A finished or foreign structure is not made a target and leaves the progress untouched;
	// droidUpdateBuild then decides by the order's object what happens.
	if (psStruct->status != STATUS_BUILT && alliedWith(psStruct, psDroid))
	{
		droidResetActionProgress(psDroid);
		ASSERT(psStruct->died == 0, "setDroidTarget: Set dead target");
		psDroid->order.psObj = psStruct;
		ASSERT(psStruct->died == 0, "setDroidActionTarget: Set dead target");
		psDroid->psActionTarget[0] = psStruct;
		// The grid is told after the target changes, as at the other places here that set or clear
		// a target.
		gridObjectMarkChanged(psDroid);
		debug_logWithId(int(psDroid->id), __func__, "DroidStartBuild: set target");
	}
	if (psStruct->visibleForLocalDisplay())
	{
		audio_PlayObjStaticTrackCallback(psDroid, ID_SOUND_CONSTRUCTION_START, constructionStartEnded);
	}
	CHECK_DROID(psDroid);
	debug_logWithId(int(psDroid->id), __func__, "DroidStartBuildSuccess");
	return DroidStartBuildSuccess;
}

// Adds one tick of building. False means that this action is over: the target is gone or out of
// reach, the next piece of a line is due, or the order was cancelled.
bool droidUpdateBuild(DROID *psDroid)
{
	CHECK_DROID(psDroid);
	ASSERT_OR_RETURN(false, psDroid->action == DACTION_BUILD, "%s (order %s) has wrong action for construction: %s",
	                 psDroid->name, getDroidOrderName(psDroid->order.type), getDroidActionName(psDroid->action));
	BASE_OBJECT *target = psDroid->order.psObj;
	// The order's object can disappear between ticks, so this is an ordinary end of the action and
	// not an assertion.
	if (target == nullptr || target->type != OBJ_STRUCTURE)
	{
		psDroid->action = DACTION_NONE;
		return false;
	}
	auto *psStruct = static_cast<STRUCTURE *>(target);
	ASSERT_OR_RETURN(false, psDroid->asBits[COMP_CONSTRUCT] < asConstructStats.size(),
	                 "Invalid construct pointer for unit");
	if (tooFarToWork(psDroid, psStruct))
	{
		psDroid->action = DACTION_NONE;
		return false;
	}
	if (psStruct->status != STATUS_BUILT && alliedWith(psStruct, psDroid))
	{
		int64_t rate = constructorPoints(psDroid->getConstructStats(), psDroid->player);
		// Points due since the start. At rate 8 and ticks of 100 ms they run 0, 1, 2, 3, 4, and
		// the first tick still gives 1, because the call below passes at least one point. The
		// 64-bit product keeps a long job at a high rate from overflowing.
		int64_t points = int64_t(gameTime - psDroid->actionStarted) * rate / 1000;
		structureBuild(psStruct, psDroid, int(std::max<int64_t>(points - psDroid->actionPoints, 1)), int(rate));
		// This stores the points due, not the points given, so the minimum of one does not enter
		// the next difference.
		psDroid->actionPoints = uint32_t(points);
		addConstructorEffect(psStruct);
		return true;
	}
	// The exclusive or with the low bits masked off is nonzero only when the two positions lie on
	// different tiles, that is, when the line has not reached its end. The mask needs TILE_UNITS
	// to be a power of two.
	if (psStruct->status == STATUS_BUILT && psDroid->order.type == DORDER_LINEBUILD &&
	    ((psDroid->order.pos.x ^ psDroid->order.pos2.x) & ~(TILE_UNITS - 1)) |
	        ((psDroid->order.pos.y ^ psDroid->order.pos2.y) & ~(TILE_UNITS - 1)))
	{
		psDroid->action = DACTION_NONE;
		// With the object cleared and the line order kept, the next droidStartBuild takes the
		// branch that lays a new foundation.
		psDroid->order.psObj = nullptr;
		psDroid->psActionTarget[0] = nullptr;
		gridObjectMarkChanged(psDroid);
		return false;
	}
	// Reached when the structure is complete and no line remains, or when it is unfinished but its
	// owner is not an ally.
	cancelBuild(psDroid);
	return false;
}

// Takes the structure down at five times the unit's building rate and returns true as long as the
// unit is in reach. The action's start and points are not used.
bool droidUpdateDemolishing(DROID *psDroid)
{
	CHECK_DROID(psDroid);
	ASSERT_OR_RETURN(false, psDroid->action == DACTION_DEMOLISH, "unit is not demolishing");
	BASE_OBJECT *target = psDroid->order.psObj;
	ASSERT_OR_RETURN(false, target != nullptr && target->type == OBJ_STRUCTURE, "target is not a structure");
	if (tooFarToWork(psDroid, target))
	{
		psDroid->action = DACTION_NONE;
		return false;
	}
	int64_t rate = 5 * int64_t(constructorPoints(psDroid->getConstructStats(), psDroid->player));
	// The tick's share is the difference of two rounded totals, so fractions carry over without a
	// stored remainder. At rate 15 and ticks of 100 ms from time 1000, the totals are 15, 16 and
	// 18, giving 1 and then 2.
	int64_t points = int64_t(gameTime + deltaGameTime) * rate / 1000 - int64_t(gameTime) * rate / 1000;
	structureDemolishPoints(static_cast<STRUCTURE *>(target), psDroid, points);
	addConstructorEffect(static_cast<STRUCTURE *>(target));
	CHECK_DROID(psDroid);
	return true;
}

// Raises a structure's resistance with the electronic weapon in slot 0. The share is counted from
// the action's start as for building, but without a minimum of one, so a weak weapon may add
// nothing in some ticks.
bool droidUpdateRestore(DROID *psDroid)
{
	CHECK_DROID(psDroid);
	ASSERT_OR_RETURN(false, psDroid->action == DACTION_RESTORE, "Unit is not restoring");
	BASE_OBJECT *target = psDroid->order.psObj;
	ASSERT_OR_RETURN(false, target != nullptr && target->type == OBJ_STRUCTURE, "Target is not a structure");
	// Index 0 stands for an empty weapon slot, so it is refused before the table is read.
	ASSERT_OR_RETURN(false, psDroid->asWeaps[0].nStat > 0, "Droid doesn't have any weapons");
	unsigned compIndex = psDroid->asWeaps[0].nStat;
	ASSERT_OR_RETURN(false, compIndex < asWeaponStats.size(), "Invalid range referenced for numWeaponStats, %u > %zu",
	                 compIndex, asWeaponStats.size());
	const WEAPON_STATS *psStats = &asWeaponStats[compIndex];
	ASSERT_OR_RETURN(false, psStats->weaponSubClass == WSC_ELECTRONIC, "unit's weapon is not EW");
	if (tooFarToWork(psDroid, target))
	{
		psDroid->action = DACTION_NONE;
		return false;
	}
	auto *psStruct = static_cast<STRUCTURE *>(target);
	// The damage after the player's upgrades, adjusted to this structure, serves as resistance
	// points per second.
	int64_t rate = weaponEffectModifier(int(weaponDamage(psStats, psDroid->player)), psStats->weaponEffect, psStruct);
	int64_t points = rate * int64_t(gameTime - psDroid->actionStarted) / 1000;
	psStruct->resistance = int16_t(psStruct->resistance + (points - psDroid->actionPoints));
	psDroid->actionPoints = uint32_t(points);
	int32_t full = structStatsResistance(psStruct->pStructureType, psStruct->player);
	if (psStruct->resistance < full)
	{
		return true;
	}
	notifyConsoleLine(_("Structure Restored"), CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
	// The last step can overshoot, so the value is set back to the full resistance.
	psStruct->resistance = int16_t(full);
	return false;
}

// Works on the action's target instead of the order's object, so a unit can repair under an order
// that names something else. False means that the body is full.
bool droidUpdateRepair(DROID *psDroid)
{
	CHECK_DROID(psDroid);
	ASSERT_OR_RETURN(false, psDroid->action == DACTION_REPAIR, "unit does not have repair order");
	BASE_OBJECT *target = psDroid->psActionTarget[0];
	ASSERT_OR_RETURN(false, target != nullptr && target->type == OBJ_STRUCTURE, "target is not a structure");
	auto *psStruct = static_cast<STRUCTURE *>(target);
	int rate = int(constructorPoints(psDroid->getConstructStats(), psDroid->player));
	structureRepairStep(psStruct, psDroid, rate);
	if (psStruct->body < psStruct->structureBody())
	{
		return true;
	}
	debug_logWithId(int(psDroid->id), __func__, "Repaired of %s all done with %u", objDescription(psStruct),
	                unsigned(rate));
	return false;
}

static void rejoinRepairGroup(DROID *psDroid)
{
	// UINT8_MAX marks a unit that belongs to no repair group.
	if (psDroid->repairGroup != UINT8_MAX)
	{
		droidRejoinRepairGroup(psDroid);
	}
}

// Heals one unit by another or by itself and returns true while damage remains. When the body is
// full, the patient also rejoins its repair group, whichever way it was healed.
bool droidUpdateDroidRepairBase(DROID *psRepairDroid, DROID *psDroidToRepair)
{
	CHECK_DROID(psRepairDroid);
	int64_t numerator = repairPoints(psRepairDroid->getRepairStats(), psRepairDroid->player);
	int64_t denominator = 1000;
	// Another unit receives the repair points per 1000 ms, but a unit healing itself receives them
	// per turret time. With 20 points and a time of 5000 that is 20 every second against 20 every
	// five seconds.
	if (psRepairDroid == psDroidToRepair)
	{
		numerator *= 1000;
		denominator = int64_t(psRepairDroid->getRepairStats()->time) * 1000;
	}
	// Keeps the divisions below valid if the turret's time is zero.
	denominator = std::max<int64_t>(denominator, 1);
	// The patient's body plus the difference of two rounded totals: 20 points per second, time
	// 1000 and a tick of 100 give 22 - 20 = 2 points. The next line caps the sum at the original
	// body.
	int64_t body = int64_t(gameTime + deltaGameTime) * numerator / denominator + psDroidToRepair->body -
	               int64_t(gameTime) * numerator / denominator;
	psDroidToRepair->body = uint32_t(std::min<int64_t>(psDroidToRepair->originalBody, body));
	// Sparks and the sound of welding, seen and heard only, so the platform's random places them.
	if (rand() % 5 == 0 && psDroidToRepair->visibleForLocalDisplay())
	{
		const int32_t x = psDroidToRepair->pos.x - rand() % 40 + 20;
		const int32_t y = psDroidToRepair->pos.y - rand() % 40 + 20;
		const int32_t z = psDroidToRepair->pos.z + rand() % 8;
		SimEffect spark({x, z, y}, EFFECT_EXPLOSION, EXPLOSION_FLAME_SMALL, false, nullptr, 0);
		spark.auxValue = 90 + rand() % 20;
		// Spreads the sparks over the tick: time 1000 and a tick of 100 give 901 to 1000. The test
		// for a zero tick avoids a remainder by zero.
		spark.birthTime = gameTime - deltaGameTime + 1 + (deltaGameTime != 0 ? rand() % deltaGameTime : 0);
		notifyEffect(spark);
		droidAddWeldSound(x, y);
	}
	CHECK_DROID(psRepairDroid);
	if (psDroidToRepair->isDamaged())
	{
		return true;
	}
	rejoinRepairGroup(psDroidToRepair);
	return false;
}

// Runs the turret's repair on another unit and also steers the patient if it had retreated to a
// repair unit: it waits during the work and is released at the end.
bool droidUpdateDroidRepair(DROID *psRepairDroid)
{
	ASSERT_OR_RETURN(false, psRepairDroid->action == DACTION_DROIDREPAIR, "Unit does not have unit repair order");
	ASSERT_OR_RETURN(false, psRepairDroid->asBits[COMP_REPAIRUNIT] != 0, "Unit does not have a repair turret");
	BASE_OBJECT *target = psRepairDroid->psActionTarget[0];
	ASSERT_OR_RETURN(false, target != nullptr && target->type == OBJ_DROID, "Target is not a unit");
	auto *psDroidToRepair = static_cast<DROID *>(target);
	bool more = droidUpdateDroidRepairBase(psRepairDroid, psDroidToRepair);
	bool retreatingToRepairUnit =
		psDroidToRepair->order.type == DORDER_RTR && psDroidToRepair->order.rtrType == RTR_TYPE_DROID;
	if (more)
	{
		// Only an idle patient is set waiting; one that is still moving or fighting keeps its
		// action.
		if (retreatingToRepairUnit && psDroidToRepair->action == DACTION_NONE)
		{
			psDroidToRepair->action = DACTION_WAITDURINGREPAIR;
		}
		return true;
	}
	if (retreatingToRepairUnit)
	{
		// The patient guards from here on, and its return setting is cleared so that it does not
		// go back for repair. Its object is cleared last, after the guard order that named the
		// repair unit, so the guard is not tied to that unit.
		orderDroidObj(psDroidToRepair, DORDER_GUARD, psRepairDroid, ModeImmediate);
		secondarySetState(psDroidToRepair, SECORDER_RETURN_TO_LOC, 0, 0);
		psDroidToRepair->order.psObj = nullptr;
	}
	return false;
}

// Ends a build in one of three ways. Orders that outlast a build keep their type and lose only the
// target; otherwise the next listed order takes over; with none left, the unit is stopped and
// reported idle.
void cancelBuild(DROID *psDroid)
{
	switch (psDroid->order.type)
	{
	case DORDER_NONE:
	case DORDER_GUARD:
	case DORDER_SCOUT:
	case DORDER_PATROL:
	case DORDER_HOLD:
		debug_logWithId(int(psDroid->id), __func__, "Droid build action cancelled");
		psDroid->order.psObj = nullptr;
		psDroid->action = DACTION_NONE;
		psDroid->psActionTarget[0] = nullptr;
		gridObjectMarkChanged(psDroid);
		return;
	default: break;
	}
	// True means that the next order is already in place, so nothing may be cleared after it.
	if (orderDroidList(psDroid))
	{
		debug_logWithId(int(psDroid->id), __func__, "Droid build order cancelled - changing to next order");
		return;
	}
	debug_logWithId(int(psDroid->id), __func__, "Droid build order cancelled");
	psDroid->action = DACTION_NONE;
	psDroid->order = DroidOrderInfo();
	psDroid->psActionTarget[0] = nullptr;
	gridObjectMarkChanged(psDroid);
	moveStopDroid(psDroid);
	// The event comes last, because a script may answer it with a new order, which the clearing
	// above would wipe out.
	control::triggerEventDroidIdle(psDroid);
}

// Turns a module order into work on the structure at the ordered position. If that structure is
// still under construction, the unit helps to finish it first; otherwise a further module must be
// possible, or the order is cancelled.
void setUpBuildModule(DROID *psDroid)
{
	const TERRAIN_TILE *psTile = mapTile(map_coord(psDroid->order.pos.x), map_coord(psDroid->order.pos.y));
	BASE_OBJECT *psObj = psTile ? psTile->psObject : nullptr;
	if (psObj == nullptr || psObj->type != OBJ_STRUCTURE)
	{
		cancelBuild(psDroid);
		return;
	}
	auto *psStruct = static_cast<STRUCTURE *>(psObj);
	// Both tests are needed: the first sees only orders of the owner's units, the second sees any
	// unfinished structure.
	if (structureBeingBuilt(psStruct) || psStruct->status == STATUS_BEING_BUILT)
	{
		psDroid->order.type = DORDER_HELPBUILD;
		psDroid->order.psObj = psStruct;
	}
	else if (nextModuleToBuild(psStruct, -1) < 1)
	{
		cancelBuild(psDroid);
		return;
	}
	// A pending start counts as begun, so only a failed one cancels the order.
	if (droidStartBuild(psDroid) != DroidStartBuildFailed)
	{
		psDroid->action = DACTION_BUILD;
	}
	else
	{
		cancelBuild(psDroid);
	}
}

// Returns the number of the next module, or 0 if the structure takes no more or no design is
// available. Pass -1 when no module has been ordered yet, or the last ordered number to plan
// ahead.
int nextModuleToBuild(const STRUCTURE *psStruct, int lastOrderedModule)
{
	ASSERT_OR_RETURN(0, psStruct != nullptr && psStruct->pStructureType != nullptr, "Invalid structure pointer");
	int next = lastOrderedModule + 1;
	// A finished structure is ready for the module after its capacity, an unfinished one is still
	// at its current module. A factory of capacity 1 gives 2 when built and 1 while that module
	// goes up.
	int current = psStruct->capacity + (psStruct->status == STATUS_BUILT ? 1 : 0);
	// The larger number wins: at capacity 0 with module 1 already ordered, the result is 2.
	// Factories stop after 2, generators and research buildings after 1.
	int module = std::max(current, next);
	const char *moduleType = nullptr;
	STRUCTURE_TYPE moduleRef = REF_GENERIC;
	switch (psStruct->pStructureType->type)
	{
	case REF_FACTORY:
	case REF_VTOL_FACTORY:
		if (module == 1 || module == 2)
		{
			moduleRef = REF_FACTORY_MODULE;
			moduleType = "factory";
		}
		break;
	case REF_POWER_GEN:
		if (module == 1)
		{
			moduleRef = REF_POWER_MODULE;
			moduleType = "power";
		}
		break;
	case REF_RESEARCH:
		if (module == 1)
		{
			moduleRef = REF_RESEARCH_MODULE;
			moduleType = "research";
		}
		break;
	default: break;
	}
	if (moduleType == nullptr)
	{
		return 0;
	}
	for (size_t i = 0; i < asStructureStats.size(); ++i)
	{
		if (asStructureStats[i].type == moduleRef && i < structureAvailabilityCount &&
		    structureAvailability[psStruct->player] != nullptr &&
		    structureAvailability[psStruct->player][i] == ITEM_AVAILABLE)
		{
			return module;
		}
	}
	return 0;
}

// Searches the owner's units only, so an ally working on the structure is not found. It walks the
// whole list, so its cost grows with the number of units.
static bool structureIsOrderTarget(const STRUCTURE *psStruct, DroidOrderType order)
{
	for (const DROID *psDroid : apsDroidLists[psStruct->player])
	{
		if (orderStateTarget(psDroid, order) == psStruct)
		{
			return true;
		}
	}
	return false;
}

bool structureBeingBuilt(const STRUCTURE *psStruct)
{
	return structureIsOrderTarget(psStruct, DORDER_BUILD);
}

bool structureBeingDemolished(const STRUCTURE *psStruct)
{
	return structureIsOrderTarget(psStruct, DORDER_DEMOLISH);
}

// Sends a repaired unit on: to its commander if it has one, else to the facility's delivery point,
// else it guards where it stands. A null facility is allowed and leads to the first or the last of
// these.
void droidWasFullyRepaired(DROID *psDroid, const STRUCTURE *psRepairFacility)
{
	if (psDroid->isRetreatingForRepair())
	{
		const FLAG_POSITION *delivery = psRepairFacility != nullptr && psRepairFacility->pFunctionality != nullptr
		                                    ? psRepairFacility->pFunctionality->repairFacility.psDeliveryPoint
		                                    : nullptr;
		if (hasCommander(psDroid))
		{
			debug_logWithId(int(psDroid->id), __func__, "Repair complete - move to commander");
			orderDroidObj(psDroid, DORDER_GUARD, psDroid->psGroup->psCommander, ModeImmediate);
		}
		else if (delivery != nullptr)
		{
			debug_logWithId(int(psDroid->id), __func__, "Repair complete - move to delivery point");
			orderDroidLoc(psDroid, DORDER_MOVE, delivery->coords.x, delivery->coords.y, ModeQueue);
		}
		else
		{
			// The old object is dropped before the guard order, so the unit does not stay bound to
			// the place of its repair.
			psDroid->order.psObj = nullptr;
			debug_logWithId(int(psDroid->id), __func__, "Repair complete - guarding the place at x=%i y=%i",
			                psDroid->pos.x, psDroid->pos.y);
			orderDroidLoc(psDroid, DORDER_GUARD, psDroid->pos.x, psDroid->pos.y, ModeImmediate);
		}
	}
	// This also runs for a unit that was not retreating, so a group membership does not outlast
	// the repair.
	rejoinRepairGroup(psDroid);
}

// The construction sound's loop asks this, so it accepts null and answers false for a dead unit
// even if its action still says building.
bool droidCheckBuildStillInProgress(const DROID *psDroid)
{
	if (psDroid == nullptr)
	{
		return false;
	}
	CHECK_DROID(psDroid);
	return psDroid->died == 0 && psDroid->action == DACTION_BUILD;
}
