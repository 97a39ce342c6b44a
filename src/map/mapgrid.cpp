// Loading a map into the running tile grid, its export for saved games, and releasing it.
#include "map/mapgrid.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/pielighting.h"
#include "lib/vxmap/mapdata.h"
#include "lib/vxmap/terraintypes.h"
#include "map/danger.h"
#include "map/gateway.h"
#include "map/groundtypes.h"
#include "map/maplibraryio.h"
#include "map/mapqueries.h"
#include "map/visibility.h"
#include "objects/gamerandom.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>
#include "objects/viewnotify.h"

// Holds the running map as one row-major tile array, with block and aux maps of the same size
// indexed by x + y * mapWidth. A load allocates the tiles, copies textures and heights, adds
// gateways, derives water levels, sinks the riverbed and then builds the maps and continents; a
// save reads the tiles back with the riverbed taken out again. Terrain types are looked up in
// tileTerrainTypes by texture number, so that table must be filled before a load for water and
// cliffs to be found. mapReleaseAll must run before the next load.
std::unique_ptr<TERRAIN_TILE[]> psMapTiles;
std::atomic<uint64_t> tileHeightWrites{0};
int32_t mapWidth = 0, mapHeight = 0;
int32_t scrollMinX = 0, scrollMinY = 0, scrollMaxX = 0, scrollMaxY = 0;
char *tilesetDir = nullptr;
int mapTileset = TILESET_ARIZONA;
uint8_t tileTerrainTypes[TILE_TYPE_COUNT] = {};
bool useTerrainOverrides = false;
bool builtInMap = false;
std::unique_ptr<uint8_t[]> blockMaps[BLOCK_MAP_COUNT];
std::unique_ptr<uint8_t[]> auxMaps[AUX_MAP_COUNT];

// The index of a name is its MAP_TILESET value, as mapTilesetDirToTileset returns it, so the order
// must follow that enum.
static const char *const tilesetDirs[] = {"texpages/tertilesc1hw", "texpages/tertilesc2hw", "texpages/tertilesc3hw"};

TERRAIN_TILE *mapTileClamped(int32_t x, int32_t y)
{
	// The sizes are tested as well as the array: with a width of 0 the clamp below would end at
	// column -1.
	if (!psMapTiles || mapWidth <= 0 || mapHeight <= 0)
	{
		return nullptr;
	}
	ASSERT(x >= -1, "mapTile: x value is too small (%d,%d) in %dx%d", x, y, mapWidth, mapHeight);
	ASSERT(y >= -1, "mapTile: y value is too small (%d,%d) in %dx%d", x, y, mapWidth, mapHeight);
	// On a map 64 tiles wide, x = -1 becomes column 0 and x = 64 becomes column 63.
	x = std::max(x, 0);
	y = std::max(y, 0);
	ASSERT(x < mapWidth + 1, "mapTile: x value is too big (%d,%d) in %dx%d", x, y, mapWidth, mapHeight);
	ASSERT(y < mapHeight + 1, "mapTile: y value is too big (%d,%d) in %dx%d", x, y, mapWidth, mapHeight);
	x = std::min(x, mapWidth - 1);
	y = std::min(y, mapHeight - 1);
	return &psMapTiles[size_t(x) + size_t(y) * size_t(mapWidth)];
}

uint8_t terrainType(const TERRAIN_TILE *tile)
{
	// The mask drops the flip and rotation bits but still leaves 0 to 511, more than the 255
	// entries of the table.
	unsigned number = tile->texture & TILE_NUMBER_MASK;
	return number < TILE_TYPE_COUNT ? tileTerrainTypes[number] : 0;
}

void setTileHeight(int32_t x, int32_t y, int32_t height)
{
	ASSERT_OR_RETURN(, x >= 0 && x < mapWidth, "x coordinate %d bigger than map width %u", x, unsigned(mapWidth));
	ASSERT_OR_RETURN(, y >= 0 && y < mapHeight, "y coordinate %d bigger than map height %u", y, unsigned(mapHeight));
	TERRAIN_TILE &tile = psMapTiles[size_t(x) + size_t(y) * size_t(mapWidth)];
	tile.height = height;
	// A water tile keeps its surface when its bed moves. On other ground a height of 100 gives a
	// level of 58.
	if (terrainType(&tile) != TER_WATER)
	{
		tile.waterLevel = height - 42;
	}
}

