// Unit drawing: propulsion sides, body and turrets composed each frame in the owner's colour, with recoil,
// muzzle flashes, electronic-warfare flicker, shields and the blip of a unit only partly seen.
#include "src/display/component.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/netplay/netplayer.h"
#include "src/data/miscimd.h"
#include "src/display/effects.h"
#include "src/droid/ewhit.h"
#include "src/main/loop.h"
#include "src/map/mapgrid.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/playercolour.h"
#include "src/objects/droid.h"
#include "src/objects/experience.h"
#include "src/objects/missionlists.h"
#include "src/scene/camera.h"
#include "src/scene/display3d.h"
#include "src/scene/drawshape.h"
#include "src/scene/screenpos.h"
#include "src/stats/statsdef.h"
#include "src/structure/transporter.h"

#include <cmath>
#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>

// Chooses which propulsion side displayCompObj draws before the body; the other side follows after
// the turrets. renderDroidModel sets it for each unit from the camera's angle, while
// displayCompObj only reads it, so a direct call uses whatever value was set last.
bool drawLeftPropulsionFirst = true;

namespace
{
constexpr int kMiscBlip = 16;
constexpr int kMiscRepairFlash = 21;

// Model connectors keep height in z, but the drawing space has y pointing up, so the two are
// swapped: (10, 20, 30) becomes (10, 30, 20).
glm::vec3 connector(const glm::ivec3 &c)
{
	return {float(c.x), float(c.z), float(c.y)};
}

// The values shared by all parts of one unit during one displayCompObj call. The view matrix is
// borrowed, so a context must not outlive the matrix passed in.
struct DrawContext
{
	int team;
	PIELIGHT colour;
	const glm::mat4 *view;
	bool shield;
	int shieldFlags;
	int shieldLevel;
};

// Draws one part and, on a shielded unit, the same model again with the shield's flags and level.
// A null model counts as not drawn, so callers can pass on an absent part without testing it.
bool drawAll(const DrawContext &c, iIMDShape *model, int frame, int flags, int level, const glm::mat4 &m, float stretch,
             bool withShield)
{
	if (!model)
		return false;
	bool drawn = pie_Draw3DShape(model, frame, c.team, c.colour, flags, level, m, *c.view, stretch);
	if (withShield && c.shield)
		drawn |= pie_Draw3DShape(model, frame, c.team, c.colour, c.shieldFlags, c.shieldLevel, m, *c.view, stretch);
	return drawn;
}

// Blends the previous and the current rotation for the moment being drawn, so turrets turn
// smoothly between game updates.
Rotation slotRotation(const DROID *psDroid, const WEAPON &weapon)
{
	return lerpSpacetime(weapon.prevRotation, weapon.rotation, psDroid->prevSpacetime.time, psDroid->time,
	                     graphicsTime);
}


// Draws mount, gun and muzzle flash for each weapon slot. Every slot starts again from the body's
// matrix, so one weapon's offsets and recoil never reach the next.
bool drawWeaponTurrets(DROID *psDroid, const DrawContext &c, iIMDShape *body, const glm::mat4 &M, int flags,
                       int level, bool vtol)
{
	bool drawn = false;
	for (uint32_t i = 0; i < psDroid->numWeaps && i < MAX_WEAPONS; ++i)
	{
		const WEAPON &weapon = psDroid->asWeaps[i];
		// Slots with stat 0 are passed over, except on a DROID_GENERIC unit.
		if (weapon.nStat == 0 && psDroid->droidType != DROID_GENERIC)
			continue;
		WEAPON_STATS *stats = psDroid->getWeaponStats(int(i));
		if (!stats)
			continue;
		const Rotation rot = slotRotation(psDroid, weapon);
		glm::mat4 W = M;
		// Follows the vertical part of every connector applied to the matrix, because the draw
		// calls take the height separately, negated, as their stretch value. A new vertical offset
		// in the matrix needs the same addition here.
		float height = float(psDroid->heightAboveMap);
		// VTOL weapons use the body connectors from 5 upwards, so slot 1 hangs on connector 6. If
		// the body has too few connectors, the weapon is still drawn, at the body's origin.
		const size_t index = vtol ? 5 + i : i;
		if (index < body->connectors.size())
		{
			W = glm::translate(W, connector(body->connectors[index]));
			height += float(body->connectors[index].z);
		}
		else
			debug(LOG_INFO, "Model lacks sufficient connectors?: %s", body->modelName.c_str());
		W = glm::rotate(W, angleToRadians(-int32_t(rot.direction)), glm::vec3(0.f, 1.f, 0.f));
		// Half a turn about the long axis hangs the weapon upside down below the body. This also
		// reverses the pitch axis, which is why the pitch is negated further down for a VTOL.
		if (vtol)
			W = glm::rotate(W, float(M_PI), glm::vec3(0.f, 0.f, 1.f));
		const float recoil = float(getRecoil(weapon));
		// Applied after the turn, so the recoil runs along the weapon's own direction. The mount
		// moves by a third and the gun by the full amount on top: a recoil of 30 shifts the mount
		// by 10 and the gun by 40.
		W = glm::translate(W, glm::vec3(0.f, 0.f, recoil / 3.f));
		iIMDShape *mount = displayModelOf(stats->mountModel);
		drawn |= drawAll(c, mount, 0, flags, level, W, -height, true);
		W = glm::translate(W, glm::vec3(0.f, 0.f, recoil));
		if (mount && !mount->connectors.empty())
		{
			W = glm::translate(W, connector(mount->connectors[0]));
			height += float(mount->connectors[0].z);
		}
		// The cast reads the 16-bit angle as signed, so 65000 becomes -536, a small tilt the other
		// way.
		const int32_t pitch = vtol ? -int32_t(int16_t(rot.pitch)) : int32_t(int16_t(rot.pitch));
		W = glm::rotate(W, angleToRadians(pitch), glm::vec3(1.f, 0.f, 0.f));
		iIMDShape *gun = displayModelOf(stats->pIMD);
		if (!gun)
			continue;
		drawn |= drawAll(c, gun, 0, flags, level, W, -height, true);
		renderMuzzleFlash(weapon, gun, displayModelOf(stats->muzzleGfx), c.colour, flags, W, *c.view, height, 0);
	}
	return drawn;
}

// Draws the tool of a unit that carries no weapon turret, without a shield pass. The body must
// have at least one connector, which the caller has checked.
bool drawSingleTurret(DROID *psDroid, const DrawContext &c, iIMDShape *body, const glm::mat4 &M, int flags, int level,
                      bool button)
{
	const COMPONENT_STATS *stats = nullptr;
	const iIMDBaseShape *mountModel = nullptr;
	switch (psDroid->droidType)
	{
	case DROID_SENSOR:
		if (SENSOR_STATS *s = psDroid->getSensorStats())
			stats = s, mountModel = s->mountModel;
		break;
	case DROID_ECM:
		if (ECM_STATS *s = psDroid->getECMStats())
			stats = s, mountModel = s->mountModel;
		break;
	case DROID_CONSTRUCT:
	case DROID_CYB_CONSTRUCT:
		if (CONSTRUCT_STATS *s = psDroid->getConstructStats())
			stats = s, mountModel = s->mountModel;
		break;
	// Reached by the two repair kinds, since the caller passes just six types and the other four
	// have cases above.
	default:
		if (REPAIR_STATS *s = psDroid->getRepairStats())
			stats = s, mountModel = s->mountModel;
		break;
	}
	// The tool's direction is kept in weapon slot 0, even though these units show no weapon.
	const Rotation rot = slotRotation(psDroid, psDroid->asWeaps[0]);
	glm::mat4 T = glm::translate(M, connector(body->connectors[0]));
	T = glm::rotate(T, angleToRadians(-int32_t(rot.direction)), glm::vec3(0.f, 1.f, 0.f));
	float height = float(psDroid->heightAboveMap + body->connectors[0].z);
	bool drawn = false;
	iIMDShape *mount = displayModelOf(mountModel);
	drawn |= drawAll(c, mount, 0, flags, level, T, -height, false);
	// On these cyborgs the tool sits on the mount's connector; on the other kinds mount and tool
	// share one origin.
	if (mount && !mount->connectors.empty() &&
	    (psDroid->droidType == DROID_CYB_CONSTRUCT || psDroid->droidType == DROID_CYB_REPAIR))
	{
		T = glm::translate(T, connector(mount->connectors[0]));
		height += float(mount->connectors[0].z);
	}
	iIMDShape *turret = stats ? displayModelOf(stats->pIMD) : nullptr;
	drawn |= drawAll(c, turret, 0, flags, level, T, -height, false);
	const bool repairKind = psDroid->droidType == DROID_REPAIR || psDroid->droidType == DROID_CYB_REPAIR;
	// The flash is queued with the world's models, not drawn at once: inside an interface button it would appear in
	// the world at the button's place.
	if (!button && repairKind && turret && !turret->connectors.empty() && psDroid->action == DACTION_DROIDREPAIR)
	{
		// On level ground the unit's and the turret's turns cancel out here, leaving the camera's
		// yaw and pitch, so that the flash faces the viewer.
		const Spacetime u = objSpacetimeAtTime(psDroid, graphicsTime);
		glm::mat4 F = glm::translate(T, connector(turret->connectors[0]));
		F = glm::translate(F, glm::vec3(0.f, -20.f, 0.f));
		F = glm::rotate(F, angleToRadians(u.rot.direction), glm::vec3(0.f, 1.f, 0.f));
		F = glm::rotate(F, angleToRadians(-int32_t(int16_t(u.rot.pitch))), glm::vec3(1.f, 0.f, 0.f));
		F = glm::rotate(F, angleToRadians(-int32_t(int16_t(u.rot.roll))), glm::vec3(0.f, 0.f, 1.f));
		F = glm::rotate(F, angleToRadians(rot.direction), glm::vec3(0.f, 1.f, 0.f));
		F = glm::rotate(F, angleToRadians(-playerCamera.r.y), glm::vec3(0.f, 1.f, 0.f));
		F = glm::rotate(F, angleToRadians(-playerCamera.r.x), glm::vec3(1.f, 0.f, 0.f));
		iIMDShape *flash = displayModelOf(getDisplayImdFromIndex(kMiscRepairFlash));
		// The animation loops with graphics time. The result is not added to drawn, so the flash
		// does not decide whether the unit counts as drawn.
		if (flash)
			pie_Draw3DShape(flash, int(graphicsTimeModScaled(flash->animInterval, flash->numFrames)), 0, c.colour,
			                PIE_DRAW_ADDITIVE, 140, F, *c.view, -(height + float(turret->connectors[0].z)));
	}
	return drawn;
}
} // namespace

