// The movement state machine: routes from the path finder, path following, arrival and a plain ground model.
#include "droid/move.h"
#include "objects/controlhooks.h"

#include "droid/action.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "map/formation.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/objectgrid.h"
#include "map/pathfinding.h"
#include "map/raycast.h"
#include "map/visibility.h"
#include "objects/droid.h"
#include "objects/feature.h"
#include "objects/multiplaystate.h"
#include "stats/power.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include "objects/viewnotify.h"
#include "objects/gamesettings.h"
#include "objects/tickprofile.h"

namespace
{
// A unit without propulsion stats counts as a ground unit.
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

// A lift unit can't just stop in the air: MOVEHOVER lowers it to the ground and then sets
// MOVEINACTIVE itself.
void stopAtEnd(DROID *psDroid)
{
	psDroid->sMove.Status = isLift(psDroid) ? MOVEHOVER : MOVEINACTIVE;
}

// Carries the ray's ends to rayTileCheck through the void pointer and the answer back.
struct RayBlock
{
	PROPULSION_TYPE propulsion;
	int32_t startX, startY, endX, endY; // tiles
	bool blocked = false;
};

// Returning false ends the ray. The first and last tile are never tested, so a unit standing on a
// blocking tile or heading for one isn't cut off from its own path.
bool rayTileCheck(int32_t tx, int32_t ty, void *data)
{
	RayBlock &r = *static_cast<RayBlock *>(data);
	if ((tx == r.startX && ty == r.startY) || (tx == r.endX && ty == r.endY))
	{
		return true;
	}
	if (fpathIsTileBlocking(tx, ty, r.propulsion))
	{
		r.blocked = true;
		return false;
	}
	return true;
}

// "Visible" means that the straight line crosses no tile blocking this unit's propulsion; what the
// player can see doesn't matter.
bool pointVisible(const DROID *psDroid, Vector2i p)
{
	const Vector2i start{psDroid->pos.x, psDroid->pos.y};
	RayBlock r{droidPropulsionType(psDroid), map_coord(start.x), map_coord(start.y), map_coord(p.x), map_coord(p.y)};
	rayCastTiles(start, p, rayTileCheck, &r);
	return !r.blocked;
}

int32_t distTo(const DROID *psDroid, Vector2i p)
{
	return iHypotenuse(p.x - psDroid->pos.x, p.y - psDroid->pos.y);
}

// Chooses the path point to head for: an earlier one when the current one went out of sight, a later one when
// several close points are in sight. False when a new route was asked for.
bool chooseTarget(DROID *psDroid)
{
	MOVE_CONTROL &m = psDroid->sMove;
	const int32_t last = int32_t(m.asPath.size()) - 1;
	// pathIndex is one past the point being headed for, so the current point is pathIndex - 1. The
	// clamp needs a path with at least one point, which followPath makes sure of.
	int32_t i = std::clamp(m.pathIndex - 1, 0, last);
	const Vector2i cur = m.asPath[size_t(i)];
	if (!pointVisible(psDroid, cur))
	{
		bool found = false;
		// Walks back along the path for a point in sight, but only near by: it ends at the first
		// hidden point 896 units or more away, and then a new route is asked for.
		if (distTo(psDroid, cur) < 896)
		{
			for (int32_t j = i - 1; j >= 0; --j)
			{
				const Vector2i p = m.asPath[size_t(j)];
				if (pointVisible(psDroid, p))
				{
					i = j;
					found = true;
					break;
				}
				if (distTo(psDroid, p) >= 896)
				{
					break;
				}
			}
		}
		if (!found)
		{
			moveDroidToWithFormation(psDroid, m.moveDestination.x, m.moveDestination.y, FMT_MOVE);
			return false;
		}
	}
	else if (distTo(psDroid, cur) < 640)
	{
		int32_t j = i + 1;
		bool visible = false; // of the point the walk stopped at, so that its ray is cast once
		// The sight test runs before the distance test, so visible tells which of the two ended
		// the walk.
		while (j <= last && (visible = pointVisible(psDroid, m.asPath[size_t(j)])) &&
		       distTo(psDroid, m.asPath[size_t(j)]) < 640)
		{
			++j;
		}
		if (j > last)
		{
			i = last;
		}
		else
		{
			// A point in sight but 640 units or more away is still taken; a hidden one isn't. From
			// point 2, with point 3 in sight at 300 units and point 4 at 700, the unit heads for 4
			// if it is in sight and otherwise for 3.
			i = visible ? j : j - 1;
		}
	}
	// Restores the rule that pathIndex is one past the target, after the choice may have moved
	// either way.
	m.pathIndex = i + 1;
	m.moveSource = {psDroid->pos.x, psDroid->pos.y};
	m.moveTarget = m.asPath[size_t(i)];
	return true;
}

// Follows the path; returns the speed to aim for and sets the direction.
int32_t followPath(DROID *psDroid, uint16_t &aimDir)
{
	MOVE_CONTROL &m = psDroid->sMove;
	if (m.asPath.empty())
	{
		debug(LOG_WARNING, "No path to follow, but psDroid->sMove.Status = %d", int(m.Status));
		moveDroidToWithFormation(psDroid, m.moveDestination.x, m.moveDestination.y, FMT_MOVE);
		return 0;
	}
	if (!chooseTarget(psDroid))
	{
		return 0;
	}
	const bool lastPoint = m.pathIndex == int32_t(m.asPath.size());
	const int64_t d2 = distSqTo(psDroid, m.moveTarget);
	// Counts the ticks spent within 96 units (9216 is 96 squared) of the target, to notice a unit
	// that circles a point without touching it.
	if (d2 < 9216 && m.Status == MOVEPOINTTOPOINT)
	{
		++m.ticksNearTarget;
	}
	else if (m.Status != MOVEPOINTTOPOINT)
	{
		m.ticksNearTarget = 0;
	}
	bool reached;
	if (lastPoint && m.bumpTime != 0)
	{
		// A unit bumped near its goal gets an arrival area that grows with time: about 126 units
		// at first, about 179 after 1000 ms (32000). Units crowding one goal thus end their trips.
		reached = d2 < int64_t(gameTime - m.bumpTime) * 16 + 16000;
	}
	else
	{
		// 32 units for the last point and 64 for those before it. After more than 95 ticks near
		// the target the radius equals the tick count, so it starts at 96 and keeps growing.
		int64_t limit = lastPoint ? 1024 : 4096;
		if (m.ticksNearTarget > 95)
		{
			limit = int64_t(m.ticksNearTarget) * m.ticksNearTarget;
		}
		reached = d2 < limit;
	}
	if (reached)
	{
		m.ticksNearTarget = 0;
		if (!moveNextTarget(psDroid))
		{
			if (isLift(psDroid))
			{
				Vector2i landing{psDroid->pos.x, psDroid->pos.y};
				// At the end of the path a lift unit looks for a landing place and flies on if
				// that lies on another tile than the goal. Patrolling, circling and rearming units
				// are left out, since their orders and actions decide where they go next.
				if (psDroid->order.type != DORDER_PATROL && psDroid->order.type != DORDER_CIRCLE &&
				    psDroid->action != DACTION_MOVETOREARM && psDroid->action != DACTION_MOVETOREARMPOINT &&
				    actionVTOLLandingPos(psDroid, &landing) &&
				    (map_coord(landing.x) != map_coord(m.moveDestination.x) ||
				     map_coord(landing.y) != map_coord(m.moveDestination.y)))
				{
					m.moveDestination = landing;
					moveDroidToWithFormation(psDroid, landing.x, landing.y, FMT_MOVE);
				}
				else
				{
					m.Status = MOVEHOVER;
				}
			}
			else
			{
				// MOVETURN lets the unit line up with its formation before it goes inactive.
				m.Status = MOVETURN;
			}
			debug_logWithId(int(psDroid->id), __func__, "Arrived at destination!");
			return 0;
		}
	}
	aimDir = moveSteeringDirection(psDroid);
	if (m.bumpTime != 0)
	{
		// Switches between driving and pausing at growing intervals after a bump. With pauseTime 0
		// the first switch comes after more than 1500 ms; if that is at 1510 ms, the next one
		// waits until more than 3010 ms.
		if (gameTime - m.bumpTime > uint32_t(m.pauseTime) + 1500)
		{
			m.pauseTime = uint16_t(gameTime - m.bumpTime);
			m.Status = m.Status == MOVEPOINTTOPOINT ? MOVEPAUSE : MOVEPOINTTOPOINT;
		}
		// lastBump counts from bumpTime, as pauseTime does. A pause ends early when nothing has
		// bumped the unit for more than 500 ms since the last contact.
		if (m.Status == MOVEPAUSE && m.pauseTime < m.lastBump && gameTime - m.bumpTime > uint32_t(m.lastBump) + 500)
		{
			m.Status = MOVEPOINTTOPOINT;
		}
	}
	else if (m.Status == MOVEPAUSE)
	{
		// Only the bump timing above ends a pause. A neighbour's steering that judges this unit blocked clears its
		// bump record without stopping it, which left it paused on its route for good; it drives on, and a new
		// bump starts the timing again.
		m.Status = MOVEPOINTTOPOINT;
	}
	return moveCalcDroidSpeed(psDroid);
}

// Later campaigns pay more per drum.
uint32_t oilDrumPower()
{
	if (bMultiPlayer || bInTutorial)
	{
		return 100;
	}
	const unsigned campaign = getCampaignNumber();
	return campaign == 2 ? 150 : campaign == 3 ? 200 : 100;
}

// Every peer removes a picked-up feature itself, so its removal sends nothing.
void removeQuietly(FEATURE *psFeat)
{
	// The two calls must stay paired around the removal, or later messages would be suppressed
	// too.
	suppressMultiMessages(true);
	removeFeature(psFeat);
	suppressMultiMessages(false);
}

void pickUpNearby(DROID *psDroid)
{
	// Units of players not run by a human collect only under a recover order. VTOLs and
	// transporters never collect.
	if ((!isHumanPlayer(psDroid->player) && psDroid->order.type != DORDER_RECOVER) || psDroid->isVtol() ||
	    psDroid->isTransporter())
	{
		return;
	}
	// Gathered first and handled afterwards, because removing features and triggering events can
	// change the grid while it is being walked.
	std::vector<FEATURE *> found;
	for (BASE_OBJECT *psObj : gridObjectsInRadius(psDroid->pos.x, psDroid->pos.y, 320))
	{
		if (psObj->type != OBJ_FEATURE || psObj->died != 0 || std::abs(psObj->pos.z - psDroid->pos.z) >= 65)
		{
			continue;
		}
		FEATURE *psFeat = static_cast<FEATURE *>(psObj);
		if (psFeat->psStats && (psFeat->psStats->subType == FEAT_OIL_DRUM || psFeat->psStats->subType == FEAT_GEN_ARTE))
		{
			found.push_back(psFeat);
		}
	}
	for (FEATURE *psFeat : found)
	{
		if (psFeat->psStats->subType == FEAT_GEN_ARTE)
		{
			const bool taken = control::pickupArtefact(psDroid->player, psFeat->player);
			// The event comes before the removal, while the feature still exists. It is triggered
			// even when the artefact isn't taken, in which case the feature stays on the map.
			control::triggerEventPickup(psFeat, psDroid);
			if (taken)
			{
				removeQuietly(psFeat);
			}
			continue;
		}
		const uint32_t power = oilDrumPower();
		addPower(psDroid->player, int32_t(power));
		if (psDroid->player == selectedPlayer)
		{
			char text[128];
			snprintf(text, sizeof(text), _("You found %u power in an oil drum."), power);
			notifyConsoleLine(text, 0, -3); // system message
		}
		control::triggerEventPickup(psFeat, psDroid);
		removeQuietly(psFeat);
	}
}
} // namespace

