// Questions other subsystems ask about structures, and the structure's sync log line.
#pragma once

#include <cstdint>

#include "structure/structuredef.h"

struct DROID;

bool structHasStandardSensor(const STRUCTURE *psStruct);
bool structHasCBSensor(const STRUCTURE *psStruct);
bool structHasVtolInterceptSensor(const STRUCTURE *psStruct);
bool structHasVtolCBSensor(const STRUCTURE *psStruct);
// Whether the unit may fire for this sensor structure.
bool structSensorCanTarget(const STRUCTURE *psStruct, const DROID *psDroid);
// Whether the player has a structure of the kind (built ones only with builtOnly) on the map or off-world list.
bool structureExists(int player, STRUCTURE_TYPE type, bool builtOnly, bool offWorld);
// Whether the player has a built structure of the stats record with that index.
bool checkSpecificStructExists(unsigned structInc, unsigned player);
STRUCTURE_STATS *structGetDemolishStat();
// Whether the player owned a completed satellite uplink at the last unit and structure count; the writer also keeps
// the mask of those players (bit p for player p).
void setSatUplinkExists(bool value, unsigned player);
bool getSatUplinkExists(unsigned player);
uint16_t getSatUplinkBits();
// Clears every player's uplink flag between games; the mask is left as it is.
void clearSatUplinkFlags();
// No player has an uplink: flags and bits both cleared, as at a level's start.
void resetSatUplinks();
// Construction progress for drawing: at least 0.05 so a new site shows.
float structureBuildProgressShown(const STRUCTURE *psStruct);
bool structIsSelectedLasSat(const STRUCTURE *psStruct);
// A research facility's rate in research points per second, as upgraded for its owner.
unsigned researchFacilityRate(const STRUCTURE *psStruct);
// How many of the selected player's indirect-fire units or VTOLs are assigned to the structure.
unsigned countAssignedDroids(const STRUCTURE *psStructure);
// The upgraded ECM range of a structure's stats or a unit's ECM for its owner; 0 for other objects.
unsigned objEcmRange(const BASE_OBJECT *psObj);
// Prints the structure's status line, and with debug key mappings allowed a debug line, to the console.
void printStructureInfo(STRUCTURE *psStructure);
