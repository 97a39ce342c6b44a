// Unit movement: sending a unit somewhere, stopping or turning it, and the per-tick movement state machine.
#pragma once

#include <cstdint>

#include "map/astar.h"

struct DROID;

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
