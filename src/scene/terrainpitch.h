// The camera's view of the ground's rise along a heading.
#pragma once

#include <cstdint>

// The largest elevation angle (16-bit units) from the ground at (x, y) to the terrain along the direction.
void rayTerrainPitch(int32_t x, int32_t y, uint16_t direction, uint16_t *pitchOut);
