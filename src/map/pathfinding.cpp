// The path-finding service: the request and result records, the "vxPath" workers with their job queues,
// the table of pending results, and the small blocking and reachability queries.
#include "map/pathfinding.h"

#include "lib/framework/crc.h"
#include "lib/framework/debug.h"
#include "lib/netplay/syncdebug.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sdl/vxwindow.h"
#include "map/mapgrid.h"
#include "src/objects/multiplaystate.h"
#include "objects/droid.h"
#include "structure/structuredef.h"

#include <glm/vec2.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <future>
#include <unordered_map>
#include <vector>

namespace
{
using PathJob = std::packaged_task<PATHRESULT(FPathExecuteContext &)>;

// One worker's queue. The semaphore counts the queued jobs (and one post per worker at shutdown); each worker runs
// its jobs in queue order on its own search context, so the results do not depend on when a thread is scheduled.
struct PathThreadState
{
	// Counts wake-ups for the one worker that owns this state, so a post must follow each push
	// onto pathJobs.
	VX_SEMAPHORE *semaphore = nullptr;
	// Guards pathJobs, which the main thread fills and the worker empties.
	VX_MUTEX *mutex = nullptr;
	std::deque<PathJob> pathJobs;
};

std::vector<VX_THREAD *> pathThreads;
// Held by pointer because each worker keeps the raw address of its state, which must not move when
// this vector grows.
std::vector<std::unique_ptr<PathThreadState>> pathStates;
// Atomic because the main thread sets it without taking the mutexes under which the workers read
// it.
std::atomic<bool> fpathQuitFlag{false};
// Keyed by unit id, so a unit has at most one pending result and a new request replaces the old
// one.
std::unordered_map<uint32_t, std::future<PATHRESULT>> pathResults; // main thread only
// Without workers the searches run on the main thread, on one context kept as a single worker keeps its own.
std::unique_ptr<FPathExecuteContext> mainThreadContext;

int fpathThreadFunc(void *data)
{
	auto *state = static_cast<PathThreadState *>(data);
	std::unique_ptr<FPathExecuteContext> context = fpathNewExecuteContext();
	while (true)
	{
		vxWaitSemaphore(state->semaphore);
		vxLockMutex(state->mutex);
		// Tested before the queue, so a worker woken during shutdown leaves even when jobs remain.
		// A job already running is finished first.
		if (fpathQuitFlag)
		{
			break;
		}
		if (state->pathJobs.empty())
		{
			ASSERT(false, "Received a signal but no job to consume!");
			vxUnlockMutex(state->mutex);
			continue;
		}
		// The job is moved out and the mutex released before it runs; otherwise the main thread
		// would block in fpathRoute for the length of a search.
		PathJob job = std::move(state->pathJobs.front());
		state->pathJobs.pop_front();
		vxUnlockMutex(state->mutex);
		job(*context); // the result, or the exception, goes into the job's future
	}
	// Reached only through the break above, which leaves the loop with the mutex still held.
	vxUnlockMutex(state->mutex);
	context.reset();
	return 0;
}

// Mixes v into h. The result depends on the order of the calls, so destination tiles (3, 5) and
// (5, 3) are not treated as the same pair.
uint64_t hashCombine(uint64_t h, uint64_t v)
{
	return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

// Picks the queue from the request alone, never from queue lengths, so equal requests meet on one
// worker and its context in the order they were made. Destinations are reduced to tiles: with
// 128-unit tiles, x = 1290 and x = 1400 both count as column 10.
size_t chooseWorker(const PATHREQUEST &job)
{
	const size_t n = pathStates.size();
	if (n <= 1)
	{
		return 0;
	}
	const int cls = fpathPropulsionClass(job.propulsion);
	uint64_t h = 0x9e3779b97f4a7c15ull + uint64_t(cls);
	// Class 1 leaves out owner and move type, so its requests for one destination tile share a
	// worker whoever makes them.
	if (cls != 1)
	{
		// Widening through int64_t sign-extends, which gives a negative value one well-defined
		// 64-bit form.
		h = hashCombine(h, uint64_t(int64_t(job.owner)));
		h = hashCombine(h, uint64_t(int64_t(job.moveType)));
	}
	h = hashCombine(h, uint64_t(int64_t(job.destination.x / TILE_UNITS)));
	h = hashCombine(h, uint64_t(int64_t(job.destination.y / TILE_UNITS)));
	return size_t(h % n);
}

// The upper bounds are exclusive: a coordinate equal to the map's size in world units is already
// off the map.
bool onWorld(int32_t x, int32_t y)
{
	return x >= 0 && y >= 0 && x < world_coord(mapWidth) && y < world_coord(mapHeight);
}

// Condenses a path into one number for the sync log, copying the points into the vector type that
// the checksum takes.
uint32_t pathCrc(const std::vector<Vector2i> &path)
{
	std::vector<glm::ivec2> points;
	points.reserve(path.size());
	for (const Vector2i &p : path)
	{
		points.emplace_back(p.x, p.y);
	}
	return ~crcSumVector2i(0, points.data(), points.size());
}
} // namespace

// One processor is left out of the count and two workers are the ceiling: 0, 1 or 2 processors
// give 1 worker, 3 or more give 2.
size_t fpathWorkerCountFor(int processors)
{
	return processors < 2 ? 1 : size_t(std::min(processors - 1, 2));
}

// With n = 0 no state is created, and fpathRoute then runs each search itself on the main thread.
void fpathStartWorkers(size_t n)
{
	// Cleared before any thread is created; a flag left set by an earlier fpathStopThreads would
	// make new workers quit at their first wake-up.
	fpathQuitFlag = false;
	if (!pathThreads.empty())
	{
		return;
	}
	debug(LOG_INFO, "Using threads: %zu", n);
	for (size_t i = 0; i < n; ++i)
	{
		auto state = std::make_unique<PathThreadState>();
		state->semaphore = vxCreateSemaphore(0);
		state->mutex = vxCreateMutex();
		// The semaphore and mutex must exist by now, since the thread may use them at once. Moving
		// the unique_ptr afterwards leaves the state at the same address.
		pathThreads.push_back(vxCreateThread(fpathThreadFunc, state.get(), "vxPath"));
		pathStates.push_back(std::move(state));
	}
}

bool fpathInitialise()
{
	fpathStartWorkers(fpathWorkerCountFor(vxGetLogicalCPUCount()));
	return true;
}

void fpathStopThreads()
{
	if (!pathThreads.empty())
	{
		// Set before the posts, so that a worker woken by one of them finds the flag and does not
		// go looking for a job.
		fpathQuitFlag = true;
		for (auto &state : pathStates)
		{
			vxPostSemaphore(state->semaphore);
		}
		// All workers must have ended before their semaphores, mutexes and queues are destroyed
		// below.
		for (VX_THREAD *thread : pathThreads)
		{
			vxJoinThread(thread);
		}
		pathThreads.clear();
		for (auto &state : pathStates)
		{
			vxDestroySemaphore(state->semaphore);
			vxDestroyMutex(state->mutex);
		}
		pathStates.clear(); // queued jobs are dropped unrun; their futures report a broken promise
	}
	mainThreadContext.reset();
	fpathClearBlockingMapCache();
}

void fpathFrameUpdate() {}

// Runs one search and turns its outcome into a verdict. It works on the request and the given
// context and touches no DROID; fpathRoute later copies the result into the unit on the main
// thread.
PATHRESULT fpathExecute(FPathExecuteContext &context, const PATHREQUEST &job)
{
	PATHRESULT result;
	result.unitId = job.unitId;
	// Failure is the starting value, so a rejected nearest route or a failed search needs no
	// assignment of its own.
	result.retval = FPR_FAILED;
	// Kept so that fpathRoute can tell whether the unit still wants this destination when it
	// collects the result.
	result.requestedDest = job.destination;
	const AStarResult astar = fpathAStarRoute(context, result.sMove, job);
	switch (astar)
	{
	case ASR_NEAREST:
		if (job.nearestAllowed)
		{
			debug_logWithId(int(job.unitId), __func__, "** Nearest route -- accepted **");
			result.retval = FPR_OK;
		}
		else
		{
			debug_logWithId(int(job.unitId), __func__, "** Nearest route -- rejected **");
		}
		break;
	case ASR_FAILED:
		debug_logWithId(int(job.unitId), __func__, "** Failed route **");
		// Lift units other than transporters get a single waypoint straight to the destination
		// when the search fails; for transporters the failure stands.
		if (job.propulsion == PROPULSION_TYPE_LIFT && job.droidType != DROID_TRANSPORTER &&
		    job.droidType != DROID_SUPERTRANSPORTER)
		{
			debug_logWithId(int(job.unitId), __func__, "Doing fallback for non-transport VTOL");
			result.sMove.asPath = {job.destination};
			result.sMove.moveDestination = job.destination;
			result.retval = FPR_OK;
		}
		break;
	case ASR_OK:
		ASSERT(!result.sMove.asPath.empty(), "Ok result but no path in result");
		debug_logWithId(int(job.unitId), __func__, "Got route of length %d", int(result.sMove.asPath.size()));
		result.retval = FPR_OK;
		break;
	}
	return result;
}

// Works in two phases. A call for a unit that is not waiting queues a job and returns FPR_WAIT; a
// later call with Status at MOVEWAITROUTE collects the result. This function never sets
// MOVEWAITROUTE itself, so that is left to the caller.
FPathResult fpathRoute(MOVE_CONTROL *psMove, uint32_t unitId, int32_t startX, int32_t startY, int32_t tX, int32_t tY,
                       PROPULSION_TYPE propulsion, DROID_TYPE droidType, FPATH_MOVETYPE moveType, int32_t owner,
                       bool nearestAllowed, StructureBounds targetFootprint)
{
	const int id = int(unitId);
	debug_logWithId(id, __func__, "called(*,id=%d,sx=%d,sy=%d,ex=%d,ey=%d,prop=%d,type=%d,move=%d,owner=%d)", id,
	                startX, startY, tX, tY, int(propulsion), int(droidType), int(moveType), owner);
#define FPATH_ROUTE_ARGS id, startX, startY, tX, tY, int(propulsion), int(droidType), int(moveType), owner
	// This check and the next return before the table is touched, so a result already pending for
	// the unit stays there.
	if (!onWorld(startX, startY) || !onWorld(tX, tY))
	{
		debug(LOG_ERROR, "Droid trying to find path to/from invalid location (%d %d) -> (%d %d).", startX, startY, tX,
		      tY);
		debug_logWithId(id, __func__, "Invalid start/end.");
		syncLogLine(__func__, "fpathRoute(..., %d, %d, %d, %d, %d, %d, %d, %d, %d) = FPR_FAILED", FPATH_ROUTE_ARGS);
		return FPR_FAILED;
	}
	if (startX == tX && startY == tY)
	{
		debug_logWithId(id, __func__, "Tried to move nowhere");
		syncLogLine(__func__, "fpathRoute(..., %d, %d, %d, %d, %d, %d, %d, %d, %d) = FPR_FAILED", FPATH_ROUTE_ARGS);
		return FPR_FAILED;
	}
	if (psMove->Status == MOVEWAITROUTE)
	{
		debug_logWithId(id, __func__, "Checking if we have a path yet");
		auto it = pathResults.find(unitId);
		if (it == pathResults.end())
		{
			ASSERT(false, "Missing path result promise");
			return FPR_FAILED;
		}
		PATHRESULT result;
		try
		{
			result = it->second.get(); // waits until the worker has produced it
		}
		catch (const std::exception &e)
		{
			// The workers stopped before running the job.
			debug(LOG_ERROR, "Path job for droid %d was not run: %s", id, e.what());
			pathResults.erase(it);
			return FPR_FAILED;
		}
		// Has to come before the move below, which takes the path out of result.
		ASSERT(result.retval != FPR_OK || !result.sMove.asPath.empty(), "Ok result but no path in list");
		psMove->moveDestination = result.sMove.moveDestination;
		// Set for failed results too; the returned value, not Status, tells whether the route is
		// usable.
		psMove->Status = MOVENAVIGATE;
		psMove->asPath = std::move(result.sMove.asPath);
		ASSERT(result.retval != FPR_OK || !psMove->asPath.empty(), "Ok result but no path after copy");
		// A future yields its value only once, so the entry goes as soon as it has been read.
		pathResults.erase(it);
		debug_logWithId(id, __func__, "Got a path to (%d, %d)! Length=%d Retval=%d", psMove->moveDestination.x,
		                psMove->moveDestination.y, int(psMove->asPath.size()), int(result.retval));
		syncLogLine(__func__, "fpathRoute(..., %d, %d, %d, %d, %d, %d, %d, %d, %d) = %d, path[%d] = %08X->(%d, %d)",
		            FPATH_ROUTE_ARGS, int(result.retval), int(psMove->asPath.size()), pathCrc(psMove->asPath),
		            psMove->moveDestination.x, psMove->moveDestination.y);
		// If the destination changed while the job was pending, the old path stays in psMove, but
		// control falls through to queue a search for the new destination and returns FPR_WAIT.
		if (result.requestedDest == Vector2i{tX, tY})
		{
			return result.retval;
		}
	}

	PATHREQUEST job;
	job.origin = {startX, startY};
	job.destination = {tX, tY};
	job.propulsion = propulsion;
	job.droidType = droidType;
	job.moveType = moveType;
	job.owner = owner;
	job.unitId = unitId;
	job.nearestAllowed = nearestAllowed;
	job.targetFootprint = targetFootprint;
	// Must precede the lambda below, which copies the request; later changes to job would not
	// reach the search.
	fpathSetBlockingMap(job);
	debug(LOG_NEVER, "starting new job for droid %d 0x%x", id, unitId);
	// A replaced job is not cancelled: it still runs, and its result is discarded. Destroying the
	// future of a packaged_task does not wait for it.
	pathResults.erase(unitId);
	PathJob task([job](FPathExecuteContext &context) { return fpathExecute(context, job); });
	// Taken while this function still owns the task, since the push below moves it away.
	pathResults[unitId] = task.get_future();

	if (pathStates.empty())
	{
		// No workers: the search runs here, so the result is ready when collected.
		if (!mainThreadContext)
		{
			mainThreadContext = fpathNewExecuteContext();
		}
		task(*mainThreadContext);
		syncLogLine(__func__, "fpathRoute(..., %d, %d, %d, %d, %d, %d, %d, %d, %d) = FPR_WAIT", FPATH_ROUTE_ARGS);
		// FPR_WAIT is returned although the result is ready, so callers see the same sequence of
		// results with or without workers.
		return FPR_WAIT;
	}
	PathThreadState &state = *pathStates[chooseWorker(job)];
	vxLockMutex(state.mutex);
	// Used only for the log. A job the worker is already running has left the queue, hence "at
	// least" in the message.
	const size_t earlier = state.pathJobs.size();
	state.pathJobs.push_back(std::move(task));
	vxUnlockMutex(state.mutex);
	// Posted after the push; a worker woken earlier could find the queue empty and trip its
	// assertion.
	vxPostSemaphore(state.semaphore);
	debug_logWithId(id, __func__, "Queued up a path-finding request to (%d, %d), at least %d items earlier in queue",
	                tX, tY, int(earlier));
	syncLogLine(__func__, "fpathRoute(..., %d, %d, %d, %d, %d, %d, %d, %d, %d) = FPR_WAIT", FPATH_ROUTE_ARGS);
#undef FPATH_ROUTE_ARGS
	return FPR_WAIT;
}

// Adapts a unit's order to fpathRoute: settles the move type, shifts blocked end points to open
// ground, and decides which footprint to aim for and whether a nearest route will do.
FPathResult fpathDroidRoute(DROID *psDroid, int32_t tX, int32_t tY, FPATH_MOVETYPE moveType)
{
	const PROPULSION_STATS *psPropStats = psDroid ? psDroid->getPropulsionStats() : nullptr;
	// Also catches a null psDroid, for which the line above yields null stats, so the dereference
	// that follows is reached only with a unit.
	ASSERT_OR_RETURN(FPR_FAILED, psPropStats != nullptr, "invalid propulsion stats pointer");
	ASSERT_OR_RETURN(FPR_FAILED, psDroid->type == OBJ_DROID, "We got passed an object that isn't a DROID!");
	const PROPULSION_TYPE propulsion = psPropStats->propulsionType;

	if (moveType == FMT_MOVE && !isHumanPlayer(psDroid->player) && psDroid->numWeaps > 0 &&
	    psDroid->asWeaps[0].nStat > 0)
	{
		moveType = FMT_ATTACK; // armed computer units plan through enemy structures
	}
	const Vector2i start =
	    fpathNearestOpenPosition({psDroid->pos.x, psDroid->pos.y}, propulsion, psDroid->player, moveType);
	const TERRAIN_TILE *target = mapTile(map_coord(tX), map_coord(tY));
	StructureBounds footprint = objectBounds(target ? target->psObject : nullptr);
	Vector2i end{tX, tY};
	// A negative size means there is no footprint. Where an object stands on the target tile, the
	// end point stays inside it and the search gets its footprint instead.
	if (footprint.size.x < 0)
	{
		end = fpathNearestOpenPosition(end, propulsion, psDroid->player, moveType);
	}
	debug_logWithId(int(psDroid->id), __func__, "Want to go to (%d, %d) -> (%d, %d), going (%d, %d) -> (%d, %d)",
	                map_coord(psDroid->pos.x), map_coord(psDroid->pos.y), map_coord(tX), map_coord(tY),
	                map_coord(start.x), map_coord(start.y), map_coord(end.x), map_coord(end.y));
	bool acceptNearest = true;
	switch (psDroid->order.type)
	{
	case DORDER_BUILD:
	case DORDER_LINEBUILD:
		// The site being built now is at the order's first position (a line's end is its second).
		footprint = structureStatsBounds(static_cast<const STRUCTURE_STATS *>(psDroid->order.psStats),
		                                 psDroid->order.pos.x, psDroid->order.pos.y, psDroid->order.direction);
		// With this false, fpathExecute reports a route that only gets near the target as
		// FPR_FAILED.
		acceptNearest = false;
		break;
	case DORDER_HELPBUILD:
	case DORDER_DEMOLISH:
	case DORDER_REPAIR:
		acceptNearest = false;
		break;
	default:
		break;
	}
	return fpathRoute(&psDroid->sMove, psDroid->id, start.x, start.y, end.x, end.y, propulsion, psDroid->droidType,
	                  moveType, psDroid->player, acceptNearest, footprint);
}

// Does nothing when no result is pending. A queued or running job is not stopped; its result just
// has no reader.
void fpathForgetDroid(uint32_t id)
{
	pathResults.erase(id);
}

// Replaces the path with a single waypoint, without any blocking test. Status and any pending
// result are left as they are.
void fpathSetStraightRoute(DROID *psDroid, int32_t x, int32_t y)
{
	psDroid->sMove.asPath = {Vector2i{x, y}};
	psDroid->sMove.moveDestination = {x, y};
}

// Returns an open position unchanged; otherwise searches the five by five tiles around it for the
// open one whose centre is nearest, the first in row order winning ties. If none is open, the
// position comes back as it was.
Vector2i fpathNearestOpenPosition(Vector2i position, PROPULSION_TYPE propulsion, int owner, FPATH_MOVETYPE moveType)
{
	const int32_t tx = map_coord(position.x), ty = map_coord(position.y);
	if (!fpathIsTileBlockingFor(tx, ty, propulsion, owner, moveType))
	{
		return position;
	}
	int64_t best = INT64_MAX;
	int32_t bx = tx, by = ty;
	for (int32_t y = ty - 2; y <= ty + 2; ++y)
	{
		for (int32_t x = tx - 2; x <= tx + 2; ++x)
		{
			// Row 0 and column 0 are never chosen, even when they are on the map and open.
			if (x < 1 || y < 1 || !tileOnMap(x, y) || fpathIsTileBlockingFor(x, y, propulsion, owner, moveType))
			{
				continue;
			}
			const int64_t dx = world_coord(x) + TILE_UNITS / 2 - position.x;
			const int64_t dy = world_coord(y) + TILE_UNITS / 2 - position.y;
			if (dx * dx + dy * dy < best)
			{
				best = dx * dx + dy * dy;
				bx = x;
				by = y;
			}
		}
	}
	// Moves the position only as far as the chosen tile's edge, not to its centre. With 128-unit
	// tiles, (300, 200) in blocked tile (2, 1) becomes (384, 200) if tile (3, 1) is chosen.
	return {std::clamp(position.x, world_coord(bx), world_coord(bx) + TILE_UNITS - 1),
	        std::clamp(position.y, world_coord(by), world_coord(by) + TILE_UNITS - 1)};
}

// Compares precomputed continent numbers instead of searching, so it is cheap but says nothing
// about the route itself.
bool fpathCheck(Vector3i orig, Vector3i dest, PROPULSION_TYPE propulsion)
{
	if (!onWorld(orig.x, orig.y) || !onWorld(dest.x, dest.y))
	{
		return false;
	}
	if (propulsion == PROPULSION_TYPE_NUM)
	{
		ASSERT(false, "Bad propulsion type");
		return false;
	}
	// Both ends are first shifted off blocked tiles, counting every structure, so a position under
	// a building is judged by open ground within two tiles, if there is any.
	const Vector2i a = fpathNearestOpenPosition({orig.x, orig.y}, propulsion, 0, FMT_BLOCK);
	const Vector2i b = fpathNearestOpenPosition({dest.x, dest.y}, propulsion, 0, FMT_BLOCK);
	const TERRAIN_TILE *origTile = mapTile(map_coord(a.x), map_coord(a.y));
	const TERRAIN_TILE *destTile = mapTile(map_coord(b.x), map_coord(b.y));
	ASSERT_OR_RETURN(false, origTile != nullptr && destTile != nullptr, "Bad tile parameter");
	switch (propulsion)
	{
	case PROPULSION_TYPE_WHEELED:
	case PROPULSION_TYPE_TRACKED:
	case PROPULSION_TYPE_LEGGED:
	case PROPULSION_TYPE_PROPELLOR:
	case PROPULSION_TYPE_HALF_TRACKED:
		return origTile->limitedContinent == destTile->limitedContinent;
	case PROPULSION_TYPE_HOVER:
		return origTile->hoverContinent == destTile->hoverContinent;
	// Lift units are not bound to continents: any two positions on the map will do.
	case PROPULSION_TYPE_LIFT:
		return true;
	default:
		ASSERT(false, "Should never get here, unknown propulsion !");
		return false;
	}
}
