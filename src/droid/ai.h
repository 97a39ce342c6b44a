// Target choice for units and defences, and the expected-damage bookkeeping that keeps shooters off doomed targets.
#pragma once

#include <cstdint>

struct BASE_OBJECT;
struct DROID;
struct WEAPON_STATS;

bool weaponCanTarget(const BASE_OBJECT *psObj, const BASE_OBJECT *psTarget, int weaponSlot);
bool anyWeaponCanTarget(const DROID *psDroid, const BASE_OBJECT *psTarget);
int aiDroidRange(const DROID *psDroid, int weaponSlot);
bool aiObjectWillDie(const BASE_OBJECT *psObj, bool direct);
void aiObjectAddExpectedDamage(BASE_OBJECT *psObj, int damage, bool direct);
// The worth of attacking the target with the slot's weapon; -1 for do not attack.
int targetAttackWeightIfGreaterThan(int threshold, const BASE_OBJECT *psTarget, const BASE_OBJECT *psAttacker,
                                    int weaponSlot);
// The nearest target an allied sensor points out that the weapon can reach; counter-battery targets first.
// The origin becomes 5, or 6 for counter-battery, when one is found.
BASE_OBJECT *aiSearchSensorTargets(BASE_OBJECT *psObj, int weaponSlot, const WEAPON_STATS *psWStats, int *pOrigin);
// The weight of the best target near the unit for the slot, or -1 when there is none.
int aiBestNearestTarget(DROID *psDroid, BASE_OBJECT **ppsObj, int weaponSlot, int extraRange);
bool aiChooseTarget(BASE_OBJECT *psObj, BASE_OBJECT **ppsTarget, int weaponSlot, bool update, int *pOrigin);
// The object a sensor unit or sensor structure should point out: false when it sees none.
bool aiChooseSensorTarget(BASE_OBJECT *psObj, BASE_OBJECT **ppsTarget);
// True once per period for each unit, spread over the ticks by its id.
bool aiPeriodicCheck(const BASE_OBJECT *psObj, uint32_t period);
void aiUpdateDroid(DROID *psDroid);
