// Starting a unit's action: whether it must first move or turn, or can act at once.
#include "droid/action.h"

#include "droid/ai.h"
#include "droid/combat.h"
#include "droid/droidsteps.h"
#include "droid/move.h"
#include "droid/projectile.h"
#include "droid/secondary.h"
#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/syncdebug.h"
#include "map/lineoffire.h"
#include "map/mapgrid.h"
#include "map/objectgrid.h"
#include "map/visibility.h"
#include "objects/droid.h"
#include "objects/experience.h"
#include "objects/gamerandom.h"
#include "src/objects/multiplaystate.h"
#include "stats/stats.h"
#include "stats/upgrades.h"
#include "structure/electronic.h"
#include "structure/structuredef.h"

#include <algorithm>

namespace
{
// Puts a unit into a new action and supplies the tests that decide how. The actionDroid overloads
// pack their arguments into a DroidActionData for actionDroidBase, which writes the action, its
// position, target and start time, starts any movement and keeps the repair bookkeeping of the
// patient in step. Attacks choose between firing, turning, chasing and pulling back by range and
// by the hold setting. actionSanity drops targets that are dead or, for attacks not explicitly
// ordered, expected to die. The range, reach and visibility tests take the unit as const.
bool cbSensorDroid(const DROID *psDroid)
{
	const SENSOR_STATS *psSensor = psDroid->droidType == DROID_SENSOR ? psDroid->getSensorStats() : nullptr;
	return psSensor && (psSensor->type == VTOL_CB_SENSOR || psSensor->type == INDIRECT_CB_SENSOR);
}

// Squares in 64 bits and caps the result at UINT32_MAX. With dx and dy both 50000 the sum of
// 5000000000 becomes 4294967295, which still exceeds the square of any range up to 65535 instead
// of wrapping to a small distance.
uint32_t distSq2D(const BASE_OBJECT *a, const BASE_OBJECT *b)
{
	const int64_t dx = int64_t(a->pos.x) - b->pos.x;
	const int64_t dy = int64_t(a->pos.y) - b->pos.y;
	return static_cast<uint32_t>(std::min<int64_t>(dx * dx + dy * dy, UINT32_MAX));
}

void reportDeadTarget(const DROID *psDroid, const BASE_OBJECT *psNewTarget, const char *what)
{
	// A dead target is accepted only while died is 1 on both the target and the unit. This merely
	// reports; the caller stores the target either way.
	ASSERT(psNewTarget == nullptr || !psNewTarget->died || (psNewTarget->died == 1 && psDroid->died == 1), "%s", what);
}

// Ends the unit repair an action replaced. A refused action whose fields were already written still does this,
// so that the patient is not left counted as under repair.
void endReplacedRepair(const DROID *psDroid, DROID_ACTION oldAction, BASE_OBJECT *psOldTarget)
{
	if (oldAction == DACTION_DROIDREPAIR && psDroid->action != DACTION_DROIDREPAIR && psOldTarget &&
	    psOldTarget->type == OBJ_DROID)
	{
		droidRepairStopped(static_cast<DROID *>(psOldTarget));
	}
}

// A chase or pull-back move must not travel as a message: every peer starts it from the same tick.
void moveSilently(DROID *psDroid, int32_t x, int32_t y)
{
	// Suppression is switched off again unconditionally, not restored to its earlier state, so
	// this must not run inside a stretch that needs it to stay on.
	suppressMultiMessages(true);
	moveDroidToWithFormation(psDroid, x, y, FMT_MOVE);
	suppressMultiMessages(false);
}

// Picks the opening action for an attack. The checks run from refusal, through units that must
// stay put, to range: in range stops and fires, too close turns or pulls back, and what is left
// chases the target. Each early return leaves the action as set so far.
void startAttack(DROID *psDroid, BASE_OBJECT *psTarget, const WEAPON_STATS *psWeapStats, bool hold)
{
	// Any one of three weapon slots able to hit the target is enough, although range is then
	// judged by slot 0.
	const bool canTarget = weaponCanTarget(psDroid, psTarget, 0) || weaponCanTarget(psDroid, psTarget, 1) ||
	                       weaponCanTarget(psDroid, psTarget, 2);
	// These refusals come before any write, so the unit keeps its previous action and target.
	if (psDroid->asWeaps[0].nStat == 0 || psDroid->isTransporter() || psTarget == psDroid || !canTarget ||
	    (psDroid->isVtol() && vtolEmpty(psDroid) && psDroid->isVtolRearming()))
	{
		return;
	}
	// An electronic weapon has nothing to work on in a structure without valid resistance, and in
	// multiplayer it may not take a transporter. The action is cleared here rather than kept.
	if (electronicDroid(psDroid) &&
	    ((psTarget->type == OBJ_STRUCTURE && !validStructResistance(static_cast<const STRUCTURE *>(psTarget))) ||
	     (bMultiPlayer && psTarget->type == OBJ_DROID && static_cast<const DROID *>(psTarget)->isTransporter())))
	{
		psDroid->action = DACTION_NONE;
		return;
	}
	// Records where the attack began, not where the target stands.
	psDroid->actionPos = {psDroid->pos.x, psDroid->pos.y};
	setDroidActionTarget(psDroid, psTarget, 0);
	const bool inRange = actionInRange(psDroid, psTarget, 0, false);
	const DroidOrderType order = psDroid->order.type;
	// Under these orders a holding unit attacks from where it is, without a range test; a guarding
	// unit qualifies only if it has a commander.
	if (hold && (order == DORDER_NONE || order == DORDER_ATTACKTARGET || order == DORDER_HOLD ||
	             (order == DORDER_GUARD && hasCommander(psDroid)) || order == DORDER_FIRESUPPORT))
	{
		psDroid->action = DACTION_ATTACK;
		return;
	}
	// A unit with a fire support target also attacks without starting a move of its own.
	if (!psDroid->isVtol() && orderStateTarget(psDroid, DORDER_FIRESUPPORT) != nullptr)
	{
		psDroid->action = DACTION_ATTACK;
		return;
	}
	if (!actionInsideMinRange(psDroid, psTarget, psWeapStats))
	{
		// VTOLs are excluded, so even in range they go on to the chase at the end of the function.
		if ((hold || inRange) && !psDroid->isVtol())
		{
			moveStopDroid(psDroid);
			psDroid->action = DACTION_ATTACK;
			return;
		}
	}
	else if (psWeapStats && !proj_Direct(psWeapStats))
	{
		// Too close for an indirect weapon is not a reason to retreat. A rotating mount attacks at
		// once, while a fixed one first turns the whole unit towards the target.
		if (psWeapStats->rotate)
		{
			psDroid->action = DACTION_ATTACK;
		}
		else
		{
			psDroid->action = DACTION_ROTATETOATTACK;
			moveTurnDroidToPoint(psDroid, psTarget->pos.x, psTarget->pos.y);
		}
		return;
	}
	else
	{
		if (!hold)
		{
			int32_t px = 0, py = 0;
			// A direct weapon inside its minimum range needs distance, so the unit heads for a
			// point directly away from the target. A holding unit does not move.
			pullBackPoint(psDroid, psTarget->pos.x, psTarget->pos.y, &px, &py);
			psDroid->action = DACTION_MOVETOATTACK;
			moveSilently(psDroid, px, py);
		}
		return;
	}
	psDroid->action = DACTION_MOVETOATTACK;
	moveSilently(psDroid, psTarget->pos.x, psTarget->pos.y);
}

void startMove(DROID *psDroid, const DroidActionData *psAction)
{
	psDroid->action = psAction->action;
	psDroid->actionPos = {int32_t(psAction->x), int32_t(psAction->y)};
	psDroid->actionStarted = gameTime;
	// The object may be null for a plain move to a position, which clears slot 0.
	setDroidActionTarget(psDroid, psAction->psObj, 0);
	moveDroidToWithFormation(psDroid, int32_t(psAction->x), int32_t(psAction->y), FMT_MOVE);
}

void startDroidRepair(DROID *psDroid, const DroidActionData *psAction, bool hold)
{
	// Assumes the repair can begin on the spot and falls back to a move if the patient is too far.
	// actionDroidBase looks at the final action, so a patient is counted as under repair only when
	// no move was needed.
	psDroid->action = DACTION_DROIDREPAIR;
	psDroid->actionPos = {int32_t(psAction->x), int32_t(psAction->y)};
	psDroid->psActionTarget[0] = psAction->psObj;
	gridObjectMarkChanged(psDroid);
	psDroid->actionPoints = 0;
	psDroid->actionStarted = gameTime;
	// A holding unit without an explicit repair order never drives to its patient.
	if (hold && psDroid->order.type != DORDER_DROIDREPAIR)
	{
		return;
	}
	const int64_t dx = int64_t(psDroid->pos.x) - int64_t(psAction->x);
	const int64_t dy = int64_t(psDroid->pos.y) - int64_t(psAction->y);
	// 65536 is 256 squared, two tiles of 128. At an offset of 200 by 200 the sum is 80000 and the
	// unit moves; at exactly 256 it stays.
	if (dx * dx + dy * dy > 65536)
	{
		psDroid->action = DACTION_MOVETODROIDREPAIR;
		moveDroidToWithFormation(psDroid, int32_t(psAction->x), int32_t(psAction->y), FMT_MOVE);
	}
}
} // namespace

