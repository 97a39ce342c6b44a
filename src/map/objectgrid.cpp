// The object grid over one point tree. Two filter sets let repeated per-player searches within a tick skip
// objects already settled: the unseen filters for visibility, the friendly filters for repair searches.
#include "map/objectgrid.h"

#include "droid/move.h"
#include "lib/framework/debug.h"
#include "map/mapgrid.h"
#include "map/pointtree.h"
#include "src/objects/multiplaystate.h"
#include "objects/droid.h"
#include "objects/feature.h"
#include "objects/objmem.h"
#include "structure/structuredef.h"
#include "objects/tickprofile.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{
std::unique_ptr<PointTree> gridPointTree;
std::unique_ptr<PointTree::Filter[]> unseenFilters;
std::unique_ptr<PointTree::Filter[]> friendlyFilters;
uint32_t drift = 0;
int32_t largestDroidRadius = 0;
uint64_t changes = 0;
std::vector<uint16_t> insertedMarks; // by insertion number, while the reset fills the tree
std::vector<uint16_t> sortedMarks;   // by index into the sorted points

// Judged by where the object is now (the tree's copy of its position follows it through the tick), not by where the
// tree found it.
bool insideCircle(const PointTree::Position &at, int32_t x, int32_t y, uint32_t radius)
{
	const int64_t dx = int64_t(at.x) - x, dy = int64_t(at.y) - y;
	return dx * dx + dy * dy <= int64_t(radius) * int64_t(radius);
}

template <typename Excluded>
const GridList &filteredQuery(GridList &out, PointTree::Filter *filters, int32_t x, int32_t y, uint32_t radius,
                              int player, Excluded &&excluded)
{
	out.clear();
	if (!gridPointTree || player < 0 || player >= MAX_PLAYERS)
	{
		return out;
	}
	PointTree::Filter *filter = filters ? &filters[player] : nullptr;
	auto &found = filter ? gridPointTree->query(*filter, x, y, radius) : gridPointTree->query(x, y, radius);
	const std::vector<uint32_t> &indices = gridPointTree->lastFilteredQueryIndices();
	for (size_t i = 0; i < found.size(); ++i)
	{
		auto *psObj = static_cast<BASE_OBJECT *>(found[i]);
		if (excluded(psObj))
		{
			if (filter && (*filter)[indices[i]] == 0)
			{
				(*filter)[indices[i]] = 1;
			}
			continue;
		}
		if (insideCircle(gridPointTree->positionAt(indices[i]), x, y, radius))
		{
			out.push_back(psObj);
		}
	}
	return out;
}

// Starts fetching what the reset reads and writes of an object: its place and state, and its per-tick sight marks.
void prefetchForReset(const BASE_OBJECT *psObj)
{
	__builtin_prefetch(&psObj->died, 1);
	__builtin_prefetch(&psObj->seenInTick, 1);
}

void prefetchForReset(const DROID *psDroid)
{
	prefetchForReset(static_cast<const BASE_OBJECT *>(psDroid));
	__builtin_prefetch(&psDroid->droidType); // and the kind and components its radius is read from
	__builtin_prefetch(&psDroid->numWeaps);  // and what its mark is taken from
	__builtin_prefetch(&psDroid->psActionTarget[0]);
}

// Hands each object of the list to insert in order, a few objects after the fetch of each has started: the objects
// of a list lie anywhere in memory, and each costs the reset only a few instructions once it is there.
template <typename List, typename Insert> void insertFetchingAhead(const List &list, Insert &&insert)
{
	constexpr int AHEAD = 8;
	auto ahead = list.begin();
	for (int i = 0; i < AHEAD && ahead != list.end(); ++i, ++ahead)
	{
		prefetchForReset(*ahead);
	}
	for (auto it = list.begin(); it != list.end(); ++it)
	{
		if (ahead != list.end())
		{
			prefetchForReset(*ahead);
			++ahead;
		}
		insert(*it);
	}
}

void insertObject(BASE_OBJECT *psObj)
{
	if (psObj->died != 0)
	{
		return;
	}
	psObj->gridIndex = gridPointTree->insert(psObj, psObj->pos.x, psObj->pos.y);
	insertedMarks.push_back(gridMarkOf(psObj));
	std::fill(std::begin(psObj->seenInTick), std::end(psObj->seenInTick), 0);
}
} // namespace

