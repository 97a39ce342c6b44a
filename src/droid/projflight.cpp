// Projectiles: the store, the launch with its trajectory, the flight with contact tests, and the impact with blast
// and burning damage.
#include "droid/projectile.h"

#include "droid/ai.h"
#include "droid/combat.h"
#include "droid/move.h"
#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/netplay/netplayer.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/objectgrid.h"
#include "objects/droid.h"
#include "objects/experience.h"
#include "objects/feature.h"
#include "objects/gamerandom.h"
#include "objects/pagedcontainer.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "stats/stats.h"
#include "stats/upgrades.h"
#include "structure/structuredef.h"

#include <algorithm>
#include <vector>

namespace
{
using ProjectileContainer = PagedObjectContainer<PROJECTILE, 1024>;

ProjectileContainer &projectileStorage()
{
	static ProjectileContainer storage;
	return storage;
}

std::vector<PROJECTILE *> projectileList;
uint32_t projectileIdCounter = 0;
constexpr uint32_t PROJECTILE_ID_BASE = 0xDEAD0001u;

bool allied(unsigned a, unsigned b)
{
	return a == b || (a < MAX_PLAYER_SLOTS && b < MAX_PLAYER_SLOTS && alliances[a][b] == ALLIANCE_FORMED);
}

void eraseProjectile(PROJECTILE *psProj)
{
	ProjectileContainer::Location loc;
	if (!projectileStorage().findSlot(psProj, loc))
	{
		ASSERT(false, "Invalid projectile, not found in global storage");
		return;
	}
	projectileStorage().eraseReuse(loc);
}

void setTarget(PROJECTILE *psProj, BASE_OBJECT *psTarget)
{
	const bool direct = psProj->psWStats && proj_Direct(psProj->psWStats);
	aiObjectAddExpectedDamage(psProj->psTarget, -psProj->expectedDamageCaused, direct);
	psProj->psTarget = psTarget;
	aiObjectAddExpectedDamage(psProj->psTarget, psProj->expectedDamageCaused, direct);
}

// The radius within which a shot touches the object.
int32_t hitRadius(const BASE_OBJECT *psObj)
{
	if (psObj->type == OBJ_STRUCTURE)
	{
		const STRUCTURE_STATS *psStats = static_cast<const STRUCTURE *>(psObj)->pStructureType;
		return psStats ? 64 * std::max(psStats->baseWidth, psStats->baseBreadth) : 64;
	}
	if (psObj->type == OBJ_FEATURE)
	{
		const FEATURE_STATS *psStats = static_cast<const FEATURE *>(psObj)->psStats;
		return psStats ? 64 * std::max(psStats->width, psStats->breadth) : 64;
	}
	return std::max(moveObjRadius(psObj), 16);
}

bool mayHitGround(const WEAPON_STATS *psStats)
{
	return (psStats->targetLayers & 1) != 0;
}

bool mayHitAir(const WEAPON_STATS *psStats)
{
	return (psStats->targetLayers & 2) != 0;
}

int32_t flightExtension(const WEAPON_STATS *psStats)
{
	switch (psStats->weaponSubClass)
	{
	case WSC_MGUN:
	case WSC_COMMAND:
		return 120;
	case WSC_AAGUN:
		return 100;
	default:
		return 150;
	}
}

// The fraction (in 1/1024) of this tick's stretch at which it first comes within r of the point, or -1.
int32_t circleContact(Vector3i a, Vector3i b, int64_t r)
{
	const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
	const int64_t qa = dx * dx + dy * dy;
	const int64_t qb = dx * a.x + dy * a.y;
	const int64_t qc = int64_t(a.x) * a.x + int64_t(a.y) * a.y - r * r;
	if (qa == 0)
	{
		return qc < 0 ? 0 : -1;
	}
	if (qb * qb < qa * qc)
	{
		return -1;
	}
	const int64_t root = i64Sqrt(uint64_t(qb * qb - qa * qc));
	const int64_t from = std::max<int64_t>(-(root + qb) * 1024 / qa, 0);
	const int64_t to = std::min<int64_t>((root - qb) * 1024 / qa, 1024);
	return from <= to ? int32_t(from) : -1;
}

void radiusSweep(PROJECTILE *psProj, bool isEmp)
{
	const WEAPON_STATS *psStats = psProj->psWStats;
	const unsigned owner = psProj->player;
	const int64_t radius = isEmp ? psStats->upgrade[owner].empRadius : psStats->upgrade[owner].radius;
	const GridList &found = gridObjectsInRadius(psProj->pos.x, psProj->pos.y, uint32_t(radius));
	static std::vector<BASE_OBJECT *> hit; // reused between sweeps
	hit.assign(found.begin(), found.end());
	const bool noFriendlyFire = false;
	for (BASE_OBJECT *psObj : hit)
	{
		if (psObj->died != 0 || psObj == psProj->psTarget ||
		    (noFriendlyFire && psProj->psAttacker && psObj->player == psProj->psAttacker->player))
		{
			continue;
		}
		if (psObj->type == OBJ_FEATURE)
		{
			const FEATURE *psFeat = static_cast<const FEATURE *>(psObj);
			if (!(psFeat->psStats && psFeat->psStats->damageable) || !mayHitGround(psStats))
			{
				continue;
			}
		}
		else if (psObj->type == OBJ_STRUCTURE)
		{
			if (!mayHitGround(psStats))
			{
				continue;
			}
		}
		else if (psObj->type == OBJ_DROID)
		{
			const bool air = static_cast<DROID *>(psObj)->isFlying();
			const int64_t dx = int64_t(psObj->pos.x) - psProj->pos.x, dy = int64_t(psObj->pos.y) - psProj->pos.y;
			const int64_t dz = int64_t(psObj->pos.z) - psProj->pos.z;
			if ((air ? !mayHitAir(psStats) : !mayHitGround(psStats)) || dx * dx + dy * dy + dz * dz >= radius * radius)
			{
				continue;
			}
		}
		else
		{
			continue;
		}
		const unsigned damage =
		    unsigned(weaponEffectModifier(int(psStats->upgrade[owner].radiusDamage), psStats->weaponEffect, psObj));
		if (bMultiPlayer && psProj->psAttacker != nullptr && psObj->type != OBJ_FEATURE)
		{
			updateMultiStatsDamage(psProj->psAttacker->player, psObj->player, damage);
		}
		objectDamageDispatch(psProj, psObj, damage, psStats->weaponClass, psStats->weaponSubClass, psProj->time, false,
		                     psStats->upgrade[owner].minimumDamage, isEmp);
	}
}

void burn(PROJECTILE *psProj)
{
	const WEAPON_STATS *psStats = psProj->psWStats;
	const unsigned owner = psProj->player;
	const auto &up = psStats->upgrade[owner];
	const GridList &found = gridObjectsInRadius(psProj->pos.x, psProj->pos.y, up.periodicalDamageRadius);
	static std::vector<BASE_OBJECT *> inFire; // reused between burns
	inFire.assign(found.begin(), found.end());
	for (BASE_OBJECT *psObj : inFire)
	{
		if (psObj->died != 0 || allied(owner, psObj->player) ||
		    (psObj->type == OBJ_DROID && static_cast<DROID *>(psObj)->isFlying()) ||
		    (psObj->type == OBJ_FEATURE && !static_cast<FEATURE *>(psObj)->psStats->damageable))
		{
			continue;
		}
		if (psObj->periodicalDamageStart != gameTime)
		{
			psObj->periodicalDamageStart = gameTime;
			psObj->periodicalDamage = 0;
		}
		const unsigned damage =
		    unsigned(weaponEffectModifier(int(up.periodicalDamage), psStats->periodicalDamageWeaponEffect, psObj));
		objectDamageDispatch(psProj, psObj, damage, psStats->periodicalDamageWeaponClass,
		                     psStats->periodicalDamageWeaponSubClass, gameTime - deltaGameTime / 2 + 1, true,
		                     up.minimumDamage, false);
	}
}

void impact(PROJECTILE *psProj)
{
	const WEAPON_STATS *psStats = psProj->psWStats;
	const unsigned owner = psProj->player;
	const auto &up = psStats->upgrade[owner];
	const bool burns = up.periodicalDamageRadius != 0 && up.periodicalDamageTime != 0;
	if (burns)
	{
		tileSetFire(psProj->pos.x, psProj->pos.y, up.periodicalDamageTime);
	}
	BASE_OBJECT *psTarget = psProj->psTarget;
	if (psTarget && psTarget->died == 0)
	{
		const bool damageable = psTarget->type != OBJ_FEATURE || static_cast<FEATURE *>(psTarget)->psStats->damageable;
		if (damageable)
		{
			const unsigned damage =
			    unsigned(weaponEffectModifier(int(weaponDamage(psStats, owner)), psStats->weaponEffect, psTarget));
			setTarget(psProj, psTarget); // keeps the bookkeeping right before the target may die
			aiObjectAddExpectedDamage(psTarget, -psProj->expectedDamageCaused, proj_Direct(psStats));
			psProj->expectedDamageCaused = 0;
			if (bMultiPlayer && psProj->psAttacker != nullptr)
			{
				updateMultiStatsDamage(psProj->psAttacker->player, psTarget->player, damage);
			}
			objectDamageDispatch(psProj, psTarget, damage, psStats->weaponClass, psStats->weaponSubClass, psProj->time,
			                     false, up.minimumDamage, false);
		}
	}
	if (up.radius != 0)
	{
		radiusSweep(psProj, false);
	}
	if (up.empRadius != 0)
	{
		radiusSweep(psProj, true);
	}
	if (up.radius == 0 && up.empRadius == 0 && !burns)
	{
		psProj->state = PROJ_INACTIVE;
		return;
	}
	psProj->state = PROJ_POSTIMPACT;
	psProj->born = gameTime;
}

void postImpact(PROJECTILE *psProj)
{
	const WEAPON_STATS *psStats = psProj->psWStats;
	const uint32_t burnTime = psStats->upgrade[psProj->player].periodicalDamageTime;
	const uint32_t age = gameTime - psProj->born;
	if (age > psStats->radiusLife && age > burnTime)
	{
		psProj->state = PROJ_INACTIVE;
		return;
	}
	if (burnTime != 0)
	{
		burn(psProj);
	}
}

void fly(PROJECTILE *psProj)
{
	const WEAPON_STATS *psStats = psProj->psWStats;
	psProj->time = gameTime;
	const int64_t age = int64_t(gameTime) - psProj->born;
	const int64_t d =
	    std::max(iHypotenuse(psProj->destination.x - psProj->origin.x, psProj->destination.y - psProj->origin.y), 1);
	int64_t travelled;
	if (proj_Direct(psStats))
	{
		travelled = age * psStats->flightSpeed / 1000;
		psProj->pos.x = int32_t(psProj->origin.x + (psProj->destination.x - psProj->origin.x) * travelled / d);
		psProj->pos.y = int32_t(psProj->origin.y + (psProj->destination.y - psProj->origin.y) * travelled / d);
		psProj->pos.z = int32_t(psProj->origin.z + (psProj->destination.z - psProj->origin.z) * travelled / d);
	}
	else
	{
		travelled = int64_t(psProj->velocityXY) * age / 1000;
		psProj->pos.x = int32_t(psProj->origin.x + (psProj->destination.x - psProj->origin.x) * travelled / d);
		psProj->pos.y = int32_t(psProj->origin.y + (psProj->destination.y - psProj->origin.y) * travelled / d);
		psProj->pos.z = int32_t(psProj->origin.z + (psProj->velocityZ - age / 2) * age / 1000);
		psProj->rot.pitch = iArcTan2(int32_t(psProj->velocityZ - age), psProj->velocityXY);
	}

	// The earliest object touched along this tick's stretch, or the ground.
	const Vector3i from = psProj->prevSpacetime.pos, to = psProj->pos;
	BASE_OBJECT *psHit = nullptr;
	int32_t bestFraction = 1025;
	const GridList &found = gridObjectsInRadius(to.x, to.y, 512);
	static std::vector<BASE_OBJECT *> near; // reused between flights
	near.assign(found.begin(), found.end());
	for (BASE_OBJECT *psObj : near)
	{
		if (psObj->died != 0 ||
		    std::find(psProj->damagedObjects.begin(), psProj->damagedObjects.end(), psObj) !=
		        psProj->damagedObjects.end() ||
		    (psObj->type == OBJ_FEATURE && !static_cast<FEATURE *>(psObj)->psStats->damageable) ||
		    (allied(psObj->player, psProj->player) && psObj != psProj->psTarget) || psObj == psProj->psAttacker)
		{
			continue;
		}
		const bool flying = psObj->type == OBJ_DROID && (static_cast<DROID *>(psObj)->isFlying() ||
		                                                 static_cast<DROID *>(psObj)->isFlightBasedTransporter());
		if (flying ? !mayHitAir(psStats) : !mayHitGround(psStats))
		{
			continue;
		}
		const int32_t h = std::max(establishTargetHeight(psObj), 1);
		const int32_t za = from.z - psObj->pos.z, zb = to.z - psObj->pos.z;
		if ((za > h && zb > h) || (za < -h && zb < -h))
		{
			continue;
		}
		const Vector3i a{from.x - psObj->pos.x, from.y - psObj->pos.y, 0};
		const Vector3i b{to.x - psObj->pos.x, to.y - psObj->pos.y, 0};
		const int32_t fraction = circleContact(a, b, hitRadius(psObj));
		if (fraction >= 0 && fraction < bestFraction)
		{
			bestFraction = fraction;
			psHit = psObj;
		}
	}
	bool groundHit = false;
	if (psHit == nullptr && !proj_Direct(psStats) && age > 0 && psProj->pos.z <= map_Height(to.x, to.y))
	{
		groundHit = true;
		psProj->pos.z = map_Height(to.x, to.y);
	}
	if (psHit || groundHit)
	{
		if (psHit)
		{
			psProj->pos.x = from.x + int32_t(int64_t(to.x - from.x) * bestFraction / 1024);
			psProj->pos.y = from.y + int32_t(int64_t(to.y - from.y) * bestFraction / 1024);
			psProj->pos.z = from.z + int32_t(int64_t(to.z - from.z) * bestFraction / 1024);
		}
		setTarget(psProj, psHit);
		psProj->state = PROJ_IMPACT;
		return;
	}
	if (travelled * 100 >= int64_t(proj_GetLongRange(*psStats, psProj->player)) * flightExtension(psStats))
	{
		setTarget(psProj, nullptr);
		psProj->state = PROJ_IMPACT;
	}
}

void update(PROJECTILE *psProj)
{
	psProj->prevSpacetime = getSpacetime(psProj);
	if (psProj->psAttacker && psProj->psAttacker->died != 0)
	{
		psProj->psAttacker = nullptr;
	}
	if (psProj->psTarget && psProj->psTarget->died != 0)
	{
		setTarget(psProj, nullptr);
	}
	std::erase_if(psProj->damagedObjects, [](const BASE_OBJECT *psObj) { return psObj->died >= 2; });
	if (psProj->pos.x < 0 || psProj->pos.y < 0 || psProj->pos.x >= world_coord(mapWidth) ||
	    psProj->pos.y >= world_coord(mapHeight))
	{
		psProj->died = 1;
		return;
	}
	switch (psProj->state)
	{
	case PROJ_INFLIGHT:
		fly(psProj);
		if (psProj->state != PROJ_IMPACT)
		{
			break;
		}
		[[fallthrough]];
	case PROJ_IMPACT:
		impact(psProj);
		if (psProj->state != PROJ_POSTIMPACT)
		{
			break;
		}
		[[fallthrough]];
	case PROJ_POSTIMPACT:
		postImpact(psProj);
		break;
	case PROJ_INACTIVE:
		psProj->died = psProj->time;
		break;
	}
	_syncDebugProjectile(__func__, psProj, '>');
}
} // namespace

