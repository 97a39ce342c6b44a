// Lenient conversions of JSON values.
#include "lib/framework/jsonvariant.h"

#include "lib/framework/debug.h"

#include <limits>
#include <string>

namespace
{
// The conversions read strings inside lambdas: name the public function in the log line.
#define logConversionWarning(function, ...)                                                                            \
	do                                                                                                                 \
	{                                                                                                                  \
		if (debugPartEnabled[LOG_WARNING])                                                                             \
		{                                                                                                              \
			debug_log(__LINE__, LOG_WARNING, function, __VA_ARGS__);                                                   \
		}                                                                                                              \
	} while (0)

// Truncated toward zero; values no 64-bit integer can hold give 0.
int64_t truncateToInt64(double value)
{
	// Written as a negated range test so that NaN, which fails every comparison, also ends up at
	// 0. Casting a double outside the range of the integer type is undefined, so the test must
	// come first.
	if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0))
	{
		return 0;
	}
	return static_cast<int64_t>(value);
}

// Negative values wrap modulo 2^64 like a signed integer would; out of range gives 0.
uint64_t truncateToUint64(double value)
{
	// The upper bound is 2^64. A value at or above it falls through to truncateToInt64, which
	// gives 0, as does NaN. A negative one such as -1.5 becomes -1 there and wraps to 2^64 - 1.
	if (value >= 0.0 && value < 18446744073709551616.0)
	{
		return static_cast<uint64_t>(value);
	}
	return static_cast<uint64_t>(truncateToInt64(value));
}
// The kinds every integer conversion shares: numbers and booleans convert, strings are read by
// `fromString`, null/object/array give 0 and leave `ok` alone.
template <typename Result, typename FromInteger, typename FromFloat, typename FromString>
Result toInteger(const nlohmann::json &value, bool *ok, FromInteger fromInteger, FromFloat fromFloat,
                 FromString fromString)
{
	switch (value.type())
	{
	case nlohmann::json::value_t::number_integer:
	case nlohmann::json::value_t::number_unsigned:
	case nlohmann::json::value_t::number_float:
	case nlohmann::json::value_t::boolean:
	case nlohmann::json::value_t::string:
		// Says that the kind can be converted, not that the text could be read: the string "abc"
		// gives 0 with `ok` true.
		if (ok)
		{
			*ok = true;
		}
		break;
	default:
		return 0;
	}
	if (value.is_boolean())
	{
		return value.get<bool>() ? 1 : 0;
	}
	if (value.is_number_float())
	{
		return fromFloat(value.get<double>());
	}
	if (value.is_string())
	{
		return fromString(value.get_ref<const std::string &>());
	}
	// Reading a negative integer as uint64_t wraps it modulo 2^64, and the callers' narrowing
	// casts undo that: -1 becomes 2^64 - 1, then 4294967295 as uint32_t, then -1 again in toInt.
	return fromInteger(value.get<uint64_t>());
}
} // namespace

// Numbers too large for an int keep their low 32 bits instead of being clamped: 4294967297 gives
// 1, and 3000000000 gives -1294967296. Strings differ: one out of range makes std::stoi throw and
// gives 0.
int json_variant::toInt(bool *ok) const
{
	return toInteger<int>(
	    _value, ok, [](uint64_t v) { return static_cast<int>(static_cast<uint32_t>(v)); },
	    [](double v) { return static_cast<int>(static_cast<uint32_t>(truncateToInt64(v))); },
	    [](const std::string &text)
	    {
		    try
		    {
			    // std::stoi skips leading blanks and stops at the first character that does not
			    // fit, so "12abc" gives 12 and "3.9" gives 3.
			    return std::stoi(text);
		    }
		    catch (const std::exception &e)
		    {
			    logConversionWarning("json_variant::toInt", "Failed to convert string '%s' to int because of error: %s",
			                         text.c_str(), e.what());
			    return 0;
		    }
	    });
}

// Negative numbers wrap, so -1 gives 4294967295, and larger ones keep their low 32 bits. Strings
// out of range give 0 instead.
uint32_t json_variant::toUInt(bool *ok) const
{
	return toInteger<uint32_t>(
	    _value, ok, [](uint64_t v) { return static_cast<uint32_t>(v); },
	    [](double v) { return static_cast<uint32_t>(truncateToInt64(v)); },
	    [](const std::string &text) -> uint32_t
	    {
		    unsigned long value = 0;
		    try
		    {
			    value = std::stoul(text);
		    }
		    catch (const std::exception &e)
		    {
			    logConversionWarning("json_variant::toUInt",
			                         "Failed to convert string '%s' to unsigned int because of error: %s", text.c_str(),
			                         e.what());
			    return 0;
		    }
		    // unsigned long has 64 bits on common 64-bit Unix systems, so std::stoul accepts
		    // "4294967296" there. Without this test the cast below would turn it into 0 with no
		    // message. The string "-1" is also caught here, since std::stoul wraps it to the
		    // largest unsigned long.
		    if (value > std::numeric_limits<unsigned int>::max())
		    {
			    logConversionWarning("json_variant::toUInt",
			                         "Failed to convert string '%s' to unsigned int because of error: value is > "
			                         "std::numeric_limits<unsigned int>::max()",
			                         text.c_str());
			    return 0;
		    }
		    return static_cast<uint32_t>(value);
	    });
}

