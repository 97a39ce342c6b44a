// The map object: lazy parts, script-generated maps and placement checksums.
#include "lib/vxmap/map.h"

#include "lib/vxmap/mapscript.h"

namespace VxMap
{

namespace
{
// Builds maps from a folder or from a game.js script and fills in their parts on demand. A null
// part pointer means "not read yet": a getter returns a part that is present and otherwise reads
// it through the provider. loadFromPath chooses the kind of map by whether game.js can be opened.
// A script map keeps its seed and script text, so generateFromExistingScriptMap can run it again
// with another seed. The checksum methods go through the getters and so can trigger a read too.
constexpr uint32_t MAX_SCRIPT_SIZE = 1048576;
}

// Starts with empty parts instead of null ones, so a map without a provider hands out usable,
// empty containers. loadFromPath clears those that are to come from files.
Map::Map()
    : m_mapData(std::make_shared<MapData>()), m_structures(std::make_shared<std::vector<Structure>>()),
      m_droids(std::make_shared<std::vector<Droid>>()), m_features(std::make_shared<std::vector<Feature>>()),
      m_terrainTypes(std::make_shared<TerrainTypeData>())
{
}

std::shared_ptr<Map> Map::loadFromPath(const std::string &mapFolderPath, MapType mapType, uint32_t mapMaxPlayers,
                                       uint32_t seed, std::shared_ptr<LoggingProtocol> logger,
                                       std::shared_ptr<IOProvider> mapIO)
{
	if (!mapIO)
	{
		VXMAP_LOG(logger.get(), Error, "Missing required mapIO");
		return nullptr;
	}
	const std::string scriptPath = mapIO->pathJoin(mapFolderPath, "game.js");
	auto script = std::make_shared<std::vector<char>>();
	switch (mapIO->loadFullFile(scriptPath, *script, MAX_SCRIPT_SIZE, true))
	{
	// A game.js that cannot be opened means a plain folder map, so this is not treated as an
	// error.
	case LoadFullFileResult::FAILURE_OPEN:
	{
		auto map = std::shared_ptr<Map>(new Map());
		map->m_mapFolderPath = mapFolderPath;
		map->m_mapType = mapType;
		map->m_maxPlayers = mapMaxPlayers;
		map->m_logger = std::move(logger);
		map->m_mapIO = std::move(mapIO);
		// Clearing the constructor's empty parts is what makes the getters read the files; left in
		// place, they would be returned as the map's contents.
		map->m_mapData.reset();
		map->m_structures.reset();
		map->m_droids.reset();
		map->m_features.reset();
		map->m_terrainTypes.reset();
		return map;
	}
	case LoadFullFileResult::FAILURE_READ:
		VXMAP_LOG(logger.get(), Error, "Failed to read game.js file: %s", scriptPath.c_str());
		return nullptr;
	case LoadFullFileResult::FAILURE_EXCEEDS_MAXFILESIZE:
		VXMAP_LOG(logger.get(), Error, "game.js file is too large: %s", scriptPath.c_str());
		return nullptr;
	case LoadFullFileResult::SUCCESS:
		break;
	}
	// Checks the size actually delivered as well, so the limit does not rest on the provider
	// alone.
	if (script->size() > MAX_SCRIPT_SIZE)
	{
		VXMAP_LOG(logger.get(), Error, "game.js file is too large: %s", scriptPath.c_str());
		return nullptr;
	}
	VXMAP_LOG(logger.get(), Info, "Loading: %s", scriptPath.c_str());
	// Runs before the logger is moved into the map, because the script run still needs it.
	auto map = runMapScript(*script, scriptPath, seed, false, logger.get());
	if (!map)
	{
		return nullptr;
	}
	map->m_mapFolderPath = mapFolderPath;
	map->m_mapType = mapType;
	map->m_maxPlayers = mapMaxPlayers;
	map->m_mapIO = std::move(mapIO);
	map->m_logger = std::move(logger);
	// Terrain types come from ttypes.ttp even for a script map; the other parts stay as the script
	// run left them.
	map->m_terrainTypes.reset();
	map->m_scriptSeed = seed;
	map->m_scriptContents = std::move(script);
	return map;
}

// Dereferences the provider, so the getters test m_mapIO before calling this.
std::string Map::pathInFolder(const char *fileName) const
{
	return m_mapIO->pathJoin(m_mapFolderPath, fileName);
}

std::shared_ptr<MapData> Map::mapData()
{
	if (m_mapData || !m_mapIO)
	{
		return m_mapData;
	}
	auto loaded = loadMapData_Internal(pathInFolder("game.map"), *m_mapIO, m_logger.get());
	if (loaded.has_value())
	{
		m_mapData = std::make_shared<MapData>(std::move(*loaded));
	}
	return m_mapData;
}

std::shared_ptr<TerrainTypeData> Map::mapTerrainTypes()
{
	if (m_terrainTypes || !m_mapIO)
	{
		return m_terrainTypes;
	}
	auto loaded = loadTerrainTypes(pathInFolder("ttypes.ttp"), *m_mapIO, m_logger.get());
	if (loaded)
	{
		m_terrainTypes = std::move(loaded);
	}
	return m_terrainTypes;
}

// The .bjo file is tried only when the JSON reader gives nothing; droids and features follow the
// same pattern. The list is shared, so a caller's changes to it show up in later calls and in
// crcSumStructures.
std::shared_ptr<std::vector<Structure>> Map::mapStructures()
{
	if (m_structures || !m_mapIO)
	{
		return m_structures;
	}
	auto loaded = loadJsonStructureInit(pathInFolder("struct.json"), *m_mapIO, m_mapType, m_logger.get());
	if (!loaded.has_value())
	{
		loaded = loadBJOStructureInit(pathInFolder("struct.bjo"), *m_mapIO, m_maxPlayers, m_logger.get());
	}
	if (loaded.has_value())
	{
		m_structures = std::make_shared<std::vector<Structure>>(std::move(*loaded));
	}
	return m_structures;
}

std::shared_ptr<std::vector<Droid>> Map::mapDroids()
{
	if (m_droids || !m_mapIO)
	{
		return m_droids;
	}
	auto loaded = loadJsonDroidInit(pathInFolder("droid.json"), *m_mapIO, m_mapType, m_logger.get());
	if (!loaded.has_value())
	{
		loaded = loadBJODroidInit(pathInFolder("dinit.bjo"), *m_mapIO, m_maxPlayers, m_logger.get());
	}
	if (loaded.has_value())
	{
		m_droids = std::make_shared<std::vector<Droid>>(std::move(*loaded));
	}
	return m_droids;
}

std::shared_ptr<std::vector<Feature>> Map::mapFeatures()
{
	if (m_features || !m_mapIO)
	{
		return m_features;
	}
	auto loaded = loadJsonFeatureInit(pathInFolder("feature.json"), *m_mapIO, m_mapType, m_logger.get());
	if (!loaded.has_value())
	{
		loaded = loadBJOFeatureInit(pathInFolder("feat.bjo"), *m_mapIO, m_maxPlayers, m_logger.get());
	}
	if (loaded.has_value())
	{
		m_features = std::make_shared<std::vector<Feature>>(std::move(*loaded));
	}
	return m_features;
}

// Continues from the given crc, so sums can be chained by passing one result to the next. A list
// that cannot be read leaves crc unchanged.
uint32_t Map::crcSumStructures(uint32_t crc)
{
	auto list = mapStructures();
	return list ? crcSumStructureList(crc, *list) : crc;
}

uint32_t Map::crcSumDroids(uint32_t crc)
{
	auto list = mapDroids();
	return list ? crcSumDroidList(crc, *list) : crc;
}

uint32_t Map::crcSumFeatures(uint32_t crc)
{
	auto list = mapFeatures();
	return list ? crcSumFeatureList(crc, *list) : crc;
}

// Returns null unless this map was made from a script. This map itself is not changed.
std::shared_ptr<Map> Map::generateFromExistingScriptMap(uint32_t seed, std::shared_ptr<LoggingProtocol> logger)
{
	if (!m_scriptSeed.has_value() || !m_scriptContents)
	{
		return nullptr;
	}
	const std::string scriptPath = m_mapIO ? m_mapIO->pathJoin(m_mapFolderPath, "game.js") : "game.js";
	auto map = runMapScript(*m_scriptContents, scriptPath, seed, false, logger.get());
	if (!map)
	{
		return nullptr;
	}
	map->m_mapFolderPath = m_mapFolderPath;
	map->m_mapType = m_mapType;
	map->m_maxPlayers = m_maxPlayers;
	map->m_mapIO = m_mapIO;
	map->m_logger = std::move(logger);
	// Copied so that changes to one map's terrain types do not reach the other. If they have not
	// been read yet, the new map reads its own on demand.
	map->m_terrainTypes = m_terrainTypes ? std::make_shared<TerrainTypeData>(*m_terrainTypes) : nullptr;
	map->m_scriptSeed = seed;
	// The script bytes are shared between the maps, not copied or read again.
	map->m_scriptContents = m_scriptContents;
	return map;
}

} // namespace VxMap