uint8_t auxTile(int32_t x, int32_t y, int player)
{
	if (player < 0 || player >= AUX_MAP_COUNT)
	{
		debug(LOG_ERROR, "invalid player: %d", player);
		ASSERT(false, "player >= 0 && player < MAX_PLAYERS + AUX_MAX");
		return 0xff;
	}
	if (!auxMaps[player] || !tileOnMap(x, y))
	{
		// All bits set, so a tile off the map or a map not yet allocated reads as blocked for
		// every move type.
		return 0xff;
	}
	return auxMaps[player][size_t(x) + size_t(y) * size_t(mapWidth)];
}

// SIZE_MAX stands for no tile. Testing blockMaps[0] covers the aux maps too, because afterMapLoad
// allocates both sets together and mapReleaseAll frees them together.
static size_t tileIndexOrNone(int32_t x, int32_t y)
{
	return tileOnMap(x, y) && blockMaps[0] ? size_t(x) + size_t(y) * size_t(mapWidth) : SIZE_MAX;
}

void auxSetBlocking(int32_t x, int32_t y, uint8_t bits)
{
	size_t i = tileIndexOrNone(x, y);
	if (i != SIZE_MAX)
	{
		blockMaps[0][i] |= bits;
	}
}

void auxClearBlocking(int32_t x, int32_t y, uint8_t bits)
{
	size_t i = tileIndexOrNone(x, y);
	if (i != SIZE_MAX)
	{
		blockMaps[0][i] &= uint8_t(~bits);
	}
}

void auxSetAll(int32_t x, int32_t y, uint8_t bits)
{
	size_t i = tileIndexOrNone(x, y);
	for (int m = 0; i != SIZE_MAX && m < AUX_MAP_COUNT; ++m)
	{
		auxMaps[m][i] |= bits;
	}
}

void auxClearAll(int32_t x, int32_t y, uint8_t bits)
{
	size_t i = tileIndexOrNone(x, y);
	for (int m = 0; i != SIZE_MAX && m < AUX_MAP_COUNT; ++m)
	{
		auxMaps[m][i] &= uint8_t(~bits);
	}
}

static bool allocateTiles(int32_t width, int32_t height)
{
	// Negative sizes become 0 before the cast, which would otherwise turn them into a huge count.
	// The trailing () below zeroes the plain fields of each tile.
	size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
	psMapTiles.reset(new (std::nothrow) TERRAIN_TILE[count]());
	if (!psMapTiles)
	{
		debug(LOG_FATAL, "Out of memory");
		ASSERT(false, "psMapTiles != nullptr");
		mapWidth = mapHeight = 0;
		return false;
	}
	mapWidth = width;
	mapHeight = height;
	visTileArrayInstalled();
	return true;
}

static int mapTilesetDirToTileset()
{
	if (tilesetDir == nullptr)
	{
		// A heap copy, because mapReleaseAll hands tilesetDir to free().
		tilesetDir = strdup(tilesetDirs[0]);
	}
	for (int i = 0; i < 3; ++i)
	{
		if (strcmp(tilesetDir, tilesetDirs[i]) == 0)
		{
			return i;
		}
	}
	debug(LOG_ERROR, "unsupported tileset: %s", tilesetDir);
	debug(LOG_POPUP,
	      "This is a UNSUPPORTED map with a custom tileset.\nDefaulting to tertilesc1hw -- map may look strange!");
	return TILESET_ARIZONA;
}

// Tests the four tiles that meet at the top left corner of tile (x, y). A map must be loaded,
// since the tile pointers are used unchecked.
static bool allTilesWater(int32_t x, int32_t y)
{
	return terrainType(mapTile(x - 1, y - 1)) == TER_WATER && terrainType(mapTile(x, y - 1)) == TER_WATER &&
	       terrainType(mapTile(x - 1, y)) == TER_WATER && terrainType(mapTile(x, y)) == TER_WATER;
}