bool projInitialise()
{
	projectileList.clear();
	for (unsigned player = 0; player < MAX_PLAYERS; ++player)
	{
		projSetExperienceModifier(player, 100);
	}
	projectileIdCounter = 0;
	return true;
}

void projFreeAll()
{
	projectileList.clear();
	projectileStorage().clear();
}

bool projShutdown()
{
	projFreeAll();
	return true;
}

size_t projActiveCount()
{
	return projectileList.size();
}

void projForgetObject(const BASE_OBJECT *psObj)
{
	for (PROJECTILE *psProj : projectileList)
	{
		if (psProj->psTarget == psObj)
		{
			setTarget(psProj, nullptr);
		}
		if (psProj->psAttacker == psObj)
		{
			psProj->psAttacker = nullptr;
		}
		std::erase(psProj->damagedObjects, psObj);
	}
}

int32_t projIndirectLaunchVelocity(int32_t dist, int32_t dz, int32_t speed, int32_t *vXY, int32_t *vZ, int minAngle)
{
	const int64_t g = 1000;
	int64_t e = int64_t(speed) * speed * (95000 + gameRand(10001)) / 100000 - int64_t(dz) * g;
	const int64_t f = (int64_t(dist) * dist + int64_t(dz) * dz) * g * g;
	int64_t disc = e * e - f;
	if (disc < 0)
	{
		e = int64_t(i64Sqrt(uint64_t(f))) + 1;
		disc = e * e - f;
	}
	int64_t t =
	    std::max<int64_t>(iSqrt(uint32_t(std::max<int64_t>(2 * e - 2 * int64_t(i64Sqrt(uint64_t(disc))), 0))), 1);
	*vXY = int32_t(int64_t(dist) * 1000 / t);
	*vZ = int32_t(int64_t(dz) * 1000 / t + t / 2);
	if (*vZ < 0)
	{
		t = std::max<int64_t>(i64Sqrt(uint64_t(-2 * int64_t(dz) * 1000000 / 1000)), 1);
		*vXY = int32_t(int64_t(dist) * 1000 / t);
		*vZ = 0;
	}
	if (iArcTan2(*vZ, *vXY) >= minAngle)
	{
		return int32_t(t);
	}
	const int64_t tanA = int64_t(iSine(uint16_t(minAngle))) * 65536 / std::max(iCosine(uint16_t(minAngle)), 1);
	t = std::max<int64_t>(
	    i64Sqrt(uint64_t(std::max<int64_t>((int64_t(dist) * tanA - int64_t(dz) * 65536) * 2000000 / 65536000, 0))), 1);
	*vXY = int32_t(int64_t(dist) * 1000 / t);
	*vZ = int32_t(tanA * *vXY / 65536);
	return int32_t(t);
}

