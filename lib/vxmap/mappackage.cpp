// Finding a package's level description (in-folder, flat or level-list layout), its type and gam information.
#include "lib/vxmap/mappackage.h"

#include "lib/vxmap/jsonnumber.h"
#include "lib/vxmap/levfile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>

namespace VxMap
{

namespace
{

// Opens a map package through an IOProvider and answers questions about it later. loadPackage
// tries three layouts in turn: a single folder under multiplay/maps, then a level.json in the
// package root, then root *.addon.lev or *.xplayers.lev files. The package type, the gam
// information and the map itself are read on first request and cached in members, so they show the
// files as they were at that moment. gam.json is preferred over the binary gam file, whose byte
// order is worked out from its version field.
bool endsWithNoCase(const std::string &name, const char *suffix)
{
	const size_t len = strlen(suffix);
	if (name.size() < len)
	{
		return false;
	}
	return std::equal(name.end() - len, name.end(), suffix,
	                  [](char a, char b)
	                  {
		                  auto lower = [](char c)
		                  { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
		                  return lower(a) == lower(b);
	                  });
}

// Works on unsigned values so that the right shifts bring in zeros: 0x23000000 becomes 0x00000023,
// and a second call restores it.
uint32_t byteSwap32(uint32_t v)
{
	return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

} // namespace

std::shared_ptr<MapPackage> MapPackage::loadPackage(const std::string &pathToMapPackage,
                                                    std::shared_ptr<LoggingProtocol> logger,
                                                    std::shared_ptr<IOProvider> mapIO)
{
	LoggingProtocol *log = logger.get();
	if (!mapIO)
	{
		VXMAP_LOG(log, Error, "Null IOProvider");
		return nullptr;
	}
	// A null separator becomes empty text, since a std::string must not be built from a null
	// pointer.
	const std::string sep = mapIO->pathSeparator() ? mapIO->pathSeparator() : "";
	auto makePackage = [&](LevelDetails details)
	{
		// Uses new because the constructor is private and std::make_shared could not reach it.
		auto package = std::shared_ptr<MapPackage>(new MapPackage());
		package->m_path = pathToMapPackage;
		package->m_levelDetails = std::move(details);
		package->m_mapIO = mapIO;
		package->m_logger = logger;
		return package;
	};

	const std::string mapsFolder = mapIO->pathJoin(mapIO->pathJoin(pathToMapPackage, "multiplay"), "maps");
	std::vector<std::string> mapFolders;
	const bool listed = mapIO->enumerateFolders(mapsFolder,
	                                            [&](const char *name)
	                                            {
		                                            if (name != nullptr && name[0] != 0)
		                                            {
			                                            mapFolders.push_back(mapsFolder + sep + name);
		                                            }
		                                            return true;
	                                            });
	// An unreadable or empty maps folder is no error here, as the package may still have one of
	// the other two layouts.
	if (listed && !mapFolders.empty())
	{
		if (mapFolders.size() >= 2)
		{
			VXMAP_LOG(log, Error, "Detected multiple (%zu) map folders - multi-map packs are not supported",
			          mapFolders.size());
			return nullptr;
		}
		auto details = loadLevelDetails_JSON(mapIO->pathJoin(mapFolders[0], "level.json"), *mapIO, log);
		// If the level.json of the single folder cannot be loaded, the search goes on with the
		// flat layout.
		if (details.has_value())
		{
			return makePackage(std::move(*details));
		}
	}

	auto flatDetails = loadLevelDetails_JSON(mapIO->pathJoin(pathToMapPackage, "level.json"), *mapIO, log);
	if (flatDetails.has_value())
	{
		// The files of a flat package lie in its root, so the folder path is emptied and later
		// joins with m_path stay there. The flag lets packageType answer without looking at
		// folders.
		auto package = makePackage(std::move(*flatDetails));
		package->m_levelDetails.mapFolderPath.clear();
		package->m_flatMapPackage = true;
		return package;
	}

	std::vector<std::string> levFiles;
	if (!mapIO->enumerateFiles(pathToMapPackage,
	                           [&](const char *name)
	                           {
		                           const std::string file = name ? name : "";
		                           // The sizes are the suffix lengths, 10 and 13: a file called
		                           // just ".addon.lev" is passed over, while "a.addon.lev" with 11
		                           // characters is taken.
		                           if ((file.size() > 10 && endsWithNoCase(file, ".addon.lev")) ||
		                               (file.size() > 13 && endsWithNoCase(file, ".xplayers.lev")))
		                           {
			                           levFiles.push_back(file);
		                           }
		                           return true;
	                           }))
	{
		VXMAP_LOG(log, Error, "Failed to enumerate files");
		return nullptr;
	}
	if (levFiles.empty())
	{
		VXMAP_LOG(
		    log, Error,
		    "Unable to detect any in-folder map level.json files (new format), or root .lev files (older format).");
		return nullptr;
	}
	std::string base = pathToMapPackage;
	// Adds a separator unless the path already ends in one. The size test has to come before
	// compare, whose start position would wrap around for a path shorter than the separator.
	if (!base.empty() && !sep.empty() &&
	    (base.size() < sep.size() || base.compare(base.size() - sep.size(), sep.size(), sep) != 0))
	{
		base += sep;
	}
	// The first file that yields level details wins, in the order of enumeration; files that fail
	// are skipped.
	for (size_t i = 0; i < levFiles.size(); ++i)
	{
		auto details = loadLevelDetails_LEV(base + levFiles[i], *mapIO, log);
		if (!details.has_value())
		{
			continue;
		}
		mapIO->enumerateFiles(details->mapFolderPath,
		                      [&](const char *name)
		                      {
			                      if (name != nullptr && name[0] != 0)
			                      {
				                      VXMAP_LOG(log, Info, "Map folder file: %s", name);
			                      }
			                      return true;
		                      });
		// Moves the details away, so the listing above has to read mapFolderPath first.
		auto package = makePackage(std::move(*details));
		const size_t remaining = levFiles.size() - i - 1;
		if (remaining > 0)
		{
			VXMAP_LOG(log, Warning,
			          "Loaded level details from file \"%s\", but there are %zu additional *.lev file(s) in the base "
			          "path. Skipping the rest...",
			          levFiles[i].c_str(), remaining);
		}
		return package;
	}
	VXMAP_LOG(log, Error,
	          "Found %zu root *.lev files (older format), but unable to load level details from any of them.",
	          levFiles.size());
	return nullptr;
}

// Starts from Map and looks for evidence against it in three steps: a folder beside multiplay, a
// folder beside maps, or one of two file names in the root. The first find gives MapMod and skips
// the remaining steps. The result is cached even after a failed enumeration, so later calls touch
// no files.
MapPackage::MapPackageType MapPackage::packageType()
{
	if (m_packageType.has_value())
	{
		return *m_packageType;
	}
	if (!m_mapIO || m_flatMapPackage)
	{
		m_packageType = MapPackageType::Map;
		return *m_packageType;
	}
	LoggingProtocol *log = m_logger.get();
	const std::string sep = m_mapIO->pathSeparator() ? m_mapIO->pathSeparator() : "";
	MapPackageType result = MapPackageType::Map;
	// Builds a callback that accepts one folder name, with or without a trailing separator and
	// with exact case. It holds its own copy of the name but writes to result by reference;
	// returning false ends the enumeration at the first other folder.
	auto onlyFolder = [&](const std::string &allowed)
	{
		return [&, allowed](const char *name)
		{
			const std::string folder = name ? name : "";
			if (folder != allowed && folder != allowed + sep)
			{
				result = MapPackageType::MapMod;
				return false;
			}
			return true;
		};
	};
	bool ok = m_mapIO->enumerateFolders(m_path, onlyFolder("multiplay"));
	// result is tested first because the callback may have stopped the enumeration on purpose,
	// which is not a failure. A real failure is logged and the checks go on.
	if (result == MapPackageType::Map && !ok)
	{
		VXMAP_LOG(log, Error, "Failed enumerating package");
	}
	if (result == MapPackageType::Map)
	{
		ok = m_mapIO->enumerateFolders(m_mapIO->pathJoin(m_path, "multiplay"), onlyFolder("maps"));
		if (result == MapPackageType::Map && !ok)
		{
			VXMAP_LOG(log, Error, "Failed enumerating package (2)");
		}
	}
	if (result == MapPackageType::Map)
	{
		ok = m_mapIO->enumerateFiles(m_path,
		                             [&](const char *name)
		                             {
			                             const std::string file = name ? name : "";
			                             if (file == "gamedesc.lev" || file == "palette.txt")
			                             {
				                             result = MapPackageType::MapMod;
				                             return false;
			                             }
			                             return true;
		                             });
		if (result == MapPackageType::Map && !ok)
		{
			VXMAP_LOG(log, Error, "Failed enumerating package (3)");
		}
	}
	m_packageType = result;
	return result;
}

// The reference points into m_gamInfo, which is filled once and not replaced, so it stays valid as
// long as the package lives. If neither file can be read, a zeroed GamInfo is cached and no later
// call tries again.
const MapPackage::GamInfo &MapPackage::getGamInfo()
{
	if (m_gamInfo.has_value())
	{
		return *m_gamInfo;
	}
	if (!m_mapIO)
	{
		m_gamInfo = GamInfo();
		return *m_gamInfo;
	}
	const std::string folder = m_mapIO->pathJoin(m_path, m_levelDetails.mapFolderPath);
	auto info = loadGamFile_JSON(m_mapIO->pathJoin(folder, "gam.json"), *m_mapIO, m_logger.get());
	if (!info.has_value())
	{
		info = loadGamFile_BIN(m_mapIO->pathJoin(m_path, m_levelDetails.gamFilePath()), *m_mapIO);
	}
	m_gamInfo = info.value_or(GamInfo());
	return *m_gamInfo;
}

std::optional<MapPackage::GamInfo> MapPackage::loadGamFile_JSON(const std::string &path, IOProvider &mapIO,
                                                                LoggingProtocol *logger)
{
	auto loaded = loadJsonObjectFromFile(path, mapIO, logger);
	if (!loaded.has_value())
	{
		return std::nullopt;
	}
	const nlohmann::json &root = *loaded;
	VXMAP_LOG(logger, Info, "Loading: %s", path.c_str());
	// A missing key makes at() throw and a levelName that is not a string makes get() throw, so
	// the caller receives either a complete GamInfo or nullopt.
	try
	{
		const uint32_t version = jsonNumberAs<uint32_t>(root.at("version"));
		if (version <= 6)
		{
			VXMAP_LOG(logger, Warning, "Unexpected gam.json version (%u) in: %s", version, path.c_str());
		}
		GamInfo info;
		info.gameTime = jsonNumberAs<uint32_t>(root.at("gameTime"));
		info.GameType = jsonNumberAs<uint32_t>(root.at("GameType"));
		info.ScrollMinX = jsonNumberAs<int32_t>(root.at("ScrollMinX"));
		info.ScrollMinY = jsonNumberAs<int32_t>(root.at("ScrollMinY"));
		info.ScrollMaxX = jsonNumberAs<uint32_t>(root.at("ScrollMaxX"));
		info.ScrollMaxY = jsonNumberAs<uint32_t>(root.at("ScrollMaxY"));
		const std::string levelName = root.at("levelName").get<std::string>();
		// One byte is kept for the terminator: a name of 25 bytes is cut to 19 and the zero goes
		// to index 19.
		const size_t n = std::min<size_t>(levelName.size(), sizeof(info.levelName) - 1);
		memcpy(info.levelName, levelName.data(), n);
		info.levelName[n] = 0;
		return info;
	}
	catch (const std::exception &e)
	{
		VXMAP_LOG(logger, Error, "JSON document from %s is invalid: %s", path.c_str(), e.what());
		return std::nullopt;
	}
}

// Reads the header in file order: magic, version, six 32-bit fields, name. Each read starts where
// the previous one stopped, so the order is part of the format. A wrong magic or a short read
// gives nullopt without a log message.
std::optional<MapPackage::GamInfo> MapPackage::loadGamFile_BIN(const std::string &path, IOProvider &mapIO)
{
	auto stream = mapIO.openBinaryStream(path, BinaryIOStream::OpenMode::READ);
	if (!stream)
	{
		return std::nullopt;
	}
	char magic[4] = {};
	auto got = stream->readBytes(magic, 4);
	if (!got.has_value() || *got != 4 || memcmp(magic, "game", 4) != 0)
	{
		return std::nullopt;
	}
	uint32_t version = 0;
	if (!stream->readULE32(&version))
	{
		return std::nullopt;
	}
	// A big-endian version read as little-endian turns into a large number: 35 arrives as
	// 0x23000000, which is 587202560.
	const bool bigEndian = version >= 35; // newer headers are big-endian
	if (bigEndian)
	{
		version = byteSwap32(version);
	}
	GamInfo info;
	if (!stream->readULE32(&info.gameTime) || !stream->readULE32(&info.GameType) ||
	    !stream->readSLE32(&info.ScrollMinX) || !stream->readSLE32(&info.ScrollMinY) ||
	    !stream->readULE32(&info.ScrollMaxX) || !stream->readULE32(&info.ScrollMaxY))
	{
		return std::nullopt;
	}
	got = stream->readBytes(info.levelName, sizeof(info.levelName));
	if (!got.has_value() || *got != sizeof(info.levelName))
	{
		return std::nullopt;
	}
	// The signed fields pass through uint32_t because byteSwap32 shifts unsigned bits. The name
	// consists of single bytes and stays as read.
	if (bigEndian)
	{
		info.gameTime = byteSwap32(info.gameTime);
		info.GameType = byteSwap32(info.GameType);
		info.ScrollMinX = static_cast<int32_t>(byteSwap32(static_cast<uint32_t>(info.ScrollMinX)));
		info.ScrollMinY = static_cast<int32_t>(byteSwap32(static_cast<uint32_t>(info.ScrollMinY)));
		info.ScrollMaxX = byteSwap32(info.ScrollMaxX);
		info.ScrollMaxY = byteSwap32(info.ScrollMaxY);
	}
	return info;
}

// Once a map is loaded, its seed decides. Before that, the presence of game.js in the map folder
// does, so the answer needs no script run.
bool MapPackage::isScriptGeneratedMap() const
{
	if (m_loadedMap)
	{
		return m_loadedMap->scriptGeneratedMapSeed().has_value();
	}
	if (!m_mapIO)
	{
		VXMAP_LOG(m_logger.get(), Error, "Missing IOProvider - no map can be loaded");
		return false;
	}
	return m_mapIO->fileExists(m_mapIO->pathJoin(m_mapIO->pathJoin(m_path, m_levelDetails.mapFolderPath), "game.js"));
}

std::shared_ptr<Map> MapPackage::loadMap(uint32_t seed, std::shared_ptr<LoggingProtocol> logger)
{
	if (m_loadedMap)
	{
		auto loadedSeed = m_loadedMap->scriptGeneratedMapSeed();
		// A different seed gives a separate map that is not cached: after loads with seeds 1 and
		// 2, another call with 2 generates again, while 1 still returns the first map. Without a
		// script seed, the seed of later calls has no effect.
		if (loadedSeed.has_value() && *loadedSeed != seed)
		{
			return m_loadedMap->generateFromExistingScriptMap(seed, std::move(logger));
		}
		return m_loadedMap;
	}
	if (!m_mapIO)
	{
		VXMAP_LOG(m_logger.get(), Error, "Missing IOProvider - no map can be loaded");
		return nullptr;
	}
	// A null result is not remembered as a failure; the next call loads again.
	m_loadedMap = Map::loadFromPath(m_mapIO->pathJoin(m_path, m_levelDetails.mapFolderPath), m_levelDetails.type,
	                                m_levelDetails.players, seed, std::move(logger), m_mapIO);
	return m_loadedMap;
}

} // namespace VxMap
