// Building placement: the footprint follows the pointer, snapped to tiles and quarter turns, is tested every
// frame, alone or as a whole wall line, and is handed out once confirmed.
#include "src/hci/buildplacement.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netplayer.h"
#include "src/hci/hci.h"
#include "src/stats/statsqueries.h"
#include "src/hci/worldmouse.h"
#include "src/map/mapgrid.h"
#include "src/objects/feature.h"
#include "src/scene/camera.h"
#include "src/scene/terrain.h"
#include "src/structure/linebuild.h"
#include "src/structure/placement.h"
#include "src/structure/structuredef.h"

#include <algorithm>

// Runs the blueprint as a state machine held in placementState. init3DBuilding starts it as
// blocked, and updatePlacement follows the pointer and retests the site each frame until it is
// confirmed. The result then leaves through the callback, or through placementFinished or
// lineBuildFinished, which consume it and start again with the same stats while Ctrl or Shift is
// held. The tile height functions at the end stand apart and use only the map and brushSize.
PlacementState placementState = BUILD3D_IDLE;
PlacementDetails placementDetails;
BuildSite buildSite;
uint16_t blueprintRotation = 0;
bool keepPlacementMode = false;
int brushSize = 1;

namespace
{
bool turnedSideways(uint16_t direction)
{
	// The exact comparison is enough because getBlueprintDirection returns only multiples of
	// 0x4000.
	return direction == 0x4000 || direction == 0xC000;
}

Vector2i turnedFootprint()
{
	return turnedSideways(getBlueprintDirection()) ? Vector2i{placementDetails.breadth, placementDetails.width}
	                                               : Vector2i{placementDetails.width, placementDetails.breadth};
}

Vector2i footprintCentre()
{
	const Vector2i size = turnedFootprint();
	// A footprint of 3 by 2 tiles at tile (10, 5) has its centre at 11.5 and 6 tiles: an odd size
	// centres on a tile, an even one on a tile border.
	return {world_coord(placementDetails.x) + size.x * TILE_UNITS / 2,
	        world_coord(placementDetails.y) + size.y * TILE_UNITS / 2};
}

void restartOrIdle()
{
	if (isCtrlOrShiftDown())
	{
		keepPlacementMode = true;
		init3DBuilding(placementDetails.stats, placementDetails.callback, placementDetails.userData);
	}
	else
	{
		placementState = BUILD3D_IDLE;
	}
}
} // namespace

bool canLineBuild()
{
	ASSERT_OR_RETURN(false, selectedPlayer < MAX_PLAYERS, "selectedPlayer definitely can't line-build: %u",
	                 selectedPlayer);
	const BASE_STATS *stats = placementDetails.stats;
	if (stats == nullptr || !isStructureStat(stats))
	{
		return false;
	}
	return static_cast<const STRUCTURE_STATS *>(stats)->upgrade[selectedPlayer].limit > 1;
}

void init3DBuilding(BASE_STATS *stats, PlacementCallback callback, void *userData)
{
	ASSERT_OR_RETURN(, stats != nullptr, "Bad parameter");
	// The site is untested at this point, so it counts as blocked until the next updatePlacement.
	placementState = BUILD3D_BLOCKED;
	placementDetails.stats = stats;
	placementDetails.callback = callback;
	placementDetails.userData = userData;
	if (isStructureStat(stats))
	{
		const auto *structure = static_cast<const STRUCTURE_STATS *>(stats);
		placementDetails.width = structure->baseWidth;
		placementDetails.breadth = structure->baseBreadth;
	}
	else if (isFeatureStat(stats))
	{
		const auto *feature = static_cast<const FEATURE_STATS *>(stats);
		placementDetails.width = feature->width;
		placementDetails.breadth = feature->breadth;
	}
	else
	{
		placementDetails.width = placementDetails.breadth = 1;
	}
	const Vector2i pointer = mouseWorldPosition();
	// Provisional, from the unturned size; updatePlacement replaces it using the turned footprint.
	placementDetails.x = (pointer.x - placementDetails.width * TILE_UNITS / 2) / TILE_UNITS;
	placementDetails.y = (pointer.y - placementDetails.breadth * TILE_UNITS / 2) / TILE_UNITS;
}

