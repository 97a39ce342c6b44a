// Checking a save folder before loading it: a broken save must not cost the player the game that is running.
#include "src/save/savecheck.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/vxmap/map.h"
#include "lib/vxmap/mapdata.h"
#include "src/map/maplibraryio.h"
#include "src/map/mapqueries.h"
#include "src/objects/baseobject.h"
#include "src/save/gamedata.h"
#include "src/save/jsonsave.h"
#include "src/save/loadstate.h"
#include "src/save/mainfile.h"
#include "src/save/savegame.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <algorithm>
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

bool mainFileIsWhole(const nlohmann::json &main);

struct SaveFile
{
	const char *name;
	Shape shape;
	uint32_t requiredFrom; // the version from which a save cannot load without it; 0: never required
	const char *message;   // the load's own message for it
	bool (*contentIsWhole)(const nlohmann::json &) = nullptr;
	size_t maxRecords = 0; // counted before the parse; 0: any number
};

constexpr uint32_t NEVER = 0;
// A save of the current format without "main.json" would load with the factions, statistics and campaign values of
// the game that ran before it.
constexpr uint32_t CURRENT = CURRENT_SAVE_VERSION;
constexpr size_t MAX_SAVED_UNITS = 32767;
// No save file of a game the program can run comes near this: a larger one is refused before it is read.
constexpr uint64_t MAX_SAVE_FILE_BYTES = 256 * 1024 * 1024;

// Only what the load cannot go on without is required, or has its content looked at here. The load fails by itself
// without the templates or the object files, but only after it has let the running game go and applied what it
// read before them; here that failure is seen first. Every other file is one the load goes on without, as it does
// when one of them is missing or does not parse: it is only bounded here.
const SaveFile SAVE_FILES[] = {
    {"main.json", Shape::Object, CURRENT, "Failed with: %s", mainFileIsWhole},
    {"templates.json", Shape::Object, 1, "Failed with: %s"},
    {"limits.json", Shape::Any, NEVER, "failed to load %s"},
    {"resstate.json", Shape::Any, NEVER, "Failed with: %s"},
    {"droid.json", Shape::Object, 1, "failed to load %s", nullptr, MAX_SAVED_UNITS},
    {"mdroid.json", Shape::Any, NEVER, "Failed with: %s", nullptr, MAX_SAVED_UNITS},
    {"limbo.json", Shape::Any, NEVER, "Failed with: %s", nullptr, MAX_SAVED_UNITS},
    {"feature.json", Shape::Object, 1, "Failed with: %s"},
    {"struct.json", Shape::Object, 1, "Failed with: %s"},
    {"complist.json", Shape::Any, NEVER, "failed to load %s"},
    {"strtype.json", Shape::Any, NEVER, "failed to load %s"},
    {"messtate.json", Shape::Any, NEVER, "Failed with: %s"},
    {"score.json", Shape::Any, NEVER, "Failed with: %s"},
    {"firesupport.json", Shape::Any, NEVER, "Failed with: %s"},
    {"labels.json", Shape::Any, NEVER, "Failed with: %s"},
    {"gameinfo.json", Shape::Any, NEVER, "Failed with: %s"},
    {"guidetopics.json", Shape::Any, NEVER, "failed to load %s"},
    {"scriptstate.json", Shape::Any, NEVER, "Failed with: %s"},
};

// Counts the members of a document's top level without building it, stopping at the first past `limit`: a file of a
// million units was refused only after it was parsed whole (1.4 GB in memory).
struct RecordCount : nlohmann::json_sax<nlohmann::json>
{
	explicit RecordCount(size_t limit_) : limit(limit_) {}
	size_t limit;
	size_t records = 0;
	int depth = 0;
	bool null() override { return true; }
	bool boolean(bool) override { return true; }
	bool number_integer(number_integer_t) override { return true; }
	bool number_unsigned(number_unsigned_t) override { return true; }
	bool number_float(number_float_t, const string_t &) override { return true; }
	bool string(string_t &) override { return true; }
	bool binary(binary_t &) override { return true; }
	bool start_object(std::size_t) override { return ++depth, true; }
	bool key(string_t &) override { return depth != 1 || ++records <= limit; }
	bool end_object() override { return --depth, true; }
	bool start_array(std::size_t) override { return ++depth, true; }
	bool end_array() override { return --depth, true; }
	bool parse_error(std::size_t, const std::string &, const nlohmann::json::exception &) override { return false; }
};

