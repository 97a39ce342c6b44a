// Reading the structure stats file into the structure stats table, and releasing it.
#pragma once

#include "src/stats/statsdef.h"
#include "src/structure/structuredef.h"

#include <cstdint>

class VxConfig;

// Damage of each weapon effect against each structure strength, in percent.
extern uint16_t structureEffectModifier[WE_NUMEFFECTS][NUM_STRUCT_STRENGTH];

// Records of an unknown type are left out; fails when the file has no "DEMOLISH" record.
bool loadStructureStats(VxConfig &ini);
bool releaseStructureStats();
// Loads the weapon-effect against structure-strength modifiers; always true.
bool loadStructureStrengthModifiers(VxConfig &ini);
