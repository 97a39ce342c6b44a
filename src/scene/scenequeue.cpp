// The objects of a frame: near and on drawn tiles they go to their renderers, some through the depth-sorted
// render bucket; then the construction beams and the overlays over the world.
#include "src/scene/scenequeue.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/skybox.h"
#include "lib/netplay/netplayer.h"
#include "src/data/miscimd.h"
#include "src/display/component.h"
#include "src/display/effects.h"
#include "src/droid/projectile.h"
#include "src/map/mapgrid.h"
#include "src/mission/message.h"
#include "src/mission/viewdata.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/scene/atmos.h"
#include "src/scene/beams.h"
#include "src/scene/camera.h"
#include "src/scene/display3d.h"
#include "src/scene/featuredraw.h"
#include "src/scene/markers.h"
#include "src/scene/structuredraw.h"
#include "src/scene/viewgrid.h"
#include "src/stats/upgrades.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurequeries.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

namespace
{
// Decides which objects of a frame are drawn and in what order. sceneQueueObjects culls against
// the camera and the view grid, then draws structures, features, units and markers at once and
// hands some projectiles to bucketAdd. bucketAdd projects an object, drops it when it is too close
// or off screen, and stores the rest here with a sort key. bucketRender sorts by that key, draws
// through drawEntry and empties the bucket, so it must run after the last bucketAdd of the frame.
// The entries hold plain pointers, which must stay valid until then.
std::vector<BucketEntry> bucket;

bool near(const SIMPLE_OBJECT *psObj)
{
	// A square around the camera, not a circle. The camera's ground axes are x and z, so the
	// object's y is compared with p.z.
	return std::abs(psObj->pos.x - playerCamera.p.x) <= 4351 && std::abs(psObj->pos.y - playerCamera.p.z) <= 4351;
}

// Any tile on the border of the bounds grown by g tiles is drawn this frame.
bool ringInView(const StructureBounds &b, int g)
{
	// For a 1x1 object on tile (10, 10) and g = 2 the ring runs from 8 to 12 both ways, which is
	// 16 tiles.
	const int x0 = b.map.x - g, y0 = b.map.y - g, x1 = b.map.x + b.size.x - 1 + g, y1 = b.map.y + b.size.y - 1 + g;
	for (int x = x0; x <= x1; ++x)
		if (tileInViewGrid(x, y0) || tileInViewGrid(x, y1))
			return true;
	// The rows above already took the four corners, so the columns leave out the first and last y.
	for (int y = y0 + 1; y < y1; ++y)
		if (tileInViewGrid(x0, y) || tileInViewGrid(x1, y))
			return true;
	return false;
}

bool structureInView(const STRUCTURE *s)
{
	return ringInView(structureBounds(s), 2);
}

bool featureInView(const FEATURE *f)
{
	const FEATURE_STATS *s = f->psStats;
	if (!s)
		return false;
	const StructureBounds b = featureStatsBounds(s, f->pos.x, f->pos.y);
	// A feature of one tile gets a ring one tile out, a larger one two tiles, as structures do.
	return ringInView(b, s->width < 2 && s->breadth < 2 ? 1 : 2);
}

int modelRadius(const iIMDBaseShape *model)
{
	const iIMDShape *shape = model ? model->displayModel() : nullptr;
	// Radius 0 for a missing model turns the screen test in bucketAdd into a test of the centre
	// point alone.
	return shape ? shape->sphereRadius : 0;
}

const iIMDBaseShape *deliveryPointModel(const FLAG_POSITION *f)
{
	// Both indices are checked before the table is read; a flag out of range has no model.
	return f->factoryType < NUM_FLAG_TYPES && f->factoryInc < MAX_FACTORY_FLAG_IMDS
	           ? assemblyPointModels[f->factoryType][f->factoryInc]
	           : nullptr;
}

int32_t texturePageKey(const iIMDBaseShape *model)
{
	const iIMDShape *shape = model ? model->displayModel() : nullptr;
	// For a page number of 0 or more this is INT_MAX minus the page: page 3 gives 2147483644.
	// Objects on the same page get the same key and are drawn one after another, and such keys
	// sort ahead of ordinary depths.
	return INT_MAX ^ int32_t(shape ? shape->getTextures().texpage : 0);
}

void drawEntry(const BucketEntry &e, const glm::mat4 &view, const glm::mat4 &perspectiveView)
{
	// The object pointer is untyped, so kind alone picks the cast; an entry with the wrong kind
	// would be read as another type.
	switch (e.kind)
	{
	case BUCKET_UNIT:
		renderDroidModel(static_cast<DROID *>(e.object), view, perspectiveView);
		break;
	case BUCKET_STRUCTURE:
		renderStructureModel(static_cast<STRUCTURE *>(e.object), view, perspectiveView);
		break;
	case BUCKET_FEATURE:
		renderFeatureModel(static_cast<FEATURE *>(e.object), view, perspectiveView);
		break;
	case BUCKET_PROJECTILE:
		renderProjectileModel(static_cast<PROJECTILE *>(e.object), view, perspectiveView);
		break;
	case BUCKET_EFFECT:
		renderEffect(static_cast<const VisualEffect *>(e.object), view);
		break;
	case BUCKET_PROXIMITY:
		renderProximityMsg(static_cast<PROXIMITY_DISPLAY *>(e.object), view, perspectiveView);
		break;
	case BUCKET_DELIVERY_POINT:
		renderDeliveryPoint(static_cast<FLAG_POSITION *>(e.object), false, view, perspectiveView);
		break;
	case BUCKET_PARTICLE:
		atmosDrawBucketParticle(e.object, view);
		break;
	default:
		break;
	}
}
} // namespace