// Flames flicker over a burning unit; visual only, so the platform's random function places them.
static void showBurning(const DROID *psDroid)
{
	const int height = psDroid->sDisplay.imd != nullptr ? psDroid->sDisplay.imd->boundsMax.y : 0;
	// Effect positions have the height as their second component, so y and z change places. The
	// flames lie up to 18 units off the middle on each ground axis.
	const Vector3i at{psDroid->pos.x + 18 - rand() % 36, psDroid->pos.z + height / 3, psDroid->pos.y + 18 - rand() % 36};
	notifyEffect({at, EFFECT_EXPLOSION, EXPLOSION_SMALL, false, nullptr, 0});
}

uint16_t directionBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
	return iArcTan2(x2 - x1, y2 - y1);
}

const char *moveStatusName(int status)
{
	static const char *const names[] = {"Inactive",    "Navigate", "Turn",      "Pause",  "P2P",
	                                    "Turn2target", "Hover",    "Waitroute", "Shuffle"};
	// The status value is the index, so the names must keep the order of the status enumeration.
	return status >= 0 && status < int(sizeof(names) / sizeof(names[0])) ? names[status] : "Error";
}

// Gets a route and sets the state that will follow it; moving starts in moveUpdateDroid. False
// means that no route was found or that it had no points for a new formation.
bool moveDroidToBase(DROID *psDroid, int32_t x, int32_t y, bool bFormation, FPATH_MOVETYPE moveType)
{
	FPathResult result = FPR_OK;
	// Campaign transporters fly straight and skip the formation code below.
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
		// The goal is stored because the MOVEWAITROUTE state asks for the route again with it
		// every tick until the path finder answers.
		psDroid->sMove.Status = MOVEWAITROUTE;
		psDroid->sMove.moveDestination = {x, y};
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
	                int(psDroid->id), psDroid->baseSpeed, psDroid->sMove.moveSpeed, unsigned(x), map_coord(x), unsigned(y),
	                map_coord(y));
	MOVE_CONTROL &m = psDroid->sMove;
	m.Status = MOVENAVIGATE;
	m.pathIndex = 0;
	// The old formation is left first, even when the unit then joins one for the same goal.
	formationLeaveAny(psDroid);
	if (bFormation)
	{
		UNIT_FORMATION *psFormation = formationFind(psDroid->player, m.moveDestination.x, m.moveDestination.y);
		if (psFormation == nullptr)
		{
			ASSERT_OR_RETURN(false, !m.asPath.empty(), "Invalid point count for path of %s", droidGetName(psDroid));
			const Vector2i last = m.asPath.back();
			// The formation faces along the last stretch of the path. A path with a single point
			// has no stretch, so the unit's own position serves as its start.
			const Vector2i from =
			    m.asPath.size() >= 2 ? m.asPath[m.asPath.size() - 2] : Vector2i{psDroid->pos.x, psDroid->pos.y};
			formationNew(&psFormation, psDroid->player, FS_LINE, m.moveDestination.x, m.moveDestination.y,
			             directionBetween(from.x, from.y, last.x, last.y));
		}
		// Still null if no formation could be made; the unit then travels alone.
		if (psFormation)
		{
			formationJoin(psFormation, psDroid);
			psDroid->psFormation = psFormation;
		}
	}
	return true;
}

