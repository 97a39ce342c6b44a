// One tick of a unit's action: moving, looking for targets, attacking and turning turrets.
#include "droid/action.h"
#include "objects/controlhooks.h"

#include "droid/ai.h"
#include "droid/combat.h"
#include "droid/droidsteps.h"
#include "droid/move.h"
#include "droid/projectile.h"
#include "droid/secondary.h"
#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "map/formation.h"
#include "map/objectgrid.h"
#include "map/visibility.h"
#include "objects/droid.h"
#include "objects/experience.h"
#include "objects/group.h"
#include "src/objects/multiplaystate.h"
#include "stats/stats.h"
#include "structure/structuredef.h"
#include "structure/structuremuzzle.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// A slot outside the array or an nStat beyond asWeaponStats gives null, so callers must test the
// result before reading stats. The index check matters because nStat is used directly as an index.
const WEAPON_STATS *weaponOf(const BASE_OBJECT *psObj, int slot)
{
	if (slot < 0 || slot >= MAX_WEAPONS)
	{
		return nullptr;
	}
	const uint32_t index = psObj->asWeaps[slot].nStat;
	return index < asWeaponStats.size() ? &asWeaponStats[index] : nullptr;
}

bool alwaysFire(const DROID *psDroid)
{
	return secondaryQueryState(psDroid, SECORDER_ATTACK_LEVEL, ModeImmediate) == SECSTATE_ALEV_ALWAYS;
}

void moveInFormation(DROID *psDroid, int32_t x, int32_t y)
{
	moveDroidToWithFormation(psDroid, x, y, FMT_MOVE);
}

// Fires one slot when the body or turret points at the target; turns toward it otherwise.
void fireSlot(DROID *psDroid, BASE_OBJECT *psTarget, int slot, const WEAPON_STATS *psStats)
{
	// A turret weapon takes its answer from actionTurnTurretToTarget, which also moves the turret
	// one step. A fixed weapon depends on where the body points, so the else branch compares
	// headings itself.
	bool fire = false;
	if (psStats->rotate)
	{
		fire = actionTurnTurretToTarget(psDroid, psTarget, slot);
	}
	else
	{
		const uint16_t want = directionBetween(psDroid->pos.x, psDroid->pos.y, psTarget->pos.x, psTarget->pos.y);
		// Angles use 65536 units per turn, so 183 is about one degree. Casting through uint16_t to
		// int16_t gives the shorter way round: want 100 and heading 65500 differ by 136, not
		// 65400, and the slot fires.
		if (std::abs(int32_t(int16_t(uint16_t(want - psDroid->rot.direction)))) < 183)
		{
			// No turning is needed here; combFire is reached further down in the same tick.
			fire = true;
		}
		else if (slot == 0)
		{
			// Only slot 0 may turn the body, as the body can follow just one target. A shuffling
			// unit is left to finish its shuffle first.
			if (psDroid->sMove.Status != MOVESHUFFLE)
			{
				psDroid->action = DACTION_ROTATETOATTACK;
				moveTurnDroidToPoint(psDroid, psTarget->pos.x, psTarget->pos.y);
			}
		}
		else if (psDroid->psActionTarget[slot] != psDroid->psActionTarget[0])
		{
			psDroid->psActionTarget[slot] = nullptr;
			gridObjectMarkChanged(psDroid);
		}
	}
	if (!fire)
	{
		return;
	}
	// A ground unit with an indirect weapon on fire support halts before it shoots. The stop has
	// to come before combFire, so the shot is requested after the halt.
	if (!psDroid->isVtol() && !proj_Direct(psStats) && psDroid->order.type == DORDER_FIRESUPPORT &&
	    !actionDroidStopped(psDroid))
	{
		moveStopDroid(psDroid);
	}
	combFire(&psDroid->asWeaps[slot], psDroid, psTarget, slot);
}

// Looks for targets while the unit stands idle. It covers ground units with no order or one to
// return for repair, guard or hold; other orders leave target choice to their own handling.
// Finding a target turns the action into DACTION_ATTACK, which updateAttack takes up on the next
// tick.
void updateIdle(DROID *psDroid, const bool nonNullWeapon[MAX_WEAPONS])
{
	const DroidOrderType order = psDroid->order.type;
	if (psDroid->isVtol() || psDroid->numWeaps == 0 ||
	    (order != DORDER_NONE && order != DORDER_RTR && order != DORDER_GUARD && order != DORDER_HOLD))
	{
		return;
	}
	for (unsigned slot = 0; slot < psDroid->numWeaps && slot < MAX_WEAPONS; ++slot)
	{
		const WEAPON_STATS *psStats = weaponOf(psDroid, int(slot));
		BASE_OBJECT *psTarget = nullptr;
		// Only turret weapons search, since a fixed one would have to turn the body. The cheap
		// tests stand before aiBestNearestTarget, which runs last. The timeLastTargetSearch test
		// skips a slot whose recorded search time is the current tick.
		if (nonNullWeapon[slot] && psStats && psStats->rotate && aiPeriodicCheck(psDroid, 200) && alwaysFire(psDroid) &&
		    psDroid->timeLastTargetSearch[slot] != gameTime &&
		    aiBestNearestTarget(psDroid, &psTarget, int(slot), 0) >= 0 && psTarget)
		{
			psDroid->action = DACTION_ATTACK;
			setDroidActionTarget(psDroid, psTarget, uint16_t(slot));
		}
	}
}

