// Collision between moving units and with blocking tiles: sliding, sidestepping, bumps and moving the unit.
#include "droid/move.h"

#include "droid/action.h"
#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "map/formation.h"
#include "map/mapgrid.h"
#include "map/objectgrid.h"
#include "map/pathfinding.h"
#include "objects/droid.h"
#include "objects/droidlife.h"
#include "objects/gamerandom.h"
#include "objects/objmem.h"
#include "src/objects/multiplaystate.h"
#include "src/structure/structuredef.h"
#include "structure/gates.h"

#include <cstdlib>

namespace
{
bool isLegged(const DROID *psDroid)
{
	return psDroid->droidType == DROID_PERSON || psDroid->isCyborg();
}

// This tick's share of a velocity in 1/256 world units per second.
int32_t tickMove(int32_t v)
{
	const int64_t t = gameTime;
	return int32_t(int64_t(v) * (t + deltaGameTime) / 256000 - int64_t(v) * t / 256000);
}

void recordBump(DROID *psDroid)
{
	MOVE_CONTROL &m = psDroid->sMove;
	if (m.bumpTime == 0)
	{
		m.bumpTime = gameTime;
		m.lastBump = 0;
		m.pauseTime = 0;
		m.bumpPosition = psDroid->pos;
		m.bumpDir = psDroid->rot.direction;
	}
	else
	{
		m.lastBump = uint16_t(gameTime - m.bumpTime);
	}
}

// Keeps only the part of the velocity that does not drive into the point c.
void tangentSlide(const DROID *psDroid, int32_t cx, int32_t cy, int32_t &vx, int32_t &vy)
{
	const int64_t rx = int64_t(psDroid->pos.x) - cx;
	const int64_t ry = int64_t(psDroid->pos.y) - cy;
	if (vx * rx + vy * ry >= 0)
	{
		return;
	}
	const int64_t k = vx * ry - vy * rx;
	int64_t tx = ry, ty = -rx;
	if (k < 0)
	{
		tx = -ry;
		ty = rx;
	}
	int64_t t2 = tx * tx + ty * ty;
	if (t2 == 0)
	{
		t2 = 1;
	}
	vx = int32_t(tx * std::llabs(k) / t2);
	vy = int32_t(ty * std::llabs(k) / t2);
}

bool blocking(int32_t tx, int32_t ty, PROPULSION_TYPE propulsion)
{
	return fpathIsTileBlocking(tx, ty, propulsion);
}
} // namespace

int32_t moveObjRadiusOfShape(const BASE_OBJECT *psObj)
{
	switch (psObj->type)
	{
	case OBJ_DROID: // a body of none of the sizes moveObjRadius knows
		return psObj->sDisplay.imd ? psObj->sDisplay.imd->sphereRadius : 0;
	case OBJ_STRUCTURE:
	case OBJ_FEATURE:
		return psObj->sDisplay.imd ? psObj->sDisplay.imd->sphereRadius / 2 : 0;
	default:
		ASSERT(false, "unknown object type");
		return 0;
	}
}

const std::vector<BASE_OBJECT *> &moveNeighbours(const DROID *psDroid, int32_t vx, int32_t vy)
{
	static std::vector<BASE_OBJECT *> neighbours;
	// A unit is touched only when it is nearer than the two radii to where this one is headed this tick, and the
	// grid's copy of every unit's position follows it; the grid finds a unit by where it stood at the reset, at most
	// the drift away on either axis. So the search need reach no further than the sum of those, as long as this unit
	// is on the map (units moved further off it are left out of the drift).
	const int32_t x = psDroid->pos.x, y = psDroid->pos.y;
	uint32_t radius = 512;
	if (x >= 0 && y >= 0 && x < world_coord(mapWidth) && y < world_coord(mapHeight))
	{
		const int64_t reach = int64_t(moveObjRadius(psDroid)) + gridLargestDroidRadius() +
		                      std::llabs(int64_t(tickMove(vx))) + std::llabs(int64_t(tickMove(vy))) + gridDrift();
		radius = uint32_t(std::clamp<int64_t>(reach, 0, 512));
		// The unit's steering has mostly just searched a wider circle around the same point, with nothing moved
		// since: that list holds every object within the radius, in the grid's order, and so do the ones of it
		// that stand within the radius now. Those are kept; the slide and the crushing of people reach none of
		// the others.
		if (radius <= STEERING_SEARCH_RADIUS)
		{
			if (const std::vector<BASE_OBJECT *> *wider = moveSteeringSearchAt(x, y))
			{
				const int64_t reach2 = int64_t(radius) * radius;
				neighbours.resize(wider->size());
				BASE_OBJECT **kept = neighbours.data();
				size_t count = 0;
				for (BASE_OBJECT *psObj : *wider)
				{
					const int64_t dx = int64_t(psObj->pos.x) - x, dy = int64_t(psObj->pos.y) - y;
					kept[count] = psObj; // written always, kept only within reach: no branch to mispredict
					count += dx * dx + dy * dy <= reach2 ? 1 : 0;
				}
				neighbours.resize(count);
				return neighbours;
			}
		}
	}
	gridObjectsInRadius(x, y, radius, neighbours);
	return neighbours;
}

