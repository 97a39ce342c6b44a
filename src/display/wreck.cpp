// Unit wreck effects: graviton pieces in the owner's colour, drawn from rand(), never from the game generator.
#include "src/display/wreck.h"

#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "src/data/miscimd.h"
#include "src/display/effects.h"
#include "src/multiplay/playercolour.h"
#include "src/objects/droid.h"
#include "src/objects/droidlife.h"
#include "src/stats/statsdef.h"
#include "src/structure/transporter.h"

#include <cstdlib>

namespace
{
// Builds the effects left by a lost unit, all through addEffect with the unit's player set or its
// colour index passed along. throwDroidDebris scatters five pieces around the unit,
// throwDroidBodyParts throws four, and addDroidDyingEffect plays the body's dying animation. The
// last two first check what the local player can see, while the debris is thrown regardless.
// Positions are given as x, height, map y, so the unit's y and z change places.
bool armedKind(DROID_TYPE type)
{
	switch (type)
	{
	case DROID_WEAPON:
	case DROID_CYBORG:
	case DROID_COMMAND:
	case DROID_GENERIC:
	case DROID_CYB_CONSTRUCT:
	case DROID_CYB_REPAIR:
	case DROID_CYB_SUPER:
		return true;
	default:
		return false;
	}
}

iIMDShape *display(const iIMDBaseShape *model)
{
	return model ? model->displayModel() : nullptr;
}
} // namespace

void throwDroidDebris(const DROID *psDroid, uint32_t birthTime, const glm::vec3 &velocity)
{
	const bool armed = armedKind(psDroid->droidType) && psDroid->numWeaps > 0;
	// Stays null for an unarmed unit, so both weapon pieces below fall back to random debris.
	const WEAPON_STATS *weapon = armed ? psDroid->getWeaponStats(0) : nullptr;
	const int lit = playerColourIndex(psDroid->player);
	for (int i = 0; i < 5; ++i)
	{
		// A 16-bit angle spans the full turn, and the distance of 0 to 31 keeps the pieces close
		// to the unit.
		const uint16_t angle = uint16_t(rand());
		const int distance = rand() % 32;
		const Vector3i pos{psDroid->pos.x + iSineR(angle, distance), psDroid->pos.z + 41,
		                   psDroid->pos.y + iCosineR(angle, distance)};
		iIMDShape *model = nullptr;
		// Piece 0 is the mount and piece 1 the gun; pieces 2 to 4 are random debris.
		if (i == 0 && armed && psDroid->asWeaps[0].nStat != 0 && weapon)
			model = display(weapon->mountModel);
		else if (i == 1 && armed && weapon)
			model = display(weapon->pIMD);
		// Also catches a weapon that lacks a mount or gun model, so the count stays at five tries.
		if (!model)
			model = display(getRandomDebrisImd());
		// Repeated for each piece, ahead of its addEffect.
		SetEffectForPlayer(psDroid->player);
		addEffect(pos, EFFECT_GRAVITON, GRAVITON_DEBRIS, true, model, lit, birthTime, nullptr, &velocity);
	}
}

void throwDroidBodyParts(const DROID *psDroid, const glm::vec3 &velocity)
{
	if (psDroid->visibleForLocalDisplay() == 0)
		return;
	// Cyborgs use display models 8 to 11, other units 4 to 7.
	const unsigned first = psDroid->isCyborg() ? 8 : 4;
	const Vector3i pos{psDroid->pos.x, psDroid->pos.z + 1, psDroid->pos.y};
	// The first millisecond of the current game step: at gameTime 1000 with a step of 100 the
	// parts are born at 901.
	const uint32_t birth = gameTime - deltaGameTime + 1;
	const int lit = playerColourIndex(psDroid->player);
	for (unsigned k = 0; k < 4; ++k)
		addEffect(pos, EFFECT_GRAVITON, GRAVITON_BODY_PART, true, display(getDisplayImdFromIndex(first + k)), lit, birth,
		          nullptr, &velocity);
}

void addDroidDyingEffect(const DROID *psDroid, const glm::vec3 &velocity)
{
	const iIMDBaseShape *body = psDroid->sDisplay.imd;
	// A unit without a body model, or whose model has no dying animation, gets no effect.
	const iIMDBaseShape *dying = body ? body->displayModel()->objanimpie[DYING_ANIMATION] : nullptr;
	// Only full visibility counts; a partly faded unit is skipped.
	if (psDroid->visibleForLocalDisplay() != UINT8_MAX || dying == nullptr)
	{
		return;
	}
	Vector3i position{psDroid->pos.x, psDroid->pos.z, psDroid->pos.y};
	if (psDroid->isTransporter())
	{
		// Applies the transporter's bobbing offset, so the animation starts at the height where
		// the unit was seen.
		position.y -= transporterBobOffset();
	}
	else if (psDroid->getPropulsionStats()->propulsionType == PROPULSION_TYPE_PROPELLOR)
	{
		position.y += 55;
	}
	// The direction is negated for the effect's rotation, while pitch and roll keep their sign.
	const Vector3i rotation{psDroid->rot.pitch, -psDroid->rot.direction, psDroid->rot.roll};
	SetEffectForPlayer(psDroid->player);
	effectSetNextScale(100);
	addEffect(position, EFFECT_DEATH_ANIMATION,
	          psDroid->droidType == DROID_PERSON ? DEATH_ANIMATION_PERSON : DEATH_ANIMATION_UNIT, true,
	          dying->displayModel(), 0, graphicsTime, &rotation, &velocity);
}
