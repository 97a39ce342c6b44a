// The whole camera as saves store and restore it.
#pragma once

#include <cstdint>

// Position x, height, depth and the three rotation angles.
void setCameraState(int32_t px, int32_t py, int32_t pz, int32_t rx, int32_t ry, int32_t rz);
void getCameraState(int32_t &px, int32_t &py, int32_t &pz, int32_t &rx, int32_t &ry, int32_t &rz);
// Saves older than version 11 keep no usable view: the camera turns to -45 and rises to 1500.
void resetCameraDefaults();