bool gridInitialise()
{
	ASSERT(gridPointTree == nullptr, "gridInitialise already called, without calling gridShutDown.");
	++changes;
	gridPointTree = std::make_unique<PointTree>();
	unseenFilters = std::make_unique<PointTree::Filter[]>(MAX_PLAYERS);
	friendlyFilters = std::make_unique<PointTree::Filter[]>(MAX_PLAYERS);
	return true;
}

void gridReset()
{
	const tickprofile::Scope profile(TickSystem::Searches);
	++changes;
	if (!gridPointTree)
	{
		return;
	}
	gridPointTree->clear();
	insertedMarks.clear();
	largestDroidRadius = 0;
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		insertFetchingAhead(apsDroidLists[player],
		                    [](DROID *psDroid)
		                    {
			                    insertObject(psDroid);
			                    if (psDroid->died == 0)
			                    {
				                    largestDroidRadius = std::max(largestDroidRadius, moveObjRadius(psDroid));
			                    }
		                    });
		insertFetchingAhead(apsStructLists[player], insertObject);
	}
	insertFetchingAhead(apsFeatures, insertObject);
	gridPointTree->sort();
	sortedMarks.resize(insertedMarks.size());
	for (size_t i = 0; i < insertedMarks.size(); ++i)
	{
		sortedMarks[gridPointTree->sortedIndex(uint32_t(i))] = insertedMarks[i];
	}
	drift = 0;
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		unseenFilters[player].assign(gridPointTree->size() + 1, 0);
		friendlyFilters[player].assign(gridPointTree->size() + 1, 0);
	}
}

void gridObjectMoved(const BASE_OBJECT *psObj)
{
	++changes;
	if (!gridPointTree)
	{
		return;
	}
	// The object keeps its insertion number; the tree knows where that point went in the sort.
	const size_t i = gridPointTree->sortedIndex(psObj->gridIndex);
	if (gridPointTree->holds(i, psObj))
	{
		const int32_t x = psObj->pos.x, y = psObj->pos.y;
		gridPointTree->setPosition(i, x, y);
		const int64_t nearW = int64_t(world_coord(mapWidth)) + 1024, nearH = int64_t(world_coord(mapHeight)) + 1024;
		if (x >= -1024 && y >= -1024 && x < nearW && y < nearH)
		{
			const PointTree::Position home = gridPointTree->sortedPositionAt(i);
			const uint64_t dx = uint64_t(std::llabs(int64_t(x) - home.x)),
			               dy = uint64_t(std::llabs(int64_t(y) - home.y));
			drift = uint32_t(std::min<uint64_t>(std::max<uint64_t>({drift, dx, dy}), UINT32_MAX));
		}
	}
}

uint16_t gridMarkOf(const BASE_OBJECT *psObj)
{
	const bool idle = psObj->type == OBJ_DROID &&
	                  (psObj->numWeaps == 0 || static_cast<const DROID *>(psObj)->psActionTarget[0] == nullptr);
	return uint16_t(psObj->player | (idle ? GRID_MARK_IDLE_UNIT : 0));
}

namespace
{
void setMark(const BASE_OBJECT *psObj, uint16_t mark)
{
	if (!gridPointTree)
	{
		return;
	}
	const size_t i = gridPointTree->sortedIndex(psObj->gridIndex);
	if (gridPointTree->holds(i, psObj))
	{
		sortedMarks[i] = mark;
	}
}
} // namespace

void gridObjectMarkChanged(const BASE_OBJECT *psObj)
{
	setMark(psObj, gridMarkOf(psObj));
}

void gridObjectForgotten(const BASE_OBJECT *psObj)
{
	setMark(psObj, psObj->player); // no idle mark: whatever comes to live at this address is read itself
}

uint32_t gridDrift()
{
	return drift;
}

int32_t gridLargestDroidRadius()
{
	return largestDroidRadius;
}

uint64_t gridChangeCount()
{
	return changes;
}

void gridShutDown()
{
	++changes;
	gridPointTree.reset();
	unseenFilters.reset();
	friendlyFilters.reset();
}