// displayCompObj asks this first to choose between the weapon slots and the single tool turret.
bool isWeaponKind(DROID_TYPE type)
{
	switch (type)
	{
	case DROID_WEAPON:
	case DROID_CYBORG:
	case DROID_TRANSPORTER:
	case DROID_COMMAND:
	case DROID_GENERIC:
	case DROID_CYB_SUPER:
	case DROID_SUPERTRANSPORTER:
		return true;
	default:
		return false;
	}
}

// Draws the flash at the barrel that fired last. A shot still ahead of the graphics time draws
// nothing, which also keeps the unsigned subtraction below from wrapping round.
void renderMuzzleFlash(const WEAPON &weapon, iIMDShape *weaponModel, iIMDShape *flashModel, PIELIGHT colour,
                       int flags, const glm::mat4 &modelMatrix, const glm::mat4 &viewMatrix, float height,
                       uint8_t teamColour)
{
	if (!weaponModel || !flashModel || weaponModel->connectors.empty() || graphicsTime < weapon.lastFired)
		return;
	const size_t barrels = weaponModel->connectors.size();
	// Barrels take turns: with two of them, shots 1, 2 and 3 flash at connectors 0, 1 and 0. Zero
	// shots is handled apart because subtracting 1 from it would wrap.
	const size_t index = (weapon.shotsFired == 0 || barrels < 2) ? 0 : (weapon.shotsFired - 1) % barrels;
	int frame = 0;
	// A flash without animation is shown for a fixed 100 ticks after the shot.
	if (flashModel->numFrames == 0 || flashModel->animInterval == 0)
	{
		if (graphicsTime >= weapon.lastFired + 100)
			return;
	}
	else
	{
		// Frames last at least 17 ticks, and the animation plays once: four frames with an
		// interval of 5 are shown for 68 ticks in all, then nothing.
		const uint32_t interval = std::max<uint32_t>(flashModel->animInterval, 17);
		frame = int((graphicsTime - weapon.lastFired) / interval);
		if (frame >= int(flashModel->numFrames))
			return;
	}
	const glm::vec3 c = connector(weaponModel->connectors[index]);
	// After the swap in connector() the vertical part is y, hence c.y rather than c.z in the
	// height.
	pie_Draw3DShape(flashModel, frame, teamColour, colour, flags | PIE_DRAW_ADDITIVE, 128,
	                glm::translate(modelMatrix, c), viewMatrix, -(height + c.y));
}

