// The radar's colour of each tile texture: every map tile is drawn on the radar in the colour of its texture.
#pragma once

#include "lib/ivis_opengl/pietypes.h"

#include <cstdint>

// One colour for every tile texture number a map tile can carry (its nine texture bits).
constexpr unsigned RADAR_TILE_COLOURS = 512;

// Stores (r, g, b, 255); numbers from 512 up are ignored.
void setRadarTileColour(unsigned tileTexture, uint8_t r, uint8_t g, uint8_t b);
PIELIGHT getRadarTileColour(unsigned tileTexture);
