// Combat services the object code uses: applying damage and the projectile kind of a weapon.
#pragma once

#include <cstdint>

#include "stats/statsdef.h"

struct BASE_OBJECT;
struct PROJECTILE;
struct WEAPON;

// Subtracts damage after armour; returns the damage dealt as a 16.16 fraction of the full body, or minus the
// remaining body's fraction when the blow is fatal (the caller destroys the object).
int32_t objDamage(BASE_OBJECT *psObj, PROJECTILE *psProjectile, unsigned damage, unsigned originalhp,
                  WEAPON_CLASS weaponClass, WEAPON_SUBCLASS weaponSubClass, bool isDamagePerSecond, int minDamage,
                  bool empRadiusHit);
// The object's armour against a weapon class (structures have none yet).
int32_t objArmour(const BASE_OBJECT *psObj, WEAPON_CLASS weaponClass);
// Whether the weapon fires directly.
bool proj_Direct(const WEAPON_STATS *psStats);
// Damage scaled by the weapon effect's modifier against the target's propulsion and body, or its strength.
int weaponEffectModifier(int damage, WEAPON_EFFECT effect, const BASE_OBJECT *psTarget);
// Fires the weapon at the target when it is loaded, aimed, in range and in sight; true when a shot left.
bool combFire(WEAPON *psWeap, BASE_OBJECT *psAttacker, BASE_OBJECT *psTarget, int weaponSlot);
// An indirect shot tells the target's side where it came from: their counter-battery sensors in range take the
// shooter as their target.
void counterBatteryFire(BASE_OBJECT *psAttacker, BASE_OBJECT *psTarget);
// The damage one shot of the weapon is expected to do to the target.
int32_t projExpectedDamage(const WEAPON_STATS *psStats, unsigned player, const BASE_OBJECT *psTarget);
// Hands damage to the object's own damage function and counts experience and kills.
int32_t objectDamageDispatch(PROJECTILE *psProj, BASE_OBJECT *psObj, unsigned damage, WEAPON_CLASS weaponClass,
                             WEAPON_SUBCLASS weaponSubClass, unsigned impactTime, bool isDamagePerSecond, int minDamage,
                             bool empRadiusHit);
