// Which component and structure stats each player may use, and the clean-up of objects left
// on the destroyed list when a game ends.
#pragma once

#include "src/objects/baseobject.h"
#include "src/stats/statsdef.h"

#include <cstddef>
#include <cstdint>

// Values of an availability entry.
enum
{
	AVAILABLE = 1,
	UNAVAILABLE = 2,
	FOUND = 4,
	REDUNDANT = 10,
	REDUNDANT_UNAVAILABLE = 11,
	REDUNDANT_FOUND = 12,
};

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
