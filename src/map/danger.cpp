// Danger maps. The main thread marks threats and hands the scratch map to the worker, which floods it from
// the player's start; the two semaphores hand the shared maps over so that exactly one side works on them.
#include "map/danger.h"

#include "objects/leveltype.h"
#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/syncdebug.h"
#include "lib/sdl/vxthreads.h"
#include "map/mapgrid.h"
#include "src/objects/multiplaystate.h"
#include "objects/droid.h"
#include "objects/objmem.h"
#include "map/startpositions.h"
#include "stats/stats.h"
#include "structure/structuredef.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

static uint8_t *floodBucket = nullptr;
static VX_THREAD *dangerThread = nullptr;
static VX_SEMAPHORE *dangerSemaphore = nullptr;
static VX_SEMAPHORE *dangerDoneSemaphore = nullptr;
static int32_t dangerUpdatePlayer = -1;
// Workers started and not yet returned: a worker a set-up left behind stays counted.
static std::atomic<int> dangerWorkersAlive{0};
static uint32_t lastDangerUpdate = 0;

static constexpr int SCRATCH_MAP = AUX_MAP_COUNT - 1;
static constexpr uint8_t VISITED = 0x08;
static constexpr uint8_t INSIDE = 0x01;
static_assert(DANGER_MAP_BITS == (AUXBITS_DANGER | AUXBITS_THREAT | AUXBITS_AATHREAT));
static_assert(DANGER_PASS_BITS == (INSIDE | AUXBITS_THREAT | AUXBITS_AATHREAT));

static size_t mapSize()
{
	return size_t(mapWidth) * size_t(mapHeight);
}

// Weapon flags of an object's weapons: 0x01 ground, 0x02 air.
static uint8_t weaponLayers(const BASE_OBJECT *psObj)
{
	uint8_t layers = 0;
	for (uint32_t i = 0; i < psObj->numWeaps && i < MAX_WEAPONS; ++i)
	{
		if (psObj->asWeaps[i].nStat > 0)
		{
			if (const WEAPON_STATS *stats = psObj->getWeaponStats(int(i)))
			{
				layers |= stats->targetLayers & 0x03;
			}
		}
	}
	return layers;
}

static void markThreat(const BASE_OBJECT *psObj, bool ground, bool air)
{
	uint8_t *scratch = auxMaps[SCRATCH_MAP].get();
	for (const WatchedTile &t : psObj->watchedTiles)
	{
		if (tileOnMap(t.x, t.y))
		{
			size_t i = size_t(t.x) + size_t(t.y) * size_t(mapWidth);
			scratch[i] |= uint8_t((ground ? AUXBITS_THREAT : 0) | (air ? AUXBITS_AATHREAT : 0));
		}
	}
}

static bool seenBy(const BASE_OBJECT *psObj, int player)
{
	return psObj->visible[player] != 0 || psObj->born == 2;
}

static void dangerThreatMap(int player)
{
	uint8_t *scratch = auxMaps[SCRATCH_MAP].get();
	for (size_t i = 0; i < mapSize(); ++i)
	{
		scratch[i] &= uint8_t(~(AUXBITS_THREAT | AUXBITS_AATHREAT));
	}
	for (int i = 0; i < MAX_PLAYERS; ++i)
	{
		if (alliances[player][i] == ALLIANCE_FORMED)
		{
			continue;
		}
		for (const DROID *psDroid : apsDroidLists[i])
		{
			DROID_TYPE type = psDroid->droidType;
			if (type == DROID_CONSTRUCT || type == DROID_REPAIR || type == DROID_CYB_CONSTRUCT ||
			    type == DROID_CYB_REPAIR || !seenBy(psDroid, player))
			{
				continue;
			}
			uint8_t layers = weaponLayers(psDroid);
			if (type != DROID_SENSOR && layers == 0)
			{
				continue;
			}
			bool ground = type == DROID_SENSOR || (layers & 0x01);
			markThreat(psDroid, ground, (layers & 0x02) != 0);
		}
		for (const STRUCTURE *psStruct : apsStructLists[i])
		{
			if (!seenBy(psStruct, player))
			{
				continue;
			}
			uint8_t layers = weaponLayers(psStruct);
			bool sensor = psStruct->pStructureType && psStruct->pStructureType->pSensor &&
			              psStruct->pStructureType->pSensor->location == LOC_TURRET;
			if (layers == 0 && !sensor)
			{
				continue;
			}
			markThreat(psStruct, sensor || (layers & 0x01), (layers & 0x02) != 0);
		}
	}
}

