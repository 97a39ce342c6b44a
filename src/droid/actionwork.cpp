// One tick of a unit's work: building, demolishing, repairing and restoring structures, repairing units, waiting
// for repair and watching a target.
#include "droid/action.h"

#include "droid/ai.h"
#include "droid/move.h"
#include "droid/order.h"
#include "droid/secondary.h"
#include "droid/transport.h"
#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/syncdebug.h"
#include "map/formation.h"
#include "map/mapgrid.h"
#include "map/objectgrid.h"
#include "map/pathfinding.h"
#include "objects/droid.h"
#include "objects/droidwork.h"
#include "objects/feature.h"
#include "objects/selection.h"
#include "src/objects/multiplaystate.h"
#include "structure/construction.h"
#include "structure/linebuild.h"
#include "structure/placement.h"
#include "structure/structuredef.h"

#include <vector>

namespace
{
// These steps are branches of the one action update, and their trace and sync-log lines say so.
constexpr const char *kActionUpdate = "actionUpdateDroid";

// The equality test comes first, so a player counts as its own ally even when the number lies
// outside the alliance table. Otherwise both numbers are bounds-checked before the table is read,
// and only the entry from owner to player is looked at. A caller that needs mutual consent must
// ask twice with the arguments swapped, as updateMoveToStructureWork does.
bool alliedTo(unsigned owner, unsigned player)
{
	return owner == player ||
	       (owner < MAX_PLAYER_SLOTS && player < MAX_PLAYER_SLOTS && alliances[owner][player] == ALLIANCE_FORMED);
}

// Called on arrival, so that the time and points of the work count from its start and not from the
// drive to it.
void restartClock(DROID *psDroid)
{
	psDroid->actionStarted = gameTime;
	psDroid->actionPoints = 0;
}

// The type test must precede the cast, because an order can carry stats of another kind. Null
// therefore means either no stats or stats that are not a structure's.
const STRUCTURE_STATS *orderedStats(const DROID *psDroid)
{
	const BASE_STATS *psStats = psDroid->order.psStats;
	return psStats && psStats->hasType(STAT_STRUCTURE) ? static_cast<const STRUCTURE_STATS *>(psStats) : nullptr;
}

// REF_GENERIC stands in when no structure is ordered, which keeps callers free to compare kinds
// without a null check.
STRUCTURE_TYPE orderedKind(const DROID *psDroid)
{
	const STRUCTURE_STATS *psStats = orderedStats(psDroid);
	return psStats ? psStats->type : REF_GENERIC;
}

// Takes world units and converts them to a tile. Null covers both a position without a tile and a
// tile with nothing on it.
BASE_OBJECT *tileObject(Vector2i pos)
{
	const TERRAIN_TILE *psTile = mapTile(map_coord(pos.x), map_coord(pos.y));
	return psTile ? psTile->psObject : nullptr;
}

STRUCTURE *tileStructure(Vector2i pos)
{
	BASE_OBJECT *psObj = tileObject(pos);
	return psObj && psObj->type == OBJ_STRUCTURE ? static_cast<STRUCTURE *>(psObj) : nullptr;
}

// A defence or gate may go up on a tile that already holds a wall. This is the one pairing where a
// different structure on the tile neither cancels the build nor counts as helping it.
bool towerOnWall(const STRUCTURE *psStruct, STRUCTURE_TYPE ordered)
{
	return psStruct->pStructureType && isWallType(psStruct->pStructureType->type) && isDefenseOrGate(ordered);
}

// Measures against the ordered direction and stats, since the structure may not stand yet. Work on
// a standing structure uses that structure's own rotation instead.
bool atSite(const DROID *psDroid)
{
	return actionReachedBuildPos(psDroid, psDroid->actionPos.x, psDroid->actionPos.y, psDroid->order.direction,
	                             psDroid->order.psStats);
}

// Starts or joins the build; true when the unit now builds.
bool startStep(DROID *psDroid, const char *trace)
{
	// Every result other than the failure counts as building. On failure the action is left as it
	// was, so the calling branch runs again on the next tick.
	if (droidStartBuild(psDroid) == DroidStartBuildFailed)
	{
		return false;
	}
	if (trace)
	{
		debug_logWithId(int(psDroid->id), kActionUpdate, "%s", trace);
	}
	psDroid->action = DACTION_BUILD;
	return true;
}

// Handles arrival for line builds and for build orders that name an object. updateMoveToBuild has
// already checked that the order carries structure stats, so orderedStats is not null here.
void wallCase(DROID *psDroid)
{
	syncLogLine(kActionUpdate, "Reached build target: wall");
	BASE_OBJECT *psObj = tileObject(psDroid->actionPos);
	// With an object named in the order, or with nothing on the tile, there is no conflict to sort
	// out and the build starts at once.
	if (psDroid->order.psObj != nullptr || psObj == nullptr)
	{
		startStep(psDroid, nullptr);
		return;
	}
	if (psObj->type == OBJ_FEATURE)
	{
		const FEATURE *psFeat = static_cast<const FEATURE *>(psObj);
		// A feature without stats is traced as -1 and so does not match the oil resource below.
		const int kind = psFeat->psStats ? int(psFeat->psStats->subType) : -1;
		debug_logWithId(int(psDroid->id), kActionUpdate, "DACTION_MOVETOBUILD: tile has feature %d", kind);
		if (kind == FEAT_OIL_RESOURCE && orderedKind(psDroid) == REF_RESOURCE_EXTRACTOR)
		{
			startStep(psDroid, "DACTION_MOVETOBUILD: start building oil derrick");
		}
		return;
	}
	if (psObj->type != OBJ_STRUCTURE)
	{
		startStep(psDroid, nullptr);
		return;
	}
	STRUCTURE *psStruct = static_cast<STRUCTURE *>(psObj);
	// The same structure already stands here, so the unit joins in. It is made the unit's target
	// before the build step starts.
	if (psStruct->pStructureType == orderedStats(psDroid))
	{
		_setDroidTarget(psDroid, psStruct);
		startStep(psDroid, "DACTION_MOVETOBUILD: starting help build");
	}
	else if (towerOnWall(psStruct, orderedKind(psDroid)))
	{
		// Unlike in the branch for helping, the wall is not made the unit's target here.
		if (droidStartBuild(psDroid) != DroidStartBuildFailed)
		{
			debug_logWithId(int(psDroid->id), kActionUpdate, "DACTION_MOVETOBUILD: start building defense");
			psDroid->action = DACTION_BUILD;
		}
	}
	else if (structStatsIsModule(orderedStats(psDroid)))
	{
		setUpBuildModule(psDroid);
	}
	else
	{
		debug_logWithId(int(psDroid->id), kActionUpdate, "DACTION_MOVETOBUILD: line build hit building");
		cancelBuild(psDroid);
	}
}

// Handles arrival for a build order that names no object. The outcome depends on what occupies the
// tile: help, build on top of a wall, cancel, or start anew after a check of the location.
void plainBuild(DROID *psDroid)
{
	const STRUCTURE_STATS *psStats = orderedStats(psDroid);
	// Modules must be sorted out first. They go onto an existing structure of another type, so the
	// test for an occupied tile below would cancel them.
	if (structStatsIsModule(psStats))
	{
		syncLogLine(kActionUpdate, "Reached build target: module");
		debug(LOG_NEVER, "DACTION_MOVETOBUILD: setUpBuildModule");
		setUpBuildModule(psDroid);
		return;
	}
	STRUCTURE *psStruct = tileStructure(psDroid->actionPos);
	if (psStruct)
	{
		const STRUCTURE_TYPE here = psStruct->pStructureType ? psStruct->pStructureType->type : REF_GENERIC;
		// An ordered wall that meets a corner wall is treated like a match of the same type: the
		// unit helps with the corner instead of cancelling.
		if ((psStruct->pStructureType != psStats && orderedKind(psDroid) == REF_WALL && here == REF_CORNER_WALL) ||
		    psStruct->pStructureType == psStats)
		{
			syncLogLine(kActionUpdate, "Reached build target: do-help");
			_setDroidTarget(psDroid, psStruct);
			startStep(psDroid, "DACTION_MOVETOBUILD: starting help build");
		}
		else if (towerOnWall(psStruct, orderedKind(psDroid)))
		{
			if (droidStartBuild(psDroid) != DroidStartBuildFailed)
			{
				syncLogLine(kActionUpdate, "Reached build target: tower");
				psDroid->action = DACTION_BUILD;
			}
		}
		else
		{
			syncLogLine(kActionUpdate, "Reached build target: already-structure");
			debug_logWithId(int(psDroid->id), kActionUpdate, "DACTION_MOVETOBUILD: tile has structure already");
			cancelBuild(psDroid);
		}
		return;
	}
	if (validLocation(psStats, psDroid->actionPos, psDroid->order.direction, psDroid->player, false))
	{
		// Stricter than startStep: a new site needs the full success result before the action
		// changes and the clock restarts. With any other result the unit stays in the
		// move-to-build action and tries again next tick.
		if (droidStartBuild(psDroid) == DroidStartBuildSuccess)
		{
			syncLogLine(kActionUpdate, "Reached build target: build");
			psDroid->action = DACTION_BUILD;
			restartClock(psDroid);
		}
		return;
	}
	syncLogLine(kActionUpdate, "Reached build target: invalid");
	debug_logWithId(int(psDroid->id), kActionUpdate, "DACTION_MOVETOBUILD: !validLocation");
	cancelBuild(psDroid);
}

void updateMoveToBuild(DROID *psDroid)
{
	const STRUCTURE_STATS *psStats = orderedStats(psDroid);
	// Without structure stats there is neither a footprint nor a type to test, and the steps below
	// rely on this check.
	if (psStats == nullptr)
	{
		psDroid->action = DACTION_NONE;
		return;
	}
	const STRUCTURE *psStruct = tileStructure(psDroid->actionPos);
	// An empty tile passes straight away. A structure owned by a player who is not allied leaves
	// this false, whatever its state.
	bool buildable = psStruct == nullptr;
	if (psStruct && alliedTo(psStruct->player, psDroid->player) && psStruct->pStructureType)
	{
		const STRUCTURE_TYPE here = psStruct->pStructureType->type;
		const bool tower = isWallType(here) && isDefenseOrGate(psStats->type);
		// Keeps anything but a wall from joining work on a corner wall of another type. For
		// example, a factory ordered onto an unfinished corner wall fails here, while an ordered
		// wall passes and later helps with the corner.
		const bool sameOrWall =
		    psStruct->pStructureType == psStats || here != REF_CORNER_WALL || psStats->type == REF_WALL;
		// There must be something left to do: the structure is unfinished, or the order is a
		// module that it can still take. A finished structure of the ordered type is not open, so
		// the build ends below.
		const bool open =
		    psStruct->status != STATUS_BUILT || (structStatsIsModule(psStats) && structCanTakeModule(psStruct));
		buildable = tower || (sameOrWall && open);
	}
	if (!buildable)
	{
		// While the current and last tile of a line differ, only the action is dropped and the
		// order stays, so the line can go on. With the line at tile (10, 4) and its end at (12, 4)
		// it continues; once both are (12, 4) the build is cancelled.
		if (psDroid->order.type == DORDER_LINEBUILD &&
		    (map_coord(psDroid->order.pos.x) != map_coord(psDroid->order.pos2.x) ||
		     map_coord(psDroid->order.pos.y) != map_coord(psDroid->order.pos2.y)))
		{
			debug_logWithId(int(psDroid->id), kActionUpdate,
			                "DACTION_MOVETOBUILD: line target is already built, or can't be built - moving to next "
			                "structure in line");
			psDroid->action = DACTION_NONE;
		}
		else
		{
			debug_logWithId(int(psDroid->id), kActionUpdate,
			                "DACTION_MOVETOBUILD: target is already built, or can't be built - executing next order or "
			                "halting");
			cancelBuild(psDroid);
		}
		return;
	}
	formationLeaveAny(psDroid);
	if (!atSite(psDroid))
	{
		// A new move is requested only from a standstill. A unit already on its way keeps its path
		// instead of getting a fresh request each tick.
		if (actionDroidStopped(psDroid))
		{
			debug_logWithId(int(psDroid->id), kActionUpdate,
			                "DACTION_MOVETOBUILD: Starting to drive toward construction site - move status was %d",
			                int(psDroid->sMove.Status));
			moveDroidToNoFormation(psDroid, psDroid->actionPos.x, psDroid->actionPos.y, FMT_MOVE);
		}
		return;
	}
	// False as long as a grounded unit is on the footprint, and the call itself nudges allied ones
	// off. Waiting here repeats the nudge every tick until the site is clear.
	if (!actionRemoveDroidsFromBuildPos(psDroid->player, psDroid->actionPos, psDroid->order.direction, psStats))
	{
		return;
	}
	moveStopDroid(psDroid);
	debug_logWithId(int(psDroid->id), kActionUpdate, "Halted in our tracks - at construction site");
	const DroidOrderType order = psDroid->order.type;
	// Chooses the arrival step: line builds and builds with a named object go to wallCase, a plain
	// build order to plainBuild, and orders of other kinds start helping without a look at the
	// tile.
	if (order == DORDER_LINEBUILD || (order == DORDER_BUILD && psDroid->order.psObj != nullptr))
	{
		wallCase(psDroid);
	}
	else if (order != DORDER_BUILD)
	{
		syncLogLine(kActionUpdate, "Reached build target: planned-help");
		debug_logWithId(int(psDroid->id), kActionUpdate, "DACTION_MOVETOBUILD: planned-help");
		startStep(psDroid, "DACTION_MOVETOBUILD: starting help build");
	}
	else
	{
		plainBuild(psDroid);
	}
}

// A unit that has ended up away from its site drives back, and one that reaches it while moving is
// halted. The build step itself runs in either case, unless the move failed.
void updateBuild(DROID *psDroid)
{
	if (psDroid->order.psStats == nullptr)
	{
		debug_logWithId(int(psDroid->id), kActionUpdate, "No target stats for build order - resetting");
		psDroid->action = DACTION_NONE;
		return;
	}
	formationLeaveAny(psDroid);
	const bool reached = atSite(psDroid);
	if (actionDroidStopped(psDroid) && !reached)
	{
		debug_logWithId(int(psDroid->id), kActionUpdate, "DACTION_BUILD: Starting to drive toward construction site");
		moveDroidToNoFormation(psDroid, psDroid->actionPos.x, psDroid->actionPos.y, FMT_MOVE);
	}
	else if (!actionDroidStopped(psDroid) && psDroid->sMove.Status != MOVETURNTOTARGET && reached)
	{
		debug_logWithId(int(psDroid->id), kActionUpdate, "DACTION_BUILD: Stopped - at construction site");
		moveStopDroid(psDroid);
	}
	// The dispatcher comes here only with DACTION_BUILD, so this value can only have been set by
	// the calls above, when a move could not be made.
	if (psDroid->action == DACTION_SULK)
	{
		debug_logWithId(int(psDroid->id), kActionUpdate, "Failed to go to objective, aborting build action");
		psDroid->action = DACTION_NONE;
	}
	else if (droidUpdateBuild(psDroid))
	{
		actionTurnTurretToTarget(psDroid, psDroid->psActionTarget[0], 0);
	}
}

// One routine serves demolishing, repairing and restoring, since they share the rules about
// position and differ only in the work step chosen by the switch.
void updateStructureWork(DROID *psDroid)
{
	BASE_OBJECT *psTarget = psDroid->psActionTarget[0];
	if (psDroid->order.psStats == nullptr || psTarget == nullptr)
	{
		psDroid->action = DACTION_NONE;
		return;
	}
	// The structure already stands, so its own rotation decides the footprint, not the direction
	// in the order.
	const bool reached = actionReachedBuildPos(psDroid, psDroid->actionPos.x, psDroid->actionPos.y,
	                                           psTarget->rot.direction, psDroid->order.psStats);
	const bool hold = secondaryQueryState(psDroid, SECORDER_HALT, ModeImmediate) == SECSTATE_HALT_HOLD;
	if (actionDroidStopped(psDroid) && !reached)
	{
		// A unit told to hold gives up instead of driving. The secondary hold setting counts only
		// without a main order: under an explicit repair order the unit still drives to the
		// structure.
		if (psDroid->order.type == DORDER_HOLD || (hold && psDroid->order.type == DORDER_NONE))
		{
			psDroid->action = DACTION_NONE;
		}
		else
		{
			debug_logWithId(int(psDroid->id), kActionUpdate, "Secondary order: Go to construction site");
			moveDroidToNoFormation(psDroid, psDroid->actionPos.x, psDroid->actionPos.y, FMT_MOVE);
		}
		return;
	}
	// Halting takes this tick; the work starts on a later one, when the unit counts as stopped.
	if (!actionDroidStopped(psDroid) && psDroid->sMove.Status != MOVETURNTOTARGET && reached)
	{
		debug_logWithId(int(psDroid->id), kActionUpdate, "Stopped - reached build position");
		moveStopDroid(psDroid);
		return;
	}
	bool working;
	switch (psDroid->action)
	{
	case DACTION_DEMOLISH:
		working = droidUpdateDemolishing(psDroid);
		break;
	case DACTION_REPAIR:
		working = droidUpdateRepair(psDroid);
		break;
	// The dispatcher lets three actions in, so what remains here is restoring.
	default:
		working = droidUpdateRestore(psDroid);
		break;
	}
	if (working)
	{
		actionTurnTurretToTarget(psDroid, psTarget, 0);
	}
	else
	{
		psDroid->action = DACTION_NONE;
	}
}

// Checks again on every tick of the approach whether the work is still permitted, as the owner or
// condition of the structure can change while the unit drives. Once in reach, it switches to the
// matching work action.
void updateMoveToStructureWork(DROID *psDroid)
{
	// The permission tests use the structure now standing on the target tile, while the action
	// target is only required to be set.
	const STRUCTURE *psStruct = tileStructure(psDroid->actionPos);
	if (psDroid->order.psStats == nullptr || psStruct == nullptr || psDroid->psActionTarget[0] == nullptr)
	{
		psDroid->action = DACTION_NONE;
		return;
	}
	bool allowed = true;
	// Restoring is exempt from the alliance test; repairing and demolishing both need an ally's or
	// the player's own structure.
	if (psDroid->order.type != DORDER_RESTORE && !alliedTo(psStruct->player, psDroid->player))
	{
		allowed = false;
	}
	// Only a repair gives up on a structure at full strength: a restore undoes a take-over, which leaves the body
	// whole, so it would never start on a building that was taken over undamaged.
	else if (psDroid->order.type != DORDER_DEMOLISH && psDroid->order.type != DORDER_RESTORE &&
	         psStruct->body == psStruct->structureBody())
	{
		allowed = false;
	}
	else if (psDroid->order.type == DORDER_DEMOLISH && psStruct->player != psDroid->player)
	{
		const unsigned owner = psStruct->player;
		// Demolishing another player's structure needs a multiplayer game, alliance entries in
		// both directions, and an owner whose slot is of human difficulty but no longer allocated.
		// The bounds test must come before the player entry is read. Own structures never reach
		// this branch.
		allowed = bMultiPlayer && alliedTo(owner, psDroid->player) && alliedTo(psDroid->player, owner) &&
		          owner < NetPlay.players.size() && NetPlay.players[owner].difficulty == AIDifficulty::HUMAN &&
		          !NetPlay.players[owner].allocated;
	}
	if (!allowed)
	{
		psDroid->action = DACTION_NONE;
		moveStopDroid(psDroid);
		return;
	}
	formationLeaveAny(psDroid);
	if (!actionReachedBuildPos(psDroid, psDroid->actionPos.x, psDroid->actionPos.y, psStruct->rot.direction,
	                           psDroid->order.psStats))
	{
		if (actionDroidStopped(psDroid))
		{
			moveDroidToNoFormation(psDroid, psDroid->actionPos.x, psDroid->actionPos.y, FMT_MOVE);
		}
		return;
	}
	moveStopDroid(psDroid);
	restartClock(psDroid);
	// The new action is derived from the old one, so both must come from the same family: demolish
	// to demolish, repair to repair, and the rest to restore.
	psDroid->action = psDroid->action == DACTION_MOVETODEMOLISH ? DACTION_DEMOLISH
	                  : psDroid->action == DACTION_MOVETOREPAIR ? DACTION_REPAIR
	                                                            : DACTION_RESTORE;
}

// Counterpart of droidRepairStarted in updateMoveToDroidRepair. It finds the patient through the
// action target, so it must run before that target is replaced.
void stopRepairOf(DROID *psDroid)
{
	BASE_OBJECT *psPatient = psDroid->psActionTarget[0];
	if (psPatient && psPatient->type == OBJ_DROID)
	{
		droidRepairStopped(static_cast<DROID *>(psPatient));
	}
}

void updateDroidRepair(DROID *psDroid, const bool nonNullWeapon[MAX_WEAPONS])
{
	BASE_OBJECT *psPatient = psDroid->psActionTarget[0];
	if (psPatient == nullptr)
	{
		psDroid->action = DACTION_NONE;
		return;
	}
	if (psPatient != psDroid)
	{
		actionTurnTurretToTarget(psDroid, psPatient, 0);
	}
	else if (!psDroid->isVtol() && psDroid->numWeaps > 0 &&
	         (psDroid->order.type == DORDER_NONE || psDroid->order.type == DORDER_RTR ||
	          psDroid->order.type == DORDER_HOLD))
	{
		for (unsigned slot = 0; slot < psDroid->numWeaps && slot < MAX_WEAPONS; ++slot)
		{
			BASE_OBJECT *psTarget = nullptr;
			const WEAPON_STATS *psStats =
			    psDroid->asWeaps[slot].nStat < asWeaponStats.size() ? psDroid->getWeaponStats(int(slot)) : nullptr;
			// The tests run from cheap to costly: the target search comes last and, through the
			// periodic check, about once per 200 of game time.
			if (nonNullWeapon[slot] && psDroid->asWeaps[slot].nStat != 0 && psStats != nullptr && psStats->rotate &&
			    secondaryQueryState(psDroid, SECORDER_ATTACK_LEVEL, ModeImmediate) == SECSTATE_ALEV_ALWAYS &&
			    aiPeriodicCheck(psDroid, 200) && aiBestNearestTarget(psDroid, &psTarget, int(slot), 0) >= 0 && psTarget)
			{
				// Must come before the new target is set, since the patient is looked up through
				// the same target slot.
				stopRepairOf(psDroid);
				psDroid->action = DACTION_ATTACK;
				setDroidActionTarget(psDroid, psTarget, 0);
				return;
			}
		}
	}
	const int64_t dx = int64_t(psDroid->pos.x) - psPatient->pos.x, dy = int64_t(psDroid->pos.y) - psPatient->pos.y;
	// The reach is 256, compared as a square in 64 bits to avoid a root and overflow. Offsets of
	// 200 and 150 give 62500 and are in reach; 200 and 160 give 65600 and are not. A unit
	// repairing itself is at distance 0 and always in reach.
	if (dx * dx + dy * dy <= 65536)
	{
		if (droidUpdateDroidRepair(psDroid))
		{
			// A patient shuffling about is halted so that it does not drift out of reach during
			// the repair.
			if (psPatient->type == OBJ_DROID && static_cast<DROID *>(psPatient)->sMove.Status == MOVESHUFFLE)
			{
				moveStopDroid(static_cast<DROID *>(psPatient));
			}
		}
		else
		{
			stopRepairOf(psDroid);
			psDroid->action = DACTION_NONE;
			moveStopDroid(psDroid);
			// A returning unit whose repair here has ended gets its return order issued afresh, as
			// the action was just cleared.
			if (psDroid->order.type == DORDER_RTR)
			{
				orderDroid(psDroid, DORDER_RTR, ModeImmediate);
			}
		}
		return;
	}
	stopRepairOf(psDroid);
	// Only an explicit repair order follows a patient that has moved away; otherwise the repairer
	// drops it.
	if (psDroid->order.type == DORDER_DROIDREPAIR)
	{
		psDroid->actionPos = {psPatient->pos.x, psPatient->pos.y};
		psDroid->action = DACTION_MOVETODROIDREPAIR;
		moveDroidToWithFormation(psDroid, psPatient->pos.x, psPatient->pos.y, FMT_MOVE);
	}
	else
	{
		psDroid->action = DACTION_NONE;
	}
}

// The return value is passed on by actionUpdateWork. False means that the target was unusable or
// that the patient is too far away to chase.
bool updateMoveToDroidRepair(DROID *psDroid)
{
	BASE_OBJECT *psPatient = psDroid->psActionTarget[0];
	const BASE_OBJECT *actionTargetObj = psPatient;
	ASSERT_OR_RETURN(false, actionTargetObj != nullptr && actionTargetObj->type == OBJ_DROID,
	                 "unexpected repair target");
	const DROID *psOther = static_cast<const DROID *>(psPatient);
	if (psOther->body == psOther->originalBody)
	{
		// Nothing is left to repair, so the branch ends here: going on would start a repair of the whole patient
		// and drive the unit just stopped back to it.
		psDroid->action = DACTION_NONE;
		moveStopDroid(psDroid);
		return true;
	}
	const int64_t dx = int64_t(psDroid->pos.x) - psPatient->pos.x, dy = int64_t(psDroid->pos.y) - psPatient->pos.y;
	const int64_t d2 = dx * dx + dy * dy;
	// Without an explicit order the chase has a limit. Offsets of 640 and 640 give exactly 819200
	// and are still followed; 641 and 640 are given up. An ordered repair has no such limit.
	if (psDroid->order.type != DORDER_DROIDREPAIR && d2 > 819200)
	{
		psDroid->action = DACTION_NONE;
		return false;
	}
	// Starting needs a distance strictly under 256, while a running repair also continues at
	// exactly 256.
	if (d2 < 65536)
	{
		actionTurnTurretToTarget(psDroid, psPatient, 0);
		restartClock(psDroid);
		psDroid->action = DACTION_DROIDREPAIR;
		droidRepairStarted(static_cast<DROID *>(psPatient));
	}
	// A stopped repairer closes in on the patient, also once it has come within reach.
	if (actionDroidStopped(psDroid))
	{
		psDroid->actionPos = {psPatient->pos.x, psPatient->pos.y};
		moveDroidToWithFormation(psDroid, psPatient->pos.x, psPatient->pos.y, FMT_MOVE);
	}
	return true;
}

const STRUCTURE *facilityOf(const BASE_OBJECT *psObj)
{
	return psObj && psObj->type == OBJ_STRUCTURE ? static_cast<const STRUCTURE *>(psObj) : nullptr;
}

// The two kinds of return differ in where the goal is kept: a mobile repairer is the order's
// object, while a facility is the action target.
void updateMoveToRepairPoint(DROID *psDroid)
{
	formationLeaveAny(psDroid);
	if (psDroid->order.rtrType == RTR_TYPE_DROID)
	{
		BASE_OBJECT *psRepairer = psDroid->order.psObj;
		if (psRepairer && psRepairer->type == OBJ_DROID &&
		    actionReachedDroid(psDroid, static_cast<const DROID *>(psRepairer)))
		{
			// The unit may have been mended on the way. Then its body is capped at full strength,
			// the secondary return setting is cleared and it guards the repairer instead of
			// waiting.
			if (psDroid->body >= psDroid->originalBody)
			{
				debug_logWithId(int(psDroid->id), kActionUpdate, "Repair not needed of droid %d", int(psDroid->id));
				psDroid->body = psDroid->originalBody;
				secondarySetState(psDroid, SECORDER_RETURN_TO_LOC, SECONDARY_STATE(0), 0);
				orderDroidObj(psDroid, DORDER_GUARD, psRepairer, ModeImmediate);
			}
			else
			{
				debug_logWithId(int(psDroid->id), kActionUpdate, "Stopping and waiting for repairs %d", int(psDroid->id));
				moveStopDroid(psDroid);
				psDroid->action = DACTION_WAITDURINGREPAIR;
			}
		}
	}
	else if (psDroid->order.rtrType == RTR_TYPE_FACILITY)
	{
		const STRUCTURE *psFacility = facilityOf(psDroid->psActionTarget[0]);
		if (psFacility && actionReachedBuildPos(psDroid, psFacility->pos.x, psFacility->pos.y,
		                                        psFacility->rot.direction, psFacility->pStructureType))
		{
			debug_logWithId(int(psDroid->id), kActionUpdate, "Arrived at repair point - waiting for our turn");
			moveStopDroid(psDroid);
			psDroid->action = DACTION_WAITDURINGREPAIR;
		}
		else if (psFacility && actionDroidStopped(psDroid))
		{
			moveDroidToNoFormation(psDroid, psFacility->pos.x, psFacility->pos.y, FMT_MOVE);
		}
	}
}

// Keeps a waiting unit near its repair point. The action stays the same through all the moves
// below and is ended here only when the point is gone.
void updateWaitDuringRepair(DROID *psDroid)
{
	formationLeaveAny(psDroid);
	BASE_OBJECT *psPoint = psDroid->order.psObj;
	if (psPoint == nullptr)
	{
		psDroid->action = DACTION_NONE;
		return;
	}
	// Corrections are made only from a standstill, so a unit already driving back is not given the
	// same move each tick.
	if (psDroid->order.type != DORDER_RTR || !actionDroidStopped(psDroid))
	{
		return;
	}
	if (psDroid->order.rtrType == RTR_TYPE_DROID && psPoint->type == OBJ_DROID)
	{
		if (actionReachedDroid(psDroid, static_cast<const DROID *>(psPoint)))
		{
			moveStopDroid(psDroid);
		}
		else
		{
			// The repairer can move, so the unit follows it whenever it gets out of reach.
			moveDroidToNoFormation(psDroid, psPoint->pos.x, psPoint->pos.y, FMT_MOVE);
		}
	}
	else if (psDroid->order.rtrType == RTR_TYPE_FACILITY)
	{
		const STRUCTURE *psFacility = facilityOf(psPoint);
		if (psFacility && !actionReachedBuildPos(psDroid, psFacility->pos.x, psFacility->pos.y,
		                                         psFacility->rot.direction, psFacility->pStructureType))
		{
			moveDroidToNoFormation(psDroid, psFacility->pos.x, psFacility->pos.y, FMT_MOVE);
		}
	}
}
} // namespace

