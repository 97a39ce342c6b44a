// Mod lists, mod folders and the digests that identify mods between peers.
#include "modding.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/i18n.h"
#include "src/services/crashhandling.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <physfs.h>
#include <unistd.h>
#include <zip.h>

// Keeps the wanted mod names per game mode, mounts matching entries of a mods folder through
// PhysicsFS and records what was mounted. addSubdirs appends to loadedMods, and the name list,
// script names and digests are views built from that record on first request. The views are
// cached, so any change to loadedMods has to be followed by clearCaches. Unmounting and forgetting
// are separate steps: removeSubdirs touches only the search path, clearLoadedMods only the record.
std::vector<std::string> globalMods;
std::vector<std::string> campaignMods;
std::vector<std::string> multiplayMods;
std::vector<std::string> overrideMods;
std::string overrideModList;
bool useOverrideMods = false;

namespace
{
std::vector<VxMods::LoadedMod> loadedMods;
std::string loadedModListCache;
std::vector<std::string> loadedModNamesCache;
std::vector<Sha256> loadedModHashesCache;

// An empty cache means "not built yet", so clearing is all it takes to have the next getter
// rebuild its view. With no mods loaded the views are rebuilt on each call, which costs next to
// nothing.
void clearCaches()
{
	loadedModListCache.clear();
	loadedModNamesCache.clear();
	loadedModHashesCache.clear();
}

std::vector<std::string> sortedUniqueNames()
{
	std::vector<std::string> names;
	names.reserve(loadedMods.size());
	for (const auto &mod : loadedMods)
	{
		names.push_back(mod.name);
	}
	std::sort(names.begin(), names.end());
	// std::unique drops only neighbouring duplicates, hence the sort first.
	names.erase(std::unique(names.begin(), names.end()), names.end());
	return names;
}
// PhysicsFS files an archive's entries in a table of fixed size, so mounting one takes time that grows with the
// square of its files: a mod of 300,000 files took minutes. Mods hold a few thousand files; one past this limit is
// refused (it may come from a host).
constexpr zip_int64_t kMaxModArchiveFiles = 65536;

bool modArchiveTooLarge(const std::string &path, int fd)
{
	// zip_fdopen takes over the descriptor it is given and zip_discard closes it, so libzip gets a
	// duplicate and the caller's fd stays open for the mount.
	const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
	int code = 0;
	zip_t *archive = copy >= 0 ? zip_fdopen(copy, ZIP_RDONLY, &code) : nullptr;
	if (archive == nullptr && copy >= 0)
	{
		// When zip_fdopen fails it leaves the descriptor to the caller, so the duplicate has to be
		// closed here or it would leak.
		close(copy);
	}
	if (archive == nullptr)
	{
		return false; // not a zip archive: PhysicsFS decides
	}
	const zip_int64_t files = zip_get_num_entries(archive, 0);
	zip_discard(archive);
	// The limit itself is allowed: 65536 entries pass, 65537 are refused.
	if (files <= kMaxModArchiveFiles)
	{
		return false;
	}
	debug(LOG_ERROR, "The mod %s holds %lld files, more than the %lld a mod may hold; it is not loaded", path.c_str(),
	      static_cast<long long>(files), static_cast<long long>(kMaxModArchiveFiles));
	return true;
}
} // namespace

VxMods::LoadedMod::LoadedMod(std::string name_, std::string vfsPath_, std::string mountedPath_)
    : name(std::move(name_)), vfsPath(std::move(vfsPath_)), mountedPath(std::move(mountedPath_))
{
	hash.setZero();
}

const Sha256 &VxMods::LoadedMod::getHash()
{
	// All zero doubles as "not computed yet", so the file is hashed once and later calls return
	// the stored digest.
	if (hash.isZero())
	{
		hash = sha256OfFile(vfsPath.c_str());
	}
	return hash;
}

