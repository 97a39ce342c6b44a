// Tile visibility: objects register on the tiles they can see (a horizon sweep over the wave-cast table),
// spotters on every tile of their radius. Counts per player give the seen-now and explored bits.
#include "map/visibility.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "map/mapgrid.h"
#include "map/objectgrid.h"
#include "map/wavecast.h"
#include "src/objects/multiplaystate.h"
#include "objects/droid.h"
#include "objects/feature.h"
#include "objects/objmem.h"
#include "stats/stats.h"
#include "stats/upgrades.h"
#include "structure/structuredef.h"
#include "objects/tickprofile.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr size_t MAX_WAVECAST_LIST_SIZE = 1360;
constexpr uint16_t COUNT_MAX = 65535;

struct SPOTTER
{
	SPOTTER(int x_, int y_, unsigned player_, uint32_t radius_, bool isRadar_, uint32_t expiry_)
		: x(x_), y(y_), player(player_), radius(radius_), isRadar(isRadar_), expiryTime(expiry_)
	{
	}
	~SPOTTER();
	SPOTTER(const SPOTTER &) = delete;
	SPOTTER &operator=(const SPOTTER &) = delete;

	int32_t x, y, z = 0;
	uint32_t player;
	uint32_t radius;
	bool isRadar;
	uint32_t expiryTime;
	std::vector<WatchedTile> watchedTiles;
	WatchedTilesStamp watchedStamp;
	uint32_t id = 0;
};

std::vector<SPOTTER *> spotterList;

bool mapLoaded()
{
	return psMapTiles && mapWidth != 0 && mapHeight != 0;
}

TERRAIN_TILE *tileAt(int x, int y)
{
	return &psMapTiles[size_t(x) + size_t(y) * size_t(mapWidth)];
}

// Close sight (watchers) cannot be jammed; far sight (sensors) is cancelled by a jammer outside the alliance.
// `allies` is the player's ally mask, read by a caller that changes only tiles once for all of them.
[[gnu::always_inline]] inline void updateSensorBit(TERRAIN_TILE *psTile, unsigned player, PlayerMask allies)
{
	const bool seen =
	    psTile->watchers[player] > 0 || (psTile->sensors[player] > 0 && (psTile->jammerBits & ~allies) == 0);
	const uint16_t bit = uint16_t(1u << player);
	psTile->sensorBits = seen ? uint16_t(psTile->sensorBits | bit) : uint16_t(psTile->sensorBits & ~bit);
}

[[gnu::always_inline]] inline void updateSensorBit(TERRAIN_TILE *psTile, unsigned player)
{
	updateSensorBit(psTile, player, allyMask[player]);
}

int32_t ecmRangeOf(const BASE_OBJECT *psObj)
{
	if (psObj->player >= MAX_PLAYERS)
	{
		return 0;
	}
	if (psObj->type == OBJ_DROID)
	{
		const auto *psDroid = static_cast<const DROID *>(psObj);
		const unsigned index = psDroid->asBits[COMP_ECM];
		return index < asECMStats.size() ? int32_t(ecmRange(&asECMStats[index], psObj->player)) : 0;
	}
	if (psObj->type == OBJ_STRUCTURE)
	{
		const STRUCTURE_STATS *psStats = static_cast<const STRUCTURE *>(psObj)->pStructureType;
		return psStats && psStats->pECM ? int32_t(ecmRange(psStats->pECM, psObj->player)) : 0;
	}
	return 0;
}

int32_t sensorRangeOf(const BASE_OBJECT *psObj)
{
	if (psObj->player >= MAX_PLAYERS)
	{
		return 0;
	}
	if (psObj->type == OBJ_DROID)
	{
		const auto *psDroid = static_cast<const DROID *>(psObj);
		const unsigned index = psDroid->asBits[COMP_SENSOR];
		return index < asSensorStats.size() ? int32_t(sensorRange(&asSensorStats[index], psObj->player)) : 0;
	}
	if (psObj->type == OBJ_STRUCTURE)
	{
		const STRUCTURE_STATS *psStats = static_cast<const STRUCTURE *>(psObj)->pStructureType;
		return psStats && psStats->pSensor ? int32_t(sensorRange(psStats->pSensor, psObj->player)) : 0;
	}
	return 0;
}

int32_t surfaceOf(const TERRAIN_TILE *psTile)
{
	return std::max(psTile->height, psTile->waterLevel);
}

// A sweep reads tiles scattered over its square, ring by ring, where the processor cannot guess the next one: the
// surface of a tile some entries ahead is asked for early, so that it has arrived when the sweep gets there.
constexpr size_t SURFACE_LOOKAHEAD = 16;

inline void prefetchSurface(const TERRAIN_TILE *psTile)
{
	__builtin_prefetch(&psTile->height);
	__builtin_prefetch(&psTile->waterLevel);
}

struct WaveSegment
{
	uint64_t start;
	int32_t gradient;
};

// A tile a sweep found seen: its map index and the record the viewer keeps of watching it (close sight within
// four tiles of the viewer's tile, far sight beyond), both worked out once by the sweep.
struct SeenTile
{
	uint32_t slot; // the tile's map index times two, plus one for close sight: its place in the watch stamps
	WatchedTile watched;
};

