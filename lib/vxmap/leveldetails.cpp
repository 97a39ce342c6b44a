// level.json and the shared JSON file reader.
#include "lib/vxmap/leveldetails.h"

#include "lib/vxmap/jsonnumber.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>
#include <string>

namespace VxMap
{

namespace
{

// Reads JSON files under limits on size and number of values, and turns a level description into
// LevelDetails. A document is scanned once just to count its values and only then parsed into a
// tree, so an oversized one is refused before the tree is built. Required keys that are missing or
// of the wrong type throw inside one try block and end as a logged empty result, while optional
// keys are tested first and skipped. The folder taken from the file's path later gives the name of
// the .gam file.
constexpr uint32_t MAX_JSON_FILE_SIZE = 20971520;
// Values a document may hold: a full placement file of 65535 objects stays far below it, while 20 MiB of
// empty objects would cost about 100 bytes of tree per 3 bytes of text.
constexpr size_t MAX_JSON_VALUES = 1048576;

// The match is exact and case-sensitive, and an empty result makes the whole level fail to load.
std::optional<MapType> mapTypeFromString(const std::string &value, LoggingProtocol *logger)
{
	if (value == "skirmish")
	{
		return MapType::SKIRMISH;
	}
	VXMAP_LOG(logger, Error, "Unknown \"type\" value: %s", value.c_str());
	return std::nullopt;
}

std::optional<MapTileset> levelTilesetFromString(const std::string &value, LoggingProtocol *logger)
{
	if (value == "arizona")
	{
		return MapTileset::Arizona;
	}
	if (value == "urban")
	{
		return MapTileset::Urban;
	}
	if (value == "rockies")
	{
		return MapTileset::Rockies;
	}
	VXMAP_LOG(logger, Error, "Unknown \"tileset\" value: %s", value.c_str());
	return std::nullopt;
}

// Counts the values of a document without building it; stops once there are too many. A syntax error also
// stops it, and the parse that follows reports it.
struct ValueCounter : nlohmann::json_sax<nlohmann::json>
{
	size_t values = 0;
	bool tooMany = false;

