// Reading a JSON object from a file.
#include "lib/framework/jsonfile.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <vector>

std::optional<nlohmann::json> vxLoadJsonObjectFromFile(const std::string &path, bool quiet)
{
	if (!PHYSFS_exists(path.c_str()))
	{
		return std::nullopt;
	}
	std::vector<char> data;
	if (!loadFileToBufferVector(path.c_str(), data, false, true))
	{
		return std::nullopt;
	}
	const bool report = !quiet && debugPartEnabled[LOG_ERROR];
	nlohmann::json result;
	try
	{
		result = nlohmann::json::parse(data.begin(), data.end() - 1, nullptr, true, false);
	}
	catch (const nlohmann::json::parse_error &e)
	{
		if (report)
		{
			debug(LOG_ERROR, "JSON document from %s is invalid: %s", path.c_str(), e.what());
		}
		return std::nullopt;
	}
	catch (...)
	{
		if (report)
		{
			debug(LOG_ERROR, "Unexpected exception parsing JSON %s", path.c_str());
		}
		return std::nullopt;
	}
	if (result.is_null())
	{
		if (report)
		{
			debug(LOG_ERROR, "JSON document from %s is null", path.c_str());
		}
		return std::nullopt;
	}
	if (!result.is_object())
	{
		if (report)
		{
			debug(LOG_ERROR, "JSON document from %s is not an object. Read: \n%s", path.c_str(), data.data());
		}
		return std::nullopt;
	}
	return result;
}
