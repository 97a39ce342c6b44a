// Propulsion types, terrain speed factors, weapon modifiers and propulsion sounds.
#pragma once

#include <cstdint>
#include <vector>

#include "stats/statsdef.h"

// Empties the propulsion-type table and frees the terrain speed table.
void releasePropulsionTables();