bool moveDroidToWithFormation(DROID *psDroid, int32_t x, int32_t y, FPATH_MOVETYPE moveType)
{
	return moveDroidToBase(psDroid, x, y, true, moveType);
}

bool moveDroidToNoFormation(DROID *psDroid, int32_t x, int32_t y, FPATH_MOVETYPE moveType)
{
	ASSERT_OR_RETURN(false, x != 0 && y != 0, "Bad movement position");
	return moveDroidToBase(psDroid, x, y, false, moveType);
}

void moveDroidToDirect(DROID *psDroid, int32_t x, int32_t y)
{
	ASSERT_OR_RETURN(, psDroid->isVtol(), "Only valid for a VTOL unit");
	fpathSetStraightRoute(psDroid, x, y);
	psDroid->sMove.Status = MOVENAVIGATE;
	psDroid->sMove.pathIndex = 0;
	formationLeaveAny(psDroid);
}

void moveTurnDroidToPoint(DROID *psDroid, int32_t x, int32_t y)
{
	// A unit that already faces the point keeps its state and isn't sent through a turn.
	if (directionBetween(psDroid->pos.x, psDroid->pos.y, x, y) != psDroid->rot.direction)
	{
		psDroid->sMove.moveTarget = {x, y};
		psDroid->sMove.Status = MOVETURNTOTARGET;
	}
}