void generateRiverbed()
{
	if (mapWidth < 1 || mapHeight < 1)
	{
		debug(LOG_ERROR, "Invalid map width or height (%d x %d)", mapWidth, mapHeight);
		ASSERT(false, "mapWidth > 0 && mapHeight > 0");
		return;
	}
	// A fixed seed, with draws made in row order, gives the same bed for the same map on every
	// run.
	MersenneTwister mt(12345);
	const int32_t w = mapWidth, h = mapHeight;
	std::vector<int> corner(size_t(w) * size_t(h), 0);
	auto at = [&](int32_t x, int32_t y) -> int & { return corner[size_t(x) + size_t(y) * size_t(w)]; };
	int count = 0;
	for (int32_t y = 1; y < h; ++y)
	{
		for (int32_t x = 1; x < w; ++x)
		{
			if (allTilesWater(x, y))
			{
				// Corners wholly in water start at 100 and the others stay at 0, so the smoothing
				// below lets low values creep in from the shore.
				at(x, y) = 100;
				++count;
			}
		}
	}
	debug(LOG_TERRAIN, "Generating riverbed for %d water tiles.", count);
	if (count == 0)
	{
		return;
	}
	int max = 1;
	for (int pass = 1; pass <= 20; ++pass)
	{
		max = 1;
		for (int32_t y = 1; y <= h - 3; ++y)
		{
			for (int32_t x = 1; x <= w - 3; ++x)
			{
				if (at(x, y) > 0)
				{
					// Averaged in place: the upper and left neighbours already hold this pass's
					// values. Corners at 0 are skipped and stay shore.
					at(x, y) = (at(x, y - 1) + at(x - 1, y) + at(x, y + 1) + at(x + 1, y)) / 4;
					max = std::max(max, at(x, y));
				}
			}
		}
		debug(LOG_TERRAIN, "%d%% completed after %d iterations", (100 - max) * 10, pass);
		// max is the highest value of this pass. On a map under 4 tiles wide or high nothing is
		// smoothed, max stays 1 and the first pass ends the loop.
		if (max <= 90)
		{
			break;
		}
	}
	for (int32_t y = 0; y < h; ++y)
	{
		for (int32_t x = 0; x < w; ++x)
		{
			// Corners the smoothing did not reach may still hold 100; cutting them to max keeps
			// max - at(x, y) from going negative below.
			at(x, y) = std::clamp(at(x, y), 1, max);
		}
	}
	for (int32_t y = 1; y < h; ++y)
	{
		for (int32_t x = 1; x < w; ++x)
		{
			if (allTilesWater(x, y))
			{
				int r = int(mt.u32() % uint32_t(max / 6 + 1));
				// Corners far from the shore sink most. With max 90, a value of 30 and r = 5, 55 *
				// 401 / 90 is 245, so the tile drops by 255; a value of 90 with r = 0 drops by
				// 500. The drop is at least 104, which puts the bed below a water level 42 under
				// the old ground.
				mapTile(x, y)->height += ((max - at(x, y) - r) * 401 / max) - 500;
			}
		}
	}
}

// Block and aux maps, scroll limits; the last steps of every load.
static void afterMapLoad()
{
	scrollMinX = scrollMinY = 0;
	scrollMaxX = mapWidth;
	scrollMaxY = mapHeight;
	if (mapWidth < 0 || mapHeight < 0)
	{
		debug(LOG_ERROR, "Invalid mapWidth or mapHeight (%d x %d)", mapWidth, mapHeight);
		ASSERT(false, "mapWidth >= 0 && mapHeight >= 0");
		return;
	}
	size_t count = size_t(mapWidth) * size_t(mapHeight);
	// Block maps 1 and 2 are zero-filled too: path finding may read them before anything writes them.
	for (auto &map : blockMaps)
	{
		// Fresh arrays replace the old ones, so running this again also forgets building and
		// danger bits set since.
		map.reset(new uint8_t[count]());
	}
	for (auto &map : auxMaps)
	{
		map.reset(new uint8_t[count]());
	}
	for (int32_t y = 0; y < mapHeight; ++y)
	{
		for (int32_t x = 0; x < mapWidth; ++x)
		{
			size_t i = size_t(x) + size_t(y) * size_t(mapWidth);
			// Row 0 and column 0 get every bit. Elsewhere a cliff tile gets BLOCKMAP_LAND and
			// BLOCKMAP_CLIFF, 0x0a.
			uint8_t bits = (x == 0 || y == 0) ? 0xff : 0;
			uint8_t type = terrainType(&psMapTiles[i]);
			bits |= type == TER_WATER ? BLOCKMAP_WATER : BLOCKMAP_LAND;
			if (type == TER_CLIFFFACE)
			{
				bits |= BLOCKMAP_CLIFF;
			}
			blockMaps[0][i] = bits;
		}
	}
}