void updateMove(DROID *psDroid, const bool nonNullWeapon[MAX_WEAPONS])
{
	if (actionDroidStopped(psDroid))
	{
		// Read before the action is overwritten below. The idle event is raised only for a plain
		// move, not for a finished DACTION_RETURNTOPOS or DACTION_FIRESUPPORT_RETREAT.
		const bool wasMove = psDroid->action == DACTION_MOVE;
		psDroid->action = DACTION_NONE;
		if (wasMove)
		{
			// Raised after the action is already DACTION_NONE and just before returning, so
			// nothing in this function overwrites an action the event may start.
			control::triggerEventDroidIdle(psDroid);
		}
		return;
	}
	if (psDroid->numWeaps == 0 || psDroid->isVtol())
	{
		return;
	}
	for (unsigned slot = 0; slot < psDroid->numWeaps && slot < MAX_WEAPONS; ++slot)
	{
		const WEAPON_STATS *psStats = weaponOf(psDroid, int(slot));
		BASE_OBJECT *psTarget = nullptr;
		// Compared with the idle search, the weapon must also have fireOnMove. The movement itself
		// is not touched: only the action changes, and moveFireAtTargets does the shooting from
		// the next tick on.
		if (nonNullWeapon[slot] && psStats && psStats->rotate && psStats->fireOnMove && aiPeriodicCheck(psDroid, 200) &&
		    alwaysFire(psDroid) && aiBestNearestTarget(psDroid, &psTarget, int(slot), 0) >= 0 && psTarget)
		{
			psDroid->action = DACTION_MOVEFIRE;
			setDroidActionTarget(psDroid, psTarget, uint16_t(slot));
		}
	}
}

// Firing on the move, for a unit that is moving. Every slot is searched and checked before any fires, so no
// slot's doomed test sees the expected damage of a shot another slot launched in the same tick.
void moveFireAtTargets(DROID *psDroid, const bool nonNullWeapon[MAX_WEAPONS])
{
	if (psDroid->numWeaps == 0)
	{
		psDroid->action = DACTION_MOVE;
		return;
	}
	// anyValid means that some slot still has a target; seen means that at least one of those
	// targets is visible enough to fire at. Losing the first ends firing on the move at once,
	// losing the second only when the unit is not set to always attack.
	bool anyValid = false, seen = false;
	bool fire[MAX_WEAPONS] = {};
	for (unsigned slot = 0; slot < psDroid->numWeaps && slot < MAX_WEAPONS; ++slot)
	{
		const WEAPON_STATS *psStats = weaponOf(psDroid, int(slot));
		if (psStats == nullptr)
		{
			continue;
		}
		if (psDroid->psActionTarget[slot] == nullptr)
		{
			// A target just found is valid as it is; only one kept from an earlier tick is checked again.
			BASE_OBJECT *psFound = nullptr;
			if (aiBestNearestTarget(psDroid, &psFound, int(slot), 0) >= 0 && psFound)
			{
				setDroidActionTarget(psDroid, psFound, uint16_t(slot));
			}
		}
		else if (const BASE_OBJECT *psKept = psDroid->psActionTarget[slot];
		         aiObjectWillDie(psKept, proj_Direct(psStats)) ||
		         (electronicDroid(psDroid) && psKept->player == psDroid->player) ||
		         aiBlockingWall(psDroid, psKept, psStats) != nullptr)
		{
			// Where this code writes null into psActionTarget directly instead of calling
			// setDroidActionTarget, gridObjectMarkChanged follows. Keep the pair together when
			// adding another such place.
			psDroid->psActionTarget[slot] = nullptr;
			gridObjectMarkChanged(psDroid);
		}
		const BASE_OBJECT *psTarget = psDroid->psActionTarget[slot];
		if (psTarget == nullptr)
		{
			continue;
		}
		anyValid = true;
		if (visibleObject(psDroid, psTarget, false) > 127)
		{
			fire[slot] = true;
			seen = true;
		}
	}
	if (!anyValid)
	{
		psDroid->action = DACTION_MOVE;
		return;
	}
	for (unsigned slot = 0; slot < psDroid->numWeaps && slot < MAX_WEAPONS; ++slot)
	{
		BASE_OBJECT *psTarget = psDroid->psActionTarget[slot];
		if (!fire[slot] || psTarget == nullptr || !weaponCanTarget(psDroid, psTarget, int(slot)) || !nonNullWeapon[slot])
		{
			continue;
		}
		const WEAPON_STATS *psStats = weaponOf(psDroid, int(slot));
		// The first pass checked walls only for kept targets, so a target found this tick meets
		// its wall test here. A wall worth shooting becomes the slot's target; otherwise the slot
		// holds fire but keeps its target.
		if (STRUCTURE *psWall = aiBlockingWall(psDroid, psTarget, psStats))
		{
			if (!aiWallWorthShooting(psDroid, psWall, psStats))
			{
				continue;
			}
			setDroidActionTarget(psDroid, psWall, uint16_t(slot));
			psTarget = psWall;
		}
		if (actionTurnTurretToTarget(psDroid, psTarget, int(slot)))
		{
			combFire(&psDroid->asWeaps[slot], psDroid, psTarget, int(slot));
		}
	}
	if (!seen && !alwaysFire(psDroid))
	{
		psDroid->action = DACTION_MOVE;
	}
}