// Leaves moveSpeed as it is, so the unit can slow down over the next ticks; moveReallyStopDroid
// sets it to zero at once.
void moveStopDroid(DROID *psDroid)
{
	ASSERT_OR_RETURN(, psDroid->getPropulsionStats() != nullptr, "invalid propulsion stats pointer");
	psDroid->sMove.Status = isLift(psDroid) ? MOVEHOVER : MOVEINACTIVE;
}

void moveReallyStopDroid(DROID *psDroid)
{
	psDroid->sMove.Status = MOVEINACTIVE;
	psDroid->sMove.moveSpeed = 0;
}

// Moves on to the next path point and keeps pathIndex one past it. False at the end of the path,
// and for an empty path too, since both numbers are zero.
bool moveNextTarget(DROID *psDroid)
{
	MOVE_CONTROL &m = psDroid->sMove;
	if (m.pathIndex == int32_t(m.asPath.size()))
	{
		return false;
	}
	ASSERT_OR_RETURN(false, m.pathIndex >= 0 && m.pathIndex < int32_t(m.asPath.size()),
	                 "psDroid->sMove.pathIndex out of bounds %d/%d.", m.pathIndex, int(m.asPath.size()));
	m.moveSource = m.pathIndex == 0 ? Vector2i{psDroid->pos.x, psDroid->pos.y} : m.asPath[size_t(m.pathIndex - 1)];
	m.moveTarget = m.asPath[size_t(m.pathIndex)];
	++m.pathIndex;
	return true;
}