// Queues one object, or drops it without a word to the caller. Points are given in the space of
// the models, x, height, -y, as the projection expects.
void bucketAdd(BucketKind kind, void *object, const glm::mat4 &perspectiveView)
{
	glm::ivec3 point(0);
	int32_t radius = 0, depthOffset = 0, minDepth = 1;
	bool screenTest = true;
	switch (kind)
	{
	case BUCKET_UNIT:
	{
		const DROID *d = static_cast<const DROID *>(object);
		point = {d->pos.x, d->pos.z, -d->pos.y};
		const BODY_STATS *body = d->getBodyStats();
		radius = body ? modelRadius(body->pIMD) : 0;
		// A unit must be more than two radii in front of the camera: with radius 40 a depth of 80
		// gives d = 0 and is dropped, while 81 is kept.
		depthOffset = 2 * radius;
		break;
	}
	case BUCKET_STRUCTURE:
	{
		const STRUCTURE *s = static_cast<const STRUCTURE *>(object);
		const STRUCTURE_TYPE t = s->pStructureType ? s->pStructureType->type : REF_GENERIC;
		// Defences and walls are tested at a point 64 units above their base.
		point = {s->pos.x, s->pos.z + (t == REF_DEFENSE || t == REF_WALL || t == REF_CORNER_WALL ? 64 : 0), -s->pos.y};
		radius = modelRadius(s->sDisplay.imd);
		break;
	}
	case BUCKET_FEATURE:
	{
		const FEATURE *f = static_cast<const FEATURE *>(object);
		point = {f->pos.x, f->pos.z, -f->pos.y};
		radius = modelRadius(f->sDisplay.imd);
		break;
	}
	case BUCKET_PROJECTILE:
	{
		const PROJECTILE *p = static_cast<const PROJECTILE *>(object);
		const WEAPON_STATS *w = p->psWStats;
		// These get no entry at all, and that includes the WSC_COMMAND and WSC_EMP projectiles
		// that sceneQueueObjects sends here.
		if (!w || !w->flightGfx || w->weaponSubClass == WSC_FLAME || w->weaponSubClass == WSC_COMMAND ||
		    w->weaponSubClass == WSC_EMP)
			return;
		point = {p->pos.x, p->pos.z, -p->pos.y};
		radius = modelRadius(w->flightGfx);
		break;
	}
	case BUCKET_EFFECT:
	{
		const VisualEffect *e = static_cast<const VisualEffect *>(object);
		point = {int32_t(e->position.x), int32_t(e->position.y), -int32_t(e->position.z)};
		radius = e->imd ? e->imd->sphereRadius : 0;
		// Without a model there is no radius to test with, so such an effect is dropped by depth
		// only.
		screenTest = e->imd != nullptr;
		depthOffset = 16;
		minDepth = 1;
		break;
	}
	case BUCKET_PROXIMITY:
	{
		const Vector3i p = proximityPosition(static_cast<const PROXIMITY_DISPLAY *>(object));
		point = {p.x, p.z, -p.y};
		radius = modelRadius(getImdFromIndex(30));
		break;
	}
	case BUCKET_DELIVERY_POINT:
	{
		const FLAG_POSITION *f = static_cast<const FLAG_POSITION *>(object);
		point = {f->coords.x, f->coords.z, -f->coords.y};
		radius = modelRadius(deliveryPointModel(f));
		break;
	}
	case BUCKET_PARTICLE:
	{
		const glm::vec3 p = atmosParticlePosition(object);
		point = {int32_t(p.x), int32_t(p.y), -int32_t(p.z)};
		radius = atmosParticleRadius(object);
		depthOffset = 16;
		break;
	}
	default:
		// A kind unknown here is queued untested, and drawEntry then ignores it.
		bucket.push_back({kind, object, 0});
		return;
	}
	glm::ivec2 screen;
	const int32_t w = pie_ProjectPoint(point, perspectiveView, screen);
	const int32_t d = w - depthOffset;
	// Both tests agree for effects and particles: with their offset of 16, w < 17 is the same as d
	// < 1.
	const bool rejected = (kind == BUCKET_EFFECT || kind == BUCKET_PARTICLE ? w < 17 : d < minDepth);
	bool offScreen = false;
	if (!rejected && screenTest && d > 0)
	{
		// The radius shrinks with depth: radius 64 at d = 1024 gives 1792 in screen units. The
		// test d > 0 above keeps the division from failing.
		const int32_t r = radius * 28672 / d;
		offScreen = screen.x + r < 0 || screen.x - r > pie_GetRenderWidth() || screen.y + r < 0 ||
		            screen.y - r > pie_GetRenderHeight();
	}
	if (rejected || offScreen)
	{
		// Resetting the frame number makes drawnThisFrame fail for the object while
		// sceneFrameNumber is not 0, so the overlays put no marks on something that was dropped.
		if (kind == BUCKET_UNIT || kind == BUCKET_STRUCTURE)
			static_cast<BASE_OBJECT *>(object)->sDisplay.frameNumber = 0;
		return;
	}
	// Depth is the default key and stays for projectiles and proximity messages; the kinds below
	// replace it where grouping by texture matters more than depth.
	int32_t key = d;
	if (kind == BUCKET_UNIT)
	{
		const BODY_STATS *body = static_cast<const DROID *>(object)->getBodyStats();
		key = texturePageKey(body ? body->pIMD : nullptr);
	}
	else if (kind == BUCKET_STRUCTURE || kind == BUCKET_FEATURE)
		key = texturePageKey(static_cast<const BASE_OBJECT *>(object)->sDisplay.imd);
	else if (kind == BUCKET_DELIVERY_POINT)
		key = texturePageKey(deliveryPointModel(static_cast<const FLAG_POSITION *>(object)));
	else if (kind == BUCKET_PARTICLE)
		key = 0;
	else if (kind == BUCKET_EFFECT)
	{
		const VisualEffect *e = static_cast<const VisualEffect *>(object);
		switch (e->group)
		{
		case EFFECT_EXPLOSION:
		case EFFECT_DUST_PUFF:
		case EFFECT_SMOKE:
		case EFFECT_FIREWORK:
			// These effects are drawn by depth, far ones first, so that near ones blend over them.
			key = d;
			break;
		case EFFECT_WAYPOINT:
			key = INT_MAX ^ int32_t(e->imd ? e->imd->getTextures().texpage : 0);
			break;
		default:
			// One shared key close to INT_MAX draws the other effects before those sorted by
			// depth.
			key = INT_MAX - 42;
			break;
		}
	}
	bucket.push_back({kind, object, key});
}

