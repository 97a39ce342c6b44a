// The movement state machine: routes from the path finder, path following, arrival and a plain ground model.
#include "droid/move.h"

#include "droid/action.h"
#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/pathfinding.h"
#include "objects/droid.h"
#include "src/multiplay/multiplay.h"

#include <algorithm>

namespace
{
constexpr int32_t ENDPOINT_LIMIT = 1024; // squared: within 32 units of the last point
constexpr int32_t WAYPOINT_LIMIT = 4096; // squared: within 64 units of a path point
constexpr int32_t NEAR_TARGET = 9216;    // squared: 96 units

bool isLift(const DROID *psDroid)
{
	const PROPULSION_STATS *psProp = psDroid->getPropulsionStats();
	return psProp && psProp->propulsionType == PROPULSION_TYPE_LIFT;
}

int64_t distSqTo(const DROID *psDroid, Vector2i p)
{
	const int64_t dx = int64_t(p.x) - psDroid->pos.x;
	const int64_t dy = int64_t(p.y) - psDroid->pos.y;
	return dx * dx + dy * dy;
}

// Per-tick amount of a per-second rate, without accumulating rounding.
int32_t perTick(int64_t rate)
{
	return int32_t(rate * (int64_t(gameTime) + deltaGameTime) / 1000 - rate * int64_t(gameTime) / 1000);
}

int32_t aimSpeedFor(const DROID *psDroid)
{
	const PROPULSION_STATS *psProp = psDroid->getPropulsionStats();
	int32_t speed = int32_t(psDroid->baseSpeed);
	if (psProp && psProp->speed > 0)
	{
		speed = std::min(speed, psProp->speed);
	}
	return std::max(speed, 0);
}

// Turns toward aimDir at the propulsion's turn speed, then accelerates or brakes toward aimSpeed and moves along
// the facing.
void groundModel(DROID *psDroid, int32_t aimSpeed, uint16_t aimDir)
{
	const PROPULSION_STATS *psProp = psDroid->getPropulsionStats();
	const int32_t turnRate = psProp && psProp->turnSpeed > 0 ? psProp->turnSpeed : 2 * 65536 / 360 * 90;
	const int32_t maxTurn = std::max(perTick(int64_t(turnRate)), 1);
	const int16_t diff = int16_t(uint16_t(aimDir - psDroid->rot.direction));
	psDroid->rot.direction = uint16_t(psDroid->rot.direction + std::clamp<int32_t>(diff, -maxTurn, maxTurn));

	// Steep turns slow the unit so that it does not overshoot a point it is turning toward.
	if (std::abs(int32_t(diff)) > 65536 / 8)
	{
		aimSpeed = aimSpeed / 4;
	}
	const int32_t accel = psProp && psProp->acceleration > 0 ? psProp->acceleration : std::max(aimSpeed, 1) * 2;
	const int32_t decel = psProp && psProp->deceleration > 0 ? psProp->deceleration : accel * 2;
	int32_t &speed = psDroid->sMove.speed;
	if (speed < aimSpeed)
	{
		speed = std::min(aimSpeed, speed + std::max(perTick(accel), 1));
	}
	else if (speed > aimSpeed)
	{
		speed = std::max(aimSpeed, speed - std::max(perTick(decel), 1));
	}
	psDroid->sMove.moveDir = psDroid->rot.direction;
	if (speed == 0)
	{
		return;
	}
	int32_t step = perTick(speed);
	// Never step past the point aimed at.
	const int64_t remaining = distSqTo(psDroid, psDroid->sMove.target);
	if (psDroid->sMove.Status == MOVEPOINTTOPOINT && int64_t(step) * step > remaining)
	{
		step = iHypotenuse(psDroid->sMove.target.x - psDroid->pos.x, psDroid->sMove.target.y - psDroid->pos.y);
	}
	const int32_t nx = psDroid->pos.x + iSineR(psDroid->rot.direction, step);
	const int32_t ny = psDroid->pos.y + iCosineR(psDroid->rot.direction, step);
	const PROPULSION_TYPE propulsion = psProp ? psProp->propulsionType : PROPULSION_TYPE_WHEELED;
	if (!fpathIsTileBlocking(map_coord(nx), map_coord(ny), propulsion))
	{
		psDroid->pos.x = nx;
		psDroid->pos.y = ny;
	}
	else if (!fpathIsTileBlocking(map_coord(nx), map_coord(psDroid->pos.y), propulsion))
	{
		psDroid->pos.x = nx; // slide along the blocking edge
	}
	else if (!fpathIsTileBlocking(map_coord(psDroid->pos.x), map_coord(ny), propulsion))
	{
		psDroid->pos.y = ny;
	}
	else
	{
		speed = 0;
	}
	if (!isLift(psDroid))
	{
		psDroid->pos.z = map_Height(psDroid->pos.x, psDroid->pos.y);
	}
}

void stopAtEnd(DROID *psDroid)
{
	psDroid->sMove.Status = isLift(psDroid) ? MOVEHOVER : MOVEINACTIVE;
}

// Follows the path; returns the speed to aim for.
int32_t followPath(DROID *psDroid)
{
	MOVE_CONTROL &m = psDroid->sMove;
	if (m.asPath.empty())
	{
		debug(LOG_WARNING, "No path to follow, but psDroid->sMove.Status = %d", int(m.Status));
		moveDroidToWithFormation(psDroid, m.destination.x, m.destination.y, FMT_MOVE);
		return 0;
	}
	const bool lastPoint = m.pathIndex == int32_t(m.asPath.size());
	const int64_t d2 = distSqTo(psDroid, m.target);
	if (d2 < NEAR_TARGET && m.Status == MOVEPOINTTOPOINT)
	{
		++m.ticksNearTarget;
	}
	else if (m.Status != MOVEPOINTTOPOINT)
	{
		m.ticksNearTarget = 0;
	}
	int64_t limit = lastPoint ? ENDPOINT_LIMIT : WAYPOINT_LIMIT;
	if (m.ticksNearTarget > 95)
	{
		limit = int64_t(m.ticksNearTarget) * m.ticksNearTarget;
	}
	if (lastPoint && m.bumpTime != 0)
	{
		limit = int64_t(gameTime - m.bumpTime) * 16 + 16000;
	}
	if (d2 < limit)
	{
		m.ticksNearTarget = 0;
		if (!moveNextTarget(psDroid))
		{
			debug_logWithId(int(psDroid->id), __func__, "Arrived at destination!");
			m.Status = isLift(psDroid) ? MOVEHOVER : MOVETURN;
			return 0;
		}
	}
	return aimSpeedFor(psDroid);
}
} // namespace

