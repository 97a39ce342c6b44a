// Questions asked of the tile grid: surface heights, tile height ranges, continents, burning tiles,
// and the saved-game file of explored tiles.
#pragma once

#include <cstdint>
#include <vector>

struct PHYSFS_File;
struct PHYSFS_Io;

int32_t map_Height(int32_t x, int32_t y);
// Bounds of map_Height over every point of the box (world coordinates, inclusive), from the tile corners.
void mapSurfaceHeightBounds(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, int32_t *lowest, int32_t *highest);
// The lower bound mapSurfaceHeightBounds gives over the closed square of tile (x, y), its edges and corners included.
int32_t mapTileSquareLowestSurface(int32_t x, int32_t y);
void mapTileHeightRange(int32_t x, int32_t y, int32_t *maxOut, int32_t *minOut);
// One step of a line walk through the tile holding (*Cx, *Cy) along direction (*Vx, *Vy): the entry point goes to
// (Cx, Cy), the exit point to (Vx, Vy) (-512 where there is none). True when the line crosses one of the tile's
// diagonals inside the tile, that crossing then in (Sx, Sy).
bool map_Intersect(int32_t *Cx, int32_t *Cy, int32_t *Vx, int32_t *Vy, int32_t *Sx, int32_t *Sy);
// Where the segment from (src, srcZ) to (dst, dstZ) first meets the surface, as a part of tMax; UINT32_MAX for none.
uint32_t mapLineIntersect(int32_t srcX, int32_t srcY, int32_t srcZ, int32_t dstX, int32_t dstY, int32_t dstZ,
                          uint32_t tMax);
void mapFloodFillContinents();
void tileSetFire(int32_t x, int32_t y, uint32_t duration);
bool fireOnLocation(int32_t x, int32_t y);
struct BurningTile
{
	int32_t x, y;     // tile coordinates
	uint16_t endTime; // game time / 100 at which the fire goes out
};
// The burning tiles in row order, and a tile set burning until its end time again (a tile off the map is skipped):
// what a save keeps of the fires.
std::vector<BurningTile> burningTiles();
void restoreBurningTile(const BurningTile &tile);
// Each tick: fire expiry, then the danger-map pass.
void mapUpdate();
bool writeVisibilityData(const char *fileName);
bool readVisibilityData(const char *fileName);
// Reads and checks the eight-byte header of an explored-tiles file; logs and returns false when it is not one.
bool readVisibilityHeader(PHYSFS_Io *file, const char *fileName);
