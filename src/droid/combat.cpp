// Damage bookkeeping shared by units, structures and features.
#include "droid/combat.h"
#include "objects/controlhooks.h"

#include <algorithm>

#include "droid/cmddroid.h"
#include "droid/difficulty.h"
#include "droid/projectile.h"
#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/syncdebug.h"
#include "objects/droid.h"
#include "objects/droidlife.h"
#include "objects/experience.h"
#include "objects/feature.h"
#include "objects/group.h"
#include "objects/objexternal.h"
#include "objects/unitstats.h"
#include "src/objects/multiplaystate.h"
#include "stats/propulsiontypes.h"
#include "stats/upgrades.h"
#include "structure/structuredamage.h"
#include "structure/structuredef.h"
#include "structure/structurestatsfile.h"

// Two movement models count as direct. combFire treats the others as indirect: they skip the line
// of fire test and get a launch angle instead. A null weapon gives false.
bool proj_Direct(const WEAPON_STATS *psStats)
{
	ASSERT_OR_RETURN(false, psStats, "Called with NULL weapon");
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
	case OBJ_STRUCTURE:
	{
		auto psStruct = static_cast<const STRUCTURE *>(psObj);
		// A structure under construction has no armour yet. The same 0 covers missing stats and a
		// player outside the upgrade table, both of which would break the lookup below.
		if (psStruct->status == STATUS_BEING_BUILT || psStruct->pStructureType == nullptr ||
		    psObj->player >= MAX_PLAYERS)
		{
			return 0;
		}
		const auto &upgrade = psStruct->pStructureType->upgrade[psObj->player];
		// The thermal value serves every weapon class other than kinetic.
		return int32_t(weaponClass == WC_KINETIC ? upgrade.armour : upgrade.thermal);
	}
	case OBJ_FEATURE:
		// Features resist kinetic weapons only.
		return weaponClass == WC_KINETIC ? int32_t(static_cast<const FEATURE *>(psObj)->psStats->armour) : 0;
	default:
		return 0;
	}
}

namespace
{
// The level that weakens incoming damage. Units use their own effective level, structures share
// one level that does not depend on the structure, and anything else has 0.
unsigned damageLevel(const BASE_OBJECT *psObj)
{
	switch (psObj->type)
	{
	case OBJ_DROID:
		return droidEffectiveLevel(static_cast<const DROID *>(psObj), true);
	case OBJ_STRUCTURE:
		return structDamageExpLevel();
	default:
		return 0;
	}
}
} // namespace

