// Questions asked of the tile grid: surface heights, tile height ranges, continents, burning tiles,
// and the saved-game file of explored tiles.
#pragma once

#include <cstdint>

int32_t map_Height(int32_t x, int32_t y);
void mapTileHeightRange(int32_t x, int32_t y, int32_t *maxOut, int32_t *minOut);
void mapFloodFillContinents();
void tileSetFire(int32_t x, int32_t y, uint32_t duration);
bool fireOnLocation(int32_t x, int32_t y);
// Each tick: fire expiry, then the danger-map pass.
void mapUpdate();
bool writeVisibilityData(const char *fileName);
bool readVisibilityData(const char *fileName);
