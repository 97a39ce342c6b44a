// What the last game file or map package read left for the load and save sequences.
#pragma once

#include "src/data/levels.h"

#include <cstdint>

extern uint32_t saveGameVersion;
// Game time at which the loaded game resumes, ms.
extern uint32_t savedGameTime;
// Scroll limits in tiles; width and height both 0 mean the whole map.
extern int32_t savedScrollMinX, savedScrollMinY, savedScrollWidth, savedScrollHeight;
extern GAME_TYPE savedGameType;
// The file read last was a level's starting state, not a user save.
extern bool gameIsScenario;
// The save was made while an off-world map was played.
extern bool saveGameOnMission;
extern uint32_t savedObjId;

// GTYPE_SAVE_START or GTYPE_SAVE_MIDMISSION.
bool isSaveGameType(GAME_TYPE type);
GAME_TYPE getSaveGameType();
