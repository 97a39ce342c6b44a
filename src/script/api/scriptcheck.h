// The argument check of every script API operation: a failed condition is logged with its own message on the
// error part (when on), reported to the calling script with the condition's text, and the operation returns its
// default result before it has changed anything.
#pragma once

#include "lib/framework/debug.h"
#include "script/api/scriptinginstance.h"
#include "src/objects/baseobject.h"

#include <optional>

namespace vxapi
{
// The player an operation's optional argument names; the calling script's own when absent.
inline int playerOr(const execution_context &context, std::optional<int> player)
{
	return player.has_value() ? *player : context.player();
}
} // namespace vxapi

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
