// Surface heights, continents, fire and the explored-tiles file over the running tile grid.
#include "map/mapqueries.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/syncdebug.h"
#include "map/danger.h"
#include "map/mapgrid.h"
#include "map/pathfinding.h"
#include "multiplay/multiplay.h"

#include <physfs.h>

#include <algorithm>
#include <cstring>
#include <vector>

// Surface height of a corner: water shows its surface, not its bed; off the map 0.
static int32_t cornerHeight(int32_t x, int32_t y)
{
	if (!tileOnMap(x, y))
	{
		return 0;
	}
	const TERRAIN_TILE *tile = &psMapTiles[size_t(x) + size_t(y) * size_t(mapWidth)];
	return std::max(tile->height, tile->waterLevel);
}

int32_t map_Height(int32_t x, int32_t y)
{
	if (!psMapTiles)
	{
		return 0;
	}
	ASSERT(x >= -TILE_UNITS, "map_Height: x value is too small (%d,%d) in %dx%d", map_coord(x), map_coord(y), mapWidth,
	       mapHeight);
	ASSERT(y >= -TILE_UNITS, "map_Height: y value is too small (%d,%d) in %dx%d", map_coord(x), map_coord(y), mapWidth,
	       mapHeight);
	x = std::max(x, 0);
	y = std::max(y, 0);
	ASSERT(x < world_coord(mapWidth) + TILE_UNITS, "map_Height: x value is too big (%d,%d) in %dx%d", map_coord(x),
	       map_coord(y), mapWidth, mapHeight);
	ASSERT(y < world_coord(mapHeight) + TILE_UNITS, "map_Height: y value is too big (%d,%d) in %dx%d", map_coord(x),
	       map_coord(y), mapWidth, mapHeight);
	x = std::min(x, world_coord(mapWidth) - 1);
	y = std::min(y, world_coord(mapHeight) - 1);

	int32_t tx = x >> TILE_SHIFT, ty = y >> TILE_SHIFT;
	int32_t fx = x & (TILE_UNITS - 1), fy = y & (TILE_UNITS - 1);
	int32_t h00 = cornerHeight(tx, ty), h10 = cornerHeight(tx + 1, ty);
	int32_t h01 = cornerHeight(tx, ty + 1), h11 = cornerHeight(tx + 1, ty + 1);
	int32_t total = h00 + h10 + h01 + h11;
	int32_t u, a, b, t;
	if (fx < fy)
	{
		if (fx + fy >= TILE_UNITS)
		{
			u = TILE_UNITS - fx, a = h11, b = h01, t = TILE_UNITS - fy; // bottom
		}
		else
		{
			u = TILE_UNITS - fy, a = h01, b = h00, t = fx; // left
		}
	}
	else if (fx + fy > TILE_UNITS)
	{
		u = fy, a = h10, b = h11, t = TILE_UNITS - fx; // right
	}
	else
	{
		u = fx, a = h00, b = h10, t = fy; // top
	}
	ASSERT(t <= TILE_UNITS / 2, "towardsCenter is too high");
	return (u * b + (TILE_UNITS - u) * a + 2 * t * (total / 4 - (a + b) / 2) + TILE_UNITS / 2) / TILE_UNITS;
}

void mapTileHeightRange(int32_t x, int32_t y, int32_t *maxOut, int32_t *minOut)
{
	int32_t hi = INT32_MIN, lo = INT32_MAX;
	for (int32_t dy = 0; dy < 2; ++dy)
	{
		for (int32_t dx = 0; dx < 2; ++dx)
		{
			int32_t h = tileOnMap(x + dx, y + dy) ? mapTile(x + dx, y + dy)->height : 0;
			hi = std::max(hi, h);
			lo = std::min(lo, h);
		}
	}
	*maxOut = hi;
	*minOut = lo;
}

