// Mounting game data, mods, terrain overrides and the write directory in priority order.
#include "searchpath.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/version.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/netplay/netplayer.h"
#include "src/data/modding.h"
#include "src/multiplay/multiplay.h"
#include "src/services/activity.h"

#include <libintl.h>
#include <optional>
#include <physfs.h>

// Decides which folders and archives PhysicsFS sees and in which order, so that the first mount
// holding a file supplies it. Base folders are registered by priority, and rebuildSearchPath then
// walks that registry to take down the old mounts and set up those of the requested mode. The mode
// and terrain quality of the last rebuild are remembered, which lets a repeated request return at
// once. Mount failures gather in the list declared here until the next pass through
// SEARCH_PATH_CLEAN. Register the base folders before rebuilding, since the rebuild loops only see
// what is registered.
std::vector<std::string> searchPathMountErrors;

namespace
{
// Sorted by ascending priority; entries of equal priority stay in the order they were registered.
std::vector<SearchPathEntry> searchPathRegistry;
searchPathMode currentMode = SEARCH_PATH_CLEAN;
TerrainShaderQuality lastTerrainQuality = MEDIUM;
// Empty means not yet determined. Changing the registry resets it, because another base folder may
// bring other override packages.
std::optional<std::vector<TerrainShaderQuality>> terrainOverrideCache;

const char *terrainOverrideFolder(int quality)
{
	switch (quality)
	{
	case CLASSIC:
		return "terrain_overrides/classic";
	case HIGH_QUALITY:
		return "terrain_overrides/high";
	// MEDIUM and an unchosen quality have no override folder; callers read null as "nothing to
	// mount".
	default:
		return nullptr;
	}
}

// A client of a networked game mounts the host's mods instead of its own.
bool networkClientModHashes(std::vector<Sha256> &hashes)
{
	// The hashes are filled in for a host or a local game too; only the return value tells whether
	// they apply.
	hashes = game.modHashes;
	return NetPlay.bComms && !NetPlay.isHost;
}

// Drops the result on purpose of the callers' loops, which try names that need not exist; real
// failures are still recorded by the wrapper.
void mountPath(const std::string &path, bool append = true)
{
	VX_PHYSFS_MountSearchPathWrapper(path.c_str(), append);
}

// Unmounts in repeated passes, because a path that fails once may succeed after others have gone.
// With five mounts, a first pass may remove three and a second none of the other two; that pass
// made no progress, so the loop ends and both are logged.
void clearAllSearchPaths()
{
	std::vector<std::string> remaining = getMountedSearchPaths();
	std::vector<std::string> reasons;
	while (!remaining.empty())
	{
		// Reasons are collected anew in each pass, so that reasons[i] belongs to remaining[i] when
		// the loop ends.
		reasons.clear();
		std::vector<std::string> left;
		for (const auto &path : remaining)
		{
			if (PHYSFS_unmount(path.c_str()))
			{
				continue;
			}
			const char *why = PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
			left.push_back(path);
			reasons.push_back(why ? why : "<unknown>");
		}
		const bool progress = left.size() < remaining.size();
		remaining = std::move(left);
		if (!progress)
		{
			break;
		}
	}
	for (size_t i = 0; i < remaining.size(); ++i)
	{
		debug(LOG_VX, "Unable to unmount search path: %s; (Reason: %s)", remaining[i].c_str(), reasons[i].c_str());
	}
}

void mountTerrainOverrides(const std::string &base, const char *folder, bool &loaded)
{
	// The flag is shared by all base folders of one rebuild: the first base that supplies
	// overrides wins and later ones are skipped.
	if (!folder || loaded)
	{
		return;
	}
	const bool dir = VX_PHYSFS_MountSearchPathWrapper((base + folder).c_str(), true);
	// Both forms are tried before the test, so a base with a folder and an archive gets both, the
	// folder ahead.
	const bool archive = VX_PHYSFS_MountSearchPathWrapper((base + folder + ".vx").c_str(), true);
	if (dir || archive)
	{
		loaded = true;
		debug(LOG_INFO, "Loaded terrain overrides from: %s", base.c_str());
	}
}

// Remounting the base folder moves it behind the mods just mounted.
void remountBaseBehindMods(const std::string &base)
{
	// PhysicsFS ignores a request to mount something already mounted, so without this unmount the
	// base would keep its old place.
	if (!PHYSFS_unmount(base.c_str()))
	{
		debug(LOG_VX, "* Failed to remove path %s again", base.c_str());
	}
	mountPath(base);
}

// Mounts the package under a test name, looks for a "texpages" or "tileset" folder in it and
// unmounts it again. Either folder is enough.
bool isValidTerrainOverridePackage(const std::string &package)
{
	// An archive is mounted, never read whole: its kind is checked, not its size (a texture pack may pass 2 GiB).
	const VxMountReal mounted = vxMountRealFolderOrArchive(package, "VXTerrainOverrideTest", true);
	if (mounted == VxMountReal::Refused || mounted == VxMountReal::Failed)
	{
		return false;
	}
	// PhysicsFS knows a mounted folder by its folder mount name and an archive by its own path;
	// the lookup and the unmount below both need the matching one.
	const std::string mountedAs = mounted == VxMountReal::MountedFolder ? vxFolderMountName(package) : package;
	const char *mp = PHYSFS_getMountPoint(mountedAs.c_str());
	std::string root = mp ? mp : "VXTerrainOverrideTest";
	// With the separator added, the probe reads "VXTerrainOverrideTest/texpages" rather than one
	// run-together name.
	if (root.empty() || root.back() != '/')
	{
		root += "/";
	}
	auto isDir = [&](const char *sub)
	{
		PHYSFS_Stat st;
		return PHYSFS_stat((root + sub).c_str(), &st) && st.filetype == PHYSFS_FILETYPE_DIRECTORY;
	};
	const bool valid = isDir("texpages") || isDir("tileset");
	if (!PHYSFS_unmount(mountedAs.c_str()))
	{
		debug(LOG_VX, "* Failed to remove path %s again", package.c_str());
	}
	return valid;
}
} // namespace