void updatePlacement()
{
	if (placementState == BUILD3D_IDLE)
	{
		// cancelPlacement goes idle without clearing keepPlacementMode, so the flag can outlive
		// the blueprint and is dropped here once the modifiers are up.
		if (keepPlacementMode && !isCtrlOrShiftDown())
		{
			keepPlacementMode = false;
			intDemolishCancel();
		}
		return;
	}
	const Vector2i size = turnedFootprint();
	const Vector2i pointer = mouseWorldPosition();
	auto clampAxis = [](int32_t value, int32_t tiles, int32_t footprint)
	{
		// Holds the pointer 320 units inside the map, then centres the footprint on it. One tile
		// wide gives the tile under the pointer; two tiles wide with the pointer at 10.3 tiles
		// gives 9.8, so tiles 9 and 10.
		value = std::max(std::min(value, tiles * TILE_UNITS - 320), 320);
		// Rounded down: a footprint over 6 tiles wide at the map's low edge starts left of tile 0.
		return map_coord(value + TILE_UNITS / 2 - footprint * TILE_UNITS / 2);
	};
	const int32_t tileX = clampAxis(pointer.x, mapWidth, size.x);
	const int32_t tileY = clampAxis(pointer.y, mapHeight, size.y);
	placementDetails.x = tileX;
	placementDetails.y = tileY;
	// A confirmed placement is not tested again, as that would overwrite the finished state before
	// it is handed out.
	if (placementState != BUILD3D_FINISHED)
	{
		const uint16_t direction = getBlueprintDirection();
		bool valid = true;
		if (lineDrag.status != DRAG_NONE && canLineBuild())
		{
			lineDrag.pos2 = pointer;
			const LineBuildPlan line = calcLineBuildForStats(
			    static_cast<const STRUCTURE_STATS *>(placementDetails.stats), direction, lineDrag.pos, lineDrag.pos2);
			// One bad position blocks the whole line, and the test stops there.
			for (int32_t i = 0; i < line.count && valid; ++i)
			{
				valid = validLocation(placementDetails.stats, line[i], direction, selectedPlayer, true);
			}
		}
		else
		{
			valid = validLocation(placementDetails.stats, footprintCentre(), direction, selectedPlayer, true);
		}
		placementState = valid ? BUILD3D_PLACEABLE : BUILD3D_BLOCKED;
	}
	buildSite = {tileX, tileY, tileX + size.x - 1, tileY + size.y - 1};
	// The callback gets the top-left tile, not the centre. Idle is set after it returns and
	// overrides any state it leaves. Without a callback the state stays finished for
	// placementFinished to collect.
	if (placementState == BUILD3D_FINISHED && placementDetails.callback)
	{
		placementDetails.callback(tileX, tileY, placementDetails.userData);
		placementState = BUILD3D_IDLE;
	}
	if (keepPlacementMode && !isCtrlOrShiftDown())
	{
		placementState = BUILD3D_IDLE;
		keepPlacementMode = false;
	}
}

bool placementFinished(Vector2i &worldPos)
{
	if (placementState != BUILD3D_FINISHED)
	{
		return false;
	}
	// Read before restartOrIdle, which may move placementDetails to a new position.
	worldPos = footprintCentre();
	restartOrIdle();
	return true;
}

bool lineBuildFinished(Vector2i &firstPos, Vector2i &lastPos)
{
	if (lineDrag.status != DRAG_RELEASED || !canLineBuild() || placementState == BUILD3D_BLOCKED)
	{
		return false;
	}
	// Clearing the drag makes the result available just once.
	lineDrag.status = DRAG_NONE;
	const LineBuildPlan line = calcLineBuildForStats(static_cast<const STRUCTURE_STATS *>(placementDetails.stats),
	                                                 getBlueprintDirection(), lineDrag.pos, lineDrag.pos2);
	firstPos = line.start;
	lastPos = line.back();
	restartOrIdle();
	return true;
}

void cancelPlacement()
{
	dragBox.status = DRAG_NONE;
	lineDrag.status = DRAG_NONE;
	placementState = BUILD3D_IDLE;
}

bool isPlacementActive()
{
	return placementState != BUILD3D_IDLE;
}

uint16_t getBlueprintDirection()
{
	// Adding an eighth of a turn before masking rounds to the nearest quarter: 0x3000 becomes
	// 0x5000 and then 0x4000, while 0xF000 wraps round to 0.
	const uint16_t angle = static_cast<uint16_t>(playerCamera.r.y + blueprintRotation);
	return static_cast<uint16_t>((angle + 8192) & 0xC000);
}

void rotateBlueprint(int delta)
{
	blueprintRotation = static_cast<uint16_t>(blueprintRotation + delta);
}

void initPlacementModule()
{
	placementState = BUILD3D_IDLE;
	brushSize = 1;
}

namespace
{
void changeTileHeights(int32_t x, int32_t y, int delta)
{
	if (x < 0 || y < 0 || x >= mapWidth || y >= mapHeight)
	{
		return;
	}
	// The upper bound is inclusive, so a brushSize of 1 changes 2 by 2 tiles, cut off at the map
	// edge.
	for (int32_t ty = y; ty <= std::min(y + brushSize, mapHeight - 1); ++ty)
	{
		for (int32_t tx = x; tx <= std::min(x + brushSize, mapWidth - 1); ++tx)
		{
			TERRAIN_TILE *tile = mapTile(tx, ty);
			// Moves a height by one unit per call; raising stops at 510 and lowering at 0.
			if (delta > 0 && tile->height + 1 <= 510)
			{
				tile->height += 1;
			}
			else if (delta < 0 && tile->height >= 1 && tile->height <= 511)
			{
				tile->height -= 1;
			}
			// Tiles already at their limit are marked as well.
			terrainMarkTileChanged(tx, ty);
		}
	}
}
} // namespace

void raiseTile(int32_t x, int32_t y)
{
	changeTileHeights(x, y, 1);
}

void lowerTile(int32_t x, int32_t y)
{
	changeTileHeights(x, y, -1);
}
