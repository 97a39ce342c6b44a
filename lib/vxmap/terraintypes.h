// ttypes.ttp: the terrain type of each tile texture of a map's tileset.
#pragma once

#include "lib/vxmap/fileaccess.h"
#include "lib/vxmap/mapdata.h"

#include <memory>
#include <string>
#include <vector>

namespace VxMap
{

// Terrain type of a tile texture, 0 to 12; the library names only the types it treats specially.
enum TYPE_OF_TERRAIN : int32_t
{
	TER_WATER = 7,
	TER_CLIFFFACE = 8,
	TER_MAX = 13
};

struct TerrainTypeData
{
	std::vector<TYPE_OF_TERRAIN> terrainTypes;
	bool operator==(const TerrainTypeData &) const = default;
};

std::unique_ptr<TerrainTypeData> loadTerrainTypes(const std::string &path, IOProvider &mapIO, LoggingProtocol *logger);
bool writeTerrainTypes(const TerrainTypeData &data, const std::string &path, IOProvider &mapIO, OutputFormat format,
                       LoggingProtocol *logger);

} // namespace VxMap
