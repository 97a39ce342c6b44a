// Per-player availability of component and structure stats.
#include "stats/availability.h"

#include "lib/framework/debug.h"
#include "src/objects/objmem.h"
#include "src/stats/research.h"
#include "src/stats/researchcontrol.h"
#include "src/structure/structurestats.h"

#include <cstring>

// Keeps one byte per player and item in heap arrays, which the alloc functions replace and the
// free functions delete. An array and its count have to change together, because
// makeEverythingAvailable overwrites as many bytes as the count says. Structure arrays take their
// length from asStructureStats, so those stats must be loaded first. Apart from this,
// mechanicsShutdown empties the list of destroyed objects.
uint8_t *componentAvailability[MAX_PLAYERS][COMP_NUMCOMPONENTS] = {};
size_t componentAvailabilityCount[COMP_NUMCOMPONENTS] = {};
uint8_t *structureAvailability[MAX_PLAYERS] = {};
size_t structureAvailabilityCount = 0;

// The parameter is wider than an entry, so 257 is refused here instead of being cut to 1, which
// would pass as ITEM_AVAILABLE.
bool isComponentStateValid(int64_t state)
{
	switch (state)
	{
	case ITEM_AVAILABLE:
	case ITEM_UNAVAILABLE:
	case ITEM_ENABLED:
	case ITEM_SUPERSEDED:
	case ITEM_SUPERSEDED_UNAVAILABLE:
	case ITEM_SUPERSEDED_ENABLED:
		return true;
	default:
		return false;
	}
}

bool allocComponentAvailability(int kind, size_t count)
{
	ASSERT_OR_RETURN(false, kind >= 0 && kind < COMP_NUMCOMPONENTS, "Invalid component kind %d", kind);
	for (auto &player : componentAvailability)
	{
		delete[] player[kind];
		player[kind] = new uint8_t[count];
		memset(player[kind], ITEM_UNAVAILABLE, count);
	}
	componentAvailabilityCount[kind] = count;
	return true;
}

void freeComponentAvailability()
{
	for (auto &player : componentAvailability)
	{
		for (auto &array : player)
		{
			delete[] array;
			array = nullptr;
		}
	}
	for (auto &count : componentAvailabilityCount)
	{
		count = 0;
	}
}

bool allocStructureAvailability()
{
	const size_t structureCount = asStructureStats.size();
	for (auto &array : structureAvailability)
	{
		// Freed first by the release operation; free here too so a second load cannot leak.
		delete[] array;
		array = nullptr;
		// With no structures loaded the pointer stays null, and makeEverythingAvailable skips it.
		if (structureCount > 0)
		{
			array = new uint8_t[structureCount];
			memset(array, ITEM_UNAVAILABLE, structureCount);
		}
	}
	structureAvailabilityCount = structureCount;
	return true;
}

void freeStructureAvailability()
{
	for (auto &array : structureAvailability)
	{
		delete[] array;
		array = nullptr;
	}
	structureAvailabilityCount = 0;
}

void makeEverythingAvailable()
{
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		for (int kind = 0; kind < COMP_NUMCOMPONENTS; ++kind)
		{
			// A kind that was not allocated, or was freed, has a null array.
			if (componentAvailability[player][kind])
			{
				memset(componentAvailability[player][kind], ITEM_AVAILABLE, componentAvailabilityCount[kind]);
			}
		}
		if (structureAvailability[player])
		{
			memset(structureAvailability[player], ITEM_AVAILABLE, structureAvailabilityCount);
		}
		for (RESEARCH &topic : asResearch)
		{
			if (!topic.excludeFromCheats)
			{
				enableResearch(&topic, player);
			}
		}
	}
}

bool mechanicsShutdown()
{
	if (!destroyedObjects.empty())
	{
		debug(LOG_INFO, "%zu destroyed objects", destroyedObjects.size());
	}
	// The global list is emptied before the first object is destroyed, so the loop walks a private
	// list that changes to destroyedObjects cannot disturb.
	BaseObjectList objects;
	objects.swap(destroyedObjects);
	for (BASE_OBJECT *psObj : objects)
	{
		objmemDestroy(psObj, true);
	}
	return true;
}
