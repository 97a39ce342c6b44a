// Writing and reading the JSON documents of a save.
#include "src/save/jsonsave.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <string>
#include <vector>

bool saveJSONToFile(const nlohmann::json &document, const char *path)
{
	std::string text;
	try
	{
		text = document.dump(4, ' ', false, nlohmann::json::error_handler_t::strict);
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "Failed to save JSON to %s with error: %s", path, e.what());
		ASSERT(false, "Failed to save JSON to %s with error: %s", path, e.what());
		return false;
	}
	debug(LOG_SAVE, "%s %s", "Saving", path);
	return saveFile(path, text.data(), uint32_t(text.size()));
}

std::optional<nlohmann::json> parseJsonFile(const char *path)
{
	debug(LOG_SAVEGAME, "starting deserialize %s", path);
	std::vector<char> data;
	if (!PHYSFS_exists(path) || !loadFileToBufferVector(path, data, false, false))
	{
		debug(LOG_SAVE, "No %s found, sad", path);
		return std::nullopt;
	}
	try
	{
		return nlohmann::json::parse(data.begin(), data.end(), nullptr, true, false);
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "JSON document from %s is invalid: %s", path, e.what());
		ASSERT(false, "JSON document from %s is invalid: %s", path, e.what());
		return std::nullopt;
	}
}
