// Building drawing: the wall road, the blip of a partly seen building, base plates, the model growing while it
// is built, turrets on every level with connectors, lights, bunker flashes and the repair beam.
#include "src/scene/structuredraw.h"

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/netplay/netplayer.h"
#include "src/data/miscimd.h"
#include "src/display/component.h"
#include "src/droid/ewhit.h"
#include "src/input/keybind.h"
#include "src/main/loop.h"
#include "src/map/mapgrid.h"
#include "src/multiplay/faction.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/playercolour.h"
#include "src/objects/droid.h"
#include "src/objects/experience.h"
#include "src/scene/camera.h"
#include "src/scene/display3d.h"
#include "src/scene/drawshape.h"
#include "src/scene/tilelevels.h"
#include "src/stats/statsdef.h"
#include "src/structure/gates.h"
#include "src/structure/structuredamage.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurequeries.h"

#include <algorithm>
#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>

namespace
{
// Positions in the table read by getDisplayImdFromIndex. Each lookup below is tested for null
// before its model is drawn, so a missing one just leaves its effect out.
constexpr int kMiscBlip = 16, kMiscRepairFlash = 21, kMiscLight = 28;

// Connectors keep their height in z while the renderer wants it in y, so the two change places:
// (10, 20, 30) becomes (10, 30, 20).
glm::vec3 swapped(const glm::ivec3 &c)
{
	return {float(c.x), float(c.z), float(c.y)};
}

// Gives a bit ready to be or'ed into the draw flags, or 0. The player is tested against
// MAX_PLAYER_SLOTS before it indexes alliancebits, so an out-of-range owner reads nothing.
int jammedFlag(const STRUCTURE *s)
{
	const TERRAIN_TILE *tile = mapTile(map_coord(s->pos.x), map_coord(s->pos.y));
	return tile && s->player < MAX_PLAYER_SLOTS && (tile->jammerBits & alliancebits[s->player]) ? PIE_DRAW_ECM_EFFECT
	                                                                                           : 0;
}

// A model without frames stays on frame 0 and is kept out of the scaling by a zero frame count.
int animatedFrame(const iIMDShape *model)
{
	return model->numFrames ? int(graphicsTimeModScaled(model->animInterval, model->numFrames)) : 0;
}

// Projects the origin of the matrix the model was drawn with, so the stored position follows a
// sinking gate or a building shaken by an electronic hit.
void recordScreenPosition(STRUCTURE *s, const glm::mat4 &perspectiveView, const glm::mat4 &model)
{
	glm::ivec2 screen;
	pie_ProjectPoint(glm::ivec3(0), perspectiveView * model, screen);
	s->sDisplay.screenX = screen.x;
	s->sDisplay.screenY = screen.y;
}

// Complete path for walls, corner walls and gates. Unlike other buildings they have no blip: with
// any visibility above 0 the full model is drawn.
void drawWallKind(STRUCTURE *s, iIMDShape *shown, const glm::mat4 &view, const glm::mat4 &perspectiveView)
{
	if (s->visibleForLocalDisplay() == 0)
		return;
	const int jammed = jammedFlag(s);
	s->sDisplay.frameNumber = sceneFrameNumber;
	const PIELIGHT colour = structureDrawColour(s);
	// An open gate is lowered by its opening height, and map y becomes negative z. A gate at (640,
	// 1280) with height 100, opened by 30, lands at (640, 70, -1280).
	glm::mat4 Mw = glm::translate(glm::mat4(1.f), glm::vec3(float(s->pos.x),
	                                                        float(s->pos.z - gateOpenHeight(s, graphicsTime, 1)),
	                                                        float(-s->pos.y)));
	Mw = glm::rotate(Mw, angleToRadians(-int32_t(s->rot.direction)), glm::vec3(0.f, 1.f, 0.f));
	if (s->sDisplay.imd && shown)
	{
		int flags = PIE_DRAW_CASTS_SHADOW | jammed, data = 0;
		if (s->status == STATUS_BEING_BUILT)
		{
			flags = PIE_DRAW_CASTS_SHADOW | PIE_DRAW_SCALE_Y | jammed;
			// The fraction built becomes a height scale in 256ths, so a half finished wall passes
			// 128.
			data = int(structureBuildProgressShown(s) * 256.f);
		}
		else if (s->isBlueprint())
		{
			flags = PIE_DRAW_TRANSLUCENT | jammed;
			data = 120;
		}
		// The last argument is the height above the foundation, taken from pos.z without the
		// gate's sinking: height 100 over a foundation of 60 gives 40.
		pie_Draw3DShape(shown, 0, playerColourIndex(s->player), colour, flags, data, Mw, view,
		                float(s->pos.z) - s->foundationDepth);
	}
	recordScreenPosition(s, perspectiveView, Mw);
}

// Models of one weapon slot. A null weapon model sends drawTurrets to its light or bunker flash
// branch instead of the turret branch.
struct TurretModels
{
	iIMDShape *weapon = nullptr, *mount = nullptr, *flash = nullptr;
	bool recoil = true;
};

// Runs once for each model level that has connectors, pairing weapon slot i with connector i. A
// slot with a model draws a turret, a slot without a weapon draws the building's lights, and a
// weapon without a model draws only a flash at the building itself.
void drawTurrets(STRUCTURE *s, iIMDShape *level, const glm::mat4 &M0, int team, PIELIGHT colour, int flags, int data,
                 const glm::mat4 &view)
{
	// At least one slot is visited, so that an unarmed building still reaches the sensor, jammer
	// and light cases.
	const uint32_t n = std::max<uint32_t>(s->numWeaps, 1);
	TurretModels models[MAX_WEAPONS];
	for (uint32_t i = 0; i < n && i < MAX_WEAPONS; ++i)
		if (s->asWeaps[i].nStat != 0)
			if (WEAPON_STATS *stats = s->getWeaponStats(int(i)))
				models[i] = {displayModelOf(stats->pIMD), displayModelOf(stats->mountModel), displayModelOf(stats->muzzleGfx), true};
	const STRUCTURE_STATS *type = s->pStructureType;
	// Only slot 0 can fall back to a jammer or sensor turret, with the jammer tried first. A
	// sensor turret is marked as having no recoil.
	if (!models[0].weapon)
	{
		if (type->pECM && displayModelOf(type->pECM->pIMD))
			models[0] = {displayModelOf(type->pECM->pIMD), displayModelOf(type->pECM->mountModel), nullptr, true};
		else if (type->pSensor)
			models[0] = {displayModelOf(type->pSensor->pIMD), displayModelOf(type->pSensor->mountModel), nullptr, false};
	}
	for (uint32_t i = 0; i < n && i < MAX_WEAPONS; ++i)
	{
		const WEAPON &weapon = s->asWeaps[i];
		// Blends the last two simulated rotations at the drawn time, so turrets turn smoothly
		// between game ticks.
		const Rotation r = lerpSpacetime(weapon.prevRotation, weapon.rotation, s->prevTime, s->time, graphicsTime);
		if (models[i].weapon)
		{
			// A level may have fewer connectors than the building has weapons; the surplus slots
			// are skipped on this level.
			if (i >= level->connectors.size())
				continue;
			const glm::ivec3 c = level->connectors[i];
			const float recoil = models[i].recoil ? float(getRecoil(weapon)) : 0.f;
			glm::mat4 W = glm::translate(M0, swapped(c));
			W = glm::rotate(W, angleToRadians(-int32_t(r.direction)), glm::vec3(0.f, 1.f, 0.f));
			if (iIMDShape *mount = models[i].mount)
			{
				// The shift stays in W for the weapon as well. With a recoil of 9 the mount moves
				// by 3 and a level barrel by 3 + 9 = 12.
				W = glm::translate(W, glm::vec3(0.f, 0.f, recoil / 3.f));
				pie_Draw3DShape(mount, animatedFrame(mount), team, colour, flags, data, W, view, -float(c.z));
				// Moving to the mount's joint must come before the pitch, or the barrel would
				// swing about the foot of the mount.
				if (!mount->connectors.empty())
					W = glm::translate(W, swapped(mount->connectors[0]));
			}
			// The cast turns the unsigned angle into a signed one, so 65000 is read as -536, a
			// small tilt the other way, not almost a full turn.
			W = glm::rotate(W, angleToRadians(int16_t(r.pitch)), glm::vec3(1.f, 0.f, 0.f));
			W = glm::translate(W, glm::vec3(0.f, 0.f, recoil));
			pie_Draw3DShape(models[i].weapon, 0, team, colour, flags, data, W, view, -float(c.z));
			// Blueprints show their turrets but no muzzle flash or repair beam. Buildings under
			// construction return from renderStructureModel before this point.
			if (s->status != STATUS_BUILT)
				continue;
			if (type->type == REF_REPAIR_FACILITY)
			{
				const BASE_OBJECT *target = s->pFunctionality ? s->pFunctionality->repairFacility.psObj.get() : nullptr;
				iIMDShape *beam = displayModelOf(getDisplayImdFromIndex(kMiscRepairFlash));
				if (beam && !models[i].weapon->connectors.empty() && target && target->type == OBJ_DROID)
				{
					// The squared distance is compared in 64 bits, which avoids both a square root
					// and an overflow. The limit is 320 squared, so a droid offset by (256, 192)
					// is just within reach.
					const int64_t dx = target->pos.x - s->pos.x, dy = target->pos.y - s->pos.y;
					if (dx * dx + dy * dy <= 102400)
					{
						const glm::ivec3 w = models[i].weapon->connectors[0];
						glm::mat4 B = glm::translate(W, glm::vec3(float(w.x), float(w.z - 12), float(w.y)));
						B = glm::rotate(B, angleToRadians(r.direction), glm::vec3(0.f, 1.f, 0.f));
						B = glm::rotate(B, angleToRadians(-playerCamera.r.y), glm::vec3(0.f, 1.f, 0.f));
						B = glm::rotate(B, angleToRadians(-playerCamera.r.x), glm::vec3(1.f, 0.f, 0.f));
						pie_Draw3DShape(beam, animatedFrame(beam), team, colour, PIE_DRAW_ADDITIVE, 192, B, view,
						                -float(c.z));
					}
				}
			}
			else
				renderMuzzleFlash(weapon, models[i].weapon, models[i].flash, colour, flags, W, view, float(c.z),
				                  uint8_t(team));
		}
		else if (weapon.nStat == 0)
		{
			// Lights sit on the building's own model, not on the current level. Connector 0 is
			// left out, so at least two are needed, and the factory kinds listed here get none.
			iIMDShape *own = displayModelOf(s->sDisplay.imd);
			const STRUCTURE_TYPE t = type->type;
			iIMDShape *light = displayModelOf(getDisplayImdFromIndex(kMiscLight));
			if (own && light && own->connectors.size() >= 2 && t != REF_FACTORY && t != REF_FACTORY_MODULE &&
			    t != REF_CYBORG_FACTORY && t != REF_VTOL_FACTORY)
				for (size_t k = 1; k < own->connectors.size(); ++k)
					pie_Draw3DShape(light, animatedFrame(light), team, colour, 0, 0,
					                glm::translate(M0, swapped(own->connectors[k])), view, 0.f);
		}
		else if (s->status == STATUS_BUILT)
		{
			// Reached by a weapon that has stats but no turret model, such as one firing from
			// inside a bunker.
			WEAPON_STATS *stats = s->getWeaponStats(int(i));
			iIMDShape *flash = stats ? displayModelOf(stats->muzzleGfx) : nullptr;
			if (!flash)
				continue;
			// Models higher than 80 flash at height 80 and 20 out from the centre, lower ones at
			// height 10 and 40 out.
			const bool tall = level->boundsMax.y > 80;
			const float h = tall ? 80.f : 10.f, d = tall ? 20.f : 40.f;
			// An animated flash lasts one pass of its frames: 4 frames of 50 show for 200 time
			// units. Without animation it lasts 100. The test against lastFired comes first
			// because a shot may lie ahead of the drawn time.
			const bool shows = flash->numFrames && flash->animInterval
			                       ? graphicsTime >= weapon.lastFired &&
			                             (graphicsTime - weapon.lastFired) / flash->animInterval < flash->numFrames
			                       : weapon.lastFired <= graphicsTime && graphicsTime < weapon.lastFired + 100;
			if (!shows)
				continue;
			// Turning before moving outwards carries the flash round the building's centre to the
			// side the weapon faces.
			glm::mat4 B = glm::rotate(M0, angleToRadians(-int32_t(r.direction)), glm::vec3(0.f, 1.f, 0.f));
			B = glm::translate(B, glm::vec3(0.f, h, -d));
			B = glm::rotate(B, angleToRadians(int16_t(r.pitch)), glm::vec3(1.f, 0.f, 0.f));
			pie_Draw3DShape(flash, 0, team, colour, 0, 0, B, view, 0.f);
		}
	}
}
} // namespace

