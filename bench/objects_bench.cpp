// Creates 10,000 units, finds each by id, walks the per-player lists and destroys them through the
// delayed-free path, so later changes to object memory are measured against the same work.
#include <benchmark/benchmark.h>

#include "objects/droid.h"
#include "objects/group.h"
#include "objects/objexternal.h"
#include "objects/objmem.h"
#include "stats/stats.h"
#include "tests/src/objects/emptyworld.h"

namespace
{
constexpr int UNIT_COUNT = 10000;

std::vector<uint32_t> createUnits(int count = UNIT_COUNT)
{
	std::vector<uint32_t> ids;
	ids.reserve(size_t(count));
	for (int i = 0; i < count; ++i)
	{
		unsigned player = unsigned(i % MAX_PLAYERS);
		DROID &droid = droidStorage().emplace(generateSynchronisedObjectId(), player);
		droid.droidType = DROID_WEAPON;
		addDroid(&droid, apsDroidLists);
		ids.push_back(droid.id);
	}
	return ids;
}

void destroyAll()
{
	for (auto &list : apsDroidLists)
	{
		while (!list.empty())
		{
			killDroid(list.front());
		}
	}
	gameTime += 100;
	objmemProcessDestroyedList();
}

void BM_CreateUnits(benchmark::State &state)
{
	setUpEmptyWorld();
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(createUnits());
		state.PauseTiming();
		objmemFreeAllDroids();
		objmemTearDown();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * UNIT_COUNT);
}
BENCHMARK(BM_CreateUnits)->Unit(benchmark::kMillisecond);

// The cost the tick pays per id lookup; it should not grow with the number of units.
void BM_FindUnitsById(benchmark::State &state)
{
	setUpEmptyWorld();
	const int count = int(state.range(0));
	std::vector<uint32_t> ids = createUnits(count);
	for (auto _ : state)
	{
		for (size_t i = 0; i < ids.size(); i += 10)
		{
			benchmark::DoNotOptimize(getBaseObjFromData(ids[i], unsigned(i % MAX_PLAYERS), OBJ_DROID));
		}
	}
	state.SetItemsProcessed(state.iterations() * int64_t(ids.size() / 10));
	objmemFreeAllDroids();
	objmemTearDown();
}
BENCHMARK(BM_FindUnitsById)->Arg(400)->Arg(4000)->Arg(UNIT_COUNT)->Unit(benchmark::kMicrosecond);

// Any id, any kind: the lookup saved games use.
void BM_FindAnyById(benchmark::State &state)
{
	setUpEmptyWorld();
	std::vector<uint32_t> ids = createUnits(int(state.range(0)));
	for (auto _ : state)
	{
		for (size_t i = 0; i < ids.size(); i += 10)
		{
			benchmark::DoNotOptimize(getBaseObjFromId(ids[i]));
		}
	}
	state.SetItemsProcessed(state.iterations() * int64_t(ids.size() / 10));
	objmemFreeAllDroids();
	objmemTearDown();
}
BENCHMARK(BM_FindAnyById)->Arg(400)->Arg(4000)->Arg(UNIT_COUNT)->Unit(benchmark::kMicrosecond);

// Freeing one unit while the world is full: the reference checks walk every unit and structure list.
void BM_FreeOneInFullWorld(benchmark::State &state)
{
	setUpEmptyWorld();
	createUnits(int(state.range(0)));
	for (auto _ : state)
	{
		state.PauseTiming();
		DROID &victim = droidStorage().emplace(generateSynchronisedObjectId(), 0u);
		victim.droidType = DROID_WEAPON;
		addDroid(&victim, apsDroidLists);
		killDroid(&victim);
		gameTime += 100;
		state.ResumeTiming();
		objmemProcessDestroyedList();
	}
	objmemFreeAllDroids();
	objmemTearDown();
}
BENCHMARK(BM_FreeOneInFullWorld)->Arg(400)->Arg(4000)->Arg(UNIT_COUNT)->Unit(benchmark::kMicrosecond);

void BM_IterateLists(benchmark::State &state)
{
	setUpEmptyWorld();
	createUnits();
	for (auto _ : state)
	{
		uint64_t sum = 0;
		for (const auto &list : apsDroidLists)
		{
			for (const DROID *psDroid : list)
			{
				sum += psDroid->id;
			}
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * UNIT_COUNT);
	objmemFreeAllDroids();
	objmemTearDown();
}
BENCHMARK(BM_IterateLists)->Unit(benchmark::kMicrosecond);

void BM_DestroyUnits(benchmark::State &state)
{
	setUpEmptyWorld();
	for (auto _ : state)
	{
		state.PauseTiming();
		createUnits();
		state.ResumeTiming();
		destroyAll();
		state.PauseTiming();
		objmemTearDown();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * UNIT_COUNT);
}
BENCHMARK(BM_DestroyUnits)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
