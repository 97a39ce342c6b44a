// Reading a JSON object from a file.
#include "lib/framework/jsonfile.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <vector>

namespace
{
// Counts values and nesting ahead of the real parse. The parser's own callback would do the same in one pass,
// but after each object it walks every member of the enclosing one, which makes a file of many records (a
// stats file of 40,000 templates) load in quadratic time.
struct BoundsCheck : nlohmann::json_sax<nlohmann::json>
{
	size_t values = 0;
	int open = 0;

	bool value()
	{
		if (++values > kJsonMaxValues)
			throw nlohmann::json::parse_error::create(101, 0, "more than " + std::to_string(kJsonMaxValues) + " values",
			                                          nullptr);
		if (open > kJsonMaxDepth)
			throw nlohmann::json::parse_error::create(
			    101, 0, "nested deeper than " + std::to_string(kJsonMaxDepth) + " levels", nullptr);
		return true;
	}
	bool null() override { return value(); }
	bool boolean(bool) override { return value(); }
	bool number_integer(number_integer_t) override { return value(); }
	bool number_unsigned(number_unsigned_t) override { return value(); }
	bool number_float(number_float_t, const string_t &) override { return value(); }
	bool string(string_t &) override { return value(); }
	bool binary(binary_t &) override { return value(); }
	bool start_object(std::size_t) override { return value() && ++open; }
	bool key(string_t &) override { return true; }
	bool end_object() override { return --open, true; }
	bool start_array(std::size_t) override { return value() && ++open; }
	bool end_array() override { return --open, true; }
	// A syntax error stops the count; the parse that follows reports it.
	bool parse_error(std::size_t, const std::string &, const nlohmann::json::exception &) override { return false; }
};
} // namespace

nlohmann::json vxParseJsonDocument(const char *begin, const char *end)
{
	BoundsCheck bounds;
	nlohmann::json::sax_parse(begin, end, &bounds, nlohmann::json::input_format_t::json, true, false);
	return nlohmann::json::parse(begin, end, nullptr, true, false);
}

bool vxJsonPastBounds(const char *begin, const char *end)
{
	BoundsCheck bounds;
	try
	{
		nlohmann::json::sax_parse(begin, end, &bounds, nlohmann::json::input_format_t::json, true, false);
	}
	catch (const nlohmann::json::parse_error &)
	{
		return true;
	}
	return false;
}

std::optional<nlohmann::json> vxLoadJsonObjectFromFile(const std::string &path, bool quiet)
{
	if (!PHYSFS_exists(path.c_str()))
	{
		return std::nullopt;
	}
	std::vector<char> data;
	if (!loadFileToBufferVector(path.c_str(), data, false, true, kJsonMaxFileBytes))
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
