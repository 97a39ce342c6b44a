// One map: its folder, type and provider, with its parts read from the folder on first use.
#pragma once

#include "lib/vxmap/fileaccess.h"
#include "lib/vxmap/leveldetails.h"
#include "lib/vxmap/mapdata.h"
#include "lib/vxmap/placement.h"
#include "lib/vxmap/terraintypes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VxMap
{

class Map
{
public:
	Map();

	static std::shared_ptr<Map> loadFromPath(const std::string &mapFolderPath, MapType mapType, uint32_t mapMaxPlayers,
	                                         uint32_t seed, std::shared_ptr<LoggingProtocol> logger,
	                                         std::shared_ptr<IOProvider> mapIO);

	// Each part is read once when first asked for; null when it cannot be read (retried on the next call).
	std::shared_ptr<MapData> mapData();
	std::shared_ptr<TerrainTypeData> mapTerrainTypes();
	std::shared_ptr<std::vector<Structure>> mapStructures();
	std::shared_ptr<std::vector<Droid>> mapDroids();
	std::shared_ptr<std::vector<Feature>> mapFeatures();

	uint32_t crcSumStructures(uint32_t crc);
	uint32_t crcSumDroids(uint32_t crc);
	uint32_t crcSumFeatures(uint32_t crc);

	std::shared_ptr<Map> generateFromExistingScriptMap(uint32_t seed, std::shared_ptr<LoggingProtocol> logger);
	std::optional<uint32_t> scriptGeneratedMapSeed() const { return m_scriptSeed; }

	const std::string &mapFolderPath() const { return m_mapFolderPath; }
	MapType mapType() const { return m_mapType; }
	uint32_t maxPlayers() const { return m_maxPlayers; }

private:
	std::string pathInFolder(const char *fileName) const;

	std::string m_mapFolderPath;
	MapType m_mapType = MapType::CAMPAIGN;
	uint32_t m_maxPlayers = 8;
	std::shared_ptr<LoggingProtocol> m_logger;
	std::shared_ptr<IOProvider> m_mapIO;
	std::optional<uint32_t> m_scriptSeed;
	std::shared_ptr<std::vector<char>> m_scriptContents;
	std::shared_ptr<MapData> m_mapData;
	std::shared_ptr<std::vector<Structure>> m_structures;
	std::shared_ptr<std::vector<Droid>> m_droids;
	std::shared_ptr<std::vector<Feature>> m_features;
	std::shared_ptr<TerrainTypeData> m_terrainTypes;
};

} // namespace VxMap
