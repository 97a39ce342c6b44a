// The lobby player list's tabs without a window: the seats each tab counts as taken, in all and ready.
#include "lib/netplay/netplayer.h"
#include "lib/widget/screen.h"
#include "lib/widget/widget.h"
#include "src/multiplay/hosting.h"
#include "src/multiplay/multiplay.h"
#include "src/titleui/widgets/playerboxtabs.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
class PlayerBoxTabs : public ::testing::Test
{
protected:
	void SetUp() override
	{
		widgStartup();
		NET_InitPlayers(true, true);
		game = MULTIPLAYERGAME();
		game.maxPlayers = 4;
		NetPlay.bComms = false; // hosting sets up only the local side
		NetPlay.isHost = false;
		selectedPlayer = realSelectedPlayer = 0;
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
			NetPlay.players[slot].ai = slot < 4 ? AI_OPEN : AI_CLOSED;
	}
	void TearDown() override
	{
		NetPlay.isHost = false;
		NetPlay.hostPlayer = 0;
		NET_InitPlayers(true, true);
		game = MULTIPLAYERGAME();
		selectedPlayer = realSelectedPlayer = 0;
		widgShutdown();
	}
};
} // namespace

TEST_F(PlayerBoxTabs, EverySeatButAClosedOneCountsAndTheHostIsSeatedWhateverItsSlotWasMarked)
{
	const struct
	{
		const char *lobby;
		std::function<void()> setUp;
		uint8_t joined, total, ready;
	} cases[] = {
	    {"four open seats, nobody in them", [] {}, 0, 4, 0},
	    {"the host in an open seat", [] { ASSERT_TRUE(hostCampaign("g", "Host", false, false, 0)); }, 1, 4, 0},
	    {"a closed seat and a computer player",
	     []
	     {
		     NetPlay.players[2].ai = AI_CLOSED;
		     NetPlay.players[3].ai = 0;
		     ASSERT_TRUE(hostCampaign("g", "Host", false, false, 0));
		     NetPlay.players[0].ready = true;
	     },
	     2, 3, 2},
	    // A settings file or challenge that closes the host's own slot: hosting seats the host there all the same.
	    {"the host's seat closed before hosting",
	     []
	     {
		     NetPlay.players[0].ai = AI_CLOSED;
		     NetPlay.players[2].ai = AI_CLOSED;
		     ASSERT_TRUE(hostCampaign("g", "Host", false, false, 0));
	     },
	     1, 3, 0},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.lobby);
		TearDown();
		SetUp();
		c.setUp();
		auto tabs = VxPlayerBoxTabs::make(false, nullptr);
		tabs->refreshData();
		const VxPlayerBoxTabButton &players = *tabs->tabs()[0];
		EXPECT_EQ(players.joinedCount, c.joined);
		EXPECT_EQ(players.totalCount, c.total);
		EXPECT_EQ(players.readyCount, c.ready);
	}
}

TEST_F(PlayerBoxTabs, TheSpectatorsTabCountsOnlyOpenSpectatorSeats)
{
	for (uint32_t slot = 13; slot < 17; ++slot)
		NetPlay.players[slot].isSpectator = true;
	NetPlay.players[13].ai = AI_OPEN; // empty
	NetPlay.players[14].ai = AI_OPEN; // a watcher, ready
	NetPlay.players[14].allocated = NetPlay.players[14].ready = true;
	NetPlay.players[15].ai = 0;       // a computer player cannot watch
	NetPlay.players[11].ai = AI_OPEN; // not flagged a spectator seat
	auto tabs = VxPlayerBoxTabs::make(false, nullptr);
	tabs->refreshData();
	const VxPlayerBoxTabButton &spectators = *tabs->tabs()[1];
	EXPECT_EQ(spectators.joinedCount, 1);
	EXPECT_EQ(spectators.totalCount, 2);
	EXPECT_EQ(spectators.readyCount, 1);
}
