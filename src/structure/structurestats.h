// The table of structure stats, as far as other subsystems look structures up by id.
#pragma once

#include <vector>

#include "structure/structuredef.h"

extern std::vector<STRUCTURE_STATS> asStructureStats;

// Index of the structure stats whose id equals the text, or -1.
int32_t structStatsIndexByName(const char *name);

