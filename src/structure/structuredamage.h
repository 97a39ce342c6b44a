// Damage to structures, their destruction and their removal from the world.
#pragma once

#include <cstdint>

#include "stats/statsdef.h"

struct PROJECTILE;
struct STRUCTURE;

// 16.16 fixed point: 0 undamaged, 65536 fully damaged.
uint32_t getStructureDamage(const STRUCTURE *psStructure);
// Negative when the structure was destroyed.
int32_t structureDamage(STRUCTURE *psStructure, PROJECTILE *psProjectile, unsigned damage, WEAPON_CLASS weaponClass,
                        WEAPON_SUBCLASS weaponSubClass, unsigned impactTime, bool isDamagePerSecond, int minDamage,
                        bool empRadiusHit);
bool destroyStruct(STRUCTURE *psDel, unsigned impactTime);
// Takes the structure out of the world, destroying it with bDestroy; true when an oil resource was put back.
bool removeStruct(STRUCTURE *psDel, bool bDestroy);
