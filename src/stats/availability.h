// Which component and structure stats each player may use, and the clean-up of objects left
// on the destroyed list when a game ends.
#pragma once

#include "src/objects/baseobject.h"
#include "src/stats/statsdef.h"

#include <cstddef>
#include <cstdint>

// Values of an availability entry, one byte per player and item; no other value is valid.
enum ItemState : uint8_t
{
	ITEM_AVAILABLE = 1,
	ITEM_UNAVAILABLE = 2, // the player does not know the item: every entry starts so
	ITEM_ENABLED = 4,     // known (a script enabled it), not yet available
	ITEM_SUPERSEDED = 10, // available, replaced by research with something better
	ITEM_SUPERSEDED_UNAVAILABLE = 11,
	ITEM_SUPERSEDED_ENABLED = 12,
};

// True for the six values an availability entry may hold.
bool isComponentStateValid(int64_t state);

// [player][component kind] arrays with one entry per loaded record of that kind; null when not allocated.
extern uint8_t *componentAvailability[MAX_PLAYERS][COMP_NUMCOMPONENTS];
extern size_t componentAvailabilityCount[COMP_NUMCOMPONENTS];
extern uint8_t *structureAvailability[MAX_PLAYERS];
extern size_t structureAvailabilityCount;

bool allocComponentAvailability(int kind, size_t count);
void freeComponentAvailability();
// Sized by the loaded structure stats.
bool allocStructureAvailability();
void freeStructureAvailability();
void makeEverythingAvailable();
bool mechanicsShutdown();
