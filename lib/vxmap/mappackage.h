// A map package: one playable map with its level description, in one of three layouts.
#pragma once

#include "lib/vxmap/leveldetails.h"
#include "lib/vxmap/map.h"

#include <memory>
#include <optional>
#include <string>

namespace VxMap
{

// Holds what loadPackage found out about one package and loads the rest on demand. packageType,
// getGamInfo and loadMap fill the optional and pointer members on first use, which is why they are
// not const, and later calls answer from there.
class MapPackage
{
public:
	enum class MapPackageType
	{
		Map = 0,   // nothing but the map
		MapMod = 1 // also other game data
	};

	struct GamInfo
	{
		uint32_t gameTime = 0;
		uint32_t GameType = 0;
		int32_t ScrollMinX = 0;
		int32_t ScrollMinY = 0;
		uint32_t ScrollMaxX = 0;
		uint32_t ScrollMaxY = 0;
		char levelName[20] = {};
		// Compares all 20 bytes of levelName, including those after a terminator.
		bool operator==(const GamInfo &) const = default;
	};

	static std::shared_ptr<MapPackage> loadPackage(const std::string &pathToMapPackage,
	                                               std::shared_ptr<LoggingProtocol> logger,
	                                               std::shared_ptr<IOProvider> mapIO);

	const LevelDetails &levelDetails() const { return m_levelDetails; }
	MapPackageType packageType();
	const GamInfo &getGamInfo();
	bool isScriptGeneratedMap() const;
	std::shared_ptr<Map> loadMap(uint32_t seed, std::shared_ptr<LoggingProtocol> logger = nullptr);

	static std::optional<GamInfo> loadGamFile_JSON(const std::string &path, IOProvider &mapIO, LoggingProtocol *logger);
	static std::optional<GamInfo> loadGamFile_BIN(const std::string &path, IOProvider &mapIO);

private:
	// Private, so that loadPackage is the way to get an object with its path, details and
	// IOProvider set.
	MapPackage() = default;

	std::string m_path;
	LevelDetails m_levelDetails;
	std::optional<GamInfo> m_gamInfo;
	std::optional<MapPackageType> m_packageType;
	// Set by loadPackage when level.json lies in the package root.
	bool m_flatMapPackage = false;
	std::shared_ptr<IOProvider> m_mapIO;
	std::shared_ptr<LoggingProtocol> m_logger;
	std::shared_ptr<Map> m_loadedMap;
};

} // namespace VxMap
