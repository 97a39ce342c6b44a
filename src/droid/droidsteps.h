// The per-tick AI, order, action and movement steps of a unit, and the order calls the object code makes.
#pragma once

#include <cstdint>

#include "droid/orderdef.h"

struct DROID;
struct BASE_OBJECT;

void aiUpdateDroid(DROID *psDroid);
// False when the unit must not be updated further this tick.
bool orderUpdateDroid(DROID *psDroid);
void actionUpdateDroid(DROID *psDroid);
void moveUpdateDroid(DROID *psDroid);
void moveStopDroid(DROID *psDroid);
bool weaponCanTarget(const BASE_OBJECT *psObj, const BASE_OBJECT *psTarget, int weaponSlot);
// The unit's order target when it is executing that order, else null.
BASE_OBJECT *orderStateTarget(const DROID *psDroid, DroidOrderType order);
void orderDroid(DROID *psDroid, DroidOrderType order, int mode);
void orderDroidObj(DROID *psDroid, DroidOrderType order, BASE_OBJECT *psObj, int mode);
void orderDroidLoc(DROID *psDroid, DroidOrderType order, int32_t x, int32_t y, int mode);
// Starts the next queued order; false when there is none.
bool orderDroidList(DROID *psDroid);
// Removes the queued orders aimed at the object.
void orderClearTargetFromDroidList(DROID *psDroid, const BASE_OBJECT *psTarget);