void bucketRender(const glm::mat4 &view, const glm::mat4 &perspectiveView)
{
	// Greater keys come first: texture groups, then depths from far to near. The sort is not
	// stable, so entries with equal keys may come out in any order.
	std::sort(bucket.begin(), bucket.end(), [](const BucketEntry &a, const BucketEntry &b) { return a.key > b.key; });
	for (const BucketEntry &e : bucket)
		drawEntry(e, view, perspectiveView);
	// Without this the next frame would draw these entries again, through pointers that may be
	// stale by then.
	bucket.clear();
}

const std::vector<BucketEntry> &bucketEntries()
{
	// A view of the live bucket, not a copy: it changes with the next bucketAdd and is empty after
	// bucketRender.
	return bucket;
}

void sceneQueueObjects(const glm::mat4 &view, const glm::mat4 &perspectiveView)
{
	for (int player = 0; player < MAX_PLAYERS; ++player)
		for (STRUCTURE *s : apsStructLists[player])
			if (drawnWhileAlive(s) && near(s) && structureInView(s))
				renderStructureModel(s, view, perspectiveView);
	// A destroyed object has left its player's list, but graphics time can still be before its
	// death; it is drawn from here until that moment has passed.
	for (BASE_OBJECT *o : destroyedObjects)
		if (o->type == OBJ_STRUCTURE && drawnWhileAlive(o) && near(o) &&
		    structureInView(static_cast<STRUCTURE *>(o)))
			renderStructureModel(static_cast<STRUCTURE *>(o), view, perspectiveView);
	for (FEATURE *f : apsFeatures)
		if ((f->died == 0 || f->died > graphicsTime) && near(f) && featureInView(f))
			renderFeatureModel(f, view, perspectiveView);
	for (BASE_OBJECT *o : destroyedObjects)
		if (o->type == OBJ_FEATURE && tileInViewGrid(map_coord(o->pos.x), map_coord(o->pos.y)))
			renderFeatureModel(static_cast<FEATURE *>(o), view, perspectiveView);
	for (int player = 0; player < MAX_PLAYERS; ++player)
		for (DROID *d : apsDroidLists[player])
			if (drawnWhileAlive(d) && near(d) && d->visibleForLocalDisplay())
				renderDroidModel(d, view, perspectiveView);
	for (BASE_OBJECT *o : destroyedObjects)
		if (o->type == OBJ_DROID && drawnWhileAlive(o) && near(o) && o->visibleForLocalDisplay())
			renderDroidModel(static_cast<DROID *>(o), view, perspectiveView);
	// Proximity messages and delivery points are drawn as they are queued here: the render buckets take only
	// projectiles and effects, so these markers skip the buckets' depth sort and screen test.
	if (selectedPlayer < MAX_PLAYERS)
	{
		for (PROXIMITY_DISPLAY *p : apsProxDisp[selectedPlayer])
		{
			// A message without a position yields (0, 0, 0) and is then tested against the tile at
			// the map's corner.
			const Vector3i pos = proximityPosition(p);
			if (p->psMessage && !p->psMessage->read && tileInViewGrid(map_coord(pos.x), map_coord(pos.y)))
				renderProximityMsg(p, view, perspectiveView);
		}
		for (FLAG_POSITION *f : apsFlagPositions[selectedPlayer])
			if (tileInViewGrid(map_coord(f->coords.x), map_coord(f->coords.y)))
				renderDeliveryPoint(f, false, view, perspectiveView);
	}
	for (PROJECTILE *p = projFirst(); p; p = projNext())
	{
		// A projectile is drawn only while graphics time lies between its last two states: with
		// times 1000 and 1100 it shows at 1050, but not at 990 or 1110.
		if (!p->isVisibleLocally || !p->psWStats || graphicsTime < p->previousSpacetime.time || graphicsTime > p->time)
			continue;
		switch (p->psWStats->weaponSubClass)
		{
		case WSC_MISSILE:
		case WSC_ROCKET:
		case WSC_ENERGY:
		case WSC_SLOWMISSILE:
		case WSC_SLOWROCKET:
		case WSC_COMMAND:
		case WSC_EMP:
			// Queued only; it appears when bucketRender runs, after the projectiles drawn directly
			// below.
			bucketAdd(BUCKET_PROJECTILE, p, perspectiveView);
			break;
		default:
			renderProjectileModel(p, view, perspectiveView);
			break;
		}
	}
}

