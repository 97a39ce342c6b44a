// Projectiles: the store, the launch with its trajectory, the flight with contact tests, and the impact with blast
// and burning damage.
#include "droid/projectile.h"
#include "objects/controlhooks.h"
#include "src/objects/scoreindex.h"

#include "droid/action.h"
#include "droid/ai.h"
#include "droid/combat.h"
#include "droid/move.h"
#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/netplay/netplayer.h"
#include "lib/sound/audio.h"
#include "lib/sound/audio_id.h"
#include "map/lineoffire.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/objectgrid.h"
#include "objects/droid.h"
#include "objects/experience.h"
#include "objects/feature.h"
#include "objects/gamerandom.h"
#include "objects/pagedcontainer.h"
#include "src/objects/multiplaystate.h"
#include "stats/stats.h"
#include "stats/upgrades.h"
#include "structure/electronic.h"
#include "structure/structuredef.h"
#include "structure/structuremuzzle.h"
#include "structure/structureupdate.h"

#include <algorithm>
#include <cstdlib>
#include <vector>
#include "objects/viewnotify.h"
#include "objects/tickprofile.h"

namespace
{
using ProjectileContainer = PagedObjectContainer<PROJECTILE, 1024>;

// Stores projectiles, launches them, moves them each tick, finds what they touch and deals impact,
// blast and burn damage. A launch builds the shot in the paged storage and puts it on the list
// that the tick walks; update() then takes it through flight, impact, after-effects and expiry,
// often several of these in one tick. A penetrating shot hands its successor back through a shared
// variable, and the tick adds it to the list once the walk is over. Each shot also reserves
// expected damage on its target, which must move whenever the target changes.
ProjectileContainer globalProjectileStorage;

// Launch order, which is also the order of update and drawing. The pointers are owned by the
// storage above, so an entry must leave this list when its slot is erased.
std::vector<PROJECTILE *> projectileList;
// There is one cursor for all walks, so a second projFirst() restarts a walk already under way.
size_t projectileCursor = 0;
uint32_t projectileIdCounter = 0;
constexpr uint32_t PROJECTILE_ID_BASE = 0xDEAD0001u;

// Frees the slot for reuse. The pointer is dead afterwards, so the caller must also drop it from
// projectileList.
void eraseProjectile(PROJECTILE *psProj)
{
	ProjectileContainer::Location loc;
	if (!globalProjectileStorage.findSlot(psProj, loc))
	{
		ASSERT(false, "Invalid projectile, not found in global storage");
		return;
	}
	globalProjectileStorage.eraseReuse(loc);
}

// Changes the target and moves the shot's expected damage with it: taken off the old target first,
// then put on the new. Assigning psTarget directly would leave the old target with a reservation
// nobody takes back. The amount must be the same at both steps, so expectedDamageCaused may not
// change in between.
void setTarget(PROJECTILE *psProj, BASE_OBJECT *psTarget)
{
	const bool direct = psProj->psWStats && proj_Direct(psProj->psWStats);
	aiObjectAddExpectedDamage(psProj->psTarget, -psProj->expectedDamageCaused, direct);
	psProj->psTarget = psTarget;
	aiObjectAddExpectedDamage(psProj->psTarget, psProj->expectedDamageCaused, direct);
}

PROJECTILE *proj_SendProjectileAngledInternal(uint32_t weaponIndex, SIMPLE_OBJECT *psAttacker, unsigned player,
                                              Vector3i targetPos, BASE_OBJECT *psTarget, bool isVisible, int weaponSlot,
                                              int minAngle, uint32_t fireTime);
PROJECTILE *continuationShot = nullptr; // the shot a penetrating projectile leaves behind this tick

bool mayHitGround(const WEAPON_STATS *psStats)
{
	return (psStats->targetLayers & 1) != 0;
}

bool mayHitAir(const WEAPON_STATS *psStats)
{
	return (psStats->targetLayers & 2) != 0;
}

Vector3i minus(Vector3i a, Vector3i b)
{
	return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3i plus(Vector3i a, Vector3i b)
{
	return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// Weapon flags of the stats file.
constexpr uint8_t WEAPON_FLAG_NO_FRIENDLY_FIRE = 1;
constexpr uint8_t WEAPON_FLAG_TELEPORT_CAPTURE = 4;

// Percentage of the long range that a shot may fly before it bursts by itself. With a long range
// of 1000, a machine gun shot ends at 1200 and a default one at 1500.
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

// The range [from, to] (in 1/1024 of the stretch) in which a coordinate running from a to b lies within +-h.
struct Span
{
	int64_t from = 0, to = 1024;
	// Both ends belong to the range, so from equal to to is still a touch at one point.
	bool empty() const { return from > to; }
	void intersect(Span other)
	{
		from = std::max(from, other.from);
		to = std::min(to, other.to);
	}
};

// Finds when a coordinate moving evenly from a to b is between -h and h. From -200 to 200 with h =
// 100 it gives (100 * 1024) / 400 = 256 to (300 * 1024) / 400 = 768. A start inside the slab gives
// a negative from, which contactFraction() raises to 0.
Span slab(int64_t a, int64_t b, int64_t h)
{
	if ((a < -h && b < -h) || (a > h && b > h))
	{
		return {1, 0};
	}
	// No movement on this axis, and the test above has shown that the point lies inside; the
	// division below would be by zero.
	if (a == b)
	{
		return {0, 1024};
	}
	int64_t s = (-h - a) * 1024 / (b - a), e = (h - a) * 1024 / (b - a);
	if (s > e)
	{
		// A falling coordinate meets the +h side first, so the two ends come out reversed.
		std::swap(s, e);
	}
	return {s, e};
}

// Where along the stretch from a to b (relative to the circle's centre) the point lies within r of the centre.
Span circle(Vector3i a, Vector3i b, int64_t r)
{
	// Solves qa * t² + 2 * qb * t + qc = 0 for the distance from the centre being r, with t from 0
	// to 1 along the stretch. From (-100, 0) to (100, 0) with r = 50, qa is 40000, qb -20000 and
	// qc 7500; the root is 10000 and the range is 256 to 768.
	const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
	const int64_t qa = dx * dx + dy * dy;
	const int64_t qb = dx * a.x + dy * a.y;
	const int64_t qc = int64_t(a.x) * a.x + int64_t(a.y) * a.y - r * r;
	// A negative discriminant means that the whole line passes outside the circle.
	if (qb * qb < qa * qc)
	{
		return {1, 0};
	}
	// The point does not move relative to the centre, so it is either inside for the whole tick or
	// not at all.
	if (qa == 0)
	{
		return qc < 0 ? Span{0, 1024} : Span{1, 0};
	}
	const int64_t root = i64Sqrt(uint64_t(qb * qb - qa * qc));
	// Clamping to the stretch also rejects circles wholly behind or ahead: the range then comes
	// out with from above to, which counts as empty.
	return {std::max<int64_t>(-(root + qb) * 1024 / qa, 0), std::min<int64_t>((root - qb) * 1024 / qa, 1024)};
}

// The fraction of this tick's stretch at which the projectile first touches the object, or -1.
int64_t contactFraction(const PROJECTILE *psProj, const BASE_OBJECT *psObj)
{
	// Both ends are taken relative to the object, so a moving unit's own motion is cancelled and
	// it can be treated as standing still. Other kinds of object use their present position for
	// both ends.
	const Vector3i objectBefore =
	    psObj->type == OBJ_DROID ? static_cast<const DROID *>(psObj)->prevSpacetime.pos : psObj->pos;
	const Vector3i a = minus(psProj->previousSpacetime.pos, objectBefore);
	const Vector3i b = minus(psProj->pos, psObj->pos);
	// The height is applied above and below the object's position alike, so the zone is twice that
	// height.
	Span touch = slab(a.z, b.z, establishTargetHeight(psObj));
	const TargetShape shape = establishTargetShape(psObj);
	if (shape.isRectangle)
	{
		touch.intersect(slab(a.x, b.x, shape.sizeX));
		touch.intersect(slab(a.y, b.y, shape.sizeY));
	}
	else
	{
		touch.intersect(circle(a, b, shape.sizeX));
	}
	return touch.empty() ? -1 : std::max<int64_t>(touch.from, 0);
}

// Area damage around the centre: the ordinary blast, or the electro-magnetic one.
void proj_radiusSweep(PROJECTILE *psProj, Vector3i centre, bool isEmp)
{
	const WEAPON_STATS *psStats = psProj->psWStats;
	const unsigned owner = psProj->player;
	const int64_t radius = isEmp ? psStats->upgrade[owner].empRadius : psStats->upgrade[owner].radius;
	const GridList &found = gridObjectsInRadius(centre.x, centre.y, uint32_t(radius));
	static std::vector<BASE_OBJECT *> hit; // reused between sweeps
	// The found list is copied before damage is dealt. As the copy is static, no other sweep may
	// start from inside this loop: it would refill the vector being walked.
	hit.assign(found.begin(), found.end());
	const bool noFriendlyFire = (psStats->flags & WEAPON_FLAG_NO_FRIENDLY_FIRE) != 0;
	for (BASE_OBJECT *psObj : hit)
	{
		// A unit taken aboard a transporter since the grid was made (off its list, not destroyed) is spared too: it
		// stands inside its transporter now, where no blast reaches it.
		if (psObj->died != 0)
		{
			ASSERT(psObj->type < OBJ_NUM_TYPES, "Bad pointer! type=%u", unsigned(psObj->type));
			continue;
		}
		// The direct target has already taken its damage in proj_ImpactFunc(). The friendly-fire
		// exemption goes by the attacker's player, so it lapses when the attacker is gone.
		if (psObj == psProj->psTarget ||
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
			// Units are hit within a sphere, buildings and features within the circle.
			const bool air = static_cast<DROID *>(psObj)->isFlying();
			const int64_t dx = int64_t(psObj->pos.x) - centre.x, dy = int64_t(psObj->pos.y) - centre.y;
			const int64_t dz = int64_t(psObj->pos.z) - centre.z;
			// A distance equal to the radius is outside: with radius 100, a unit 60 away and 80
			// higher gives 3600 + 6400 = 10000 and is spared.
			if ((air ? !mayHitAir(psStats) : !mayHitGround(psStats)) || dx * dx + dy * dy + dz * dz >= radius * radius)
			{
				continue;
			}
		}
		else
		{
			ASSERT(false, "Bad type.");
			continue;
		}
		// Both kinds of blast start from radiusDamage; isEmp picks the radius and is passed on
		// with the damage.
		const unsigned damage =
		    unsigned(weaponEffectModifier(int(psStats->upgrade[owner].radiusDamage), psStats->weaponEffect, psObj));
		debug(LOG_ATTACK, "Damage to object %d, player %d : %u", int(psObj->id), int(psObj->player), damage);
		if (bMultiPlayer && psProj->psAttacker != nullptr && psObj->type != OBJ_FEATURE)
		{
			control::updateMultiStatsDamage(psProj->psAttacker->player, psObj->player, damage);
		}
		objectDamageDispatch(psProj, psObj, damage, psStats->weaponClass, psStats->weaponSubClass, psProj->time, false,
		                     psStats->upgrade[owner].minimumDamage, isEmp);
	}
}

void proj_checkPeriodicalDamage(PROJECTILE *psProj)
{
	const WEAPON_STATS *psStats = psProj->psWStats;
	const unsigned owner = psProj->player;
	const auto &up = psStats->upgrade[owner];
	const GridList &found = gridObjectsInRadius(psProj->pos.x, psProj->pos.y, up.periodicalDamageRadius);
	static std::vector<BASE_OBJECT *> inFire; // reused between burns
	// Copied into a static vector for the same reason as in the blast, with the same ban on nested
	// calls.
	inFire.assign(found.begin(), found.end());
	for (BASE_OBJECT *psObj : inFire)
	{
		// As in the blast: a unit boarded since the grid was made no longer stands in the fire.
		if (psObj->died != 0)
		{
			syncDebugObject(psObj, '-');
			continue;
		}
		// Fire spares objects of players allied with the owner, units in the air and features that
		// cannot be damaged.
		if (alliedPlayers(owner, psObj->player) || (psObj->type == OBJ_DROID && static_cast<DROID *>(psObj)->isFlying()) ||
		    (psObj->type == OBJ_FEATURE && !static_cast<FEATURE *>(psObj)->psStats->damageable))
		{
			continue;
		}
		// The first fire to reach an object in a tick resets its counter; further fires in the
		// same tick find the start equal to gameTime and leave the running amount alone.
		if (psObj->periodicalDamageStart != gameTime)
		{
			psObj->periodicalDamageStart = gameTime;
			psObj->periodicalDamage = 0;
		}
		const unsigned damage =
		    unsigned(weaponEffectModifier(int(up.periodicalDamage), psStats->periodicalDamageWeaponEffect, psObj));
		debug(LOG_NEVER, "Periodical damage of %d per second to object %d, player %d", int(damage), int(psObj->id),
		      int(psObj->player));
		// The damage is a rate per second, marked by the true argument, and is dated to about the
		// middle of the tick instead of the moment of impact.
		objectDamageDispatch(psProj, psObj, damage, psStats->periodicalDamageWeaponClass,
		                     psStats->periodicalDamageWeaponSubClass, gameTime - deltaGameTime / 2 + 1, true,
		                     up.minimumDamage, false);
	}
}

// An electronic hit: no damage, the target's resistance falls and it may change sides.
void electronicHit(PROJECTILE *psProj, BASE_OBJECT *psTarget)
{
	const WEAPON_STATS *psStats = psProj->psWStats;
	const unsigned strength =
	    unsigned(weaponEffectModifier(int(weaponDamage(psStats, psProj->player)), psStats->weaponEffect, psTarget));
	// The caller has checked that there is an attacker. The cast needs a unit or structure, which
	// holds because a continuing shot takes over the attacker of the shot before it.
	BASE_OBJECT *psAttacker = static_cast<BASE_OBJECT *>(psProj->psAttacker);
	if (!electronicDamage(psTarget, psAttacker, strength, uint8_t(psProj->player),
	                      (psStats->flags & WEAPON_FLAG_TELEPORT_CAPTURE) != 0))
	{
		return;
	}
	// electronicDamage() returned true, so the attacker stops: a structure loses its target, a
	// unit its order and action.
	if (psAttacker->type == OBJ_STRUCTURE)
	{
		_setStructureTarget(static_cast<STRUCTURE *>(psAttacker), nullptr, 0, 0);
	}
	else if (psAttacker->type == OBJ_DROID)
	{
		DROID *psDroid = static_cast<DROID *>(psAttacker);
		psDroid->order = DroidOrderInfo();
		actionDroid(psDroid, DACTION_NONE);
	}
}

void proj_ImpactFunc(PROJECTILE *psProj)
{
	const WEAPON_STATS *psStats = psProj->psWStats;
	ASSERT_OR_RETURN(, psStats != nullptr, "Invalid weapon stats pointer");
	const unsigned owner = psProj->player;
	const auto &up = psStats->upgrade[owner];
	const bool visible = projVisibleToSelected(psProj);
	if (visible)
	{
		// The draws of these sounds are not the game's synchronised ones: players hear their own.
		if (psStats->impactSoundId != -1)
		{
			audio_PlayTrackAtPosition(psProj->pos.x, psProj->pos.y, psStats->impactSoundId);
		}
		else if (psStats->weaponSubClass == WSC_MGUN && psProj->psTarget && rand() % 3 == 0)
		{
			audio_PlayTrackAtPosition(psProj->psTarget->pos.x, psProj->psTarget->pos.y,
			                          ID_SOUND_RICOCHET_1 + rand() % 3);
		}
		notifyShotImpact(psProj);
	}
	const bool burns = up.periodicalDamageRadius != 0 && up.periodicalDamageTime != 0;
	if (burns)
	{
		tileSetFire(psProj->pos.x, psProj->pos.y, up.periodicalDamageTime);
	}
	BASE_OBJECT *psTarget = psProj->psTarget;
	if (!psTarget && visible)
	{
		notifyShotBurst(psProj);
	}
	if (psTarget)
	{
		// The target here is what the flight found by contact, not necessarily what the shooter
		// aimed at; setTarget() has already switched it.
		CHECK_OBJECT(psTarget);
		if (psTarget->type == OBJ_FEATURE && !static_cast<FEATURE *>(psTarget)->psStats->damageable)
		{
			debug(LOG_NEVER, "proj_ImpactFunc: trying to damage non-damageable target,projectile removed");
			psProj->state = PROJ_INACTIVE;
			return;
		}
		if (visible)
		{
			notifyShotBurst(psProj);
		}
		// Once the attacker is gone, an electronic shot takes the ordinary damage branch, since
		// electronicHit() needs an attacker.
		if (psStats->weaponSubClass == WSC_ELECTRONIC && psProj->psAttacker != nullptr)
		{
			electronicHit(psProj, psTarget);
		}
		else
		{
			const unsigned damage =
			    unsigned(weaponEffectModifier(int(weaponDamage(psStats, owner)), psStats->weaponEffect, psTarget));
			if (bMultiPlayer && psProj->psAttacker != nullptr)
			{
				control::updateMultiStatsDamage(psProj->psAttacker->player, psTarget->player, damage);
			}
			debug(LOG_NEVER, "Damage to object %d, player %d", int(psTarget->id), int(psTarget->player));
			if (objectDamageDispatch(psProj, psTarget, damage, psStats->weaponClass, psStats->weaponSubClass,
			                         psProj->time, false, up.minimumDamage, false) >= 0)
			{
				psProj->damagedObjects.push_back(psTarget);
			}
		}
	}
	// The shot has struck, so its reservation on the target is released. Zeroing the amount
	// matters because the shot may live on as a fire, and a later setTarget() would otherwise take
	// it off a second time.
	aiObjectAddExpectedDamage(psTarget, -psProj->expectedDamageCaused, proj_Direct(psStats));
	psProj->expectedDamageCaused = 0;

	const uint32_t radius = up.radius, burnTime = up.periodicalDamageTime, empRadius = up.empRadius;
	// With neither blast radius nor burning time the shot is finished here.
	if (radius == 0 && burnTime == 0)
	{
		psProj->state = PROJ_INACTIVE;
		return;
	}
	if (radius != 0 || empRadius != 0)
	{
		psProj->state = PROJ_POSTIMPACT;
		// From here on born means the moment of impact; proj_PostImpactFunc() measures the age of
		// the after-effects from it.
		psProj->born = gameTime;
		// A unit hit directly is the centre of the blast, wherever along it the shot touched.
		const Vector3i centre = psTarget && psTarget->type == OBJ_DROID ? psTarget->pos : psProj->pos;
		if (empRadius != 0 && psStats->weaponSubClass == WSC_EMP)
		{
			proj_radiusSweep(psProj, centre, true);
		}
		if (radius != 0)
		{
			proj_radiusSweep(psProj, centre, false);
		}
	}
	if (burnTime != 0)
	{
		psProj->state = PROJ_POSTIMPACT;
		psProj->born = gameTime;
	}
}

void proj_PostImpactFunc(PROJECTILE *psProj)
{
	const WEAPON_STATS *psStats = psProj->psWStats;
	ASSERT_OR_RETURN(, psStats != nullptr, "Invalid weapon stats pointer");
	const uint32_t burnTime = psStats->upgrade[psProj->player].periodicalDamageTime;
	const uint32_t age = gameTime - psProj->born;
	// Both the blast's display life and the burning time must be over. With a radiusLife of 500
	// and a burning time of 3000, the shot lasts until its age passes 3000.
	if (age > psStats->radiusLife && age > burnTime)
	{
		psProj->state = PROJ_INACTIVE;
		return;
	}
	if (burnTime != 0)
	{
		proj_checkPeriodicalDamage(psProj);
	}
}

// Keeps a point on the last valid unit of the map, so that height lookups and steering never use a
// place beyond the edge.
Vector3i clampToMap(Vector3i pos)
{
	pos.x = std::clamp(pos.x, 0, world_coord(mapWidth) - 1);
	pos.y = std::clamp(pos.y, 0, world_coord(mapHeight) - 1);
	return pos;
}

// One tick of a shot that steers toward its target, keeping low over the ground when it is indirect.
void homingStep(PROJECTILE *psProj, uint32_t prevTime)
{
	const WEAPON_STATS *psStats = psProj->psWStats;
	const bool indirect = psStats->movementModel == MM_HOMINGINDIRECT;
	const int64_t speed = std::max<int64_t>(psStats->flightSpeed, 1);
	const BASE_OBJECT *psTarget = psProj->psTarget;
	// A reference, so every change below is kept in the projectile and carries over into the next
	// tick when there is no target to reset it.
	Vector3i &dest = psProj->destination;
	if (psTarget)
	{
		const int32_t height = establishTargetHeight(psTarget);
		// An indirect shot aims at half the target's height, a direct one at the middle of the
		// visible upper part: height 60 with 20 visible gives 60 - 10 = 50 above the target's
		// position.
		dest = {psTarget->pos.x, psTarget->pos.y,
		        indirect ? psTarget->pos.z + height / 2
		                 : psTarget->pos.z + height - psProj->visibleTargetHeight / 2};
		if (psTarget->type == OBJ_DROID)
		{
			const DROID *psDroid = static_cast<const DROID *>(psTarget);
			// Leads a moving unit by the distance it covers during the remaining flight. At
			// distance 500 and speed 1000 the flight takes 500 ms, so a unit moving at 200 is led
			// by 100. Its speed is capped at three quarters of the shot's to keep the lead shorter
			// than the distance.
			const int64_t dist = iHypotenuse(dest.x - psProj->pos.x, dest.y - psProj->pos.y);
			const int64_t v = std::min<int64_t>(psDroid->sMove.moveSpeed, speed * 3 / 4);
			const int32_t lead = int32_t(v * (dist * 1000 / speed) / 1000);
			dest.x += iSineR(psDroid->sMove.moveDirection, lead);
			dest.y += iCosineR(psDroid->sMove.moveDirection, lead);
		}
		dest = clampToMap(dest);
	}
	else if (indirect)
	{
		// Without a target the aim goes just below the ground, so the shot comes down instead of
		// cruising on.
		dest.z = map_Height(psProj->pos.x, psProj->pos.y) - 1;
	}
	if (indirect)
	{
		// Keep low over the ground ahead, but high enough to clear it.
		const int64_t dxy = iHypotenuse(dest.x - psProj->pos.x, dest.y - psProj->pos.y);
		const int32_t g0 = map_Height(psProj->pos.x, psProj->pos.y);
		// Looks ahead by twice the distance flown in this tick.
		const int64_t ahead = int64_t(psProj->time - prevTime) * speed * 2 / 1000;
		Vector3i front = psProj->pos;
		if (dxy > 0)
		{
			front.x += int32_t(int64_t(dest.x - psProj->pos.x) * ahead / dxy);
			front.y += int32_t(int64_t(dest.y - psProj->pos.y) * ahead / dxy);
		}
		front = clampToMap(front);
		const int64_t g1 = std::max(map_Height(front.x, front.y), g0);
		// The lower limit shrinks with the remaining distance, which lets the shot descend at the
		// end: it is 200 above the ground while 800 or more away, but only 50 at a distance of
		// 200.
		const int64_t low = g1 + std::min<int64_t>(dxy / 4, 200);
		const int64_t high = std::max<int64_t>(g1 + 450, dest.z);
		const int64_t wanted = psProj->pos.z < low ? low : std::min<int64_t>(psProj->pos.z, high);
		// Tilts the course so that the height error would be made good over 100 units of
		// horizontal travel. At height 50 with 250 wanted and 1000 to go, the aim rises by 2000, a
		// slope of 2. Inside the band the error is 0 and the aim is unchanged.
		dest.z += int32_t((wanted - psProj->pos.z) * dxy / 100);
	}
	Vector3i delta, move;
	int64_t n = 1;
	auto step = [&]()
	{
		delta = minus(dest, psProj->pos);
		n = iHypotenuse3D(delta.x, delta.y, delta.z);
		if (psTarget == nullptr && n < 10000 && !indirect)
		{
			// Lost its target: fly on past the point it was aiming at.
			dest = plus(psProj->pos, {delta.x * 10, delta.y * 10, delta.z * 10});
		}
		// A shot already at its aim has distance 0, and axis() divides by n.
		n = std::max<int64_t>(n, 1);
		auto axis = [&](int32_t c)
		{
			// Subtracts two truncated totals instead of truncating one tick's step, so fractions
			// are not lost tick after tick. At speed 100 straight along an axis, ticks ending at
			// 66, 99 and 132 ms move it 3, 3 and 4 units.
			return int32_t(speed * c * int64_t(psProj->time) / (n * 1000) - speed * c * int64_t(prevTime) / (n * 1000));
		};
		move = {axis(delta.x), axis(delta.y), axis(delta.z)};
	};
	step();
	if (indirect && psTarget)
	{
		// If the step would run into the ground, the aim is raised by the remaining horizontal
		// distance, which adds a slope of one, and the step is computed again. Ten tries bound the
		// loop; after that the last step is taken as it is.
		for (int tries = 0; tries < 10; ++tries)
		{
			const Vector3i end = plus(psProj->pos, move);
			const uint32_t k = mapLineIntersect(psProj->pos.x, psProj->pos.y, psProj->pos.z, end.x, end.y, end.z,
			                                    uint32_t(n));
			if (k == UINT32_MAX || int64_t(k) >= n - 1)
			{
				break;
			}
			dest.z += iHypotenuse(dest.x - psProj->pos.x, dest.y - psProj->pos.y);
			step();
		}
	}
	psProj->pos = plus(psProj->pos, move);
	psProj->rot.direction = iArcTan2(delta.x, delta.y);
	psProj->rot.pitch = iArcTan2(delta.z, int32_t(n));
}

void proj_InFlightFunc(PROJECTILE *psProj)
{
	const WEAPON_STATS *psStats = psProj->psWStats;
	ASSERT_OR_RETURN(, psStats != nullptr, "Invalid weapon stats pointer");
	const uint32_t prevTime = psProj->previousSpacetime.time;
	// The shot is first moved to the end of the tick; a contact found below sets time and position
	// back to the moment of touching.
	psProj->time = gameTime;
	const int64_t age = int64_t(gameTime) - psProj->born;
	const bool lasSat = psStats->weaponSubClass == WSC_LAS_SAT;
	if (bMultiPlayer && lasSat && age < 4000)
	{
		return; // the strike hangs in the sky before it falls
	}
	// At least 1, because a shot straight up or down has no horizontal distance to divide by.
	const int64_t d =
	    std::max(iHypotenuse(psProj->destination.x - psProj->origin.x, psProj->destination.y - psProj->origin.y), 1);
	// Distance since launch, not since the last tick. Positions of direct and ballistic shots
	// follow from origin and age alone, so rounding does not build up, and a shot that hits
	// nothing flies on beyond its destination.
	int64_t travelled = age * psStats->flightSpeed / 1000;
	switch (psStats->movementModel)
	{
	case MM_DIRECT:
		psProj->pos.x = int32_t(psProj->origin.x + (psProj->destination.x - psProj->origin.x) * travelled / d);
		psProj->pos.y = int32_t(psProj->origin.y + (psProj->destination.y - psProj->origin.y) * travelled / d);
		psProj->pos.z = lasSat ? psProj->origin.z
		                       : int32_t(psProj->origin.z +
		                                 (psProj->destination.z - psProj->origin.z) * travelled / d);
		break;
	case MM_INDIRECT:
		travelled = int64_t(psProj->velocityXY) * age / 1000;
		psProj->pos.x = int32_t(psProj->origin.x + (psProj->destination.x - psProj->origin.x) * travelled / d);
		psProj->pos.y = int32_t(psProj->origin.y + (psProj->destination.y - psProj->origin.y) * travelled / d);
		// Height under a gravity of 1000 units per second squared. A climb speed of 500 gives (500
		// - 250) * 500 / 1000 = 125 after 500 ms and 0 again after 1000 ms. The vertical speed
		// falls by 1 for each ms, hence velocityZ - age for the pitch.
		psProj->pos.z = int32_t(psProj->origin.z + (psProj->velocityZ - age / 2) * age / 1000);
		psProj->rot.pitch = iArcTan2(int32_t(psProj->velocityZ - age), psProj->velocityXY);
		break;
	case MM_HOMINGDIRECT:
	case MM_HOMINGINDIRECT:
		homingStep(psProj, prevTime);
		break;
	}

	// The earliest object touched along this tick's stretch, or the ground.
	BASE_OBJECT *psHit = nullptr;
	int64_t bestTime = INT64_MAX;
	const GridList &found = gridObjectsInRadius(psProj->pos.x, psProj->pos.y, 512);
	static std::vector<BASE_OBJECT *> near; // reused between flights
	near.assign(found.begin(), found.end());
	const int64_t span = int64_t(psProj->time) - prevTime;
	for (BASE_OBJECT *psObj : near)
	{
		CHECK_OBJECT(psObj);
		// Objects already hit are passed over, which lets a continuing shot leave the unit it has
		// just gone through.
		if (std::find(psProj->damagedObjects.begin(), psProj->damagedObjects.end(), psObj) !=
		    psProj->damagedObjects.end())
		{
			continue;
		}
		// Nor is a unit boarded since the grid was made touched: it stands inside its transporter now.
		if (psObj->died != 0)
		{
			ASSERT(psObj->type < OBJ_NUM_TYPES, "Bad pointer! type=%u", unsigned(psObj->type));
			continue;
		}
		// Allies do not stop a shot unless one of them is its chosen target.
		if ((psObj->type == OBJ_FEATURE && !static_cast<FEATURE *>(psObj)->psStats->damageable) ||
		    (alliedPlayers(psObj->player, psProj->player) && psObj != psProj->psTarget))
		{
			continue;
		}
		const bool flying = psObj->type == OBJ_DROID && (static_cast<DROID *>(psObj)->isFlying() ||
		                                                 static_cast<DROID *>(psObj)->isFlightBasedTransporter());
		// A weapon that cannot hit the ground passes over everything except flying units and
		// transporters.
		if (!mayHitGround(psStats) && !flying)
		{
			continue;
		}
		const int64_t fraction = contactFraction(psProj, psObj);
		if (fraction < 0)
		{
			continue;
		}
		// Turns the fraction into game time: over a tick of 100 ms, fraction 256 is 25 ms after
		// its start. On a tie the object found first is kept.
		const int64_t touch = prevTime + span * fraction / 1024;
		if (touch < bestTime)
		{
			bestTime = touch;
			psHit = psObj;
		}
	}
	const Vector3i from = psProj->previousSpacetime.pos;
	// The length passed in is the tick's duration, so the result is in milliseconds and can be
	// compared with the objects' contact times.
	const uint32_t ground = mapLineIntersect(from.x, from.y, from.z, psProj->pos.x, psProj->pos.y, psProj->pos.z,
	                                         uint32_t(std::max<int64_t>(span, 0)));
	if (ground != UINT32_MAX && int64_t(prevTime) + ground < bestTime)
	{
		bestTime = int64_t(prevTime) + ground;
		psHit = nullptr;
	}
	if (bestTime != INT64_MAX)
	{
		// The position between the two ends of the stretch can only be worked out when some time
		// has passed between them.
		if (span > 0)
		{
			const Spacetime st = objSpacetimeAtTime(psProj, uint32_t(bestTime));
			psProj->pos = st.pos;
			psProj->rot = st.rot;
		}
		// The contact is kept within the present tick, even if the stretch began earlier.
		psProj->time = std::max(uint32_t(bestTime), gameTime - deltaGameTime + 1);
		// The previous time must stay below the present one, or the stretch would have no duration
		// to interpolate over.
		if (psProj->time == psProj->previousSpacetime.time)
		{
			--psProj->previousSpacetime.time;
		}
		// The reservation moves to what was really hit, or is dropped altogether when that is the
		// ground.
		setTarget(psProj, psHit);
		if (psHit && psHit->type == OBJ_DROID && psStats->penetrate &&
		    travelled * 4 < int64_t(proj_GetLongRange(*psStats, psProj->player)) * 5)
		{
			// The shot goes on through the unit as a new projectile that leaves it alone.
			psProj->damagedObjects.push_back(psHit);
			// The weapon is passed by its index, found from its place in asWeaponStats, so the
			// stats must point into that table. Slot -1 skips the muzzle and turret steps, as this
			// shooter is itself a projectile.
			continuationShot =
			    proj_SendProjectileAngledInternal(uint32_t(psStats - asWeaponStats.data()), psProj, psProj->player,
			                                      psProj->destination, nullptr, true, -1, 0, gameTime - 1);
		}
		psProj->state = PROJ_IMPACT;
		return;
	}
	// Nothing was touched and the permitted flight is used up: the shot bursts where it is,
	// without a target.
	if (travelled * 100 >= int64_t(proj_GetLongRange(*psStats, psProj->player)) * flightExtension(psStats))
	{
		setTarget(psProj, nullptr);
		psProj->state = PROJ_IMPACT;
		return;
	}
	if (projVisibleToSelected(psProj))
	{
		notifyShotTrail(psProj, prevTime, travelled);
	}
}

} // namespace

// One tick of the projectile; returns the shot that carries on through a unit, if any.
PROJECTILE *PROJECTILE::update()
{
	PROJECTILE *psProj = this;
	CHECK_PROJECTILE(psProj);
	_syncDebugProjectile(__func__, psProj, '<');
	// Saved before anything moves, since this is the start of the stretch tested for contact.
	psProj->previousSpacetime = getSpacetime(psProj);
	// Cleared for each projectile; otherwise a successor created by an earlier one would be
	// returned and listed again.
	continuationShot = nullptr;
	// A shooter or target taken off the map (aboard a transporter) is let go like a destroyed one: the shot would
	// otherwise strike a unit inside a transporter where it last stood, and counter-fire would be aimed at it.
	if (psProj->psAttacker && psProj->psAttacker->died != 0)
	{
		syncDebugObject(psProj->psAttacker, '-');
		psProj->psAttacker = nullptr;
	}
	if (psProj->psTarget && psProj->psTarget->died != 0)
	{
		syncDebugObject(psProj->psTarget, '-');
		// Goes through setTarget() so that the expected damage is settled together with the
		// pointer.
		setTarget(psProj, nullptr);
	}
	std::erase_if(psProj->damagedObjects, [](const BASE_OBJECT *psObj) { return psObj->died >= 2; });
	if (psProj->pos.x < 0 || psProj->pos.y < 0 || psProj->pos.x >= world_coord(mapWidth) ||
	    psProj->pos.y >= world_coord(mapHeight))
	{
		// With died at 1, the sweep in projUpdateAll() removes the shot as soon as the tick began
		// later than time 1.
		psProj->died = 1;
		return nullptr;
	}
	switch (psProj->state)
	{
	case PROJ_INFLIGHT:
		proj_InFlightFunc(psProj);
		if (psProj->state != PROJ_IMPACT)
		{
			break;
		}
		// A contact is worked out in the same tick, and fires or blasts also begin their
		// after-effects at once instead of a tick later.
		[[fallthrough]];
	case PROJ_IMPACT:
		proj_ImpactFunc(psProj);
		if (psProj->state != PROJ_POSTIMPACT)
		{
			break;
		}
		[[fallthrough]];
	case PROJ_POSTIMPACT:
		proj_PostImpactFunc(psProj);
		break;
	case PROJ_INACTIVE:
		// Expiry takes effect in the tick after the state was set. The time recorded is that of
		// the impact, and the list sweep compares it with the start of the tick.
		psProj->died = psProj->time;
		break;
	}
	_syncDebugProjectile(__func__, psProj, '>');
	return continuationShot;
}

bool projInitialise()
{
	projectileList.clear();
	for (unsigned player = 0; player < MAX_PLAYERS; ++player)
	{
		// Modifiers go back to 100 percent so that values set in an earlier game do not carry
		// over.
		projSetExperienceModifier(player, 100);
	}
	projectileIdCounter = 0;
	return true;
}

void projFreeAll()
{
	for (PROJECTILE *psProj : projectileList)
	{
		// The sound code is told while the objects still exist; clearing the storage afterwards
		// makes these pointers invalid.
		audio_RemoveObj(psProj);
	}
	projectileList.clear();
	projectileCursor = 0;
	globalProjectileStorage.clear();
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

PROJECTILE *projFirst()
{
	projectileCursor = 0;
	return projNext();
}

PROJECTILE *projNext()
{
	return projectileCursor < projectileList.size() ? projectileList[projectileCursor++] : nullptr;
}

// Must run while the object's memory is still valid, because setTarget() adjusts its expected
// damage before letting go. Target, attacker and the list of damaged objects are all cleared of
// it.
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

// Solves the ballistic equation for the squared flight time and takes the smaller root, the
// flatter and quicker path. With distance 800, dz 0, speed 1000 and a neutral draw, e is 1000000,
// the root of disc 600000 and t the root of 800000, or 894 ms; that gives 894 across and 447 up,
// together close to 1000.
int32_t projIndirectLaunchVelocity(int32_t dist, int32_t dz, int32_t speed, int32_t *vXY, int32_t *vZ, int minAngle)
{
	const int64_t g = 1000;
	// The squared speed varies between 95 and 105 percent. gameRand() is the game's synchronised
	// source, so peers must make this draw at the same point in the sequence.
	int64_t e = int64_t(speed) * speed * (95000 + gameRand(10001)) / 100000 - int64_t(dz) * g;
	const int64_t f = (int64_t(dist) * dist + int64_t(dz) * dz) * g * g;
	int64_t disc = e * e - f;
	// Too slow to reach the target: the energy is raised to just above the least that will do, so
	// a solution always exists.
	if (disc < 0)
	{
		e = int64_t(i64Sqrt(uint64_t(f))) + 1;
		disc = e * e - f;
	}
	int64_t t =
	    std::max<int64_t>(iSqrt(uint32_t(std::max<int64_t>(2 * e - 2 * int64_t(i64Sqrt(uint64_t(disc))), 0))), 1);
	*vXY = int32_t(int64_t(dist) * 1000 / t);
	*vZ = int32_t(int64_t(dz) * 1000 / t + t / 2);
	// A target well below would need a downward launch. The shot leaves level instead and the time
	// is that of the fall: a drop of 500 takes the root of 1000000, or 1000 ms.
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
	// The path is flatter than allowed, so the angle is fixed and the speed follows from it. tanA
	// carries 16 fractional bits. At 45 degrees over 800 on level ground, t is the root of
	// 1600000, or 1264 ms, with about 632 both across and up.
	const int64_t tanA = int64_t(iSine(uint16_t(minAngle))) * 65536 / std::max(iCosine(uint16_t(minAngle)), 1);
	t = std::max<int64_t>(
	    i64Sqrt(uint64_t(std::max<int64_t>((int64_t(dist) * tanA - int64_t(dz) * 65536) * 2000000 / 65536000, 0))), 1);
	*vXY = int32_t(int64_t(dist) * 1000 / t);
	*vZ = int32_t(tanA * *vXY / 65536);
	return int32_t(t);
}

namespace
{
PROJECTILE *proj_SendProjectileAngledInternal(uint32_t weaponIndex, SIMPLE_OBJECT *psAttacker, unsigned player,
                                              Vector3i targetPos, BASE_OBJECT *psTarget, bool isVisible, int weaponSlot,
                                              int minAngle, uint32_t fireTime)
{
	// The rejections all come before emplace(), so a refused launch leaves no slot occupied.
	if (weaponIndex >= asWeaponStats.size())
	{
		ASSERT(false, "Invalid range referenced for numWeaponStats, %d > %zu", int(weaponIndex), asWeaponStats.size());
		return nullptr;
	}
	if (psTarget && psTarget->died != 0)
	{
		ASSERT(false, "Aiming at dead target!");
		return nullptr;
	}
	ASSERT_OR_RETURN(nullptr, player < MAX_PLAYERS, "Invalid player %u", player);
	const WEAPON_STATS *psStats = &asWeaponStats[weaponIndex];
	PROJECTILE &proj = globalProjectileStorage.emplace(PROJECTILE_ID_BASE + projectileIdCounter++, player);
	PROJECTILE *psProj = &proj;
	// Without an attacker the shot starts at the place it is meant to strike.
	Vector3i origin = psAttacker ? psAttacker->pos : targetPos;
	if (psAttacker && psAttacker->type == OBJ_DROID && weaponSlot >= 0)
	{
		calcDroidMuzzleLocation(static_cast<DROID *>(psAttacker), &origin, weaponSlot);
		updateVtolAttackRun(static_cast<DROID *>(psAttacker), weaponSlot);
	}
	else if (psAttacker && psAttacker->type == OBJ_STRUCTURE && weaponSlot >= 0)
	{
		calcStructureMuzzleLocation(static_cast<STRUCTURE *>(psAttacker), &origin, weaponSlot);
	}
	psProj->origin = origin;
	psProj->pos = origin;
	psProj->destination = {targetPos.x, targetPos.y, 0};
	psProj->psWStats = psStats;
	// The stats and the expected damage must be in place, and the old target null, before
	// setTarget() makes the reservation.
	psProj->expectedDamageCaused = projExpectedDamage(psStats, player, psTarget);
	psProj->psTarget = nullptr;
	setTarget(psProj, psTarget);
	psProj->born = fireTime;
	psProj->time = fireTime;
	psProj->previousSpacetime.time = fireTime;
	psProj->psAttacker = psAttacker;
	if (psAttacker && psAttacker->type == OBJ_PROJECTILE)
	{
		// A shot that carries on: same attacker, same start, and it leaves alone what the first one hit.
		const PROJECTILE *psPrev = static_cast<const PROJECTILE *>(psAttacker);
		// Keeping born and origin means that the range limit counts from the first launch, while
		// pos stays where the earlier shot struck.
		psProj->born = psPrev->born;
		psProj->origin = psPrev->origin;
		psProj->time = gameTime;
		// Keeps the previous time below the present one, as after a contact.
		psProj->previousSpacetime.time = psPrev->time == gameTime ? psPrev->time - 1 : psPrev->time;
		psProj->psAttacker = psPrev->psAttacker;
		if (psProj->psAttacker && psProj->psAttacker->type == OBJ_PROJECTILE)
		{
			const SIMPLE_OBJECT *psFirst = static_cast<const PROJECTILE *>(psProj->psAttacker)->psAttacker;
			psProj->psAttacker = psFirst && psFirst->died == 0 ? const_cast<SIMPLE_OBJECT *>(psFirst) : nullptr;
		}
		psProj->damagedObjects = psPrev->damagedObjects;
	}
	if (psTarget)
	{
		// Aim at the part of the target that the shooter can see.
		const int32_t h = establishTargetHeight(psTarget);
		const bool shooter = psAttacker && (psAttacker->type == OBJ_DROID || psAttacker->type == OBJ_STRUCTURE);
		const int32_t seen =
		    shooter ? areaOfFire(static_cast<BASE_OBJECT *>(psAttacker), psTarget, weaponSlot, true) : 0;
		// Part of the target hidden from the shooter, with a margin of 10. Height 60 with 30 in
		// view gives 40 hidden, so the aim falls 40 to 59 above the target's position and
		// visibleTargetHeight is 20, which homing shots use later.
		const int32_t hidden = std::clamp(h - seen + 10, 0, std::max(h, 0));
		psProj->destination.z =
		    psTarget->pos.z + hidden + int32_t(gameRand(uint32_t(std::max(h - hidden, 1))));
		psProj->visibleTargetHeight = h - hidden;
		control::scoreUpdateVar(WD_SHOTS_ON_TARGET);
	}
	else
	{
		// With no attacker the origin is the target place itself, so aiming 5 lower points the
		// shot downwards.
		psProj->destination.z = targetPos.z + (psAttacker ? 5 : -5);
		control::scoreUpdateVar(WD_SHOTS_OFF_TARGET);
	}
	const int32_t dx = psProj->destination.x - psProj->origin.x, dy = psProj->destination.y - psProj->origin.y;
	const int32_t dist = iHypotenuse(dx, dy);
	const int32_t dz = psProj->destination.z - psProj->origin.z;
	psProj->rot.direction = iArcTan2(dx, dy);
	if (!proj_Direct(psStats))
	{
		// The returned flight time is not needed, since the flight works from the two speeds and
		// the age.
		projIndirectLaunchVelocity(dist, dz, int32_t(psStats->flightSpeed), &psProj->velocityXY, &psProj->velocityZ,
		                           minAngle);
		psProj->rot.pitch = iArcTan2(psProj->velocityZ, psProj->velocityXY);
	}
	else
	{
		psProj->rot.pitch = iArcTan2(dz, dist);
	}
	if (psAttacker && (psAttacker->type == OBJ_DROID || psAttacker->type == OBJ_STRUCTURE) && weaponSlot >= 0 &&
	    weaponSlot < MAX_WEAPONS)
	{
		// The turret shows the shot's elevation, within what the mount allows.
		const int32_t lowest = psStats->minElevation * 65536 / 360, highest = psStats->maxElevation * 65536 / 360;
		// The cast reads angles above half a turn as negative, so 65000 becomes -536 and can be
		// compared with the limits. Degrees are scaled to 65536 a turn: 30 becomes 5461.
		const int32_t pitch = std::clamp<int32_t>(int16_t(psProj->rot.pitch), lowest, std::max(lowest, highest));
		static_cast<BASE_OBJECT *>(psAttacker)->asWeaps[weaponSlot].rotation.pitch = uint16_t(pitch);
	}
	// Decided at launch and lasting: once true, projVisibleToSelected() returns true for the rest
	// of the flight, even if shooter and target go out of sight.
	psProj->isVisibleLocally = isVisible || projVisibleToSelected(psProj);
	if (psProj->isVisibleLocally && psStats->fireSoundId != -1)
	{
		if (psAttacker)
		{
			audio_PlayTrackOnObject(psAttacker, psStats->fireSoundId, nullptr);
			if (psStats->weaponSubClass == WSC_HOWITZERS)
				audio_PlayTrackOnObject(psProj, ID_SOUND_HOWITZER_FLIGHT, nullptr);
		}
		else if (!(bMultiPlayer && psStats->weaponSubClass == WSC_LAS_SAT))
		{
			audio_PlayTrackAtObject(psProj, psStats->fireSoundId);
		}
	}
	if (!proj_Direct(psStats) && psAttacker)
	{
		// A projectile is no BASE_OBJECT, so a continuing shot reports no attacker instead of a
		// bad cast.
		counterBatteryFire(psAttacker->type == OBJ_PROJECTILE ? nullptr : static_cast<BASE_OBJECT *>(psAttacker),
		                   psTarget);
	}
	_syncDebugProjectile(__func__, psProj, '*');
	CHECK_PROJECTILE(psProj);
	return psProj;
}
} // namespace

bool projLaunchAngled(WEAPON *psWeap, SIMPLE_OBJECT *psAttacker, unsigned player, Vector3i target,
                      BASE_OBJECT *psTarget, bool isVisible, int weaponSlot, int minAngle, uint32_t fireTime)
{
	PROJECTILE *psProj = proj_SendProjectileAngledInternal(psWeap->nStat, psAttacker, player, target, psTarget,
	                                                       isVisible, weaponSlot, minAngle, fireTime);
	if (psProj == nullptr)
	{
		return false;
	}
	// Only launches made through here are listed at once; a continuing shot is listed by
	// projUpdateAll().
	projectileList.push_back(psProj);
	return true;
}

bool projLaunch(WEAPON *psWeap, SIMPLE_OBJECT *psAttacker, unsigned player, Vector3i target, BASE_OBJECT *psTarget,
                bool isVisible, int weaponSlot)
{
	// No minimum angle, and a fire time 1 ms back, so the shot already has some age at its first
	// update.
	return projLaunchAngled(psWeap, psAttacker, player, target, psTarget, isVisible, weaponSlot, 0, gameTime - 1);
}

void projUpdateAll()
{
	const tickprofile::Scope profile(TickSystem::Projectiles);
	static std::vector<PROJECTILE *> continuations; // reused between ticks
	continuations.clear();
	continuations.reserve(projectileList.size());
	// Walked by index, because an iterator would not survive a shot being appended during an
	// update.
	for (size_t i = 0; i < projectileList.size(); ++i)
	{
		if (PROJECTILE *psNext = projectileList[i]->update())
		{
			continuations.push_back(psNext);
		}
	}
	const uint32_t before = gameTime - deltaGameTime;
	// A dead shot stays listed until its time of death lies before the start of the tick. Sound
	// and storage are released before the entry goes, while the pointer is still good.
	std::erase_if(projectileList,
	              [before](PROJECTILE *psProj)
	              {
		              if (psProj->died != 0 && psProj->died < before)
		              {
			              audio_RemoveObj(psProj);
			              eraseProjectile(psProj);
			              return true;
		              }
		              return false;
	              });
	// Added after the walk, so a continuing shot makes its first move in the next tick.
	projectileList.insert(projectileList.end(), continuations.begin(), continuations.end());
}

