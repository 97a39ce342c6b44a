// A* route search over the tile grid and the blocking maps it searches on. Blocking maps are built on the
// main thread and only read afterwards; a search runs on a path worker with that worker's own contexts.
#pragma once

#include "map/mapgrid.h"
#include "objects/baseobject.h"
#include "stats/statsdef.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

struct MOVE_CONTROL;
struct PATHREQUEST;

enum FPATH_MOVETYPE : int32_t
{
	FMT_MOVE = 0,   // every structure blocks except the gates of the owner and its allies
	FMT_ATTACK = 1, // only the owner's and its allies' structures other than gates block
	FMT_BLOCK = 2,  // every structure blocks
};

enum AStarResult
{
	ASR_OK = 0,
	ASR_FAILED = 1,
	ASR_NEAREST = 2,
};

struct PathBlockKey
{
	uint32_t gameTime = 0;
	PROPULSION_TYPE propulsion = PROPULSION_TYPE_WHEELED;
	int32_t owner = 0;
	FPATH_MOVETYPE moveType = FMT_MOVE;
};

// One bit per tile; tiles off the map block.
struct PathBlockingMap
{
	PathBlockKey key;
	int32_t width = 0, height = 0;
	std::vector<uint64_t> blockBits;  // and one zero word more, which the route search reads past the last tile
	std::vector<uint64_t> dangerBits; // empty unless built
	uint32_t blockSum = 0, dangerSum = 0;

	bool isBlocked(int32_t x, int32_t y) const
	{
		if (uint32_t(x) >= uint32_t(width) || uint32_t(y) >= uint32_t(height))
		{
			return true;
		}
		size_t i = size_t(x) + size_t(y) * size_t(width);
		return (blockBits[i >> 6] >> (i & 63)) & 1;
	}
	bool isDangerous(int32_t x, int32_t y) const
	{
		if (dangerBits.empty())
		{
			return false;
		}
		size_t i = size_t(x) + size_t(y) * size_t(width);
		return (dangerBits[i >> 6] >> (i & 63)) & 1;
	}
};

// The route search's estimate between tiles dx, dy apart: iHypotenuse(140 dx, 140 dy), from one hardware square
// root. For tile distances (|dx|, |dy| < 2^15) the square is below 2^35, where the rounded root never reaches the
// next integer, so the result is the same integer.
inline uint32_t fpathEstimate(int32_t dx, int32_t dy)
{
	return uint32_t(std::sqrt(double(19600 * uint64_t(int64_t(dx) * dx + int64_t(dy) * dy))));
}

// Propulsion class: ground 0, lift 1, propellor 2, hover 3.
inline int fpathPropulsionClass(PROPULSION_TYPE propulsion)
{
	switch (propulsion)
	{
	case PROPULSION_TYPE_LIFT:
		return 1;
	case PROPULSION_TYPE_PROPELLOR:
		return 2;
	case PROPULSION_TYPE_HOVER:
		return 3;
	default:
		return 0;
	}
}
// The blocking-map bits that stop a unit of the propulsion class (not lift, which only buildings stop).
inline uint8_t fpathTerrainMask(int propulsionClass)
{
	return propulsionClass == 3   ? BLOCKMAP_CLIFF
	       : propulsionClass == 2 ? uint8_t(BLOCKMAP_CLIFF | BLOCKMAP_LAND)
	                              : uint8_t(BLOCKMAP_CLIFF | BLOCKMAP_WATER);
}
// The owner's aux-map bit that stops a unit in the move type; none for a move type outside the three.
inline uint8_t fpathMoveBit(FPATH_MOVETYPE moveType)
{
	return moveType == FMT_MOVE     ? AUXBITS_MOVE
	       : moveType == FMT_ATTACK ? AUXBITS_ATTACK
	       : moveType == FMT_BLOCK  ? AUXBITS_BLOCK
	                                : 0;
}

// The per-worker search state handed to every path job.
class FPathExecuteContext
{
public:
	virtual ~FPathExecuteContext() = default;
};
std::unique_ptr<FPathExecuteContext> fpathNewExecuteContext();

// Whether a unit of the propulsion, moving for the owner in the move type, may not enter tile (x, y); every tile off
// the map or outside the scroll limits blocks. Movement asks this for several tiles per unit per tick, so the usual
// question (a player's tile inside the scroll limits, any propulsion but lift, the player's maps present) is answered
// here inline; everything else, with the same rules, by fpathIsTileBlockingAnyTile.
bool fpathIsTileBlockingAnyTile(int32_t x, int32_t y, PROPULSION_TYPE propulsion, int owner, FPATH_MOVETYPE moveType);
inline bool fpathIsTileBlockingFor(int32_t x, int32_t y, PROPULSION_TYPE propulsion, int owner, FPATH_MOVETYPE moveType)
{
	static_assert(AUX_MAP_COUNT >= 12);
	// Owners 0 to 11 share block map 0.
	const uint8_t *blocks = blockMaps[0].get();
	const uint8_t *aux = uint32_t(owner) < 12 ? auxMaps[owner].get() : nullptr;
	const int cls = fpathPropulsionClass(propulsion);
	if (blocks != nullptr && aux != nullptr && cls != 1 && x >= 1 && y >= 1 && x < mapWidth && y < mapHeight &&
	    x > scrollMinX && y > scrollMinY && x < scrollMaxX - 1 && y < scrollMaxY - 1)
	{
		const size_t i = size_t(x) + size_t(y) * size_t(mapWidth);
		return ((aux[i] & fpathMoveBit(moveType)) | (blocks[i] & fpathTerrainMask(cls))) != 0;
	}
	return fpathIsTileBlockingAnyTile(x, y, propulsion, owner, moveType);
}
// Builds the blocking map of one key from the current tile grid (main thread; no cache).
std::shared_ptr<PathBlockingMap> fpathBuildBlockingMap(const PathBlockKey &key);
// Finds or builds the request's blocking map for the current game time (main thread).
void fpathSetBlockingMap(PATHREQUEST &request);
void fpathClearBlockingMapCache();
AStarResult fpathAStarRoute(FPathExecuteContext &executeContext, MOVE_CONTROL &moveControl, const PATHREQUEST &request);
// Tiles closed by the searches of the calling thread so far (benchmarks).
uint64_t fpathExpansionCount();
