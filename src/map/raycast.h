// Walking the tiles a straight ground line crosses, and the steepest terrain rise seen along a direction.
#pragma once

#include "objects/baseobject.h"

#include <cstdint>

// Called with a point inside each tile in turn and its distance from the start; false stops the walk.
using RayCallback = bool (*)(Vector2i point, int32_t distance, void *data);

void rayCast(Vector2i src, Vector2i dst, RayCallback callback, void *data);
// The largest elevation angle (16-bit units) from the ground at (x, y) to the terrain along the direction.
void rayTerrainPitch(int32_t x, int32_t y, uint16_t direction, uint16_t *pitchOut);
