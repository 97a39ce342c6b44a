// What is mounted into the virtual file system, in which order, for the clean, campaign and
// multiplayer modes; the registry of base data directories; the mods folders.
#pragma once

#include "src/data/terrainshaderquality.h"

#include <cstdint>
#include <string>
#include <vector>

enum searchPathMode
{
	SEARCH_PATH_CLEAN = 0,
	SEARCH_PATH_CAMPAIGN = 1,
	SEARCH_PATH_MULTIPLAY = 2,
};

enum ModsFolderKind
{
	MODS_MUSIC = 0,
	MODS_GLOBAL = 1,
	MODS_AUTOLOAD = 2,
	MODS_CAMPAIGN = 3,
	MODS_MULTIPLAY = 4,
};

struct SearchPathEntry
{
	std::string path; // ends with the platform directory separator
	uint32_t priority;
};

extern std::vector<std::string> searchPathMountErrors;

void registerSearchPath(const std::string &path, uint32_t priority);
bool rebuildSearchPath(searchPathMode mode, bool force);
bool rebuildCurrentSearchPath();
bool VX_PHYSFS_MountSearchPathWrapper(const char *newDir, bool appendToPath);
void debugOutputSearchPaths();
void debugOutputSearchPathMountErrors();
std::vector<std::string> getMountedSearchPaths();
const std::string &getModsFolderForKind(ModsFolderKind kind);
std::vector<TerrainShaderQuality> listTerrainOverrides();
// Empties the registry and drops the terrain override cache (system shutdown).
void clearSearchPathRegistry();
const std::vector<SearchPathEntry> &getSearchPathRegistry();
