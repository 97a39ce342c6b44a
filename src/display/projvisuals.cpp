// What a shot shows; see projvisuals.h.
#include "display/projvisuals.h"

#include <algorithm>
#include <cstdlib>

#include "display/effects.h"
#include "droid/combat.h"
#include "droid/projectile.h"
#include "hci/camerainput.h"
#include "lib/ivis_opengl/imd.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "scene/viewgrid.h"
#include "stats/statsdef.h"

namespace
{
// Turns a shot's state into effects. projAddTrail covers a span of flight, placing puffs or flames
// at fixed time steps along the path, and two functions handle the landing: projImpactEffects for
// lasting fire and the satellite strike, projImpactBurst for the explosion models. Both bursts and
// smoke scatter over the weapon's upgraded radius for the firing player. The shot itself is only
// read.
constexpr uint32_t TRAIL_STEP_MS = 32;
constexpr int SAT_LASER_SHAKE = 1800;

// Effects take their positions as x, height, map y.
Vector3i effectPosition(int32_t x, int32_t y, int32_t height)
{
	return {x, height, y};
}

// Lets a weapon without the model pass null through to burst, which then draws nothing.
iIMDShape *drawn(iIMDBaseShape *model)
{
	return model ? model->displayModel() : nullptr;
}

// True only when bit 2 is set and bit 1 clear: targetLayers 2 passes, 3 does not.
bool airOnly(const WEAPON_STATS *psStats)
{
	return (psStats->targetLayers & 1) == 0 && (psStats->targetLayers & 2) != 0;
}

void burst(const PROJECTILE *psProj, iIMDShape *model)
{
	const WEAPON_STATS *psStats = psProj->psWStats;
	const auto &up = psStats->upgrade[psProj->player];
	const Vector3i at = effectPosition(psProj->pos.x, psProj->pos.y, psProj->pos.z);
	// A weapon without the model has nothing to show; an effect without one would never be drawn.
	if (model)
	{
		// The unsigned radius is capped before the cast, so a huge value cannot turn negative as
		// an int32_t.
		const int32_t r = int32_t(std::min<uint32_t>(up.radius, INT32_MAX / 2));
		Vector3i scatter{r, r, r};
		addScatteredEffects(at, scatter, EFFECT_EXPLOSION, psStats->facePlayer ? EXPLOSION_MODEL_FACING : EXPLOSION_MODEL_UPRIGHT,
		                    true, model, int(psStats->numExplosions), psStats->lightWorld ? 1 : 0,
		                    psStats->effectSize, psProj->time);
	}
}

// Three smoke puffs without a model of their own, spread over the same radius as the burst.
void airBurstSmoke(const PROJECTILE *psProj)
{
	const WEAPON_STATS *psStats = psProj->psWStats;
	const int32_t r = int32_t(std::min<uint32_t>(psStats->upgrade[psProj->player].radius, INT32_MAX / 2));
	Vector3i scatter{r, r, r};
	addScatteredEffects(effectPosition(psProj->pos.x, psProj->pos.y, psProj->pos.z), scatter, EFFECT_SMOKE,
	                    SMOKE_DRIFTING, false, nullptr, 3, 0, psStats->effectSize, psProj->time);
}
} // namespace

