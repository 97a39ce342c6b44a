// The radar's colour of each tile texture: every map tile is drawn on the radar in the colour of its texture.
#pragma once

#include "lib/ivis_opengl/pietypes.h"

#include <cstdint>

constexpr unsigned RADAR_TILE_COLOURS = 256;

// Stores (r, g, b, 255); numbers from 256 up are ignored.
void setRadarTileColour(unsigned tileTexture, uint8_t r, uint8_t g, uint8_t b);
PIELIGHT getRadarTileColour(unsigned tileTexture);