// Any state that is not a blueprint gets plain white, which leaves the model untinted.
PIELIGHT getBlueprintColour(int state)
{
	switch (state)
	{
	case STATUS_BLUEPRINT_VALID:
		return pal_Colours[44];
	case STATUS_BLUEPRINT_INVALID:
		return pal_Colours[45];
	case STATUS_BLUEPRINT_PLANNED:
		return pal_Colours[46];
	case STATUS_BLUEPRINT_PLANNED_BY_ALLY:
		return pal_Colours[85];
	default:
		return pal_RGBA(255, 255, 255, 255);
	}
}

// Blueprints take their state colour and skip the rest. For others the brightness comes from
// damage or the selection pulse, then from the light on the object, and is halved last on ground
// the player does not see.
PIELIGHT structureDrawColour(const STRUCTURE *s)
{
	if (s->isBlueprint())
		return getBlueprintColour(s->status);
	int b;
	// Damage counts up to 65536, so an undamaged building gets 200, a half damaged one 150 and a
	// destroyed one 100.
	if (!s->selected)
		b = int(200.f - 100.f * float(getStructureDamage(s)) / 65536.f);
	else if (isGamePaused())
		b = 255;
	else
	{
		// A triangle wave over 990 time units: brightness climbs from 200 to 255 at p = 55, then
		// falls from 254 to 201 at p = 109.
		const int p = int(graphicsTimeModScaled(990, 110));
		b = p < 56 ? 200 + p : 200 + 110 - p;
	}
	if (!revealAllEnabled())
		b = int(objectLightLevel(s, unsigned(b)));
	uint8_t level = uint8_t(std::clamp(b, 0, 255));
	// The seen-tile query is skipped for player numbers above 12, which count as not seeing the
	// tile.
	if (!godMode &&
	    (selectedPlayer > 12 || !tileSeenBySelectedPlayer(mapTile(map_coord(s->pos.x), map_coord(s->pos.y)))))
		level >>= 1;
	return pal_RGBA(level, level, level, 255);
}

