// The per-tick AI, order, action and movement steps of a unit, and the order calls the object code makes.
#pragma once

#include <cstdint>

#include "droid/ai.h"
#include "droid/move.h"
#include "droid/order.h"
#include "droid/orderdef.h"

struct DROID;
struct BASE_OBJECT;

// False when the unit must not be updated further this tick.
bool orderUpdateDroid(DROID *psDroid);
// Keeps a guarding unit within radius of what it guards.
void orderKeepGuardPosition(DROID *psDroid, int32_t radius);
void actionUpdateDroid(DROID *psDroid);