// The file is of a size a save may have and, when its records are counted, holds no more than that many.
bool fileIsWithinBounds(const std::string &path, size_t maxRecords)
{
	if (maxRecords == 0)
	{
		return vxFileIsReadable(path.c_str(), MAX_SAVE_FILE_BYTES);
	}
	// Counted in the bytes read through the handle that was judged, within the bound however the file grows.
	std::vector<char> text;
	const VxFileRead read = vxReadWholeFile(path.c_str(), text, MAX_SAVE_FILE_BYTES);
	if (read == VxFileRead::Refused)
	{
		return false;
	}
	if (read != VxFileRead::Read)
	{
		return true; // the parse that follows reports it
	}
	RecordCount count(maxRecords);
	nlohmann::json::sax_parse(text.begin(), text.end(), &count, nlohmann::json::input_format_t::json, false, false);
	return count.records <= maxRecords;
}

// The players' slots, factions and statistics come from "players", one object per slot: a save whose list has
// fewer, or names a slot the game has no table for, would load with some of the factions and statistics of the game
// that ran before it. An item without its "index" is slot 0's, as the load reads it; a player count the game has no
// tables for is reported and left out by the load itself, which keeps the count it had.
bool mainFileIsWhole(const nlohmann::json &main)
{
	const auto version = main.find("version");
	if (version == main.end() || !version->is_number_unsigned() || version->get<uint64_t>() > MAIN_FILE_VERSION)
	{
		return false;
	}
	const auto players = main.find("players");
	if (players == main.end() || !players->is_array() || players->size() != SAVE_PLAYER_SLOTS)
	{
		return false;
	}
	for (const auto &player : *players)
	{
		if (!player.is_object())
		{
			return false;
		}
		const auto index = player.find("index");
		if (index != player.end() && (!index->is_number_unsigned() || index->get<uint64_t>() >= SAVE_PLAYER_SLOTS))
		{
			return false;
		}
	}
	return true;
}

bool jsonFilesAreWhole(const std::string &folder, uint32_t version, bool userSave)
{
	for (const SaveFile &file : SAVE_FILES)
	{
		const std::string path = folder + file.name;
		const bool required = userSave && file.requiredFrom != NEVER && version >= file.requiredFrom;
		if (!PHYSFS_exists(path.c_str()))
		{
			if (required)
			{
				debug(LOG_ERROR, file.message, path.c_str());
				return false;
			}
			continue;
		}
		if (!fileIsWithinBounds(path, file.maxRecords))
		{
			debug(LOG_ERROR, file.message, path.c_str());
			return false;
		}
		if (!required)
		{
			continue; // its reader goes on without it when it does not parse
		}
		const auto document = parseJsonFile(path.c_str());
		if (!document || (file.shape == Shape::Object && !document->is_object()) ||
		    (file.contentIsWhole != nullptr && !file.contentIsWhole(*document)))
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
	PHYSFS_Io *file = vxOpenReadStream(path.c_str());
	if (file == nullptr)
	{
		return true; // the load starts with nothing explored
	}
	const bool header = readVisibilityHeader(file, path.c_str());
	const PHYSFS_sint64 length = file->length(file);
	file->destroy(file);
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
// A named pipe or a device in place of one of the save's files would block its reader for ever.
bool entriesAreFiles(const std::string &folder)
{
	bool files = true;
	VX_PHYSFS_enumerateFiles(folder.c_str(),
	                         [&](const char *name)
	                         {
		                         PHYSFS_Stat st;
		                         const std::string path = folder + name;
		                         if (PHYSFS_stat(path.c_str(), &st) != 0 && st.filetype == PHYSFS_FILETYPE_OTHER)
		                         {
			                         debug(LOG_ERROR, "%s is not a regular file", path.c_str());
			                         files = false;
		                         }
		                         return files;
	                         });
	return files;
}
} // namespace

bool saveFolderHasItsFiles(const std::string &folder)
{
	// Every save writes these, also those a load could go on without.
	bool whole = true;
	for (const char *name : {"gam.json", "game.map", "ttypes.ttp", "main.json", "templates.json", "limits.json",
	                         "resstate.json", "droid.json", "feature.json", "struct.json", "complist.json",
	                         "strtype.json", "messtate.json"})
	{
		if (!PHYSFS_exists((folder + name).c_str()))
		{
			debug(LOG_ERROR, "Failed to save: %s", (folder + name).c_str());
			whole = false;
		}
	}
	return whole;
}

bool saveFolderIsWhole(const std::string &folder, uint32_t version, const nlohmann::json *gam)
{
	if (!entriesAreFiles(folder))
	{
		return false;
	}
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
