// Terrain-type overrides of a tileset from "tileset/tileTypes.json": the n-th value of the tileset's group, in key
// order, is the terrain type of tile texture n.
#include "save/terrainoverride.h"

#include "lib/framework/debug.h"
#include "lib/framework/resource.h"
#include "src/map/mapgrid.h"
#include "src/save/jsonsave.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <string>

namespace
{
constexpr const char *kOverrideFile = "tileset/tileTypes.json";
constexpr unsigned kTerrainTypeCount = 13;

// The resource base directory the file is read under, put back on every way out.
struct BaseDirectory
{
	BaseDirectory() { resSetBaseDirectory("/data/base/"); }
	~BaseDirectory() { resSetBaseDirectory(""); }
};

bool applyGroup(const nlohmann::json &group)
{
	size_t n = 0;
	for (const auto &[key, value] : group.items())
	{
		if (!value.is_number_unsigned() || value.get<uint64_t>() >= kTerrainTypeCount)
		{
			debug(LOG_ERROR, "loadTerrainTypeMapOverride: terrain type out of range");
			return false;
		}
		if (n == size_t(TILE_TYPE_COUNT))
		{
			debug(LOG_ERROR, "loadTerrainTypeMapOverride: too many textures!");
			return false;
		}
		const auto type = uint8_t(value.get<uint64_t>());
		if (type != tileTerrainTypes[n])
		{
			debug(LOG_TERRAIN, "Upgrading map tile %d (type %d) to type %d", int(n), int(tileTerrainTypes[n]),
			      int(type));
		}
		tileTerrainTypes[n] = type;
		debug(LOG_TERRAIN, "Tile %d at value: %d", int(n), int(type));
		++n;
	}
	return true;
}
} // namespace

bool loadTerrainTypeMapOverride(int tileset)
{
	BaseDirectory base;
	if (!PHYSFS_exists(kOverrideFile))
	{
		return false;
	}
	const auto doc = parseJsonFile(kOverrideFile);
	if (!doc || !doc->is_object())
	{
		debug(LOG_ERROR, "%s is not a JSON object", kOverrideFile);
		return false;
	}
	static const char *const names[] = {"Arizona", "Urban", "Rockies"};
	const std::string name = tileset >= 0 && tileset < 3 ? names[tileset] : "";
	for (const auto &[key, group] : doc->items())
	{
		if (!group.is_object() || key != name)
		{
			continue;
		}
		debug(LOG_TERRAIN, "Looking at tileset type: %s", key.c_str());
		if (!applyGroup(group))
		{
			return false;
		}
	}
	return true;
}
