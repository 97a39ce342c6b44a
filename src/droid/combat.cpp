// Damage bookkeeping shared by units, structures and features.
#include "droid/combat.h"

#include <algorithm>

#include "objects/droid.h"
#include "objects/feature.h"
#include "objects/objexternal.h"
#include "stats/upgrades.h"

bool proj_Direct(const WEAPON_STATS *psStats)
{
	return psStats->movementModel == MM_DIRECT || psStats->movementModel == MM_HOMINGDIRECT;
}

int32_t objArmour(const BASE_OBJECT *psObj, WEAPON_CLASS weaponClass)
{
	switch (psObj->type)
	{
	case OBJ_DROID:
	{
		auto psDroid = static_cast<const DROID *>(psObj);
		return bodyArmour(psDroid->getBodyStats(), psDroid->player, weaponClass);
	}
	case OBJ_FEATURE:
		return weaponClass == WC_KINETIC ? int32_t(static_cast<const FEATURE *>(psObj)->psStats->armour) : 0;
	default:
		return 0;
	}
}

int32_t objDamage(BASE_OBJECT *psObj, PROJECTILE *, unsigned damage, unsigned originalhp, WEAPON_CLASS weaponClass,
                  WEAPON_SUBCLASS weaponSubClass, bool, int minDamage, bool)
{
	psObj->timeLastHit = gameTime;
	psObj->lastHitSubClass = weaponSubClass;
	int64_t armour = std::max(objArmour(psObj, weaponClass), 0);
	int64_t actual = std::max<int64_t>(int64_t(damage) - armour, int64_t(damage) * std::max(minDamage, 0) / 100);
	uint32_t full = std::max(originalhp, 1u);
	if (actual >= int64_t(psObj->body))
	{
		int32_t remaining = int32_t(int64_t(psObj->body) * 65536 / full);
		psObj->body = 0;
		return -std::max(remaining, 1);
	}
	psObj->body -= uint32_t(actual);
	return int32_t(actual * 65536 / full);
}