// Keeps the registry sorted as it inserts. The new entry goes behind those of equal priority: with
// priorities 1, 2, 2, 5, another 2 lands at index 3, just before the 5.
void registerSearchPath(const std::string &newPath, uint32_t priority)
{
	if (newPath.empty())
	{
		ASSERT(!newPath.empty(), "Calling registerSearchPath with empty path, priority %u", priority);
		return;
	}
	const std::string sep = PHYSFS_getDirSeparator();
	SearchPathEntry entry{newPath, priority};
	// Later code appends names such as "base" straight to the path, so it must end with the
	// separator. A path that already does is left alone.
	if (entry.path.size() < sep.size() || entry.path.compare(entry.path.size() - sep.size(), sep.size(), sep) != 0)
	{
		entry.path += sep;
	}
	debug(LOG_VX, "registerSearchPath: Registering %s at priority %i", newPath.c_str(), static_cast<int>(priority));
	auto pos = searchPathRegistry.begin();
	while (pos != searchPathRegistry.end() && pos->priority <= priority)
	{
		++pos;
	}
	searchPathRegistry.insert(pos, std::move(entry));
	terrainOverrideCache.reset();
}

// Returns true only when something was mounted. A refused path gives false without an entry in the
// error list; other failures are recorded unless the path simply was not found.
bool VX_PHYSFS_MountSearchPathWrapper(const char *newDir, bool appendToPath)
{
	if (newDir == nullptr)
	{
		ASSERT(newDir != nullptr, "Null newDir");
		return false;
	}
	// An archive is mounted, never read whole: its kind is checked, not its size (a texture pack may pass 2 GiB).
	// It is opened once and judged by its handle, so nothing swapped in after the look is mounted or waited on.
	const VxMountReal mounted = vxMountRealFolderOrArchive(newDir, nullptr, appendToPath);
	if (mounted == VxMountReal::Refused)
	{
		return false;
	}
	if (mounted != VxMountReal::Failed)
	{
		return true;
	}
	// Reading the PhysicsFS error also clears it, so the code is kept in a variable for both uses.
	const PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
	// A missing path is normal here, as a rebuild tries both the folder and the archive form of
	// many names in every base.
	if (code != PHYSFS_ERR_NOT_FOUND)
	{
		const char *text = PHYSFS_getErrorByCode(code);
		searchPathMountErrors.push_back(std::string("Failed to mount \"") + newDir +
		                                "\" @ \"/\": " + (text ? text : "<no details available?>"));
	}
	return false;
}

