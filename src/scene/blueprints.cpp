// The frame's planned buildings: placement preview, construction units' orders, reduced to distinct entries.
#include "src/scene/blueprints.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netplayer.h"
#include "src/droid/orderdef.h"
#include "src/hci/buildplacement.h"
#include "src/hci/worldmouse.h"
#include "src/map/mapgrid.h"
#include "src/map/visibility.h"
#include "src/objects/droid.h"
#include "src/objects/droidwork.h"
#include "src/objects/objmem.h"
#include "src/scene/animation.h"
#include "src/scene/sceneswitches.h"
#include "src/scene/structuredraw.h"
#include "src/scene/viewgrid.h"
#include "src/structure/construction.h"
#include "src/structure/linebuild.h"
#include "src/structure/placement.h"
#include "src/structure/structurestats.h"

#include <algorithm>
#include <memory>
#include <tuple>

// A temporary structure standing for a planned or previewed building, for drawing only (never stored); null
// without stats, without a model or for an owner that is not a player.
static std::unique_ptr<STRUCTURE> buildBlueprint(const STRUCTURE_STATS *stats, Vector3i pos, uint16_t direction,
                                                 unsigned moduleIndex, STRUCT_STATUS state, uint8_t ownerPlayer)
{
	ASSERT_OR_RETURN(nullptr, stats != nullptr, "No blueprint stats");
	// The clamps on the model index further down subtract 1 from the list's size, so an empty list
	// has to be turned away here.
	ASSERT_OR_RETURN(nullptr, !stats->pIMD.empty() && stats->pIMD[0] != nullptr, "No blueprint model for %s",
	                 stats->name.c_str());
	ASSERT_OR_RETURN(nullptr, ownerPlayer < MAX_PLAYERS, "invalid ownerPlayer: %hhu", ownerPlayer);
	Rotation rot{direction, 0, 0};
	const std::vector<iIMDBaseShape *> *models = &stats->pIMD;
	size_t modelIndex = 0;
	// A module shows the building it goes on as it will look with the module.
	const TERRAIN_TILE *tile = tileOnMap(map_coord(pos.x), map_coord(pos.y)) ? mapTile(map_coord(pos.x), map_coord(pos.y)) : nullptr;
	if (structStatsIsModule(stats) && tile && tile->psObject && tile->psObject->type == OBJ_STRUCTURE)
	{
		const auto *base = static_cast<const STRUCTURE *>(tile->psObject);
		// Number 0 means that no module was named, so the building is asked which one comes next.
		const int number = moduleIndex != 0 ? int(moduleIndex) : nextModuleToBuild(base, 0);
		// Module 1 uses model 1 and module 2 uses model 3. Number 0 gives -1 and fails the test,
		// as does an index past the list; the module's own model is then shown at the requested
		// place.
		if (base->pStructureType && 2 * number - 1 >= 0 && size_t(2 * number - 1) < base->pStructureType->pIMD.size())
		{
			// Taking over the building's place and turn makes the preview lie exactly over it.
			pos = base->pos;
			rot = base->rot;
			models = &base->pStructureType->pIMD;
			modelIndex = size_t(2 * number - 1);
		}
	}
	auto blueprint = std::make_unique<STRUCTURE>(0, ownerPlayer);
	blueprint->pStructureType = const_cast<STRUCTURE_STATS *>(stats);
	blueprint->status = state;
	blueprint->pos = pos;
	blueprint->rot = rot;
	blueprint->sDisplay.imd = (*models)[std::min(models->size() - 1, modelIndex)];
	blueprint->visible[selectedPlayer] = UINT8_MAX;
	if (stats->numWeaps > 0 && stats->psWeapStat[0])
	{
		blueprint->asWeaps[0].nStat = stats->psWeapStat[0]->index;
		blueprint->numWeaps = 1;
	}
	if (stats->type == REF_WALL || stats->type == REF_GATE)
	{
		// Joins the allied walls around it and the walls and gates planned on the tiles next to it.
		const Vector2i tile{map_coord(pos.x), map_coord(pos.y)};
		// A 5 by 5 block around the wall, indexed (dx + 2) * 5 + (dy + 2): the wall's own tile is
		// 12 and its neighbour at dx 1, dy 0 is 17.
		bool flags[25] = {};
		STRUCTURE *neighbours[25] = {};
		collectWallNeighbours(ownerPlayer, tile, flags, neighbours);
		// Reads the current blueprint list, so walls join up properly only if the list is complete
		// before any entry is drawn.
		for (int dx = -2; dx <= 2; ++dx)
			for (int dy = -2; dy <= 2; ++dy)
				if (const STRUCTURE_STATS *planned = getTileBlueprintStats(tile.x + dx, tile.y + dy))
					if (isWallType(planned->type) || planned->type == REF_GATE || planned->combinesWithWall)
						flags[(dx + 2) * 5 + (dy + 2)] = true;
		const int mask = wallNeighbourMask(flags, tile);
		// Without neighbours the wall keeps the direction and model already set.
		if (mask != 0)
		{
			blueprint->rot.direction = wallDirectionForMask(mask);
			if (iIMDBaseShape *shape = stats->pIMD[std::min(size_t(wallTypeForMask(mask)), stats->pIMD.size() - 1)])
				blueprint->sDisplay.imd = shape;
		}
	}
	return blueprint;
}

