// Mods: the names the user wants per game mode, mounting the entries of a mods folder,
// the record of every mounted mod with its digest, and the views other subsystems send or store.
#pragma once

#include "lib/framework/crc.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VxMods
{
struct LoadedMod
{
	LoadedMod(std::string name, std::string vfsPath, std::string mountedPath);

	// Computed from the mod's file on first use; a folder mod stays all zero.
	const Sha256 &getHash();

	std::string name;        // entry name in its folder
	std::string vfsPath;     // sub-folder as passed to addSubdirs, "/", entry name
	std::string mountedPath; // the real path that was mounted
	Sha256 hash;
};
} // namespace VxMods

extern std::vector<std::string> globalMods;
extern std::vector<std::string> campaignMods;
extern std::vector<std::string> multiplayMods;
extern std::vector<std::string> overrideMods;
extern std::string overrideModList;
extern bool useOverrideMods;

// Mounts every entry of `subdir` (virtual, "/"-separated) below `basedir` (real, ends with the separator);
// `checkList` filters by exact name. Returns how many entries this call mounted.
size_t addSubdirs(const char *basedir, const char *subdir, bool appendToPath, const std::vector<std::string> *checkList,
                  bool addToModList);
void removeSubdirs(const char *basedir, const char *subdir);
void printSearchPath();
std::string makePlatformPath(const std::string &path);

void setOverrideMods(const std::string &modList);
void clearOverrideMods();
bool hasOverrideMods();
void clearCampaignMods();
bool hasCampaignMods();

void clearLoadedMods();
const std::vector<VxMods::LoadedMod> &getLoadedMods();
// Tells, on the fatal part, that a data file the game cannot run without did not load, and with mods loaded that
// they may be to blame.
void logUnableToLoad(const char *fileName);
// Sorted, de-duplicated names joined with ", ", at most 254 bytes.
const std::string &getLoadedModListString();
const std::vector<std::string> &getLoadedModNamesForScripts();
// One digest per loaded mod, in mount order.
const std::vector<Sha256> &getModHashList();
// `vfsPath` of the first loaded mod whose file has this digest, else empty.
std::string findLoadedModFileByHash(const Sha256 &hash);
