// Script API mission control: the end of the game and its report.
#pragma once

#include "script/api/scriptinginstance.h"

namespace vxapi
{
bool gameOverMessage(const execution_context &context, bool gameWon, std::optional<bool> showBackDrop,
                     std::optional<bool> showOutro);
// Stores a per-player value of the game story log; only "usertype" is kept.
bool setGameStoryLogPlayerDataValue(const execution_context &context, int player, const std::string &key,
                                    const std::string &value);
} // namespace vxapi