void projAddTrail(const PROJECTILE *psProj, uint32_t prevTime, int64_t travelled)
{
	const WEAPON_STATS *psStats = psProj->psWStats;
	// At least 1, because the travelled share below divides by it.
	const int64_t longRange = std::max<int64_t>(proj_GetLongRange(*psStats, int(psProj->player)), 1);
	const Spacetime now = getSpacetime(psProj);
	// Rounds prevTime up to a multiple of 32, so successive calls neither repeat nor skip a step.
	// With prevTime 100 and a shot time of 170 the effects fall at 128 and 160; the next call,
	// from 170, starts at 192.
	for (uint32_t t = (prevTime + TRAIL_STEP_MS - 1) / TRAIL_STEP_MS * TRAIL_STEP_MS; t < psProj->time;
	     t += TRAIL_STEP_MS)
	{
		// Each puff sits where the shot was at time t, not at its current position.
		const Vector3i p = interpolateSpacetime(psProj->previousSpacetime, now, t).pos;
		switch (psStats->weaponSubClass)
		{
		case WSC_MISSILE:
		case WSC_ROCKET:
		case WSC_SLOWMISSILE:
		case WSC_SLOWROCKET:
			addEffect(effectPosition(p.x, p.y, p.z + 8), EFFECT_SMOKE, SMOKE_TRAIL, false, nullptr, 0, t);
			break;
		case WSC_ELECTRONIC:
		case WSC_COMMAND:
		case WSC_EMP:
			// Half the percentage of long range covered: 300 travelled out of 600 gives 25, where
			// the flame case below gives 50. It has to be set before the addEffect it is meant
			// for.
			effectSetNextAuxValue(int32_t(travelled * 100 / longRange / 2));
			addEffect(effectPosition(p.x, p.y, p.z - 8), EFFECT_EXPLOSION, EXPLOSION_FLAME_SMALL, false, nullptr, 0,
			          t);
			break;
		case WSC_FLAME:
			effectSetNextAuxValue(int32_t(travelled * 100 / longRange));
			addEffect(effectPosition(p.x, p.y, p.z - 8), EFFECT_EXPLOSION, EXPLOSION_FLAME, false, nullptr, 0, t);
			break;
		default:
			// Of the remaining subclasses only indirect weapons leave a trail; direct shots show
			// none.
			if (!proj_Direct(psStats))
			{
				addEffect(effectPosition(p.x, p.y, p.z + 4), EFFECT_SMOKE, SMOKE_TRAIL, false, nullptr, 0, t);
			}
			break;
		}
	}
}

void projImpactEffects(const PROJECTILE *psProj)
{
	const WEAPON_STATS *psStats = psProj->psWStats;
	const auto &up = psStats->upgrade[psProj->player];
	const int32_t x = psProj->pos.x, y = psProj->pos.y;
	// Ground burns only if the weapon has both a radius and a duration for it.
	if (up.periodicalDamageRadius != 0 && up.periodicalDamageTime != 0)
	{
		// Radius and life span are handed over ahead of the effect, so both calls must stay
		// directly before addEffect.
		effectSetNextAuxValue(int32_t(up.periodicalDamageRadius));
		effectSetNextLifeSpan(up.periodicalDamageTime);
		addEffect(effectPosition(x, y, map_Height(x, y)), EFFECT_FIRE, FIRE_EXPLODING, false, nullptr, 0);
	}
	if (psStats->weaponSubClass == WSC_LAS_SAT)
	{
		addEffect(effectPosition(x, y, map_Height(x, y)), EFFECT_SAT_LASER, SAT_LASER_STRIKE, false, nullptr, 0);
		// The beam is added wherever it lands, but the screen shakes only if that spot is inside
		// the view grid.
		if (worldPosInViewGrid(x, y))
		{
			startScreenShake(SAT_LASER_SHAKE);
		}
	}
}

void projImpactBurst(const PROJECTILE *psProj)
{
	const WEAPON_STATS *psStats = psProj->psWStats;
	if (!psProj->psTarget)
	{
		const TERRAIN_TILE *tile = mapTile(map_coord(psProj->pos.x), map_coord(psProj->pos.y));
		// Without a tile under the shot, the ordinary miss model is used.
		const bool water = tile && terrainType(tile) == TER_WATER;
		burst(psProj, drawn(water ? psStats->waterGfx : psStats->missGfx));
		if (airOnly(psStats))
		{
			airBurstSmoke(psProj);
		}
		return;
	}
	// Air-only anti-aircraft guns show the miss model and smoke even on a hit, as if the shell
	// burst near the target.
	if (airOnly(psStats) && psStats->weaponSubClass == WSC_AAGUN)
	{
		burst(psProj, drawn(psStats->missGfx));
		airBurstSmoke(psProj);
		return;
	}
	burst(psProj, drawn(psStats->hitGfx));
}