// Hovering and shuffling count as stopped along with inactive, so clearing the action does not
// send them another stop.
bool actionDroidStopped(const DROID *psDroid)
{
	const MOVE_STATUS s = psDroid->sMove.Status;
	return s == MOVEINACTIVE || s == MOVEHOVER || s == MOVESHUFFLE;
}

// Writes the slot and marks the unit as changed in the object grid. Code that writes
// psActionTarget directly has to make the same mark itself, as the repair and observe cases do.
void setDroidActionTarget(DROID *psDroid, BASE_OBJECT *psNewTarget, uint16_t slot)
{
	reportDeadTarget(psDroid, psNewTarget, "setDroidActionTarget: Set dead target");
	psDroid->psActionTarget[slot] = psNewTarget;
	gridObjectMarkChanged(psDroid);
}

// Sets the target of the order, not of the action; psActionTarget is left alone.
void _setDroidTarget(DROID *psDroid, BASE_OBJECT *psNewTarget)
{
	psDroid->order.psObj = psNewTarget;
	ASSERT(psNewTarget == nullptr || !psNewTarget->died, "setDroidTarget: Set dead target");
	reportDeadTarget(psDroid, psNewTarget, "setDroidTarget: Set dead target");
}

// The single entry point behind the actionDroid overloads. It saves the old action and target,
// lets the switch install the new ones, then compares before and after to report repairs that
// ended or began. A case that returns early after writing the action must therefore call
// endReplacedRepair itself.
void actionDroidBase(DROID *psDroid, const DroidActionData *psAction)
{
	// A dead target is turned away before anything on the unit changes.
	if (psAction->psObj != nullptr && isDead(psAction->psObj))
	{
		debug_log(__LINE__, LOG_INFO, __func__, "Droid dead");
		debug_assertFailed(__LINE__, __func__, __FILE__ ":" VX_DEBUG_STRINGIFY(__LINE__),
		                   "psAction->psObj == nullptr || !psAction->psObj->died");
		return;
	}
	// An nStat of 0 means an empty slot, so the weapon stays null for unarmed units.
	const WEAPON_STATS *psWeapStats = psDroid->asWeaps[0].nStat ? psDroid->getWeaponStats(0) : nullptr;
	CHECK_DROID(psDroid);
	const bool hold = secondaryQueryState(psDroid, SECORDER_HALT, ModeImmediate) == SECSTATE_HALT_HOLD;
	psDroid->actionStarted = gameTime;
	syncDebugDroid(psDroid, '-');
	syncLogLine(__func__, "%d does %s", int(psDroid->id), getDroidActionName(psAction->action));
	debug_logWithId(int(psDroid->id), __func__, "base set action to %s (was %s)", getDroidActionName(psAction->action),
	                getDroidActionName(psDroid->action));

	// Both are needed after the switch, which overwrites the fields they are read from.
	const DROID_ACTION oldAction = psDroid->action;
	BASE_OBJECT *psOldTarget = psDroid->psActionTarget[0];
	switch (psAction->action)
	{
	case DACTION_NONE:
		if (!actionDroidStopped(psDroid))
		{
			moveStopDroid(psDroid);
		}
		psDroid->action = DACTION_NONE;
		psDroid->actionPos = {0, 0};
		psDroid->actionStarted = 0;
		psDroid->actionPoints = 0;
		// Slot 0 is cleared even for a unit with no weapons, because repairers, builders and
		// movers keep their target there.
		for (unsigned slot = 0; slot < std::max(psDroid->numWeaps, 1u); ++slot)
		{
			setDroidActionTarget(psDroid, nullptr, uint16_t(slot));
		}
		break;
	case DACTION_MOVE:
	case DACTION_TRANSPORTOUT:
	case DACTION_TRANSPORTIN:
	case DACTION_RETURNTOPOS:
	case DACTION_FIRESUPPORT_RETREAT:
		startMove(psDroid, psAction);
		break;
	case DACTION_BUILD:
		// There is nothing to build without structure stats in the order, so the unit goes idle.
		if (psDroid->order.psStats == nullptr)
		{
			psDroid->action = DACTION_NONE;
			break;
		}
		// Tested before the action is written, so a refused build leaves the old one running.
		ASSERT_OR_RETURN(, psAction->x > 0 && psAction->y > 0, "Bad build order position");
		psDroid->action = DACTION_MOVETOBUILD;
		psDroid->actionPos = {int32_t(psAction->x), int32_t(psAction->y)};
		if (psDroid->pos.x == psDroid->actionPos.x && psDroid->pos.y == psDroid->actionPos.y)
		{
			// Already on the spot: the units on the site are moved off it instead.
			actionRemoveDroidsFromBuildPos(psDroid->player, psDroid->actionPos, psDroid->order.direction,
			                               psDroid->order.psStats);
		}
		else
		{
			moveDroidToNoFormation(psDroid, int32_t(psAction->x), int32_t(psAction->y), FMT_MOVE);
		}
		break;
	case DACTION_ATTACK:
		startAttack(psDroid, psAction->psObj, psWeapStats, hold);
		break;
	case DACTION_FIRESUPPORT:
		psDroid->action = DACTION_FIRESUPPORT;
		// Follows the order's object unless that is a structure; VTOLs and holding units take the
		// action but do not move.
		if (!hold && !psDroid->isVtol() && psDroid->order.psObj && psDroid->order.psObj->type != OBJ_STRUCTURE)
		{
			moveDroidToWithFormation(psDroid, psDroid->order.psObj->pos.x, psDroid->order.psObj->pos.y, FMT_MOVE);
		}
		break;
	case DACTION_SULK:
		psDroid->action = DACTION_SULK;
		// The start time is set in the future. At gameTime 10000 with a draw of 1000 it becomes
		// 12500. The delay comes from the game's generator, so peers must draw it in the same
		// order.
		psDroid->actionStarted = gameTime + 1500 + gameRand(2500);
		break;
	case DACTION_TRANSPORTWAITTOFLYIN:
	case DACTION_WAITDURINGREPAIR:
		psDroid->action = psAction->action;
		break;
	case DACTION_DROIDREPAIR:
		startDroidRepair(psDroid, psAction, hold);
		break;
	case DACTION_WAITFORREPAIR:
		psDroid->action = DACTION_WAITFORREPAIR;
		psDroid->actionStarted = gameTime;
		break;
	case DACTION_DEMOLISH:
	{
		const DroidOrderInfo *order = &psDroid->order;
		// Returning here is harmless to the repair bookkeeping, since the action has not been
		// replaced yet.
		ASSERT_OR_RETURN(, order->type == DORDER_DEMOLISH, "cannot start demolish action without a demolish order");
		psDroid->action = DACTION_MOVETODEMOLISH;
		psDroid->actionPos = {int32_t(psAction->x), int32_t(psAction->y)};
		if (!debugAssert((order->psObj != nullptr) && (order->psObj->type == OBJ_STRUCTURE),
		                 "invalid target for demolish order"))
		{
			endReplacedRepair(psDroid, oldAction, psOldTarget);
			return;
		}
		// The order may have been given without stats, so they are taken from the structure being
		// demolished.
		psDroid->order.psStats = static_cast<STRUCTURE *>(order->psObj)->pStructureType;
		setDroidActionTarget(psDroid, psAction->psObj, 0);
		moveDroidToWithFormation(psDroid, int32_t(psAction->x), int32_t(psAction->y), FMT_MOVE);
		break;
	}
	case DACTION_RESTORE:
	{
		const DroidOrderInfo *order = &psDroid->order;
		ASSERT_OR_RETURN(, order->type == DORDER_RESTORE, "cannot start restore action without a restore order");
		psDroid->actionPos = {int32_t(psAction->x), int32_t(psAction->y)};
		psDroid->action = DACTION_RESTORE;
		if (!debugAssert((order->psObj != nullptr) && (order->psObj->type == OBJ_STRUCTURE),
		                 "invalid target for restore order"))
		{
			endReplacedRepair(psDroid, oldAction, psOldTarget);
			return;
		}
		psDroid->order.psStats = static_cast<STRUCTURE *>(order->psObj)->pStructureType;
		setDroidActionTarget(psDroid, psAction->psObj, 0);
		// The action only becomes the approach once the target has proved to be a structure.
		psDroid->action = DACTION_MOVETORESTORE;
		moveDroidToWithFormation(psDroid, int32_t(psAction->x), int32_t(psAction->y), FMT_MOVE);
		break;
	}
	case DACTION_REPAIR:
		psDroid->action = DACTION_REPAIR;
		psDroid->actionPos = {int32_t(psAction->x), int32_t(psAction->y)};
		psDroid->psActionTarget[0] = psAction->psObj;
		gridObjectMarkChanged(psDroid);
		if (!debugAssert((psDroid->psActionTarget[0] != nullptr) && (psDroid->psActionTarget[0]->type == OBJ_STRUCTURE),
		                 "invalid target for repair order"))
		{
			endReplacedRepair(psDroid, oldAction, psOldTarget);
			return;
		}
		psDroid->order.psStats = static_cast<STRUCTURE *>(psAction->psObj)->pStructureType;
		// A holding unit repairs from where it stands unless repair was its explicit order; others
		// approach first.
		if (!hold || psDroid->order.type == DORDER_REPAIR)
		{
			psDroid->action = DACTION_MOVETOREPAIR;
			moveDroidToWithFormation(psDroid, int32_t(psAction->x), int32_t(psAction->y), FMT_MOVE);
		}
		break;
	case DACTION_OBSERVE:
	{
		psDroid->action = DACTION_OBSERVE;
		psDroid->psActionTarget[0] = psAction->psObj;
		gridObjectMarkChanged(psDroid);
		psDroid->actionPos = {psDroid->pos.x, psDroid->pos.y};
		const bool guard = secondaryQueryState(psDroid, SECORDER_HALT, ModeImmediate) == SECSTATE_HALT_GUARD;
		const DroidOrderType order = psDroid->order.type;
		// Under the guard setting, or with any order other than hold or none, the unit may drive
		// to the target. Otherwise it stays, and the observation stands only if it can already see
		// the target.
		if (guard || (order != DORDER_HOLD && order != DORDER_NONE))
		{
			// Counter-battery sensors observe from where they are, and a holding unit moves only
			// for an explicit observe order.
			if (!cbSensorDroid(psDroid) && (!hold || order == DORDER_OBSERVE))
			{
				psDroid->action = DACTION_MOVETOOBSERVE;
				moveDroidToWithFormation(psDroid, psAction->psObj->pos.x, psAction->psObj->pos.y, FMT_MOVE);
			}
		}
		else if (visibleObject(psDroid, psAction->psObj, false) == 0)
		{
			psDroid->action = DACTION_NONE;
		}
		break;
	}
	case DACTION_MOVETOREARM:
	case DACTION_MOVETOREARMPOINT:
	case DACTION_CLEARREARMPAD:
		actionStartVtolRearm(psDroid, psAction);
		break;
	case DACTION_MOVETOREPAIRPOINT:
		psDroid->action = DACTION_MOVETOREPAIRPOINT;
		psDroid->actionPos = {int32_t(psAction->x), int32_t(psAction->y)};
		psDroid->actionStarted = gameTime;
		setDroidActionTarget(psDroid, psAction->psObj, 0);
		// Moves without a formation, as the build approach does, since the unit has its own exact
		// spot to reach.
		moveDroidToNoFormation(psDroid, int32_t(psAction->x), int32_t(psAction->y), FMT_MOVE);
		break;
	default:
		ASSERT(false, "actionUnitBase: unknown action");
		break;
	}

	endReplacedRepair(psDroid, oldAction, psOldTarget);
	// Only a change into the repair action counts as a start, so a unit already repairing is not
	// counted twice. An approach is not counted either, because its action is
	// DACTION_MOVETODROIDREPAIR at this point.
	if (oldAction != DACTION_DROIDREPAIR && psDroid->action == DACTION_DROIDREPAIR && psAction->psObj &&
	    psAction->psObj->type == OBJ_DROID)
	{
		droidRepairStarted(static_cast<DROID *>(psAction->psObj));
	}
	syncDebugDroid(psDroid, '+');
	CHECK_DROID(psDroid);
}

