// The running tile grid: tiles with heights, textures and per-player counters, the terrain-type table,
// and the block and aux maps shared by building placement, path finding and the danger maps.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

struct BASE_OBJECT;
namespace VxMap
{
struct MapData;
struct TerrainTypeData;
} // namespace VxMap

constexpr int TILE_SHIFT = 7;
constexpr int TILE_UNITS = 1 << TILE_SHIFT;
constexpr int TILE_MAX_HEIGHT = 255 * 2;
constexpr int MAP_PLAYERS = 11; // same as MAX_PLAYERS of the object code
constexpr int AUX_MAX = 3;
constexpr int AUX_MAP_COUNT = MAP_PLAYERS + AUX_MAX;
constexpr int BLOCK_MAP_COUNT = 3;
constexpr int TILE_TYPE_COUNT = 255;

enum TYPE_OF_TERRAIN
{
	TER_WATER = 7,
	TER_CLIFFFACE = 8,
	TER_MAX = 13
};

enum MAP_TILESET
{
	TILESET_ARIZONA = 0,
	TILESET_URBAN = 1,
	TILESET_ROCKIES = 2
};

// Texture word.
constexpr uint16_t TILE_NUMBER_MASK = 0x01ff;
constexpr uint16_t TILE_DIAGONAL_FLIP = 0x0800;
constexpr uint16_t TILE_ROTATION_MASK = 0x3000;
constexpr int TILE_ROTATION_SHIFT = 12;
constexpr uint16_t TILE_MIRROR_Y = 0x4000;
constexpr uint16_t TILE_MIRROR_X = 0x8000;

// tileInfoBits.
constexpr uint8_t TILEINFO_DECAL = 0x02;
constexpr uint8_t TILEINFO_BURNING = 0x20;
constexpr uint8_t TILEINFO_GATEWAY = 0x40;

// Block map bits.
constexpr uint8_t BLOCKMAP_BUILDING = 0x01;
constexpr uint8_t BLOCKMAP_CLIFF = 0x02;
constexpr uint8_t BLOCKMAP_WATER = 0x04;
constexpr uint8_t BLOCKMAP_LAND = 0x08;

// Aux map bits: one per path move type (set where structures block), then the danger maps' bits.
constexpr uint8_t AUXBITS_MOVE = 0x01;
constexpr uint8_t AUXBITS_ATTACK = 0x02;
constexpr uint8_t AUXBITS_BLOCK = 0x04;
constexpr uint8_t AUXBITS_ALL_MOVES = AUXBITS_MOVE | AUXBITS_ATTACK | AUXBITS_BLOCK;
constexpr uint8_t AUXBITS_DANGER = 0x10;
constexpr uint8_t AUXBITS_THREAT = 0x20;
constexpr uint8_t AUXBITS_AATHREAT = 0x40;

// Counts the changes of tiles' ground and water heights, anywhere: every write of one, and every tile made or copied.
// What is worked out from the heights of the map's tiles still holds while this count and the tile array stay the
// same, without reading the heights again.
extern std::atomic<uint64_t> tileHeightWrites;

// A tile's ground or water height. It reads as the number; it is written only through these members, each of which
// counts in tileHeightWrites.
class TileHeight
{
public:
	TileHeight() { counted(); }
	// Not copied into a new height: a copy is read as the number it holds.
	TileHeight(const TileHeight &) = delete;
	TileHeight &operator=(const TileHeight &other)
	{
		value = other.value;
		counted();
		return *this;
	}
	TileHeight &operator=(int32_t v)
	{
		value = v;
		counted();
		return *this;
	}
	TileHeight &operator+=(int32_t d)
	{
		value += d;
		counted();
		return *this;
	}
	TileHeight &operator-=(int32_t d)
	{
		value -= d;
		counted();
		return *this;
	}
	operator int32_t() const { return value; }

private:
	static void counted() { tileHeightWrites.fetch_add(1, std::memory_order_relaxed); }
	int32_t value = 0;
};

