// Writing a complete game state into a save folder.
#pragma once

#include "src/data/levels.h"

constexpr uint32_t CURRENT_SAVE_VERSION = 39;

// Writes the save named "<folder>.gam" (the files go into "<folder>/"); false when a file whose failure aborts the
// save could not be written. Game time runs again afterwards in every case.
bool saveGame(const char *name, GAME_TYPE saveType, bool isAutoSave = false);
// The save name without its last four characters, in a buffer that the next call overwrites.
const char *saveGameDisplayName(const char *path);
