// Projectiles in flight: the record the object code dispatches to.
#pragma once

#include "objects/baseobject.h"

#include <cstddef>
#include <vector>

enum PROJ_STATUS : uint8_t
{
	PROJ_INFLIGHT,
	PROJ_IMPACT,
	PROJ_POSTIMPACT,
	PROJ_INACTIVE
};

struct WEAPON_STATS;

struct PROJECTILE : SIMPLE_OBJECT
{
	PROJECTILE(uint32_t id, unsigned player) : SIMPLE_OBJECT(OBJ_PROJECTILE, id, player) {}

	PROJ_STATUS state = PROJ_INFLIGHT;
	bool isVisibleLocally = false;
	const WEAPON_STATS *psWStats = nullptr;
	SIMPLE_OBJECT *psAttacker = nullptr;
	BASE_OBJECT *psTarget = nullptr;
	std::vector<BASE_OBJECT *> damagedObjects;
	Vector3i origin;
	Vector3i destination;
	int32_t velocityXY = 0, velocityZ = 0;
	Spacetime previousSpacetime; // at the start of the current tick
	int32_t expectedDamageCaused = 0;
	int32_t visibleTargetHeight = 0;

	// One tick: flight, impact or after-effects by state; returns the shot that carries on through a unit, if any.
	PROJECTILE *update();
};

bool projInitialise();
// Destroys every projectile at once (the level ends).
void projFreeAll();
bool projShutdown();
// Advances every projectile by one tick; the game loop calls it after the structures.
void projUpdateAll();
size_t projActiveCount();
// Walk the active projectiles in launch order (for drawing); null at the end.
PROJECTILE *projFirst();
PROJECTILE *projNext();
// Fires the weapon at the position (and target, or none for a shot at a place); false when nothing was fired.
bool projLaunchAngled(WEAPON *psWeap, SIMPLE_OBJECT *psAttacker, unsigned player, Vector3i target,
                      BASE_OBJECT *psTarget, bool isVisible, int weaponSlot, int minAngle, uint32_t fireTime);
bool projLaunch(WEAPON *psWeap, SIMPLE_OBJECT *psAttacker, unsigned player, Vector3i target, BASE_OBJECT *psTarget,
                bool isVisible, int weaponSlot);
// Launch speeds of a ballistic shot; returns the flight time in ms.
int32_t projIndirectLaunchVelocity(int32_t dist, int32_t dz, int32_t speed, int32_t *vXY, int32_t *vZ, int minAngle);
// A projectile stops referring to an object that is being freed.
void projForgetObject(const BASE_OBJECT *psObj);

// The weapon's long range as upgraded for a player.
int32_t proj_GetLongRange(const WEAPON_STATS &stats, int player);
int32_t proj_GetShortRange(const WEAPON_STATS &stats, int player);
int32_t proj_GetMinRange(const WEAPON_STATS &stats, int player);
// The height a shot aims at on an object, above its position.
int establishTargetHeight(const SIMPLE_OBJECT *psTarget);
// The shape a shot must touch to hit an object: a circle (sizeX is its radius) or a rectangle of half-extents.
struct TargetShape
{
	bool isRectangle = false;
	int32_t sizeX = 0, sizeY = 0;
};
TargetShape establishTargetShape(const BASE_OBJECT *psTarget);
// Whether the local player hears and sees the projectile.
bool projVisibleToSelected(const PROJECTILE *psProj);

void checkProjectile(const PROJECTILE *proj, const char *location, const char *function, int recurse);
#define CHECK_PROJECTILE(proj) checkProjectile((proj), __FILE__ ":" VX_STRINGIFY(__LINE__), __func__, 0)
void _syncDebugProjectile(const char *function, const PROJECTILE *proj, char ch);

// Percent by which a player's units gain experience from damage (100 normally).
void projSetExperienceModifier(unsigned player, int percent);
int projGetExperienceModifier(unsigned player);