// The order of steps matters: the hit is recorded, difficulty scales the damage, the attacked
// event fires, level and armour reduce the rest, and what remains goes to the shield and then the
// body. The sign of the result is how callers such as objectDamageDispatch learn of a kill.
int32_t objDamage(BASE_OBJECT *psObj, PROJECTILE *psProjectile, unsigned damage, unsigned originalhp,
                  WEAPON_CLASS weaponClass, WEAPON_SUBCLASS weaponSubClass, bool isDamagePerSecond, int minDamage,
                  bool empRadiusHit)
{
	// Negative armour is raised to 0, so it cannot add to the damage.
	const int64_t armour = std::max(objArmour(psObj, weaponClass), 0);
	// Kept because the field may be overwritten just below, while the attacked event needs the
	// time of the previous hit.
	const uint32_t lastHit = psObj->timeLastHit;
	// After an EMP hit, hits of other kinds leave the time and subclass alone. combFire relies on
	// this to work out how long ago the EMP struck.
	if (!(psObj->lastHitSubClass == WSC_EMP && weaponSubClass != WSC_EMP))
	{
		psObj->timeLastHit = gameTime;
		psObj->lastHitSubClass = weaponSubClass;
	}
	// A unit caught in the EMP radius loses its whole shield but no body, and the attacked event
	// is not raised.
	if (weaponSubClass == WSC_EMP && empRadiusHit)
	{
		if (psObj->type == OBJ_DROID && static_cast<DROID *>(psObj)->shieldPoints > 0)
		{
			static_cast<DROID *>(psObj)->shieldPoints = 0;
		}
		return 0;
	}
	// The flag is true when the victim belongs to anyone but the local player. The result is
	// floored at 0 before it becomes unsigned.
	damage = unsigned(std::max(modifyDamageForDifficulty(int(damage), psObj->player != selectedPlayer), 0));
	if (psObj->type == OBJ_DROID || psObj->type == OBJ_STRUCTURE)
	{
		// The message flag follows bMultiPlayer only while the event runs and is put back
		// afterwards.
		const bool saved = bMultiMessages;
		bMultiMessages = bMultiPlayer;
		control::triggerEventAttacked(
		    psObj,
		    psProjectile && psProjectile->psAttacker &&
		            (psProjectile->psAttacker->type == OBJ_DROID || psProjectile->psAttacker->type == OBJ_STRUCTURE)
		        ? static_cast<BASE_OBJECT *>(psProjectile->psAttacker)
		        : nullptr,
		    lastHit);
		bMultiMessages = saved;
	}
	const int64_t level = damageLevel(psObj);
	// Each level takes off 6 percent. At level 5, damage 200 becomes 70 * 200 / 100 = 140.
	const int64_t r = (100 - 6 * level) * int64_t(damage) / 100;
	// With r = 140, armour 120 and minDamage 33, the candidates are 46, 20 and 1, so 46 is dealt.
	// With armour 50 it would be 90. The final 1 means that even a fully absorbed hit does
	// something.
	int64_t actual = std::max<int64_t>({int64_t(minDamage) * r / 100, r - armour, 1});
	debug(LOG_ATTACK, "objDamage(%d): body: %d, armour: %d, basic damage: %d, actual damage: %d", int(psObj->id),
	      int(psObj->body), int(armour), int(damage), int(actual));
	if (isDamagePerSecond)
	{
		// Damage over time does not add up across sources. Only the excess over the strongest rate
		// already recorded counts: after 30, a rate of 50 adds 20, and a rate of 30 or less adds
		// nothing.
		const int64_t diff = actual - int64_t(psObj->periodicalDamage);
		if (diff <= 0)
		{
			return 0;
		}
		psObj->periodicalDamage = uint32_t(actual);
		// Turns the rate per second into this tick's share by subtracting two running totals, so
		// fractions are not lost. A rate of 20 with 40 ms ticks gives 0 from 1000 to 1040 and 1
		// from 1040 to 1080.
		actual = diff * (int64_t(gameTime) + deltaGameTime) / 1000 - diff * int64_t(gameTime) / 1000;
	}
	debug_logWithId(int(psObj->id), __func__, "objDamage: Penetrated %d", int(actual));
	syncLogLine(__func__, "damage%u dam%u,o%u,wc%d.%d,ar%d,lev%d,aDam%d,isDps%d", unsigned(psObj->id), damage,
	            originalhp, int(weaponClass), int(weaponSubClass), int(armour), int(level), int(actual),
	            int(isDamagePerSecond));
	// Must come before the divisions below. The result reads as the loss of a full body.
	if (originalhp == 0)
	{
		ASSERT(false, "original hitpoints are 0 ?");
		return -65536;
	}
	if (actual >= int64_t(psObj->body))
	{
		// A fatal blow reports only the body that was left: 25 of 100 gives -16384. The body field
		// itself is not changed here.
		return -int32_t(int64_t(psObj->body) * 65536 / originalhp);
	}
	if (psObj->type == OBJ_DROID)
	{
		DROID *psDroid = static_cast<DROID *>(psObj);
		if (psDroid->shieldPoints > 0)
		{
			// The shield absorbs first: 30 points against 50 damage leave 0 shield and 20 for the
			// body. The returned fraction then counts only those 20.
			const int64_t shield = psDroid->shieldPoints;
			psDroid->shieldPoints = int32_t(std::max<int64_t>(shield - actual, 0));
			actual = std::max<int64_t>(actual - shield, 0);
			if (psDroid->shieldPoints == 0)
			{
				// An emptied shield notes the unit's own time as the moment its regeneration was
				// interrupted.
				psDroid->shieldInterruptRegenTime = psDroid->time;
			}
		}
	}
	psObj->body -= uint32_t(actual);
	syncDebugObject(psObj, 'D');
	return int32_t(actual * 65536 / originalhp);
}