// Sweeps the table ring by ring keeping, per direction interval, the steepest horizon seen so far; a tile is
// seen when something 80 units tall standing on it would show above that horizon. Appends the seen tiles to `seen`
// in table order, and the map index and surface height of every entry on the map to `tiles` and `surfaces`, also in
// table order, as far as they fit in 16 bits (`fits` tells whether all did); false when the horizon grew too
// complicated and the sweep stopped early.
bool doWaveTerrain(const WavecastTile *table, size_t count, int vx, int vy, int32_t eyeHeight,
                   std::vector<SeenTile> &seen, std::vector<uint16_t> &tiles, std::vector<int16_t> &surfaces,
                   bool &fits)
{
	static WaveSegment lists[2][MAX_WAVECAST_LIST_SIZE + 1];
	WaveSegment *readList = lists[0], *writeList = lists[1];
	size_t readCount = 0, writeListPos = 0, readPos = 0;
	uint64_t readEnd = UINT64_MAX;
	// The first ring reads this one open segment.
	writeList[0] = {0, INT32_MIN};
	writeListPos = 1;
	uint64_t lastAngleEnd = UINT64_MAX;
	int32_t lastWritten = 0;
	// In locals and written through plain pointers: the segments' stores are ints, which the compiler must
	// otherwise assume change the map's size, and a vector's growth would be checked at every entry.
	const int width = mapWidth, height = mapHeight;
	const TERRAIN_TILE *const map = psMapTiles.get();
	const size_t firstTile = tiles.size();
	tiles.resize(firstTile + count);
	surfaces.resize(firstTile + count);
	uint16_t *const tileOut = tiles.data() + firstTile;
	int16_t *const surfaceOut = surfaces.data() + firstTile;
	size_t onMap = 0;
	auto keepOnMap = [&]
	{
		tiles.resize(firstTile + onMap);
		surfaces.resize(firstTile + onMap);
	};

	for (size_t i = 0; i < count; ++i)
	{
		if (i + SURFACE_LOOKAHEAD < count)
		{
			const int ax = vx + table[i + SURFACE_LOOKAHEAD].dx, ay = vy + table[i + SURFACE_LOOKAHEAD].dy;
			if (ax >= 0 && ay >= 0 && ax < width && ay < height)
			{
				prefetchSurface(&map[size_t(ax) + size_t(ay) * size_t(width)]);
			}
		}
		const WavecastTile &w = table[i];
		const int x = vx + w.dx, y = vy + w.dy;
		if (x < 0 || y < 0 || x >= width || y >= height)
		{
			continue;
		}
		if (w.angleBegin < lastAngleEnd)
		{
			// A new ring: what was written becomes what is read.
			std::swap(readList, writeList);
			readCount = writeListPos;
			readEnd = lastAngleEnd;
			writeListPos = 0;
			readPos = 0;
			lastWritten = 1;
		}
		lastAngleEnd = w.angleEnd;

		const uint32_t index = uint32_t(x) + uint32_t(y) * uint32_t(width);
		const int32_t surface = surfaceOf(&map[index]);
		tileOut[onMap] = uint16_t(index);
		surfaceOut[onMap] = int16_t(surface);
		++onMap;
		fits = fits && index <= UINT16_MAX && surface == int16_t(surface);
		const int32_t rel = surface - eyeHeight;
		const int32_t g = int32_t(int64_t(rel) * w.inverseDistance);
		const int32_t limit = int32_t(int64_t(rel + 80) * w.inverseDistance);

		auto segmentEnd = [&](size_t j) { return j + 1 < readCount ? readList[j + 1].start : readEnd; };
		while (readPos < readCount && segmentEnd(readPos) <= w.angleBegin)
		{
			++readPos;
		}
		bool visible = false;
		size_t j = readPos;
		for (; j < readCount && readList[j].start < w.angleEnd; ++j)
		{
			const int32_t newGradient = std::max(g, readList[j].gradient);
			if (newGradient != lastWritten)
			{
				writeList[writeListPos++] = {std::max(readList[j].start, w.angleBegin), newGradient};
				lastWritten = newGradient;
				if (writeListPos > MAX_WAVECAST_LIST_SIZE)
				{
					ASSERT(writeListPos <= MAX_WAVECAST_LIST_SIZE,
					       "Visibility too complicated! Need to increase MAX_WAVECAST_LIST_SIZE.");
					keepOnMap();
					return false;
				}
			}
			visible = visible || readList[j].gradient <= limit;
		}
		if (j > readPos)
		{
			readPos = j - 1;
		}
		if (visible)
		{
			const uint8_t close = w.dx * w.dx + w.dy * w.dy < 16 ? 1 : 0;
			seen.push_back({index * 2 + close, {uint8_t(x), uint8_t(y), close}});
		}
	}
	keepOnMap();
	return true;
}

// A sweep's result is decided by the table, the viewer's tile, the map's size, the eye height and the surface
// heights of the table's tiles on the map, nothing else. Sweeps are kept with those surface heights, and a viewer
// coming back to a tile at the same eye height over unchanged ground takes the kept result instead of sweeping
// again (units crossing a tile border back and forth, or following one another along a route). Units cross into a
// tile at many eye heights, so a tile has room for the sweeps of several.
struct SweepKey
{
	const WavecastTile *table = nullptr;
	size_t count = 0;
	int vx = 0, vy = 0, width = 0, height = 0;
	int32_t eyeHeight = 0;
	bool operator==(const SweepKey &) const = default;
};