	bool count()
	{
		// The 1048576th value still passes; the next one sets the flag, and the false result
		// aborts the scan.
		tooMany = ++values > MAX_JSON_VALUES;
		return !tooMany;
	}
	bool null() override { return count(); }
	bool boolean(bool) override { return count(); }
	bool number_integer(number_integer_t) override { return count(); }
	bool number_unsigned(number_unsigned_t) override { return count(); }
	bool number_float(number_float_t, const string_t &) override { return count(); }
	bool string(string_t &) override { return count(); }
	bool binary(binary_t &) override { return count(); }
	bool start_object(std::size_t) override { return count(); }
	// Keys are not counted, only the values they lead to: {"a":[1,2]} counts 4, for the object,
	// the array and two numbers.
	bool key(string_t &) override { return true; }
	bool end_object() override { return true; }
	bool start_array(std::size_t) override { return count(); }
	bool end_array() override { return true; }
	bool parse_error(std::size_t, const std::string &, const nlohmann::json::exception &) override { return false; }
};

} // namespace

std::optional<nlohmann::json> loadJsonObjectFromFile(const std::string &path, IOProvider &io, LoggingProtocol *logger)
{
	// Passing __func__ makes the helper's messages appear under this function's name.
	auto loaded = loadFileForReader(io, path, MAX_JSON_FILE_SIZE, true, logger, __func__);
	if (!loaded.has_value())
	{
		return std::nullopt;
	}
	std::vector<char> &data = *loaded;
	// The terminator lets the text be logged as a C string below. Calling back() is valid because
	// the helper refuses empty data.
	if (data.back() != 0)
	{
		data.push_back(0);
	}
	nlohmann::json result;
	try
	{
		ValueCounter counter;
		// The end pointer leaves out the terminator. A false result alone is not enough to decide,
		// since syntax errors give it too; the flag tells the two apart.
		if (!nlohmann::json::sax_parse(data.data(), data.data() + data.size() - 1, &counter,
		                               nlohmann::json::input_format_t::json, true, false) &&
		    counter.tooMany)
		{
			// Thrown so that the limit is reported by the same handler as a syntax error.
			throw std::length_error("more than " + std::to_string(MAX_JSON_VALUES) + " values");
		}
		result = nlohmann::json::parse(data.data(), data.data() + data.size() - 1, nullptr, true, false);
	}
	catch (const std::exception &e)
	{
		VXMAP_LOG(logger, Error, "JSON document from %s is invalid: %s", path.c_str(), e.what());
		return std::nullopt;
	}
	catch (...)
	{
		VXMAP_LOG(logger, Error, "Unexpected exception parsing JSON %s", path.c_str());
		return std::nullopt;
	}
	if (result.is_null())
	{
		VXMAP_LOG(logger, Error, "JSON document from %s is null", path.c_str());
		return std::nullopt;
	}
	if (!result.is_object())
	{
		// The text may be megabytes long, but the logger's fixed buffer cuts the message.
		VXMAP_LOG(logger, Error, "JSON document from %s is not an object. Read: \n%s", path.c_str(), data.data());
		return std::nullopt;
	}
	return result;
}

std::optional<LevelDetails> loadLevelDetails_JSON(const std::string &path, IOProvider &io, LoggingProtocol *logger)
{
	auto loaded = loadJsonObjectFromFile(path, io, logger);
	if (!loaded.has_value())
	{
		return std::nullopt;
	}
	const nlohmann::json &root = *loaded;
	VXMAP_LOG(logger, Info, "Loading: %s", path.c_str());
	LevelDetails details;
	try
	{
		details.name = root.at("name").get<std::string>();
		// at() throws for a missing key and get() for a wrong type; both end in the handler below.
		// An unknown name has already been logged, so the function just returns.
		auto type = mapTypeFromString(root.at("type").get<std::string>(), logger);
		if (!type.has_value())
		{
			return std::nullopt;
		}
		details.type = *type;
		const uint32_t players = jsonNumberAs<uint32_t>(root.at("players"));
		// Checked before narrowing to 8 bits, where 256 would turn into 0. A value of -1 arrives
		// as 4294967295 and is refused as well.
		if (players > 255)
		{
			VXMAP_LOG(logger, Error, "Invalid \"players\" value: %u", players);
			return std::nullopt;
		}
		details.players = static_cast<uint8_t>(players);
		auto tileset = levelTilesetFromString(root.at("tileset").get<std::string>(), logger);
		if (!tileset.has_value())
		{
			return std::nullopt;
		}
		details.tileset = *tileset;
		details.mapFolderPath = internal_baseDir(path, io, logger);

		auto it = root.find("author");
		// An optional key of the wrong type is treated as absent, so it does not stop the level
		// from loading.
		if (it != root.end() && it->is_object())
		{
			auto nameIt = it->find("name");
			if (nameIt != it->end() && nameIt->is_string())
			{
				details.author = nameIt->get<std::string>();
			}
		}
		it = root.find("created-date");
		if (it != root.end() && it->is_string())
		{
			details.createdDate = it->get<std::string>();
		}
		it = root.find("spdx-license-id");
		if (it != root.end() && it->is_string())
		{
			details.license = it->get<std::string>();
		}
		it = root.find("generator");
		if (it != root.end() && it->is_string())
		{
			details.generator = it->get<std::string>();
		}
		it = root.find("additional-authors");
		if (it != root.end())
		{
			if (!it->is_array())
			{
				VXMAP_LOG(logger, Warning, "JSON document has additional-authors key that is not an array: %s",
				          path.c_str());
			}
			else
			{
				for (const auto &author : *it)
				{
					// Entries without a usable name are skipped one by one, and the remaining
					// authors keep their order.
					if (!author.is_object())
					{
						continue;
					}
					auto nameIt = author.find("name");
					if (nameIt != author.end() && nameIt->is_string())
					{
						details.additionalAuthors.push_back(nameIt->get<std::string>());
					}
				}
			}
		}
	}
	catch (const std::exception &e)
	{
		VXMAP_LOG(logger, Error, "JSON document from %s is invalid: %s", path.c_str(), e.what());
		return std::nullopt;
	}
	return details;
}

// Removes one trailing "-T" and digit in place: "Rush-T1" becomes "Rush", while "Rush-T12" stays
// as it is because only a single digit is matched.
void trimTechLevelFromMapName(std::string &name)
{
	const size_t len = name.size();
	// The length test comes first, as the index arithmetic would wrap for shorter names.
	if (len >= 3 && name[len - 3] == '-' && name[len - 2] == 'T' && name[len - 1] >= '0' && name[len - 1] <= '9')
	{
		name.resize(len - 3);
	}
}

// With "/" as the separator, "maps/a/level.json" gives "maps/a". The result is also empty when
// there is no parent, so callers cannot tell that from a null separator except through the log.
std::string internal_baseDir(const std::string &path, IOProvider &io, LoggingProtocol *logger)
{
	const char *sep = io.pathSeparator();
	if (sep == nullptr)
	{
		VXMAP_LOG(logger, Error, "IOProvider::pathSeparator returned null???");
		return std::string();
	}
	size_t pos = path.find_last_of(sep);
	if (pos == std::string::npos)
	{
		VXMAP_LOG(logger, Info_Verbose, "Did not find parent path in \"%s\" (path separator: \"%s\")", path.c_str(),
		          sep);
		return std::string();
	}
	return path.substr(0, pos);
}

// Prefers the folder path, then the level name, then a fixed name: "maps/Rush//" gives
// "maps/Rush.gam".
std::string LevelDetails::gamFilePath() const
{
	std::string p = mapFolderPath;
	// Trailing slashes must go first, or the extension would end up as a file name inside the
	// folder. A path of slashes only becomes empty and falls through to the level name.
	while (!p.empty() && p.back() == '/')
	{
		p.pop_back();
	}
	if (!p.empty())
	{
		return p + ".gam";
	}
	if (!name.empty())
	{
		return name + ".gam";
	}
	return "map.gam";
}

} // namespace VxMap