// Follows the level, armour and minimum steps of objDamage without touching the target. It leaves
// the shield out of account and returns at least 1 for valid arguments.
int32_t projExpectedDamage(const WEAPON_STATS *psStats, unsigned player, const BASE_OBJECT *psTarget)
{
	if (psTarget == nullptr || psStats == nullptr)
	{
		return 0;
	}
	int64_t d = weaponEffectModifier(int(weaponDamage(psStats, player)), psStats->weaponEffect, psTarget);
	d = modifyDamageForDifficulty(int(d), psTarget->player != selectedPlayer);
	const int64_t armour = objArmour(psTarget, psStats->weaponClass);
	const int64_t level = damageLevel(psTarget);
	const int64_t r = (100 - 6 * level) * d / 100;
	// The player indexes the upgrade table, so one out of range gets no minimum share.
	int64_t m = player < MAX_PLAYERS ? r * psStats->upgrade[player].minimumDamage / 100 : 0;
	if (m < r - armour)
	{
		m = r - armour;
	}
	return int32_t(std::max<int64_t>(m, 1));
}

// In 16.16: how much the victim is worth against the attacker, by power cost and build points, each 0.5 to 2.
static int64_t victimStrength(const DROID *psAttacker, const DROID *psVictim)
{
	const int64_t power = calcPower(psAttacker);
	const int64_t points = droidBuildPoints(psAttacker);
	// A free attacker would cause a division by zero; its victim counts at the lowest worth, 0.5.
	if (power == 0 || points == 0)
	{
		return 32768;
	}
	// A victim costing three times as much is capped at 131072. With equal build points (65536)
	// the average is 98304, or 1.5.
	const int64_t byPower = std::clamp<int64_t>(int64_t(calcPower(psVictim)) * 65536 / power, 32768, 131072);
	const int64_t byPoints = std::clamp<int64_t>(int64_t(droidBuildPoints(psVictim)) * 65536 / points, 32768, 131072);
	return (byPower + byPoints) / 2;
}

