// Feature and projectile drawing: features lit by what the player sees, projectiles at graphics time with their
// billboard levels turned towards the camera eye.
#include "src/scene/featuredraw.h"

#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "src/droid/ewhit.h"
#include "src/scene/drawshape.h"
#include "lib/netplay/netplayer.h"
#include "src/droid/projectile.h"
#include "src/input/keybind.h"
#include "src/map/mapgrid.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/feature.h"
#include "src/scene/camera.h"
#include "src/scene/display3d.h"
#include "src/scene/tilelevels.h"
#include "src/stats/statsdef.h"

#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>

namespace
{

} // namespace

// Queues the models of features and projectiles for the current frame. Both methods build a matrix
// from map position and rotation, with map y becoming negative scene z, and hand it to the model
// queue. A feature also records its frame stamp and screen position in sDisplay for other code to
// read. A projectile is placed at graphics time, dropped when its centre projects off the screen,
// and drawn level by level, with flagged levels turned to the eye that sceneCameraEyePosition
// reports, so the scene's camera must be set up first.
void renderFeatureModel(FEATURE *f, const glm::mat4 &view, const glm::mat4 &perspectiveView)
{
	const FEATURE_STATS *stats = f->psStats;
	// A feature out of sight is still drawn under reveal-all if its stats mark it as visible from
	// the start.
	if (!stats || (f->visibleForLocalDisplay() == 0 && !(revealAllEnabled() && stats->startVisible)))
		return;
	f->sDisplay.frameNumber = sceneFrameNumber;
	// Shifting by 7 divides by the 128 units of a tile. The feature is skipped unless its tile
	// holds a feature.
	const TERRAIN_TILE *tile = mapTile(f->pos.x >> 7, f->pos.y >> 7);
	if (!tile || !tile->psObject || tile->psObject->type != OBJ_FEATURE)
		return;
	glm::mat4 M = glm::translate(glm::mat4(1.f), glm::vec3(float(f->pos.x), float(f->pos.z), float(-f->pos.y)));
	M = glm::rotate(M, angleToRadians(-int32_t(f->rot.direction)), glm::vec3(0.f, 1.f, 0.f));
	M = glm::rotate(M, angleToRadians(int16_t(f->rot.pitch)), glm::vec3(1.f, 0.f, 0.f));
	M = glm::rotate(M, angleToRadians(int16_t(f->rot.roll)), glm::vec3(0.f, 0.f, 1.f));
	if (stats->subType == FEAT_SKYSCRAPER)
		M = M * justBeenHitByEW(f); // a tower just hit shakes
	uint8_t level = revealAllEnabled() ? 200 : uint8_t(objectLightLevel(f, 200));
	// Features on tiles the player does not see now are drawn at half brightness, 200 becoming
	// 100. The player number is tested first, so the tile lookup is not reached for numbers above
	// 12.
	if (!godMode && (selectedPlayer > 12 || !tileSeenBySelectedPlayer(tile)))
		level >>= 1;
	const PIELIGHT colour = pal_RGBA(level, level, level, 255);
	int flags = 0;
	switch (stats->subType)
	{
	case FEAT_GEN_ARTE:
	case FEAT_BOULDER:
	case FEAT_VEHICLE:
	case FEAT_BUILDING:
	case FEAT_OIL_DRUM:
	case FEAT_TREE:
	case FEAT_SKYSCRAPER:
		flags = PIE_DRAW_CASTS_SHADOW;
		break;
	default:
		break;
	}
	iIMDShape *model = f->sDisplay.imd ? f->sDisplay.imd->displayModel() : nullptr;
	if (model)
	{
		// A tree's stretch is its height above the floor of its footprint: at height 120 over a
		// floor of 100 it is 20. Other features, and tree models with flag 0x1000, get none.
		const float stretch =
		    stats->subType == FEAT_TREE && !(model->flags & 0x1000) ? float(f->pos.z) - f->footprintFloor : 0.f;
		pie_Draw3DShape(model, 0, 0, colour, flags, 0, M, view, stretch);
	}
	glm::ivec2 screen;
	// The model's origin is projected even when there is no model to draw, so the screen position
	// stays current.
	pie_ProjectPoint(glm::ivec3(0), perspectiveView * M, screen);
	f->sDisplay.screenX = screen.x;
	f->sDisplay.screenY = screen.y;
}

