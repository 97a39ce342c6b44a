// Firing a weapon: reload and salvo timing, range and hit chance, leading a moving target and scattering a miss.
#include "droid/combat.h"

#include "droid/ai.h"
#include "droid/order.h"
#include "droid/projectile.h"
#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/syncdebug.h"
#include "map/lineoffire.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/visibility.h"
#include "src/objects/multiplaystate.h"
#include "objects/droid.h"
#include "objects/experience.h"
#include "objects/gamerandom.h"
#include "objects/objmem.h"
#include "stats/stats.h"
#include "stats/upgrades.h"
#include "structure/structuredef.h"
#include "structure/structurequeries.h"
#include "structure/structureupdate.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Sine goes to x and cosine to y, so angle 0 points along positive y. This matches the
// iArcTan2(dx, dy) calls below.
Vector2i combFireHelper(uint16_t angle, int32_t r)
{
	return {iSineR(angle, r), iCosineR(angle, r)};
}

} // namespace

// Every refusal comes before the shot is counted, so a false result leaves lastFired and
// shotsFired as they were. After that the aim point is led, the hit is rolled and the projectile
// is launched.
bool combFire(WEAPON *psWeap, BASE_OBJECT *psAttacker, BASE_OBJECT *psTarget, int weaponSlot)
{
	ASSERT_OR_RETURN(false, psWeap != nullptr, "Invalid weapon pointer");
	ASSERT_OR_RETURN(false, psAttacker != nullptr && psTarget != nullptr, "Invalid attacker or target");
	CHECK_OBJECT(psAttacker);
	CHECK_OBJECT(psTarget);
	if (psAttacker->type == OBJ_DROID && static_cast<DROID *>(psAttacker)->isVtol() &&
	    psWeap->usedAmmo >= getNumAttackRuns(static_cast<DROID *>(psAttacker), weaponSlot))
	{
		debug_logWithId(int(psAttacker->id), __func__, "VTOL slot %d is empty", weaponSlot);
		return false;
	}
	// Guards the index into asWeaponStats below.
	if (psWeap->nStat >= asWeaponStats.size())
	{
		ASSERT(false, "Invalid range referenced for numWeaponStats, %d > %zu", int(psWeap->nStat),
		       asWeaponStats.size());
		return false;
	}
	if (!weaponCanTarget(psAttacker, psTarget, weaponSlot))
	{
		return false;
	}
	const WEAPON_STATS *psStats = &asWeaponStats[psWeap->nStat];
	const unsigned owner = psAttacker->player;
	// Refused rather than only reported: the owner indexes the per-player upgrade tables below.
	ASSERT_OR_RETURN(false, owner < MAX_PLAYERS, "psAttacker->player = %hhu", psAttacker->player);
	// The earliest moment inside this tick: at game time 1000 with a 100 ms tick it is 901. Dating
	// shots within the tick keeps the rate of fire from being rounded to whole ticks.
	uint32_t fireTime = gameTime - deltaGameTime + 1;
	const uint8_t numRounds = psStats->upgrade[owner].numRounds;
	if (weaponReloadTime(psStats, owner) != 0)
	{
		const uint32_t reloaded = psWeap->lastFired + weaponReloadTime(psStats, owner);
		// An empty weapon must wait out the reload. One with rounds left is filled up again only
		// if a full reload time has passed since its last shot.
		if (psWeap->ammo == 0)
		{
			fireTime = std::max(fireTime, reloaded);
			if (fireTime > gameTime)
			{
				return false;
			}
			psWeap->ammo = numRounds;
		}
		else if (reloaded <= fireTime)
		{
			psWeap->ammo = numRounds;
		}
	}
	// With a last shot at 940, a pause of 50 gives 990, which fits a tick ending at 1000; a pause
	// of 80 gives 1020 and must wait. The minimum of 1 keeps two shots from sharing a moment.
	fireTime = std::max(fireTime, psWeap->lastFired + std::max(weaponFirePause(psStats, owner), 1u));
	if (fireTime > gameTime)
	{
		return false;
	}
	// The firing player needs full visibility of the target, for indirect weapons too.
	if (psTarget->visible[owner] != UINT8_MAX)
	{
		debug_logWithId(int(psAttacker->id), __func__, "combFire(%u[%s]->%u): Object has no indirect sight of target",
		                unsigned(psAttacker->id), psStats->name.c_str(), unsigned(psTarget->id));
		return false;
	}
	const bool tall = (psAttacker->type == OBJ_DROID && static_cast<DROID *>(psAttacker)->isVtol()) ||
	                  (psAttacker->type == OBJ_STRUCTURE && static_cast<STRUCTURE *>(psAttacker)->pStructureType &&
	                   static_cast<STRUCTURE *>(psAttacker)->pStructureType->height >= 2);
	// Indirect weapons skip this test and deal with obstacles through the launch angle further
	// down.
	if (proj_Direct(psStats) && !lineOfFire(psAttacker, psTarget, weaponSlot, tall))
	{
		debug_logWithId(int(psAttacker->id), __func__, "combFire(%u[%s]->%u): No direct line of sight to target",
		                unsigned(psAttacker->id), objDescription(psAttacker), unsigned(psTarget->id));
		return false;
	}
	const int32_t dx = psTarget->pos.x - psAttacker->pos.x, dy = psTarget->pos.y - psAttacker->pos.y;
	const int32_t dz = psTarget->pos.z - psAttacker->pos.z;
	// A weapon that cannot turn needs the unit to face its target within 182 units, about one
	// degree. The 16-bit casts handle the wrap: direction 100 against bearing 65500 counts as 136.
	if (psAttacker->type == OBJ_DROID && psStats->rotate == 0 &&
	    std::abs(int32_t(int16_t(uint16_t(psAttacker->rot.direction - iArcTan2(dx, dy))))) > 182)
	{
		return false;
	}
	const int32_t dist = iHypotenuse(dx, dy);
	int32_t longRange = proj_GetLongRange(*psStats, int(owner));
	const int32_t shortRange = proj_GetShortRange(*psStats, int(owner));
	const int32_t minRange = proj_GetMinRange(*psStats, int(owner));
	int32_t angle = 0;
	if (!proj_Direct(psStats) && dist > 0)
	{
		// Fired steeply over an obstacle, a shell reaches less far.
		angle = std::min(arcOfFire(psAttacker, psTarget, weaponSlot, true), 14563);
		// 8192 is 45 degrees, where a shell flies furthest. Beyond that the range shrinks with the
		// sine of twice the angle: at 60 degrees a range of 1000 becomes about 866.
		if (angle >= 8193 && iSine(uint16_t(2 * angle)) < iSine(16384))
		{
			longRange = int32_t(int64_t(longRange) * iSine(uint16_t(2 * angle)) / iSine(16384));
		}
	}
	int64_t chance;
	// The short range chance is tried first, then the long one. A target nearer than the minimum
	// range is refused just like one too far away.
	if (dist >= minRange && dist <= shortRange)
	{
		chance = weaponShortHit(psStats, owner);
	}
	else if (dist >= minRange && dist <= longRange)
	{
		chance = weaponLongHit(psStats, owner);
	}
	else
	{
		debug_logWithId(int(psAttacker->id), __func__, "combFire(%u[%s]->%u): Out of range", unsigned(psAttacker->id),
		                psStats->name.c_str(), unsigned(psTarget->id));
		return false;
	}
	if (angle >= 8193)
	{
		// Steep fire is also less accurate: at 60 degrees about 70 percent of the chance remains.
		chance = chance * iCosine(uint16_t(angle)) / iCosine(8192);
	}
	// Both level adjustments are taken from this same base. From 50, an attacker of level 4 adds
	// 10 and a target of level 2 takes off 5, giving 55.
	const int64_t base = chance;
	if (psAttacker->type == OBJ_DROID)
	{
		chance += base * 5 * droidEffectiveLevel(static_cast<DROID *>(psAttacker), true) / 100;
	}
	if (psTarget->type == OBJ_DROID)
	{
		chance -= base * 5 * droidEffectiveLevel(static_cast<DROID *>(psTarget), true) / 100;
	}
	if (psAttacker->type == OBJ_DROID && static_cast<DROID *>(psAttacker)->sMove.Status != MOVEINACTIVE &&
	    !psStats->fireOnMove)
	{
		return false;
	}
	// Stores the moment within the tick rather than gameTime, so the next pause is counted from
	// the exact shot.
	psWeap->lastFired = fireTime;
	// Rounds are used up only by weapons that have a reload time.
	if (weaponReloadTime(psStats, owner) != 0 && psWeap->ammo > 0)
	{
		--psWeap->ammo;
	}
	++psWeap->shotsFired;

	Vector3i aim = psTarget->pos;
	// Only a unit with no bump in progress is led; other targets are aimed at where they stand.
	if (psTarget->type == OBJ_DROID && static_cast<DROID *>(psTarget)->sMove.bumpTime == 0)
	{
		const DROID *psMoving = static_cast<const DROID *>(psTarget);
		int64_t t;
		if (!proj_Direct(psStats) && dist > minRange)
		{
			int32_t vXY = 0, vZ = 0;
			// Only the flight time is used here; both velocities are thrown away.
			t = projIndirectLaunchVelocity(dist, dz, int32_t(psStats->flightSpeed), &vXY, &vZ, angle);
		}
		else
		{
			t = int64_t(dist) * 1000 / std::max<int64_t>(psStats->flightSpeed, 1);
		}
		// Here r is what remains of 10 seconds since the EMP hit. A hit within the last second
		// means no lead at all. After 4 seconds r is 6000, so a flight time of 7000 leads the
		// target by only 1000 ms.
		if (psMoving->lastHitSubClass == WSC_EMP)
		{
			const int64_t r = int64_t(psMoving->timeLastHit) - gameTime + 10000;
			t = r >= 9000 ? 0 : std::max<int64_t>(t - std::clamp<int64_t>(r, 0, 10000), 0);
		}
		const Vector2i lead = combFireHelper(psMoving->sMove.moveDirection, int32_t(t * psMoving->sMove.moveSpeed / 1000));
		aim.x += lead.x;
		aim.y += lead.y;
		if (!psMoving->isFlying() && !psMoving->isFlightBasedTransporter())
		{
			// The led point may lie on higher or lower ground than the target does now, so its
			// height is read again. Flying targets keep their own height.
			aim.z = map_Height(aim.x, aim.y);
		}
	}
	BASE_OBJECT *psAimed = psTarget;
	if (int64_t(gameRand(100)) <= chance)
	{
		debug_logWithId(int(psAttacker->id), __func__, "combFire: [%s]->%u: resultHitChance=%d, visibility=%d",
		                psStats->name.c_str(), unsigned(psTarget->id), int(chance), int(psTarget->visible[owner]));
		syncLogLine(__func__, "hit=(%d,%d,%d)", aim.x, aim.y, aim.z);
	}
	else
	{
		const int32_t d2 = iHypotenuse(psAttacker->pos.x - aim.x, psAttacker->pos.y - aim.y);
		// At distance 1000 a chance of 50 gives 400 and a chance of 100 gives 200. The first case
		// avoids dividing by zero and spreads a hopeless shot widest.
		const int64_t m = chance <= 0 ? 2 * int64_t(d2) : int64_t(d2) * 100 / chance / 5;
		const int64_t k = int64_t(gameRand(100)) + 1;
		// Cubing k keeps most misses close: with m = 400, k = 50 adds only 50 and k = 100 adds all
		// 400. The first term moves the point away from the target by twice its size.
		const int32_t offset = int32_t(2 * establishTargetShape(psTarget).sizeX + k * k * k * m / 1000000);
		// The base direction runs from the aim point back to the attacker, with up to 135 degrees
		// to either side. The quarter circle behind the target is therefore left out.
		const uint16_t direction =
		    uint16_t(iArcTan2(psAttacker->pos.x - aim.x, psAttacker->pos.y - aim.y) + gameRand(49152) - 24576);
		const Vector2i miss = combFireHelper(direction, offset);
		aim.x += miss.x;
		aim.y += miss.y;
		debug_logWithId(int(psAttacker->id), __func__, "combFire: Missed shot by (%4d,%4d)", miss.x, miss.y);
		syncLogLine(__func__, "miss=(%d,%d,%d)", aim.x, aim.y, aim.z);
		// A missed shot carries no target, only the point it flies to.
		psAimed = nullptr;
	}
	// Leading or scattering can push the point off the map, so it is pulled back to at most one
	// tile short of the far edges.
	aim.x = std::clamp(aim.x, 0, world_coord(mapWidth) - TILE_UNITS);
	aim.y = std::clamp(aim.y, 0, world_coord(mapHeight) - TILE_UNITS);
	projLaunchAngled(psWeap, psAttacker, owner, aim, psAimed, psTarget->player == selectedPlayer, weaponSlot, angle,
	                 fireTime);
	return true;
}