int32_t objectDamageDispatch(PROJECTILE *psProj, BASE_OBJECT *psObj, unsigned damage, WEAPON_CLASS weaponClass,
                             WEAPON_SUBCLASS weaponSubClass, unsigned impactTime, bool isDamagePerSecond, int minDamage,
                             bool empRadiusHit)
{
	int32_t relative;
	switch (psObj->type)
	{
	case OBJ_DROID:
		relative = droidDamage(static_cast<DROID *>(psObj), psProj, damage, weaponClass, weaponSubClass, impactTime,
		                       isDamagePerSecond, minDamage, empRadiusHit);
		break;
	case OBJ_STRUCTURE:
		relative = structureDamage(static_cast<STRUCTURE *>(psObj), psProj, damage, weaponClass, weaponSubClass,
		                           impactTime, isDamagePerSecond, minDamage, empRadiusHit);
		break;
	case OBJ_FEATURE:
		relative = featureDamage(static_cast<FEATURE *>(psObj), damage, weaponClass, weaponSubClass, impactTime,
		                         isDamagePerSecond, minDamage, empRadiusHit);
		break;
	case OBJ_PROJECTILE:
		ASSERT(false, "invalid object type: OBJ_PROJECTILE (id=%d)", int(psObj->id));
		return 0;
	default:
		ASSERT(false, "unknown object type %d, id=%d", int(psObj->type), int(psObj->id));
		return 0;
	}
	SIMPLE_OBJECT *psAttacker = psProj ? psProj->psAttacker : nullptr;
	// A negative result means the object was destroyed. The kill counts in multiplayer only,
	// against another player's object, and not when the shot was aimed at a feature.
	if (bMultiPlayer && relative < 0 && psAttacker != nullptr && psObj->player != psAttacker->player &&
	    (psProj->psTarget == nullptr || psProj->psTarget->type != OBJ_FEATURE))
	{
		control::multiStatsCountKill(psObj, int(psAttacker->player));
	}
	// Experience needs a unit or structure as attacker and a victim of another player. A known
	// attacker also proves that psProj is not null, so its target can be read.
	if (psAttacker == nullptr || (psAttacker->type != OBJ_DROID && psAttacker->type != OBJ_STRUCTURE) ||
	    (psProj->psTarget && psProj->psTarget->type == OBJ_FEATURE) || psObj->player == psAttacker->player)
	{
		return relative;
	}
	// The share of the body destroyed becomes experience: a quarter, 16384, at a modifier of 200
	// percent gives 32768. The absolute value lets fatal blows count too.
	int64_t inc = int64_t(std::abs(relative)) * projGetExperienceModifier(psAttacker->player) / 100;
	if (psAttacker->type == OBJ_STRUCTURE)
	{
		// A structure's shot at what the designator attacks counts for the designator; an experience increase out
		// of range is refused, but the kill still counts.
		DROID *psDesignator = psAttacker->player < MAX_PLAYERS ? cmdDroidDesignatorOf(psAttacker->player) : nullptr;
		const bool designated = psDesignator != nullptr && psDesignator->action == DACTION_ATTACK &&
		                        psDesignator->psActionTarget[0] == psProj->psTarget;
		if (inc >= 137625)
		{
			ASSERT(false, "Experience increase out of range");
		}
		else if (designated)
		{
			droidIncreaseExperience(psDesignator, uint32_t(inc));
		}
		if (designated && relative < 0)
		{
			++psDesignator->kills;
		}
		return relative;
	}
	DROID *psDroid = static_cast<DROID *>(psAttacker);
	if (bMultiPlayer && psProj->psTarget != nullptr && psProj->psTarget->type == OBJ_DROID)
	{
		// The worth comes from the unit the shot was aimed at, which need not be the object that
		// was hit.
		inc = inc * victimStrength(psDroid, static_cast<const DROID *>(psProj->psTarget)) / 65536;
	}
	// One limit guards all three gains: an increase at or above it is refused for the shooter, its
	// commander and its sensor alike.
	if (inc < 137625)
	{
		droidIncreaseExperience(psDroid, uint32_t(inc));
		cmdDroidUpdateExperience(psDroid, uint32_t(inc));
		// A unit firing in support of a sensor unit gives it the same full amount, unless the
		// sensor is already dead.
		BASE_OBJECT *psSensor = orderStateTarget(psDroid, DORDER_FIRESUPPORT);
		if (psSensor != nullptr && psSensor->type == OBJ_DROID && psSensor->died == 0)
		{
			droidIncreaseExperience(static_cast<DROID *>(psSensor), uint32_t(inc));
		}
	}
	else
	{
		ASSERT(false, "Experience increase out of range");
	}
	if (relative < 0)
	{
		++psDroid->kills;
		// The commander gets the kill at any distance, while its share of the experience depends
		// on range.
		if (hasCommander(psDroid))
		{
			++psDroid->psGroup->psCommander->kills;
		}
	}
	return relative;
}

int weaponEffectModifier(int damage, WEAPON_EFFECT effect, const BASE_OBJECT *psTarget)
{
	// Zero has to leave early, since the last line turns every small product into 1.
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
				modifier = structureStrengthModifiers[effect][psStats->strength];
			}
		}
		else if (psTarget->type == OBJ_DROID)
		{
			auto psDroid = static_cast<const DROID *>(psTarget);
			const PROPULSION_STATS *psPropulsion = psDroid->getPropulsionStats();
			const BODY_STATS *psBody = psDroid->getBodyStats();
			if (psPropulsion && psBody && psPropulsion->propulsionType < PROPULSION_TYPE_NUM && psBody->size < SIZE_NUM)
			{
				// Both tables hold percentages around 100, so one 100 is taken off: 120 for
				// propulsion and 90 for body give 110.
				modifier = int64_t(weaponModifiers[effect][psPropulsion->propulsionType]) +
				           weaponBodyModifiers[effect][psBody->size] - 100;
			}
		}
	}
	const int64_t product = int64_t(damage) * modifier;
	// Positive damage never rounds away: 3 at 25 percent makes a product of 75 and still deals 1.
	return product < 200 ? 1 : int(product / 100);
}
