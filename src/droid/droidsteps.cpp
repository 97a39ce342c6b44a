// The per-tick order update: ending finished orders, starting queued ones, keeping guard posts.
#include "droid/droidsteps.h"

#include "droid/action.h"
#include "droid/ai.h"
#include "droid/move.h"
#include "droid/order.h"
#include "droid/orderlist.h"
#include "droid/repair.h"
#include "droid/secondary.h"
#include "droid/transport.h"
#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/framework/trig.h"
#include "lib/netplay/syncdebug.h"
#include "map/formation.h"
#include "map/mapgrid.h"
#include "objects/droid.h"
#include "objects/droidlife.h"
#include "objects/droidwork.h"
#include "objects/experience.h"
#include "objects/group.h"
#include "src/objects/multiplaystate.h"
#include "structure/linebuild.h"
#include "structure/structuredef.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include "objects/viewnotify.h"

namespace
{
// Resets the whole order, target, positions and stats included, but leaves the running action
// alone; a caller that also wants the unit to stop must call actionDroid itself.
void orderDone(DROID *psDroid)
{
	psDroid->order = DroidOrderInfo();
}

// The type check has to come before the cast, since an order's stats need not describe a
// structure. Null stats count as not demolishing.
bool isDemolishStats(const BASE_STATS *psStats)
{
	return psStats && psStats->hasType(STAT_STRUCTURE) &&
	       static_cast<const STRUCTURE_STATS *>(psStats)->type == REF_DEMOLISH;
}

// Compares squares in 64 bits, so large map distances can't overflow. The edge counts as inside:
// 384 units away with radius 384 gives 147456 <= 147456. The sign of the radius is lost by
// squaring, so a caller using a negative radius as a marker must test for it first, as updateGuard
// does.
bool withinSq(Vector2i a, Vector2i b, int64_t radius)
{
	const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
	return dx * dx + dy * dy <= radius * radius;
}

// Looks for something to do for a unit without an order, or one told to hold. The first match
// wins: a queued order, then guarding its commander, then help work nearby, then guarding the spot
// it stands on.
void updateNone(DROID *psDroid)
{
	if (orderDroidList(psDroid))
	{
		return;
	}
	// A held unit stays where it is even when it has a commander.
	if (hasCommander(psDroid) && psDroid->order.type != DORDER_HOLD && !isDemolishStats(psDroid->order.psStats))
	{
		orderDroidObj(psDroid, DORDER_GUARD, psDroid->psGroup->psCommander, ModeImmediate);
		return;
	}
	// Outside multiplayer an idle transporter gets neither help work nor a guard post.
	if (psDroid->isTransporter() && !bMultiPlayer)
	{
		return;
	}
	if (tryStartHelpAction(psDroid))
	{
		return;
	}
	// Tested for DORDER_NONE again because DORDER_HOLD shares this handler and must not turn into
	// a guard order. Once given, the guard order is run by updateGuard from the next tick on.
	if (psDroid->order.type == DORDER_NONE && !isDemolishStats(psDroid->order.psStats) && !psDroid->isVtol() &&
	    haltState(psDroid) == SECSTATE_HALT_GUARD)
	{
		orderDroidLoc(psDroid, DORDER_GUARD, psDroid->pos.x, psDroid->pos.y, ModeImmediate);
	}
}

// Moves an attack order on by one step, depending on the action the unit is in: sight of the
// target switches between driving and attacking, a wall can take the target's place, and an idle
// unit starts the attack again or gives up.
void updateAttackOrder(DROID *psDroid)
{
	BASE_OBJECT *psTarget = psDroid->order.psObj;
	// A target taken off the map (aboard a transporter) ends the attack as a destroyed one does: the action update
	// drops such a target at once, and an order that went on would start the attack and a new route every tick.
	if (psTarget == nullptr || psTarget->died != 0)
	{
		if (psDroid->isVtol())
		{
			// Queued orders come before rearming; only a VTOL with an empty queue flies back.
			if (!orderDroidList(psDroid))
			{
				// The order is cleared before moveToRearm, so that the reset can't wipe out
				// anything that call sets.
				orderDone(psDroid);
				moveToRearm(psDroid);
			}
			return;
		}
		orderDone(psDroid);
		actionDroid(psDroid, DACTION_NONE);
		return;
	}
	const DROID_ACTION action = psDroid->action;
	// A ground unit on its way breaks off the drive as soon as weapon 0 sees the target.
	if ((action == DACTION_MOVE || action == DACTION_MOVEFIRE) && !psDroid->isVtol() &&
	    actionVisibleTarget(psDroid, psTarget, 0))
	{
		actionDroid(psDroid, DACTION_ATTACK, psTarget);
		return;
	}
	// The reverse case: the target went out of sight during the approach, so the unit drives to
	// where it stands now. The branch above turns this back into an attack when it comes into
	// view. A unit told to hold its ground doesn't follow.
	if (action == DACTION_MOVETOATTACK && !psDroid->isVtol() && !actionVisibleTarget(psDroid, psTarget, 0) &&
	    haltState(psDroid) != SECSTATE_HALT_HOLD)
	{
		actionDroid(psDroid, DACTION_MOVE, uint32_t(psTarget->pos.x), uint32_t(psTarget->pos.y));
		return;
	}
	// Runs only while the action still aims at the ordered target. Once the unit shoots at a wall
	// the two differ, so the wall search isn't repeated against the wall itself.
	if (!psDroid->isVtol() && psTarget == psDroid->psActionTarget[0] && actionInRange(psDroid, psTarget, 0, true))
	{
		// An enemy wall in the way of a direct shot becomes the target.
		const WEAPON_STATS *psMain = psDroid->numWeaps > 0 ? psDroid->getWeaponStats(0) : nullptr;
		STRUCTURE *psWall = aiBlockingWall(psDroid, psTarget, psMain);
		// The slot test must stay ahead of the table lookup: a wall whose player number lies
		// outside the slots would index past the alliances table. Such a wall counts as an
		// enemy's.
		if (psWall && psWall->player != psDroid->player &&
		    (psWall->player >= MAX_PLAYER_SLOTS || alliances[psDroid->player][psWall->player] != ALLIANCE_FORMED))
		{
			// Only the action changes its target. The order keeps the original one, so the attack
			// on it can resume when the unit falls idle.
			actionDroid(psDroid, DACTION_ATTACK, psWall);
			return;
		}
	}
	if (action == DACTION_CLEARREARMPAD || action == DACTION_NONE)
	{
		// A holding unit may not drive into range, so the order ends here instead of waiting for a
		// target it can't reach.
		if (haltState(psDroid) == SECSTATE_HALT_HOLD && !actionInRange(psDroid, psTarget, 0, true))
		{
			orderDone(psDroid);
		}
		else if (!psDroid->isVtol() || allVtolsRearmed(psDroid))
		{
			// A VTOL gets here only when allVtolsRearmed agrees; until then the order stays and is
			// tried again next tick.
			actionDroid(psDroid, DACTION_ATTACK, psTarget);
		}
	}
}

SECONDARY_STATE attackLevel(const DROID *psDroid)
{
	return secondaryQueryState(psDroid, SECORDER_ATTACK_LEVEL, ModeImmediate);
}

// Includes approaching and turning towards a target, so the distance limits of scouting,
// patrolling and circling units hold for the chase as well as for the firing.
bool isAttackTypeAction(DROID_ACTION action)
{
	return action == DACTION_ATTACK || action == DACTION_OBSERVE || action == DACTION_MOVETOATTACK ||
	       action == DACTION_ROTATETOATTACK || action == DACTION_MOVETOOBSERVE || action == DACTION_VTOLATTACK;
}

// The ends may come in either order. With a = 5000 and b = 2000 the band runs from 976 to 6024.
bool inBand(int64_t u, int64_t a, int64_t b)
{
	return u >= std::min(a, b) - 1024 && u <= std::max(a, b) + 1024;
}

// Whether a patrolling VTOL is within 1024 units of its patrol line, measured along the line's longer axis.
bool nearPatrolLine(const DROID *psDroid)
{
	// The two points must differ, or the slopes below would divide by zero; updateScoutOrPatrol
	// skips the call when they are equal.
	const int64_t x1 = psDroid->order.pos.x, y1 = psDroid->order.pos.y;
	const int64_t x2 = psDroid->order.pos2.x, y2 = psDroid->order.pos2.y;
	const int64_t dx = x1 - x2, dy = y1 - y2, ux = psDroid->pos.x, uy = psDroid->pos.y;
	// Takes the line's y at the unit's x and compares it with the unit's y. On a line from (0, 0)
	// to (4096, 2048), a unit at x = 2048 is measured against y = 1024, so any y from 0 to 2048
	// passes.
	const auto horizontal = [&] { return inBand(ux, x1, x2) && std::abs(y1 + (ux - x1) * dy / dx - uy) <= 1024; };
	const auto vertical = [&] { return inBand(uy, y1, y2) && std::abs(x1 + (uy - y1) * dx / dy - ux) <= 1024; };
	// Dividing by the longer extent keeps the divisor from being zero and the slope at most one.
	if (std::abs(dx) > std::abs(dy))
	{
		return horizontal();
	}
	if (std::abs(dx) < std::abs(dy))
	{
		return vertical();
	}
	// On an exact diagonal both forms work; the x band decides which is used.
	return inBand(ux, x1, x2) ? horizontal() : vertical();
}

// Whether a unit attacks or observes a target it comes across; a circling one observes with any sensor, a scouting
// or patrolling one not with a counter-battery sensor.
bool engagesTargets(const DROID *psDroid, bool anySensorObserves)
{
	switch (psDroid->droidType)
	{
	case DROID_WEAPON:
	case DROID_PERSON:
	case DROID_CYBORG:
	case DROID_COMMAND:
	case DROID_CYB_SUPER:
		return true;
	case DROID_SENSOR:
		return anySensorObserves || !droidIsCBSensor(psDroid);
	default:
		return false;
	}
}

// What a scouting, patrolling or circling unit does about a target it came across: attack or observe it, or, for
// any other unit, stop.
void engageFound(DROID *psDroid, BASE_OBJECT *psTarget, bool anySensorObserves)
{
	// updateScoutOrPatrol has already made this test with the same flag before it looks for a
	// target, so the stop is reached only by circling units.
	if (!engagesTargets(psDroid, anySensorObserves))
	{
		actionDroid(psDroid, DACTION_NONE);
	}
	else if (psDroid->droidType == DROID_SENSOR)
	{
		actionDroid(psDroid, DACTION_OBSERVE, psTarget);
	}
	else
	{
		actionDroid(psDroid, DACTION_ATTACK, psTarget);
	}
}

bool isHelperKind(const DROID *psDroid)
{
	const DROID_TYPE t = psDroid->droidType;
	return t == DROID_CONSTRUCT || t == DROID_REPAIR || t == DROID_CYB_CONSTRUCT || t == DROID_CYB_REPAIR;
}

// Gives null unless the unit may always attack; the level is tested first, which spares the search
// otherwise. A negative result from aiBestNearestTarget means nothing was found within 640 units.
BASE_OBJECT *targetNearby(DROID *psDroid)
{
	BASE_OBJECT *psTarget = nullptr;
	if (attackLevel(psDroid) == SECSTATE_ALEV_ALWAYS && aiBestNearestTarget(psDroid, &psTarget, 0, 640) >= 0)
	{
		return psTarget;
	}
	return nullptr;
}

// VTOLs that never fire need no ammunition, so the callers don't send them to rearm for an empty
// or partly used load.
bool holdsFire(const DROID *psDroid)
{
	return attackLevel(psDroid) == SECSTATE_ALEV_NEVER;
}

// Works in two passes: a travelling unit first looks for a target or help work, then the action
// that results decides what follows. A scout ends its order at the goal, while a patrol turns
// round there.
void updateScoutOrPatrol(DROID *psDroid)
{
	const bool patrol = psDroid->order.type == DORDER_PATROL;
	const bool vtol = psDroid->isVtol();
	const DROID_ACTION before = psDroid->action;
	// An idle VTOL searches too, since it may be between two legs.
	if (before == DACTION_MOVE || before == DACTION_MOVEFIRE || (vtol && before == DACTION_NONE))
	{
		// Only a VTOL patrolling between two different points has to be near its line before it
		// looks for targets; for everything else this is true.
		const bool nearLine = !(vtol && patrol && psDroid->order.pos != psDroid->order.pos2) || nearPatrolLine(psDroid);
		if (nearLine)
		{
			if (isHelperKind(psDroid))
			{
				tryStartHelpAction(psDroid);
			}
			else if (!engagesTargets(psDroid, false))
			{
				// A unit that can neither attack nor observe stops on every step of the way; the step below sends
				// it on at once, and it ends its leg as soon as it is near the leg's end.
				actionDroid(psDroid, DACTION_NONE);
			}
			else if (BASE_OBJECT *psTarget = targetNearby(psDroid))
			{
				engageFound(psDroid, psTarget, false);
			}
		}
	}
	// Read again, because the search above may have replaced the action. The copy in before would
	// miss an attack that has just started or a stop that has just been made.
	const DROID_ACTION action = psDroid->action;
	const Vector2i here{psDroid->pos.x, psDroid->pos.y};
	if (isAttackTypeAction(action))
	{
		// Unless set to pursue, a unit that strays more than 1280 units from actionPos during an
		// attack goes back there.
		if (haltState(psDroid) != SECSTATE_HALT_PURSUE && !withinSq(here, psDroid->actionPos, 1280))
		{
			actionDroid(psDroid, DACTION_RETURNTOPOS, uint32_t(psDroid->actionPos.x), uint32_t(psDroid->actionPos.y));
		}
	}
	else if (action == DACTION_NONE)
	{
		const int64_t dx = int64_t(here.x) - psDroid->order.pos.x, dy = int64_t(here.y) - psDroid->order.pos.y;
		// The limit is 1024 squared less one, so a unit exactly 1024 units away still drives on
		// (1048576 > 1048575) and the leg ends below that distance.
		if (dx * dx + dy * dy > 1048575)
		{
			actionDroid(psDroid, DACTION_MOVE, uint32_t(psDroid->order.pos.x), uint32_t(psDroid->order.pos.y));
		}
		else if (!patrol)
		{
			orderDone(psDroid);
		}
		else if (orderDroidList(psDroid))
		{
			return;
		}
		else if (vtol && !vtolFull(psDroid) && !holdsFire(psDroid))
		{
			moveToRearm(psDroid);
		}
		else
		{
			// order.pos is the end being headed for and order.pos2 the one to return to, so
			// swapping them is all that turning round takes.
			std::swap(psDroid->order.pos, psDroid->order.pos2);
			actionDroid(psDroid, DACTION_MOVE, uint32_t(psDroid->order.pos.x), uint32_t(psDroid->order.pos.y));
		}
	}
	// Checked whatever the action is, so a VTOL that runs empty in the middle of a leg or an
	// attack leaves as well.
	if (patrol && vtol && vtolEmpty(psDroid) && !holdsFire(psDroid))
	{
		moveToRearm(psDroid);
	}
}

// The next point of the circle of 1500 units around the centre, 30 degrees on from the unit; the centre itself
// when no point of the circle lies on the map.
Vector2i nextCirclePoint(const DROID *psDroid)
{
	const Vector2i c = psDroid->order.pos;
	// A full turn is 65536, so 5461 is 30 degrees, and the 16-bit cast wraps results below zero. A
	// unit at angle 16384 aims for 10923, about 60 degrees, which is roughly 1299 units in x and
	// 750 in y from the centre.
	uint16_t a = uint16_t(iArcTan2(psDroid->pos.x - c.x, psDroid->pos.y - c.y) - 5461);
	// Goes on in steps of about 10 degrees (1820) until a point lies on the map; 36 steps cover
	// nearly the whole circle.
	for (int step = 0; step < 36; ++step, a = uint16_t(a - 1820))
	{
		// Sine goes with x and cosine with y, to match the argument order of iArcTan2 above.
		const int32_t x = c.x + iSineR(a, 1500), y = c.y + iCosineR(a, 1500);
		if (x >= 0 && y >= 0 && x < world_coord(mapWidth) && y < world_coord(mapHeight))
		{
			return {x, y};
		}
	}
	return c;
}

// Keeps the unit going round order.pos by giving it one short move after another, with breaks for
// targets, queued orders and rearming.
void updateCircle(DROID *psDroid)
{
	if (psDroid->action == DACTION_MOVE)
	{
		if (BASE_OBJECT *psTarget = targetNearby(psDroid))
		{
			engageFound(psDroid, psTarget, true);
			return;
		}
	}
	const Vector2i here{psDroid->pos.x, psDroid->pos.y};
	// The distance is measured from actionPos, but the way back leads to the centre of the circle.
	if (isAttackTypeAction(psDroid->action) && haltState(psDroid) != SECSTATE_HALT_PURSUE &&
	    !withinSq(here, psDroid->actionPos, 2000))
	{
		actionDroid(psDroid, DACTION_RETURNTOPOS, uint32_t(psDroid->order.pos.x), uint32_t(psDroid->order.pos.y));
	}
	// Reads the action afresh: after a return was ordered just above it isn't DACTION_NONE, so no
	// circle point overrides the return.
	bool choosePoint = psDroid->action == DACTION_NONE;
	if (psDroid->action == DACTION_MOVE)
	{
		// The queue is looked at while the unit is under way, since a circle has no end at which
		// to do it.
		if (orderDroidList(psDroid))
		{
			return;
		}
		// The next point is chosen 512 units before the current one is reached, so the unit keeps
		// moving instead of halting at each point.
		choosePoint = withinSq(here, psDroid->actionPos, 512);
	}
	if (choosePoint)
	{
		const Vector2i point = nextCirclePoint(psDroid);
		actionDroid(psDroid, DACTION_MOVE, uint32_t(point.x), uint32_t(point.y));
	}
	if (psDroid->isVtol() && vtolEmpty(psDroid) && !holdsFire(psDroid))
	{
		moveToRearm(psDroid);
	}
}

// The target the sensor passes on: a structure's first weapon target, an observing sensor unit's or an attacking
// commander's first action target.
BASE_OBJECT *sensorTarget(const BASE_OBJECT *psSensor)
{
	if (psSensor->type == OBJ_STRUCTURE)
	{
		return static_cast<const STRUCTURE *>(psSensor)->psTarget[0];
	}
	if (psSensor->type != OBJ_DROID)
	{
		return nullptr;
	}
	const DROID *psSensorDroid = static_cast<const DROID *>(psSensor);
	// Other actions use the same target slot for other objects, such as the one a rearming VTOL is
	// bound for, so only these two make it a target to fire at.
	if (psSensorDroid->action == DACTION_OBSERVE ||
	    (psSensorDroid->droidType == DROID_COMMAND && psSensorDroid->action == DACTION_ATTACK))
	{
		return psSensorDroid->psActionTarget[0];
	}
	return nullptr;
}

// Attacks whatever the sensor currently has as its target, and otherwise stays with the sensor.
// The order itself lasts until the sensor is gone, so every attack is given as an action under it.
void updateFireSupportOrder(DROID *psDroid)
{
	BASE_OBJECT *psSensor = psDroid->order.psObj;
	const bool vtol = psDroid->isVtol();
	if (psSensor == nullptr)
	{
		orderDone(psDroid);
		if (vtol)
		{
			moveToRearm(psDroid);
		}
		else
		{
			actionDroid(psDroid, DACTION_NONE);
		}
		return;
	}
	// Comes before the target check, so that a VTOL without ammunition or damaged down to its
	// repair setting isn't sent into another attack. The order stays in place.
	if (vtol && (vtolEmpty(psDroid) ||
	             repairLevelReached(psDroid, secondaryQueryState(psDroid, SECORDER_REPAIR_LEVEL, ModeImmediate))))
	{
		moveToRearm(psDroid);
		return;
	}
	BASE_OBJECT *psTarget = sensorTarget(psSensor);
	// Not one taken off the map either: the attack would be dropped again in the same tick (see the attack order).
	if (psTarget != nullptr && psTarget->died == 0 && anyWeaponCanTarget(psDroid, psTarget))
	{
		// A VTOL being rearmed is left to finish, and an attack already running on this target
		// isn't started again, which would reset it every tick.
		if ((vtol && (psDroid->action == DACTION_WAITDURINGREARM || vtolEmpty(psDroid))) ||
		    (psDroid->isAttacking() && psDroid->psActionTarget[0] == psTarget))
		{
			return;
		}
		actionDroid(psDroid, DACTION_ATTACK, psTarget);
		return;
	}
	const DROID_ACTION action = psDroid->action;
	// Without a target an idle VTOL joins the sensor, and one still busy with something else, such
	// as an attack whose target is gone, is sent back to rearm.
	if (vtol)
	{
		if (action == DACTION_NONE)
		{
			actionDroid(psDroid, DACTION_FIRESUPPORT, psSensor);
		}
		else if (action != DACTION_FIRESUPPORT)
		{
			moveToRearm(psDroid);
		}
	}
	else if (action != DACTION_FIRESUPPORT && action != DACTION_FIRESUPPORT_RETREAT)
	{
		actionDroid(psDroid, DACTION_FIRESUPPORT, psSensor);
	}
}

// When the pad of the order or of the action is lost, the search starts afresh; when the action
// has ended, the order ends too. The order may have been made by orderUpdateDroid for a VTOL found
// rearming without one.
void updateRearmOrder(DROID *psDroid)
{
	if (psDroid->order.psObj == nullptr || psDroid->psActionTarget[0] == nullptr)
	{
		orderDone(psDroid);
		moveToRearm(psDroid);
	}
	else if (psDroid->action == DACTION_NONE)
	{
		orderDone(psDroid);
	}
}

// Builds a line one site at a time. It acts only when the unit is idle or its build action has no
// structure left to work on.
void updateLineBuild(DROID *psDroid)
{
	if (!(psDroid->action == DACTION_NONE || (psDroid->action == DACTION_BUILD && psDroid->order.psObj == nullptr)))
	{
		return;
	}
	const BASE_STATS *psStats = psDroid->order.psStats;
	const STRUCTURE_STATS *psStructStats =
	    psStats && psStats->hasType(STAT_STRUCTURE) ? static_cast<const STRUCTURE_STATS *>(psStats) : nullptr;
	// The line is planned anew from order.pos each time. As order.pos moves to the plan's second
	// site at every step, the remaining line gets shorter until one site or none is left, which
	// ends the order.
	const LineBuildPlan line =
	    calcLineBuildForStats(psStructStats, psDroid->order.direction, psDroid->order.pos, psDroid->order.pos2);
	if (line.count <= 1)
	{
		orderDone(psDroid);
		return;
	}
	psDroid->order.pos = line[1];
	// The structure of the previous site must not stay on as the target of the new one.
	psDroid->order.psObj = nullptr;
	actionDroid(psDroid, DACTION_BUILD, uint32_t(psDroid->order.pos.x), uint32_t(psDroid->order.pos.y));
}

// A led unit joins its commander's attack and keeps guarding the commander.
void followCommander(DROID *psDroid)
{
	// Follows the group pointer without a check; updateGuard calls this only after hasCommander.
	DROID *psCommander = psDroid->psGroup->psCommander;
	BASE_OBJECT *psTarget = psCommander->psActionTarget[0];
	// Not a target taken off the map either (aboard a transporter): the unit alive on the map would be given an
	// attack on it, which the action target's check reports as a dead target, and the action update drops it again.
	if (psCommander->action == DACTION_ATTACK && psTarget != nullptr && psTarget->died == 0 &&
	    psDroid->action != DACTION_MOVE &&
	    !((psDroid->action == DACTION_ATTACK || psDroid->action == DACTION_MOVETOATTACK) &&
	      psDroid->psActionTarget[0] == psTarget))
	{
		actionDroid(psDroid, DACTION_ATTACK, psTarget);
	}
	// Given only when something differs, so a guard order that already fits isn't issued again
	// every tick.
	if (psDroid->order.type != DORDER_GUARD || psDroid->order.psObj != psCommander)
	{
		orderDroidObj(psDroid, DORDER_GUARD, psCommander, ModeImmediate);
	}
}

// Picks how far the unit may stray from what it guards by its kind and by what it is doing, then
// brings it back if needed, lets it join its commander's attack and looks for help work.
void updateGuard(DROID *psDroid)
{
	if (orderDroidList(psDroid))
	{
		return;
	}
	const DROID_ACTION action = psDroid->action;
	const bool guardsCommander = psDroid->order.psObj && psDroid->order.psObj->type == OBJ_DROID &&
	                             static_cast<DROID *>(psDroid->order.psObj)->droidType == DROID_COMMAND;
	int32_t radius;
	if (action == DACTION_NONE || action == DACTION_MOVE || action == DACTION_MOVEFIRE)
	{
		// Idle or driving units are held closer than busy ones: a repair unit gets 384 units here
		// but 640 while it works, a commander's follower 640 here and 1024 in a fight.
		radius = isRepairKind(psDroid->droidType) ? 384 : guardsCommander ? 640 : 384;
	}
	else if (psDroid->isConstructionDroid())
	{
		radius = 1024;
	}
	else if (isRepairKind(psDroid->droidType))
	{
		radius = 640;
	}
	else if (psDroid->isTransporter() || psDroid->isVtolRearming())
	{
		// Marks that the unit isn't called back at all, so that loading or rearming isn't broken
		// off. It needs the test below, since withinSq would take -1 for a radius of 1.
		radius = -1;
	}
	else
	{
		radius = guardsCommander ? 1024 : 384;
	}
	if (radius >= 0)
	{
		orderKeepGuardPosition(psDroid, radius);
	}
	if (hasCommander(psDroid) && psDroid->numWeaps > 0)
	{
		followCommander(psDroid);
	}
	tryStartHelpAction(psDroid);
}

// An idle unit has arrived or can't go on. The secondary setting is cleared along with the order,
// or it would still ask for a return that is over.
void updateRtb(DROID *psDroid)
{
	if (psDroid->action == DACTION_NONE)
	{
		orderDone(psDroid);
		secondarySetState(psDroid, SECORDER_RETURN_TO_LOC, SECONDARY_STATE(0), 0);
	}
}

// Squared distances (about two tiles) beyond which a unit waiting for repair gives up its repair point.
constexpr int64_t RTR_GIVE_UP_SQUARED = 65535;
// Both limits are compared with >. At exactly 256 units (65536) an idle unit gives up its point,
// while one already waiting stays.
constexpr int64_t RTR_WAIT_GIVE_UP_SQUARED = 65536;

int64_t distanceSquared(Vector2i a, Vector2i b)
{
	const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
	return dx * dx + dy * dy;
}

// Sends a damaged unit to its repair point and keeps it waiting there. Giving up means clearing
// order.psObj: the next tick finds no point and asks for a new one.
void updateReturnForRepair(DROID *psDroid)
{
	if (!psDroid->isDamaged())
	{
		debug_logWithId(int(psDroid->id), __func__, "was RTR, but we are full health");
		droidWasFullyRepaired(psDroid, nullptr);
		// The unit now has its new order (guarding here or its commander): the repair-point checks below would
		// take that order's target for a repair point and send the unit back for repair.
		return;
	}
	BASE_OBJECT *psPoint = psDroid->order.psObj;
	if (psPoint == nullptr)
	{
		debug_logWithId(int(psDroid->id), __func__, "Our RTR target got lost. Let's try again.");
		// The fresh order is a plain DORDER_RTR even when the lost point came from
		// DORDER_RTR_SPECIFIED.
		orderDone(psDroid);
		orderDroid(psDroid, DORDER_RTR, ModeImmediate);
		return;
	}
	const Vector2i here{psDroid->pos.x, psDroid->pos.y}, there{psPoint->pos.x, psPoint->pos.y};
	if (psDroid->action == DACTION_NONE)
	{
		if (distanceSquared(here, there) > RTR_GIVE_UP_SQUARED)
		{
			psDroid->order.psObj = nullptr;
		}
		else
		{
			actionDroid(psDroid, DACTION_WAITFORREPAIR);
		}
	}
	// The point is tested again because the block above may just have cleared it. This catches a
	// unit pushed away while it waits.
	if ((psDroid->action == DACTION_WAITFORREPAIR || psDroid->action == DACTION_WAITDURINGREPAIR) &&
	    psDroid->order.psObj != nullptr && distanceSquared(here, there) > RTR_WAIT_GIVE_UP_SQUARED)
	{
		psDroid->order.psObj = nullptr;
	}
}

// Leaves any formation, drives to the site and recycles the unit once it stands in building range.
// If the site disappears, the unit stops and keeps its place on the map.
void updateRecycle(DROID *psDroid)
{
	formationLeaveAny(psDroid);
	BASE_OBJECT *psSite = psDroid->order.psObj;
	if (psSite == nullptr)
	{
		orderDone(psDroid);
		actionDroid(psDroid, DACTION_NONE);
		return;
	}
	// The order's object need not be a structure, so the cast is made only after the type check;
	// otherwise the range test gets null stats.
	const STRUCTURE *psStruct = psSite->type == OBJ_STRUCTURE ? static_cast<const STRUCTURE *>(psSite) : nullptr;
	if (actionReachedBuildPos(psDroid, psSite->pos.x, psSite->pos.y, psSite->rot.direction,
	                          psStruct ? psStruct->pStructureType : nullptr))
	{
		recycleDroid(psDroid);
	}
	else if (psDroid->action == DACTION_NONE)
	{
		actionDroid(psDroid, DACTION_MOVE, uint32_t(psSite->pos.x), uint32_t(psSite->pos.y));
	}
}
} // namespace