void renderProjectileModel(PROJECTILE *p, const glm::mat4 &view, const glm::mat4 &perspectiveView)
{
	const WEAPON_STATS *stats = p->psWStats;
	if (!stats)
		return;
	const WEAPON_SUBCLASS sub = stats->weaponSubClass;
	if (sub == WSC_FLAME || sub == WSC_ELECTRONIC || sub == WSC_COMMAND || sub == WSC_EMP ||
	    (sub == WSC_LAS_SAT && bMultiPlayer))
		return;
	const Spacetime st = objSpacetimeAtTime(p, graphicsTime);
	glm::ivec2 screen;
	pie_ProjectPoint(glm::ivec3(st.pos.x, st.pos.z, -st.pos.y), perspectiveView, screen);
	if (screen.x < 0 || screen.y < 0 || screen.x >= pie_GetRenderWidth() || screen.y >= pie_GetRenderHeight())
		return;
	iIMDShape *model = stats->flightGfx ? stats->flightGfx->displayModel() : nullptr;
	if (!model)
		return;
	const glm::ivec3 eye = sceneCameraEyePosition();
	// The eye is relative to the camera's map position, which is added back here. In dz both map y
	// values change sign, as scene z runs against map y.
	const int64_t dx = eye.x + playerCamera.p.x - st.pos.x, dz = st.pos.y + eye.z - playerCamera.p.z,
	              dy = eye.y - st.pos.z;
	const uint16_t D = st.rot.direction, P = uint16_t(-int32_t(st.rot.pitch));
	// These four lines undo the projectile's direction and then its pitch, giving the eye's offset
	// along the model's own axes. The shift by 16 removes the scale of the fixed-point sines.
	const int64_t across = (dx * iCosine(D) + dz * iSine(D)) >> 16;
	const int64_t along = (dz * iCosine(D) - dx * iSine(D)) >> 16;
	const int64_t forward = (along * iCosine(P) + dy * iSine(P)) >> 16;
	const int64_t up = (dy * iCosine(P) - along * iSine(P)) >> 16;
	glm::mat4 base = glm::translate(glm::mat4(1.f), glm::vec3(float(st.pos.x), float(st.pos.z), float(-st.pos.y)));
	base = glm::rotate(base, angleToRadians(-int32_t(st.rot.direction)), glm::vec3(0.f, 1.f, 0.f));
	base = glm::rotate(base, angleToRadians(int16_t(st.rot.pitch)), glm::vec3(1.f, 0.f, 0.f));
	const bool rocket = sub == WSC_MISSILE || sub == WSC_ROCKET || sub == WSC_SLOWMISSILE || sub == WSC_SLOWROCKET;
	for (iIMDShape *level = model; level; level = level->next.get())
	{
		glm::mat4 M = base;
		if ((level->flags & 0x30) && !level->connectors.empty())
		{
			// The first connector is the pivot: the level is moved there, turned and moved back,
			// so it spins about that point and not about the model's origin.
			const glm::ivec3 pivot = level->connectors[0];
			const glm::vec3 p(float(pivot.x), float(pivot.y), float(pivot.z));
			M = glm::translate(M, p);
			// Without flag 0x20 the level turns about its z axis alone, and h is the plain height
			// of the eye over the pivot.
			int64_t h = up - pivot.y;
			if (level->flags & 0x20)
			{
				const uint16_t a = iArcTan2(int32_t(forward - pivot.z), int32_t(up - pivot.y));
				M = glm::rotate(M, angleToRadians(a), glm::vec3(1.f, 0.f, 0.f));
				const uint16_t na = uint16_t(-int32_t(a));
				// After the tilt about x, h is the eye's distance along the tilted up axis: 30
				// forward and 40 up give about 50. The turn about z must use this value, as it
				// acts in the tilted frame.
				h = ((up - pivot.y) * iCosine(na) - (forward - pivot.z) * iSine(na)) >> 16;
			}
			const uint16_t b = iArcTan2(int32_t(across - pivot.x), int32_t(h));
			M = glm::rotate(M, angleToRadians(-int32_t(b)), glm::vec3(0.f, 0.f, 1.f));
			M = glm::translate(M, -p);
		}
		int flags = 0, data = 0;
		// Flag 0x4 wins over 0x2. A level of a rocket or missile with neither is additive unless
		// flag 0x1 is set, while on other weapons it is drawn plain.
		if (level->flags & 0x4)
			flags = PIE_DRAW_PREMULTIPLIED;
		else if ((level->flags & 0x2) || (rocket && !(level->flags & 0x1)))
		{
			flags = PIE_DRAW_ADDITIVE;
			data = 164;
		}
		pie_Draw3DShape(level, 0, 0, pal_Colours[1], flags, data, M, view, 0.f, true);
	}
}
