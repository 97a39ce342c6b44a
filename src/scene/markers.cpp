// Proximity blips and delivery flags: models turned to face the camera, drawn additively or translucent, with
// the screen position and a fixed radius recorded so that a click can find them.
#include "src/scene/markers.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "src/data/miscimd.h"
#include "src/hci/deliverymove.h"
#include "src/main/loop.h"
#include "src/map/mapgrid.h"
#include "src/mission/message.h"
#include "src/mission/viewdata.h"
#include "src/objects/feature.h"
#include "src/scene/camera.h"
#include "src/scene/display3d.h"
#include "src/scene/drawshape.h"
#include "src/structure/deliverypoint.h"
#include "src/structure/structuredef.h"

#include <glm/gtc/matrix_transform.hpp>

namespace
{
// Works out where a proximity blip or a delivery flag stands, draws its model turned to the camera
// and leaves the click position behind. Both render methods follow one path: stamp the marker with
// the scene frame number, build a matrix M from the world position and the playerCamera angles,
// draw with M, then project M's origin. The screen values are kept in the marker itself, so they
// hold for the last frame in which it was rendered. proximityPosition finds a message's point
// without drawing, for callers that must first decide whether it is in view.
constexpr unsigned MI_BLIP_ENEMY = 30, MI_BLIP_RESOURCE = 31, MI_BLIP_ARTEFACT = 32;
constexpr int32_t MARKER_SCREEN_RADIUS = 22;

iIMDShape *blipModel(unsigned index)
{
	iIMDBaseShape *model = getImdFromIndex(index);
	return model ? model->displayModel() : nullptr;
}

glm::ivec2 projectOrigin(const glm::mat4 &perspectiveViewMatrix, const glm::mat4 &model)
{
	// The model's own origin is projected, so M's translation alone decides the pixel; rotation
	// and scale leave the origin in place.
	glm::ivec2 screen(0);
	pie_ProjectPoint(glm::ivec3(0), perspectiveViewMatrix * model, screen);
	return screen;
}

// Whether the tile under a world position holds an object.
bool tileHoldsObject(uint32_t x, uint32_t y)
{
	const int32_t tx = int32_t(x / TILE_UNITS), ty = int32_t(y / TILE_UNITS);
	// The map check must come first: && stops there for a position off the map, and mapTile is not
	// called.
	return tileOnMap(tx, ty) && mapTile(tx, ty)->psObject != nullptr;
}
} // namespace

// Answers in the order x, y, height and without the lift that renderProximityMsg adds, so this is
// not the height the blip is drawn at.
Vector3i proximityPosition(const PROXIMITY_DISPLAY *p)
{
	const MESSAGE *m = p->psMessage;
	if (!m)
		return {};
	if (p->type == PROX_DISP_OBJECT)
		return m->psObj ? m->psObj->pos : Vector3i{};
	// dynamic_cast gives null both for an empty pData and for view data of another type; both end
	// as the zero vector.
	const auto *prox = m->pViewData ? dynamic_cast<const VIEW_PROXIMITY *>(m->pViewData->pData.get()) : nullptr;
	return prox ? Vector3i{int32_t(prox->x), int32_t(prox->y), int32_t(prox->z)} : Vector3i{};
}