void orderKeepGuardPosition(DROID *psDroid, int32_t radius)
{
	Vector2i post = psDroid->order.pos;
	// The post moves with the guarded object. If that is a unit under a move order, the guard
	// heads for its destination instead of trailing behind; repair units stay with its actual
	// position.
	if (BASE_OBJECT *psGuarded = psDroid->order.psObj)
	{
		post = {psGuarded->pos.x, psGuarded->pos.y};
		if (!isRepairKind(psDroid->droidType) && psGuarded->type == OBJ_DROID &&
		    static_cast<DROID *>(psGuarded)->order.type == DORDER_MOVE)
		{
			post = static_cast<DROID *>(psGuarded)->order.pos;
		}
		// Stored in the order so that, when the guarded object dies and the pointer is cleared,
		// the unit goes on guarding the last post.
		psDroid->order.pos = post;
	}
	if (withinSq({psDroid->pos.x, psDroid->pos.y}, post, radius))
	{
		return;
	}
	// Already on the way to a place near the post: without this check a new route would be asked
	// for every tick until arrival.
	if (psDroid->sMove.Status != MOVEINACTIVE &&
	    (psDroid->action == DACTION_MOVE || psDroid->action == DACTION_MOVEFIRE) &&
	    withinSq(psDroid->sMove.moveDestination, post, radius))
	{
		return;
	}
	actionDroid(psDroid, DACTION_MOVE, uint32_t(post.x), uint32_t(post.y));
}

