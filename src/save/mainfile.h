// "main.json": the readable companion of a save's game data, with the values that only it carries.
#pragma once

#include "src/data/levels.h"

#include <cstdint>

// The format version "main.json" is written with; a later one is not ours to read.
constexpr uint32_t MAIN_FILE_VERSION = 410;

void writeMainFile(const char *path, GAME_TYPE saveType);
// First pass of a load, before the game data is applied.
void loadMainFile(const char *path);
// Second pass, after the game data was applied (or failed).
void loadMainFileFinal(const char *path);
bool mapUsesTerrainOverrides(const char *levelName);
