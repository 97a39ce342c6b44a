// Script API operations on the players' economy.
#pragma once

#include "script/api/scriptinginstance.h"

namespace vxapi
{
// The player's current power in whole units; -1 for a player outside the slots.
int playerPower(const execution_context &context, int player);
// Sets the player's (by default the caller's) current power at once.
void setPower(const execution_context &context, int power, std::optional<int> player);
} // namespace vxapi

namespace vxapi
{
// Forms or breaks the alliance of two players (through a game message when multiplayer messages are on).
bool setAlliance(const execution_context &context, int player1, int player2, bool allied);
} // namespace vxapi
