// Target choice for units and defences, and the expected-damage bookkeeping that keeps shooters off doomed targets.
#pragma once

#include <cstdint>

struct BASE_OBJECT;
struct DROID;
struct STRUCTURE;
struct WEAPON_STATS;

// Why a structure's weapon has its target.
enum TargetOrigin : uint32_t
{
	ORIGIN_UNKNOWN = 0,
	ORIGIN_VISUAL = 2,     // its own search of what it sees
	ORIGIN_COMMANDER = 4,  // the designated commander's target
	ORIGIN_SENSOR = 5,     // an allied sensor's target
	ORIGIN_CB_SENSOR = 6,  // an allied counter-battery sensor's target
	ORIGIN_RADAR_DETECTOR = 8,
};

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
// Whether the structure's slot reaches the target and has a line of fire to it.
bool structCanReachTarget(const STRUCTURE *psStructure, const BASE_OBJECT *psTarget, int weaponSlot);
bool aiChooseTarget(BASE_OBJECT *psObj, BASE_OBJECT **ppsTarget, int weaponSlot, bool update, int *pOrigin);
// The object a sensor unit or sensor structure should point out: false when it sees none.
bool aiChooseSensorTarget(BASE_OBJECT *psObj, BASE_OBJECT **ppsTarget);
// True once per period for each unit, spread over the ticks by its id.
bool aiPeriodicCheck(const BASE_OBJECT *psObj, uint32_t period);
void aiUpdateDroid(DROID *psDroid);
// The wall or other structure standing on a direct weapon's line to the target; null for indirect weapons.
STRUCTURE *aiBlockingWall(const BASE_OBJECT *psShooter, const BASE_OBJECT *psTarget, const WEAPON_STATS *psStats);
// Whether a blocking structure is worth a unit's shot instead: the wall's owner is not allied to the shooter, and
// the weapon hurts it (above 32 percent).
bool aiWallWorthShooting(const BASE_OBJECT *psShooter, const STRUCTURE *psWall, const WEAPON_STATS *psStats);