// Draws one side of the propulsion, the body, the propulsion effects, the turrets and then the
// other side, and returns whether any of the main parts was drawn. With button set it leaves out
// shadow, shield, jamming effect and propulsion effects.
bool displayCompObj(DROID *psDroid, bool button, const glm::mat4 &modelMatrix, const glm::mat4 &viewMatrix)
{
	DrawContext c{playerColourIndex(psDroid->player), PIELIGHT{}, &viewMatrix, false, 0, 0};
	if (!button && psDroid->shieldPoints > 0)
	{
		c.shield = true;
		// The capacity is tested before it divides. The level follows the remaining share: 50
		// points of 200 give 63.75, rounded to 64.
		const int32_t capacity = droidMaxShieldPoints(psDroid);
		if (capacity > 0)
		{
			c.shieldFlags = 0x1802;
			c.shieldLevel = int(std::lround(255.0 * psDroid->shieldPoints / capacity));
		}
	}
	// For 200 ticks after an electronic hit every draw picks a random player's colour, which makes
	// the unit flicker. The pause check stops the flicker while the game stands still.
	if (psDroid->lastHitSubClass == WSC_ELECTRONIC && graphicsTime - psDroid->timeLastHit < 200 && !isGamePaused())
		c.team = playerColourIndex(unsigned(rand() % MAX_PLAYERS));
	PROPULSION_STATS *propulsion = psDroid->getPropulsionStats();
	ASSERT_OR_RETURN(false, propulsion != nullptr, "invalid propulsion stats pointer");
	int baseFlags;
	if (button)
	{
		c.colour = pal_Colours[1];
		baseFlags = PIE_DRAW_INTERFACE;
	}
	else
	{
		c.colour = pal_RGBA(psDroid->illumination, psDroid->illumination, psDroid->illumination, 255);
		baseFlags = PIE_DRAW_CASTS_SHADOW;
		if (!psDroid->isTransporter() && !missionIsOffworld())
		{
			// The jamming effect shows when the tile's jammer bits overlap the owner's alliance
			// bits. The player number is tested first because it indexes alliancebits.
			const TERRAIN_TILE *tile = mapTile(map_coord(psDroid->pos.x), map_coord(psDroid->pos.y));
			if (tile && psDroid->player < MAX_PLAYER_SLOTS && (tile->jammerBits & alliancebits[psDroid->player]))
				baseFlags |= PIE_DRAW_ECM_EFFECT;
		}
	}
	glm::mat4 M = modelMatrix;
	// Lowers every part together by about 55.7 units, since all later matrices start from M.
	if (!button && propulsion->propulsionType == PROPULSION_TYPE_PROPELLOR)
		M = glm::translate(M, glm::vec3(0.f, -128.f / 2.3f, 0.f));
	// Index 0 in a component slot makes that part translucent at level 128. Propulsion and body
	// are judged separately, so one can be solid while the other is not.
	const unsigned propIndex = psDroid->asBits[COMP_PROPULSION];
	const int propFlags = propIndex == 0 ? baseFlags | PIE_DRAW_TRANSLUCENT : baseFlags;
	const int propLevel = propIndex == 0 ? 128 : 0;
	const int bodyFlags = psDroid->asBits[COMP_BODY] == 0 ? baseFlags | PIE_DRAW_TRANSLUCENT : baseFlags;
	const int bodyLevel = psDroid->asBits[COMP_BODY] == 0 ? 128 : 0;
	const float stretch = -float(psDroid->heightAboveMap);
	BODY_STATS *bodyStats = psDroid->getBodyStats();
	auto sideModel = [&](bool left) -> iIMDShape *
	{
		// Side models are stored in pairs, left before right: propulsion 3 uses entries 6 and 7.
		// An index past the end gives null, which drawAll skips.
		const size_t k = 2 * size_t(propIndex) + (left ? 0 : 1);
		return bodyStats && k < bodyStats->propulsionSideModels.size() ? displayModelOf(bodyStats->propulsionSideModels[k])
		                                                                : nullptr;
	};
	bool drawn = drawAll(c, sideModel(drawLeftPropulsionFirst), 0, propFlags, propLevel, M, stretch, true);

	iIMDShape *body = bodyStats ? displayModelOf(bodyStats->pIMD) : nullptr;
	if (body)
	{
		iIMDShape *shown = body;
		// A model made for the current animation event replaces the plain body. The range test
		// protects the array from an event value that has no entry.
		const uint8_t event = psDroid->animationEvent;
		if (event < ANIM_EVENT_COUNT && body->objanimpie[event])
			shown = body->objanimpie[event]->displayModel();
		// A body can be a chain of models. Each link is drawn with its shield directly after it.
		for (iIMDShape *level = shown; level; level = level->next.get())
		{
			drawn |= drawShape(level, psDroid->timeAnimationStarted, c.team, c.colour, bodyFlags, bodyLevel, stretch, M,
			                   viewMatrix);
			if (c.shield)
				drawn |= drawShape(level, psDroid->timeAnimationStarted, c.team, c.colour, c.shieldFlags, c.shieldLevel,
				                   stretch, M, viewMatrix);
		}
	}
	if (!button && bodyStats)
	{
		iIMDShape *moving = propIndex < bodyStats->propulsionMovingModels.size()
		                        ? displayModelOf(bodyStats->propulsionMovingModels[propIndex])
		                        : nullptr;
		iIMDShape *still = propIndex < bodyStats->propulsionStillModels.size()
		                       ? displayModelOf(bodyStats->propulsionStillModels[propIndex])
		                       : nullptr;
		// A moving unit without a moving model falls back to the still one. Neither result goes
		// into drawn, so these effects alone do not make the unit count as drawn.
		if (psDroid->sMove.Status != MOVEINACTIVE && moving)
			pie_Draw3DShape(moving, int(graphicsTimeModScaled(moving->animInterval, moving->numFrames)), c.team,
			                c.colour, PIE_DRAW_ADDITIVE, 200, M, viewMatrix, stretch);
		else if (still)
			pie_Draw3DShape(still, int(graphicsTimeModScaled(still->animInterval, still->numFrames)), c.team,
			                c.colour, 0, 0, M, viewMatrix, stretch);
	}
	// Turrets are placed by the plain body's connectors even when an animation model was drawn
	// instead. The test for an empty list is what lets drawSingleTurret read connector 0 directly.
	if (body && !body->connectors.empty())
	{
		int turretFlags = baseFlags, turretLevel = 0;
		// The turret is translucent only if all six of these slots are empty; a single fitted
		// component makes it solid.
		if (psDroid->asWeaps[0].nStat == 0 && psDroid->asBits[COMP_SENSOR] == 0 && psDroid->asBits[COMP_ECM] == 0 &&
		    psDroid->asBits[COMP_BRAIN] == 0 && psDroid->asBits[COMP_REPAIRUNIT] == 0 &&
		    psDroid->asBits[COMP_CONSTRUCT] == 0)
		{
			turretFlags |= PIE_DRAW_TRANSLUCENT;
			turretLevel = 128;
		}
		const DROID_TYPE type = psDroid->droidType;
		// Lift propulsion means hanging weapons for DROID_WEAPON alone; a transporter with lift
		// keeps its weapons upright, starting from connector 0.
		if (isWeaponKind(type))
			drawn |= drawWeaponTurrets(psDroid, c, body, M, turretFlags, turretLevel,
			                           propulsion->propulsionType == PROPULSION_TYPE_LIFT && type == DROID_WEAPON);
		else if (type == DROID_SENSOR || type == DROID_ECM || type == DROID_CONSTRUCT || type == DROID_REPAIR ||
		         type == DROID_CYB_CONSTRUCT || type == DROID_CYB_REPAIR)
			drawn |= drawSingleTurret(psDroid, c, body, M, turretFlags, turretLevel, button);
		else if (type != DROID_PERSON)
			ASSERT(false, "Whoa! Weirdy type of droid found in drawComponentObject!!!");
	}
	drawn |= drawAll(c, sideModel(!drawLeftPropulsionFirst), 0, propFlags, propLevel, M, stretch, true);
	return drawn;
}

