// Questions other subsystems ask about a player's structures.
#pragma once

#include <cstdint>

struct STRUCTURE;

// The structure's sensor turret is of the counter-battery kind (or its VTOL twin).
bool structHasCBSensor(const STRUCTURE *psStruct);
bool structHasVtolCBSensor(const STRUCTURE *psStruct);
// Whether the player owns a completed satellite uplink.
bool getStructureCountFlag(unsigned player);
bool structHasStandardSensor(const STRUCTURE *psStruct);
// Whether the player has a built structure of the stats record with that index.
bool checkSpecificStructExists(unsigned structInc, unsigned player);
// A research facility's rate in research points per second, as upgraded for its owner.
unsigned researchFacilityRate(const STRUCTURE *psStruct);
