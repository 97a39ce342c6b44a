// Steering of units following a path: the wish to reach the next point blended with collision avoidance.
#include "droid/movesteer.h"

#include "droid/move.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "map/mapgrid.h"
#include "map/objectgrid.h"
#include "map/pathfinding.h"
#include "objects/droid.h"

#include <algorithm>
#include <cmath>

namespace steering
{
namespace
{
int32_t maxSpeedOf(const DROID *psDroid)
{
	const PROPULSION_STATS *psProp = psDroid->getPropulsionStats();
	return psProp ? psProp->speed : 0;
}

bool isNoResult(const SteeringResult &r)
{
	return r.vector.x == 0 && r.vector.y == 0 && r.weight == 0;
}

// The vector scaled to length 32767 (a little less, so a zero vector stays zero).
Vector2i unitScaled(int64_t x, int64_t y)
{
	const int64_t len = int64_t(i64Sqrt(uint64_t(x * x + y * y))) + 1;
	return {int32_t(x * 32767 / len), int32_t(y * 32767 / len)};
}
} // namespace

void SteeringManager::addBehavior(std::unique_ptr<ISteeringBehavior> behavior)
{
	behaviors.push_back(std::move(behavior));
	results.reserve(behaviors.size());
}

Vector2i SteeringManager::calculateSteering(const SteeringContext &context)
{
	results.clear();
	for (const auto &behavior : behaviors)
	{
		if (!behavior->isEnabled(context))
		{
			continue;
		}
		const SteeringResult r = behavior->calculate(context);
		if (!isNoResult(r))
		{
			results.push_back(r);
		}
	}
	int64_t sumW = 0, ax = 0, ay = 0;
	for (const SteeringResult &r : results)
	{
		sumW += r.weight;
		ax += int64_t(r.vector.x) * r.weight / 65536;
		ay += int64_t(r.weight) * r.vector.y / 65536;
	}
	if (results.empty() || sumW == 0)
	{
		return {0, 0};
	}
	return {int32_t(ax * 65536 / sumW), int32_t(ay * 65536 / sumW)};
}

uint16_t SteeringManager::calculateSteeringDirection(const SteeringContext &context)
{
	const Vector2i v = calculateSteering(context);
	if (v.x != 0 || v.y != 0)
	{
		return iArcTan2(v.x, v.y);
	}
	return directionBetween(context.position.x, context.position.y, context.target.x, context.target.y);
}

const char *CollisionAvoidanceBehavior::getName() const
{
	return "CollisionAvoidance";
}

bool CollisionAvoidanceBehavior::isEnabled(const SteeringContext &context) const
{
	return context.droid != nullptr && !context.droid->isTransporter();
}

namespace
{
// The last steering search, kept for the same unit's slide (see moveNeighbours), with what it was asked.
struct SteeringSearch
{
	GridList found;
	int32_t x = 0, y = 0;
	uint64_t gridChanges = UINT64_MAX;
};
SteeringSearch steeringSearch;

// A unit's velocity and wish follow from its heading, speed, place, target and top speed alone. Each unit is
// judged as an obstacle by every unit near it in a tick, mostly before or after its own move, so each unit's last
// answer is kept with the inputs it answers for (in a slot chosen by its id: another unit's answer is never taken,
// as its inputs would have to be the same, and then so is the answer).
struct MotionInputs
{
	uint16_t moveDir = 0;
	int32_t speed = 0;
	Vector2i target{0, 0};
	Vector2i position{0, 0};
	int32_t maxSpeed = 0;
	bool operator==(const MotionInputs &) const = default;
};

// An obstacle's estimated velocity with what the look-ahead takes of it: its length and its heading's sine and
// cosine.
struct ObstacleMotion
{
	Vector2i velocity;
	int32_t length;
	int32_t sine, cosine;
};

ObstacleMotion obstacleMotionOf(Vector2i v)
{
	const uint16_t heading = iArcTan2(v.x, v.y);
	return {v, iHypotenuse(v.x, v.y), iSine(heading), iCosine(heading)};
}

// Half of velocity plus wish: the velocity is the heading at the speed, the wish toward the target at up to the
// top speed.
ObstacleMotion unblockedMotionOf(const MotionInputs &in)
{
	const Vector2i velocity{iSineR(in.moveDir, in.speed), iCosineR(in.moveDir, in.speed)};
	Vector2i wish{0, 0};
	const int32_t dx = in.target.x - in.position.x, dy = in.target.y - in.position.y;
	const int32_t dist = iHypotenuse(dx, dy);
	if (dist > 0)
	{
		const int32_t len = int32_t(int64_t(std::min(dist, 256)) * in.maxSpeed / 256);
		const uint16_t dir = iArcTan2(dx, dy);
		wish = {iSineR(dir, len), iCosineR(dir, len)};
	}
	return obstacleMotionOf({(velocity.x + wish.x) / 2, (velocity.y + wish.y) / 2});
}

// A slot to a cache line, so that looking one up reads one line.
struct alignas(64) KeptMotion
{
	bool filled = false;
	MotionInputs in;
	ObstacleMotion motion;
};
// More slots than the units of the largest battle, so that two units sharing a slot, each taking the other's
// answer away at every turn, stay rare.
constexpr size_t KEPT_MOTIONS = 16384;
KeptMotion keptMotions[KEPT_MOTIONS];

[[gnu::noinline]] const ObstacleMotion &refreshKeptMotion(KeptMotion &slot, const MotionInputs &in)
{
	slot = {true, in, unblockedMotionOf(in)};
	return slot.motion;
}

// Each unit near another is judged as an obstacle in every tick, so the usual answer, a kept one, is worked out where
// it is asked.
inline const ObstacleMotion &keptUnblockedMotionOf(uint32_t id, const MotionInputs &in)
{
	KeptMotion &slot = keptMotions[id % KEPT_MOTIONS];
	if (!slot.filled || !(slot.in == in))
	{
		return refreshKeptMotion(slot, in);
	}
	return slot.motion;
}

[[gnu::noinline]] ObstacleMotion blockedMotionOf(uint16_t moveDir, int32_t speed)
{
	return obstacleMotionOf({iSineR(moveDir, speed) / 2, iCosineR(moveDir, speed) / 2});
}

// How another unit moves: half its velocity when it is blocked, else half of velocity plus wish.
inline ObstacleMotion estimateObstacleMotion(DROID *psOther)
{
	const MOVE_CONTROL &m = psOther->sMove;
	const uint16_t moveDir = m.moveDirection;
	const int32_t speed = m.moveSpeed;
	if (moveBlocked(psOther))
	{
		return blockedMotionOf(moveDir, speed);
	}
	// Rerouting a unit leaves its position and current target alone, so the wish may be taken afterwards; the
	// velocity stays the one from before the check.
	const MotionInputs in{moveDir, speed, m.moveTarget, {psOther->pos.x, psOther->pos.y}, maxSpeedOf(psOther)};
	return keptUnblockedMotionOf(psOther->id, in);
}

constexpr size_t FETCH_AHEAD = 4;

// The floor of the root of n, as i64Sqrt gives it, by the shorter single-precision root below 2^22 (every distance
// within the search radius): n converts exactly, and a root under a whole number k + 1 <= 2^11 lies at least
// 1 / (2k + 2) >= 2^-12 below it, farther than half a unit in the last place there (at most 2^-14), so it never
// rounds up to k + 1.
inline uint32_t rootOf(uint64_t n)
{
	if (n < (uint64_t(1) << 22))
	{
		return uint32_t(std::sqrt(float(n)));
	}
	return i64Sqrt(n);
}

// The quotient of 64-bit division for a positive divisor, by the much shorter 32-bit division whenever both sides fit,
// as they do for every unit within the search radius.
inline int64_t quotient(int64_t numerator, int64_t divisor)
{
	if (numerator == int32_t(numerator) && divisor > 0 && divisor == int32_t(divisor))
	{
		return int32_t(numerator) / int32_t(divisor);
	}
	return numerator / divisor;
}
} // namespace

Vector2i CollisionAvoidanceBehavior::estimateObstacleVelocity(DROID *psOther)
{
	return estimateObstacleMotion(psOther).velocity;
}

SteeringResult CollisionAvoidanceBehavior::calculate(const SteeringContext &context)
{
	if (context.maxSpeed == 0)
	{
		return {};
	}
	const DROID *psDroid = context.droid;
	const int64_t desiredX = int64_t(context.target.x) - context.position.x;
	const int64_t desiredY = int64_t(context.target.y) - context.position.y;
	const int32_t R = context.radius;
	const bool vtol = psDroid->isVtol();

	// Copied: estimating another unit's velocity may reroute it, which must not touch the list being walked.
	obstacles.clear();
	gridObjectsInRadius(context.position.x, context.position.y, STEERING_SEARCH_RADIUS, steeringSearch.found);
	steeringSearch.x = context.position.x;
	steeringSearch.y = context.position.y;
	steeringSearch.gridChanges = gridChangeCount();
	const GridList &found = steeringSearch.found;
	for (size_t i = 0; i < found.size(); ++i)
	{
		// The units found lie scattered in memory: the ones a few places on are fetched while this one is judged.
		if (i + FETCH_AHEAD < found.size())
		{
			__builtin_prefetch(&found[i + FETCH_AHEAD]->died);
		}
		BASE_OBJECT *psObj = found[i];
		// A unit that died or left the map earlier in this tick stays in the grid until its next rebuild: it is in
		// nobody's way, and judging whether it is blocked could send a unit that is gone looking for a new route.
		if (psObj->type != OBJ_DROID || psObj == psDroid || psObj->died != 0)
		{
			continue;
		}
		DROID *psOther = static_cast<DROID *>(psObj);
		if (psOther->isVtol() != vtol || psOther->isTransporter() ||
		    (psOther->droidType == DROID_PERSON && psOther->player != psDroid->player))
		{
			continue;
		}
		obstacles.push_back(psOther);
		__builtin_prefetch(&keptMotions[psOther->id % KEPT_MOTIONS]); // read again in the next loop
	}

	// A bound on the length of the desired vector, for ruling out obstacles well behind without predicting them.
	const int64_t desiredBound = int64_t(i64Sqrt(uint64_t(desiredX * desiredX + desiredY * desiredY))) + 1;
	int64_t axSum = 0, aySum = 0, wSum = 0, count = 0;
	for (DROID *psOther : obstacles)
	{
		const int64_t x0 = int64_t(psOther->pos.x) - context.position.x,
		              y0 = int64_t(psOther->pos.y) - context.position.y;
		const int64_t along = desiredX * x0 + desiredY * y0;
		const int64_t dist = rootOf(uint64_t(x0 * x0 + y0 * y0));
		// The prediction moves an obstacle by less than half its distance plus 2, whichever velocity it takes, so
		// one far enough behind stays behind. Only judging whether it is blocked has effects (on its bump record,
		// its frustration and its route), so that is all that is done with it, at the same turn.
		if (along < 0 && along + desiredBound * ((dist + 1) / 2 + 3) < 0)
		{
			moveBlocked(psOther);
			continue;
		}
		const int32_t r = moveObjRadius(psOther);
		const ObstacleMotion motion = estimateObstacleMotion(psOther);
		const int32_t gap = int32_t(dist) - (r + R) * 2 / 3;
		const int32_t lookAhead =
		    gap < 1 ? 0
		            : int32_t(quotient(int64_t(gap) * std::min(context.maxSpeed / 2, motion.length), context.maxSpeed));
		Vector2i p{psOther->pos.x, psOther->pos.y};
		if (lookAhead != 0)
		{
			p.x += int32_t(int64_t(lookAhead) * motion.sine / 65536);
			p.y += int32_t(int64_t(lookAhead) * motion.cosine / 65536);
			const PROPULSION_STATS *psProp = psOther->getPropulsionStats();
			if (psProp && fpathIsTileBlocking(map_coord(p.x), map_coord(p.y), psProp->propulsionType))
			{
				p = {psOther->pos.x, psOther->pos.y};
			}
		}
		const int64_t ox = int64_t(p.x) - context.position.x, oy = int64_t(p.y) - context.position.y;
		if (desiredX * ox + desiredY * oy < 0)
		{
			continue; // behind us
		}
		const bool moved = ox != x0 || oy != y0;
		const int64_t d = std::max<int64_t>(moved ? rootOf(uint64_t(ox * ox + oy * oy)) : dist, 1);
		const int64_t g = std::max<int64_t>(d - r - R, 1);
		aySum += quotient(oy * 65536, d * g);
		axSum += quotient(ox * 65536, d * g);
		wSum += quotient(65536, g);
		++count;
	}
	if (count == 0 || (axSum == 0 && aySum == 0))
	{
		return {};
	}
	const int64_t ax = axSum / count, ay = aySum / count, wAvg = wSum / count;
	const Vector2i u = unitScaled(desiredX, desiredY);
	int64_t aX = ay, aY = -ax;
	if (desiredX * ay - desiredY * ax < 0)
	{
		aX = -ay;
		aY = ax;
	}
	const Vector2i an = unitScaled(aX, aY);
	const int64_t k = std::min<int64_t>(wAvg * R / 2, 65536);
	return {{int32_t(int64_t(u.x) * (65536 - k) + an.x * k), int32_t(int64_t(u.y) * (65536 - k) + an.y * k)}, 65536};
}
} // namespace steering

const std::vector<BASE_OBJECT *> *moveSteeringSearchAt(int32_t x, int32_t y)
{
	const steering::SteeringSearch &kept = steering::steeringSearch;
	return kept.gridChanges == gridChangeCount() && kept.x == x && kept.y == y ? &kept.found : nullptr;
}

uint16_t moveSteeringDirection(const DROID *psDroid)
{
	static steering::SteeringManager manager = []
	{
		steering::SteeringManager m;
		m.addBehavior(std::make_unique<steering::CollisionAvoidanceBehavior>());
		return m;
	}();
	const MOVE_CONTROL &m = psDroid->sMove;
	steering::SteeringContext context;
	context.droid = psDroid;
	context.position = {psDroid->pos.x, psDroid->pos.y};
	context.target = m.moveTarget;
	context.velocity = {iSineR(m.moveDirection, m.moveSpeed), iCosineR(m.moveDirection, m.moveSpeed)};
	context.direction = m.moveDirection;
	context.speed = m.moveSpeed;
	context.maxSpeed = steering::maxSpeedOf(psDroid);
	context.radius = moveObjRadius(psDroid);
	return manager.calculateSteeringDirection(context);
}
