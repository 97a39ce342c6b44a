// Ticks of a battle between four players: the unit update (orders, actions, target choice, movement) and the
// projectiles, at 100, 400, 1,000, 4,000 and 10,000 units, with the mean and the worst time per tick and the cost per
// unit; then the same battles again with the time of each system of the tick (movement, the object grid's searches,
// visibility, target choice, projectiles and the rest), so that a change shows where it acted.
// The map grows with the count (64 x 64 tiles at 400 units) so that every battle has the same number of units per tile,
// and the two sides start the same distance apart: a cost per unit that rises with the count is the game's own, not
// a more crowded battle's. The map stops growing at the largest the game holds (256 x 256 tiles, whose coordinates
// fit the byte a unit's seen tiles are kept in), so 10,000 units stand there about 1.6 times as densely.
#include <benchmark/benchmark.h>

#include "droid/order.h"
#include "droid/projectile.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/syncdebug.h"
#include "lib/sdl/vxworkers.h"
#include "lib/vxmap/mapdata.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/objectgrid.h"
#include "map/pathfinding.h"
#include "map/visibility.h"
#include "objects/droid.h"
#include "objects/droidlife.h"
#include "objects/droidupdate.h"
#include "objects/gamerandom.h"
#include "objects/objectwalk.h"
#include "objects/objmem.h"
#include "objects/tickprofile.h"
#include "src/multiplay/objectlookup.h"
#include "stats/upgrades.h"
#include "tests/src/objects/emptyworld.h"
#include "tests/src/stats/ruleset_fixture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <list>
#include <string>
#include <vector>

