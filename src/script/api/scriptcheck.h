// The argument check of every script API operation (src/stats/argumentcheck.h) and the player an operation's
// optional argument names.
#pragma once

#include "lib/framework/debug.h"
#include "script/api/scriptinginstance.h"
#include "src/stats/argumentcheck.h"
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
