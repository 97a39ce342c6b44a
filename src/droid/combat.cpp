// Damage bookkeeping shared by units, structures and features.
#include "droid/combat.h"

#include <algorithm>

#include "objects/droid.h"
#include "objects/feature.h"
#include "objects/objexternal.h"
#include "stats/propulsiontypes.h"
#include "stats/upgrades.h"
#include "structure/structuredef.h"
#include "structure/structurestatsfile.h"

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

int weaponEffectModifier(int damage, WEAPON_EFFECT effect, const BASE_OBJECT *psTarget)
{
	if (damage == 0)
	{
		return 0;
	}
	int64_t modifier = 100;
	if (psTarget && effect < WE_NUMEFFECTS)
	{
		if (psTarget->type == OBJ_STRUCTURE)
		{
			const STRUCTURE_STATS *psStats = static_cast<const STRUCTURE *>(psTarget)->pStructureType;
			if (psStats && psStats->strength < NUM_STRUCT_STRENGTH)
			{
				modifier = structureEffectModifier[effect][psStats->strength];
			}
		}
		else if (psTarget->type == OBJ_DROID)
		{
			auto psDroid = static_cast<const DROID *>(psTarget);
			const PROPULSION_STATS *psPropulsion = psDroid->getPropulsionStats();
			const BODY_STATS *psBody = psDroid->getBodyStats();
			if (psPropulsion && psBody && psPropulsion->propulsionType < PROPULSION_TYPE_NUM && psBody->size < SIZE_NUM)
			{
				modifier = int64_t(weaponModifiers[effect][psPropulsion->propulsionType]) +
				           weaponBodyModifiers[effect][psBody->size] - 100;
			}
		}
	}
	const int64_t product = int64_t(damage) * modifier;
	return product < 200 ? 1 : int(product / 100);
}