const GridList &gridObjectsInRadius(int32_t x, int32_t y, uint32_t radius)
{
	static GridList out;
	gridObjectsInRadius(x, y, radius, out);
	return out;
}

namespace
{
// Room for every point of the tree: each candidate is written, and kept only inside the circle, without a branch to
// mispredict or a capacity check per point. An idle unit whose owner's bit is in idleOwnersLeftOut is not kept.
void objectsInRadius(int32_t x, int32_t y, uint32_t radius, GridList &out, uint32_t idleOwnersLeftOut)
{
	const tickprofile::Scope profile(TickSystem::Searches);
	static GridList candidates;
	out.clear();
	if (!gridPointTree)
	{
		return;
	}
	if (candidates.size() < gridPointTree->size())
	{
		candidates.resize(gridPointTree->size());
	}
	BASE_OBJECT **kept = candidates.data();
	size_t count = 0;
	if (idleOwnersLeftOut != 0)
	{
		const uint16_t *allMarks = sortedMarks.data();
		gridPointTree->visit(x, y, radius,
		                     [&](void *data, const PointTree::Position &at, size_t i)
		                     {
			                     const uint32_t mark = allMarks[i], owner = mark & 0xffu;
			                     const bool leftOut = (mark & GRID_MARK_IDLE_UNIT) != 0 && owner < 32 &&
			                                          ((idleOwnersLeftOut >> owner) & 1u) != 0;
			                     kept[count] = static_cast<BASE_OBJECT *>(data);
			                     count += (insideCircle(at, x, y, radius) && !leftOut) ? 1 : 0;
		                     });
	}
	else
	{
		gridPointTree->visit(x, y, radius,
		                     [&](void *data, const PointTree::Position &at)
		                     {
			                     kept[count] = static_cast<BASE_OBJECT *>(data);
			                     count += insideCircle(at, x, y, radius) ? 1 : 0;
		                     });
	}
	out.assign(kept, kept + count);
}
} // namespace

void gridObjectsInRadius(int32_t x, int32_t y, uint32_t radius, GridList &out)
{
	objectsInRadius(x, y, radius, out, 0);
}

void gridObjectsInRadiusLeavingOutIdle(int32_t x, int32_t y, uint32_t radius, uint32_t idleOwners, GridList &out)
{
	objectsInRadius(x, y, radius, out, idleOwners);
}

const GridList &gridObjectsInRect(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY)
{
	const tickprofile::Scope profile(TickSystem::Searches);
	static GridList out;
	out.clear();
	if (gridPointTree)
	{
		for (void *data : gridPointTree->query(minX, minY, maxX, maxY))
		{
			out.push_back(static_cast<BASE_OBJECT *>(data));
		}
	}
	return out;
}

const GridList &gridFriendlyDroidsInRadius(int32_t x, int32_t y, uint32_t radius, int player)
{
	const tickprofile::Scope profile(TickSystem::Searches);
	static GridList out;
	return filteredQuery(out, friendlyFilters.get(), x, y, radius, player,
	                     [player](BASE_OBJECT *psObj)
	                     {
		                     if (psObj->type != OBJ_DROID || psObj->died != 0 ||
		                         alliances[psObj->player][player] != ALLIANCE_FORMED)
		                     {
			                     return true;
		                     }
		                     const auto *psDroid = static_cast<const DROID *>(psObj);
		                     const PROPULSION_STATS *prop = psDroid->getPropulsionStats();
		                     const bool vtol = prop && prop->propulsionType == PROPULSION_TYPE_LIFT;
		                     return vtol && (psDroid->sMove.Status != MOVEINACTIVE || psDroid->sMove.vertSpeed != 0);
	                     });
}

const GridList &gridUnseenObjectsInRadius(int32_t x, int32_t y, uint32_t radius, int player)
{
	static GridList out;
	gridUnseenObjectsInRadius(x, y, radius, player, out);
	return out;
}

void gridUnseenObjectsInRadius(int32_t x, int32_t y, uint32_t radius, int player, GridList &out)
{
	const tickprofile::Scope profile(TickSystem::Searches);
	filteredQuery(out, unseenFilters.get(), x, y, radius, player,
	              [player](BASE_OBJECT *psObj) { return psObj->seenInTick[player] == 255; });
}
