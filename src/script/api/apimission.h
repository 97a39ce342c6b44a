// Script API mission control: the end of the game.
#pragma once

#include "script/api/scriptinginstance.h"

namespace vxapi
{
bool gameOverMessage(const execution_context &context, bool gameWon, std::optional<bool> showBackDrop,
                     std::optional<bool> showOutro);
} // namespace vxapi