struct SweepMemo
{
	SweepKey key; // a null table until a sweep completes
	// The tiles of the table's entries on the map, in table order, and their surface heights; a sweep is kept only
	// when all fit in 16 bits, as on every map up to the largest a map file holds, with its heights.
	std::vector<uint16_t> tiles;
	std::vector<int16_t> surfaces;
	std::vector<SeenTile> seen;
	// The tile array and the count of height changes when the heights were last found to be these: while both are
	// the same, no height has changed since, and the sweep holds without reading them.
	const TERRAIN_TILE *checkedOn = nullptr;
	uint64_t checkedAt = 0;
	// Names what `seen` holds: a new number for every sweep kept, never reused, so that a view copied from this
	// sweep is known by it after the sweep itself has made way.
	uint64_t generation = 0;
};

uint64_t sweepsKept = 0;

// Sets of kept sweeps, chosen by the viewer's tile and the table; a set keeps the last few sweeps made there.
constexpr size_t SWEEP_MEMO_SETS = 2048, SWEEP_MEMO_WAYS = 4;

bool memoStillHolds(SweepMemo &memo, const SweepKey &key)
{
	if (!(memo.key == key))
	{
		return false;
	}
	const TERRAIN_TILE *tiles = psMapTiles.get();
	const uint64_t writes = tileHeightWrites.load(std::memory_order_relaxed);
	if (memo.checkedOn == tiles && memo.checkedAt == writes)
	{
		return true;
	}
	for (size_t k = 0; k < memo.tiles.size(); ++k)
	{
		if (k + SURFACE_LOOKAHEAD < memo.tiles.size())
		{
			prefetchSurface(&tiles[memo.tiles[k + SURFACE_LOOKAHEAD]]);
		}
		if (int32_t(memo.surfaces[k]) != surfaceOf(&tiles[memo.tiles[k]]))
		{
			return false;
		}
	}
	memo.checkedOn = tiles;
	memo.checkedAt = writes;
	return true;
}

// The tiles the viewer sees, in table order; `generation` names the kept sweep they are (0: a sweep not kept).
const std::vector<SeenTile> &sweepSeen(const WavecastTile *table, size_t count, int vx, int vy, int32_t eyeHeight,
                                       uint64_t &generation)
{
	static std::vector<SweepMemo> memos(SWEEP_MEMO_SETS * SWEEP_MEMO_WAYS);
	static std::vector<uint8_t> nextWay(SWEEP_MEMO_SETS);
	static std::vector<SeenTile> unkept;
	const SweepKey key{table, count, vx, vy, mapWidth, mapHeight, eyeHeight};
	const size_t set =
	    (size_t(uint32_t(vx) * 73856093u ^ uint32_t(vy) * 19349663u ^ uint32_t(count) * 2654435761u)) %
	    SWEEP_MEMO_SETS;
	SweepMemo *const ways = &memos[set * SWEEP_MEMO_WAYS];
	for (size_t w = 0; key.table != nullptr && w < SWEEP_MEMO_WAYS; ++w)
	{
		if (memoStillHolds(ways[w], key))
		{
			generation = ways[w].generation;
			return ways[w].seen;
		}
	}
	// The oldest sweep of the set makes way.
	SweepMemo &memo = ways[nextWay[set]];
	nextWay[set] = uint8_t((nextWay[set] + 1) % SWEEP_MEMO_WAYS);
	memo.key = {};
	memo.seen.clear();
	memo.tiles.clear();
	memo.surfaces.clear();
	bool fits = true;
	if (!doWaveTerrain(table, count, vx, vy, eyeHeight, memo.seen, memo.tiles, memo.surfaces, fits) || !fits)
	{
		unkept.swap(memo.seen); // what was seen (before the sweep stopped, if it did) still counts, but is not kept
		memo.seen.clear();
		generation = 0;
		return unkept;
	}
	memo.key = key;
	memo.generation = generation = ++sweepsKept;
	memo.checkedOn = psMapTiles.get();
	memo.checkedAt = tileHeightWrites.load(std::memory_order_relaxed);
	return memo.seen;
}

// A viewer's update leaves every tile it watches explored by its allies, counted for it, and with its seen bit
// right. What could undo that on a tile the viewer still watches moves the vision epoch on: the tile array's
// installation, a clearing of explored bits, a change of alliances, any jammer's update. A viewer whose records were
// written in the epoch that still runs has nothing to refresh on the tiles it keeps watching, provided every record
// any viewer holds was counted on its tile (`recordsCounted`): otherwise another viewer giving up an uncounted record
// could have taken a kept tile's count to zero, which the refresh would set back to one.
uint64_t visionEpoch = 1;
uint64_t tilesInstalledAt = 1; // the epoch the tile array was installed in
bool recordsCounted = true;
PlayerMask alliancesSeen[MAX_PLAYER_SLOTS] = {};

// Records written before the tile array was installed, or for another player, were not counted on these tiles.
void checkRecordsCounted(const std::vector<WatchedTile> &records, const WatchedTilesStamp &stamp, unsigned player)
{
	if (!records.empty() && (stamp.epoch < tilesInstalledAt || stamp.player != player))
	{
		recordsCounted = false;
	}
}

void noteAlliances()
{
	if (!std::equal(std::begin(alliancebits), std::end(alliancebits), std::begin(alliancesSeen)))
	{
		std::copy(std::begin(alliancebits), std::end(alliancebits), std::begin(alliancesSeen));
		++visionEpoch;
	}
}
} // namespace

bool isWallKind(STRUCTURE_TYPE type)
{
	return type == REF_WALL || type == REF_CORNER_WALL || type == REF_GATE;
}

