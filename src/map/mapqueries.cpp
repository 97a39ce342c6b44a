// Surface heights, continents, fire and the explored-tiles file over the running tile grid.
#include "map/mapqueries.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/syncdebug.h"
#include "map/danger.h"
#include "map/mapgrid.h"
#include "map/pathfinding.h"
#include "map/visibility.h"
#include "src/objects/multiplaystate.h"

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
	int32_t h00, h10, h01, h11;
	if (tx + 1 < mapWidth && ty + 1 < mapHeight)
	{
		// All four corners on the map, as they are everywhere but the last row and column.
		const TERRAIN_TILE *row = &psMapTiles[size_t(tx) + size_t(ty) * size_t(mapWidth)];
		const TERRAIN_TILE *next = row + mapWidth;
		h00 = std::max(row[0].height, row[0].waterLevel);
		h10 = std::max(row[1].height, row[1].waterLevel);
		h01 = std::max(next[0].height, next[0].waterLevel);
		h11 = std::max(next[1].height, next[1].waterLevel);
	}
	else
	{
		h00 = cornerHeight(tx, ty), h10 = cornerHeight(tx + 1, ty);
		h01 = cornerHeight(tx, ty + 1), h11 = cornerHeight(tx + 1, ty + 1);
	}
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

namespace
{
// The bounds from the highest and lowest corners a box's points read. Inside a tile the surface is a blend of its
// corners; the rounding of the blend moves it by at most one, and not at all over level ground at or above zero.
void surfaceBounds(int32_t top, int32_t bottom, int32_t *lowest, int32_t *highest)
{
	const bool level = top == bottom && top >= 0;
	*lowest = level ? bottom : bottom - 1;
	*highest = level ? top : top + 1;
}
} // namespace

void mapSurfaceHeightBounds(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, int32_t *lowest, int32_t *highest)
{
	if (!psMapTiles)
	{
		*lowest = *highest = 0;
		return;
	}
	// The same clamping as map_Height, which reads the corners of the tile holding the point and the next ones.
	const auto tileOf = [](int32_t v, int32_t size)
	{ return std::min(std::max(v, 0), world_coord(size) - 1) >> TILE_SHIFT; };
	const int32_t tx0 = tileOf(minX, mapWidth), tx1 = tileOf(maxX, mapWidth) + 1;
	const int32_t ty0 = tileOf(minY, mapHeight), ty1 = tileOf(maxY, mapHeight) + 1;
	int32_t top = INT32_MIN, bottom = INT32_MAX;
	const int32_t lastX = std::min(tx1, mapWidth - 1), lastY = std::min(ty1, mapHeight - 1);
	if (lastX < tx1 || lastY < ty1)
	{
		top = bottom = 0; // corners past the edge, as cornerHeight gives them
	}
	for (int32_t y = ty0; y <= lastY; ++y)
	{
		const TERRAIN_TILE *row = &psMapTiles[size_t(y) * size_t(mapWidth)];
		for (int32_t x = tx0; x <= lastX; ++x)
		{
			const int32_t h = std::max(row[x].height, row[x].waterLevel);
			top = std::max(top, h);
			bottom = std::min(bottom, h);
		}
	}
	surfaceBounds(top, bottom, lowest, highest);
}

