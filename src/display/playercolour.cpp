// Player colour indexes; the drawing of units reads them.
#include "src/display/playercolour.h"

#include "lib/framework/debug.h"

#include <array>

namespace
{
// Keeps one colour index per player, each starting as the player's own number; setPlayerColour
// changes an entry after checking both arguments, and getPlayerColour reads it.
constexpr unsigned kMaxPlayers = 11;
std::array<uint8_t, kMaxPlayers> playerColours = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}

bool setPlayerColour(unsigned player, unsigned colour)
{
	ASSERT_OR_RETURN(false, player < kMaxPlayers && colour < 16, "Bad colour setting");
	playerColours[player] = static_cast<uint8_t>(colour);
	return true;
}

uint8_t getPlayerColour(unsigned player)
{
	// An out-of-range player reads as colour 0.
	return player < kMaxPlayers ? playerColours[player] : 0;
}
