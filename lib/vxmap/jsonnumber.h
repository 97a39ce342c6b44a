// Number conversion from JSON values that never hits undefined float-to-integer casts.
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

namespace VxMap
{

// Like json::get<T>() for integers (non-numbers throw the JSON library's type error), but a float outside the
// 64-bit range converts to 0 instead of being undefined.
template <typename T> T jsonNumberAs(const nlohmann::json &value)
{
	if (value.is_number_float())
	{
		const double d = value.get<double>();
		if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
		{
			return 0;
		}
		return static_cast<T>(static_cast<int64_t>(d));
	}
	if (value.is_number_unsigned())
	{
		return static_cast<T>(value.get<uint64_t>());
	}
	if (value.is_number_integer())
	{
		return static_cast<T>(value.get<int64_t>());
	}
	return value.get<T>();
}

} // namespace VxMap