static void continentFill(int32_t x0, int32_t y0, uint16_t number, uint8_t mask, bool hover)
{
	static const int dirs[8][2] = {{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}};
	auto field = [hover](TERRAIN_TILE &t) -> uint16_t & { return hover ? t.hoverContinent : t.limitedContinent; };
	std::vector<std::pair<int32_t, int32_t>> stack;
	field(psMapTiles[size_t(x0) + size_t(y0) * size_t(mapWidth)]) = number;
	stack.emplace_back(x0, y0);
	while (!stack.empty())
	{
		auto [x, y] = stack.back();
		stack.pop_back();
		for (const auto &d : dirs)
		{
			int32_t nx = x + d[0], ny = y + d[1];
			if (nx < 1 || ny < 1 || nx > mapWidth - 2 || ny > mapHeight - 2)
			{
				continue;
			}
			size_t i = size_t(nx) + size_t(ny) * size_t(mapWidth);
			if ((blockMaps[0][i] & mask) != 0 || field(psMapTiles[i]) != 0)
			{
				continue;
			}
			field(psMapTiles[i]) = number;
			stack.emplace_back(nx, ny);
		}
	}
}

void mapFloodFillContinents()
{
	if (!psMapTiles || !blockMaps[0])
	{
		return;
	}
	size_t count = size_t(mapWidth) * size_t(mapHeight);
	for (size_t i = 0; i < count; ++i)
	{
		psMapTiles[i].limitedContinent = 0;
		psMapTiles[i].hoverContinent = 0;
	}
	uint16_t limited = 0, hover = 0;
	for (int32_t y = 1; y <= mapHeight - 3; ++y)
	{
		for (int32_t x = 1; x <= mapWidth - 3; ++x)
		{
			TERRAIN_TILE &tile = psMapTiles[size_t(x) + size_t(y) * size_t(mapWidth)];
			if (tile.limitedContinent == 0 && !fpathIsTileBlocking(x, y, PROPULSION_TYPE_WHEELED))
			{
				continentFill(x, y, ++limited, BLOCKMAP_CLIFF | BLOCKMAP_WATER, false);
			}
			else if (tile.limitedContinent == 0 && !fpathIsTileBlocking(x, y, PROPULSION_TYPE_PROPELLOR))
			{
				continentFill(x, y, ++limited, BLOCKMAP_CLIFF | BLOCKMAP_LAND, false);
			}
			if (tile.hoverContinent == 0 && !fpathIsTileBlocking(x, y, PROPULSION_TYPE_HOVER))
			{
				continentFill(x, y, ++hover, BLOCKMAP_CLIFF, true);
			}
		}
	}
	debug(LOG_MAP, "Found %d limited and %d hover continents", limited, hover);
}

void tileSetFire(int32_t x, int32_t y, uint32_t duration)
{
	uint16_t now = uint16_t(gameTime / 100);
	uint16_t end = uint16_t((gameTime + duration) / 100);
	if (end == now)
	{
		return;
	}
	int32_t tx = map_coord(x), ty = map_coord(y);
	TERRAIN_TILE *tile = mapTile(tx, ty);
	if (tile == nullptr)
	{
		return;
	}
	if (!(tile->tileInfoBits & TILEINFO_BURNING) || uint16_t(end - now) >= uint16_t(tile->fireEndTime - now))
	{
		tile->tileInfoBits |= TILEINFO_BURNING;
		tile->fireEndTime = end;
		syncLogLine(__func__, "Fire tile{%d, %d} dur%u end%d", tx, ty, duration, end);
	}
}

bool fireOnLocation(int32_t x, int32_t y)
{
	const TERRAIN_TILE *tile = mapTile(map_coord(x), map_coord(y));
	if (tile == nullptr)
	{
		ASSERT(false, "Checking fire on tile outside the map (%d, %d)", x, y);
		return false;
	}
	return (tile->tileInfoBits & TILEINFO_BURNING) != 0;
}

void mapUpdate()
{
	uint16_t now = uint16_t(gameTime / 100);
	for (int32_t y = 0; y < mapHeight; ++y)
	{
		for (int32_t x = 0; x < mapWidth; ++x)
		{
			TERRAIN_TILE &tile = psMapTiles[size_t(x) + size_t(y) * size_t(mapWidth)];
			if ((tile.tileInfoBits & TILEINFO_BURNING) && tile.fireEndTime == now)
			{
				tile.tileInfoBits &= uint8_t(~TILEINFO_BURNING);
				syncLogLine(__func__, "Extinguished tile{%d, %d}", x, y);
			}
		}
	}
	dangerMapUpdate();
}