namespace
{
std::vector<Blueprint> blueprints;
std::unique_ptr<STRUCTURE> tileBlueprint; // what getTileBlueprintStructure last handed out
// Kept from frame to frame, unlike the list, because the placement preview glides over several
// frames.
ValueTracker trackX, trackY, trackHeight, trackDir;

// The greatest tile height over the footprint's corners, tiles off the map counting 0.
int32_t footprintHeight(const STRUCTURE_STATS *stats, Vector2i pos, uint16_t dir)
{
	const StructureBounds b = structureStatsBounds(stats, pos.x, pos.y, dir);
	int32_t height = 0;
	// Both loops include the far end because a footprint has one more corner than tiles each way:
	// 2 by 1 tiles have 3 by 2 corners.
	for (int32_t y = b.map.y; y <= b.map.y + b.size.y; ++y)
		for (int32_t x = b.map.x; x <= b.map.x + b.size.x; ++x)
			if (x >= 0 && y >= 0 && x < mapWidth && y < mapHeight)
				height = std::max<int32_t>(height, mapTile(x, y)->height);
	return height;
}

uint16_t quarterTurn(uint16_t dir)
{
	// Adding half a quarter turn and keeping the top two bits rounds to the nearest quarter: 20000
	// becomes 16384. Sums past 65535 wrap, so 60000 becomes 0.
	return uint16_t((dir + 8192) & 0xC000);
}

// Whether what stands on the tile under the position lets a planned building show there.
bool tileTakesBlueprint(const STRUCTURE_STATS *stats, Vector2i pos, bool lineBuild, uint32_t index)
{
	const int32_t tx = map_coord(pos.x), ty = map_coord(pos.y);
	if (!tileOnMap(tx, ty))
		return true;
	const BASE_OBJECT *object = mapTile(tx, ty)->psObject;
	if (!object || object->type != OBJ_STRUCTURE)
		return true;
	const auto *building = static_cast<const STRUCTURE *>(object);
	// A building under construction refuses every line entry. It also refuses a single order whose
	// module number is not above the next module it is due.
	if (building->status == STATUS_BEING_BUILT && (lineBuild || nextModuleToBuild(building, -1) >= int(index)))
		return false;
	// A defence or gate may be planned on top of a standing wall; on other structures only modules
	// may, by the last test.
	if (building->pStructureType && isWallType(building->pStructureType->type) && isDefenseOrGate(stats->type))
		return true;
	return structStatsIsModule(stats);
}

void add(const STRUCTURE_STATS *stats, Vector2i pos, uint16_t dir, uint32_t index, int32_t state, uint8_t player)
{
	// The list stores the direction rounded to a quarter turn, while the height is worked out from
	// the direction as given.
	blueprints.push_back(
	    {stats, {pos.x, pos.y, footprintHeight(stats, pos, dir)}, quarterTurn(dir), index, state, player});
}

bool covers(const Blueprint &b, int tileX, int tileY)
{
	int32_t w = b.stats->baseWidth, h = b.stats->baseBreadth;
	// Turned as the footprint rule has it (a quarter turn either way swaps width and breadth).
	if ((uint16_t(b.dir + 8192) & 16384) != 0)
		std::swap(w, h);
	// Compares the distance from the tile's centre to the building's centre with half the
	// building's size. For a building 2 wide centred at 1280, tiles 9 and 10 are 64 away and pass
	// the limit of 128; tiles 8 and 11 are 192 away and fail.
	return std::abs(tileX * 128 - b.pos.x + 64) < w * 64 && std::abs(tileY * 128 - b.pos.y + 64) < h * 64;
}

void stopTrackers()
{
	// A tracker that is stopped starts afresh at the next placement, so the preview does not glide
	// in from where the last one ended.
	for (ValueTracker *t : {&trackX, &trackY, &trackHeight, &trackDir})
		t->stopTracking();
}

// The building the player is placing: a line of them while a line is dragged, else one that glides after the
// pointer from tile to tile and turns the short way round.
void addPlacementBlueprints()
{
	const bool placing = placementState == BUILD3D_BLOCKED || placementState == BUILD3D_PLACEABLE;
	const int32_t tx = placementDetails.x, ty = placementDetails.y;
	const BASE_STATS *placed = placementDetails.stats;
	if (!placing || tx < 1 || ty < 1 || tx >= mapWidth - 1 || ty >= mapHeight - 1 || !placed ||
	    !placed->hasType(STAT_STRUCTURE) || selectedPlayer >= MAX_PLAYERS)
	{
		// Reached when nothing is being placed, and also when the pointer is on the outermost ring
		// of tiles or the viewer is not a player.
		stopTrackers();
		return;
	}
	const auto *stats = static_cast<const STRUCTURE_STATS *>(placed);
	const uint16_t dir = getBlueprintDirection();
	const int32_t state = placementState == BUILD3D_BLOCKED ? STATUS_BLUEPRINT_INVALID : STATUS_BLUEPRINT_VALID;
	if (lineDrag.status != DRAG_NONE && canLineBuild())
	{
		addLineBlueprints(uint8_t(selectedPlayer), stats, lineDrag.pos, lineDrag.pos2, dir, state);
		return;
	}
	int32_t w = stats->baseWidth, b = stats->baseBreadth;
	// This bit is set for a quarter turn either way, where width and breadth change places.
	if (dir & 0x4000)
		std::swap(w, b);
	// The tile is the footprint's low corner: tile 10 with a width of 2 has its centre one tile
	// further on, at the border between tiles 10 and 11.
	const Vector2i centre{tx * TILE_UNITS + w * TILE_UNITS / 2, ty * TILE_UNITS + b * TILE_UNITS / 2};
	const int32_t height = footprintHeight(stats, centre, dir);
	const int32_t speed = blueprintTrackAnimationSpeed;
	// On the first frame the trackers begin at the wanted place, so the preview appears there at
	// once.
	if (!trackX.isTracking())
	{
		trackX.startTracking(centre.x);
		trackY.startTracking(centre.y);
		trackHeight.startTracking(height);
		trackDir.startTracking(dir);
		for (ValueTracker *t : {&trackX, &trackY, &trackHeight})
			t->setSpeed(speed);
		trackDir.setSpeed(speed + 30);
	}
	trackX.setTarget(centre.x);
	trackY.setTarget(centre.y);
	trackHeight.setTarget(height);
	for (ValueTracker *t : {&trackX, &trackY, &trackHeight})
		t->update();
	// A new direction is taken up only when the last turn has finished, so turning again midway
	// waits its moment.
	if (trackDir.reachedTarget())
	{
		const int32_t from = trackDir.getTarget();
		trackDir.startTracking(from);
		trackDir.setSpeed(speed + 30);
		// The 16-bit difference, read as signed, picks the shorter way. From 49152 to 0 it is
		// +16384, and from 0 to 49152 it is -16384, never three quarters round.
		trackDir.setTargetDelta(int16_t(uint16_t(dir - uint16_t(from))));
	}
	trackDir.update();
	// Added directly and not through add(), which would round the direction and hide the turning.
	// The cast brings an angle that ran past either end back into one turn.
	blueprints.push_back({stats,
	                      {trackX.getCurrent(), trackY.getCurrent(), trackHeight.getCurrent()},
	                      uint16_t(trackDir.getCurrent()),
	                      0,
	                      state,
	                      uint8_t(selectedPlayer)});
}

bool isConstructor(const DROID *droid)
{
	return droid->droidType == DROID_CONSTRUCT || droid->droidType == DROID_CYB_CONSTRUCT;
}
} // namespace