SPOTTER::~SPOTTER()
{
	if (!mapLoaded() || player >= MAX_PLAYERS)
	{
		return;
	}
	checkRecordsCounted(watchedTiles, watchedStamp, player);
	for (const WatchedTile &t : watchedTiles)
	{
		if (t.x >= mapWidth || t.y >= mapHeight)
		{
			continue;
		}
		TERRAIN_TILE *psTile = tileAt(t.x, t.y);
		uint16_t &count = t.type == 1 ? psTile->sensors[player] : psTile->watchers[player];
		if (count == 0)
		{
			recordsCounted = false;
			ASSERT(count > 0, "Not watching watched tile (%d, %d)", int(t.x), int(t.y));
			continue;
		}
		--count;
		updateSensorBit(psTile, player);
	}
}

int32_t objSightRange(const BASE_OBJECT *psObj)
{
	if (psObj == nullptr || (psObj->type != OBJ_DROID && psObj->type != OBJ_STRUCTURE))
	{
		return 0;
	}
	const int32_t ecm = ecmRangeOf(psObj);
	if (ecm > 0 || (psObj->type == OBJ_STRUCTURE && ecm != 0))
	{
		return ecm;
	}
	return sensorRangeOf(psObj);
}

namespace
{
// A stamp per tile and kind of sight (close, far): which tiles an object watched before its update, and which of
// those it still watches. Each update takes new stamps, so the array is cleared only when they run out.
std::vector<uint32_t> watchStamps;
uint32_t watchStamp = 0;

// Takes two fresh stamps (watched before, still watched) for a map of this size.
uint32_t nextWatchStamps(size_t tiles)
{
	if (watchStamps.size() != tiles * 2 || watchStamp >= UINT32_MAX - 2)
	{
		watchStamps.assign(tiles * 2, 0);
		watchStamp = 0;
	}
	watchStamp += 2;
	return watchStamp - 1;
}

// What changes from one kept sweep's view to another's: the entries of the new one whose tiles the old one did not
// watch, in the new one's order, and the stamp places of the old one's tiles the new one does not watch, in the old
// one's order. Both follow from the two sweeps alone, and units following one another along a route cross the same
// tile borders at the same eye heights, so a pair comes back often: each is worked out by the first update that
// meets it.
struct ViewChange
{
	uint64_t from = 0, to = 0; // the sweeps' generations; 0: nothing kept here
	std::vector<uint32_t> fresh;
	std::vector<uint32_t> gone;
};

constexpr size_t VIEW_CHANGE_SETS = 4096, VIEW_CHANGE_WAYS = 2;
std::vector<ViewChange> viewChanges(VIEW_CHANGE_SETS *VIEW_CHANGE_WAYS);
std::vector<uint8_t> nextViewChangeWay(VIEW_CHANGE_SETS);

ViewChange *viewChangeSet(uint64_t from, uint64_t to)
{
	const uint64_t h = (from * 0x9E3779B97F4A7C15ull) ^ (to * 0xC2B2AE3D27D4EB4Full);
	return &viewChanges[size_t(h >> 40) % VIEW_CHANGE_SETS * VIEW_CHANGE_WAYS];
}

const ViewChange *knownViewChange(uint64_t from, uint64_t to)
{
	ViewChange *const ways = viewChangeSet(from, to);
	for (size_t w = 0; w < VIEW_CHANGE_WAYS; ++w)
	{
		if (ways[w].from == from && ways[w].to == to)
		{
			return &ways[w];
		}
	}
	return nullptr;
}

// The place for a pair not known yet: the oldest of its set makes way.
ViewChange &newViewChange(uint64_t from, uint64_t to)
{
	ViewChange *const ways = viewChangeSet(from, to);
	const size_t set = size_t(ways - viewChanges.data()) / VIEW_CHANGE_WAYS;
	ViewChange &change = ways[nextViewChangeWay[set]];
	nextViewChangeWay[set] = uint8_t((nextViewChangeWay[set] + 1) % VIEW_CHANGE_WAYS);
	change.from = from;
	change.to = to;
	change.fresh.clear();
	change.gone.clear();
	return change;
}
} // namespace

void visTileArrayInstalled()
{
	++visionEpoch;
	tilesInstalledAt = visionEpoch;
	recordsCounted = true;
}

void visExploredCleared()
{
	++visionEpoch;
}