void actionDroid(DROID *psDroid, DROID_ACTION action)
{
	DroidActionData data;
	data.action = action;
	actionDroidBase(psDroid, &data);
}

void actionDroid(DROID *psDroid, DROID_ACTION action, uint32_t x, uint32_t y)
{
	DroidActionData data;
	data.action = action;
	data.x = x;
	data.y = y;
	actionDroidBase(psDroid, &data);
}

// Takes the position from the object at the time of the call; a null object leaves x and y at
// their defaults.
void actionDroid(DROID *psDroid, DROID_ACTION action, BASE_OBJECT *psObj)
{
	DroidActionData data;
	data.action = action;
	data.psObj = psObj;
	if (psObj)
	{
		data.x = uint32_t(psObj->pos.x);
		data.y = uint32_t(psObj->pos.y);
	}
	actionDroidBase(psDroid, &data);
}

// For actions whose destination differs from the object's own position.
void actionDroid(DROID *psDroid, DROID_ACTION action, BASE_OBJECT *psObj, uint32_t x, uint32_t y)
{
	DroidActionData data;
	data.action = action;
	data.psObj = psObj;
	data.x = x;
	data.y = y;
	actionDroidBase(psDroid, &data);
}

// Clears targets the unit should no longer keep, slot by slot. Losing the target of slot 0
// normally ends the action as well, and a VTOL is then sent on or back to rearm; losing another
// slot's target leaves the action running.
void actionSanity(DROID *psDroid)
{
	// Read once, because slot 0 may reset the unit's action while later slots must still be judged
	// by the one the pass began with.
	const DROID_ACTION action = psDroid->action;
	// An attack that was not ordered explicitly gives up a target others are already sure to kill.
	const bool avoidOverkill =
	    psDroid->order.type != DORDER_ATTACK &&
	    (action == DACTION_ATTACK || action == DACTION_MOVEFIRE || action == DACTION_MOVETOATTACK ||
	     action == DACTION_ROTATETOATTACK || action == DACTION_VTOLATTACK);
	for (unsigned slot = 0; slot < MAX_WEAPONS; ++slot)
	{
		BASE_OBJECT *psTarget = psDroid->psActionTarget[slot];
		if (psTarget == nullptr)
		{
			continue;
		}
		if (avoidOverkill)
		{
			// The bounds test comes first, so stats are fetched only for a valid index; otherwise
			// the weapon counts as indirect.
			const bool direct =
			    psDroid->asWeaps[slot].nStat < asWeaponStats.size() && proj_Direct(psDroid->getWeaponStats(int(slot)));
			if (!aiObjectWillDie(psTarget, direct))
			{
				continue;
			}
		}
		else if (psTarget->died == 0)
		{
			continue;
		}
		syncDebugObject(psTarget, '-');
		// Must run before the slot is cleared, while the patient can still be reached through slot
		// 0.
		if (psDroid->action == DACTION_DROIDREPAIR && psDroid->psActionTarget[0] &&
		    psDroid->psActionTarget[0]->type == OBJ_DROID)
		{
			droidRepairStopped(static_cast<DROID *>(psDroid->psActionTarget[0]));
		}
		psDroid->psActionTarget[slot] = nullptr;
		gridObjectMarkChanged(psDroid);
		// Transport flights and firing on the move survive the loss of a target, since their
		// movement does not depend on it.
		if (slot == 0 && action != DACTION_TRANSPORTOUT && action != DACTION_TRANSPORTIN && action != DACTION_MOVEFIRE)
		{
			psDroid->action = DACTION_NONE;
			if (!psDroid->isVtol())
			{
				continue;
			}
			const DroidOrderType order = psDroid->order.type;
			const bool holdsFire =
			    secondaryQueryState(psDroid, SECORDER_ATTACK_LEVEL, ModeImmediate) == SECSTATE_ALEV_NEVER;
			// A patrolling or circling VTOL flies on to the order's position if it still has
			// ammunition, or if it is told never to attack and so needs none. In other cases it
			// goes to rearm.
			if ((order == DORDER_PATROL || order == DORDER_CIRCLE) && (!vtolEmpty(psDroid) || holdsFire))
			{
				actionDroid(psDroid, DACTION_MOVE, uint32_t(psDroid->order.pos.x), uint32_t(psDroid->order.pos.y));
			}
			else
			{
				moveToRearm(psDroid);
			}
		}
	}
}

