// The kinds of weather a script sets; the world view draws them.
#pragma once

#include <cstdint>

enum WT_CLASS : int32_t
{
	WT_RAIN = 0,
	WT_SNOW = 1,
	WT_NONE = 2,
};