// True only if no grounded unit was on the footprint when the call began. A unit that is nudged
// still makes this call return false, so the caller has to ask again on a later tick.
bool actionRemoveDroidsFromBuildPos(unsigned player, Vector2i pos, uint16_t direction, const BASE_STATS *psStats)
{
	ASSERT_OR_RETURN(false, psStats != nullptr, "Bad stat");
	const StructureBounds b = objectStatsBounds(psStats, pos.x, pos.y, direction);
	// The bounds are in tiles and the centre is in world units. A site starting at tile 10 and 3
	// wide has its centre at 10 + 1.5 = 11.5 tiles. Multiplying before halving keeps the half
	// tile.
	const int32_t cx = b.map.x * TILE_UNITS + b.size.x * TILE_UNITS / 2;
	const int32_t cy = b.map.y * TILE_UNITS + b.size.y * TILE_UNITS / 2;
	static std::vector<BASE_OBJECT *> onSite;
	// The circle has to reach the corners of the rectangle, hence half the diagonal, plus one
	// against rounding down. It also takes in units outside the footprint, which the tile test
	// below sorts out.
	const GridList &found =
	    gridObjectsInRadius(cx, cy, uint32_t(iHypotenuse(b.size.x * TILE_UNITS / 2, b.size.y * TILE_UNITS / 2) + 1));
	// The search returns a reference, so the result is copied before the loop moves units. The
	// vector is static to keep its storage between calls.
	onSite.assign(found.begin(), found.end());
	bool free = true;
	for (BASE_OBJECT *psObj : onSite)
	{
		if (psObj->type != OBJ_DROID)
		{
			continue;
		}
		DROID *psDroid = static_cast<DROID *>(psObj);
		const int32_t tx = map_coord(psDroid->pos.x) - b.map.x, ty = map_coord(psDroid->pos.y) - b.map.y;
		if (tx < 0 || ty < 0 || tx >= b.size.x || ty >= b.size.y || psDroid->isFlying() ||
		    psDroid->isFlightBasedTransporter())
		{
			continue;
		}
		// Set before the alliance test, so a unit of another side blocks the site too, though it
		// is not moved.
		free = false;
		if (!alliedTo(player, psDroid->player))
		{
			continue;
		}
		const PROPULSION_STATS *psProp = psDroid->getPropulsionStats();
		// A unit without propulsion stats is treated as wheeled when tiles are tested for
		// blocking.
		const PROPULSION_TYPE propulsion = psProp ? psProp->propulsionType : PROPULSION_TYPE_WHEELED;
		int64_t bestDist = INT64_MAX;
		Vector2i best{};
		bool found2 = false;
		// Walks the footprint enlarged by one tile on each side and skips the inside, which leaves
		// the ring around it. A site of 2 by 1 gives 4 by 3 = 12 tiles, less 2, so 10 candidates.
		for (int32_t y = -1; y <= b.size.y; ++y)
		{
			for (int32_t x = -1; x <= b.size.x; ++x)
			{
				if (y >= 0 && y < b.size.y && x >= 0 && x < b.size.x)
				{
					continue;
				}
				const int32_t mx = b.map.x + x, my = b.map.y + y;
				if (fpathIsTileBlocking(mx, my, propulsion))
				{
					continue;
				}
				const int64_t dx = int64_t(world_coord(mx) + TILE_UNITS / 2) - psDroid->pos.x;
				const int64_t dy = int64_t(world_coord(my) + TILE_UNITS / 2) - psDroid->pos.y;
				// With the strict comparison the first of several equally near tiles wins, so the
				// choice depends only on the scan order.
				if (dx * dx + dy * dy < bestDist)
				{
					bestDist = dx * dx + dy * dy;
					best = {world_coord(mx) + TILE_UNITS / 2, world_coord(my) + TILE_UNITS / 2};
					found2 = true;
				}
			}
		}
		// With every tile of the ring blocked the unit stays where it is and the site remains
		// occupied.
		if (found2)
		{
			const uint16_t dir = directionBetween(psDroid->pos.x, psDroid->pos.y, best.x, best.y);
			// Moves the unit at one tile per second. A tick of 100 gives a tenth of a tile. The
			// product is formed before the division, so that short ticks do not round to nothing
			// too early.
			const int32_t step = int32_t(deltaGameTime * TILE_UNITS / 1000);
			droidPlaceAt(psDroid, psDroid->pos.x + iSineR(dir, step), psDroid->pos.y + iCosineR(dir, step));
		}
	}
	return free;
}