// Walks its own copy of the neighbours: shuffling a unit aside runs a grid query of its own.
void moveCalcDroidSlide(DROID *psDroid, int32_t *pvx, int32_t *pvy, const std::vector<BASE_OBJECT *> &neighbours)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "Bad droid");
	const bool legged = isLegged(psDroid);
	const int32_t mx = tickMove(*pvx), my = tickMove(*pvy);
	const int32_t radius = moveObjRadius(psDroid);
	const bool frustrated = psDroid->lastFrustratedTime != 0 && gameTime - psDroid->lastFrustratedTime < 10000;
	const DROID *psObst = nullptr;
	bool stopped = false;
	for (BASE_OBJECT *psObj : neighbours)
	{
		// A unit taken aboard a transporter since the grid was made is passed like a destroyed one: it no longer
		// stands there, and shoving it aside would set a unit inside a transporter shuffling out of its formation.
		if (psObj->died != 0)
		{
			ASSERT(int(psObj->type) <= 3, "Bad pointer! type=%u", unsigned(psObj->type));
			continue;
		}
		if (psObj == psDroid || psObj->type != OBJ_DROID)
		{
			continue;
		}
		DROID *psOther = static_cast<DROID *>(psObj);
		// The tests that skip a unit have no effects, so the cheap one goes first: most neighbours are not touched.
		const int64_t dx = int64_t(psDroid->pos.x) + mx - psOther->pos.x;
		const int64_t dy = int64_t(psDroid->pos.y) + my - psOther->pos.y;
		if (mx * dx + my * dy >= 0)
		{
			continue;
		}
		const int64_t r = radius + moveObjRadius(psOther);
		if (dx * dx + dy * dy >= r * r)
		{
			continue;
		}
		if (psOther->isFlightBasedTransporter())
		{
			continue;
		}
		const bool flyingMe = psDroid->isFlying(), flyingOther = psOther->isFlying();
		if (flyingMe != flyingOther)
		{
			const DROID *ground = flyingMe ? psOther : psDroid;
			const DROID *air = flyingMe ? psDroid : psOther;
			if (ground->pos.z + moveObjRadius(ground) < air->pos.z)
			{
				continue;
			}
		}
		if (!legged && psOther->droidType == DROID_PERSON)
		{
			continue; // vehicles drive over people
		}
		if (frustrated && psOther->player == psDroid->player)
		{
			continue;
		}
		if (psObst != nullptr)
		{
			stopped = true; // caught between two units
			break;
		}
		psObst = psOther;
		recordBump(psDroid);
		if (alliedPlayers(psDroid->player, psOther->player) && psOther->action != DACTION_WAITDURINGREARM &&
		    psOther->sMove.Status == MOVEINACTIVE)
		{
			moveShuffleDroid(psOther, psDroid->sMove.moveTarget.x - psDroid->pos.x,
			                 psDroid->sMove.moveTarget.y - psDroid->pos.y);
		}
	}
	if (stopped)
	{
		*pvx = 0;
		*pvy = 0;
	}
	else if (psObst != nullptr)
	{
		tangentSlide(psDroid, psObst->pos.x, psObst->pos.y, *pvx, *pvy);
	}
}

