// Each player's unit limits; the rules scripts lower them from the generous default.
#include "src/structure/unitlimits.h"

#include "lib/framework/debug.h"
#include "src/objects/baseobject.h"

#include <array>

namespace
{
// Starting value of every slot in the three tables, so a player whose limit was never set reads
// back 32767, not 0.
constexpr int defaultLimit = 32767;
std::array<int, MAX_PLAYERS> filled()
{
	std::array<int, MAX_PLAYERS> limits;
	limits.fill(defaultLimit);
	return limits;
}
// The three tables are independent: changing a player's total leaves the commander and constructor
// limits as they were.
std::array<int, MAX_PLAYERS> droidLimit = filled();
std::array<int, MAX_PLAYERS> commanderLimit = filled();
std::array<int, MAX_PLAYERS> constructorLimit = filled();

// Stores the value as given, without a range check. A player number past the table is reported and
// changes nothing.
void setLimit(std::array<int, MAX_PLAYERS> &limits, unsigned player, int value)
{
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "player = %u", player);
	limits[player] = value;
}

// A player number past the table is reported and answered with 0, which reads as no units allowed.
int getLimit(const std::array<int, MAX_PLAYERS> &limits, unsigned player)
{
	ASSERT_OR_RETURN(0, player < MAX_PLAYERS, "player = %u", player);
	return limits[player];
}
} // namespace

void setMaxDroids(unsigned player, int value)
{
	setLimit(droidLimit, player, value);
}

void setMaxCommanders(unsigned player, int value)
{
	setLimit(commanderLimit, player, value);
}

void setMaxConstructors(unsigned player, int value)
{
	setLimit(constructorLimit, player, value);
}

int getMaxDroids(unsigned player)
{
	return getLimit(droidLimit, player);
}

int getMaxCommanders(unsigned player)
{
	return getLimit(commanderLimit, player);
}

int getMaxConstructors(unsigned player)
{
	return getLimit(constructorLimit, player);
}