void updateMoveFire(DROID *psDroid, const bool nonNullWeapon[MAX_WEAPONS])
{
	if (psDroid->isVtol() && vtolEmpty(psDroid))
	{
		moveToRearm(psDroid);
	}
	if (actionDroidStopped(psDroid))
	{
		psDroid->action = DACTION_NONE;
		return;
	}
	moveFireAtTargets(psDroid, nonNullWeapon);
	if (psDroid->isVtol())
	{
		actionUpdateVtolAttack(psDroid);
	}
}

// Returns false when the update must end without the turret epilogue.
bool updateAttack(DROID *psDroid, const bool nonNullWeapon[MAX_WEAPONS], bool secHoldActive)
{
	if (psDroid->psActionTarget[0] == nullptr)
	{
		if (psDroid->psActionTarget[1] != nullptr)
		{
			return true;
		}
		if (psDroid->numWeaps < 2)
		{
			ASSERT(psDroid->psActionTarget[0] != nullptr, "target is NULL while attacking");
		}
		return false;
	}
	// While the body is still turning, the turn is aimed again at the target's present position,
	// so a moving target is followed. Once the move status has left MOVETURNTOTARGET, the unit
	// goes on to attack within this same tick.
	if (psDroid->action == DACTION_ROTATETOATTACK)
	{
		if (psDroid->sMove.Status == MOVETURNTOTARGET)
		{
			moveTurnDroidToPoint(psDroid, psDroid->psActionTarget[0]->pos.x, psDroid->psActionTarget[0]->pos.y);
			return true;
		}
		psDroid->action = DACTION_ATTACK;
	}
	formationLeaveAny(psDroid);
	// For an electronic unit, a target that has come over to its own player is a finished job. All
	// slots are cleared, not just slot 0, so no other slot goes on working on it.
	if (electronicDroid(psDroid) && psDroid->psActionTarget[0]->player == psDroid->player)
	{
		std::fill(std::begin(psDroid->psActionTarget), std::end(psDroid->psActionTarget), nullptr);
		gridObjectMarkChanged(psDroid);
		psDroid->action = DACTION_NONE;
		return true;
	}
	// hasTarget records that some slot is close enough for the unit to stay where it is;
	// wallBlocked records that a wall not worth shooting stopped a slot. Together they decide
	// after the loop whether the unit stays or the halt setting is consulted.
	bool hasTarget = false, wallBlocked = false;
	for (unsigned slot = 0; slot < psDroid->numWeaps && slot < MAX_WEAPONS; ++slot)
	{
		const WEAPON_STATS *psStats = weaponOf(psDroid, int(slot));
		if (slot > 0)
		{
			BASE_OBJECT *psMain = psDroid->psActionTarget[0];
			const DroidOrderType order = psDroid->order.type;
			// Under an attack order the later slots join slot 0's target when they can hit it and
			// are in range. Otherwise an empty slot looks for a target of its own. psMain is read
			// afresh per slot, so a wall that slot 0 has just switched to is what later slots
			// join.
			if ((order == DORDER_ATTACKTARGET || order == DORDER_ATTACK) && psMain &&
			    psDroid->psActionTarget[slot] != psMain && weaponCanTarget(psDroid, psMain, int(slot)) &&
			    actionInRange(psDroid, psMain, int(slot), true))
			{
				setDroidActionTarget(psDroid, psMain, uint16_t(slot));
			}
			else if (psDroid->psActionTarget[slot] == nullptr && aiPeriodicCheck(psDroid, 200))
			{
				BASE_OBJECT *psFound = nullptr;
				if (aiChooseTarget(psDroid, &psFound, int(slot), false, nullptr))
				{
					setDroidActionTarget(psDroid, psFound, uint16_t(slot));
				}
			}
		}
		// A slot with no target of its own borrows slot 0's for this tick, without storing it.
		BASE_OBJECT *psTarget =
		    psDroid->psActionTarget[slot] ? psDroid->psActionTarget[slot] : psDroid->psActionTarget[0];
		if (psStats == nullptr || !nonNullWeapon[slot] || !actionVisibleTarget(psDroid, psTarget, int(slot)) ||
		    !actionInRange(psDroid, psTarget, int(slot), true))
		{
			// Later slots forget a target they cannot engage and are free to pick another. Slot 0
			// keeps its target even out of range or sight, because updateMoveToAttack needs it to
			// know where to go.
			if (slot > 0)
			{
				psDroid->psActionTarget[slot] = nullptr;
				gridObjectMarkChanged(psDroid);
			}
			continue;
		}
		if (STRUCTURE *psWall = aiBlockingWall(psDroid, psTarget, psStats))
		{
			// Shoot the wall in the way when it is an enemy's and worth it; otherwise hold fire behind it.
			if (aiWallWorthShooting(psDroid, psWall, psStats))
			{
				setDroidActionTarget(psDroid, psWall, uint16_t(slot));
				psTarget = psWall;
			}
			else
			{
				wallBlocked = true;
			}
		}
		// Firing uses the range test with true, staying put the one with false. A unit that passes
		// only the first shoots this tick but still reaches the movement decision below.
		hasTarget = hasTarget || actionInRange(psDroid, psTarget, int(slot), false);
		if (!weaponCanTarget(psDroid, psTarget, int(slot)) || wallBlocked)
		{
			if (slot > 0)
			{
				psDroid->psActionTarget[slot] = nullptr;
				gridObjectMarkChanged(psDroid);
			}
			continue;
		}
		fireSlot(psDroid, psTarget, int(slot), psStats);
	}
	if (hasTarget && !wallBlocked)
	{
		return true;
	}
	// No slot is well placed, so order and halt setting decide between closing in and giving up.
	// The branch order matters: an attack-target order on hold stops in the first branch, before
	// the later ones could send it forward. An attack order with neither pursue nor hold falls
	// through to the second last branch and closes in.
	const DroidOrderType order = psDroid->order.type;
	const SECONDARY_STATE halt = haltState(psDroid);
	const BASE_OBJECT *psSupported = orderStateTarget(psDroid, DORDER_FIRESUPPORT);
	const bool supportsSensorTower = !psDroid->isVtol() && psSupported && psSupported->type == OBJ_STRUCTURE;
	if (secHoldActive && (order == DORDER_FIRESUPPORT || order == DORDER_ATTACKTARGET))
	{
		psDroid->action = DACTION_NONE;
	}
	else if (halt == SECSTATE_HALT_PURSUE && !supportsSensorTower && order != DORDER_RTR && order != DORDER_HOLD)
	{
		psDroid->action = DACTION_MOVETOATTACK;
		return false;
	}
	else if (supportsSensorTower || order == DORDER_NONE || order == DORDER_RTR || order == DORDER_HOLD)
	{
		psDroid->action = DACTION_NONE;
	}
	else if (secHoldActive && order == DORDER_GUARD && hasCommander(psDroid))
	{
		// A holding guard keeps to its commander's fight.
		const DroidOrderType commanderOrder = psDroid->psGroup->psCommander->order.type;
		psDroid->action = commanderOrder == DORDER_ATTACK || commanderOrder == DORDER_FIRESUPPORT ||
		                          commanderOrder == DORDER_ATTACKTARGET
		                      ? DACTION_MOVETOATTACK
		                      : DACTION_NONE;
	}
	else if (halt != SECSTATE_HALT_HOLD)
	{
		psDroid->action = DACTION_MOVETOATTACK;
		return false;
	}
	else
	{
		// A holding unit may not follow its target, so the order's object is cleared along with
		// the action.
		psDroid->order.psObj = nullptr;
		psDroid->action = DACTION_NONE;
	}
	return true;
}