namespace
{
int32_t mapW = 64, mapH = 64;

// The tick's worker threads, as the game starts them: one per processor this run may use, or VX_THREADS of them;
// the count stands in the report's context.
const bool workersStarted = []
{
	const char *asked = std::getenv("VX_THREADS");
	const int threads = asked != nullptr ? std::atoi(asked) : 0;
	vxWorkersStart(threads > 0 ? unsigned(threads) : vxWorkerLanesOfMachine());
	benchmark::AddCustomContext("threads", std::to_string(vxWorkerLanes()));
	return true;
}();

// A map holding `units` at the density of 400 units on 64 x 64 tiles: square from 400 units up, and below that 64
// tiles wide and less high, so that the two sides still start the same distance apart; never larger than a map can be.
void chooseMapSize(int units)
{
	const double tiles = 64.0 * 64.0 * double(units) / 400.0;
	mapW = std::clamp<int32_t>(int32_t(std::lround(std::sqrt(tiles))), 64, int32_t(VxMap::MAP_MAXWIDTH));
	mapH = std::clamp<int32_t>(int32_t(std::lround(tiles / double(mapW))), 2, int32_t(VxMap::MAP_MAXHEIGHT));
}

std::list<DROID_TEMPLATE> designs;

uint32_t weaponIndex(const char *id)
{
	for (uint32_t i = 0; i < asWeaponStats.size(); ++i)
	{
		if (asWeaponStats[i].id == id)
		{
			return i;
		}
	}
	return 0;
}

void setUpBattle(int units)
{
	setUpEmptyWorld();
	gameSRand(42); // each battle draws the same numbers, whichever battle ran before it in this process
	trigInitialise();
	loadTestRuleset();
	for (auto &brain : asBrainStats)
	{
		for (auto &up : brain.upgrade)
		{
			if (up.rankThresholds.empty())
			{
				up.rankThresholds = {0}; // as every brain of the game's data has; an empty list asserts on each use
			}
		}
	}
	droidInit();
	chooseMapSize(units);
	mapGridCreate(mapW, mapH);
	mapFloodFillContinents();
	gridInitialise();
	projInitialise();
	const uint32_t gun = weaponIndex("Gun");
	for (unsigned p = 0; p < MAX_PLAYERS; ++p)
	{
		WeaponUpgrade &up = asWeaponStats[gun].upgrade[p];
		up.shortRange = 512;
		up.longRange = 768;
		up.shortHit = 70;
		up.longHit = 50;
		up.firePause = 1000;
		up.damage = 5;
	}
	asWeaponStats[gun].flightSpeed = 1500;
	asWeaponStats[gun].rotate = 1;
	asWeaponStats[gun].fireOnMove = true;
	for (auto &sensor : asSensorStats)
	{
		for (auto &up : sensor.upgrade)
		{
			up.range = 1024;
		}
	}
	designs.push_back(makeTemplate(R"({"body": "Light", "propulsion": "Wheels", "weapons": ["Gun"]})"));
	const int perPlayer = units / 4;
	// Each player fills half the map's height, one unit a tile, column after column.
	const int32_t rows = mapH / 2, middle = mapW / 2;
	for (unsigned player = 0; player < 4; ++player)
	{
		// Players 0 and 1 start west of the middle, 2 and 3 east of it, and drive toward each other.
		const bool west = player < 2;
		for (int i = 0; i < perPlayer; ++i)
		{
			const int32_t column = i / rows, row = i % rows + int32_t(player % 2) * rows;
			const int32_t tx = west ? middle - 30 + column : middle + 29 - column;
			DROID *d =
			    reallyBuildDroid(&designs.back(), {world_coord(tx) + 64, world_coord(row) + 64, 0}, player, false);
			addDroid(d, apsDroidLists);
			orderDroidLoc(d, DORDER_MOVE, world_coord(middle) + 64, world_coord(row) + 64, ModeImmediate);
		}
	}
}

void tearDownBattle()
{
	projFreeAll();
	fpathStopThreads();
	gridShutDown();
	objmemFreeAllDroids();
	objmemTearDown();
	freeAllTemplates();
	designs.clear();
}

// Everyone sees everything, so that target choice and weapon fire run at full cost.
void revealAll()
{
	for (int32_t i = 0; i < mapWidth * mapHeight; ++i)
	{
		// More watchers than units, so that no unit's vision update takes a tile's count to zero.
		std::fill(std::begin(psMapTiles[size_t(i)].watchers), std::end(psMapTiles[size_t(i)].watchers), 10000);
	}
	for (auto &list : apsDroidLists)
	{
		for (DROID *d : list)
		{
			std::fill(std::begin(d->visible), std::end(d->visible), UINT8_MAX);
		}
	}
}

void unitTick()
{
	gridReset();
	for (auto &list : apsDroidLists)
	{
		forEachSurvivor(list, droidUpdate); // the game's own walk
	}
	projUpdateAll();
	objmemProcessDestroyedList();
	nextDebugSyncAt(gameTime); // the game closes each tick's sync log as it sends its game time
	gameTime += deltaGameTime;
}

// Every unit's place, heading, speed, health and state, hashed in list order.
uint64_t battleChecksum()
{
	uint64_t h = 14695981039346656037ull;
	const auto mix = [&h](int64_t v)
	{
		h ^= uint64_t(v);
		h *= 1099511628211ull;
	};
	for (auto &list : apsDroidLists)
	{
		for (const DROID *d : list)
		{
			for (const int64_t v : {int64_t(d->id), int64_t(d->pos.x), int64_t(d->pos.y), int64_t(d->pos.z),
			                        int64_t(d->rot.direction), int64_t(d->sMove.moveSpeed), int64_t(d->body),
			                        int64_t(d->died), int64_t(d->action), int64_t(d->sMove.Status)})
			{
				mix(v);
			}
		}
	}
	return h;
}

void BM_UnitTick(benchmark::State &state)
{
	setUpBattle(int(state.range(0)));
	double worst = 0, total = 0;
	int64_t ticks = 0;
	for (auto _ : state)
	{
		state.PauseTiming();
		revealAll();
		state.ResumeTiming();
		const auto start = std::chrono::steady_clock::now();
		unitTick();
		const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
		worst = std::max(worst, ms);
		total += ms;
		++ticks;
	}
	const double mean = ticks ? total / double(ticks) : 0;
	state.counters["mean_ms"] = mean;
	state.counters["worst_ms"] = worst;
	state.counters["us_per_unit"] = mean * 1000.0 / double(state.range(0));
	state.counters["map_tiles"] = double(mapW * mapH);
	size_t alive = 0;
	for (auto &list : apsDroidLists)
	{
		alive += size_t(std::count_if(list.begin(), list.end(), [](const DROID *d) { return d->died == 0; }));
	}
	state.counters["units_left"] = double(alive);
	// Whatever is changed for speed, the battle must end the same: compare this line before and after.
	printf("unit tick, %d units: state checksum %016llx\n", int(state.range(0)),
	       static_cast<unsigned long long>(battleChecksum()));
	tearDownBattle();
}
BENCHMARK(BM_UnitTick)->Arg(100)->Arg(400)->Arg(1000)->Arg(4000)->Arg(10000)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The battles of BM_UnitTick with every system's time taken apart (which costs a little time of its own, so the
// whole tick is a little slower here): milliseconds per tick and share of the tick for each. The checksum must be
// the one BM_UnitTick printed for the count.
void BM_UnitTickBySystem(benchmark::State &state)
{
	setUpBattle(int(state.range(0)));
	double total = 0;
	int64_t ticks = 0;
	uint64_t spent[size_t(TickSystem::Count)] = {};
	tickprofile::enabled = true;
	for (auto _ : state)
	{
		state.PauseTiming();
		revealAll();
		state.ResumeTiming();
		tickprofile::reset();
		const auto start = std::chrono::steady_clock::now();
		unitTick();
		total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
		for (size_t i = 1; i < size_t(TickSystem::Count); ++i)
		{
			spent[i] += tickprofile::nanoseconds(TickSystem(i));
		}
		++ticks;
	}
	tickprofile::enabled = false;
	const double mean = ticks ? total / double(ticks) : 0;
	double claimed = 0;
	std::string split;
	for (size_t i = 1; i < size_t(TickSystem::Count); ++i)
	{
		const double ms = ticks ? double(spent[i]) / 1e6 / double(ticks) : 0;
		claimed += ms;
		state.counters[std::string(tickprofile::name(TickSystem(i))) + "_ms"] = ms;
		char part[96];
		std::snprintf(part, sizeof(part), "%s%s %.3f ms (%.0f %%)", split.empty() ? "" : ", ",
		              tickprofile::name(TickSystem(i)), ms, mean > 0 ? 100.0 * ms / mean : 0.0);
		split += part;
	}
	const double rest = std::max(0.0, mean - claimed);
	state.counters["other_ms"] = rest;
	state.counters["mean_ms"] = mean;
	printf("unit tick by system, %d units: %.3f ms a tick: %s, orders, actions and the rest %.3f ms (%.0f %%); "
	       "state checksum %016llx\n",
	       int(state.range(0)), mean, split.c_str(), rest, mean > 0 ? 100.0 * rest / mean : 0.0,
	       static_cast<unsigned long long>(battleChecksum()));
	tearDownBattle();
}
BENCHMARK(BM_UnitTickBySystem)->Arg(400)->Arg(4000)->Arg(10000)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The sightings of a tick (every unit's search for what it sees, which runs on the workers in a crowded battle) in the
// battles of BM_UnitTick before anyone moves, with a checksum of the marks they leave: equal on any number of threads.
void BM_Sightings(benchmark::State &state)
{
	setUpBattle(int(state.range(0)));
	for (auto _ : state)
	{
		state.PauseTiming();
		gridReset();
		state.ResumeTiming();
		visibilityTick();
	}
	uint64_t h = 14695981039346656037ull;
	for (auto &list : apsDroidLists)
	{
		for (const DROID *d : list)
		{
			for (const uint8_t v : d->visible)
			{
				h = (h ^ v) * 1099511628211ull;
			}
		}
	}
	printf("sightings, %d units: marks checksum %016llx\n", int(state.range(0)), static_cast<unsigned long long>(h));
	tearDownBattle();
}
BENCHMARK(BM_Sightings)->Arg(4000)->Arg(10000)->Iterations(100)->Unit(benchmark::kMicrosecond);

// What a phase of the worker pool costs beyond its work: a phase of one tiny item per lane, handed out right after the
// last (the workers still spin) or after the caller has worked alone longer than they spin (they sleep), in
// microseconds a phase.
void BM_WorkerPhase(benchmark::State &state)
{
	const bool afterPause = state.range(0) != 0;
	std::vector<uint64_t> slots(size_t(vxWorkerLanes()) * 8);
	const std::function<void(size_t, unsigned)> work = [&](size_t item, unsigned) { slots[item * 8] += item; };
	double total = 0;
	for (auto _ : state)
	{
		if (afterPause)
		{
			state.PauseTiming();
			const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
			while (std::chrono::steady_clock::now() < until)
			{
			}
			state.ResumeTiming();
		}
		const auto start = std::chrono::steady_clock::now();
		vxParallelFor(vxWorkerLanes(), work);
		total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
	}
	benchmark::DoNotOptimize(slots.data());
	state.counters["us_per_phase"] = total / double(state.iterations());
}
BENCHMARK(BM_WorkerPhase)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Orders, messages and projectiles find units by id many times per tick; the cost must not grow with the world.
void BM_UnitLookupById(benchmark::State &state)
{
	setUpBattle(int(state.range(0)));
	std::vector<std::pair<uint32_t, uint32_t>> ids;
	for (auto &list : apsDroidLists)
	{
		for (DROID *d : list)
		{
			ids.emplace_back(d->id, d->player);
		}
	}
	for (auto _ : state)
	{
		for (const auto &[id, player] : ids)
		{
			benchmark::DoNotOptimize(IdToDroid(id, player));
		}
	}
	state.SetItemsProcessed(state.iterations() * int64_t(ids.size()));
	tearDownBattle();
}
BENCHMARK(BM_UnitLookupById)->Arg(400)->Arg(4000)->Unit(benchmark::kMicrosecond);

// Freeing a dead unit checks the references that other units hold to it, as the game does: one tick after the
// kill, when the others have let go of it.
void BM_FreeDeadUnits(benchmark::State &state)
{
	size_t freed = 0, stillHeld = 0;
	for (auto _ : state)
	{
		state.PauseTiming();
		setUpBattle(int(state.range(0)));
		for (int i = 0; i < 20; ++i)
		{
			unitTick();
		}
		std::vector<DROID *> victims;
		for (DROID *d : apsDroidLists[0])
		{
			if (victims.size() < 50)
			{
				victims.push_back(d);
			}
		}
		for (DROID *d : victims)
		{
			killDroid(d);
		}
		unitTick();
		const size_t before = droidStorage().liveCount();
		for (DROID *d : victims)
		{
			stillHeld += d->refHolders.empty() ? 0 : 1;
		}
		state.ResumeTiming();
		objmemProcessDestroyedList();
		state.PauseTiming();
		freed += before - droidStorage().liveCount();
		tearDownBattle();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * 50);
	state.counters["freed"] = double(freed) / double(state.iterations());
	state.counters["still_held"] = double(stillHeld) / double(state.iterations());
}
BENCHMARK(BM_FreeDeadUnits)->Arg(400)->Arg(4000)->Iterations(3)->Unit(benchmark::kMicrosecond);
} // namespace
