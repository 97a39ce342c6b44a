// The radar's tile colour table, filled from a tileset's ".radar" file when the tileset loads.
#include "src/texture/radarcolours.h"

#include "lib/framework/debug.h"

#include <array>

namespace
{
std::array<PIELIGHT, RADAR_TILE_COLOURS> tileColours{};
}

void setRadarTileColour(unsigned tileTexture, uint8_t r, uint8_t g, uint8_t b)
{
	ASSERT_OR_RETURN(, tileTexture < RADAR_TILE_COLOURS, "Tile texture %u out of range", tileTexture);
	PIELIGHT &colour = tileColours[tileTexture];
	colour.r = r;
	colour.g = g;
	colour.b = b;
	colour.a = 255;
}

PIELIGHT getRadarTileColour(unsigned tileTexture)
{
	if (tileTexture >= RADAR_TILE_COLOURS)
		return PIELIGHT{};
	return tileColours[tileTexture];
}
