// struct.json, droid.json and feature.json (version 1: members of the root; version 2: an array under a key).
#include "lib/vxmap/placement.h"

#include "lib/vxmap/jsonnumber.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <unordered_map>
#include <unordered_set>

namespace VxMap
{

namespace
{

using json = nlohmann::json;

// These sets only feed the warning in reportUnexpectedKeys(): a key absent here is reported, yet
// its object still loads. Features lack "startpos" because their player comes from "player" alone.
const std::unordered_set<std::string> structureKeys = {"name",   "id",       "position", "rotation",
                                                       "player", "startpos", "modules"};
const std::unordered_set<std::string> droidKeys = {"template", "id", "position", "rotation", "player", "startpos"};
const std::unordered_set<std::string> featureKeys = {"name", "id", "position", "rotation", "player"};

// A root without a "version" member counts as version 1, so a returned value is 1 or 2. On nullopt
// the caller gives up on the whole file.
std::optional<uint32_t> jsonGetFileFormatVersion(const std::string &path, const json &root, LoggingProtocol *logger)
{
	auto it = root.find("version");
	if (it == root.end())
	{
		return 1;
	}
	if (!it->is_number())
	{
		VXMAP_LOG(logger, Error, "%s: \"version\" key is not a number", path.c_str());
		return std::nullopt;
	}
	const uint32_t version = jsonNumberAs<uint32_t>(*it);
	// An explicit 1 is refused: in version 1 the root's members are the placed objects, and the
	// lack of the key is what marks that layout.
	if (version == 1)
	{
		VXMAP_LOG(logger, Error, "%s: Unsupported file \"version\" (%u) - version 1 lacks a \"version\" key",
		          path.c_str(), version);
		return std::nullopt;
	}
	if (version != 2)
	{
		VXMAP_LOG(logger, Error, "%s: Unsupported file \"version\" (%u)", path.c_str(), version);
		return std::nullopt;
	}
	return version;
}

// Returns a pointer into `root`, not a copy, so `root` must outlive it. Null means that the layout
// doesn't fit the version.
const json *jsonGetRootMapObjectsContainer(const std::string &path, const json &root, uint32_t version,
                                           const char *rootKey, LoggingProtocol *logger)
{
	if (version == 1)
	{
		return &root;
	}
	auto it = root.is_object() ? root.find(rootKey) : root.end();
	if (!root.is_object() || it == root.end())
	{
		VXMAP_LOG(logger, Error, "%s: Missing required \"%s\" key in root object", path.c_str(), rootKey);
		return nullptr;
	}
	if (!it->is_array())
	{
		VXMAP_LOG(logger, Error, "%s: \"%s\" value should be an array", path.c_str(), rootKey);
		return nullptr;
	}
	return &*it;
}

// A list of numbers under `key`: at least minMembers, at most maxMembers, members past the kept ones should be 0.
template <typename T>
std::optional<std::vector<T>> jsonGetListOfType(const std::string &path, const json &obj, const char *key,
                                                size_t minMembers, size_t maxMembers, bool acceptPlainNumber,
                                                const std::string &label, LoggingProtocol *logger)
{
	// A missing key gives nullopt without a message, because the caller decides whether it is
	// required: "position" is, "rotation" is not.
	auto it = obj.find(key);
	if (it == obj.end())
	{
		return std::nullopt;
	}
	const json &value = *it;
	// In nlohmann::json a number has size 1 and null has size 0. So "position": 5 stops here with
	// 1 < 2, while "rotation": 90 passes with 1 and goes on to the array test.
	if (value.size() < minMembers)
	{
		VXMAP_LOG(logger, Error, "%s: Invalid \"%s\" (requires at least %zu members) for: %s", path.c_str(), key,
		          minMembers, label.c_str());
		return std::nullopt;
	}
	std::vector<T> result;
	if (!value.is_array())
	{
		if (!acceptPlainNumber)
		{
			VXMAP_LOG(logger, Error, "%s: Invalid \"%s\" (expecting an array) for: %s", path.c_str(), key,
			          label.c_str());
			return std::nullopt;
		}
		try
		{
			result.push_back(jsonNumberAs<T>(value));
		}
		catch (const std::exception &e)
		{
			VXMAP_LOG(logger, Error, "%s: Invalid \"%s\" (unable to convert to desired output type) for: %s; error: %s",
			          path.c_str(), key, label.c_str(), e.what());
			return std::nullopt;
		}
		return result;
	}
	try
	{
		// Just the first minMembers values are kept, so a caller that asked for two can use [0]
		// and [1] without a size check.
		for (size_t i = 0; i < minMembers; ++i)
		{
			result.push_back(jsonNumberAs<T>(value.at(i)));
		}
	}
	catch (const std::exception &e)
	{
		VXMAP_LOG(logger, Error, "%s: Invalid \"%s\" (unable to convert to desired output type) for: %s; error: %s",
		          path.c_str(), key, label.c_str(), e.what());
		return std::nullopt;
	}
	// Surplus members are logged as an error but don't cost the object its values: a version 2
	// "position" of [10, 20, 0] has 3 > 2 members and still yields 10 and 20.
	if (value.size() > maxMembers)
	{
		VXMAP_LOG(logger, Error, "%s: Invalid \"%s\" (too many array members) for: %s", path.c_str(), key,
		          label.c_str());
		return result;
	}
	// These extra values are checked but never returned. For a version 1 "rotation" of [90, 0, 5],
	// index 1 passes quietly, index 2 gets a verbose note, and the result is 90.
	for (size_t i = minMembers; i < value.size(); ++i)
	{
		try
		{
			if (jsonNumberAs<T>(value.at(i)) != 0)
			{
				VXMAP_LOG(logger, Info_Verbose, "%s: Ignoring non-0 \"%s[%zu]\" for: %s", path.c_str(), key, i,
				          label.c_str());
			}
		}
		catch (const std::exception &e)
		{
			VXMAP_LOG(logger, Warning,
			          "%s: Invalid ignored \"%s\" member (unable to convert to desired output type) for: %s; error: %s",
			          path.c_str(), key, label.c_str(), e.what());
			break;
		}
	}
	return result;
}

// Gives the player as a byte, or nullopt if there is no usable one. "player" wins over "startpos"
// by mere presence: if its value is unusable, "startpos" is not tried. The callers store the byte
// as int8_t, so 255 ends up as -1.
std::optional<uint8_t> jsonGetPlayerFromObj(const std::string &path, const json &obj, MapType mapType,
                                            const std::string &label, LoggingProtocol *logger, bool playerKeyOnly)
{
	auto playerIt = obj.find("player");
	if (playerIt != obj.end())
	{
		if (obj.contains("startpos"))
		{
			VXMAP_LOG(logger, Warning, "%s: Processing \"player\", ignoring \"startpos\" for: %s", path.c_str(),
			          label.c_str());
		}
		if (playerIt->is_string())
		{
			// Compares the first nine characters, with case, so "scavenger" and "scavengers" match
			// and "scav" does not. Other strings, even "3", give nullopt.
			if (playerIt->get_ref<const std::string &>().compare(0, 9, "scavenger") == 0)
			{
				return static_cast<uint8_t>(255);
			}
			return std::nullopt;
		}
		if (!playerIt->is_number())
		{
			return std::nullopt;
		}
		if (static_cast<int32_t>(mapType) > 1)
		{
			VXMAP_LOG(logger, Info_Verbose, "Found \"player\" for non-campaign/savegame.");
		}
		return static_cast<uint8_t>(jsonNumberAs<int64_t>(*playerIt));
	}
	if (playerKeyOnly)
	{
		return std::nullopt;
	}
	auto startIt = obj.find("startpos");
	if (startIt == obj.end() || !startIt->is_number())
	{
		return std::nullopt;
	}
	return static_cast<uint8_t>(jsonNumberAs<int64_t>(*startIt));
}

// Fills the fields that the three record types share. It stops at the first required value that is
// missing or malformed, which can leave the record half filled, so the caller must discard it on
// false. A droid's "template" also lands in record.name.
template <typename Record>
bool jsonGetBaseMapObjectInfo(Record &record, const json &obj, const char *nameKey, uint32_t version,
                              const std::string &path, const std::string &label, LoggingProtocol *logger)
{
	auto nameIt = obj.find(nameKey);
	if (nameIt == obj.end())
	{
		VXMAP_LOG(logger, Error, "%s: Missing required \"%s\" key for: %s", path.c_str(), nameKey, label.c_str());
		return false;
	}
	if (!nameIt->is_string())
	{
		VXMAP_LOG(logger, Error, "%s: Unexpected type of required \"%s\" key (expecting string) for: %s", path.c_str(),
		          nameKey, label.c_str());
		return false;
	}
	record.name = nameIt->template get<std::string>();

	auto idIt = obj.find("id");
	if (idIt != obj.end())
	{
		if (!idIt->is_number())
		{
			VXMAP_LOG(logger, Error, "%s: Unexpected type of \"id\" key (expecting number) for: %s", path.c_str(),
			          label.c_str());
			return false;
		}
		const uint32_t id = jsonNumberAs<uint32_t>(*idIt);
		// An id of 0 doesn't fail the object; record.id stays as it was, just as when the key is
		// absent.
		if (id == 0)
		{
			VXMAP_LOG(logger, Warning, "%s: Invalid \"id\" = 0 for: %s - ignoring id value", path.c_str(),
			          label.c_str());
		}
		else
		{
			record.id = id;
		}
	}

	auto position = jsonGetListOfType<int32_t>(path, obj, "position", 2, version == 1 ? 3 : 2, false, label, logger);
	if (!position.has_value())
	{
		VXMAP_LOG(logger, Error, "%s: Missing required \"position\" key for: %s", path.c_str(), label.c_str());
		return false;
	}
	record.position = WorldPos{(*position)[0], (*position)[1]};

	// Rotation is optional: if it is absent or invalid, the record keeps its default direction and
	// still loads. Version 2 takes 90 as well as [90]; version 1 takes arrays only, so a plain 90
	// there logs an error and sets nothing.
	auto rotation =
	    jsonGetListOfType<uint16_t>(path, obj, "rotation", 1, version == 1 ? 3 : 1, version != 1, label, logger);
	if (rotation.has_value())
	{
		record.direction = (*rotation)[0];
	}
	return true;
}

// `obj` must be a JSON object, since it.key() throws for other values; loadJsonPlacements()
// filters for that.
void reportUnexpectedKeys(const json &obj, const std::unordered_set<std::string> &allowed, const char *kind,
                          const std::string &path, const std::string &label, LoggingProtocol *logger)
{
	for (auto it = obj.begin(); it != obj.end(); ++it)
	{
		if (allowed.count(it.key()) == 0)
		{
			VXMAP_LOG(logger, Warning, "%s: Unexpected %s key \"%s\" for %s: %s", path.c_str(), kind, it.key().c_str(),
			          kind, label.c_str());
		}
	}
}

// One of three overloads, picked in loadJsonPlacements() by the type of `record`. False drops just
// this object, with the cause already logged.
bool readObject(Structure &record, const json &obj, uint32_t version, MapType mapType, const std::string &path,
                const std::string &label, LoggingProtocol *logger)
{
	if (!jsonGetBaseMapObjectInfo(record, obj, "name", version, path, label, logger))
	{
		return false;
	}
	auto player = jsonGetPlayerFromObj(path, obj, mapType, label, logger, false);
	if (!player.has_value())
	{
		VXMAP_LOG(logger, Error, "%s: Missing required player/startpos key for structure: %s", path.c_str(),
		          label.c_str());
		return false;
	}
	record.player = static_cast<int8_t>(*player);
	auto modulesIt = obj.find("modules");
	if (modulesIt != obj.end())
	{
		if (!modulesIt->is_number())
		{
			VXMAP_LOG(logger, Error, "%s: Unexpected type of \"modules\" key (expecting number) for: %s", path.c_str(),
			          label.c_str());
			return false;
		}
		const uint64_t modules = jsonNumberAs<uint64_t>(*modulesIt);
		// Tested at 64 bits before narrowing, since the cast to uint8_t would turn 256 into 0.
		if (modules >= 256)
		{
			VXMAP_LOG(logger, Error, "%s: \"modules\" value exceeds maximum allowable value: %s", path.c_str(),
			          label.c_str());
			return false;
		}
		record.modules = static_cast<uint8_t>(modules);
	}
	reportUnexpectedKeys(obj, structureKeys, "structure", path, label, logger);
	return true;
}

bool readObject(Droid &record, const json &obj, uint32_t version, MapType mapType, const std::string &path,
                const std::string &label, LoggingProtocol *logger)
{
	if (!jsonGetBaseMapObjectInfo(record, obj, "template", version, path, label, logger))
	{
		return false;
	}
	auto player = jsonGetPlayerFromObj(path, obj, mapType, label, logger, false);
	if (!player.has_value())
	{
		VXMAP_LOG(logger, Error, "%s: Missing required player/startpos key for droid: %s", path.c_str(), label.c_str());
		return false;
	}
	record.player = static_cast<int8_t>(*player);
	reportUnexpectedKeys(obj, droidKeys, "droid", path, label, logger);
	return true;
}

// Unlike in the other two readers, a missing or unusable player is no failure here.
bool readObject(Feature &record, const json &obj, uint32_t version, MapType mapType, const std::string &path,
                const std::string &label, LoggingProtocol *logger)
{
	if (!jsonGetBaseMapObjectInfo(record, obj, "name", version, path, label, logger))
	{
		return false;
	}
	auto player = jsonGetPlayerFromObj(path, obj, mapType, label, logger, true);
	if (player.has_value())
	{
		// Only campaign and savegame maps keep a feature's player; for other types the object
		// loads without it.
		if (mapType == MapType::CAMPAIGN || mapType == MapType::SAVEGAME)
		{
			record.player = static_cast<int8_t>(*player);
		}
		else
		{
			VXMAP_LOG(logger, Warning, "%s: Ignoring assigned player (%hhu) for feature: %s", path.c_str(), *player,
			          label.c_str());
		}
	}
	reportUnexpectedKeys(obj, featureKeys, "feature", path, label, logger);
	return true;
}

// The objects' own messages: the first few from each place are passed on, later ones from the same place
// are counted and reported once at the end, so a file of many broken objects writes a few lines.
class RepeatSummary : public LoggingProtocol
{
public:
	static constexpr size_t SHOWN_PER_PLACE = 10;