void drawConstructionBeams(const glm::mat4 &view)
{
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		for (DROID *d : apsDroidLists[player])
		{
			// Only the builder's own tile is tested for view, so a beam goes missing when the unit
			// is off the drawn tiles even if the building is on them.
			if (!near(d) || !tileInViewGrid(map_coord(d->pos.x), map_coord(d->pos.y)) ||
			    d->visibleForLocalDisplay() != UINT8_MAX || d->sMove.Status == MOVE_STATUS(8))
				continue;
			// A building unit finds its structure in the order, the other three actions in the
			// action target. A null or freed target ends as no beam.
			const BASE_OBJECT *target = nullptr;
			if (d->action == DACTION_DEMOLISH || d->action == DACTION_REPAIR || d->action == DACTION_RESTORE)
				target = d->psActionTarget[0].get();
			else if (d->action == DACTION_BUILD)
				target = d->order.psObj.get();
			if (!target || target->type != OBJ_STRUCTURE || !target->sDisplay.imd ||
			    !target->sDisplay.imd->displayModel())
				continue;
			const STRUCTURE *s = static_cast<const STRUCTURE *>(target);
			const uint32_t points = constructorPoints(d->getConstructStats(), d->player);
			// Grows with the time since the action began and with the constructor points: 500 ms
			// at 10 points gives 4000. Both beams take their end points from it.
			const uint32_t p = ((graphicsTime - d->actionStarted) % (1u << 27)) * points * 800 / 1000;
			const PIELIGHT colour = pal_Colours[d->action == DACTION_DEMOLISH ? 90 : 89];
			// Both beams start at the unit and end on the building's model, in the models' world coordinates
			// (x, height, -y): terrain and models in front of them hide them.
			const glm::vec3 from(d->pos.x, d->pos.z, -d->pos.y);
			Vector3i ends[2];
			std::array<glm::vec3, 4> beams;
			for (int i = 0; i < 2; ++i)
			{
				// The two beams differ only in the 250 and 750 passed here; unit, structure and
				// start time are the same for both.
				ends[i] = constructionBeamEndPoint(p, i == 0 ? 250u : 750u, d->id, s->id, d->actionStarted,
				                                   *target->sDisplay.imd->displayModel(), s->pos,
				                                   structureBuildProgressShown(s));
				beams[2 * i] = from;
				// The end point comes as x, height, y, so the last part is negated for the line.
				// The effect below takes ends[0] without that change.
				beams[2 * i + 1] = glm::vec3(ends[i].x, ends[i].y, -ends[i].z);
			}
			pie_DrawWorldLines(beams, colour, view);
			// One spark per unit and frame at most, as often as a quarter second of graphics time passes.
			if (rand() % 250 < int(deltaGraphicsTime))
			{
				// The spark sits at the end of the first beam. The chance follows the frame
				// length, 25 in 250 for a 25 ms frame, so the average rate does not depend on the
				// frame rate, and a frame with no graphics time adds none.
				effectSetNextScale(30);
				addEffect(ends[0], EFFECT_EXPLOSION, EXPLOSION_MODEL_FACING, true,
				          getDisplayImdFromIndex(15) ? getDisplayImdFromIndex(15)->displayModel() : nullptr, 0);
			}
		}
	}
}

bool drawnWhileAlive(const SIMPLE_OBJECT *psObj)
{
	// died is 0 for a living object. One that died at 1000 is still drawn at graphics time 1000
	// and gone at 1001.
	return psObj->died == 0 || psObj->died >= graphicsTime;
}

bool drawnThisFrame(const BASE_OBJECT *psObj)
{
	// True only after the object was stamped with the current frame number, which also means that
	// its stored screen position is fresh.
	return psObj->sDisplay.frameNumber == sceneFrameNumber;
}
