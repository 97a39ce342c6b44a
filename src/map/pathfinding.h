// The path-finding service: units ask for routes on the main thread, "vxPath" workers search them, and each
// unit collects its result on a later tick, waiting for the worker if needed, so that every peer applies the
// same path in the same tick.
#pragma once

#include "droid/orderdef.h"
#include "map/astar.h"
#include "objects/baseobject.h"
#include "stats/statsdef.h"

#include <cstdint>
#include <memory>

struct DROID;

enum FPathResult
{
	FPR_OK = 0,
	FPR_FAILED = 1,
	FPR_WAIT = 2,
};

struct PATHREQUEST
{
	PROPULSION_TYPE propulsion = PROPULSION_TYPE_WHEELED;
	DROID_TYPE droidType = DROID_ANY;
	Vector2i destination;
	Vector2i origin;
	StructureBounds targetFootprint{{0, 0}, {-1, -1}};
	uint32_t unitId = 0;
	FPATH_MOVETYPE moveType = FMT_MOVE;
	int32_t owner = 0;
	std::shared_ptr<const PathBlockingMap> blockingMap;
	bool nearestAllowed = false;
};

struct PATHRESULT
{
	uint32_t unitId = 0;
	MOVE_CONTROL sMove;
	FPathResult retval = FPR_FAILED;
	Vector2i requestedDest;
};

bool fpathInitialise();
// Number of workers for a machine with that many logical processors.
size_t fpathWorkerCountFor(int processors);
// Starts exactly n workers unless workers run (tools and tests; the game uses fpathInitialise).
void fpathStartWorkers(size_t n);
void fpathStopThreads();
void fpathFrameUpdate();

FPathResult fpathDroidRoute(DROID *psDroid, int32_t tX, int32_t tY, FPATH_MOVETYPE moveType);
FPathResult fpathRoute(MOVE_CONTROL *psMove, uint32_t unitId, int32_t startX, int32_t startY, int32_t tX, int32_t tY,
                       PROPULSION_TYPE propulsion, DROID_TYPE droidType, FPATH_MOVETYPE moveType, int32_t owner,
                       bool nearestAllowed, StructureBounds targetFootprint);
// The body of every path job (runs on a worker).
PATHRESULT fpathExecute(FPathExecuteContext &context, const PATHREQUEST &request);
// Drops a unit's pending result, so that it is never collected.
void fpathForgetDroid(uint32_t id);
void fpathSetStraightRoute(DROID *psDroid, int32_t x, int32_t y);

// Whether tile (x, y) blocks a unit of the propulsion when every structure counts.
inline bool fpathIsTileBlocking(int32_t x, int32_t y, PROPULSION_TYPE propulsion)
{
	return fpathIsTileBlockingFor(x, y, propulsion, 0, FMT_BLOCK);
}
// Whether a route can exist: the two positions lie on one continent for the propulsion.
bool fpathCheck(Vector3i orig, Vector3i dest, PROPULSION_TYPE propulsion);
Vector2i fpathNearestOpenPosition(Vector2i position, PROPULSION_TYPE propulsion, int owner, FPATH_MOVETYPE moveType);
