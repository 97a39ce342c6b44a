// Orders the player gives with a click: what the click means for each selected unit, given in queued mode.
#pragma once

#include <cstdint>

#include "droid/orderdef.h"

struct BASE_OBJECT;
struct BASE_STATS;
struct DROID;
struct STRUCTURE;

// A click on the map at a world position; with add, moves and scouts join the units' queues.
void orderSelectedLoc(uint32_t player, int32_t x, int32_t y, bool add);
void orderSelectedObj(uint32_t player, BASE_OBJECT *psObj);
// A click on an object; with add, work orders join the units' queues.
void orderSelectedObjAdd(uint32_t player, BASE_OBJECT *psObj, bool add);
// A structure placement for the selected construction units.
void orderSelectedStatsLocDir(uint32_t player, DroidOrderType order, const BASE_STATS *psStats, int32_t x, int32_t y,
                              uint16_t direction, bool add);
// A line of structures for the selected units.
void orderSelectedStatsTwoLocDir(uint32_t player, DroidOrderType order, const BASE_STATS *psStats, int32_t x1,
                                 int32_t y1, int32_t x2, int32_t y2, uint16_t direction, bool add);
// The order a map click means for the unit; altOrder is the alternative-order modifier.
DroidOrderType orderChooseForLoc(DROID *psDroid, int32_t x, int32_t y, bool altOrder);
// The order a click on the object means for the unit (NONE when it means nothing).
DroidOrderInfo orderChooseForObj(DROID *psDroid, BASE_OBJECT *psObj, bool altOrder);
// The highest module the unit's current and pending orders already ask for on the structure, or -1.
int highestPendingModule(const DROID *psDroid, const STRUCTURE *psStruct);