// Integers need no narrowing here, so a negative one stays wrapped: -1 gives 2^64 - 1. The string
// "-1" gives the same, because std::stoull negates in the unsigned type; text beyond 64 bits
// throws and gives 0.
uint64_t json_variant::toUint64(bool *ok) const
{
	return toInteger<uint64_t>(
	    _value, ok, [](uint64_t v) { return v; }, truncateToUint64,
	    [](const std::string &text) -> uint64_t
	    {
		    try
		    {
			    return std::stoull(text);
		    }
		    catch (const std::exception &e)
		    {
			    logConversionWarning("json_variant::toUint64",
			                         "Failed to convert string '%s' to uint64_t because of error: %s", text.c_str(),
			                         e.what());
			    return 0;
		    }
	    });
}

// Numbers are true unless zero. A string is false when it is empty, "0" or "false" in any mix of
// ASCII case; other text is true, including "no" and "0.0". Null, arrays and objects are logged
// and give false.
bool json_variant::toBool() const
{
	switch (_value.type())
	{
	case nlohmann::json::value_t::boolean:
		return _value.get<bool>();
	case nlohmann::json::value_t::number_integer:
		return _value.get<int64_t>() != 0;
	case nlohmann::json::value_t::number_unsigned:
		return _value.get<uint64_t>() != 0;
	case nlohmann::json::value_t::number_float:
		return _value.get<double>() != 0.0;
	case nlohmann::json::value_t::string:
	{
		std::string lower = _value.get<std::string>();
		// Folds ASCII letters by hand, so the result does not depend on the process locale.
		for (char &c : lower)
		{
			if (c >= 'A' && c <= 'Z')
			{
				c = static_cast<char>(c - 'A' + 'a');
			}
		}
		return !(lower.empty() || lower == "0" || lower == "false");
	}
	default:
		debug(LOG_INFO, "Expected a json value that can be converted to a boolean, instead received: %s",
		      _value.type_name());
		return false;
	}
}

// Scalars are written out as text and set `ok` to true; arrays and objects set it to false. Null
// gives an empty string and leaves `ok` as the caller had it.
VxString json_variant::toVxString(bool *ok) const
{
	auto succeed = [ok](VxString text)
	{
		if (ok)
		{
			*ok = true;
		}
		return text;
	};
	switch (_value.type())
	{
	// Signed and unsigned integers are handled apart, so that values above 2^63 - 1 do not come
	// out negative.
	case nlohmann::json::value_t::number_unsigned:
		return succeed(VxString::number(static_cast<unsigned long long>(_value.get<uint64_t>())));
	case nlohmann::json::value_t::number_integer:
		return succeed(VxString::number(static_cast<long long>(_value.get<int64_t>())));
	case nlohmann::json::value_t::number_float:
		return succeed(VxString::number(_value.get<double>()));
	case nlohmann::json::value_t::boolean:
		return succeed(VxString(_value.get<bool>() ? "true" : "false"));
	case nlohmann::json::value_t::string:
		return succeed(VxString::fromUtf8(_value.get_ref<const std::string &>()));
	case nlohmann::json::value_t::null:
		return VxString();
	default:
		if (ok)
		{
			*ok = false;
		}
		return VxString();
	}
}

// A single value acts as a list of one: 5 gives "5". Null, an object or an empty string gives an
// empty list. Within an array, by contrast, empty strings are kept.
std::vector<VxString> json_variant::toVxStringList() const
{
	std::vector<VxString> list;
	if (!_value.is_array())
	{
		VxString text = toVxString();
		if (!text.isEmpty())
		{
			list.push_back(std::move(text));
		}
		return list;
	}
	bool ok = false;
	for (const auto &element : _value)
	{
		VxString text = json_variant(element).toVxString(&ok);
		if (!ok)
		{
			debug(LOG_WARNING, "Encountered a JSON value in the array that cannot be converted to a string (type: %s)",
			      element.type_name());
			// Stops at the first nested array or object but keeps what was read before it: ["a",
			// 1, {}, "b"] gives "a" and "1".
			break;
		}
		list.push_back(std::move(text));
	}
	return list;
}

nlohmann::json json_getValue(const nlohmann::json &json, size_t index, const nlohmann::json &defaultValue)
{
	// Both tests are needed: size() also counts the members of an object, and indexing a const
	// array past its end is undefined.
	if (json.is_array() && index < json.size())
	{
		return json[index];
	}
	return defaultValue;
}

// The default stands in for a missing key or a `json` that is not an object. A member that is
// present but null is returned as null, so toInt() on it gives 0 and not the default's number.
json_variant json_getKeyValue(const nlohmann::json &json, const VxString &key, const json_variant &defaultValue)
{
	if (json.is_object())
	{
		const auto it = json.find(key.toUtf8());
		if (it != json.end())
		{
			return json_variant(*it);
		}
	}
	return defaultValue;
}
