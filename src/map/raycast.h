// Walking the tiles a straight ground line crosses.
#pragma once

#include "objects/baseobject.h"

#include <cstdint>

// Called with a point inside each tile in turn and its distance from the start; false stops the walk.
using RayCallback = bool (*)(Vector2i point, int32_t distance, void *data);
// The same without the distance, for a walk that needs only the tiles (it saves a square root a tile).
using RayTileCallback = bool (*)(Vector2i point, void *data);

void rayCast(Vector2i src, Vector2i dst, RayCallback callback, void *data);
void rayCast(Vector2i src, Vector2i dst, RayTileCallback callback, void *data);
// Only the tile of each point, for a walk that looks at nothing else: the same tiles in the same order.
using RayTilesCallback = bool (*)(int32_t tx, int32_t ty, void *data);
void rayCastTiles(Vector2i src, Vector2i dst, RayTilesCallback callback, void *data);