uint16_t directionBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
	return iArcTan2(x2 - x1, y2 - y1);
}

const char *moveStatusName(int status)
{
	static const char *const names[] = {"Inactive",    "Navigate", "Turn",      "Pause",  "P2P",
	                                    "Turn2target", "Hover",    "Waitroute", "Shuffle"};
	return status >= 0 && status < int(sizeof(names) / sizeof(names[0])) ? names[status] : "Error";
}

bool moveDroidToBase(DROID *psDroid, int32_t x, int32_t y, bool bFormation, FPATH_MOVETYPE moveType)
{
	(void)bFormation; // formations join here once the map provides them
	FPathResult result = FPR_OK;
	if (psDroid->isTransporter() && game.maxPlayers == 0)
	{
		fpathSetStraightRoute(psDroid, x, y);
		psDroid->sMove.Status = MOVENAVIGATE;
		psDroid->sMove.pathIndex = 0;
		return true;
	}
	if (psDroid->isTransporter())
	{
		fpathSetStraightRoute(psDroid, x, y);
	}
	else
	{
		result = fpathDroidRoute(psDroid, x, y, moveType);
	}
	if (result == FPR_WAIT)
	{
		psDroid->sMove.Status = MOVEWAITROUTE;
		psDroid->sMove.destination = {x, y};
		return true;
	}
	if (result == FPR_FAILED)
	{
		debug_logWithId(int(psDroid->id), __func__, "Path to (%d, %d) failed for droid %d", x, y, int(psDroid->id));
		psDroid->sMove.Status = MOVEINACTIVE;
		actionDroid(psDroid, DACTION_SULK);
		return false;
	}
	debug_logWithId(int(psDroid->id), __func__, "unit %d: path ok - base Speed %u, speed %d, target(%u|%d, %u|%d)",
	                int(psDroid->id), psDroid->baseSpeed, psDroid->sMove.speed, unsigned(x), map_coord(x), unsigned(y),
	                map_coord(y));
	psDroid->sMove.Status = MOVENAVIGATE;
	psDroid->sMove.pathIndex = 0;
	return true;
}

bool moveDroidToWithFormation(DROID *psDroid, int32_t x, int32_t y, FPATH_MOVETYPE moveType)
{
	return moveDroidToBase(psDroid, x, y, true, moveType);
}

bool moveDroidToNoFormation(DROID *psDroid, int32_t x, int32_t y, FPATH_MOVETYPE moveType)
{
	ASSERT_OR_RETURN(false, x > 0 && y > 0, "Bad movement position");
	return moveDroidToBase(psDroid, x, y, false, moveType);
}

void moveDroidToDirect(DROID *psDroid, int32_t x, int32_t y)
{
	ASSERT_OR_RETURN(, psDroid->isVtol(), "Only valid for a VTOL unit");
	fpathSetStraightRoute(psDroid, x, y);
	psDroid->sMove.Status = MOVENAVIGATE;
	psDroid->sMove.pathIndex = 0;
}

