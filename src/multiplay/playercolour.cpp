// Player colour indexes, kept in the players' slots; the drawing of units and buildings reads them.
#include "src/multiplay/playercolour.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netplayer.h"

namespace
{
constexpr unsigned kMaxPlayers = 11;
// Spectator slots all show one colour.
constexpr unsigned kSpectatorColour = 11;
} // namespace

bool setPlayerColour(unsigned player, unsigned colour)
{
	if (player >= kMaxPlayers)
	{
		if (player < NetPlay.players.size())
		{
			NetPlay.players[player].colour = kSpectatorColour;
		}
		return true;
	}
	ASSERT_OR_RETURN(false, colour < 16, "Bad colour setting");
	if (player < NetPlay.players.size())
	{
		NetPlay.players[player].colour = int32_t(colour);
	}
	return true;
}

uint8_t playerColourIndex(unsigned player)
{
	return player < kMaxPlayers && player < NetPlay.players.size() ? uint8_t(NetPlay.players[player].colour) : 0;
}
