// "main.json": the readable companion of a save's game data, with the values that only it carries.
#pragma once

#include "src/data/levels.h"

void writeMainFile(const char *path, GAME_TYPE saveType);
// First pass of a load, before the game data is applied.
void loadMainFile(const char *path);
// Second pass, after the game data was applied (or failed).
void loadMainFileFinal(const char *path);
bool mapUsesTerrainOverrides(const char *levelName);