void visTilesUpdate(BASE_OBJECT *psObj)
{
	const tickprofile::Scope profile(TickSystem::Visibility);
	if (psObj == nullptr)
	{
		return;
	}
	if (psObj->type == OBJ_FEATURE)
	{
		ASSERT(psObj->type != OBJ_FEATURE, "visTilesUpdate: visibility updates are not for features!");
	}
	bool sees = !(psObj->type == OBJ_FEATURE || psObj->player >= MAX_PLAYERS || !mapLoaded());
	if (sees && psObj->type == OBJ_STRUCTURE)
	{
		const auto *psStruct = static_cast<const STRUCTURE *>(psObj);
		sees = !(psStruct->status != STATUS_BUILT ||
		         (psStruct->pStructureType != nullptr && isWallKind(psStruct->pStructureType->type)));
	}
	const bool jams = sees && ecmRangeOf(psObj) > 0;
	if (jams)
	{
		++visionEpoch; // other players' seen bits on its tiles are refreshed only by their own viewers
	}
	// A viewer that stops seeing, or starts or stops jamming, gives up its whole view and takes the new one.
	const bool whole = !sees || jams != psObj->isJammer();
	if (whole)
	{
		visRemoveVisibility(psObj);
		if (!sees)
		{
			return;
		}
		psObj->setFlag(OBJECT_FLAG_JAMMED_TILES, jams);
	}
	const int32_t top = psObj->sDisplay.imd != nullptr ? psObj->sDisplay.imd->boundsMax.y : 80;
	const int32_t eyeHeight = psObj->pos.z + std::max(80, top);
	size_t count = 0;
	const WavecastTile *table = waveTableForRadius(uint32_t(std::max(objSightRange(psObj), 0)), &count);
	const int vx = psObj->pos.x >> TILE_SHIFT, vy = psObj->pos.y >> TILE_SHIFT;
	// The viewer's records and the kept sweep lie apart from everything the update touched before: all their lines
	// are asked for at once, so that they arrive together instead of one after another.
	auto prefetchLines = [](const void *data, size_t bytes)
	{
		const char *const at = static_cast<const char *>(data);
		for (size_t b = 0; b < bytes; b += 64)
		{
			__builtin_prefetch(at + b);
		}
	};
	prefetchLines(psObj->watchedTiles.data(), psObj->watchedTiles.size() * sizeof(WatchedTile));
	uint64_t generation = 0;
	const std::vector<SeenTile> &seen = sweepSeen(table, count, vx, vy, eyeHeight, generation);
	prefetchLines(seen.data(), seen.size() * sizeof(SeenTile));
	const unsigned p = psObj->player;
	const uint16_t explored = allyMask[p], jammerBit = uint16_t(1u << p);
	TERRAIN_TILE *const tiles = psMapTiles.get();
	const size_t width = size_t(mapWidth), height = size_t(mapHeight);
	std::vector<WatchedTile> &watched = psObj->watchedTiles;
	// Through plain pointers: the records are bytes, which the compiler must otherwise assume every store changes.
	const SeenTile *const seenTiles = seen.data();
	const size_t seenCount = seen.size();
	// The tiles' counts: close sight (radar) at the record's kind 1, far sight otherwise.
	auto countOf = [p](TERRAIN_TILE *psTile, uint32_t slot) -> uint16_t &
	{ return (slot & 1) != 0 ? psTile->watchers[p] : psTile->sensors[p]; };
	// The seen tiles whose counts are saturated, in table order: those are neither counted nor recorded, so that a
	// later withdrawal cannot unbalance them.
	static std::vector<size_t> saturated;
	saturated.clear();
	// A tile newly watched counts once more, unless its count is saturated.
	auto take = [&](TERRAIN_TILE *psTile, uint16_t &tileCount, size_t k) __attribute__((always_inline))
	{
		if (tileCount == COUNT_MAX)
		{
			saturated.push_back(k);
			return;
		}
		++tileCount;
		if (jams)
		{
			++psTile->jammers[p];
			psTile->jammerBits |= jammerBit;
		}
		updateSensorBit(psTile, p, explored);
	};
	// The new view's records: every seen tile's but the saturated ones', in table order. Written after the tiles,
	// in a loop of their own: a record is bytes, which the compiler must otherwise assume every store changes.
	auto record = [&]
	{
		psObj->watchedStamp.epoch = visionEpoch;
		psObj->watchedStamp.player = uint8_t(p);
		psObj->watchedStamp.sweep = saturated.empty() ? generation : 0;
		watched.resize(seenCount - saturated.size());
		WatchedTile *const out = watched.data();
		if (saturated.empty())
		{
			for (size_t k = 0; k < seenCount; ++k)
			{
				out[k] = seenTiles[k].watched;
			}
			return;
		}
		size_t kept = 0, next = 0;
		for (size_t k = 0; k < seenCount; ++k)
		{
			if (next < saturated.size() && saturated[next] == k)
			{
				++next;
				continue;
			}
			out[kept++] = seenTiles[k].watched;
		}
	};
	if (whole)
	{
		for (size_t k = 0; k < seenCount; ++k)
		{
			if (k + SURFACE_LOOKAHEAD < seenCount)
			{
				const size_t at = seenTiles[k + SURFACE_LOOKAHEAD].slot >> 1;
				__builtin_prefetch(&tiles[at].tileExploredBits);
				__builtin_prefetch(&tiles[at].sensors[p]);
			}
			const uint32_t slot = seenTiles[k].slot;
			TERRAIN_TILE *psTile = &tiles[slot >> 1];
			psTile->tileExploredBits |= explored;
			take(psTile, countOf(psTile, slot), k);
		}
		record();
		return;
	}
	// Otherwise only the difference between the old view and the new one changes the tiles' counts: a tile
	// watched before and still watched keeps its count, as giving it up and taking it again would leave it.
	// The old view's list and its records' stamp places (none for a tile off the map); kept from call to call, so
	// that the lists trade their memory instead of allocating.
	noteAlliances();
	checkRecordsCounted(watched, psObj->watchedStamp, p);
	const bool keptHold = recordsCounted && !jams && psObj->watchedStamp.epoch == visionEpoch;
	// A tile watched before and no longer: its count goes down, and its seen bit follows.
	auto giveUp = [&](uint32_t slot) __attribute__((always_inline))
	{
		const bool close = (slot & 1) != 0;
		TERRAIN_TILE *psTile = &tiles[slot >> 1];
		uint16_t *visionType = close ? psTile->watchers : psTile->sensors;
		if (visionType[p] == 0)
		{
			recordsCounted = false;
			if (game.type == CAMPAIGN)
			{
				return; // withdraws nothing, as in visRemoveVisibility
			}
			ASSERT(visionType[p] > 0, "No %s on watched tile (%d, %d)", close ? "radar" : "vision",
			       int((slot >> 1) % width), int((slot >> 1) / width));
		}
		else
		{
			--visionType[p];
		}
		if (jams)
		{
			if (psTile->jammers[p] == 0)
			{
				ASSERT(psTile->jammers[p] > 0, "Not jamming watched tile (%d, %d)", int((slot >> 1) % width),
				       int((slot >> 1) / width));
			}
			else if (--psTile->jammers[p] == 0)
			{
				psTile->jammerBits &= uint16_t(~(1u << p));
			}
		}
		updateSensorBit(psTile, p, explored);
	};
	// The records are a copy of a kept sweep's view and the change to this one is known: only the tiles it names
	// are touched, in the order working it out would touch them.
	const uint64_t from = psObj->watchedStamp.sweep;
	const ViewChange *const known =
	    keptHold && from != 0 && generation != 0 ? knownViewChange(from, generation) : nullptr;
	if (known != nullptr)
	{
		for (const uint32_t i : known->fresh)
		{
			__builtin_prefetch(&tiles[seenTiles[i].slot >> 1].tileExploredBits);
		}
		for (const uint32_t i : known->fresh)
		{
			const uint32_t slot = seenTiles[i].slot;
			TERRAIN_TILE *psTile = &tiles[slot >> 1];
			psTile->tileExploredBits |= explored;
			take(psTile, countOf(psTile, slot), i);
		}
		record();
		for (const uint32_t slot : known->gone)
		{
			__builtin_prefetch(&tiles[slot >> 1].sensorBits);
		}
		for (const uint32_t slot : known->gone)
		{
			giveUp(slot);
		}
		return;
	}
	static std::vector<WatchedTile> before;
	static std::vector<uint32_t> beforeSlots;
	constexpr uint32_t OFF_MAP = UINT32_MAX;
	const uint32_t watchedBefore = nextWatchStamps(width * height), stillWatched = watchedBefore + 1;
	uint32_t *const stamps = watchStamps.data();
	before.clear();
	before.swap(watched);
	const size_t beforeCount = before.size();
	beforeSlots.resize(beforeCount);
	const WatchedTile *const old = before.data();
	uint32_t *const oldSlots = beforeSlots.data();
	for (size_t k = 0; k < beforeCount; ++k)
	{
		const WatchedTile t = old[k];
		// A record of an unknown kind counts as close sight, as giving up the whole view takes it.
		const uint32_t slot = t.x < width && t.y < height
		                          ? uint32_t((size_t(t.x) + size_t(t.y) * width) * 2 + (t.type >= 1 ? 1 : 0))
		                          : OFF_MAP;
		oldSlots[k] = slot;
		if (slot != OFF_MAP)
		{
			stamps[slot] = watchedBefore;
		}
	}
	auto update = [&](size_t k) __attribute__((always_inline))
	{
		const uint32_t slot = seenTiles[k].slot;
		TERRAIN_TILE *psTile = &tiles[slot >> 1];
		psTile->tileExploredBits |= explored;
		uint16_t &tileCount = countOf(psTile, slot);
		if (stamps[slot] != watchedBefore)
		{
			take(psTile, tileCount, k);
			return;
		}
		stamps[slot] = stillWatched;
		bool withdrewNothing = false;
		if (tileCount == 0)
		{
			// Not counted although watched: as taking the view again would, it counts once now.
			recordsCounted = false;
			withdrewNothing = game.type == CAMPAIGN;
			if (!withdrewNothing)
			{
				ASSERT(tileCount > 0, "No %s on watched tile (%d, %d)", (slot & 1) != 0 ? "radar" : "vision",
				       int(seenTiles[k].watched.x), int(seenTiles[k].watched.y));
			}
			tileCount = 1;
		}
		if (jams)
		{
			if (withdrewNothing)
			{
				// The campaign's withdrawal kept this tile's jamming, and taking the view counts it once more.
				++psTile->jammers[p];
			}
			else if (psTile->jammers[p] == 0)
			{
				ASSERT(psTile->jammers[p] > 0, "Not jamming watched tile (%d, %d)", int(seenTiles[k].watched.x),
				       int(seenTiles[k].watched.y));
				psTile->jammers[p] = 1;
			}
			psTile->jammerBits |= jammerBit;
		}
		updateSensorBit(psTile, p, explored);
	};
	// The tiles some entries ahead are asked for early, as in the sweep.
	size_t k = 0;
	static std::vector<uint32_t> fresh;
	if (keptHold)
	{
		// Only the tiles taken anew are read, for the kept ones the refresh would change nothing: found first
		// and asked for as they are found, then taken in table order.
		fresh.clear();
		for (; k < seenCount; ++k)
		{
			if (k + SURFACE_LOOKAHEAD < seenCount)
			{
				__builtin_prefetch(&stamps[seenTiles[k + SURFACE_LOOKAHEAD].slot]);
			}
			const uint32_t slot = seenTiles[k].slot;
			if (stamps[slot] == watchedBefore)
			{
				stamps[slot] = stillWatched;
				continue;
			}
			__builtin_prefetch(&tiles[slot >> 1].tileExploredBits);
			__builtin_prefetch(&tiles[slot >> 1].sensors[p]);
			fresh.push_back(uint32_t(k));
		}
		for (const uint32_t i : fresh)
		{
			const uint32_t slot = seenTiles[i].slot;
			TERRAIN_TILE *psTile = &tiles[slot >> 1];
			psTile->tileExploredBits |= explored;
			take(psTile, countOf(psTile, slot), i);
		}
	}
	else
	{
		for (; k + SURFACE_LOOKAHEAD < seenCount; ++k)
		{
			const uint32_t ahead = seenTiles[k + SURFACE_LOOKAHEAD].slot;
			__builtin_prefetch(&tiles[ahead >> 1].tileExploredBits);
			__builtin_prefetch(&tiles[ahead >> 1].sensors[p]);
			__builtin_prefetch(&stamps[ahead]);
			update(k);
		}
		for (; k < seenCount; ++k)
		{
			update(k);
		}
	}
	record();
	// The tiles watched before and no longer: found first and asked for as they are found, then given up in the
	// old view's order.
	static std::vector<uint32_t> gone;
	gone.clear();
	for (size_t k = 0; k < beforeCount; ++k)
	{
		const uint32_t slot = oldSlots[k];
		if (slot != OFF_MAP && stamps[slot] == watchedBefore)
		{
			__builtin_prefetch(&tiles[slot >> 1].sensorBits);
			__builtin_prefetch(&tiles[slot >> 1].sensors[p]);
			gone.push_back(uint32_t(k));
		}
	}
	for (const uint32_t k : gone)
	{
		giveUp(oldSlots[k]);
	}
	if (keptHold && from != 0 && generation != 0)
	{
		ViewChange &change = newViewChange(from, generation);
		change.fresh = fresh;
		change.gone.resize(gone.size());
		for (size_t i = 0; i < gone.size(); ++i)
		{
			change.gone[i] = oldSlots[gone[i]];
		}
	}
}