void moveCalcBlockingSlide(DROID *psDroid, int32_t *pvx, int32_t *pvy, uint16_t wantedDir, uint16_t *pSlideDir)
{
	const PROPULSION_TYPE propulsion = droidPropulsionType(psDroid);
	const int32_t mx = tickMove(*pvx), my = tickMove(*pvy);
	const int32_t nx = psDroid->pos.x + mx, ny = psDroid->pos.y + my;
	const int32_t ntx = map_coord(nx), nty = map_coord(ny);
	const int32_t tx = map_coord(psDroid->pos.x), ty = map_coord(psDroid->pos.y);
	moveOpenAlliedGate(psDroid, ntx, nty);
	if (!blocking(ntx, nty, propulsion))
	{
		return;
	}
	if (psDroid->sMove.Status == MOVESHUFFLE)
	{
		debug_logWithId(int(psDroid->id), __func__, "Was shuffling, now stopped");
		psDroid->sMove.Status = MOVEINACTIVE;
	}
	if (!psDroid->isVtol() && psDroid->sMove.bumpTime == 0)
	{
		recordBump(psDroid);
	}
	const int32_t cx = world_coord(ntx) + TILE_UNITS / 2, cy = world_coord(nty) + TILE_UNITS / 2;
	enum
	{
		Diagonal,
		Column,
		Row,
		Inside
	} where;
	if (tx != ntx && ty != nty)
	{
		where = Diagonal;
		const int32_t bc = mx < 0 ? ntx + 1 : ntx - 1;
		const int32_t br = my < 0 ? nty + 1 : nty - 1;
		const bool blockC = blocking(bc, nty, propulsion), blockR = blocking(ntx, br, propulsion);
		if (blockC && blockR)
		{
			if (gameRand(2) != 0)
			{
				*pvx = -*pvx;
				*pvy = 0;
			}
			else
			{
				*pvx = 0;
				*pvy = -*pvy;
			}
		}
		else if (blockC)
		{
			*pvy = 0;
		}
		else if (blockR)
		{
			*pvx = 0;
		}
		else
		{
			tangentSlide(psDroid, cx, cy, *pvx, *pvy);
		}
	}
	else if (tx == ntx && ty != nty)
	{
		where = Column;
		const int32_t side = (psDroid->pos.x % TILE_UNITS) <= 64 ? tx - 1 : tx + 1;
		if (blocking(side, nty, propulsion))
		{
			*pvy = 0;
		}
		else
		{
			tangentSlide(psDroid, cx, cy, *pvx, *pvy);
		}
	}
	else if (ty == nty && tx != ntx)
	{
		where = Row;
		const int32_t side = (psDroid->pos.y % TILE_UNITS) <= 64 ? ty - 1 : ty + 1;
		if (blocking(ntx, side, propulsion))
		{
			*pvx = 0;
		}
		else
		{
			tangentSlide(psDroid, cx, cy, *pvx, *pvy);
		}
	}
	else
	{
		where = Inside;
		const bool right = (psDroid->pos.x & 64) != 0, lower = (psDroid->pos.y & 64) != 0;
		int32_t x = psDroid->pos.x, y = psDroid->pos.y;
		bool moved = false;
		if (((right && mx >= 0) || (!right && mx < 0)) && blocking(right ? tx + 1 : tx - 1, ty, propulsion))
		{
			y = lower ? world_coord(ty + 1) : world_coord(ty) - 1;
			moved = true;
		}
		if (((lower && my >= 0) || (!lower && my < 0)) && blocking(tx, lower ? ty + 1 : ty - 1, propulsion))
		{
			x = right ? world_coord(tx + 1) : world_coord(tx) - 1;
			moved = true;
		}
		if (moved)
		{
			psDroid->pos.x = std::max(x, 0);
			psDroid->pos.y = std::max(y, 0);
			gridObjectMoved(psDroid);
			*pvx = 0;
			*pvy = 0;
		}
		else
		{
			tangentSlide(psDroid, cx, cy, *pvx, *pvy);
		}
	}
	uint16_t s = iArcTan2(*pvx, *pvy);
	const auto forward = [](uint16_t d) { return d >= 0xC001 || d <= 0x3FFF; };
	if ((where == Diagonal || where == Row) && forward(wantedDir) != forward(s))
	{
		s = wantedDir;
	}
	if ((where == Diagonal || where == Column) && (wantedDir < 0x8000) != (s < 0x8000))
	{
		s = wantedDir;
	}
	if (pSlideDir)
	{
		*pSlideDir = s;
	}
}