static void dangerFloodFill(int player)
{
	static const int dirs[8][2] = {{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}};
	uint8_t *scratch = auxMaps[SCRATCH_MAP].get();
	const uint8_t *block = blockMaps[2].get();
	Vector2i start = scriptGetStartPos(player);
	int32_t x = start.x / TILE_UNITS, y = start.y / TILE_UNITS;
	for (size_t i = 0; i < mapSize(); ++i)
	{
		scratch[i] = uint8_t((scratch[i] | AUXBITS_DANGER) & ~VISITED);
	}
	if (!tileOnMap(x, y))
	{
		return; // a slot without a start on the map: every tile stays dangerous
	}
	bool stillInside = true;
	size_t top = 0;
	for (;;)
	{
		size_t cur = size_t(x) + size_t(y) * size_t(mapWidth);
		for (const auto &d : dirs)
		{
			int32_t nx = x + d[0], ny = y + d[1];
			if (!tileOnMap(nx, ny))
			{
				continue;
			}
			uint8_t &n = scratch[size_t(nx) + size_t(ny) * size_t(mapWidth)];
			if (!(n & AUXBITS_DANGER) || (n & (VISITED | AUXBITS_THREAT)))
			{
				continue;
			}
			if ((block[cur] & BLOCKMAP_CLIFF) || ((n & INSIDE) && !stillInside))
			{
				n &= uint8_t(~AUXBITS_DANGER);
			}
			else
			{
				floodBucket[top++] = uint8_t(nx);
				floodBucket[top++] = uint8_t(ny);
				if (!(n & INSIDE))
				{
					stillInside = false;
				}
			}
			n |= VISITED;
		}
		scratch[cur] &= uint8_t(~AUXBITS_DANGER);
		if (top == 0)
		{
			break;
		}
		y = floodBucket[--top];
		x = floodBucket[--top];
	}
}

// Copies the danger bits of the scratch map into the player's map, keeping its other bits.
static void dangerCopyResult(int player)
{
	const uint8_t *scratch = auxMaps[SCRATCH_MAP].get();
	uint8_t *map = auxMaps[player].get();
	for (size_t i = 0; i < mapSize(); ++i)
	{
		map[i] = uint8_t((map[i] & ~DANGER_MAP_BITS) | (scratch[i] & DANGER_MAP_BITS));
	}
}

static void dangerPrepare(int player)
{
	memcpy(blockMaps[2].get(), blockMaps[0].get(), mapSize());
	memcpy(auxMaps[SCRATCH_MAP].get(), auxMaps[player].get(), mapSize());
	dangerThreatMap(player);
}

static int dangerThreadFunc(void *)
{
	while (dangerUpdatePlayer != -1)
	{
		dangerFloodFill(dangerUpdatePlayer);
		vxPostSemaphore(dangerDoneSemaphore);
		vxWaitSemaphore(dangerSemaphore);
	}
	--dangerWorkersAlive;
	return 0;
}

void mapInit()
{
	if (dangerSemaphore != nullptr || dangerThread != nullptr)
	{
		ASSERT(false, "Map data not cleaned up before starting!");
		// A worker left running would keep flooding into the bucket freed below and wait on semaphores that are
		// replaced, so a later stop could wake the wrong thread and wait for ever.
		dangerStopWorker();
	}
	free(floodBucket);
	floodBucket = static_cast<uint8_t *>(malloc(2 * mapSize() + 2));
	lastDangerUpdate = 0;
	dangerUpdatePlayer = -1;
	if (game.type != LEVEL_TYPE::SKIRMISH || !psMapTiles || !auxMaps[0])
	{
		return;
	}
	for (int i = 0; i < MAX_PLAYERS; ++i)
	{
		dangerPrepare(i);
		dangerFloodFill(i);
		dangerCopyResult(i);
	}
	dangerPrepare(0);
	dangerUpdatePlayer = 0;
	dangerSemaphore = vxCreateSemaphore(0);
	dangerDoneSemaphore = vxCreateSemaphore(0);
	++dangerWorkersAlive;
	dangerThread = vxCreateThread(dangerThreadFunc, nullptr, "vxDanger");
	if (dangerThread == nullptr)
	{
		--dangerWorkersAlive;
	}
}

int dangerWorkersRunning()
{
	return dangerWorkersAlive.load();
}