// Every turret that is off its rest position moves one step back (slot 0 for a unit without weapons).
void alignTurretsOffRest(DROID *psDroid)
{
	for (unsigned slot = 0; slot < std::max(psDroid->numWeaps, 1u) && slot < MAX_WEAPONS; ++slot)
	{
		const Rotation &rot = psDroid->asWeaps[slot].rotation;
		if (rot.direction != 0 || rot.pitch != 0)
		{
			actionAlignTurret(psDroid, int(slot));
		}
	}
}

bool updateMoveToAttack(DROID *psDroid, const bool nonNullWeapon[MAX_WEAPONS], bool secHoldActive)
{
	formationLeaveAny(psDroid);
	// Comes before the target check, since an empty VTOL has to rearm whether or not it still has
	// a target.
	if (psDroid->isVtol() && vtolEmpty(psDroid))
	{
		moveToRearm(psDroid);
		return true;
	}
	BASE_OBJECT *psTarget = psDroid->psActionTarget[0];
	ASSERT_OR_RETURN(false, psDroid->psActionTarget[0] != nullptr, "action update move to attack target is NULL");
	if (psDroid->numWeaps == 0 || !anyWeaponCanTarget(psDroid, psTarget) ||
	    (electronicDroid(psDroid) && psTarget->player == psDroid->player))
	{
		std::fill(std::begin(psDroid->psActionTarget), std::end(psDroid->psActionTarget), nullptr);
		gridObjectMarkChanged(psDroid);
		psDroid->action = DACTION_NONE;
		return true;
	}
	if (!actionVisibleTarget(psDroid, psTarget, 0))
	{
		alignTurretsOffRest(psDroid); // out of sight, the turrets swing back while the unit closes in
	}
	else
	{
		// While closing in, the slots all aim at slot 0's target. Turrets start turning before the
		// range check below, so they may already point the right way when the unit arrives.
		for (unsigned slot = 0; slot < psDroid->numWeaps && slot < MAX_WEAPONS; ++slot)
		{
			const WEAPON_STATS *psStats = weaponOf(psDroid, int(slot));
			if (!nonNullWeapon[slot] || psStats == nullptr || !weaponCanTarget(psDroid, psTarget, int(slot)) ||
			    !actionVisibleTarget(psDroid, psTarget, int(slot)))
			{
				continue;
			}
			const bool inRangeLong = actionInRange(psDroid, psTarget, int(slot), true);
			if (psStats->rotate)
			{
				actionTurnTurretToTarget(psDroid, psTarget, int(slot));
			}
			// A ground unit whose weapon can fire on the move does not stop for a DROID_PERSON
			// target. It skips the halting branch and shoots while it keeps moving.
			const bool chaseBloke = !psDroid->isVtol() && psTarget->type == OBJ_DROID &&
			                        static_cast<DROID *>(psTarget)->droidType == DROID_PERSON && psStats->fireOnMove;
			if (!inRangeLong)
			{
				continue;
			}
			if (psDroid->isVtol())
			{
				psDroid->action = DACTION_VTOLATTACK;
			}
			else if (!chaseBloke && actionInRange(psDroid, psTarget, int(slot), false))
			{
				moveStopDroid(psDroid);
				// A turret can fire from here at once, whereas a fixed weapon first needs the body
				// turned. updateAttack handles both actions and changes the second into the first
				// when the turn is over.
				if (psStats->rotate)
				{
					psDroid->action = DACTION_ATTACK;
				}
				else
				{
					psDroid->action = DACTION_ROTATETOATTACK;
					moveTurnDroidToPoint(psDroid, psTarget->pos.x, psTarget->pos.y);
				}
			}
			else if (STRUCTURE *psWall = aiBlockingWall(psDroid, psTarget, psStats))
			{
				if (aiWallWorthShooting(psDroid, psWall, psStats))
				{
					combFire(&psDroid->asWeaps[slot], psDroid, psWall, int(slot));
				}
			}
			else
			{
				combFire(&psDroid->asWeaps[slot], psDroid, psTarget, int(slot));
			}
		}
	}
	if (!actionDroidStopped(psDroid) || psDroid->action == DACTION_ATTACK)
	{
		return true;
	}
	// Reached when the unit has stopped without starting to attack. Outside minimum range it sets
	// off toward the target again, unless ordered to hold. Inside it, an indirect weapon or a
	// holding unit attacks from where it stands, and a direct weapon backs off to get room.
	const WEAPON_STATS *psMain = weaponOf(psDroid, 0);
	if (psDroid->order.type == DORDER_ATTACKTARGET && secHoldActive)
	{
		psDroid->action = DACTION_NONE;
	}
	else if (!actionInsideMinRange(psDroid, psTarget, psMain))
	{
		if (psDroid->order.type != DORDER_HOLD)
		{
			moveInFormation(psDroid, psTarget->pos.x, psTarget->pos.y);
		}
	}
	else if ((psMain && !proj_Direct(psMain)) || psDroid->order.type == DORDER_HOLD)
	{
		if (psMain && psMain->rotate)
		{
			psDroid->action = DACTION_ATTACK;
		}
		else
		{
			psDroid->action = DACTION_ROTATETOATTACK;
			moveTurnDroidToPoint(psDroid, psTarget->pos.x, psTarget->pos.y);
		}
	}
	else
	{
		int32_t px = 0, py = 0;
		pullBackPoint(psDroid, psTarget->pos.x, psTarget->pos.y, &px, &py);
		moveInFormation(psDroid, px, py);
	}
	return true;
}

