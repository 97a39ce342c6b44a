// Building the level list from level-list files and map packages.
#include "maplist.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/vxmap/mappackage.h"
#include "lib/vxmap/zipio.h"
#include "src/data/levels.h"

#include <cstring>
#include <physfs.h>
#include <string>
#include <unordered_map>

namespace
{
// Builds the level list from level-list files and the map packages under "maps", and manages one
// extra map held only in memory. The level-list files are loaded before the packages, because
// registering a package looks up its base data set in the list. mapInfoTable stores facts about
// each registered package under the same string that its level record holds as realFileName, so
// the checks at the end can answer from that name. The in-memory archive, its invented file name,
// its level record and its table entry belong together and are cleared together.
struct LoadedMapInfo
{
	bool isMapMod = false;
	bool isScriptGenerated = false;
};
std::unordered_map<std::string, LoadedMapInfo> mapInfoTable;
std::shared_ptr<VxMap::IOProvider> inMemoryMapArchive;
// Stands in for realFileName and doubles as the key in mapInfoTable. Empty when no in-memory map
// is set.
std::string inMemoryMapVirtualFilenameUID;

// Map-library messages while the map list is built; details go to the "map" part.
class VxMapLoadDebugLogger : public VxMap::LoggingProtocol
{
public:
	// Info messages go to LOG_NEVER and everything else to LOG_MAP, except that errors go to
	// LOG_ERROR while logErrorsAsErrors is set.
	void printLog(LogLevel level, const char *function, int line, const char *message) override
	{
		code_part part = LOG_MAP;
		if (level == LogLevel::Info_Verbose || level == LogLevel::Info)
		{
			part = LOG_NEVER;
		}
		else if (level == LogLevel::Error && logErrorsAsErrors)
		{
			part = LOG_ERROR;
		}
		if (debugPartEnabled[part])
		{
			debug_log(line, part, function, "%s", message);
		}
	}
	bool logErrorsAsErrors = true;
};

// A package that cannot be opened, loaded or registered is logged and skipped, so one bad file
// does not keep the others off the list.
void registerMapPackages()
{
	auto logger = std::make_shared<VxMapLoadDebugLogger>();
	for (const std::string &virtualPath : listMapFiles())
	{
		const char *realDir = PHYSFS_getRealDir(virtualPath.c_str());
		if (!realDir)
		{
			debug(LOG_ERROR, "Failed to find realdir for: %s", virtualPath.c_str());
			continue;
		}
		// Used only in messages. substr(5) drops the leading "maps/", so "maps/a.vx" contributes
		// "a.vx".
		const std::string realFilePath =
		    std::string(realDir) + "maps" + PHYSFS_getDirSeparator() + virtualPath.substr(5);
		auto source = VxZipIOPHYSFSSourceReadProvider::make(virtualPath, vxOpenReadStream(virtualPath.c_str()));
		if (!source)
		{
			debug(LOG_ERROR, "Failed to open: %s", virtualPath.c_str());
			continue;
		}
		// The logger is shared by all packages, so this must be set again on each round after the
		// load step below has turned it off.
		logger->logErrorsAsErrors = true;
		std::shared_ptr<VxMap::IOProvider> archive =
		    VxMapZipIO::openZipArchiveReadIOProvider(source, logger.get(), false);
		if (!archive)
		{
			debug(LOG_INFO, "Failed to open archive: %s.\nPlease delete or move the file specified.",
			      realFilePath.c_str());
			continue;
		}
		// From here library errors go to the map log only; a failed load is reported by the
		// message below instead.
		logger->logErrorsAsErrors = false;
		auto package = VxMap::MapPackage::loadPackage("", logger, archive);
		if (!package)
		{
			debug(LOG_INFO, "Failed to load %s.\nPlease delete or move the file specified.", realFilePath.c_str());
			continue;
		}
		if (levAddVxMap(package->levelDetails(), SEARCH_PATH_MULTIPLAY, virtualPath.c_str(), false))
		{
			// Keyed by the virtual path, the same string levAddVxMap was given as realFileName.
			mapInfoTable[virtualPath] = {package->packageType() == VxMap::MapPackage::MapPackageType::MapMod,
			                             package->isScriptGeneratedMap()};
		}
		else
		{
			debug(LOG_ERROR, "Corrupt / invalid map file: %s", realFilePath.c_str());
		}
	}
}
} // namespace

