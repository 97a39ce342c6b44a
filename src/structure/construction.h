// Putting structures into the world and building them up: placement, modules, build points, completion.
#pragma once

#include <cstdint>

#include "structure/structuredef.h"

// The dust puffs of a structure placed or a unit put out by its factory, where the local player sees it.
void addPlacementPuffs(int32_t x, int32_t y);
STRUCTURE *buildStructureNewId(STRUCTURE_STATS *pStructureType, int32_t x, int32_t y, unsigned player, bool fromSave);
STRUCTURE *buildStructureDirNewId(STRUCTURE_STATS *pStructureType, int32_t x, int32_t y, uint16_t direction,
                                  unsigned player, bool fromSave);
bool setFunctionality(STRUCTURE *psBuilding, STRUCTURE_TYPE functionType);
void buildingComplete(STRUCTURE *psBuilding);
uint32_t structureBuildPointsToCompletion(const STRUCTURE &structure);
float structureBuildProgress(const STRUCTURE *psStruct);
uint32_t structureCurrentMaxBody(const STRUCTURE *psStruct);
STRUCTURE_STATS *getModuleStat(const STRUCTURE *psStruct);
int structPowerToBuildOrAddNextModule(const STRUCTURE *psStruct);
bool structStatsIsModule(const STRUCTURE_STATS *psStats);
void alignStructure(STRUCTURE *psBuilding);
// A loaded building of a kind that levels its ground stands at the height it was saved at: placing it again takes
// the height of the ground under it now, which a neighbour levelled later may have changed at the corners they share
// while the building kept its own. Buildings that keep the ground follow it, as their neighbours realign them.
void keepSavedStructureHeight(STRUCTURE *psBuilding, int32_t savedHeight);
void auxStructureBlocking(STRUCTURE *psStructure);
void auxStructureNonblocking(STRUCTURE *psStructure);
void releaseStructureTiles(STRUCTURE *psStructure);
// Resets the per-game structure state: counts, limits, factory numbers, production runs.
void structureInitVars();
// Recounts every player's structures of each stats record from the structure lists.
void setCurrentStructQuantity(bool displayError);
void resetStructureCounts();
