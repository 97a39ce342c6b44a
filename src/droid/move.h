// Unit movement: sending a unit somewhere, stopping or turning it, and the per-tick movement state machine.
#pragma once

#include <cstdint>
#include <vector>

#include "map/astar.h"

struct DROID;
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

// Collision radius of a unit, structure or feature.
int32_t moveObjRadius(const BASE_OBJECT *psObj);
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
// Whether the unit has been stuck long enough to give up; may reroute it.
bool moveBlocked(DROID *psDroid);
void moveUpdateDroidPos(DROID *psDroid, int32_t vx, int32_t vy);
void moveOpenAlliedGate(DROID *psDroid, int32_t tx, int32_t ty);
// After the tick's motion: the start, shut-down or move sound of a unit the local player sees.
void movePlayAudio(DROID *psDroid, bool started, bool stoppedBefore, int32_t aimSpeed);
void movePlayDroidMoveAudio(DROID *psDroid);
// The check that keeps a unit's move sound playing: the unit is alive, moving and seen by the local player.
bool moveCheckDroidMovingAndVisible(void *psObj);