bool mapLoadFromVxMapData(const VxMap::MapData &mapData)
{
	if (psMapTiles)
	{
		debug(LOG_ERROR, "Map has not been cleared before calling mapLoad()!");
		ASSERT(false, "psMapTiles == nullptr");
	}
	// The product is taken in size_t, and the tile count must match it exactly because the copy
	// below runs over the whole tile list.
	if (mapData.width > VxMap::MAP_MAXWIDTH || mapData.height > VxMap::MAP_MAXHEIGHT ||
	    size_t(mapData.width) * mapData.height != mapData.mMapTiles.size())
	{
		debug(LOG_ERROR, "Inconsistent map data: %ux%u with %zu tiles", mapData.width, mapData.height,
		      mapData.mMapTiles.size());
		return false;
	}
	if (!allocateTiles(int32_t(mapData.width), int32_t(mapData.height)))
	{
		return false;
	}
	pie_CurrentLightMap().reset(size_t(mapData.width), size_t(mapData.height));
	mapTileset = mapTilesetDirToTileset();
	if (!mapLoadGroundTypes())
	{
		// Dropping the tiles and the size makes mapTile return null again after the failed load.
		psMapTiles.reset();
		mapWidth = mapHeight = 0;
		return false;
	}
	notifyGroundTypesLoaded(mapTileset);

	size_t count = mapData.mMapTiles.size();
	for (size_t i = 0; i < count; ++i)
	{
		const auto &src = mapData.mMapTiles[i];
		if (src.height > TILE_MAX_HEIGHT)
		{
			debug(LOG_ERROR, "Tile height (%hu) exceeds TILE_MAX_HEIGHT (%zu)", src.height, size_t(TILE_MAX_HEIGHT));
			ASSERT(false, "loadedMap->mMapTiles[i].height <= (255 * 2)");
		}
		psMapTiles[i].texture = src.texture;
		psMapTiles[i].height = src.height;
	}
	for (size_t i = 0; i < mapData.mGateways.size(); ++i)
	{
		const auto &gw = mapData.mGateways[i];
		if (!gwNewGateway(gw.x1, gw.y1, gw.x2, gw.y2))
		{
			// A gateway that is refused does not fail the load.
			debug(LOG_ERROR, "Unable to add gateway %zu - dropping it", i);
		}
	}
	groundFromMapTile();
	for (size_t i = 0; i < count; ++i)
	{
		// Must come before generateRiverbed, which lowers only height: the level then still
		// records the loaded ground, which mapSaveToVxMapData needs.
		psMapTiles[i].waterLevel = psMapTiles[i].height - 42;
	}
	generateRiverbed();
	afterMapLoad();
	mapFloodFillContinents();
	return true;
}

bool mapLoad(const std::string &path)
{
	VxMapPhysFSIO io;
	VxMapDebugLogger logger;
	auto data = VxMap::loadMapData(path, io, &logger);
	if (!data)
	{
		return false;
	}
	return mapLoadFromVxMapData(*data);
}

