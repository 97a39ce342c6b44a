// One JSON value with lenient conversions: a value of the wrong kind gives 0, false or "" instead of failing.
#pragma once

#include "lib/framework/vxstring.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <vector>

class json_variant
{
public:
	json_variant() = default;
	json_variant(int value) : _value(static_cast<int64_t>(value)) {}
	json_variant(const char *utf8) : _value(utf8 ? utf8 : "") {}
	json_variant(const nlohmann::json &value) : _value(value) {}

	// `ok` is written only where the kind decides it; callers set it to false first.
	int toInt(bool *ok = nullptr) const;
	uint32_t toUInt(bool *ok = nullptr) const;
	uint64_t toUint64(bool *ok = nullptr) const;
	bool toBool() const;
	VxString toVxString(bool *ok = nullptr) const;
	std::vector<VxString> toVxStringList() const;
	const nlohmann::json &jsonValue() const { return _value; }

private:
	nlohmann::json _value;
};

// The array element at `index`, or `defaultValue`.
nlohmann::json json_getValue(const nlohmann::json &json, size_t index,
                             const nlohmann::json &defaultValue = nlohmann::json());
// The member `key` of an object (whatever its kind), or `defaultValue`.
json_variant json_getKeyValue(const nlohmann::json &json, const VxString &key,
                              const json_variant &defaultValue = json_variant());
// The same look-up under the name the object code uses.
inline json_variant jsonValueOrDefault(const nlohmann::json &json, const VxString &key,
                                       const json_variant &defaultValue = json_variant())
{
	return json_getKeyValue(json, key, defaultValue);
}
