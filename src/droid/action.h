// Starting a unit's action, dropping dead action targets and the geometric tests the action updates share.
#pragma once

#include <cstdint>

#include "droid/orderdef.h"

struct DROID;
struct BASE_OBJECT;
struct WEAPON_STATS;

struct DroidActionData
{
	DROID_ACTION action = DACTION_NONE;
	uint32_t x = 0;
	uint32_t y = 0;
	BASE_OBJECT *psObj = nullptr;
};

void actionDroidBase(DROID *psDroid, const DroidActionData *psAction);
void actionDroid(DROID *psDroid, DROID_ACTION action);
void actionDroid(DROID *psDroid, DROID_ACTION action, uint32_t x, uint32_t y);
void actionDroid(DROID *psDroid, DROID_ACTION action, BASE_OBJECT *psObj);
void actionDroid(DROID *psDroid, DROID_ACTION action, BASE_OBJECT *psObj, uint32_t x, uint32_t y);

void setDroidActionTarget(DROID *psDroid, BASE_OBJECT *psNewTarget, uint16_t slot);
void _setDroidTarget(DROID *psDroid, BASE_OBJECT *psNewTarget);
// Clears targets that died (or, while not under an explicit attack order, will die anyway).
void actionSanity(DROID *psDroid);

bool actionInRange(const DROID *psDroid, const BASE_OBJECT *psObj, int weaponSlot, bool useLongWithOptimum);
// psStats null means the weapon of slot 0.
bool actionInsideMinRange(const DROID *psDroid, const BASE_OBJECT *psObj, const WEAPON_STATS *psStats);
bool actionReachedDroid(const DROID *psDroid, const DROID *psOther);
bool actionReachedBuildPos(const DROID *psDroid, int32_t x, int32_t y, uint16_t direction, const BASE_STATS *psStats);
// A point about ten tiles away from (tx, ty), past the object, inside the map.
void pullBackPoint(const BASE_OBJECT *psObj, int32_t tx, int32_t ty, int32_t *px, int32_t *py);
// The sensing range of a unit or structure in world units.
int32_t objSensorRange(const BASE_OBJECT *psObj);
// Replaces the position by the centre of a free landing tile near it; false when none is near.
bool actionVTOLLandingPos(const DROID *psDroid, Vector2i *pos);
// Sends a VTOL that is not already rearming to a rearm pad, or home when there is none.
void moveToRearm(DROID *psDroid);
// Starts moving to a rearm pad, onto a pad, or off a pad another VTOL needs.
void actionStartVtolRearm(DROID *psDroid, const DroidActionData *psAction);
// One tick of an attack run or of the rearm actions.
void actionUpdateVtol(DROID *psDroid, const bool nonNullWeapon[MAX_WEAPONS]);
// Per-tick VTOL housekeeping while moving and firing: rearm when empty, plan a run when hovering.
void actionUpdateVtolAttack(DROID *psDroid);
// Flies the VTOL straight over its target to a point 1000 units beyond it.
void actionAddVtolAttackRun(DROID *psDroid);
// Moving, hovering and shuffling all count as stopped for the action updates.
bool actionDroidStopped(const DROID *psDroid);
// Whether the unit sees the target well enough to shoot at it with the slot's weapon.
bool actionVisibleTarget(const DROID *psDroid, const BASE_OBJECT *psTarget, int weaponSlot);
// True when no ground unit stands on the site; moves allied units off it a little each tick.
bool actionRemoveDroidsFromBuildPos(unsigned player, Vector2i pos, uint16_t direction, const BASE_STATS *psStats);
// One step of a turret toward the target; true when it points at it closely enough to fire.
bool actionTurnTurretToTarget(BASE_OBJECT *psAttacker, BASE_OBJECT *psTarget, int weaponSlot);
// One step of a turret back to its rest position.
void actionAlignTurret(BASE_OBJECT *psObj, int weaponSlot);
// A sensor unit watching its target, and one closing in on it until the target is in view.
void actionUpdateObserve(DROID *psDroid);
void actionUpdateMoveToObserve(DROID *psDroid);
// The work branches of the action update (building, repairing, transport); false ends the update at once.
bool actionUpdateWork(DROID *psDroid, const bool nonNullWeapon[MAX_WEAPONS]);
