// The running tile grid as the object code sees it: size, tiles, heights and blocking bits.
#pragma once

#include <cstdint>
#include <vector>

struct BASE_OBJECT;

constexpr int TILE_SHIFT = 7;
constexpr int TILE_UNITS = 1 << TILE_SHIFT;

enum TYPE_OF_TERRAIN
{
	TER_WATER = 7,
	TER_CLIFFFACE = 8,
	TER_MAX = 12
};

struct MAPTILE
{
	int32_t height = 0;         // corner height, world units
	BASE_OBJECT *psObject = nullptr;
	uint16_t texture = 0;       // low 9 bits the tile number
	uint8_t tileInfoBits = 0;
	uint8_t terrainType = 0;    // terrain type of the tile
};

constexpr uint8_t AUXBITS_BLOCKING_LIFT = 0x01;
constexpr uint8_t AUXBITS_BLOCKING_OTHER = 0x02;

extern int32_t mapWidth, mapHeight;
extern std::vector<MAPTILE> psMapTiles;
extern std::vector<uint8_t> auxBlockingMap; // first auxiliary blocking map, one byte per tile
extern int currentTileset;

// Makes an empty flat grid; a size of 0 leaves no map loaded.
void mapGridCreate(int32_t width, int32_t height);
bool tileOnMap(int32_t x, int32_t y);
MAPTILE *mapTile(int32_t x, int32_t y);
int32_t map_Height(int32_t x, int32_t y);
