// The blueprint that follows the pointer while a structure (or feature) is placed: snapped to tiles and quarter
// turns, tested every frame, and reported once the player confirms it; and the debug tile-height tools.
#pragma once

#include <cstdint>

#include "src/objects/baseobject.h"

struct BASE_STATS;

enum PlacementState
{
	BUILD3D_IDLE = 0,
	BUILD3D_BLOCKED = 1,
	BUILD3D_FINISHED = 2,
	BUILD3D_PLACEABLE = 3,
};

using PlacementCallback = void (*)(int32_t tileX, int32_t tileY, void *userData);

struct PlacementDetails
{
	BASE_STATS *stats = nullptr;
	int32_t width = 1, breadth = 1; // footprint in tiles, unturned
	int32_t x = 0, y = 0;           // top-left footprint tile
	PlacementCallback callback = nullptr;
	void *userData = nullptr;
};

struct BuildSite
{
	int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // inclusive tiles
};

extern PlacementState placementState;
extern PlacementDetails placementDetails;
extern BuildSite buildSite;
extern uint16_t blueprintRotation;
// A placement confirmed with Ctrl or Shift held keeps the mode until the modifier is released.
extern bool keepPlacementMode;
extern int brushSize;

void init3DBuilding(BASE_STATS *stats, PlacementCallback callback, void *userData);
void updatePlacement();
// True once after a confirmed single placement; the footprint centre in world units.
bool placementFinished(Vector2i &worldPos);
// True once after a confirmed line; its first and last positions in world units.
bool lineBuildFinished(Vector2i &firstPos, Vector2i &lastPos);
void cancelPlacement();
bool isPlacementActive();
uint16_t getBlueprintDirection();
void rotateBlueprint(int delta);
void initPlacementModule();
// Whether the placed stats can be built as a line by the selected player.
bool canLineBuild();
void raiseTile(int32_t x, int32_t y);
void lowerTile(int32_t x, int32_t y);
