// Giving units orders: the entry points every caller uses, and starting an order.
#pragma once

#include <cstdint>

#include "droid/orderapplymode.h"
#include "droid/orderdef.h"

struct DROID;
struct BASE_OBJECT;
struct BASE_STATS;

// An order without target: NONE, STOP, RTB, RTR, RECYCLE, TRANSPORTIN or HOLD.
void orderDroid(DROID *psDroid, DroidOrderType order, OrderApplyMode mode);
void orderDroidLoc(DROID *psDroid, DroidOrderType order, int32_t x, int32_t y, OrderApplyMode mode);
void orderDroidObj(DROID *psDroid, DroidOrderType order, BASE_OBJECT *psObj, OrderApplyMode mode);
void orderDroidStatsLocDir(DROID *psDroid, DroidOrderType order, const BASE_STATS *psStats, int32_t x, int32_t y,
                           uint16_t direction, OrderApplyMode mode);
void orderDroidStatsTwoLocDir(DROID *psDroid, DroidOrderType order, const BASE_STATS *psStats, int32_t x1, int32_t y1,
                              int32_t x2, int32_t y2, uint16_t direction, OrderApplyMode mode);
// Always queued, always appended to the unit's queue.
void orderDroidStatsTwoLocDirAdd(DROID *psDroid, DroidOrderType order, const BASE_STATS *psStats, int32_t x1,
                                 int32_t y1, int32_t x2, int32_t y2, uint16_t direction);
// Starts the next queued order; false when there is none or it is invalid.
bool orderDroidList(DROID *psDroid);
// Erases queued orders whose target died.
void orderCheckList(DROID *psDroid);
// Removes the queued orders aimed at the object.
void orderClearTargetFromDroidList(DROID *psDroid, const BASE_OBJECT *psTarget);
