// Conversions follow the document reader's lenient rules so rule files read the same everywhere.
#include "stats/jsonvalues.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace statsjson
{
static int64_t parseInteger(const nlohmann::json &value, bool &ok)
{
	ok = true;
	switch (value.type())
	{
	case nlohmann::json::value_t::number_integer: return value.get<int64_t>();
	case nlohmann::json::value_t::number_unsigned: return int64_t(value.get<uint64_t>());
	case nlohmann::json::value_t::number_float: return int64_t(std::trunc(value.get<double>()));
	case nlohmann::json::value_t::boolean: return value.get<bool>() ? 1 : 0;
	case nlohmann::json::value_t::string:
	{
		const std::string &s = value.get_ref<const std::string &>();
		char *end = nullptr;
		long long v = std::strtoll(s.c_str(), &end, 10);
		if (s.empty() || end == nullptr || *end != '\0')
		{
			ok = false;
			return 0;
		}
		return v;
	}
	default: ok = false; return 0;
	}
}

int32_t toInt(const nlohmann::json &value)
{
	bool ok;
	return int32_t(parseInteger(value, ok));
}

uint32_t toUInt(const nlohmann::json &value)
{
	bool ok;
	return uint32_t(parseInteger(value, ok));
}

bool toBool(const nlohmann::json &value)
{
	if (value.is_boolean())
	{
		return value.get<bool>();
	}
	if (value.is_number())
	{
		return value.get<double>() != 0;
	}
	if (value.is_string())
	{
		std::string s = value.get<std::string>();
		std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
		return !(s.empty() || s == "0" || s == "false");
	}
	return false;
}

std::string toText(const nlohmann::json &value)
{
	if (value.is_string())
	{
		return value.get<std::string>();
	}
	if (value.is_null())
	{
		return std::string();
	}
	if (value.is_number() || value.is_boolean())
	{
		return value.dump();
	}
	return std::string();
}

std::vector<std::string> toTextList(const nlohmann::json &value)
{
	std::vector<std::string> result;
	if (value.is_array())
	{
		for (const auto &element : value)
		{
			if (!(element.is_string() || element.is_number() || element.is_boolean()))
			{
				break;
			}
			result.push_back(toText(element));
		}
		return result;
	}
	std::string single = toText(value);
	if (!single.empty())
	{
		result.push_back(single);
	}
	return result;
}

bool has(const nlohmann::json &obj, const char *key)
{
	return obj.is_object() && obj.contains(key);
}

int32_t intValue(const nlohmann::json &obj, const char *key, int32_t def)
{
	return has(obj, key) ? toInt(obj.at(key)) : def;
}

uint32_t uintValue(const nlohmann::json &obj, const char *key, uint32_t def)
{
	return has(obj, key) ? toUInt(obj.at(key)) : def;
}

bool boolValue(const nlohmann::json &obj, const char *key, bool def)
{
	return has(obj, key) ? toBool(obj.at(key)) : def;
}

std::string textValue(const nlohmann::json &obj, const char *key, const std::string &def)
{
	return has(obj, key) ? toText(obj.at(key)) : def;
}

std::vector<std::string> childGroups(const nlohmann::json &obj)
{
	std::vector<std::string> groups;
	if (!obj.is_object())
	{
		return groups;
	}
	for (auto it = obj.begin(); it != obj.end(); ++it)
	{
		if (it.value().is_object())
		{
			groups.push_back(it.key());
		}
	}
	return groups;
}
} // namespace statsjson
