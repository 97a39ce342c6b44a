// Unit movement: sending a unit somewhere, stopping or turning it, and the per-tick movement state machine.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lib/gamelib/gtime.h"
#include "map/astar.h"
#include "objects/droid.h"

struct BASE_OBJECT;

bool moveDroidToWithFormation(DROID *psDroid, int32_t x, int32_t y, FPATH_MOVETYPE moveType);
bool moveDroidToNoFormation(DROID *psDroid, int32_t x, int32_t y, FPATH_MOVETYPE moveType);
bool moveDroidToBase(DROID *psDroid, int32_t x, int32_t y, bool bFormation, FPATH_MOVETYPE moveType);
// VTOLs only: a straight one-point path.
void moveDroidToDirect(DROID *psDroid, int32_t x, int32_t y);
void moveTurnDroidToPoint(DROID *psDroid, int32_t x, int32_t y);
// Lets the unit slow down to a stop (flying units settle to the ground).
void moveStopDroid(DROID *psDroid);
void moveReallyStopDroid(DROID *psDroid);
bool moveNextTarget(DROID *psDroid);
void moveUpdateDroid(DROID *psDroid);
const char *moveStatusName(int status);
// The 16-bit direction from the first point to the second.
uint16_t directionBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The direction a unit following its path aims for this tick.
uint16_t moveSteeringDirection(const DROID *psDroid);
// How far around a unit its steering looks for units in the way.
constexpr uint32_t STEERING_SEARCH_RADIUS = 256;
// The objects the last steering search found around (x, y): every object of the grid within
// STEERING_SEARCH_RADIUS, in the grid's order, while the grid has not changed since; null when there is none.
const std::vector<BASE_OBJECT *> *moveSteeringSearchAt(int32_t x, int32_t y);
// The unit's speed on its terrain and slope, as its weapons, formation and state allow.
int32_t moveCalcDroidSpeed(DROID *psDroid);
void moveAlignDroidToTerrain(DROID *psDroid);
void moveUpdateGroundModel(DROID *psDroid, int32_t aimSpeed, uint16_t aimDir);
void moveUpdateVtolModel(DROID *psDroid, int32_t aimSpeed, uint16_t aimDir);
void moveUpdatePersonModel(DROID *psDroid, int32_t aimSpeed, uint16_t aimDir);
void moveUpdateCyborgModel(DROID *psDroid, int32_t aimSpeed, uint16_t aimDir);

// Collision radius of a unit, structure or feature. Steering and sliding ask it of every neighbour, so a unit's by
// its kind and body size is answered here, the rest (a body of no size, structures, features) from the shape.
int32_t moveObjRadiusOfShape(const BASE_OBJECT *psObj);
inline int32_t moveObjRadius(const BASE_OBJECT *psObj)
{
	if (psObj->type == OBJ_DROID)
	{
		const DROID *psDroid = static_cast<const DROID *>(psObj);
		if (psDroid->droidType == DROID_PERSON)
		{
			return 20;
		}
		if (psDroid->isCyborg())
		{
			return 30;
		}
		switch (psDroid->getBodyStats()->size)
		{
		case SIZE_LIGHT:
			return 40;
		case SIZE_MEDIUM:
			return 50;
		case SIZE_HEAVY:
			return 60;
		case SIZE_SUPER_HEAVY:
			return 130;
		default:
			break;
		}
	}
	return moveObjRadiusOfShape(psObj);
}
// The objects within 512 units of the unit that a unit driving at the velocity (vx, vy) this tick could touch, copied
// so that later grid queries cannot change the list; valid until the next call or steering search. Every unit that
// the slide or the crushing of people could act on is in it, in the order of the whole 512-unit search; others may be
// left out.
const std::vector<BASE_OBJECT *> &moveNeighbours(const DROID *psDroid, int32_t vx, int32_t vy);
// Bend a velocity (1/256 units per second) around the unit's neighbours and along blocking tiles.
void moveCalcDroidSlide(DROID *psDroid, int32_t *pvx, int32_t *pvy, const std::vector<BASE_OBJECT *> &neighbours);
void moveCalcBlockingSlide(DROID *psDroid, int32_t *pvx, int32_t *pvy, uint16_t wantedDir, uint16_t *pSlideDir);
// Makes an idle unit step aside from a push in the given direction.
void moveShuffleDroid(DROID *psDroid, int32_t shoveX, int32_t shoveY);
// Whether the unit has been stuck long enough to give up; may reroute it. Neighbours' steering asks this of every
// unit near them each tick, mostly of units with no bump recorded or still within their patience, so those answers
// are given here; giving up is moveGiveUpAfterBump.
bool moveGiveUpAfterBump(DROID *psDroid);
inline bool moveBlocked(DROID *psDroid)
{
	MOVE_CONTROL &m = psDroid->sMove;
	if (m.bumpTime == 0 || m.bumpTime > gameTime)
	{
		return false;
	}
	const int32_t turned = std::abs(int32_t(int16_t(uint16_t(psDroid->rot.direction - m.bumpDir))));
	const int64_t dx = int64_t(psDroid->pos.x) - m.bumpPosition.x, dy = int64_t(psDroid->pos.y) - m.bumpPosition.y;
	if (turned > 16384 || dx * dx + dy * dy > 4096)
	{
		m.bumpTime = 0;
		m.lastBump = 0;
		m.pauseTime = 0;
		return false;
	}
	const uint32_t patience = m.Status == MOVESHUFFLE ? 2000 : 6000;
	if (gameTime - m.bumpTime <= patience)
	{
		return false;
	}
	return moveGiveUpAfterBump(psDroid);
}
void moveUpdateDroidPos(DROID *psDroid, int32_t vx, int32_t vy);
void moveOpenAlliedGate(DROID *psDroid, int32_t tx, int32_t ty);
// After the tick's motion: the start, shut-down or move sound of a unit the local player sees.
void movePlayAudio(DROID *psDroid, bool started, bool stoppedBefore, int32_t aimSpeed);
void movePlayDroidMoveAudio(DROID *psDroid);
// The check that keeps a unit's move sound playing: the unit is alive, moving and seen by the local player.
bool moveCheckDroidMovingAndVisible(void *psObj);