void counterBatteryFire(BASE_OBJECT *psAttacker, BASE_OBJECT *psTarget)
{
	if (psTarget == nullptr || psAttacker == nullptr || psAttacker->player == psTarget->player ||
	    aiObjectWillDie(psAttacker, false))
	{
		return;
	}
	CHECK_OBJECT(psTarget);
	for (BASE_OBJECT *psSensor : apsSensorObjects)
	{
		// Both players are checked before they index the alliance table. Only sensors allied with
		// the target's player respond.
		if (psTarget->player >= MAX_PLAYER_SLOTS || psSensor->player >= MAX_PLAYER_SLOTS ||
		    alliances[psTarget->player][psSensor->player] != ALLIANCE_FORMED)
		{
			continue;
		}
		bool counterBattery = false;
		if (psSensor->type == OBJ_STRUCTURE)
		{
			const STRUCTURE *psStruct = static_cast<const STRUCTURE *>(psSensor);
			const SENSOR_STATS *psSensorStats = psStruct->pStructureType ? psStruct->pStructureType->pSensor : nullptr;
			// A structure qualifies through the general query or through a sensor of the VTOL
			// counter-battery type.
			counterBattery = structHasCBSensor(psStruct) || (psSensorStats && psSensorStats->type == VTOL_CB_SENSOR);
		}
		else if (psSensor->type == OBJ_DROID)
		{
			counterBattery = droidIsCBSensor(static_cast<const DROID *>(psSensor));
		}
		if (!counterBattery)
		{
			continue;
		}
		const int64_t range = objSightRange(psSensor);
		// The distance runs from the sensor to the object fired at, not to the shooter. Squares
		// are compared in 64 bits, and a target exactly at the edge is out of range.
		const int64_t dx = int64_t(psSensor->pos.x) - psTarget->pos.x, dy = int64_t(psSensor->pos.y) - psTarget->pos.y;
		if (dx * dx + dy * dy >= range * range)
		{
			continue;
		}
		if (psSensor->type == OBJ_STRUCTURE)
		{
			// Structures take the shooter as target directly, while units get an order to observe
			// it.
			_setStructureTarget(static_cast<STRUCTURE *>(psSensor), psAttacker, 0, ORIGIN_CB_SENSOR);
		}
		else
		{
			orderDroidObj(static_cast<DROID *>(psSensor), DORDER_OBSERVE, psAttacker, ModeImmediate);
		}
	}
}