struct TERRAIN_TILE
{
	uint8_t tileInfoBits;
	uint16_t tileExploredBits;
	uint16_t sensorBits;
	uint16_t watchers[MAP_PLAYERS];
	uint16_t texture;
	TileHeight height;
	BASE_OBJECT *psObject;
	uint16_t limitedContinent;
	uint16_t hoverContinent;
	uint16_t fireEndTime;
	TileHeight waterLevel;
	uint16_t jammerBits;
	uint16_t sensors[MAP_PLAYERS];
	uint16_t jammers[MAP_PLAYERS];
	uint8_t ground;
	uint8_t illumination;
	uint8_t ambientOcclusion;
	float level;
};

extern std::unique_ptr<TERRAIN_TILE[]> psMapTiles; // row-major, null when no map is loaded
extern int32_t mapWidth, mapHeight;
extern int32_t scrollMinX, scrollMinY, scrollMaxX, scrollMaxY;
extern char *tilesetDir; // owned, freed with free()
extern int mapTileset;
extern uint8_t tileTerrainTypes[TILE_TYPE_COUNT];
extern bool useTerrainOverrides;
// The level has no map file of its own.
extern bool builtInMap;
extern std::unique_ptr<uint8_t[]> blockMaps[BLOCK_MAP_COUNT];
extern std::unique_ptr<uint8_t[]> auxMaps[AUX_MAP_COUNT];

inline int32_t world_coord(int32_t tile)
{
	return tile * TILE_UNITS;
}
// A tile number from outside (a script may pass any) in world units, held at the integer range instead of wrapping
// round to the other side of the world.
inline int32_t world_coord_saturated(int32_t tile)
{
	return static_cast<int32_t>(std::clamp<int64_t>(int64_t{tile} * TILE_UNITS, INT32_MIN, INT32_MAX));
}
inline int32_t map_coord(int32_t world)
{
	return world >> TILE_SHIFT;
}

inline bool tileOnMap(int32_t x, int32_t y)
{
	return x >= 0 && y >= 0 && x < mapWidth && y < mapHeight;
}
// The tile at a position off the map's tiles: -1 and the width or height themselves give the edge tile, with a
// check of anything further out; null without a map.
TERRAIN_TILE *mapTileClamped(int32_t x, int32_t y);
// Tolerates -1 and the width or height themselves (the edge tile); null without a map. Inline for the tiles on
// the map: movement and sight ask for several per unit per tick.
inline TERRAIN_TILE *mapTile(int32_t x, int32_t y)
{
	if (uint32_t(x) < uint32_t(mapWidth) && uint32_t(y) < uint32_t(mapHeight) && psMapTiles)
	{
		return &psMapTiles[size_t(x) + size_t(y) * size_t(mapWidth)];
	}
	return mapTileClamped(x, y);
}
// Terrain type of a tile's tile number; tile numbers past the table count as type 0.
uint8_t terrainType(const TERRAIN_TILE *tile);
// Sets a tile's ground height. A tile that is not water keeps its water surface 42 below its ground, as the map's
// load puts it: ground levelled lower is walked on, seen and shot over where it now lies.
void setTileHeight(int32_t x, int32_t y, int32_t height);
uint8_t auxTile(int32_t x, int32_t y, int player);

// Building blocking on block map 0, and move-type blocking in every aux map, for one tile.
void auxSetBlocking(int32_t x, int32_t y, uint8_t bits);
void auxClearBlocking(int32_t x, int32_t y, uint8_t bits);
void auxSetAll(int32_t x, int32_t y, uint8_t bits);
void auxClearAll(int32_t x, int32_t y, uint8_t bits);

bool mapLoad(const std::string &path);
bool mapLoadFromVxMapData(const VxMap::MapData &mapData);
bool mapSaveToVxMapData(VxMap::MapData &mapData);
bool loadTerrainTypeMap(const VxMap::TerrainTypeData *ttypeData);
bool mapReleaseAll();
void generateRiverbed();

// A flat grid of one tile number without tileset files (tools and tests); a size of 0 releases the map.
void mapGridCreate(int32_t width, int32_t height);
// Sets tile heights and textures directly, then redoes the load's derived state (water levels, block maps,
// continents). For tools and tests that build maps in memory.
void mapGridFinish();
// The terrain texture numbers of water and of rubble tiles; a save keeps them.
void setWaterTile(uint32_t tileNum);
uint32_t getWaterTile();
void setRubbleTile(uint32_t tileNum);
uint32_t getRubbleTile();
