// Module kinds of buildings, the building standing on a tile, and finishing a building's construction.
#pragma once

struct STRUCTURE;
struct STRUCTURE_STATS;

// Factory, power and research modules.
bool structStatsIsModule(const STRUCTURE_STATS *stats);
// The module stats a building takes (factory module for factories and VTOL factories, power module for
// generators, research module for research facilities), else null.
STRUCTURE_STATS *getModuleStat(const STRUCTURE *psStruct);
// The structure on the tile, or null.
STRUCTURE *getTileStructure(int tileX, int tileY);
// Finishes construction: full build points, status built.
void buildingComplete(STRUCTURE *psBuilding);