// Compares squared distances in 64 bits against the range chosen by the unit's secondary order.
// Both limits are inclusive.
bool actionInRange(const DROID *psDroid, const BASE_OBJECT *psObj, int weaponSlot, bool useLongWithOptimum)
{
	if (psDroid->asWeaps[0].nStat == 0)
	{
		return false;
	}
	ASSERT_OR_RETURN(false, psDroid->asWeaps[weaponSlot].nStat < asWeaponStats.size(),
	                 "Invalid range referenced for numWeaponStats, %d > %zu", int(psDroid->asWeaps[weaponSlot].nStat),
	                 asWeaponStats.size());
	const WEAPON_STATS *psStats = psDroid->getWeaponStats(weaponSlot);
	const uint32_t d2 = distSq2D(psDroid, psObj);
	const int64_t longRange = proj_GetLongRange(*psStats, psDroid->player);
	const int64_t shortRange = proj_GetShortRange(*psStats, psDroid->player);
	const int64_t minRange = proj_GetMinRange(*psStats, psDroid->player);
	// Long range also remains in force if the order bits match no known setting.
	int64_t range = longRange;
	switch (psDroid->secondaryOrder & 0x3)
	{
	case SECSTATE_RANGE_SHORT:
		range = shortRange;
		break;
	case SECSTATE_RANGE_LONG:
		range = longRange;
		break;
	case SECSTATE_RANGE_OPTIMUM:
		// Optimum takes the range with the better hit chance; a tie goes to long range, and the
		// caller can force long.
		range =
		    useLongWithOptimum || weaponLongHit(psStats, psDroid->player) >= weaponShortHit(psStats, psDroid->player)
		        ? longRange
		        : shortRange;
		break;
	default:
		ASSERT(false, "unknown attack range order");
		break;
	}
	// The minimum range binds direct weapons only. An indirect weapon counts as in range even when
	// too close, so callers that care must also ask actionInsideMinRange.
	return int64_t(d2) <= range * range && (int64_t(d2) >= minRange * minRange || !proj_Direct(psStats));
}

