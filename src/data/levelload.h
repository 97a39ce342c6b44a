// Loading a level by name through the initialisation stages, and releasing it again.
#pragma once

#include "lib/framework/crc.h"
#include "src/data/levels.h"

bool levLoadData(const char *name, const Sha256 *hash, const char *saveGameName, GAME_TYPE saveType);
bool levReleaseAll();
bool levUnloadMissionData();
