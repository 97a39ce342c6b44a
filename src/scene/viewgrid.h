// The grid of tiles drawn around the camera, as the simulation asks about it.
#pragma once

#include <cstdint>

// Whether a world position lies in the grid of tiles drawn around the camera.
bool worldPosInViewGrid(int32_t x, int32_t y);