void visRemoveVisibility(BASE_OBJECT *psObj)
{
	const tickprofile::Scope profile(TickSystem::Visibility);
	if (psObj == nullptr)
	{
		return;
	}
	const unsigned p = psObj->player;
	if (mapLoaded() && p < MAX_PLAYERS)
	{
		const bool jammer = psObj->isJammer();
		checkRecordsCounted(psObj->watchedTiles, psObj->watchedStamp, p);
		if (jammer)
		{
			++visionEpoch;
		}
		const int width = mapWidth, height = mapHeight;
		TERRAIN_TILE *const tiles = psMapTiles.get();
		for (WatchedTile pos : psObj->watchedTiles)
		{
			if (pos.type > 1)
			{
				ASSERT(pos.type < 2, "Invalid visibility type %d", int(pos.type));
				pos.type = 1;
			}
			if (pos.x >= width || pos.y >= height)
			{
				continue;
			}
			TERRAIN_TILE *psTile = &tiles[size_t(pos.x) + size_t(pos.y) * size_t(width)];
			uint16_t *visionType = pos.type == 1 ? psTile->watchers : psTile->sensors;
			if (visionType[p] == 0)
			{
				recordsCounted = false;
				if (game.type == CAMPAIGN)
				{
					// A campaign's records can outlive the tiles they counted on (the map was replaced): such
					// a record withdraws nothing, its jamming included.
					continue;
				}
				ASSERT(visionType[psObj->player] > 0, "No %s on watched tile (%d, %d)",
				       pos.type == 1 ? "radar" : "vision", int(pos.x), int(pos.y));
			}
			else
			{
				--visionType[p];
			}
			if (jammer)
			{
				if (psTile->jammers[p] == 0)
				{
					ASSERT(psTile->jammers[psObj->player] > 0, "Not jamming watched tile (%d, %d)", int(pos.x),
					       int(pos.y));
				}
				else if (--psTile->jammers[p] == 0)
				{
					psTile->jammerBits &= uint16_t(~(1u << p));
				}
			}
			updateSensorBit(psTile, p);
		}
	}
	psObj->watchedTiles.clear();
	psObj->watchedStamp.sweep = 0;
	psObj->setFlag(OBJECT_FLAG_JAMMED_TILES, false);
}

