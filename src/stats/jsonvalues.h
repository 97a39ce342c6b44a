// Lenient reading of JSON values in rule files: numbers from text, truth from numbers, text from numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace statsjson
{
int32_t toInt(const nlohmann::json &value);
uint32_t toUInt(const nlohmann::json &value);
bool toBool(const nlohmann::json &value);
std::string toText(const nlohmann::json &value);
// An array gives its elements' texts; any other value a list of its one text, or nothing when that is empty.
std::vector<std::string> toTextList(const nlohmann::json &value);

// The member of an object, or the default when the object lacks it.
int32_t intValue(const nlohmann::json &obj, const char *key, int32_t def);
uint32_t uintValue(const nlohmann::json &obj, const char *key, uint32_t def);
bool boolValue(const nlohmann::json &obj, const char *key, bool def);
std::string textValue(const nlohmann::json &obj, const char *key, const std::string &def);
bool has(const nlohmann::json &obj, const char *key);
// Keys whose values are objects, in the object's key order (ascending byte order).
std::vector<std::string> childGroups(const nlohmann::json &obj);
} // namespace statsjson