// Clears pointers to dead objects, runs the handler for the current order, then gives a rearming
// VTOL without an order its rearm order and reports the state of a selected unit.
bool orderUpdateDroid(DROID *psDroid)
{
	if (psDroid == nullptr || isDead(psDroid))
	{
		return true;
	}
	// Must run before the switch: the handlers take a null order.psObj to mean that the target is
	// lost and don't test for death again, apart from the attack and support checks on died.
	if (psDroid->order.psObj && isDead(psDroid->order.psObj))
	{
		syncDebugObject(psDroid->order.psObj, '-');
		psDroid->order.psObj = nullptr;
		debug_logWithId(int(psDroid->id), __func__, "Target dead");
	}
	if (psDroid->psBaseStruct && isDead(psDroid->psBaseStruct))
	{
		_syncDebugStructure(__func__, psDroid->psBaseStruct, '-');
		psDroid->psBaseStruct = nullptr;
		debug_logWithId(int(psDroid->id), __func__, "Base struct dead");
	}
	orderCheckList(psDroid);

	switch (psDroid->order.type)
	{
	case DORDER_NONE:
	case DORDER_HOLD:
		updateNone(psDroid);
		break;
	case DORDER_MOVE:
		// An attack action also ends a move order; the attack itself goes on.
		if (psDroid->action == DACTION_NONE || psDroid->action == DACTION_ATTACK)
		{
			orderDone(psDroid);
		}
		break;
	case DORDER_ATTACK:
	case DORDER_ATTACKTARGET:
		updateAttackOrder(psDroid);
		break;
	case DORDER_BUILD:
		if (psDroid->action == DACTION_NONE)
		{
			debug_logWithId(int(psDroid->id), __func__, "Clearing build order since build action is reset");
			orderDone(psDroid);
		}
		else if (psDroid->action == DACTION_BUILD && psDroid->order.psObj == nullptr)
		{
			orderDone(psDroid);
			actionDroid(psDroid, DACTION_NONE);
			debug_logWithId(int(psDroid->id), __func__, "Clearing build order since build target is gone");
		}
		break;
	case DORDER_HELPBUILD:
	case DORDER_DEMOLISH:
	case DORDER_REPAIR:
	case DORDER_OBSERVE:
	case DORDER_DROIDREPAIR:
	case DORDER_RESTORE:
		// Either the action finished or its object is gone. The action is reset in both cases, so
		// a unit doesn't go on working without an order.
		if (psDroid->action == DACTION_NONE || psDroid->order.psObj == nullptr)
		{
			orderDone(psDroid);
			actionDroid(psDroid, DACTION_NONE);
			if (psDroid->player == selectedPlayer)
			{
				notifyRefreshPanels();
			}
		}
		break;
	case DORDER_LINEBUILD:
		updateLineBuild(psDroid);
		break;
	case DORDER_GUARD:
		updateGuard(psDroid);
		break;
	case DORDER_RTB:
		updateRtb(psDroid);
		break;
	case DORDER_RECYCLE:
		updateRecycle(psDroid);
		break;
	case DORDER_RECOVER:
		if (psDroid->order.psObj == nullptr)
		{
			orderDone(psDroid);
		}
		else if (psDroid->action == DACTION_NONE)
		{
			actionDroid(psDroid, DACTION_MOVE, uint32_t(psDroid->order.psObj->pos.x),
			            uint32_t(psDroid->order.psObj->pos.y));
		}
		break;
	case DORDER_SCOUT:
	case DORDER_PATROL:
		updateScoutOrPatrol(psDroid);
		break;
	case DORDER_CIRCLE:
		updateCircle(psDroid);
		break;
	case DORDER_RTR:
	case DORDER_RTR_SPECIFIED:
		updateReturnForRepair(psDroid);
		break;
	case DORDER_FIRESUPPORT:
		updateFireSupportOrder(psDroid);
		break;
	case DORDER_REARM:
		updateRearmOrder(psDroid);
		break;
	case DORDER_EMBARK:
	case DORDER_DISEMBARK:
	case DORDER_TRANSPORTOUT:
	case DORDER_TRANSPORTIN:
	case DORDER_TRANSPORTRETURN:
		// On false the rest of this tick is given up, including the rearm check and the status
		// text below.
		if (!orderUpdateTransport(psDroid))
		{
			return false;
		}
		break;
	default:
		ASSERT(false, "orderUpdateUnit: unknown order");
		break;
	}
	// A VTOL can be rearming with no order, for instance after its attack order was cleared.
	// Giving it DORDER_REARM lets updateRearmOrder watch over the trip. A dead pad is left out, as
	// its pointer would otherwise be stored in the order.
	if (psDroid->order.type == DORDER_NONE && psDroid->isVtolRearming() &&
	    (psDroid->psActionTarget[0] == nullptr || !isDead(psDroid->psActionTarget[0])))
	{
		psDroid->order = DroidOrderInfo();
		psDroid->order.type = DORDER_REARM;
		psDroid->order.psObj = psDroid->psActionTarget[0];
	}
	if (psDroid->selected)
	{
		char text[512];
		snprintf(text, sizeof(text), "%.12s,id(%d) order(%d):%s action(%d):%s secondary:%x move:%s", psDroid->name,
		         int(psDroid->id), int(psDroid->order.type), getDroidOrderName(psDroid->order.type),
		         int(psDroid->action), getDroidActionName(psDroid->action), unsigned(psDroid->secondaryOrder),
		         moveStatusName(int(psDroid->sMove.Status)));
		notifyUnitStatus(text);
	}
	return true;
}
