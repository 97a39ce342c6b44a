// The displayed light level of every tile.
#pragma once

#include <cstdint>

#include "src/map/visibility.h" // the reveal-all switch and what the selected player sees

// Sets every tile's displayed level at once from its illumination and what the selected player knows.
void avResetTileLevels();
// Moves every displayed level towards full light in sight, half light out of it; once per drawn frame.
void avStepTileLevels();
struct BASE_OBJECT;
// base scaled by how visible the object is, at least an eighth of base.
unsigned objectLightLevel(const BASE_OBJECT *psObj, unsigned base);
// Stage one shutdown: the levels live in the map's tiles, so there is nothing to free.
bool shutdownTileLevels();