bool updateFireSupport(DROID *psDroid, bool secHoldActive)
{
	BASE_OBJECT *psSensor = psDroid->order.psObj;
	if (psSensor == nullptr)
	{
		psDroid->action = DACTION_NONE;
		return false;
	}
	// Both player numbers are checked against MAX_PLAYER_SLOTS before they index alliances; a
	// sensor of the same player passes without that lookup.
	const bool alliedSensor = psSensor->player == psDroid->player ||
	                          (psSensor->player < MAX_PLAYER_SLOTS && psDroid->player < MAX_PLAYER_SLOTS &&
	                           alliances[psSensor->player][psDroid->player] == ALLIANCE_FORMED);
	if ((psSensor->type != OBJ_DROID && psSensor->type != OBJ_STRUCTURE) || !alliedSensor)
	{
		ASSERT(false, "DACTION_FIRESUPPORT: incorrect target type");
		return false;
	}
	// A VTOL does not trail the sensor, and a structure does not move, so only ground units
	// supporting another unit go on to the following logic.
	if (psDroid->isVtol() || psSensor->type == OBJ_STRUCTURE)
	{
		return true;
	}
	const WEAPON_STATS *psStats = weaponOf(psDroid, 0);
	// The unit follows to within half its long range. The distances are 64-bit because squares
	// outgrow 32 bits: 60000 squared is 3.6 billion. Without weapon stats the range is 0 and the
	// stopping test below cannot succeed.
	const int64_t range = psStats ? proj_GetLongRange(*psStats, psDroid->player) / 2 : 0;
	int64_t dx = int64_t(psDroid->pos.x) - psSensor->pos.x, dy = int64_t(psDroid->pos.y) - psSensor->pos.y;
	if (dx * dx + dy * dy < range * range)
	{
		if (!actionDroidStopped(psDroid))
		{
			moveStopDroid(psDroid);
		}
		return true;
	}
	if (!actionDroidStopped(psDroid))
	{
		// For a moving unit the distance is measured again from its destination. With a range of
		// 500, a destination 300 from the sensor is left alone; once the sensor has moved so that
		// it is 600 away, a new move is issued. This avoids a fresh move request on each tick.
		dx = int64_t(psDroid->sMove.moveDestination.x) - psSensor->pos.x;
		dy = int64_t(psDroid->sMove.moveDestination.y) - psSensor->pos.y;
	}
	if (actionDroidStopped(psDroid) || dx * dx + dy * dy > range * range)
	{
		if (secHoldActive)
		{
			psDroid->action = DACTION_NONE;
		}
		else
		{
			moveInFormation(psDroid, psSensor->pos.x, psSensor->pos.y);
		}
	}
	return true;
}