void addLineBlueprints(uint8_t player, const STRUCTURE_STATS *stats, Vector2i start, Vector2i end, uint16_t dir,
                       int32_t state)
{
	// Each place of the line is tested on its own, so a blocked tile leaves a gap and the rest
	// still show.
	const LineBuildPlan line = calcLineBuildForStats(stats, dir, start, end);
	for (int32_t i = 0; i < line.count; ++i)
		if (tileTakesBlueprint(stats, line[i], true, 0))
			add(stats, line[i], dir, 0, state, player);
}

void addOrderBlueprints(uint8_t player, const DroidOrderInfo &order, int32_t state)
{
	const STRUCTURE_STATS *stats = nullptr;
	Vector2i pos = order.pos;
	if (order.type == DORDER_BUILDMODULE)
	{
		const BASE_OBJECT *target = order.psObj;
		if (!target || target->type != OBJ_STRUCTURE)
			return;
		// A module order takes its place from the building it extends, not from the order's own
		// position.
		stats = getModuleStat(static_cast<const STRUCTURE *>(target));
		pos = {target->pos.x, target->pos.y};
	}
	else if (order.psStats && order.psStats->hasType(STAT_STRUCTURE))
		stats = static_cast<const STRUCTURE_STATS *>(order.psStats);
	if (!stats)
		return;
	// Orders of other types add nothing, even when they carry structure stats.
	if (order.type == DORDER_LINEBUILD)
		addLineBlueprints(player, stats, pos, order.pos2, order.direction, state);
	else if ((order.type == DORDER_BUILD || order.type == DORDER_BUILDMODULE) &&
	         tileTakesBlueprint(stats, pos, false, order.index))
		add(stats, pos, order.direction, order.index, state, player);
}