void moveShuffleDroid(DROID *psDroid, int32_t shoveX, int32_t shoveY)
{
	const uint16_t a = iArcTan2(shoveX, shoveY);
	const int32_t len = iHypotenuse(shoveX, shoveY);
	if (len == 0)
	{
		return;
	}
	const int32_t ex = int32_t(int64_t(shoveX) * 128 / len), ey = int32_t(int64_t(shoveY) * 128 / len);
	const PROPULSION_TYPE propulsion = droidPropulsionType(psDroid);
	const auto freeAt = [&](int32_t dx, int32_t dy)
	{ return !blocking(map_coord(psDroid->pos.x + dx), map_coord(psDroid->pos.y + dy), propulsion); };
	bool leftFree = freeAt(-ey, ex), rightFree = true, frontFree = true;
	if (leftFree)
	{
		rightFree = freeAt(ey, -ex);
		if (rightFree)
		{
			frontFree = freeAt(ex, ey);
		}
	}
	for (BASE_OBJECT *psObj : gridObjectsInRadius(psDroid->pos.x, psDroid->pos.y, 192))
	{
		// Nor does a unit taken aboard since the grid was made close a side.
		if (psObj == psDroid || psObj->died != 0 || psObj->type != OBJ_DROID)
		{
			continue;
		}
		const uint16_t b = iArcTan2(psObj->pos.x - psDroid->pos.x, psObj->pos.y - psDroid->pos.y);
		const int16_t d = int16_t(uint16_t(a - b));
		if (d >= -0x5FFF && d <= -0x2001)
		{
			leftFree = false;
		}
		else if (d >= 0x2001 && d <= 0x5FFF)
		{
			rightFree = false;
		}
	}
	int32_t sx, sy;
	if (leftFree)
	{
		sx = -ey, sy = ex;
	}
	else if (rightFree)
	{
		sx = ey, sy = -ex;
	}
	else if (frontFree)
	{
		sx = ex, sy = ey;
	}
	else
	{
		return;
	}
	Vector2i dest{psDroid->pos.x + sx, psDroid->pos.y + sy};
	if (psDroid->isVtol())
	{
		actionVTOLLandingPos(psDroid, &dest);
	}
	MOVE_CONTROL &m = psDroid->sMove;
	if (m.Status != MOVESHUFFLE)
	{
		m.shuffleStart = gameTime;
	}
	m.Status = MOVESHUFFLE;
	m.moveSource = {psDroid->pos.x, psDroid->pos.y};
	m.moveTarget = dest;
	m.asPath.clear();
	m.pathIndex = 0;
	formationLeaveAny(psDroid);
}

// The unit has been bumped, has stayed near where and as it was, and its patience is out (see moveBlocked).
bool moveGiveUpAfterBump(DROID *psDroid)
{
	MOVE_CONTROL &m = psDroid->sMove;
	m.bumpTime = 0;
	m.lastBump = 0;
	m.pauseTime = 0;
	if (bMultiPlayer && !isHumanPlayer(psDroid->player))
	{
		debug_logWithId(int(psDroid->id), __func__, "FRUSTRATED");
		psDroid->lastFrustratedTime = gameTime;
	}
	else
	{
		debug_logWithId(int(psDroid->id), __func__, "BLOCKED");
	}
	if (!bMultiPlayer && psDroid->player != selectedPlayer && psDroid->lastFrustratedTime != gameTime)
	{
		return true;
	}
	if (m.pathIndex == int32_t(m.asPath.size()))
	{
		return true;
	}
	debug_logWithId(int(psDroid->id), __func__, "Trying to reroute to (%d,%d)", m.moveDestination.x, m.moveDestination.y);
	moveDroidToWithFormation(psDroid, m.moveDestination.x, m.moveDestination.y, FMT_MOVE);
	return false;
}

void moveUpdateDroidPos(DROID *psDroid, int32_t vx, int32_t vy)
{
	if (psDroid->sMove.Status == MOVEPAUSE || psDroid->died >= 2)
	{
		return;
	}
	const int32_t x = psDroid->pos.x + tickMove(vx), y = psDroid->pos.y + tickMove(vy);
	const bool onMap = x >= 0 && y >= 0 && x < world_coord(mapWidth) && y < world_coord(mapHeight);
	if (!onMap && !psDroid->isTransporter())
	{
		ASSERT(false, "droid trying to move off the map!");
		destroyDroid(psDroid, gameTime);
		return;
	}
	psDroid->pos.x = x;
	psDroid->pos.y = y;
	if (psDroid->isTransporter())
	{
		psDroid->pos.x = psDroid->pos.x == 0 ? 1 : psDroid->pos.x;
		psDroid->pos.y = psDroid->pos.y == 0 ? 1 : psDroid->pos.y;
	}
	gridObjectMoved(psDroid);
}

void moveOpenAlliedGate(DROID *psDroid, int32_t tx, int32_t ty)
{
	if (!tileOnMap(tx, ty) || psDroid->isFlying() || psDroid->isFlightBasedTransporter())
	{
		return;
	}
	BASE_OBJECT *psObj = mapTile(tx, ty)->psObject;
	if (psObj == nullptr || psObj->type != OBJ_STRUCTURE)
	{
		return;
	}
	STRUCTURE *psStruct = static_cast<STRUCTURE *>(psObj);
	if (psStruct->status == STATUS_BUILT && alliedPlayers(psStruct->player, psDroid->player) &&
	    psStruct->pStructureType && psStruct->pStructureType->type == REF_GATE)
	{
		gateUpdateState(psStruct);
	}
}
