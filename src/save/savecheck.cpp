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

bool scriptStateIsWhole(const nlohmann::json &state);
bool mainFileIsWhole(const nlohmann::json &main);
bool namedRecordsAreWhole(const nlohmann::json &records);
bool unitsAreWhole(const nlohmann::json &units);
bool limitsAreWhole(const nlohmann::json &limits);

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
// Files every save of the current format holds: one without them lost what they keep (research, limits, messages,
// the players' factions and statistics), and a load would go on without it.
constexpr uint32_t CURRENT = CURRENT_SAVE_VERSION;
constexpr size_t MAX_SAVED_UNITS = 32767;
// No save file of a game the program can run comes near this: a larger one is refused before it is read.
constexpr uint64_t MAX_SAVE_FILE_BYTES = 256 * 1024 * 1024;

const SaveFile SAVE_FILES[] = {
    {"main.json", Shape::Object, CURRENT, "Failed with: %s", mainFileIsWhole},
    {"templates.json", Shape::Object, 1, "Failed with: %s"},
    {"limits.json", Shape::Object, CURRENT, "failed to load %s", limitsAreWhole},
    {"resstate.json", Shape::Object, CURRENT, "Failed with: %s"},
    {"droid.json", Shape::Object, 1, "failed to load %s", unitsAreWhole, MAX_SAVED_UNITS},
    {"mdroid.json", Shape::Object, NEVER, "Failed with: %s", unitsAreWhole, MAX_SAVED_UNITS},
    {"limbo.json", Shape::Object, NEVER, "Failed with: %s", unitsAreWhole, MAX_SAVED_UNITS},
    {"feature.json", Shape::Object, 1, "Failed with: %s", namedRecordsAreWhole},
    {"struct.json", Shape::Object, 1, "Failed with: %s", namedRecordsAreWhole},
    {"complist.json", Shape::Object, CURRENT, "failed to load %s"},
    {"strtype.json", Shape::Object, CURRENT, "failed to load %s"},
    {"messtate.json", Shape::Object, CURRENT, "Failed with: %s"},
    {"score.json", Shape::Object, NEVER, "Failed with: %s"},
    {"firesupport.json", Shape::Object, NEVER, "Failed with: %s"},
    {"labels.json", Shape::Object, NEVER, "Failed with: %s"},
    {"gameinfo.json", Shape::Any, NEVER, "Failed with: %s"},
    {"guidetopics.json", Shape::Any, NEVER, "failed to load %s"},
    {"scriptstate.json", Shape::Any, NEVER, "Failed with: %s", scriptStateIsWhole},
};

bool isNumberOrAbsent(const nlohmann::json &entry, const char *key)
{
	const auto it = entry.find(key);
	return it == entry.end() || it->is_number();
}

bool isStringOrAbsent(const nlohmann::json &entry, const char *key)
{
	const auto it = entry.find(key);
	return it == entry.end() || it->is_string();
}

// The script state restores the rules' timers, groups and globals; a state whose entries are not what its loader
// reads would load a game whose rules never go on (no victory check, no time limit).
bool scriptStateIsWhole(const nlohmann::json &state)
{
	if (!state.is_object())
	{
		return false;
	}
	for (const auto &[key, entry] : state.items())
	{
		if (!entry.is_object() || !isNumberOrAbsent(entry, "me") || !isStringOrAbsent(entry, "scriptName"))
		{
			return false;
		}
		if (key.rfind("triggers_", 0) != 0)
		{
			continue;
		}
		const auto id = entry.find("timerID");
		if (id != entry.end() && !id->is_number_unsigned())
		{
			return false;
		}
		for (const char *number : {"object", "objectType", "frame", "ms", "calls", "type"})
		{
			if (!isNumberOrAbsent(entry, number))
			{
				return false;
			}
		}
		if (!isStringOrAbsent(entry, "timerName") ||
		    (!entry.contains("functionRestoreInfo") && !entry.contains("function")))
		{
			return false;
		}
	}
	return true;
}

bool isNumberListOrAbsent(const nlohmann::json &entry, const char *key, size_t count)
{
	const auto it = entry.find(key);
	return it == entry.end() ||
	       (it->is_array() && it->size() == count &&
	        std::all_of(it->begin(), it->end(), [](const nlohmann::json &v) { return v.is_number(); }));
}