static int visibilityPlanes()
{
	return (int(game.maxPlayers) + 7) / 8;
}

bool writeVisibilityData(const char *fileName)
{
	PHYSFS_File *file = openSaveFile(fileName);
	if (file == nullptr)
	{
		return false;
	}
	if (PHYSFS_setBuffer(file, 4096) == 0)
	{
		PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
		PHYSFS_setBuffer(file, 0);
		if (code != PHYSFS_ERR_OK && code != PHYSFS_ERR_UNSUPPORTED)
		{
			debug(LOG_ERROR, "PHYSFS_setBuffer failed with error code: %d", int(code));
		}
	}
	if (PHYSFS_writeBytes(file, "visd", 4) != 4 || PHYSFS_writeUBE32(file, 39) == 0)
	{
		debug(LOG_ERROR, "writeVisibilityData: could not write header to %s; PHYSFS error: %s", fileName,
		      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
		PHYSFS_close(file);
		return false;
	}
	size_t count = size_t(mapWidth) * size_t(mapHeight);
	std::vector<uint8_t> plane(count);
	for (int k = 0; k < visibilityPlanes(); ++k)
	{
		for (size_t i = 0; i < count; ++i)
		{
			plane[i] = uint8_t(psMapTiles[i].tileExploredBits >> (8 * k));
		}
		if (count > 0 && PHYSFS_writeBytes(file, plane.data(), count) != PHYSFS_sint64(count))
		{
			debug(LOG_ERROR, "writeVisibilityData: could not write to %s; PHYSFS error: %s", fileName,
			      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
			PHYSFS_close(file);
			return false;
		}
	}
	return PHYSFS_close(file) != 0;
}

bool readVisibilityData(const char *fileName)
{
	PHYSFS_File *file = openLoadFile(fileName, false);
	if (file == nullptr)
	{
		return true;
	}
	char magic[4] = {};
	PHYSFS_uint32 version = 0;
	if (PHYSFS_readBytes(file, magic, 4) != 4 || PHYSFS_readUBE32(file, &version) == 0)
	{
		debug(LOG_ERROR, "readVisibilityData: error while reading header from file: %s", fileName);
		PHYSFS_close(file);
		return false;
	}
	if (memcmp(magic, "visd", 4) != 0)
	{
		debug(LOG_ERROR,
		      "readVisibilityData: Weird file type found? Has header letters - '%c' '%c' '%c' '%c' (should be 'v' "
		      "'i' 's' 'd')",
		      magic[0], magic[1], magic[2], magic[3]);
		PHYSFS_close(file);
		return false;
	}
	size_t count = size_t(mapWidth) * size_t(mapHeight);
	int planes = visibilityPlanes();
	uint64_t expected = uint64_t(count) * uint64_t(planes) + 8;
	PHYSFS_sint64 length = PHYSFS_fileLength(file);
	if (length < 0 || uint64_t(length) != expected)
	{
		ASSERT(false, "readVisibilityData: unexpected filesize; should be %u, but is %u", unsigned(expected),
		       unsigned(length));
		PHYSFS_close(file);
		return false;
	}
	for (size_t i = 0; i < count; ++i)
	{
		psMapTiles[i].tileExploredBits = 0;
	}
	std::vector<uint8_t> plane(count);
	for (int k = 0; k < planes; ++k)
	{
		if (count > 0 && PHYSFS_readBytes(file, plane.data(), count) != PHYSFS_sint64(count))
		{
			debug(LOG_ERROR, "readVisibilityData: could not read from %s; PHYSFS error: %s", fileName,
			      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
			PHYSFS_close(file);
			return false;
		}
		for (size_t i = 0; i < count; ++i)
		{
			psMapTiles[i].tileExploredBits |= uint16_t(plane[i] << (8 * k));
		}
	}
	PHYSFS_close(file);
	return true;
}