int32_t mapTileSquareLowestSurface(int32_t x, int32_t y)
{
	if (psMapTiles && x >= 0 && y >= 0 && x + 2 < mapWidth && y + 2 < mapHeight)
	{
		// The square's points read the corners of this tile and of the next ones along and down, all on the map: nine
		// corners, taken one by one, as a loop this short costs more in its counting than in its reading.
		const TERRAIN_TILE *corner = &psMapTiles[size_t(x) + size_t(y) * size_t(mapWidth)];
		const size_t row = size_t(mapWidth);
		int32_t top = std::max(corner[0].height, corner[0].waterLevel), bottom = top;
		const auto take = [&](size_t at)
		{
			const int32_t h = std::max(corner[at].height, corner[at].waterLevel);
			top = std::max(top, h);
			bottom = std::min(bottom, h);
		};
		take(1), take(2);
		take(row), take(row + 1), take(row + 2);
		take(2 * row), take(2 * row + 1), take(2 * row + 2);
		int32_t lowest = 0, highest = 0;
		surfaceBounds(top, bottom, &lowest, &highest);
		return lowest;
	}
	int32_t lowest = 0, highest = 0;
	mapSurfaceHeightBounds(world_coord(x), world_coord(y), world_coord(x + 1), world_coord(y + 1), &lowest, &highest);
	return lowest;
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

namespace
{
// The tiles that may be burning, by index in row order, for the tile array they were found on: each tick's
// extinguishing looks only at them, not at every tile of the map. An index whose tile no longer burns is dropped
// when met; a tile is set burning only through noteBurning's callers.
struct BurningList
{
	const TERRAIN_TILE *tiles = nullptr;
	int32_t width = 0, height = 0;
	std::vector<uint32_t> indices;
};
BurningList burningList;

// The list of the running tile array, looked for afresh when the array or its size is not the one it was made
// for (another map, a loaded game, the home base swapped with a mission's map and back).
std::vector<uint32_t> &burningIndices()
{
	if (burningList.tiles != psMapTiles.get() || burningList.width != mapWidth || burningList.height != mapHeight)
	{
		burningList.tiles = psMapTiles.get();
		burningList.width = mapWidth;
		burningList.height = mapHeight;
		burningList.indices.clear();
		const uint32_t count = psMapTiles ? uint32_t(mapWidth) * uint32_t(mapHeight) : 0;
		for (uint32_t i = 0; i < count; ++i)
		{
			if (psMapTiles[i].tileInfoBits & TILEINFO_BURNING)
			{
				burningList.indices.push_back(i);
			}
		}
	}
	return burningList.indices;
}

void noteBurning(int32_t x, int32_t y)
{
	std::vector<uint32_t> &indices = burningIndices();
	const uint32_t i = uint32_t(x) + uint32_t(y) * uint32_t(mapWidth);
	const auto at = std::lower_bound(indices.begin(), indices.end(), i);
	if (at == indices.end() || *at != i)
	{
		indices.insert(at, i);
	}
}
} // namespace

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
		noteBurning(tx, ty);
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

std::vector<BurningTile> burningTiles()
{
	std::vector<BurningTile> tiles;
	for (int32_t y = 0; y < mapHeight; ++y)
	{
		for (int32_t x = 0; x < mapWidth; ++x)
		{
			const TERRAIN_TILE &tile = psMapTiles[size_t(x) + size_t(y) * size_t(mapWidth)];
			if (tile.tileInfoBits & TILEINFO_BURNING)
			{
				tiles.push_back({x, y, tile.fireEndTime});
			}
		}
	}
	return tiles;
}

void restoreBurningTile(const BurningTile &burning)
{
	TERRAIN_TILE *tile = mapTile(burning.x, burning.y);
	if (tile == nullptr || burning.x < 0 || burning.y < 0 || burning.x >= mapWidth || burning.y >= mapHeight)
	{
		return;
	}
	tile->tileInfoBits |= TILEINFO_BURNING;
	tile->fireEndTime = burning.endTime;
	noteBurning(burning.x, burning.y);
}

void mapUpdate()
{
	uint16_t now = uint16_t(gameTime / 100);
	std::vector<uint32_t> &indices = burningIndices();
	size_t kept = 0;
	for (const uint32_t i : indices)
	{
		TERRAIN_TILE &tile = psMapTiles[i];
		if (!(tile.tileInfoBits & TILEINFO_BURNING))
		{
			continue;
		}
		if (tile.fireEndTime == now)
		{
			tile.tileInfoBits &= uint8_t(~TILEINFO_BURNING);
			syncLogLine(__func__, "Extinguished tile{%d, %d}", int32_t(i % uint32_t(mapWidth)),
			            int32_t(i / uint32_t(mapWidth)));
			continue;
		}
		indices[kept++] = i;
	}
	indices.resize(kept);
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
	physfsSetBuffer(file, 4096, __func__, __LINE__);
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

bool readVisibilityHeader(PHYSFS_Io *file, const char *fileName)
{
	char magic[4] = {};
	PHYSFS_uint32 version = 0;
	if (vxReadStream(file, magic, 4) != 4 || vxReadStream(file, &version, 4) != 4)
	{
		debug(LOG_ERROR, "readVisibilityData: error while reading header from file: %s", fileName);
		return false;
	}
	if (memcmp(magic, "visd", 4) != 0)
	{
		debug(LOG_ERROR,
		      "readVisibilityData: Weird file type found? Has header letters - '%c' '%c' '%c' '%c' (should be 'v' "
		      "'i' 's' 'd')",
		      magic[0], magic[1], magic[2], magic[3]);
		return false;
	}
	return true;
}

bool readVisibilityData(const char *fileName)
{
	PHYSFS_Io *file = openLoadFile(fileName, false);
	if (file == nullptr)
	{
		return true;
	}
	if (!readVisibilityHeader(file, fileName))
	{
		file->destroy(file);
		return false;
	}
	size_t count = size_t(mapWidth) * size_t(mapHeight);
	int planes = visibilityPlanes();
	uint64_t expected = uint64_t(count) * uint64_t(planes) + 8;
	PHYSFS_sint64 length = file->length(file);
	if (length < 0 || uint64_t(length) != expected)
	{
		ASSERT(false, "readVisibilityData: unexpected filesize; should be %u, but is %u", unsigned(expected),
		       unsigned(length));
		file->destroy(file);
		return false;
	}
	for (size_t i = 0; i < count; ++i)
	{
		psMapTiles[i].tileExploredBits = 0;
	}
	visExploredCleared();
	std::vector<uint8_t> plane(count);
	for (int k = 0; k < planes; ++k)
	{
		if (count > 0 && vxReadStream(file, plane.data(), count) != int64_t(count))
		{
			debug(LOG_ERROR, "readVisibilityData: could not read from %s; PHYSFS error: %s", fileName,
			      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
			file->destroy(file);
			return false;
		}
		for (size_t i = 0; i < count; ++i)
		{
			psMapTiles[i].tileExploredBits |= uint16_t(plane[i] << (8 * k));
		}
	}
	file->destroy(file);
	return true;
}

bool map_Intersect(int32_t *Cx, int32_t *Cy, int32_t *Vx, int32_t *Vy, int32_t *Sx, int32_t *Sy)
{
	const int64_t x = *Cx, y = *Cy, dx = *Vx, dy = *Vy;
	int64_t fx = x & (TILE_UNITS - 1), fy = y & (TILE_UNITS - 1);
	int32_t tileX = int32_t(x >> TILE_SHIFT), tileY = int32_t(y >> TILE_SHIFT);
	// A point on a tile's left (top) edge moving left (up) belongs to the tile before it.
	if (dx < 0 && fx == 0)
	{
		fx = TILE_UNITS;
		--tileX;
	}
	if (dy < 0 && fy == 0)
	{
		fy = TILE_UNITS;
		--tileY;
	}
	const int64_t left = int64_t(tileX) * TILE_UNITS, top = int64_t(tileY) * TILE_UNITS;
	*Cx = *Cy = *Vx = *Vy = -512;

	const int64_t leftY = dx != 0 ? y - fx * dy / dx : y - 512;
	const int64_t rightY = dx != 0 ? y + (TILE_UNITS - fx) * dy / dx : y - 512;
	const int64_t topX = dy != 0 ? x - fy * dx / dy : x - 512;
	const int64_t bottomX = dy != 0 ? x + (TILE_UNITS - fy) * dx / dy : x - 512;
	auto onEdge = [](int64_t v, int64_t from) { return v >= from && v <= from + TILE_UNITS; };
	auto put = [&](bool entry, int64_t px, int64_t py)
	{
		*(entry ? Cx : Vx) = int32_t(px);
		*(entry ? Cy : Vy) = int32_t(py);
	};
	if (onEdge(leftY, top))
	{
		put(dx >= 0, left, leftY);
	}
	if (onEdge(rightY, top))
	{
		put(dx < 0, left + TILE_UNITS, rightY);
	}
	if (onEdge(topX, left))
	{
		put(dy >= 0, topX, top);
	}
	if (onEdge(bottomX, left))
	{
		put(dy < 0, bottomX, top + TILE_UNITS);
	}
	// Each output is checked on its own, so a line that misses the tile reports every coordinate that left it.
	for (const bool in : {onEdge(*Cx, left), onEdge(*Cy, top), onEdge(*Vx, left), onEdge(*Vy, top)})
	{
		ASSERT(in, "map_Intersect(): tile Bounds %i %i, %i %i -> %i,%i,%i,%i", int(x), int(y), int(dx), int(dy), *Cx,
		       *Cy, *Vx, *Vy);
	}
	ASSERT(tileX >= 0 && tileY >= 0 && tileX < mapWidth && tileY < mapHeight,
	       "map_Intersect(): map Bounds %i %i, %i %i -> %i,%i,%i,%i", int(x), int(y), int(dx), int(dy), *Cx, *Cy, *Vx,
	       *Vy);

	const bool L = (leftY >> TILE_SHIFT) == tileY, R = (rightY >> TILE_SHIFT) == tileY;
	const bool T = (topX >> TILE_SHIFT) == tileX, B = (bottomX >> TILE_SHIFT) == tileX;
	auto inside = [&](int64_t sx, int64_t sy) { return (sx >> TILE_SHIFT) == tileX && (sy >> TILE_SHIFT) == tileY; };
	// Top-left to bottom-right diagonal.
	auto first = [&]()
	{
		if (dx == dy)
		{
			return false;
		}
		const int64_t s = (fy * dx - fx * dy) / (dx - dy);
		*Sx = int32_t(left + s);
		*Sy = int32_t(top + s);
		return inside(left + s, top + s);
	};
	// Top-right to bottom-left diagonal.
	auto second = [&]()
	{
		if (dx + dy == 0)
		{
			return false;
		}
		const int64_t sx = left + (fx * dy + (TILE_UNITS - fy) * dx) / (dx + dy);
		const int64_t sy = top + (fy * dx + (TILE_UNITS - fx) * dy) / (dx + dy);
		*Sx = int32_t(sx);
		*Sy = int32_t(sy);
		return inside(sx, sy);
	};
	if (L == T && R == B)
	{
		return first();
	}
	if (L == B && R == T)
	{
		return second();
	}
	return second() || first();
}

namespace
{
// A fraction num / den of a segment; valid when num >= 0 and den > 0.
struct Fraction
{
	int64_t num = 0, den = 0;
	bool valid() const { return num >= 0 && den > 0; }
	// a <= b, by cross-multiplication (products can pass 64 bits on tall, long segments).
	friend bool notAfter(const Fraction &a, const Fraction &b)
	{
		return __int128(a.num) * b.den <= __int128(b.num) * a.den;
	}
};
} // namespace

uint32_t mapLineIntersect(int32_t srcX, int32_t srcY, int32_t srcZ, int32_t dstX, int32_t dstY, int32_t dstZ,
                          uint32_t tMax)
{
	if (!psMapTiles)
	{
		return UINT32_MAX;
	}
	// Corners of a tile in the order top-left, top-right, bottom-right, bottom-left; triangle k (top, right, bottom,
	// left) runs from corner k to corner k + 1 and the centre.
	static const int32_t cornerX[4] = {0, TILE_UNITS, TILE_UNITS, 0}, cornerY[4] = {0, 0, TILE_UNITS, TILE_UNITS};
	static const int32_t stepX[4] = {0, 1, 0, -1}, stepY[4] = {-1, 0, 1, 0};
	int32_t tx = srcX >> TILE_SHIFT, ty = srcY >> TILE_SHIFT;
	const int32_t fx = srcX & (TILE_UNITS - 1), fy = srcY & (TILE_UNITS - 1);
	int k = fy <= fx ? (fy <= TILE_UNITS - fx ? 0 : 1) : (fy > TILE_UNITS - fx ? 2 : 3);
	Fraction lastExit{0, 1};
	// Each triangle along a straight line is visited once.
	const int64_t maxSteps = 8 * (int64_t(mapWidth) + mapHeight + 2);
	for (int64_t step = 0; step < maxSteps; ++step)
	{
		if (!tileOnMap(tx, ty))
		{
			return uint32_t(int64_t(tMax) * lastExit.num / lastExit.den);
		}
		const int64_t ox = int64_t(tx) * TILE_UNITS, oy = int64_t(ty) * TILE_UNITS;
		const int64_t sx = srcX - ox, sy = srcY - oy, ex = dstX - ox, ey = dstY - oy;
		// Each boundary as a function that is >= 0 inside the triangle.
		auto leave = [](int64_t gs, int64_t ge) { return Fraction{gs, gs - ge}; };
		auto d1 = [](int64_t lx, int64_t ly) { return lx - ly; };
		auto d2 = [](int64_t lx, int64_t ly) { return TILE_UNITS - lx - ly; };
		Fraction edge, firstHalf, secondHalf;
		switch (k)
		{
		case 0:
			edge = leave(sy, ey);
			firstHalf = leave(d1(sx, sy), d1(ex, ey));
			secondHalf = leave(d2(sx, sy), d2(ex, ey));
			break;
		case 1:
			edge = leave(TILE_UNITS - sx, TILE_UNITS - ex);
			firstHalf = leave(-d2(sx, sy), -d2(ex, ey));
			secondHalf = leave(d1(sx, sy), d1(ex, ey));
			break;
		case 2:
			edge = leave(TILE_UNITS - sy, TILE_UNITS - ey);
			firstHalf = leave(-d1(sx, sy), -d1(ex, ey));
			secondHalf = leave(-d2(sx, sy), -d2(ex, ey));
			break;
		default:
			edge = leave(sx, ex);
			firstHalf = leave(d2(sx, sy), d2(ex, ey));
			secondHalf = leave(-d1(sx, sy), -d1(ex, ey));
			break;
		}
		// The triangle's plane through its two corners and the centre; the normal's z is always 8192.
		const int32_t h00 = cornerHeight(tx, ty), h10 = cornerHeight(tx + 1, ty);
		const int32_t h11 = cornerHeight(tx + 1, ty + 1), h01 = cornerHeight(tx, ty + 1);
		const int32_t heights[4] = {h00, h10, h11, h01};
		const int64_t centre = (int64_t(h00) + h10 + h11 + h01) / 4;
		const int64_t x1 = cornerX[k], y1 = cornerY[k], z1 = heights[k];
		const int64_t ux = cornerX[(k + 1) % 4] - x1, uy = cornerY[(k + 1) % 4] - y1, uz = heights[(k + 1) % 4] - z1;
		const int64_t vx = TILE_UNITS / 2 - x1, vy = TILE_UNITS / 2 - y1, vz = centre - z1;
		const int64_t nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
		auto above = [&](int64_t lx, int64_t ly, int64_t z) { return nz * (z - z1) + nx * (lx - x1) + ny * (ly - y1); };
		const Fraction plane = leave(above(sx, sy, srcZ), above(ex, ey, dstZ));

		int best = -1;
		Fraction winner;
		const Fraction candidates[4] = {edge, firstHalf, secondHalf, plane};
		for (int c = 0; c < 4; ++c)
		{
			if (candidates[c].valid() && (best < 0 || notAfter(candidates[c], winner)))
			{
				best = c;
				winner = candidates[c];
			}
		}
		if (best < 0 || winner.num >= winner.den)
		{
			return UINT32_MAX;
		}
		switch (best)
		{
		case 3:
			return uint32_t(int64_t(tMax) * winner.num / winner.den);
		case 1:
			k = (k + 3) % 4;
			break;
		case 2:
			k = (k + 1) % 4;
			break;
		default:
			tx += stepX[k];
			ty += stepY[k];
			k = (k + 2) % 4;
			lastExit = winner;
			break;
		}
	}
	return UINT32_MAX;
}
