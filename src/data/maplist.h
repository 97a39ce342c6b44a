// The list of playable levels: built-in level lists and the map packages of the "maps" folder,
// plus one map archive a replay may hand over in memory.
#pragma once

#include "src/data/searchpath.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VxMap
{
class IOProvider;
}

bool loadLevFile(const char *filename, searchPathMode datadir, bool skipDataFiles, const char *realFileName);
bool buildMapList(bool campaignOnly);
// After the mounted mods changed: frees the levels the old mods brought, reads the palette again and rebuilds the
// full list; a list that cannot be rebuilt is fatal.
void rebuildMapListAfterModsChanged();
bool CheckForMod(const char *realFileName);
bool CheckForRandom(const char *realFileName, const char *dataFile);
// Virtual paths of the map packages ("maps/<name>.vx"), in enumeration order.
std::vector<std::string> listMapFiles();

// Keeps a zip map archive (moved in) in memory and registers its level under a name made from its digest.
bool setSpecialInMemoryMap(std::vector<uint8_t> &&mapArchiveData);
std::shared_ptr<VxMap::IOProvider> getSpecialInMemoryMapArchive(const std::string &mapName);
void clearInMemoryMapFile(void *pData);
void clearSpecialInMemoryMap();
