// Rule-file values read through the framework's lenient JSON conversions.
#include "stats/jsonvalues.h"

#include <nlohmann/json.hpp>

#include "lib/framework/jsonvariant.h"

namespace statsjson
{
int32_t toInt(const nlohmann::json &value)
{
	return json_variant(value).toInt();
}

uint32_t toUInt(const nlohmann::json &value)
{
	return json_variant(value).toUInt();
}

bool toBool(const nlohmann::json &value)
{
	return json_variant(value).toBool();
}

std::string toText(const nlohmann::json &value)
{
	return json_variant(value).toVxString().toUtf8();
}

std::vector<std::string> toTextList(const nlohmann::json &value)
{
	std::vector<std::string> result;
	for (const VxString &text : json_variant(value).toVxStringList())
	{
		result.push_back(text.toUtf8());
	}
	return result;
}

// A key that is present with a null value counts as present, so the readers below pass that null
// to the conversion and use the default only when the key is absent. The object test comes first,
// so a non-object gives the default too.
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

// Lists the members that are themselves objects and skips plain values beside them. The JSON
// library keeps object keys sorted, so the names come in key order and not in file order: groups
// written as "b", "a" return as "a", "b". A non-object gives an empty list.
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
