// The description of a map package's level, the level.json reader and the library's JSON file reader.
#pragma once

#include "lib/vxmap/fileaccess.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VxMap
{

enum class MapType : int32_t
{
	CAMPAIGN = 0,
	SAVEGAME = 1,
	SKIRMISH = 2
};

enum class MapTileset : int32_t
{
	Arizona = 0,
	Urban = 1,
	Rockies = 2
};

struct LevelDetails
{
	std::string name;
	MapType type = MapType::CAMPAIGN;
	uint8_t players = 0;
	MapTileset tileset = MapTileset::Arizona;
	std::string mapFolderPath;
	std::string createdDate;
	std::string uploadDate;
	std::string author;
	std::vector<std::string> additionalAuthors;
	std::string license;
	std::optional<std::string> generator;

	// The classic ".gam" file beside the map folder; always "/"-separated.
	std::string gamFilePath() const;
};

// Reads a whole file as a JSON object; nothing when missing (silently), unreadable, invalid or not an object.
std::optional<nlohmann::json> loadJsonObjectFromFile(const std::string &path, IOProvider &io, LoggingProtocol *logger);
std::optional<LevelDetails> loadLevelDetails_JSON(const std::string &path, IOProvider &io, LoggingProtocol *logger);
void trimTechLevelFromMapName(std::string &name);
std::string internal_baseDir(const std::string &path, IOProvider &io, LoggingProtocol *logger);

} // namespace VxMap