void moveTurnDroidToPoint(DROID *psDroid, int32_t x, int32_t y)
{
	if (directionBetween(psDroid->pos.x, psDroid->pos.y, x, y) != psDroid->rot.direction)
	{
		psDroid->sMove.target = {x, y};
		psDroid->sMove.Status = MOVETURNTOTARGET;
	}
}

void moveStopDroid(DROID *psDroid)
{
	ASSERT_OR_RETURN(, psDroid->getPropulsionStats() != nullptr, "invalid propulsion stats pointer");
	psDroid->sMove.Status = isLift(psDroid) ? MOVEHOVER : MOVEINACTIVE;
}

void moveReallyStopDroid(DROID *psDroid)
{
	psDroid->sMove.Status = MOVEINACTIVE;
	psDroid->sMove.speed = 0;
}

bool moveNextTarget(DROID *psDroid)
{
	MOVE_CONTROL &m = psDroid->sMove;
	if (m.pathIndex == int32_t(m.asPath.size()))
	{
		return false;
	}
	ASSERT_OR_RETURN(false, m.pathIndex >= 0 && m.pathIndex < int32_t(m.asPath.size()),
	                 "psDroid->sMove.pathIndex out of bounds %d/%d.", m.pathIndex, int(m.asPath.size()));
	m.src = m.pathIndex == 0 ? Vector2i{psDroid->pos.x, psDroid->pos.y} : m.asPath[size_t(m.pathIndex - 1)];
	m.target = m.asPath[size_t(m.pathIndex)];
	++m.pathIndex;
	return true;
}

void moveUpdateDroid(DROID *psDroid)
{
	ASSERT_OR_RETURN(, psDroid->getPropulsionStats() != nullptr, "Invalid propulsion stats pointer");
	if (psDroid->lastHitSubClass == WSC_EMP && gameTime - psDroid->timeLastHit < 10000)
	{
		return;
	}
	MOVE_CONTROL &m = psDroid->sMove;
	int32_t aimSpeed = 0;
	uint16_t aimDir = psDroid->rot.direction;
	switch (m.Status)
	{
	case MOVEINACTIVE:
		break;
	case MOVEWAITROUTE:
		moveDroidToWithFormation(psDroid, m.destination.x, m.destination.y, FMT_MOVE);
		aimSpeed = std::max(m.speed - 1, 0);
		if (m.Status != MOVENAVIGATE)
		{
			break;
		}
		[[fallthrough]];
	case MOVENAVIGATE:
		if (!moveNextTarget(psDroid))
		{
			stopAtEnd(psDroid);
			break;
		}
		m.Status = MOVEPOINTTOPOINT;
		m.bumpTime = 0;
		[[fallthrough]];
	case MOVEPOINTTOPOINT:
	case MOVEPAUSE:
		aimSpeed = followPath(psDroid);
		aimDir = directionBetween(psDroid->pos.x, psDroid->pos.y, m.target.x, m.target.y);
		break;
	case MOVETURN:
		m.Status = isLift(psDroid) ? MOVEPOINTTOPOINT : MOVEINACTIVE;
		break;
	case MOVETURNTOTARGET:
		aimDir = directionBetween(psDroid->pos.x, psDroid->pos.y, m.target.x, m.target.y);
		break;
	case MOVEHOVER:
		m.speed = 0;
		if (psDroid->pos.z > map_Height(psDroid->pos.x, psDroid->pos.y))
		{
			m.iVertSpeed = psDroid->baseSpeed >= 244 ? -int32_t(psDroid->baseSpeed / 4) : -60;
			psDroid->pos.z =
			    std::max(psDroid->pos.z + perTick(m.iVertSpeed), map_Height(psDroid->pos.x, psDroid->pos.y));
		}
		else
		{
			psDroid->pos.z = map_Height(psDroid->pos.x, psDroid->pos.y);
			m.iVertSpeed = 0;
			m.Status = MOVEINACTIVE;
		}
		break;
	case MOVESHUFFLE:
		if (distSqTo(psDroid, m.target) < ENDPOINT_LIMIT || gameTime - m.shuffleStart > 10000)
		{
			stopAtEnd(psDroid);
		}
		else
		{
			aimDir = directionBetween(psDroid->pos.x, psDroid->pos.y, m.target.x, m.target.y);
			aimSpeed = aimSpeedFor(psDroid);
		}
		break;
	default:
		ASSERT(false, "unknown move state");
		return;
	}
	groundModel(psDroid, m.Status == MOVEPAUSE ? 0 : aimSpeed, aimDir);
	if (m.Status == MOVETURNTOTARGET && psDroid->rot.direction == aimDir)
	{
		m.Status = isLift(psDroid) ? MOVEPOINTTOPOINT : MOVEINACTIVE;
		debug_logWithId(int(psDroid->id), __func__, "MOVETURNTOTARGET complete");
	}
	ASSERT(droidOnMap(psDroid), "%s moved off map", droidGetName(psDroid));
}