	explicit RepeatSummary(LoggingProtocol *target) : m_target(target) {}

	void printLog(LogLevel level, const char *function, int line, const char *message) override
	{
		// The key is the source place, not the text, so messages that differ only in the object's
		// label count as one kind. Of 25 messages from one place, 10 are passed on and flush()
		// reports 15 more, quoting the first.
		const std::string place = std::string(function ? function : "") + ":" + std::to_string(line);
		// Offers the index that the push_back below will fill. For a known place nothing is
		// inserted and `it` leads to the existing entry. This holds only while m_index and m_kinds
		// grow and are cleared together.
		auto [it, first] = m_index.try_emplace(place, m_kinds.size());
		if (first)
		{
			m_kinds.push_back({level, function ? function : "", line, message, 0, 0});
		}
		Kind &kind = m_kinds[it->second];
		if (kind.shown < SHOWN_PER_PLACE)
		{
			++kind.shown;
			m_target->printLog(level, function, line, message);
		}
		else
		{
			++kind.repeats;
		}
	}

	// Must be called once the objects are done, as nothing else reports the counted repeats.
	// Clearing both containers then starts the limits afresh.
	void flush()
	{
		for (const Kind &kind : m_kinds)
		{
			if (kind.repeats != 0)
			{
				_printLog(m_target, kind.line, kind.level, kind.function.c_str(), "%zu more messages like: %s",
				          kind.repeats, kind.first.c_str());
			}
		}
		m_kinds.clear();
		m_index.clear();
	}

private:
	struct Kind
	{
		LogLevel level;
		std::string function;
		int line;
		std::string first;
		size_t shown;
		size_t repeats;
	};
	LoggingProtocol *m_target;
	std::vector<Kind> m_kinds;
	std::unordered_map<std::string, size_t> m_index;
};

// Shared body of the three loaders. A file with the wrong layout gives nullopt, as does an
// exception while its objects are read. A broken object is merely left out, so the result can be
// shorter than the file's list, or empty.
template <typename Record>
std::optional<std::vector<Record>> loadJsonPlacements(const std::string &path, IOProvider &mapIO, MapType mapType,
                                                      const char *rootKey, LoggingProtocol *logger)
{
	auto loaded = loadJsonObjectFromFile(path, mapIO, logger);
	if (!loaded.has_value())
	{
		return std::nullopt;
	}
	VXMAP_LOG(logger, Info, "Loading: %s", path.c_str());
	try
	{
		auto version = jsonGetFileFormatVersion(path, *loaded, logger);
		if (!version.has_value())
		{
			return std::nullopt;
		}
		const json *container = jsonGetRootMapObjectsContainer(path, *loaded, *version, rootKey, logger);
		if (container == nullptr)
		{
			return std::nullopt;
		}
		std::vector<Record> result;
		RepeatSummary summary(logger);
		// A null logger is passed on as null, because `summary` would forward messages to it.
		LoggingProtocol *objectLogger = logger != nullptr ? &summary : nullptr;
		size_t index = 0;
		// `index` advances for skipped members too, so version 2 labels match array positions:
		// [{...}, 5, {...}] gives "0" and "2". Version 1 members come in key order, as
		// nlohmann::json sorts them, so "s10" loads before "s2".
		for (auto it = container->begin(); it != container->end(); ++it, ++index)
		{
			if (!it->is_object())
			{
				continue;
			}
			const std::string label = (*version == 1) ? it.key() : std::to_string(index);
			Record record;
			if (readObject(record, *it, *version, mapType, path, label, objectLogger))
			{
				result.push_back(std::move(record));
			}
		}
		summary.flush();
		return result;
	}
	catch (const std::exception &e)
	{
		VXMAP_LOG(logger, Error, "JSON document from %s is invalid: %s", path.c_str(), e.what());
		return std::nullopt;
	}
}

// Adds the shared fields to a running checksum. The order of the calls is part of the result, and
// an unset id adds nothing, not even a placeholder.
template <typename Record> uint32_t crcSumBase(uint32_t crc, const Record &record)
{
	if (record.id.has_value())
	{
		const uint32_t id = *record.id;
		crc = crcSumU32(crc, &id, 1);
	}
	crc = crcSum(crc, record.name.data(), record.name.size());
	crc = crcSumWorldPos(crc, &record.position, 1);
	return crcSumU16(crc, &record.direction, 1);
}

} // namespace

// The loaders differ in the record type, which selects the readObject() overload, and in the array
// key, which matters for version 2 files only.
std::optional<std::vector<Structure>> loadJsonStructureInit(const std::string &path, IOProvider &mapIO, MapType mapType,
                                                            LoggingProtocol *logger)
{
	return loadJsonPlacements<Structure>(path, mapIO, mapType, "structures", logger);
}

std::optional<std::vector<Droid>> loadJsonDroidInit(const std::string &path, IOProvider &mapIO, MapType mapType,
                                                    LoggingProtocol *logger)
{
	return loadJsonPlacements<Droid>(path, mapIO, mapType, "droids", logger);
}

std::optional<std::vector<Feature>> loadJsonFeatureInit(const std::string &path, IOProvider &mapIO, MapType mapType,
                                                        LoggingProtocol *logger)
{
	return loadJsonPlacements<Feature>(path, mapIO, mapType, "features", logger);
}

// The records count in list order, and an empty list returns `crc` unchanged.
uint32_t crcSumStructureList(uint32_t crc, const std::vector<Structure> &list)
{
	for (const auto &s : list)
	{
		crc = crcSumBase(crc, s);
		crc = crcSum(crc, &s.modules, 1);
		crc = crcSum(crc, &s.player, 1);
	}
	return crc;
}

uint32_t crcSumDroidList(uint32_t crc, const std::vector<Droid> &list)
{
	for (const auto &d : list)
	{
		crc = crcSumBase(crc, d);
		crc = crcSum(crc, &d.player, 1);
	}
	return crc;
}

uint32_t crcSumFeatureList(uint32_t crc, const std::vector<Feature> &list)
{
	for (const auto &f : list)
	{
		crc = crcSumBase(crc, f);
		// An unset player adds no byte, so it isn't summed as if it were player 0.
		if (f.player.has_value())
		{
			const int8_t player = *f.player;
			crc = crcSum(crc, &player, 1);
		}
	}
	return crc;
}

} // namespace VxMap