// Lists the actions that aim turrets themselves. Leaving out an action that aims would let the end
// of actionUpdateDroid pull its turrets back toward rest in the same tick.
bool keepsTurrets(DROID_ACTION action)
{
	switch (action)
	{
	case DACTION_BUILD:
	case DACTION_ATTACK:
	case DACTION_OBSERVE:
	case DACTION_DROIDREPAIR:
	case DACTION_MOVEFIRE:
	case DACTION_MOVETOATTACK:
	case DACTION_MOVETOOBSERVE:
	case DACTION_MOVETODROIDREPAIR:
		return true;
	default:
		return false;
	}
}
} // namespace

bool actionTurnTurretToTarget(BASE_OBJECT *psAttacker, BASE_OBJECT *psTarget, int weaponSlot)
{
	// A null target is allowed and gives false; actionUpdateObserve relies on this, as it calls
	// here before testing its target.
	if (psTarget == nullptr || weaponSlot < 0 || weaponSlot >= MAX_WEAPONS)
	{
		return false;
	}
	WEAPON &weapon = psAttacker->asWeaps[weaponSlot];
	const WEAPON_STATS *psStats = weaponOf(psAttacker, weaponSlot);
	const bool repair = psAttacker->type == OBJ_DROID && static_cast<DROID *>(psAttacker)->droidType == DROID_REPAIR;
	uint32_t rotation = 32768, pitchRate = 16384;
	// Weapons above 50000 turn more slowly the heavier they are. At 100000 the formula gives 16384
	// - 9102 = 7282 units per second, against 32768 for lighter ones. Repair units are exempt.
	if (psStats && psStats->weight > 50000 && !repair)
	{
		const uint32_t weight = psStats->weight;
		rotation = uint32_t(16384 - (weight * 18204u - 910200000u) / weight);
		pitchRate = rotation / 2;
	}
	// Rates are scaled by the tick length, with a floor of 182 units, about one degree. With a
	// deltaGameTime of 10, a rate of 7282 would give 72 and is raised to 182, so very short ticks
	// still move the turret.
	const int32_t rotStep = std::max<int32_t>(int32_t(int64_t(rotation) * deltaGameTime / 1000), 182);
	const int32_t pitchStep = std::max<int32_t>(int32_t(int64_t(pitchRate) * deltaGameTime / 1000), 182);

	Vector3i muzzle = psAttacker->pos;
	if (psAttacker->type == OBJ_DROID)
	{
		calcDroidMuzzleBaseLocation(static_cast<DROID *>(psAttacker), &muzzle, weaponSlot);
	}
	else if (psAttacker->type == OBJ_STRUCTURE)
	{
		calcStructureMuzzleBaseLocation(static_cast<STRUCTURE *>(psAttacker), &muzzle, weaponSlot);
	}
	int32_t pitchLow = 0, pitchHigh = 0;
	bool limited = psAttacker->type == OBJ_STRUCTURE;
	if (psAttacker->type == OBJ_DROID)
	{
		const DROID_TYPE kind = static_cast<DROID *>(psAttacker)->droidType;
		limited = kind == DROID_WEAPON || isTransporter(kind) || kind == DROID_CYBORG || kind == DROID_COMMAND ||
		          kind == DROID_CYB_SUPER;
	}
	// The factor turns degrees into angle units, 45 degrees being 8192. Attackers that are not
	// limited keep both bounds at 0, so the clamp further down brings their barrel level.
	if (limited && psStats)
	{
		pitchLow = psStats->minElevation * 8192 / 45;
		pitchHigh = psStats->maxElevation * 8192 / 45;
	}
	const uint16_t t = directionBetween(psAttacker->pos.x, psAttacker->pos.y, psTarget->pos.x, psTarget->pos.y);
	// The turret's rotation is relative to the body, so both are added before comparing with the
	// target's bearing. Clamping the difference prevents overshoot: 500 units off with a step of
	// 182 takes three ticks and ends exactly on target, as the zero tolerance demands.
	const int32_t diff = int16_t(uint16_t(t - uint16_t(psAttacker->rot.direction + weapon.rotation.direction)));
	uint16_t newDir = uint16_t(weapon.rotation.direction + std::clamp(diff, -rotStep, rotStep));
	int32_t tolerance = 0;
	if (psAttacker->type == OBJ_DROID && static_cast<DROID *>(psAttacker)->isVtol() && psStats)
	{
		// On a VTOL these two subclasses keep the turret straight ahead and accept a target within
		// 10922 units, 60 degrees, of the body's heading. Other VTOL weapons may swing up to 45
		// degrees to either side.
		if (psStats->weaponSubClass == WSC_BOMB || psStats->weaponSubClass == WSC_EMP)
		{
			newDir = 0;
			tolerance = 10922;
		}
		else
		{
			newDir = uint16_t(std::clamp<int32_t>(int16_t(newDir), -8192, 8192));
		}
	}
	// Uses the clamped newDir, so a VTOL turret stopped at its 45 degree limit reports that it is
	// not on target and the body has to come round.
	const bool onTarget =
	    std::abs(int32_t(int16_t(uint16_t(t - uint16_t(psAttacker->rot.direction + newDir))))) <= tolerance;
	bool result = onTarget;
	uint16_t newPitch = weapon.rotation.pitch;
	if (!repair && psStats && proj_Direct(psStats))
	{
		const int64_t dx = int64_t(psTarget->pos.x) - muzzle.x, dy = int64_t(psTarget->pos.y) - muzzle.y;
		const int64_t minRange = proj_GetMinRange(*psStats, psAttacker->player);
		// Pitch counts only for direct weapons, and only beyond minimum range. Closer in, the
		// pitch is left as it is and direction alone decides the result.
		if (dx * dx + dy * dy > minRange * minRange)
		{
			const int32_t wanted = std::clamp<int32_t>(
			    int16_t(iArcTan2(psTarget->pos.z - muzzle.z, iHypotenuse(int32_t(dx), int32_t(dy)))), pitchLow,
			    pitchHigh);
			const int32_t pdiff = int16_t(uint16_t(uint16_t(wanted) - weapon.rotation.pitch));
			newPitch = uint16_t(weapon.rotation.pitch + std::clamp(pdiff, -pitchStep, pitchStep));
			result = onTarget && newPitch == uint16_t(wanted);
		}
	}
	weapon.rotation.direction = newDir;
	weapon.rotation.pitch = newPitch;
	return result;
}