// Chooses between four paths: wall, blip, building under construction, and finished building or
// blueprint. The last three share M0, but the blip ignores the building's rotation.
void renderStructureModel(STRUCTURE *s, const glm::mat4 &view, const glm::mat4 &perspectiveView)
{
	const STRUCTURE_STATS *type = s->pStructureType;
	if (!type)
		return;
	const FACTION *faction = playerFaction(s->player);
	auto F = [faction](const iIMDBaseShape *m) { return factionModel(faction, displayModelOf(m)); };
	iIMDShape *S = F(s->sDisplay.imd);
	if (type->type == REF_WALL || type->type == REF_CORNER_WALL || type->type == REF_GATE)
	{
		// This comes before the visibility test because drawWallKind makes its own.
		drawWallKind(s, S, view, perspectiveView);
		return;
	}
	glm::mat4 M0 = glm::translate(glm::mat4(1.f), glm::vec3(float(s->pos.x), float(s->pos.z), float(-s->pos.y)));
	M0 = glm::rotate(M0, angleToRadians(-int32_t(s->rot.direction)), glm::vec3(0.f, 1.f, 0.f));
	const uint8_t v = s->visibleForLocalDisplay();
	if (v == 0)
		return;
	// A partly seen building returns before its frame number and screen position are stored. Half
	// the visibility is passed as the strength, 64 for 128, and the id offsets the frame so that
	// neighbouring blips do not pulse in step.
	if (v < UINT8_MAX)
	{
		if (iIMDShape *blip = F(getDisplayImdFromIndex(kMiscBlip)))
			pie_Draw3DShape(blip, int((s->id & 0x1fff) + graphicsTime / 200), 0, pal_Colours[1], PIE_DRAW_ADDITIVE,
			                v / 2,
			                glm::translate(glm::mat4(1.f),
			                               glm::vec3(float(s->pos.x), float(s->pos.z), float(-s->pos.y))),
			                view, 0.f);
		return;
	}
	const int jammed = jammedFlag(s);
	const int team = playerColourIndex(s->player);
	s->sDisplay.frameNumber = sceneFrameNumber;
	PIELIGHT colour = structureDrawColour(s);
	if (type->type != REF_DEFENSE)
	{
		const bool ewHit = s->lastHitSubClass == WSC_ELECTRONIC && graphicsTime - s->timeLastHit < 200;
		// The base plate is drawn before M0 is shaken, so it stays still while the building above
		// it jolts for 200 time units after an electronic hit.
		if (iIMDShape *base = F(type->pBaseIMD))
		{
			if (s->isBlueprint())
				pie_Draw3DShape(base, 0, team, colour, 0x802, 120, M0, view, 0.f);
			else
				pie_Draw3DShape(base, 0, team, colour, 0x80A | jammed, 255, M0, view, 0.f);
		}
		if (ewHit)
		{
			M0 = M0 * justBeenHitByEW(s);
			colour = pal_RGBA(150, 150, 150, 255);
		}
	}
	if (s->status == STATUS_BEING_BUILT)
	{
		// The model from before the work stays at full height while the new one grows through it.
		// Turrets, lights and animation wait until the work is done.
		if (iIMDShape *previous = F(s->prebuiltImd))
			pie_Draw3DShape(previous, 0, team, colour, PIE_DRAW_CASTS_SHADOW, 0, M0, view, 0.f);
		if (S)
			pie_Draw3DShape(S, 0, team, colour, PIE_DRAW_CASTS_SHADOW | PIE_DRAW_SCALE_Y,
			                int(structureBuildProgressShown(s) * 256.f), M0, view, 0.f);
		recordScreenPosition(s, perspectiveView, M0);
		return;
	}
	const bool blueprint = s->isBlueprint();
	const int flags = blueprint ? PIE_DRAW_TRANSLUCENT : PIE_DRAW_CASTS_SHADOW | jammed;
	const int data = blueprint ? 120 : 0;
	iIMDShape *model = S;
	// The event is checked against ANIM_EVENT_COUNT before it indexes the array; without a model
	// for the event the static one is used.
	if (S && s->animationEvent < ANIM_EVENT_COUNT && S->objanimpie[s->animationEvent])
		model = S->objanimpie[s->animationEvent]->displayModel();
	for (iIMDShape *level = model; level; level = level->next.get())
	{
		// Only finished defences are stretched down to their foundation, and levels with this flag
		// bit are exempt.
		const float stretch = type->type == REF_DEFENSE && !blueprint && !(level->flags & 0x1000)
		                          ? float(s->pos.z) - s->foundationDepth
		                          : 0.f;
		drawShape(level, s->timeAnimationStarted, team, colour, flags, data, stretch, M0, view);
		if (!level->connectors.empty())
			drawTurrets(s, level, M0, team, colour, flags, data, view);
	}
	recordScreenPosition(s, perspectiveView, M0);
}
