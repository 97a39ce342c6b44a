// Game-queue depth for forced ticks: only slots whose game time matters count, and the local one must not.
#include "lib/gamelib/lockstep.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"

#include <gtest/gtest.h>

namespace
{
void queueGameMessages(uint32_t player, int count)
{
	for (int i = 0; i < count; ++i)
	{
		const uint8_t frame[] = {GAME_GAME_TIME, 0, 0};
		NETqueueInsertRaw(NETgameQueue(player), frame, sizeof(frame));
	}
}
} // namespace

TEST(Lockstep, GameQueuesHoldAtLeast)
{
	NET_InitPlayers();
	selectedPlayer = 5; // a watching spectator: its own slot is not allocated as a player
	NetPlay.players[0].allocated = true;
	NetPlay.players[2].allocated = true;
	queueGameMessages(0, 4);
	queueGameMessages(2, 3);
	queueGameMessages(7, 0); // not allocated: never counts
	EXPECT_TRUE(NETgameQueuesHoldAtLeast(3));
	EXPECT_FALSE(NETgameQueuesHoldAtLeast(4));
	queueGameMessages(2, 1);
	EXPECT_TRUE(NETgameQueuesHoldAtLeast(4));

	// When the local player's own game time matters, forcing is never allowed.
	selectedPlayer = 0;
	EXPECT_FALSE(NETgameQueuesHoldAtLeast(1));
	selectedPlayer = 0;
	NET_InitPlayers();
}