// Returns true without work when mode and terrain quality are unchanged, no rebuild is forced, and
// any override mod list already matches the loaded mods. Otherwise it dismantles the old mounts,
// adds the new ones in search order and puts the write directory in front. False is returned only
// for an unknown mode.
bool rebuildSearchPath(searchPathMode mode, bool force)
{
	const TerrainShaderQuality quality = currentTerrainShaderQuality();
	if (mode == currentMode && !force && quality == lastTerrainQuality &&
	    !(useOverrideMods && getLoadedModListString() != overrideModList))
	{
		return true;
	}
	if (mode != SEARCH_PATH_CLEAN)
	{
		// This inner call runs to its own end: it stores its mode and quality, remounts the write
		// directory and notifies the activity manager. The outer mode must therefore be stored
		// after it.
		rebuildSearchPath(SEARCH_PATH_CLEAN, false);
	}
	lastTerrainQuality = quality;
	currentMode = mode;
	const char *overrideFolder = terrainOverrideFolder(quality);
	bool overridesLoaded = false;
	// With override mods in force, that one list replaces each of the separate lists of wanted
	// mods.
	auto list = [](const std::vector<std::string> &wanted) { return useOverrideMods ? &overrideMods : &wanted; };
	const std::vector<std::string> noneWanted;

	switch (mode)
	{
	case SEARCH_PATH_CLEAN:
		debug(LOG_VX, "Cleaning up");
		clearLoadedMods();
		for (const auto &entry : searchPathRegistry)
		{
			const char *base = entry.path.c_str();
			removeSubdirs(base, "maps");
			// Relies on the kinds being consecutive from MODS_MUSIC to MODS_MULTIPLAY.
			for (int kind = MODS_MUSIC; kind <= MODS_MULTIPLAY; ++kind)
			{
				removeSubdirs(base, getModsFolderForKind(static_cast<ModsFolderKind>(kind)).c_str());
			}
			removeSubdirs(base, "mods/downloads");
			// The empty name stands for the base folder itself.
			for (const char *sub : {"mp", "mp.vx", "", "base", "base.vx", "sequences.vx"})
			{
				// A folder is mounted under its folder name, an archive under its own.
				if (!PHYSFS_unmount((entry.path + sub).c_str()))
				{
					PHYSFS_unmount(vxFolderMountName(entry.path + sub).c_str());
				}
			}
		}
		// Sweeps up mounts that the names above did not cover.
		clearAllSearchPaths();
		searchPathMountErrors.clear();
		break;
	case SEARCH_PATH_CAMPAIGN:
		debug(LOG_VX, "*** Switching to campaign mods ***");
		clearLoadedMods();
		// A loop of its own puts the sequences archives of all bases ahead of every base folder
		// and mod mounted below.
		for (const auto &entry : searchPathRegistry)
		{
			mountPath(entry.path + "sequences.vx");
		}
		for (const auto &entry : searchPathRegistry)
		{
			const char *base = entry.path.c_str();
			// Mounted early so that its mods folders can be reached, then moved behind the mods.
			// Within one base the search meets the mods, the base folder, the terrain overrides,
			// "base" and "base.vx", in that order.
			mountPath(entry.path);
			addSubdirs(base, getModsFolderForKind(MODS_MUSIC).c_str(), true, nullptr, false);
			addSubdirs(base, getModsFolderForKind(MODS_GLOBAL).c_str(), true, list(globalMods), true);
			addSubdirs(base, getModsFolderForKind(MODS_AUTOLOAD).c_str(), true,
			           useOverrideMods ? &overrideMods : nullptr, true);
			addSubdirs(base, "mods/campaign", true, list(campaignMods), true);
			remountBaseBehindMods(entry.path);
			mountTerrainOverrides(entry.path, overrideFolder, overridesLoaded);
			mountPath(entry.path + "base");
			mountPath(entry.path + "base.vx");
		}
		break;
	case SEARCH_PATH_MULTIPLAY:
	{
		debug(LOG_VX, "*** Switching to multiplay mods ***");
		clearLoadedMods();
		for (const auto &entry : searchPathRegistry)
		{
			mountPath(entry.path + "sequences.vx");
		}
		std::vector<Sha256> hostMods;
		const bool networkClient = networkClientModHashes(hostMods);
		for (const auto &entry : searchPathRegistry)
		{
			const char *base = entry.path.c_str();
			mountPath(entry.path);
			addSubdirs(base, getModsFolderForKind(MODS_MUSIC).c_str(), true, nullptr, false);
			if (networkClient)
			{
				// One call per hash, each with a list of one name, keeps the mods in the order in
				// which the host lists them.
				for (const auto &hash : hostMods)
				{
					const std::vector<std::string> only{hash.toString()};
					addSubdirs(base, "mods/downloads", true, &only, true);
				}
			}
			else
			{
				addSubdirs(base, getModsFolderForKind(MODS_GLOBAL).c_str(), true, list(globalMods), true);
				addSubdirs(base, getModsFolderForKind(MODS_AUTOLOAD).c_str(), true,
				           useOverrideMods ? &overrideMods : nullptr, true);
				addSubdirs(base, getModsFolderForKind(MODS_MULTIPLAY).c_str(), true, list(multiplayMods), true);
			}
			// Taking the base out here and mounting it after "mp" and "mp.vx" lets the multiplayer
			// data override loose files of the base folder.
			PHYSFS_unmount(base);
			mountPath(entry.path + "mp");
			mountPath(entry.path + "mp.vx");
			mountPath(entry.path);
			mountTerrainOverrides(entry.path, overrideFolder, overridesLoaded);
			mountPath(entry.path + "base");
			mountPath(entry.path + "base.vx");
		}
		break;
	}
	default:
		debug(LOG_ERROR, "Can't switch to unknown mods %i", static_cast<int>(mode));
		return false;
	}

	if (mode != SEARCH_PATH_CLEAN && useOverrideMods && getLoadedModListString() != overrideModList)
	{
		debug(LOG_POPUP,
		      gettext("The required mod could not be loaded: %s\n\nVexmoor will try to load the game without it."),
		      overrideModList.c_str());
	}
	// The write directory may already be mounted further back, for instance as a base, and would
	// stay there; it is removed under either of its names and then put in front.
	const char *writeDir = PHYSFS_getWriteDir();
	if (writeDir && !PHYSFS_unmount(writeDir))
	{
		PHYSFS_unmount(vxFolderMountName(writeDir).c_str());
	}
	VX_PHYSFS_MountSearchPathWrapper(writeDir, false);
	if (mode != SEARCH_PATH_CLEAN)
	{
		gfx_api::loadTextureCompressionOverrides();
		if (overrideFolder && !overridesLoaded)
		{
			debug(LOG_INFO, "Failed to load expected terrain quality overrides: %s", overrideFolder);
		}
	}
	ActivityManager::instance().rebuiltSearchPath();
	return true;
}

