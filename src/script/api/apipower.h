// Script API operations on the players' economy.
#pragma once

#include "script/api/scriptinginstance.h"

namespace vxapi
{
// The player's current power in whole units; -1 for a player outside the slots.
int playerPower(const execution_context &context, int player);
// Sets the player's (by default the caller's) current power at once.
void setPower(const execution_context &context, int power, std::optional<int> player);
// Destroys the player's units and structures and makes it a spectator.
bool transformPlayerToSpectator(const execution_context &context, int player);
} // namespace vxapi

namespace vxapi
{
// Forms or breaks the alliance of two players (through a game message when multiplayer messages are on).
bool setAlliance(const execution_context &context, int player1, int player2, bool allied);
} // namespace vxapi

namespace vxapi
{
int queuedPower(const execution_context &context, int player);
void setPowerModifier(const execution_context &context, int modifier, std::optional<int> player);
void setPowerStorageMaximum(const execution_context &context, int maximum, std::optional<int> player);
// Adds the income of the player's generators over that many seconds at once.
void extraPowerTime(const execution_context &context, int seconds, std::optional<int> player);
// Sends the calling player's gift of power to the player (0: a third of the giver's power).
bool donatePower(const execution_context &context, int amount, int player);
int getDroidLimit(const execution_context &context, std::optional<int> player, std::optional<int> droidType);
bool setDroidLimit(const execution_context &context, int player, int limit, std::optional<int> droidType);
bool setCommanderLimit(const execution_context &context, int player, int limit);
bool setConstructorLimit(const execution_context &context, int player, int limit);
int getExperienceModifier(const execution_context &context, int player);
bool setExperienceModifier(const execution_context &context, int player, int modifier);
// Asks the player for an alliance; only in games whose alliance mode lets players choose.
void sendAllianceRequest(const execution_context &context, int player);
bool allianceExistsBetween(const execution_context &context, int player1, int player2);
bool changePlayerColour(const execution_context &context, int player, int colour);
unsigned int getMultiTechLevel(const execution_context &context);
// -1 stands for the selected player.
bool isSpectator(const execution_context &context, int player);
} // namespace vxapi
