// Tile grid storage and height look-ups.
#include "map/mapgrid.h"

#include <algorithm>

int32_t mapWidth = 0, mapHeight = 0;
std::vector<MAPTILE> psMapTiles;
std::vector<uint8_t> auxBlockingMap;
int currentTileset = 0;

void mapGridCreate(int32_t width, int32_t height)
{
	mapWidth = std::max(width, 0);
	mapHeight = std::max(height, 0);
	psMapTiles.assign(size_t(mapWidth) * size_t(mapHeight), MAPTILE{});
	auxBlockingMap.assign(psMapTiles.size(), 0);
}

bool tileOnMap(int32_t x, int32_t y)
{
	return x >= 0 && y >= 0 && x < mapWidth && y < mapHeight;
}

MAPTILE *mapTile(int32_t x, int32_t y)
{
	if (mapWidth == 0 || mapHeight == 0)
	{
		return nullptr;
	}
	x = std::clamp(x, 0, mapWidth - 1);
	y = std::clamp(y, 0, mapHeight - 1);
	return &psMapTiles[size_t(y) * size_t(mapWidth) + size_t(x)];
}

// Height at a world position, interpolated between the corners of its tile.
int32_t map_Height(int32_t x, int32_t y)
{
	if (mapWidth == 0 || mapHeight == 0)
	{
		return 0;
	}
	x = std::clamp(x, 0, mapWidth * TILE_UNITS - 1);
	y = std::clamp(y, 0, mapHeight * TILE_UNITS - 1);
	int32_t tx = x >> TILE_SHIFT, ty = y >> TILE_SHIFT;
	int32_t fx = x & (TILE_UNITS - 1), fy = y & (TILE_UNITS - 1);
	auto h = [](int32_t cx, int32_t cy) { return mapTile(cx, cy)->height; };
	int32_t top = h(tx, ty) * (TILE_UNITS - fx) + h(tx + 1, ty) * fx;
	int32_t bottom = h(tx, ty + 1) * (TILE_UNITS - fx) + h(tx + 1, ty + 1) * fx;
	return (top * (TILE_UNITS - fy) + bottom * fy) / (TILE_UNITS * TILE_UNITS);
}