bool rebuildCurrentSearchPath()
{
	// Without force, this does work only after a change of terrain quality or while an override
	// mod list is unmet.
	return rebuildSearchPath(currentMode, false);
}

void debugOutputSearchPaths()
{
	debug(LOG_INFO, "Search path registry:");
	for (size_t i = 0; i < searchPathRegistry.size(); ++i)
	{
		debug(LOG_INFO, "- [%zu] [priority: %u]: %s", i, searchPathRegistry[i].priority,
		      searchPathRegistry[i].path.c_str());
	}
	debug(LOG_INFO, "Enumerated search paths:");
	const auto mounted = getMountedSearchPaths();
	for (size_t i = 0; i < mounted.size(); ++i)
	{
		debug(LOG_INFO, "- [%zu]: %s", i, mounted[i].c_str());
	}
}

void debugOutputSearchPathMountErrors()
{
	if (searchPathMountErrors.empty())
	{
		return;
	}
	debug(LOG_INFO, "Search path mount errors:");
	for (const auto &text : searchPathMountErrors)
	{
		debug(LOG_INFO, "%s", text.c_str());
	}
}

std::vector<std::string> getMountedSearchPaths()
{
	std::vector<std::string> result;
	char **list = PHYSFS_getSearchPath();
	if (!list)
	{
		return result;
	}
	for (char **i = list; *i != nullptr; ++i)
	{
		result.emplace_back(*i);
	}
	// PhysicsFS allocated the list; the strings were copied above, so it can be released.
	PHYSFS_freeList(list);
	return result;
}

const std::string &getModsFolderForKind(ModsFolderKind kind)
{
	// Indexed by ModsFolderKind, so the order must follow that enum. The table is built on first
	// use and lives until the program ends, which keeps the returned reference valid.
	static const std::string folders[] = {
	    getModsVersionFolder("music"),     getModsVersionFolder("global"),
	    getModsVersionFolder("autoload"),  "mods/campaign",
	    getModsVersionFolder("multiplay"),
	};
	return folders[kind];
}

// Lists the usable qualities in ascending order. MEDIUM needs no package and is always included;
// if only a high-quality package exists, the result is MEDIUM, HIGH_QUALITY.
std::vector<TerrainShaderQuality> listTerrainOverrides()
{
	if (terrainOverrideCache)
	{
		return *terrainOverrideCache;
	}
	std::vector<TerrainShaderQuality> result;
	for (int quality = CLASSIC; quality <= HIGH_QUALITY; ++quality)
	{
		const char *folder = terrainOverrideFolder(quality);
		if (!folder)
		{
			result.push_back(static_cast<TerrainShaderQuality>(quality));
			continue;
		}
		for (const auto &entry : searchPathRegistry)
		{
			if (isValidTerrainOverridePackage(entry.path + folder) ||
			    isValidTerrainOverridePackage(entry.path + folder + ".vx"))
			{
				result.push_back(static_cast<TerrainShaderQuality>(quality));
				// One base with a valid package is enough, and stopping here keeps the quality
				// from being listed twice.
				break;
			}
		}
	}
	terrainOverrideCache = result;
	return result;
}

// Forgets the base folders but unmounts nothing.
void clearSearchPathRegistry()
{
	searchPathRegistry.clear();
	terrainOverrideCache.reset();
}

const std::vector<SearchPathEntry> &getSearchPathRegistry()
{
	return searchPathRegistry;
}
