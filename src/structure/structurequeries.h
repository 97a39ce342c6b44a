// Questions other subsystems ask about a player's structures.
#pragma once

#include <cstdint>

struct STRUCTURE;

bool structHasCBSensor(const STRUCTURE *psStruct);
bool structHasStandardSensor(const STRUCTURE *psStruct);
// Whether the player has a built structure of the stats record with that index.
bool checkSpecificStructExists(unsigned structInc, unsigned player);
// A research facility's rate in research points per second, as upgraded for its owner.
unsigned researchFacilityRate(const STRUCTURE *psStruct);