// Unlike actionInRange this applies to indirect weapons too. The limit is inclusive, so with a
// minimum range of 0 a target at the very same point still counts as inside. Null stats stand for
// the weapon in slot 0.
bool actionInsideMinRange(const DROID *psDroid, const BASE_OBJECT *psObj, const WEAPON_STATS *psStats)
{
	if (psDroid->asWeaps[0].nStat == 0)
	{
		return false;
	}
	if (psStats == nullptr)
	{
		psStats = psDroid->getWeaponStats(0);
	}
	const int64_t minRange = proj_GetMinRange(*psStats, psDroid->player);
	return int64_t(distSq2D(psDroid, psObj)) <= minRange * minRange;
}

// Compares tiles, not distance: the same tile or one of its eight neighbours. Positions 0 and 255
// lie in tiles 0 and 1 and count as reached, while 0 and 256 do not.
bool actionReachedDroid(const DROID *psDroid, const DROID *psOther)
{
	ASSERT_OR_RETURN(false, psDroid != nullptr && psOther != nullptr, "Bad droids");
	const int32_t dx = (psDroid->pos.x >> 7) - (psOther->pos.x >> 7);
	const int32_t dy = (psDroid->pos.y >> 7) - (psOther->pos.y >> 7);
	return std::abs(dx) <= 1 && std::abs(dy) <= 1;
}

