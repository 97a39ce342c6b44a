// The steepest rise of the drawn ground ahead of the camera, for the cinematic camera's pitch.
#include "src/scene/terrainpitch.h"

#include "lib/framework/trig.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/map/raycast.h"
#include "src/scene/viewgrid.h"

#include <algorithm>

namespace
{
// Walks a ray from the start point and keeps the steepest angle found. rayTerrainPitch passes its
// state to rayCast, which hands it to pitchCallback at the points along the way. Leaving the view
// grid ends the walk with the best so far.
struct PitchState
{
	int32_t h0;
	uint16_t best;
};

bool pitchCallback(Vector2i p, int32_t distance, void *data)
{
	auto *state = static_cast<PitchState *>(data);
	if (!worldPosInViewGrid(p.x, p.y))
	{
		return false;
	}
	const TERRAIN_TILE *tile = mapTile(map_coord(p.x), map_coord(p.y));
	const bool building =
	    tile && blockMaps[0] &&
	    (blockMaps[0][size_t(map_coord(p.x)) + size_t(map_coord(p.y)) * size_t(mapWidth)] & BLOCKMAP_BUILDING);
	// Ground this close is skipped, since a small bump at a short distance would give a steep
	// angle; a building still counts.
	if (distance <= TILE_UNITS && !building)
	{
		return true;
	}
	const int32_t h = map_Height(p.x, p.y) + (building ? 300 : 0);
	const uint16_t angle = iArcTan2(std::max(0, h - state->h0), distance);
	if (int16_t(angle - state->best) > 0)
	{
		state->best = angle;
	}
	return true;
}
} // namespace

void rayTerrainPitch(int32_t x, int32_t y, uint16_t direction, uint16_t *pitchOut)
{
	PitchState state{map_Height(x, y), 0};
	const Vector2i dst{x + iSineR(direction, 5430), y + iCosineR(direction, 5430)};
	rayCast({x, y}, dst, pitchCallback, &state);
	*pitchOut = state.best;
}