bool isObjectOrAbsent(const nlohmann::json &entry, const char *key)
{
	const auto it = entry.find(key);
	return it == entry.end() || it->is_object();
}

// A record of something that stands on the map, as the loaders read it: a record of another type, or with fields
// of other types, would be left out (or read as zero), and the game would play on without it.
bool recordIsPlaced(const nlohmann::json &record)
{
	if (!record.is_object() || !record.contains("position") || !isNumberListOrAbsent(record, "position", 3) ||
	    !isNumberListOrAbsent(record, "rotation", 3) || !isNumberOrAbsent(record, "id") ||
	    !isNumberOrAbsent(record, "startpos"))
	{
		return false;
	}
	// The health may also be a text: a percentage of the object's maximum ("50%").
	const auto health = record.find("health");
	const auto player = record.find("player");
	return (health == record.end() || health->is_number() || health->is_string()) &&
	       (player == record.end() || player->is_number() || player->is_string());
}

// Every feature and structure record names its stats and stands somewhere: a map without its oil, its walls or
// its bases plays on as another game.
bool namedRecordsAreWhole(const nlohmann::json &records)
{
	return std::all_of(records.begin(), records.end(),
	                   [](const nlohmann::json &record)
	                   { return recordIsPlaced(record) && record.contains("name") && record["name"].is_string(); });
}

// No game reaches more units than one player's default unit limit in one file; a save holding more would load a
// game that can barely run a tick. Each unit stands somewhere and is of the types its reader reads.
bool unitsAreWhole(const nlohmann::json &units)
{
	return units.size() <= MAX_SAVED_UNITS &&
	       std::all_of(units.begin(), units.end(),
	                   [](const nlohmann::json &unit)
	                   {
		                   return recordIsPlaced(unit) && isStringOrAbsent(unit, "name") &&
		                          isStringOrAbsent(unit, "template") && isNumberOrAbsent(unit, "droidType") &&
		                          isNumberOrAbsent(unit, "weapons") && isObjectOrAbsent(unit, "parts");
	                   });
}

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

// Each player's limits are whole numbers: a text read as the number 0 would allow no units and no buildings.
bool limitsAreWhole(const nlohmann::json &limits)
{
	for (const auto &[key, group] : limits.items())
	{
		if (key.rfind("player_", 0) != 0)
		{
			continue;
		}
		if (!group.is_object() ||
		    !std::all_of(group.begin(), group.end(), [](const nlohmann::json &v) { return v.is_number_integer(); }))
		{
			return false;
		}
	}
	return true;
}

// The players' slots, factions and statistics come from "players", one object per slot; the counts and slot
// numbers must be ones the game has tables for.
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
		const auto index = player.is_object() ? player.find("index") : player.end();
		if (!player.is_object() || index == player.end() || !index->is_number_unsigned() ||
		    index->get<uint64_t>() >= SAVE_PLAYER_SLOTS)
		{
			return false;
		}
	}
	const auto maxPlayers = main.find("maxPlayers");
	const auto selected = main.find("selectedPlayer");
	return (maxPlayers == main.end() ||
	        (maxPlayers->is_number_unsigned() && maxPlayers->get<uint64_t>() <= SAVE_PLAYER_SLOTS)) &&
	       (selected == main.end() || (selected->is_number_unsigned() && selected->get<uint64_t>() < MAX_PLAYERS));
}

bool jsonFilesAreWhole(const std::string &folder, uint32_t version, bool userSave)
{
	for (const SaveFile &file : SAVE_FILES)
	{
		const std::string path = folder + file.name;
		if (!PHYSFS_exists(path.c_str()))
		{
			const bool required = file.requiredFrom != NEVER && version >= file.requiredFrom;
			if (userSave && required)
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
		const auto document = parseJsonFile(path.c_str());
		if (!document || (file.shape == Shape::Object && !document->is_object()) ||
		    (file.contentIsWhole != nullptr && (file.requiredFrom == NEVER || version >= file.requiredFrom) &&
		     !file.contentIsWhole(*document)))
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