bool actionReachedBuildPos(const DROID *psDroid, int32_t x, int32_t y, uint16_t direction, const BASE_STATS *psStats)
{
	ASSERT_OR_RETURN(false, psDroid != nullptr && psStats != nullptr, "Bad stat or droid");
	const StructureBounds b = objectStatsBounds(psStats, x, y, direction);
	const int32_t dx = (psDroid->pos.x >> 7) - b.map.x;
	const int32_t dy = (psDroid->pos.y >> 7) - b.map.y;
	// The site itself plus a border of one tile. For a site starting at tile 10 with size 2, tiles
	// 9 to 12 pass.
	return dx >= -1 && dx <= b.size.x && dy >= -1 && dy <= b.size.y;
}

// Finds a point about ten tiles away from (tx, ty), on the far side of the object. The direction
// is scaled to 128 before the division to keep precision: an offset of 300 by 400 has length 500
// and gives 76 by 102, so a step of 760 by 1020. The result is clamped inside the map, and the
// inner max keeps the upper bound from falling below the lower one, which std::clamp requires.
void pullBackPoint(const BASE_OBJECT *psObj, int32_t tx, int32_t ty, int32_t *px, int32_t *py)
{
	const int32_t vx = psObj->pos.x - tx;
	const int32_t vy = psObj->pos.y - ty;
	const int32_t len = iHypotenuse(vx, vy);
	// With both at the same point there is no direction, so a fixed diagonal step avoids dividing
	// by zero.
	const int32_t stepX = len == 0 ? 1280 : (vx * 128 / len) * 10;
	const int32_t stepY = len == 0 ? 1280 : (vy * 128 / len) * 10;
	*px = std::clamp(psObj->pos.x + stepX, 1, std::max(mapWidth * 128 - 1, 1));
	*py = std::clamp(psObj->pos.y + stepY, 1, std::max(mapHeight * 128 - 1, 1));
}