// PhysicsFS names virtual paths with "/", while real paths need the platform's separator. Where
// that is a backslash, "mods/global" becomes "mods\global"; where it is "/", the path comes back
// unchanged.
std::string makePlatformPath(const std::string &path)
{
	const char *sep = PHYSFS_getDirSeparator();
	if (std::string(sep) == "/")
	{
		return path;
	}
	std::string result;
	for (char c : path)
	{
		if (c == '/')
		{
			result += sep;
		}
		else
		{
			result += c;
		}
	}
	return result;
}

size_t addSubdirs(const char *basedir, const char *subdir, bool appendToPath, const std::vector<std::string> *checkList,
                  bool addToModList)
{
	const std::string platformSubdir = makePlatformPath(subdir);
	size_t count = 0;
	VX_PHYSFS_enumerateFiles(
	    subdir,
	    [&](const char *entry) -> bool
	    {
		    // Skips hidden entries. The callback returns true on every path, so one unusable entry
		    // does not keep the others from being tried.
		    if (entry[0] == '.')
		    {
			    return true;
		    }
		    if (checkList && std::find(checkList->begin(), checkList->end(), entry) == checkList->end())
		    {
			    return true;
		    }
		    // With basedir "/data/", subdir "mods/global" and entry "a.vx" this gives
		    // "/data/mods/global/a.vx". The same string is stored as mountedPath, which the
		    // duplicate check below compares.
		    const std::string path = std::string(basedir) + platformSubdir + PHYSFS_getDirSeparator() + entry;
		    // Only mods recorded with addToModList are found here; an entry mounted without it
		    // leaves no trace in loadedMods.
		    for (const auto &mod : loadedMods)
		    {
			    if (mod.mountedPath == path)
			    {
				    debug(LOG_INFO, "Already loaded: %s, skipping", path.c_str());
				    return true;
			    }
		    }
		    // An archive is mounted, never read whole: its kind is checked, not its size (a texture pack may pass 2 GiB).
		    const VxMountReal mounted = vxMountRealFolderOrArchive(path, nullptr, appendToPath,
		                                                           [&](int fd) { return modArchiveTooLarge(path, fd); });
		    if (mounted == VxMountReal::Refused)
		    {
			    return true;
		    }
		    if (mounted == VxMountReal::Failed)
		    {
			    const PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
			    const char *text = PHYSFS_getErrorByCode(code);
			    // The listing is virtual and can merge several mounted roots, so an entry need not
			    // exist below this basedir. Only a corrupt archive is therefore reported as an
			    // error; other failures go to the LOG_VX part.
			    const code_part part = code == PHYSFS_ERR_CORRUPT ? LOG_ERROR : LOG_VX;
			    debug(part, "Failed to load mod from path: %s, %s", path.c_str(), text ? text : "<unknown error>");
			    return true;
		    }
		    ++count;
		    if (addToModList)
		    {
			    // Appending keeps loadedMods in mount order, which getModHashList passes on.
			    loadedMods.emplace_back(entry, std::string(subdir) + "/" + entry, path);
			    clearCaches();
			    char line[256];
			    snprintf(line, sizeof(line), "mod: %s", entry);
			    appendCrashDumpLine(line);
		    }
		    return true;
	    });
	return count;
}

void removeSubdirs(const char *basedir, const char *subdir)
{
	ASSERT_OR_RETURN(, basedir != nullptr, "basedir is null");
	ASSERT_OR_RETURN(, subdir != nullptr, "subdir is null");
	const std::string platformSubdir = makePlatformPath(subdir);
	VX_PHYSFS_enumerateFiles(subdir,
	                         [&](const char *entry) -> bool
	                         {
		                         std::string path =
		                             std::string(basedir) + platformSubdir + PHYSFS_getDirSeparator() + entry;
		                         if (path.size() > 1023)
		                         {
			                         path.resize(1023);
		                         }
		                         // An archive is mounted under its plain path, a folder possibly
		                         // under the name vxFolderMountName gives it, so the second is
		                         // tried when the first is not mounted.
		                         if (!PHYSFS_unmount(path.c_str()))
		                         {
			                         PHYSFS_unmount(vxFolderMountName(path).c_str());
		                         }
		                         return true;
	                         });
}