void renderBlueprint(const Blueprint &blueprint, const glm::mat4 &viewMatrix, const glm::mat4 &perspectiveViewMatrix)
{
	// Tested first so that no temporary structure is built for a place outside the view.
	if (!worldPosInViewGrid(blueprint.pos.x, blueprint.pos.y))
		return;
	std::unique_ptr<STRUCTURE> s = buildBlueprint(blueprint.stats, blueprint.pos, blueprint.dir, blueprint.index,
	                                              STRUCT_STATUS(blueprint.state), blueprint.player);
	ASSERT_OR_RETURN(, s != nullptr, "buildBlueprint returned nullopt");
	renderStructureModel(s.get(), viewMatrix, perspectiveViewMatrix);
}

void rebuildAndDrawBlueprints(const glm::mat4 &viewMatrix, const glm::mat4 &perspectiveViewMatrix)
{
	blueprints.clear();
	addPlacementBlueprints();

	// Spectators sit in the slots after the players' (11 and up) and see every player's plans.
	const bool spectator = selectedPlayer < NetPlay.players.size() && NetPlay.players[selectedPlayer].isSpectator;
	for (unsigned p = 0; p < MAX_PLAYERS; ++p)
	{
		if (!spectator && !hasSharedVision(selectedPlayer, p))
			continue;
		const int32_t state = p == selectedPlayer ? STATUS_BLUEPRINT_PLANNED : STATUS_BLUEPRINT_PLANNED_BY_ALLY;
		for (const DROID *droid : apsDroidLists[p])
		{
			if (!isConstructor(droid))
				continue;
			addOrderBlueprints(uint8_t(p), droid->order, state);
			// Entries before listPendingBegin are skipped; the current order was added just above.
			for (size_t i = droid->listPendingBegin; i < droid->asOrderList.size(); ++i)
				addOrderBlueprints(uint8_t(p), droid->asOrderList[i], state);
		}
	}
	auto key = [](const Blueprint &b)
	{ return std::make_tuple(b.stats ? b.stats->ref : 0u, b.pos.x, b.pos.y, b.pos.z, b.dir, b.index, b.state); };
	// std::unique drops only equal neighbours, so the list must be sorted first. The sorting also
	// settles which entry the tile lookups find first where several overlap.
	std::sort(blueprints.begin(), blueprints.end(), [&](const Blueprint &a, const Blueprint &b) { return key(a) < key(b); });
	blueprints.erase(std::unique(blueprints.begin(), blueprints.end(),
	                             [&](const Blueprint &a, const Blueprint &b) { return key(a) == key(b); }),
	                 blueprints.end());
	// Drawing waits until the list is final because a wall's shape depends on the other entries
	// near it.
	for (const Blueprint &b : blueprints)
		renderBlueprint(b, viewMatrix, perspectiveViewMatrix);
}