bool projLaunchAngled(WEAPON *psWeap, SIMPLE_OBJECT *psAttacker, unsigned player, Vector3i target,
                      BASE_OBJECT *psTarget, bool isVisible, int weaponSlot, int minAngle, uint32_t fireTime)
{
	if (psWeap->nStat >= asWeaponStats.size())
	{
		ASSERT(false, "Invalid range referenced for numWeaponStats, %d > %zu", int(psWeap->nStat),
		       asWeaponStats.size());
		return false;
	}
	if (psTarget && psTarget->died != 0)
	{
		ASSERT(false, "Aiming at dead target!");
		return false;
	}
	ASSERT_OR_RETURN(false, player < MAX_PLAYERS, "Invalid player %u", player);
	const WEAPON_STATS *psStats = &asWeaponStats[psWeap->nStat];
	PROJECTILE &proj = projectileStorage().emplace(PROJECTILE_ID_BASE + projectileIdCounter++, player);
	PROJECTILE *psProj = &proj;
	Vector3i origin = psAttacker ? psAttacker->pos : target;
	if (psAttacker && psAttacker->type == OBJ_DROID && weaponSlot >= 0)
	{
		calcDroidMuzzleLocation(static_cast<DROID *>(psAttacker), &origin, weaponSlot);
		updateVtolAttackRun(static_cast<DROID *>(psAttacker), weaponSlot);
	}
	psProj->origin = origin;
	psProj->pos = origin;
	psProj->destination = target;
	psProj->psWStats = psStats;
	psProj->expectedDamageCaused = projExpectedDamage(psStats, player, psTarget);
	psProj->psTarget = nullptr;
	setTarget(psProj, psTarget);
	psProj->born = fireTime;
	psProj->time = fireTime;
	psProj->prevSpacetime.time = fireTime;
	psProj->psAttacker = psAttacker;
	if (psAttacker && psAttacker->type == OBJ_PROJECTILE)
	{
		const PROJECTILE *psPrev = static_cast<const PROJECTILE *>(psAttacker);
		psProj->born = psPrev->born;
		psProj->origin = psPrev->origin;
		psProj->time = gameTime;
		psProj->prevSpacetime.time = psPrev->time == gameTime ? psPrev->time - 1 : psPrev->time;
		psProj->psAttacker = psPrev->psAttacker;
		psProj->damagedObjects = psPrev->damagedObjects;
	}
	if (psTarget)
	{
		const int32_t h = establishTargetHeight(psTarget);
		psProj->destination.z = psTarget->pos.z + int32_t(gameRand(uint32_t(std::max(h, 1))));
		psProj->visibleTargetHeight = h;
	}
	else
	{
		psProj->destination.z = target.z + (psAttacker ? 5 : -5);
	}
	const int32_t dx = psProj->destination.x - psProj->origin.x, dy = psProj->destination.y - psProj->origin.y;
	const int32_t dist = iHypotenuse(dx, dy);
	const int32_t dz = psProj->destination.z - psProj->origin.z;
	psProj->rot.direction = iArcTan2(dx, dy);
	if (!proj_Direct(psStats))
	{
		projIndirectLaunchVelocity(dist, dz, int32_t(psStats->flightSpeed), &psProj->velocityXY, &psProj->velocityZ,
		                           minAngle);
		psProj->rot.pitch = iArcTan2(psProj->velocityZ, psProj->velocityXY);
	}
	else
	{
		psProj->rot.pitch = iArcTan2(dz, dist);
	}
	psProj->isVisibleLocally = isVisible || player == selectedPlayer;
	projectileList.push_back(psProj);
	_syncDebugProjectile(__func__, psProj, '*');
	return true;
}

bool projLaunch(WEAPON *psWeap, SIMPLE_OBJECT *psAttacker, unsigned player, Vector3i target, BASE_OBJECT *psTarget,
                bool isVisible, int weaponSlot)
{
	return projLaunchAngled(psWeap, psAttacker, player, target, psTarget, isVisible, weaponSlot, 0, gameTime - 1);
}

void projUpdateAll()
{
	for (size_t i = 0; i < projectileList.size(); ++i)
	{
		update(projectileList[i]);
	}
	const uint32_t before = gameTime - deltaGameTime;
	std::erase_if(projectileList,
	              [before](PROJECTILE *psProj)
	              {
		              if (psProj->died != 0 && psProj->died < before)
		              {
			              eraseProjectile(psProj);
			              return true;
		              }
		              return false;
	              });
}