void printSearchPath()
{
	if (!debugPartEnabled[LOG_VX])
	{
		return;
	}
	debug(LOG_VX, "Search paths:");
	char **list = PHYSFS_getSearchPath();
	if (!list)
	{
		return;
	}
	for (char **i = list; *i != nullptr; ++i)
	{
		debug(LOG_VX, "    [%s]", *i);
	}
	// PhysicsFS allocates the list, and it must be released with its own function.
	PHYSFS_freeList(list);
}

void setOverrideMods(const std::string &modList)
{
	overrideMods.clear();
	if (!modList.empty())
	{
		size_t start = 0;
		for (;;)
		{
			// Splits on comma plus space, the separator getLoadedModListString joins with. For "a,
			// b" the match is at 1, "a" is stored, start moves to 3 and the rest, "b", is stored
			// last. A comma without a space stays part of the name.
			const size_t pos = modList.find(", ", start);
			if (pos == std::string::npos)
			{
				overrideMods.push_back(modList.substr(start));
				break;
			}
			overrideMods.push_back(modList.substr(start, pos - start));
			start = pos + 2;
		}
	}
	overrideModList = modList;
	// Set even for an empty list, so "override with no mods" differs from "no override";
	// hasOverrideMods tells only whether names are present.
	useOverrideMods = true;
}

void clearOverrideMods()
{
	overrideMods.clear();
	overrideModList.clear();
	useOverrideMods = false;
}

bool hasOverrideMods()
{
	return !overrideMods.empty();
}

void clearCampaignMods()
{
	campaignMods.clear();
}

bool hasCampaignMods()
{
	return !campaignMods.empty();
}

void clearLoadedMods()
{
	loadedMods.clear();
	clearCaches();
}

const std::vector<VxMods::LoadedMod> &getLoadedMods()
{
	return loadedMods;
}

void logUnableToLoad(const char *fileName)
{
	char buffer[256];
	snprintf(buffer, sizeof(buffer), gettext("Unable to load: %s."), fileName);
	std::string message = buffer;
	if (!getLoadedMods().empty())
	{
		message += " ";
		message += gettext("Please remove all incompatible mods.");
	}
	debug(LOG_FATAL, "%s", message.c_str());
}

// Returns a reference to the cache, whose text is cleared at the next change of loadedMods; copy
// it to keep it longer.
const std::string &getLoadedModListString()
{
	if (loadedModListCache.empty())
	{
		std::string joined;
		for (const auto &name : sortedUniqueNames())
		{
			if (!joined.empty())
			{
				joined += ", ";
			}
			joined += name;
		}
		if (joined.size() > 254)
		{
			joined.resize(254);
		}
		loadedModListCache = std::move(joined);
	}
	return loadedModListCache;
}

const std::vector<std::string> &getLoadedModNamesForScripts()
{
	if (loadedModNamesCache.empty())
	{
		loadedModNamesCache = sortedUniqueNames();
	}
	return loadedModNamesCache;
}

const std::vector<Sha256> &getModHashList()
{
	if (loadedModHashesCache.empty())
	{
		// Not const, because getHash may store the digest in the mod. Duplicates stay, unlike in
		// the name views, so the list matches loadedMods entry by entry.
		for (auto &mod : loadedMods)
		{
			const Sha256 &digest = mod.getHash();
			debug(LOG_VX, "Mod[%s]: %s\n", digest.toString().c_str(), mod.vfsPath.c_str());
			loadedModHashesCache.push_back(digest);
		}
	}
	return loadedModHashesCache;
}

std::string findLoadedModFileByHash(const Sha256 &hash)
{
	for (const auto &mod : loadedMods)
	{
		// Hashes the file afresh instead of using the stored digest, so a call reads every mod up
		// to the first match.
		if (sha256OfFile(mod.vfsPath.c_str()) == hash)
		{
			return mod.vfsPath;
		}
	}
	return {};
}