void dangerMapUpdate()
{
	if (game.type != LEVEL_TYPE::SKIRMISH || gameTime <= lastDangerUpdate + 2000 || dangerThread == nullptr)
	{
		return;
	}
	syncLogLine(__func__, "Do danger maps.");
	lastDangerUpdate = gameTime;
	vxWaitSemaphore(dangerDoneSemaphore);
	dangerCopyResult(dangerUpdatePlayer);
	dangerUpdatePlayer = (dangerUpdatePlayer + 1) % std::max<int>(game.maxPlayers, 1);
	dangerPrepare(dangerUpdatePlayer);
	vxPostSemaphore(dangerSemaphore);
}

DangerSchedule dangerGetSchedule()
{
	return {lastDangerUpdate, dangerUpdatePlayer};
}

void dangerSetSchedule(const DangerSchedule &schedule)
{
	lastDangerUpdate = schedule.lastUpdate;
	if (dangerThread == nullptr || schedule.player < 0 || schedule.player >= MAX_PLAYERS ||
	    schedule.player == dangerUpdatePlayer)
	{
		return;
	}
	vxWaitSemaphore(dangerDoneSemaphore);
	dangerUpdatePlayer = schedule.player;
	dangerPrepare(dangerUpdatePlayer);
	vxPostSemaphore(dangerSemaphore);
}

DangerMaps dangerGetMaps()
{
	DangerMaps maps;
	if (dangerThread == nullptr)
	{
		return maps;
	}
	const size_t count = mapSize();
	for (int p = 0; p < MAP_PLAYERS; ++p)
	{
		const uint8_t *map = auxMaps[p].get();
		std::vector<uint8_t> &bits = maps.players.emplace_back(count);
		for (size_t i = 0; i < count; ++i)
		{
			bits[i] = map[i] & DANGER_MAP_BITS;
		}
	}
	// The worker may still be filling the scratch map: its bits are read once it is done, and it is left done for
	// the next refresh to find.
	vxWaitSemaphore(dangerDoneSemaphore);
	const uint8_t *scratch = auxMaps[SCRATCH_MAP].get();
	maps.pass.resize(count);
	for (size_t i = 0; i < count; ++i)
	{
		maps.pass[i] = scratch[i] & DANGER_PASS_BITS;
	}
	vxPostSemaphore(dangerDoneSemaphore);
	return maps;
}

bool dangerSetMaps(const DangerMaps &maps)
{
	const size_t count = mapSize();
	const auto fits = [count](const std::vector<uint8_t> &map, uint8_t bits)
	{
		return map.size() == count &&
		       std::all_of(map.begin(), map.end(), [bits](uint8_t b) { return (b & ~bits) == 0; });
	};
	if (dangerThread == nullptr || maps.players.size() != size_t(MAP_PLAYERS) || !fits(maps.pass, DANGER_PASS_BITS) ||
	    !std::all_of(maps.players.begin(), maps.players.end(),
	                 [&](const std::vector<uint8_t> &map) { return fits(map, DANGER_MAP_BITS); }))
	{
		return false;
	}
	for (int p = 0; p < MAP_PLAYERS; ++p)
	{
		uint8_t *map = auxMaps[p].get();
		for (size_t i = 0; i < count; ++i)
		{
			map[i] = uint8_t((map[i] & ~DANGER_MAP_BITS) | maps.players[size_t(p)][i]);
		}
	}
	// The refresh on its way was prepared from the objects of the load; it is filled again from the saved pass.
	// The fill sets its own danger and visited bits before it reads any.
	vxWaitSemaphore(dangerDoneSemaphore);
	memcpy(auxMaps[SCRATCH_MAP].get(), maps.pass.data(), count);
	vxPostSemaphore(dangerSemaphore);
	return true;
}

void dangerStopWorker()
{
	if (dangerThread == nullptr)
	{
		return;
	}
	vxWaitSemaphore(dangerDoneSemaphore);
	dangerUpdatePlayer = -1;
	vxPostSemaphore(dangerSemaphore);
	vxJoinThread(dangerThread);
	vxDestroySemaphore(dangerSemaphore);
	vxDestroySemaphore(dangerDoneSemaphore);
	dangerThread = nullptr;
	dangerSemaphore = nullptr;
	dangerDoneSemaphore = nullptr;
}

void dangerReleaseStack()
{
	free(floodBucket);
	floodBucket = nullptr;
}