bool mapSaveToVxMapData(VxMap::MapData &mapData)
{
	mapData.width = uint32_t(std::max(mapWidth, 0));
	mapData.height = uint32_t(std::max(mapHeight, 0));
	size_t count = size_t(mapData.width) * mapData.height;
	mapData.mMapTiles.resize(count);
	for (size_t i = 0; i < count; ++i)
	{
		const TERRAIN_TILE &tile = psMapTiles[i];
		// A water tile loaded at 100 has level 58 and a sunken bed; 58 + 42 saves 100 again, so
		// repeated saves and loads do not deepen the river.
		int32_t height = terrainType(&tile) == TER_WATER ? tile.waterLevel + 42 : tile.height;
		mapData.mMapTiles[i].texture = tile.texture;
		mapData.mMapTiles[i].height = uint16_t(height);
	}
	mapData.mGateways.clear();
	for (const MAP_GATEWAY &gw : gwGatewayList())
	{
		ASSERT(gw.x1 == gw.x2 || gw.y1 == gw.y2, "Invalid gateway coordinates (%d, %d, %d, %d)", gw.x1, gw.y1, gw.x2,
		       gw.y2);
		ASSERT(gw.x1 < mapWidth && gw.y1 < mapHeight && gw.x2 < mapWidth && gw.y2 < mapHeight,
		       "Bad gateway dimensions for savegame");
		mapData.mGateways.push_back({gw.x1, gw.y1, gw.x2, gw.y2});
	}
	return true;
}

bool loadTerrainTypeMap(const VxMap::TerrainTypeData *ttypeData)
{
	if (ttypeData == nullptr)
	{
		debug(LOG_ERROR, "No terrain type data");
		ASSERT(false, "ttypeData != nullptr");
		return false;
	}
	// Entries beyond the supplied data stay at type 0, as does the last one, since at most 254 are
	// copied. A type out of range stops the copy with the earlier entries already in place.
	std::fill(std::begin(tileTerrainTypes), std::end(tileTerrainTypes), 0);
	size_t n = std::min<size_t>(ttypeData->terrainTypes.size(), TILE_TYPE_COUNT - 1);
	for (size_t i = 0; i < n; ++i)
	{
		int type = ttypeData->terrainTypes[i];
		if (type < 0 || type >= TER_MAX)
		{
			debug(LOG_ERROR, "loadTerrainTypeMap: terrain type out of range");
			return false;
		}
		tileTerrainTypes[i] = uint8_t(type);
	}
	return true;
}

bool mapReleaseAll()
{
	// The worker is stopped before the aux maps, which carry the danger bits, are freed.
	dangerStopWorker();
	groundTypesRelease();
	dangerReleaseStack();
	for (auto &map : blockMaps)
	{
		map.reset();
	}
	for (auto &map : auxMaps)
	{
		map.reset();
	}
	psMapTiles.reset();
	mapWidth = mapHeight = 0;
	free(tilesetDir);
	// With this null the next load falls back to the first tileset, so a different directory must
	// be set after the release. Gateways and the terrain type table are left as they are.
	tilesetDir = nullptr;
	return true;
}

void mapGridCreate(int32_t width, int32_t height)
{
	// Freed here because mapReleaseAll does not touch the gateways.
	gwFreeAllGateways();
	mapReleaseAll();
	if (width <= 0 || height <= 0 || !allocateTiles(width, height))
	{
		return;
	}
	mapGridFinish();
}

void mapGridFinish()
{
	size_t count = size_t(mapWidth) * size_t(mapHeight);
	for (size_t i = 0; i < count; ++i)
	{
		// Water tiles are included, and no riverbed is generated, so the heights a caller has set
		// stay exactly as given.
		psMapTiles[i].waterLevel = psMapTiles[i].height - 42;
	}
	afterMapLoad();
	mapFloodFillContinents();
}

namespace
{
// Neither number is reset by mapReleaseAll, so a value set for one map carries over to the next
// until it is set again.
uint32_t waterTile = 17;
uint32_t rubbleTile = 67;
} // namespace

void setWaterTile(uint32_t tileNum)
{
	waterTile = tileNum;
}

uint32_t getWaterTile()
{
	return waterTile;
}

void setRubbleTile(uint32_t tileNum)
{
	rubbleTile = tileNum;
}

uint32_t getRubbleTile()
{
	return rubbleTile;
}
