// Object lookups for message handlers, over the per-player lists of the running world.
#include "src/multiplay/objectlookup.h"

#include "lib/netplay/netconstants.h"
#include "objects/droid.h"
#include "objects/feature.h"
#include "objects/objmem.h"
#include "src/objects/missionlists.h"
#include "structure/structuredef.h"

namespace
{
// A dead object (died past 1) is not found.
template <typename T> T *live(T *obj)
{
	// Null passes through as null. An object with died at 0 or 1 still counts as found; from 2 up
	// it is treated as absent.
	return obj != nullptr && obj->died > 1 ? nullptr : obj;
}

template <typename T, typename Find>
T *findInPlayerLists(const ObjectList<T> (&lists)[MAX_PLAYERS], uint32_t id, uint32_t player, Find find)
{
	// ANYPLAYER is handled before the range check below. A dead match in one list does not end the
	// search; the later lists are still tried.
	if (player == ANYPLAYER)
	{
		for (const auto &list : lists)
		{
			if (T *obj = live(find(list, id)))
			{
				return obj;
			}
		}
		return nullptr;
	}
	// An out-of-range player gives null and never indexes the array.
	return player < static_cast<uint32_t>(MAX_PLAYERS) ? live(find(lists[player], id)) : nullptr;
}
} // namespace

DROID *IdToDroid(uint32_t id, uint32_t player)
{
	return findInPlayerLists(apsDroidLists, id, player, findDroidInList);
}

DROID *findMissionDroidById(uint32_t id, uint32_t player)
{
	return findInPlayerLists(mission.apsDroidLists, id, player, findDroidInList);
}

DROID *IdToDroidIncludingMission(uint32_t id, uint32_t player)
{
	DROID *psDroid = IdToDroid(id, player);
	// The running world wins; the mission lists are searched only when it has no live droid with
	// this id.
	return psDroid != nullptr ? psDroid : findMissionDroidById(id, player);
}

STRUCTURE *IdToStruct(uint32_t id, uint32_t player)
{
	return findInPlayerLists(apsStructLists, id, player, findStructInList);
}

STRUCTURE *lookupObjectByIdForPlayer(uint32_t id, uint32_t player)
{
	if (player == ANYPLAYER)
	{
		for (uint32_t p = 0; p < static_cast<uint32_t>(MAX_PLAYERS); ++p)
		{
			// Passing one slot number at a time takes the single-player path below.
			if (STRUCTURE *psStruct = lookupObjectByIdForPlayer(id, p))
			{
				return psStruct;
			}
		}
		return nullptr;
	}
	if (player >= static_cast<uint32_t>(MAX_PLAYERS))
	{
		return nullptr;
	}
	// The cast is unchecked and relies on asking for OBJ_STRUCTURE. Unlike IdToStruct, no live()
	// filter is applied here.
	return static_cast<STRUCTURE *>(getBaseObjFromData(id, player, OBJ_STRUCTURE));
}

FEATURE *findFeatureById(uint32_t id)
{
	return findFeatureInList(apsFeatures, id);
}

BASE_OBJECT *IdToPointer(uint32_t id, uint32_t player, OBJECT_TYPE type)
{
	switch (type)
	{
	case OBJ_DROID:
		return IdToDroid(id, player);
	case OBJ_STRUCTURE:
		return IdToStruct(id, player);
	case OBJ_FEATURE:
		// Features ignore the player argument, and the dead are filtered here because
		// findFeatureById does not do it.
		return live(findFeatureById(id));
	default:
		return nullptr;
	}
}