void renderProximityMsg(PROXIMITY_DISPLAY *psProxDisp, const glm::mat4 &viewMatrix,
                        const glm::mat4 &perspectiveViewMatrix)
{
	psProxDisp->frameNumber = sceneFrameNumber;
	const MESSAGE *msg = psProxDisp->psMessage;
	if (!msg)
		return;
	glm::ivec3 pos(0); // x, y, height
	iIMDShape *model = nullptr;
	if (psProxDisp->type == PROX_DISP_DATA)
	{
		if (!msg->pViewData)
			return;
		const auto *prox = dynamic_cast<const VIEW_PROXIMITY *>(msg->pViewData->pData.get());
		uint32_t proxType = 0;
		if (prox)
		{
			pos = {int32_t(prox->x), int32_t(prox->y), int32_t(prox->z)};
			proxType = prox->proxType;
			const bool beaconOnObject = msg->pViewData->type == VIEW_BEACON && tileHoldsObject(prox->x, prox->y);
			// View data at height 100 puts the blip at 164, or at 250 for a VIEW_BEACON whose tile
			// holds an object.
			pos.z += beaconOnObject ? 150 : 64;
		}
		// Only 0, 1 and 2 have a blip. Another value leaves model null: nothing is drawn, yet the
		// screen position below is still updated.
		switch (proxType)
		{
		case 0:
			model = blipModel(MI_BLIP_ENEMY);
			break;
		case 1:
			model = blipModel(MI_BLIP_RESOURCE);
			break;
		case 2:
			model = blipModel(MI_BLIP_ARTEFACT);
			break;
		default:
			ASSERT(false, "Buggered proximity message type");
			break;
		}
	}
	else if (psProxDisp->type == PROX_DISP_OBJECT)
	{
		const BASE_OBJECT *obj = msg->psObj;
		if (!obj)
			return;
		// The static_cast to FEATURE below relies on this check.
		ASSERT_OR_RETURN(, psProxDisp->psMessage->psObj->type == OBJ_FEATURE,
		                 "Invalid object type for proximity display");
		pos = {obj->pos.x, obj->pos.y, obj->pos.z + 64};
		const auto *feature = static_cast<const FEATURE *>(obj);
		const bool oil = feature->psStats && feature->psStats->subType == FEAT_OIL_RESOURCE;
		model = blipModel(oil ? MI_BLIP_RESOURCE : MI_BLIP_ARTEFACT);
	}
	else
	{
		ASSERT(false, "Buggered proximity message type");
		return;
	}
	// World x, y, height becomes x, height, -y in model space. Each rotate multiplies on the
	// right, so vertices are pitched first and yawed second; swapping the two lines would tilt the
	// blip about the wrong axis.
	glm::mat4 M = glm::translate(glm::mat4(1.f), glm::vec3(pos.x, pos.z, -pos.y));
	M = glm::rotate(M, angleToRadians(-playerCamera.r.y), glm::vec3(0.f, 1.f, 0.f));
	M = glm::rotate(M, angleToRadians(-playerCamera.r.x), glm::vec3(1.f, 0.f, 0.f));
	if (model)
	{
		const int frame = model->numFrames > 0 ? int(graphicsTimeModScaled(model->animInterval, model->numFrames)) : 0;
		pie_Draw3DShape(model, frame, 0, pal_Colours[1], PIE_DRAW_ADDITIVE, 192, M, viewMatrix);
	}
	const glm::ivec2 screen = projectOrigin(perspectiveViewMatrix, M);
	psProxDisp->screenX = uint32_t(screen.x);
	psProxDisp->screenY = uint32_t(screen.y);
	psProxDisp->screenRadius = MARKER_SCREEN_RADIUS;
}

void renderDeliveryPoint(FLAG_POSITION *psPosition, bool placing, const glm::mat4 &viewMatrix,
                         const glm::mat4 &perspectiveViewMatrix)
{
	psPosition->frameNumber = sceneFrameNumber;
	ASSERT_OR_RETURN(,
	                 psPosition && psPosition->factoryType < NUM_FLAG_TYPES &&
	                     psPosition->factoryInc < MAX_FACTORY_FLAG_IMDS,
	                 "Invalid assembly point");
	const Vector3i &c = psPosition->coords;
	glm::mat4 M = glm::translate(glm::mat4(1.f), glm::vec3(c.x, c.z, -c.y));
	// Only the camera's yaw is undone, so the flag stays upright when the camera pitches, unlike a
	// blip.
	M = glm::rotate(M, angleToRadians(-playerCamera.r.y), glm::vec3(0.f, 1.f, 0.f));
	// Scaling comes last so that it halves the model and not its distance from the world origin.
	M = glm::scale(M, glm::vec3(0.5f));
	PIELIGHT colour = pal_Colours[1];
	int flags = PIE_DRAW_TRANSLUCENT;
	if (placing)
	{
		colour = pal_Colours[deliveryReposValid() ? 44 : 45];
	}
	else
	{
		flags |= PIE_DRAW_KEEP_FOG;
		const STRUCTURE *owner = findDeliveryPointOwner(psPosition);
		if (owner && owner->selected)
		{
			if (isGamePaused())
				colour = {{255, 255, 255, 255}};
			else
			{
				const uint32_t t = graphicsTimeModScaled(990, 110);
				// The level climbs and falls: t = 0 gives 200, t = 55 gives 255, t = 56 gives 254.
				// The sum must not pass 255, or the cast to uint8_t would wrap from bright to
				// dark.
				const uint8_t level = uint8_t((t < 56 ? t : 110 - t) + 200);
				colour = {{level, level, level, 255}};
			}
		}
	}
	if (iIMDBaseShape *model = assemblyPointModels[psPosition->factoryType][psPosition->factoryInc])
		if (iIMDShape *shape = model->displayModel())
			pie_Draw3DShape(shape, 0, 0, colour, flags, 120, M, viewMatrix);
	const glm::ivec2 screen = projectOrigin(perspectiveViewMatrix, M);
	psPosition->screenX = screen.x;
	psPosition->screenY = screen.y;
	psPosition->screenR = MARKER_SCREEN_RADIUS;
}
