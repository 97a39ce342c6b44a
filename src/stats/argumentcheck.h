// The argument check of an operation the scripts call, for the rules that the simulation answers itself: a failed
// condition is logged with its own message, reported to the caller's context with the condition's text, and the
// operation returns its default result before it has changed anything.
#pragma once

#include "lib/framework/debug.h"
#include "src/objects/baseobject.h"

// The player check shared by every operation that takes a player, on its variable `player`.
#define SCRIPT_CHECK_PLAYER(context, result)                                                                           \
	SCRIPT_CHECK(context, player >= 0 && player < MAX_PLAYERS, result, "Invalid player index %d", player)

#define SCRIPT_CHECK(context, expr, result, ...)                                                                       \
	do                                                                                                                 \
	{                                                                                                                  \
		if (!(expr))                                                                                                   \
		{                                                                                                              \
			debug(LOG_ERROR, __VA_ARGS__);                                                                             \
			(context).reportScriptError(#expr, __LINE__, __func__);                                                    \
			return result;                                                                                             \
		}                                                                                                              \
	} while (0)
