// Projectiles in flight: the record the object code dispatches to.
#pragma once

#include "objects/baseobject.h"

enum PROJ_STATUS : uint8_t
{
	PROJ_INFLIGHT,
	PROJ_IMPACT,
	PROJ_POSTIMPACT,
	PROJ_INACTIVE
};

struct PROJECTILE : SIMPLE_OBJECT
{
	PROJECTILE(uint32_t id, unsigned player) : SIMPLE_OBJECT(OBJ_PROJECTILE, id, player) {}

	PROJ_STATUS state = PROJ_INFLIGHT;
	Spacetime prevSpacetime;
};

// The weapon's long range as upgraded for a player.
int32_t proj_GetLongRange(const WEAPON_STATS &stats, int player);
int32_t proj_GetShortRange(const WEAPON_STATS &stats, int player);
int32_t proj_GetMinRange(const WEAPON_STATS &stats, int player);
// The height a shot aims at on an object, above its position.
int establishTargetHeight(const SIMPLE_OBJECT *psTarget);

void checkProjectile(const PROJECTILE *proj, const char *location, const char *function, int recurse);
void _syncDebugProjectile(const char *function, const PROJECTILE *proj, char ch);

// Percent by which a player's units gain experience from damage (100 normally).
void projSetExperienceModifier(unsigned player, int percent);
int projGetExperienceModifier(unsigned player);