void actionAlignTurret(BASE_OBJECT *psObj, int weaponSlot)
{
	if (weaponSlot < 0 || weaponSlot >= MAX_WEAPONS)
	{
		return;
	}
	uint16_t rest;
	if (psObj->type == OBJ_DROID)
	{
		rest = 0;
	}
	else if (psObj->type == OBJ_STRUCTURE)
	{
		// A structure's turret rests at the nearest quarter turn, not always at 0: direction 20000
		// gives 16384, while 60000 wraps round to 0.
		rest = uint16_t((psObj->asWeaps[weaponSlot].rotation.direction + 8192) & 0xC000);
	}
	else
	{
		ASSERT(false, "invalid object type");
		return;
	}
	Rotation &rot = psObj->asWeaps[weaponSlot].rotation;
	// Pitch returns at half the speed of direction: a deltaGameTime of 100 gives steps of 819 and
	// 409. The clamps below take the shorter way and stop exactly at rest, which
	// alignTurretsOffRest needs to see the turret as settled.
	const int32_t dirStep = int32_t(deltaGameTime * 8192 / 1000), pitchStep = int32_t(deltaGameTime * 8192 / 2000);
	rot.direction =
	    uint16_t(rot.direction + std::clamp<int32_t>(int16_t(uint16_t(rest - rot.direction)), -dirStep, dirStep));
	rot.pitch = uint16_t(rot.pitch + std::clamp<int32_t>(int16_t(uint16_t(0 - rot.pitch)), -pitchStep, pitchStep));
}

