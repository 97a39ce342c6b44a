// Reading a JSON object from a file.
#include "lib/framework/jsonfile.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <vector>

nlohmann::json vxParseJsonDocument(const char *begin, const char *end)
{
	size_t values = 0;
	const nlohmann::json::parser_callback_t bound = [&values](int depth, nlohmann::json::parse_event_t event,
	                                                          nlohmann::json &) {
		if (event == nlohmann::json::parse_event_t::key || event == nlohmann::json::parse_event_t::object_end ||
		    event == nlohmann::json::parse_event_t::array_end)
			return true;
		if (++values > kJsonMaxValues)
			throw nlohmann::json::parse_error::create(
			    101, 0, "more than " + std::to_string(kJsonMaxValues) + " values", nullptr);
		if (depth > kJsonMaxDepth)
			throw nlohmann::json::parse_error::create(
			    101, 0, "nested deeper than " + std::to_string(kJsonMaxDepth) + " levels", nullptr);
		return true;
	};
	return nlohmann::json::parse(begin, end, bound, true, false);
}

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
		result = vxParseJsonDocument(data.data(), data.data() + data.size() - 1);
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