// Runs one tick of movement: the state decides the speed and direction to aim for, the model for
// the unit's kind moves it, and the effects of the new position follow.
void moveUpdateDroid(DROID *psDroid)
{
	const tickprofile::Scope profile(TickSystem::Movement);
	ASSERT_OR_RETURN(, psDroid->getPropulsionStats() != nullptr, "Invalid propulsion stats pointer");
	// An EMP hit freezes the unit for 10 seconds of game time; its state is kept, so it carries on
	// afterwards.
	if (psDroid->lastHitSubClass == WSC_EMP && gameTime - psDroid->timeLastHit < 10000)
	{
		return;
	}
	MOVE_CONTROL &m = psDroid->sMove;
	const Vector3i oldPos = psDroid->pos;
	int32_t aimSpeed = 0;
	uint16_t aimDir = psDroid->rot.direction;
	bool pathStep = false;
	bool started = false, stoppedBefore = false; // for the sounds
	switch (m.Status)
	{
	case MOVEINACTIVE:
		if (psDroid->animationEvent == 1)
		{
			resetObjectAnimationState(psDroid);
		}
		stoppedBefore = m.moveSpeed == 0;
		if (m.moveSpeed == 0 && psDroid->psFormation && m.pathIndex == int32_t(m.asPath.size()))
		{
			formationLeaveAny(psDroid);
		}
		break;
	case MOVEWAITROUTE:
		moveDroidToWithFormation(psDroid, m.moveDestination.x, m.moveDestination.y, FMT_MOVE);
		// Eases off by one per tick while waiting, so a unit given a new goal on the move doesn't
		// stop dead.
		aimSpeed = std::max(m.moveSpeed - 1, 0);
		// Goes on only when the route has just arrived. In all other cases the new state is
		// handled next tick.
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
		if (psDroid->isVtol())
		{
			psDroid->rot.pitch = 0;
		}
		m.Status = MOVEPOINTTOPOINT;
		m.bumpTime = 0;
		started = m.moveSpeed == 0;
		pathStep = true;
		break;
	case MOVEPOINTTOPOINT:
	case MOVEPAUSE:
		pathStep = true;
		break;
	case MOVETURN:
		// Turns to the formation's direction if other units share it. Once the direction matches
		// exactly, or there is no such formation, the turn is over.
		if (psDroid->psFormation && psDroid->psFormation->refCount > 1 &&
		    psDroid->psFormation->dir != psDroid->rot.direction)
		{
			aimDir = psDroid->psFormation->dir;
		}
		else
		{
			m.Status = isLift(psDroid) ? MOVEPOINTTOPOINT : MOVEINACTIVE;
		}
		break;
	case MOVETURNTOTARGET:
		aimDir = directionBetween(psDroid->pos.x, psDroid->pos.y, m.moveTarget.x, m.moveTarget.y);
		break;
	case MOVEHOVER:
		m.moveSpeed = 0;
		if (psDroid->pos.z > map_Height(psDroid->pos.x, psDroid->pos.y))
		{
			// Sinks at a quarter of the base speed but at least at 60: a base speed of 244 gives
			// -61, a lower one gives -60.
			m.vertSpeed = psDroid->baseSpeed >= 244 ? -int32_t(psDroid->baseSpeed / 4) : -60;
		}
		else
		{
			psDroid->pos.z = map_Height(psDroid->pos.x, psDroid->pos.y);
			m.vertSpeed = 0;
			m.Status = MOVEINACTIVE;
			moveAlignDroidToTerrain(psDroid);
		}
		break;
	case MOVESHUFFLE:
	{
		const int64_t d2 = distSqTo(psDroid, m.moveTarget);
		const bool atEnd = m.pathIndex == int32_t(m.asPath.size());
		if (d2 < 9216)
		{
			m.ticksNearTarget = 0;
		}
		int64_t limit = atEnd ? 1024 : 4096;
		if (atEnd && m.bumpTime != 0)
		{
			limit = int64_t(gameTime - m.bumpTime) * 16 + 16000;
		}
		else if (m.ticksNearTarget > 95)
		{
			limit = int64_t(m.ticksNearTarget) * m.ticksNearTarget;
		}
		// The move out of the way also ends after 10 seconds, so a unit that can't reach its place
		// doesn't push on for ever.
		if (d2 < limit || gameTime - m.shuffleStart > 10000)
		{
			m.ticksNearTarget = 0;
			stopAtEnd(psDroid);
		}
		else
		{
			aimDir = moveSteeringDirection(psDroid);
			aimSpeed = moveCalcDroidSpeed(psDroid);
		}
		break;
	}
	default:
		ASSERT(false, "unknown move state");
		return;
	}
	// Runs after the switch because several states lead here, one of them having only just become
	// MOVEPOINTTOPOINT.
	if (pathStep)
	{
		aimSpeed = followPath(psDroid, aimDir);
	}

	if (psDroid->droidType == DROID_PERSON)
	{
		moveUpdatePersonModel(psDroid, aimSpeed, aimDir);
	}
	else if (psDroid->isCyborg())
	{
		moveUpdateCyborgModel(psDroid, aimSpeed, aimDir);
	}
	else if (isLift(psDroid))
	{
		moveUpdateVtolModel(psDroid, aimSpeed, aimDir);
	}
	else
	{
		moveUpdateGroundModel(psDroid, aimSpeed, aimDir);
	}
	// Moving can end the unit's life, so nothing below may touch the map on its behalf.
	if (psDroid->died >= 2)
	{
		return;
	}

	// Sight, pickups and area events depend on the tile, so they are updated only when the unit
	// enters another one.
	if ((oldPos.x >> TILE_SHIFT) != (psDroid->pos.x >> TILE_SHIFT) ||
	    (oldPos.y >> TILE_SHIFT) != (psDroid->pos.y >> TILE_SHIFT))
	{
		visTilesUpdate(psDroid);
		pickUpNearby(psDroid);
		control::triggerEventArea(psDroid);
	}
	if (!isLift(psDroid) && moveBlocked(psDroid))
	{
		debug_logWithId(int(psDroid->id), __func__, "status: id %d blocked", int(psDroid->id));
		m.Status = MOVETURN;
	}
	// On water the unit is aligned every tick, even when it hasn't moved.
	const TERRAIN_TILE *psTile = mapTile(map_coord(psDroid->pos.x), map_coord(psDroid->pos.y));
	if (psTile && terrainType(psTile) == TER_WATER)
	{
		moveAlignDroidToTerrain(psDroid);
	}
	// Needs an exact match with the direction worked out before the model turned the unit.
	if (m.Status == MOVETURNTOTARGET && psDroid->rot.direction == aimDir)
	{
		m.Status = isLift(psDroid) ? MOVEPOINTTOPOINT : MOVEINACTIVE;
		debug_logWithId(int(psDroid->id), __func__, "MOVETURNTOTARGET complete");
	}
	if (psDroid->periodicalDamageStart != 0 && psDroid->droidType != DROID_PERSON && psDroid->visibleForLocalDisplay())
	{
		showBurning(psDroid);
	}
	movePlayAudio(psDroid, started, stoppedBefore, aimSpeed);
	ASSERT(droidOnMap(psDroid), "%s moved off map (%u, %u)->(%u, %u)", droidGetName(psDroid), unsigned(oldPos.x),
	       unsigned(oldPos.y), unsigned(psDroid->pos.x), unsigned(psDroid->pos.y));
}