void actionUpdateDroid(DROID *psDroid)
{
	CHECK_DROID(psDroid);
	const PROPULSION_STATS *psPropStats = psDroid->getPropulsionStats();
	ASSERT_OR_RETURN(, psPropStats != nullptr, "Invalid propulsion stats pointer");
	const bool secHoldActive = haltState(psDroid) == SECSTATE_HALT_HOLD;
	// Runs before the EMP check, so dead targets are dropped even while the unit is stunned, and
	// the branches below see only targets that passed it.
	actionSanity(psDroid);
	if (psDroid->lastHitSubClass == WSC_EMP)
	{
		const uint32_t stunned = gameTime - psDroid->timeLastHit;
		if (stunned <= 10000)
		{
			return;
		}
		// The stun time is added to actionStarted so that it does not count toward a timed action.
		// Resetting lastHitSubClass makes this happen once per stun.
		psDroid->actionStarted += stunned;
		psDroid->lastHitSubClass = WSC_NUM_WEAPON_SUBCLASSES;
		psDroid->timeLastHit = 0;
	}
	bool nonNullWeapon[MAX_WEAPONS] = {};
	for (unsigned slot = 0; slot < psDroid->numWeaps && slot < MAX_WEAPONS; ++slot)
	{
		nonNullWeapon[slot] = psDroid->asWeaps[slot].nStat != 0;
	}
	// An nStat of 0 marks an empty slot only on units with several weapons. With one weapon or
	// none, slot 0 is always treated as filled.
	if (psDroid->numWeaps <= 1)
	{
		nonNullWeapon[0] = true;
	}

	bool epilogue = true;
	switch (psDroid->action)
	{
	case DACTION_NONE:
	case DACTION_WAITFORREPAIR:
		updateIdle(psDroid, nonNullWeapon);
		break;
	case DACTION_MOVE:
	case DACTION_RETURNTOPOS:
	case DACTION_FIRESUPPORT_RETREAT:
		updateMove(psDroid, nonNullWeapon);
		break;
	case DACTION_MOVEFIRE:
		updateMoveFire(psDroid, nonNullWeapon);
		break;
	case DACTION_ATTACK:
	case DACTION_ROTATETOATTACK:
		epilogue = updateAttack(psDroid, nonNullWeapon, secHoldActive);
		// A false result with slot 0's target still set means the unit changed to closing in. That
		// case skips only the turret step and still reaches the final check.
		if (!epilogue && psDroid->psActionTarget[0] == nullptr)
		{
			return;
		}
		break;
	case DACTION_MOVETOATTACK:
		if (!updateMoveToAttack(psDroid, nonNullWeapon, secHoldActive))
		{
			return;
		}
		break;
	case DACTION_FIRESUPPORT:
		if (!updateFireSupport(psDroid, secHoldActive))
		{
			return;
		}
		break;
	case DACTION_SULK:
		// For this action actionStarted holds the time at which it ends, not when it began.
		if (psDroid->actionStarted < gameTime)
		{
			psDroid->action = DACTION_NONE;
		}
		break;
	default:
		if (!actionUpdateWork(psDroid, nonNullWeapon))
		{
			return;
		}
		break;
	}
	// Tests the action as the branch above left it. A unit that gave up its attack this tick
	// therefore starts swinging its turrets back at once.
	if (epilogue && !keepsTurrets(psDroid->action))
	{
		alignTurretsOffRest(psDroid);
	}
	CHECK_DROID(psDroid);
}