// The branch is chosen by the action held on entry; an action set by a branch takes effect on the
// next call. Only the approach to a patient can return false. An action not listed here trips the
// assertion but still returns true.
bool actionUpdateWork(DROID *psDroid, const bool nonNullWeapon[MAX_WEAPONS])
{
	switch (psDroid->action)
	{
	case DACTION_BUILD:
		updateBuild(psDroid);
		return true;
	case DACTION_MOVETOBUILD:
		updateMoveToBuild(psDroid);
		return true;
	case DACTION_DEMOLISH:
	case DACTION_REPAIR:
	case DACTION_RESTORE:
		updateStructureWork(psDroid);
		return true;
	case DACTION_MOVETODEMOLISH:
	case DACTION_MOVETOREPAIR:
	case DACTION_MOVETORESTORE:
		updateMoveToStructureWork(psDroid);
		return true;
	case DACTION_DROIDREPAIR:
		updateDroidRepair(psDroid, nonNullWeapon);
		return true;
	case DACTION_MOVETODROIDREPAIR:
		return updateMoveToDroidRepair(psDroid);
	case DACTION_MOVETOREPAIRPOINT:
		updateMoveToRepairPoint(psDroid);
		return true;
	case DACTION_WAITDURINGREPAIR:
		updateWaitDuringRepair(psDroid);
		return true;
	case DACTION_OBSERVE:
		actionUpdateObserve(psDroid);
		return true;
	case DACTION_MOVETOOBSERVE:
		actionUpdateMoveToObserve(psDroid);
		return true;
	case DACTION_MOVETOREARM:
	case DACTION_WAITFORREARM:
	case DACTION_MOVETOREARMPOINT:
	case DACTION_WAITDURINGREARM:
	case DACTION_VTOLATTACK:
	case DACTION_CLEARREARMPAD:
		actionUpdateVtol(psDroid, nonNullWeapon);
		return true;
	case DACTION_TRANSPORTOUT:
	case DACTION_TRANSPORTIN:
	case DACTION_TRANSPORTWAITTOFLYIN:
		actionUpdateTransporter(psDroid);
		return true;
	default:
		ASSERT(false, "unknown action");
		return true;
	}
}