void clearWatchedTiles(BASE_OBJECT *psObj)
{
	if (psObj != nullptr)
	{
		psObj->watchedTiles.clear();
		psObj->watchedStamp.sweep = 0;
	}
}

uint32_t addSpotter(int x, int y, int player, int radius, bool isRadar, uint32_t expiryTime)
{
	if (player < 0 || player >= MAX_PLAYERS)
	{
		ASSERT(player >= 0 && player < MAX_PLAYERS, "invalid player: %d", player);
		return 0;
	}
	auto *psSpot = new SPOTTER(x, y, unsigned(player), uint32_t(std::max(radius, 0)), isRadar, expiryTime);
	psSpot->id = generateSynchronisedObjectId();
	size_t count = 0;
	const WavecastTile *table = waveTableForRadius(psSpot->radius, &count);
	psSpot->watchedTiles.reserve(count);
	psSpot->watchedStamp.epoch = visionEpoch;
	psSpot->watchedStamp.player = uint8_t(player);
	for (size_t i = 0; mapLoaded() && i < count; ++i)
	{
		const int tx = x + table[i].dx, ty = y + table[i].dy;
		if (tx < 0 || ty < 0 || tx >= mapWidth || ty >= mapHeight)
		{
			continue;
		}
		TERRAIN_TILE *psTile = tileAt(tx, ty);
		psTile->tileExploredBits |= allyMask[player];
		uint16_t &count_ = isRadar ? psTile->sensors[player] : psTile->watchers[player];
		if (count_ == COUNT_MAX)
		{
			continue;
		}
		++count_;
		updateSensorBit(psTile, unsigned(player));
		psSpot->watchedTiles.push_back({uint8_t(tx), uint8_t(ty), uint8_t(isRadar ? 1 : 0)});
	}
	spotterList.push_back(psSpot);
	return psSpot->id;
}

