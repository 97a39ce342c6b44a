// The table of structure stats, as far as other subsystems look structures up by id.
#pragma once

#include <vector>

#include "structure/structuredef.h"

extern std::vector<STRUCTURE_STATS> asStructureStats;

// Index of the structure stats whose id equals the text, or -1.
int32_t structStatsIndexByName(const char *name);

// Places a structure (a new foundation, or one from a save) and returns it, or null.
STRUCTURE *buildStructureDir(STRUCTURE_STATS *pStructureType, int32_t x, int32_t y, uint16_t direction, unsigned player,
                             bool fromSave, uint32_t id);
// Whether the player has reached its limit for that structure kind.
bool structureLimitReached(size_t statsIndex, unsigned player);
