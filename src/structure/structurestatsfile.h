// Reading the structure stats file into the structure stats table, and releasing it.
#pragma once

#include "src/stats/statsdef.h"
#include "src/structure/structuredef.h"

#include <cstdint>

class VxConfig;

// Damage of each weapon effect against each structure strength, in percent.
extern uint16_t structureStrengthModifiers[WE_NUMEFFECTS][NUM_STRUCT_STRENGTH];
// Indices of the last loaded module records of each kind (0 before any).
extern uint32_t factoryModuleStat, powerModuleStat, researchModuleStat;
// The stats of every demolish order.
extern STRUCTURE_STATS *g_psStatDestroyStruct;
// Experience level of structures in combat: the "_config_" level, or 1 while unset.
unsigned structDamageExpLevel();
// Whether the first weapon of the stats is a laser satellite.
bool isLasSat(const STRUCTURE_STATS *psStats);

// Records of an unknown type are left out; fails when the file has no "DEMOLISH" record.
bool loadStructureStats(VxConfig &ini);
bool releaseStructureStats();
// Loads the weapon-effect against structure-strength modifiers; always true.
bool loadStructureStrengthModifiers(VxConfig &ini);