const std::vector<Blueprint> &blueprintList()
{
	return blueprints;
}

STRUCTURE *getTileBlueprintStructure(int tileX, int tileY)
{
	// Destroys the structure returned by the previous call, so callers must not hold on to that
	// pointer.
	tileBlueprint.reset();
	for (const Blueprint &b : blueprints)
	{
		if (!covers(b, tileX, tileY))
			continue;
		if (b.state == STATUS_BLUEPRINT_PLANNED)
			tileBlueprint = buildBlueprint(b.stats, b.pos, b.dir, b.index, STATUS_BLUEPRINT_PLANNED, b.player);
		// The search ends at the first entry covering the tile. If that is a preview or an ally's
		// plan, the result is null even when an own plan lies further down the list.
		return tileBlueprint.get();
	}
	return nullptr;
}

const STRUCTURE_STATS *getTileBlueprintStats(int tileX, int tileY)
{
	// Entries of any state count here, including the placement preview.
	for (const Blueprint &b : blueprints)
		if (covers(b, tileX, tileY))
			return b.stats;
	return nullptr;
}

bool anyBlueprintTooClose(const STRUCTURE_STATS *stats, Vector2i pos, uint16_t dir)
{
	return std::any_of(blueprints.begin(), blueprints.end(),
	                   [&](const Blueprint &b)
	                   {
		                   // Placement previews are left out; otherwise the building being placed
		                   // would conflict with itself.
		                   return (b.state == STATUS_BLUEPRINT_PLANNED ||
		                           b.state == STATUS_BLUEPRINT_PLANNED_BY_ALLY) &&
		                          blueprintsConflict(stats, pos, dir, b.stats, {b.pos.x, b.pos.y}, b.dir);
	                   });
}

void clearBlueprints()
{
	blueprints.clear();
	// Also ends the life of the structure last returned by getTileBlueprintStructure.
	tileBlueprint.reset();
}