// Returns false if the file is missing or has a parse error. In the second case the records read
// before the error remain on the level list.
bool loadLevFile(const char *filename, searchPathMode datadir, bool skipDataFiles, const char *realFileName)
{
	if (realFileName)
	{
		debug(LOG_VX, "Loading lev file: \"%s\" from \"%s\"\n", filename, realFileName);
	}
	else
	{
		debug(LOG_VX, "Loading lev file: \"%s\", builtin\n", filename);
	}
	char *buffer = nullptr;
	uint32_t size = 0;
	if (!PHYSFS_exists(filename) || !loadFile(filename, &buffer, &size, true))
	{
		debug(LOG_ERROR, "File not found: %s\n", filename);
		return false;
	}
	const bool parsed = levParse(buffer, size, datadir, skipDataFiles, realFileName);
	// Freed whether or not the parse succeeded; the records hold copies of their text and do not
	// point into the buffer.
	free(buffer);
	if (!parsed)
	{
		debug(LOG_ERROR, "Parse error in %s\n", filename);
		return false;
	}
	return true;
}

std::vector<std::string> listMapFiles()
{
	std::vector<std::string> files;
	VX_PHYSFS_enumerateFiles("maps",
	                         [&](const char *entry) -> bool
	                         {
		                         const std::string name = entry;
		                         // Returning true carries on with the next entry, so hidden files
		                         // are passed over without ending the enumeration.
		                         if (name.empty() || name[0] == '.')
		                         {
			                         return true;
		                         }
		                         const size_t dot = name.rfind('.');
		                         // Only the part after the last dot counts, and case matters:
		                         // "a.b.vx" is listed, "a.VX" is not. A name without a dot is
		                         // compared whole.
		                         const std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
		                         if (extension == "vx")
		                         {
			                         files.push_back("maps/" + name);
		                         }
		                         return true;
	                         });
	return files;
}

// Records must be freed before the rebuild, because buildMapList adds to the list without emptying
// it. Pointers to level records obtained earlier are invalid afterwards.
void rebuildMapListAfterModsChanged()
{
	levFreeAllDataSets();
	levResetDataSetList();
	pal_Init();
	if (!buildMapList(false))
	{
		debug(LOG_FATAL, "Failed to rebuild map / level list?");
	}
}

bool buildMapList(bool campaignOnly)
{
	// This file is required: on failure nothing further is loaded and the map table stays as it
	// was. The result of addon.lev below is ignored.
	if (!loadLevFile("gamedesc.lev", SEARCH_PATH_CAMPAIGN, false, nullptr))
	{
		return false;
	}
	if (!campaignOnly)
	{
		loadLevFile("addon.lev", SEARCH_PATH_MULTIPLAY, false, nullptr);
	}
	mapInfoTable.clear();
	// An in-memory map does not survive a rebuild; it has to be set again afterwards.
	if (inMemoryMapArchive)
	{
		debug(LOG_INFO, "Clearing in-memory map archive");
		clearInMemoryMapFile(inMemoryMapArchive.get());
	}
	if (!campaignOnly)
	{
		registerMapPackages();
	}
	return true;
}

// Takes over the archive bytes and registers their map at the front of the level list. Only one
// such map can be set at a time. The two checks at the top return before the data is moved, so the
// caller still has it then; later failures have consumed it.
bool setSpecialInMemoryMap(std::vector<uint8_t> &&mapArchiveData)
{
	if (mapArchiveData.empty())
	{
		ASSERT(!mapArchiveData.empty(), "Null map archive data passed?");
		return false;
	}
	if (inMemoryMapArchive)
	{
		ASSERT(inMemoryMapArchive == nullptr, "In-memory map archive already set?");
		return false;
	}
	// The digest must be taken before the move below empties mapArchiveData.
	const Sha256 digest = sha256Sum(mapArchiveData.data(), mapArchiveData.size());
	inMemoryMapVirtualFilenameUID = "<in-memory>::mapArchive::" + digest.toString();
	auto buffer = std::make_unique<std::vector<uint8_t>>(std::move(mapArchiveData));
	inMemoryMapArchive = VxMapZipIO::openZipArchiveMemory(std::move(buffer), false);
	if (!inMemoryMapArchive)
	{
		debug(LOG_ERROR, "Failed to mount - corrupt / invalid map archive: %s", inMemoryMapVirtualFilenameUID.c_str());
		inMemoryMapVirtualFilenameUID.clear();
		return false;
	}
	auto package = VxMap::MapPackage::loadPackage("", nullptr, inMemoryMapArchive);
	if (!package)
	{
		debug(LOG_ERROR, "Failed to mount - corrupt / invalid map file: %s", inMemoryMapVirtualFilenameUID.c_str());
		inMemoryMapVirtualFilenameUID.clear();
		// Dropping the archive matters as much as clearing the name: if it stayed set, the next
		// call would be refused as a duplicate.
		inMemoryMapArchive.reset();
		return false;
	}
	if (!levAddVxMap(package->levelDetails(), SEARCH_PATH_MULTIPLAY, inMemoryMapVirtualFilenameUID.c_str(), true))
	{
		debug(LOG_ERROR, "Failed to enumerate - corrupt / invalid map file: %s", inMemoryMapVirtualFilenameUID.c_str());
		inMemoryMapVirtualFilenameUID.clear();
		inMemoryMapArchive.reset();
		return false;
	}
	mapInfoTable[inMemoryMapVirtualFilenameUID] = {package->packageType() == VxMap::MapPackage::MapPackageType::MapMod,
	                                               package->isScriptGeneratedMap()};
	// The invented name is not a file on disk that levGetFileHash could read, so the digest of the
	// bytes is stored as the hash right away.
	levSetFileHashByRealFileName(inMemoryMapVirtualFilenameUID.c_str(), digest);
	return true;
}

