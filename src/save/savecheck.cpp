// Checking a save folder before loading it: a broken save must not cost the player the game that is running.
#include "src/save/savecheck.h"

#include "lib/framework/debug.h"
#include "lib/vxmap/map.h"
#include "lib/vxmap/mapdata.h"
#include "src/map/maplibraryio.h"
#include "src/map/mapqueries.h"
#include "src/save/jsonsave.h"
#include "src/save/loadstate.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
enum class Shape
{
	Object,
	Any
};

struct SaveFile
{
	const char *name;
	Shape shape;
	uint32_t requiredFrom; // the version from which a save cannot load without it; 0: never required
	const char *message;   // the load's own message for it
};

constexpr uint32_t NEVER = 0;

const SaveFile SAVE_FILES[] = {
    {"main.json", Shape::Object, NEVER, "Failed with: %s"},
    {"templates.json", Shape::Object, 1, "Failed with: %s"},
    {"limits.json", Shape::Object, NEVER, "failed to load %s"},
    {"resstate.json", Shape::Object, NEVER, "Failed with: %s"},
    {"droid.json", Shape::Object, 1, "failed to load %s"},
    {"mdroid.json", Shape::Object, NEVER, "Failed with: %s"},
    {"limbo.json", Shape::Object, NEVER, "Failed with: %s"},
    {"feature.json", Shape::Object, 1, "Failed with: %s"},
    {"struct.json", Shape::Object, 1, "Failed with: %s"},
    {"complist.json", Shape::Object, NEVER, "failed to load %s"},
    {"strtype.json", Shape::Object, NEVER, "failed to load %s"},
    {"messtate.json", Shape::Object, NEVER, "Failed with: %s"},
    {"score.json", Shape::Object, NEVER, "Failed with: %s"},
    {"firesupport.json", Shape::Object, NEVER, "Failed with: %s"},
    {"labels.json", Shape::Object, NEVER, "Failed with: %s"},
    {"gameinfo.json", Shape::Any, NEVER, "Failed with: %s"},
    {"guidetopics.json", Shape::Any, NEVER, "failed to load %s"},
    {"scriptstate.json", Shape::Any, NEVER, "Failed with: %s"},
};

bool jsonFilesAreWhole(const std::string &folder, uint32_t version, bool userSave)
{
	for (const SaveFile &file : SAVE_FILES)
	{
		const std::string path = folder + file.name;
		if (!PHYSFS_exists(path.c_str()))
		{
			if (userSave && file.requiredFrom != NEVER && version >= file.requiredFrom)
			{
				debug(LOG_ERROR, file.message, path.c_str());
				return false;
			}
			continue;
		}
		const auto document = parseJsonFile(path.c_str());
		if (!document || (file.shape == Shape::Object && !document->is_object()))
		{
			debug(LOG_ERROR, file.message, path.c_str());
			return false;
		}
	}
	return true;
}

// The header and size of the explored-tiles file: one plane of bytes per eight players, at most two.
bool visibilityFileIsWhole(const std::string &folder, const VxMap::MapData &map)
{
	const std::string path = folder + "visstate.bjo";
	PHYSFS_File *file = PHYSFS_openRead(path.c_str());
	if (file == nullptr)
	{
		return true; // the load starts with nothing explored
	}
	const bool header = readVisibilityHeader(file, path.c_str());
	const PHYSFS_sint64 length = PHYSFS_fileLength(file);
	PHYSFS_close(file);
	if (!header)
	{
		return false;
	}
	const uint64_t plane = uint64_t(map.width) * uint64_t(map.height);
	const uint64_t body = length < 8 ? 1 : uint64_t(length) - 8;
	if (length < 8 || (plane == 0 ? body != 0 : body % plane != 0 || body / plane > 2))
	{
		debug(LOG_ERROR, "readVisibilityData: unexpected filesize; %lld bytes for a map of %u by %u tiles",
		      static_cast<long long>(length), unsigned(map.width), unsigned(map.height));
		return false;
	}
	return true;
}
} // namespace

bool saveFolderHasItsFiles(const std::string &folder)
{
	bool whole = true;
	for (const char *name : {"gam.json", "game.map", "ttypes.ttp"})
	{
		if (!PHYSFS_exists((folder + name).c_str()))
		{
			debug(LOG_ERROR, "Failed to save: %s", (folder + name).c_str());
			whole = false;
		}
	}
	for (const SaveFile &file : SAVE_FILES)
	{
		if (file.requiredFrom != NEVER && !PHYSFS_exists((folder + file.name).c_str()))
		{
			debug(LOG_ERROR, "Failed to save: %s", (folder + file.name).c_str());
			whole = false;
		}
	}
	return whole;
}

bool saveFolderIsWhole(const std::string &folder, uint32_t version, const nlohmann::json *gam)
{
	// A user save names a save type; a level's own game file does not and carries no object files.
	bool userSave = false;
	if (gam != nullptr)
	{
		const auto type = gam->find("GameType");
		userSave = type != gam->end() && type->is_number_unsigned() &&
		           isSaveGameType(static_cast<GAME_TYPE>(type->get<uint32_t>()));
	}
	if (!jsonFilesAreWhole(folder, version, userSave))
	{
		return false;
	}
	if (PHYSFS_exists((folder + "game.js").c_str()))
	{
		return true; // a map made by a script is made only by the load itself, with the game's seed
	}
	const auto map =
	    VxMap::Map::loadFromPath(folder, VxMap::MapType::SAVEGAME, 0, 0, nullptr, std::make_shared<VxMapPhysFSIO>());
	if (!map)
	{
		debug(LOG_ERROR, "Failed to load map from path: %s", folder.c_str());
		return false;
	}
	const auto data = map->mapData();
	if (!data)
	{
		debug(LOG_ERROR, "Failed to load map data from path: %s", folder.c_str());
		return false;
	}
	if (!map->mapTerrainTypes())
	{
		debug(LOG_ERROR, "Failed loading terrain types: %s/ttypes.ttp", folder.c_str());
		return false;
	}
	return version < 11 || visibilityFileIsWhole(folder, *data);
}
