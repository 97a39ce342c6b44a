// The list of playable levels: built-in level lists and the map packages of the "maps" folder,
// plus one map archive a replay may hand over in memory.
#pragma once

#include "src/data/searchpath.h"

#include <string>
#include <vector>

bool loadLevFile(const char *filename, searchPathMode datadir, bool skipDataFiles, const char *realFileName);
bool buildMapList(bool campaignOnly);
bool CheckForMod(const char *realFileName);
bool CheckForRandom(const char *realFileName, const char *dataFile);
// Virtual paths of the map packages ("maps/<name>.vx"), in enumeration order.
std::vector<std::string> listMapFiles();