// An ECM range, when there is one, takes precedence over the sensor range. Objects other than
// units and structures have none and give 0.
int32_t objSensorRange(const BASE_OBJECT *psObj)
{
	if (psObj->type == OBJ_DROID)
	{
		auto psDroid = static_cast<const DROID *>(psObj);
		const ECM_STATS *psEcm = psDroid->getECMStats();
		const int32_t ecm = psEcm ? int32_t(ecmRange(psEcm, psDroid->player)) : 0;
		if (ecm > 0)
		{
			return ecm;
		}
		const SENSOR_STATS *psSensor = psDroid->getSensorStats();
		return psSensor ? int32_t(sensorRange(psSensor, psDroid->player)) : 0;
	}
	if (psObj->type == OBJ_STRUCTURE)
	{
		auto psStats = static_cast<const STRUCTURE *>(psObj)->pStructureType;
		if (psStats == nullptr)
		{
			return 0;
		}
		const int32_t ecm = psStats->pECM ? int32_t(ecmRange(psStats->pECM, psObj->player)) : 0;
		if (ecm != 0)
		{
			return ecm;
		}
		return psStats->pSensor ? int32_t(sensorRange(psStats->pSensor, psObj->player)) : 0;
	}
	return 0;
}

bool actionVisibleTarget(const DROID *psDroid, const BASE_OBJECT *psTarget, int weaponSlot)
{
	ASSERT_OR_RETURN(false, psTarget != nullptr, "Target is NULL");
	ASSERT_OR_RETURN(false, psDroid->player < MAX_PLAYERS, "psDroid->player (%hhu) must be < MAX_PLAYERS",
	                 psDroid->player);
	// What the unit's player cannot see at all is rejected before the costlier tests.
	if (psTarget->visible[psDroid->player] == 0)
	{
		return false;
	}
	// Unarmed units and VTOLs need only some visibility, with no check of the line of fire.
	if (psDroid->numWeaps == 0 || psDroid->isVtol())
	{
		return visibleObject(psDroid, psTarget, false) != 0;
	}
	// Other units need visibility above 127 of their own, unless on fire support, where the
	// player's sight of the target suffices. Either way the weapon must have a line of fire.
	if (psDroid->order.type == DORDER_FIRESUPPORT || visibleObject(psDroid, psTarget, false) > 127)
	{
		return lineOfFire(psDroid, psTarget, weaponSlot, true);
	}
	return false;
}