// Returns null quietly when no in-memory map is set, but a name that differs from the current one
// also triggers the assertion.
std::shared_ptr<VxMap::IOProvider> getSpecialInMemoryMapArchive(const std::string &mapName)
{
	if (inMemoryMapVirtualFilenameUID.empty())
	{
		return nullptr;
	}
	if (mapName == inMemoryMapVirtualFilenameUID)
	{
		return inMemoryMapArchive;
	}
	ASSERT(inMemoryMapVirtualFilenameUID == mapName, "mapName (%s) does not match currently-loaded in-memory map: %s",
	       mapName.c_str(), inMemoryMapVirtualFilenameUID.c_str());
	return nullptr;
}

// pData must be the raw pointer of the current archive. It is only compared, never dereferenced,
// so a stale pointer from an earlier map is rejected.
void clearInMemoryMapFile(void *pData)
{
	if (!inMemoryMapArchive)
	{
		ASSERT(inMemoryMapArchive != nullptr, "Already freed??");
		return;
	}
	if (inMemoryMapArchive.get() != pData)
	{
		ASSERT(inMemoryMapArchive.get() == pData, "Unexpected pointer received?");
		return;
	}
	if (!inMemoryMapVirtualFilenameUID.empty())
	{
		// The record and the table entry are found by the name, so both must go before the name is
		// cleared.
		levRemoveDataSetByRealFileName(inMemoryMapVirtualFilenameUID.c_str(), nullptr);
		mapInfoTable.erase(inMemoryMapVirtualFilenameUID);
	}
	inMemoryMapVirtualFilenameUID.clear();
	// Gives up only this reference; an archive still held through getSpecialInMemoryMapArchive
	// lives until its holder lets go.
	inMemoryMapArchive.reset();
}

void clearSpecialInMemoryMap()
{
	if (!inMemoryMapVirtualFilenameUID.empty() && inMemoryMapArchive)
	{
		debug(LOG_INFO, "Clearing in-memory map archive");
		clearInMemoryMapFile(inMemoryMapArchive.get());
	}
}

// A null name means a built-in level, which is never a map mod. find is used rather than
// operator[] so that an unknown name does not gain an entry.
bool CheckForMod(const char *realFileName)
{
	if (!realFileName)
	{
		return false;
	}
	auto it = mapInfoTable.find(realFileName);
	if (it == mapInfoTable.end())
	{
		debug(LOG_ERROR, "Couldn't find map %s", realFileName);
		return false;
	}
	return it->second.isMapMod;
}

// Packages and the in-memory map are answered from the table. Built-in levels have no entry there,
// so they are judged by whether a game.js exists in the folder named after dataFile.
bool CheckForRandom(const char *realFileName, const char *dataFile)
{
	if (realFileName)
	{
		auto it = mapInfoTable.find(realFileName);
		if (it == mapInfoTable.end())
		{
			debug(LOG_ERROR, "Couldn't find map %s", realFileName);
			return false;
		}
		return it->second.isScriptGenerated;
	}
	if (!dataFile || strlen(dataFile) <= 4)
	{
		return false;
	}
	// Drops the last four characters, whatever they are: "a/b.gam" becomes "a/b/game.js". The
	// length check above keeps the subtraction from wrapping and the stem from being empty.
	const std::string path = std::string(dataFile, strlen(dataFile) - 4) + "/game.js";
	return PHYSFS_exists(path.c_str()) != 0;
}