// Places the unit for the current graphics time, drops it if it is off screen, and then draws
// either the full model or a blip, depending on the local player's view of it.
void renderDroidModel(DROID *psDroid, const glm::mat4 &viewMatrix, const glm::mat4 &perspectiveViewMatrix)
{
	const Spacetime st = objSpacetimeAtTime(psDroid, graphicsTime);
	// The cast wraps the difference into half a turn either way. With the camera at 100 and the
	// unit at 65500 the result is 136, not -65400, so the right side is drawn first.
	drawLeftPropulsionFirst = int16_t(uint16_t(playerCamera.r.y) - st.rot.direction) <= 0;
	// A transporter hovers up and down.
	const int32_t height = st.pos.z + (psDroid->isTransporter() ? transporterBobOffset() : 0);
	// Map y runs against the drawing space's z and is negated, while map height becomes y.
	glm::mat4 M = glm::translate(glm::mat4(1.f), glm::vec3(float(st.pos.x), float(height), float(-st.pos.y)));
	M = glm::rotate(M, angleToRadians(-int32_t(st.rot.direction)), glm::vec3(0.f, 1.f, 0.f));
	M = glm::rotate(M, angleToRadians(int16_t(st.rot.pitch)), glm::vec3(1.f, 0.f, 0.f));
	M = glm::rotate(M, angleToRadians(int16_t(st.rot.roll)), glm::vec3(0.f, 0.f, 1.f));
	if (psDroid->lastHitSubClass == WSC_ELECTRONIC && graphicsTime - psDroid->timeLastHit < 200)
	{
		M = M * justBeenHitByEW(psDroid); // a short shake while electronic warfare takes hold
	}
	const glm::mat4 pvm = perspectiveViewMatrix * M;
	// Leaving here spares the work for unseen units: they spawn no plasma effect and keep their
	// old frame number.
	if (!unitOnScreen(psDroid, pvm, cameraIsNear() ? 150 : 25))
		return;
	if (psDroid->lastHitSubClass == WSC_EMP && graphicsTime - psDroid->timeLastHit < 10000)
	{
		// Scatters the plasma from -19 to +20 around the unit on both map axes and 0 to 7 above
		// it. Height is the middle component here.
		const Vector3i position{st.pos.x + 20 - rand() % 40, st.pos.z + rand() % 8, st.pos.y + 20 - rand() % 40};
		// Must directly precede addEffect, because the value is meant for the next effect created;
		// it lies between 90 and 109.
		effectSetNextAuxValue(90 + rand() % 20);
		addEffect(position, EFFECT_EXPLOSION, EXPLOSION_PLASMA, false, nullptr, 0);
	}
	const uint8_t visibility = psDroid->visibleForLocalDisplay();
	// Anything short of full visibility takes the blip path below, where the model and the screen
	// position update are left out.
	if (visibility == UINT8_MAX)
	{
		// The frame number is set only when something was really drawn, so it tells whether the
		// unit appeared in this scene.
		if (displayCompObj(psDroid, false, M, viewMatrix))
			psDroid->sDisplay.frameNumber = sceneFrameNumber;
		updateUnitScreenPosition(psDroid, pvm);
		return;
	}
	iIMDShape *blip = displayModelOf(getDisplayImdFromIndex(kMiscBlip));
	// Adding part of the id puts units at different points of the animation, which advances every
	// 200 ticks: id 5 at time 1000 shows frame 10. Team 0 and a fixed colour keep the owner
	// hidden, and the strength follows visibility, so 200 draws at 100.
	if (blip && pie_Draw3DShape(blip, int((psDroid->id & 0x1fff) + graphicsTime / 200), 0, pal_Colours[1],
	                            PIE_DRAW_ADDITIVE, visibility / 2, M, viewMatrix, 0.f))
		psDroid->sDisplay.frameNumber = sceneFrameNumber;
}