bool visSpotterExists(uint32_t id)
{
	return std::any_of(spotterList.begin(), spotterList.end(), [id](const SPOTTER *s) { return s->id == id; });
}

bool visRemoveSpotter(uint32_t id)
{
	auto it = std::find_if(spotterList.begin(), spotterList.end(), [id](const SPOTTER *s) { return s->id == id; });
	if (it == spotterList.end())
	{
		return false;
	}
	delete *it;
	spotterList.erase(it);
	return true;
}

void visRemoveAllSpotters()
{
	for (auto it = spotterList.rbegin(); it != spotterList.rend(); ++it)
	{
		delete *it;
	}
	spotterList.clear();
}

void visUpdateSpotters()
{
	// Removal keeps the rest in order and visits every survivor once.
	size_t kept = 0;
	for (size_t i = 0; i < spotterList.size(); ++i)
	{
		SPOTTER *psSpot = spotterList[i];
		if (psSpot->expiryTime != 0 && psSpot->expiryTime < gameTime)
		{
			delete psSpot;
			continue;
		}
		spotterList[kept++] = psSpot;
		for (BASE_OBJECT *psObj : gridUnseenObjectsInRadius(world_coord(psSpot->x), world_coord(psSpot->y),
		                                                    psSpot->radius, int(psSpot->player)))
		{
			visMarkSeenBy(psObj, psSpot->player, 255);
		}
	}
	spotterList.resize(kept);
}

void revealAll(uint8_t player)
{
	if (player >= MAX_PLAYERS || !mapLoaded())
	{
		return;
	}
	for (int32_t i = 0; i < mapWidth * mapHeight; ++i)
	{
		psMapTiles[size_t(i)].tileExploredBits |= allyMask[player];
	}
}

void visRevealFootprint(const BASE_OBJECT *psObj, unsigned player)
{
	if (psObj == nullptr || player >= MAX_PLAYERS || !mapLoaded())
	{
		return;
	}
	int64_t w = 0, b = 0;
	if (psObj->type == OBJ_FEATURE)
	{
		const FEATURE_STATS *psStats = static_cast<const FEATURE *>(psObj)->psStats;
		if (psStats == nullptr)
		{
			return;
		}
		w = psStats->width;
		b = psStats->breadth;
	}
	else if (psObj->type == OBJ_STRUCTURE)
	{
		const STRUCTURE_STATS *psStats = static_cast<const STRUCTURE *>(psObj)->pStructureType;
		if (psStats == nullptr || uint32_t(psStats->baseWidth) == UINT32_MAX ||
		    uint32_t(psStats->baseBreadth) == UINT32_MAX)
		{
			return;
		}
		w = std::clamp<int64_t>(psStats->baseWidth, 0, 256);
		b = std::clamp<int64_t>(psStats->baseBreadth, 0, 256);
	}
	else
	{
		return;
	}
	const int32_t cornerX = int32_t(psObj->pos.x - 64 * w) >> TILE_SHIFT;
	const int32_t cornerY = int32_t(psObj->pos.y - 64 * b) >> TILE_SHIFT;
	for (int32_t y = cornerY; y <= cornerY + b; ++y)
	{
		for (int32_t x = cornerX; x <= cornerX + w; ++x)
		{
			const int32_t cx = std::clamp(x, 0, mapWidth - 1), cy = std::clamp(y, 0, mapHeight - 1);
			tileAt(cx, cy)->tileExploredBits |= allyMask[player];
		}
	}
}

namespace
{
// Whether the game's alliance setting lets allies share what they see at all.
bool alliancesShareVision()
{
	return bMultiPlayer && (game.alliance == ALLIANCES_TEAMS || game.alliance == ALLIANCES_UNSHARED);
}
} // namespace

bool hasSharedVision(unsigned viewer, unsigned ally)
{
	if (viewer >= MAX_PLAYERS)
	{
		return false;
	}
	if (ally >= MAX_PLAYERS)
	{
		ASSERT(ally < MAX_PLAYERS, "Bad ally %u (viewer: %u)", ally, viewer);
		return false;
	}
	if (viewer == ally)
	{
		return true;
	}
	return alliancesShareVision() && alliances[viewer][ally] == ALLIANCE_FORMED;
}

void visMarkSeenBy(BASE_OBJECT *psObj, unsigned player, uint8_t level)
{
	if (psObj == nullptr || player >= MAX_PLAYERS)
	{
		return;
	}
	// The players sharing the viewer's vision, as hasSharedVision tells them, asked of the settings once per mark.
	psObj->seenInTick[player] = std::max(psObj->seenInTick[player], level);
	if (!alliancesShareVision())
	{
		return;
	}
	const uint8_t *const formed = alliances[player];
	for (unsigned q = 0; q < MAX_PLAYERS; ++q)
	{
		if (q != player && formed[q] == ALLIANCE_FORMED)
		{
			psObj->seenInTick[q] = std::max(psObj->seenInTick[q], level);
		}
	}
}

void visMarkFullySeen(BASE_OBJECT *psObj, unsigned player)
{
	if (psObj == nullptr || player >= MAX_PLAYERS)
	{
		return;
	}
	for (unsigned q = 0; q < MAX_PLAYERS; ++q)
	{
		if (hasSharedVision(player, q))
		{
			psObj->seenInTick[q] = 255;
			psObj->visible[q] = 255;
		}
	}
}
