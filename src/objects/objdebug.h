// Assertions reported under a caller's source location, for the consistency checks of world objects.
#pragma once

#include "lib/framework/debug.h"

#define ASSERT_HELPER(expr, location, function, ...) \
	do \
	{ \
		if (!(expr)) \
		{ \
			debug_log(__LINE__, LOG_INFO, (function), __VA_ARGS__); \
			debug_assertFailed(__LINE__, (function), (location), #expr); \
		} \
	} while (0)
