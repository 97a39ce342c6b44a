// The blind waiting room's texts: what the room waits for, the ready count's breakdown and the host's tooltip.
#include "lib/framework/crypto.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/vxfile.h"
#include "src/multiplay/identity.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/widget/screen.h"
#include "lib/widget/widget.h"
#include "src/multiplay/multiplay.h"
#include "src/screens/joiningscreen/joiningwidgets.h"
#include "src/screens/lobbyscreen/blindwaitingroom.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <functional>

namespace
{
// Puts the global room state (NetPlay, game, the selected players) into a known blind lobby before
// each test and back to defaults after it. Slots 0 to 3 are playing seats and 13 to 15 spectator
// seats, so a case picks a role by the slot number it fills.
class BlindWaitingRoom : public ::testing::Test
{
protected:
	void SetUp() override
	{
		NET_InitPlayers(true, true);
		game = MULTIPLAYERGAME();
		game.maxPlayers = 4;
		game.alliance = ALLIANCES_TEAMS;
		game.blindMode = BLIND_LOBBY_SIMPLE_LOBBY;
		NetPlay.isHost = false;
		NetPlay.hostPlayer = 0;
		// This machine is the player in slot 1; nothing counts as its own download.
		realSelectedPlayer = 1;
		selectedPlayer = 5;
		for (uint32_t slot = 0; slot < 4; ++slot)
		{
			// Each open seat starts on a team of its own, so two players share a side only where a
			// case says so.
			NetPlay.players[slot].ai = AI_OPEN;
			NetPlay.players[slot].team = static_cast<int32_t>(slot);
		}
		for (uint32_t slot = 13; slot < 16; ++slot)
			NetPlay.players[slot].isSpectator = true;
	}
	void TearDown() override
	{
		NET_InitPlayers(true, true);
		NetPlay.isHost = true;
		NetPlay.hostPlayer = 0; // the cases seat a watching host in slot 13
		selectedPlayer = realSelectedPlayer = 0;
		game = MULTIPLAYERGAME();
		clearPlayerIdentities();
	}
	// Fills a seat without touching its spectator flag or its computer setting; both stay as SetUp
	// left them. That is why seat(14, ...) gives a spectator and seat(1, ...) a player.
	static void seat(uint32_t slot, bool ready, int team)
	{
		NetPlay.players[slot].allocated = true;
		NetPlay.players[slot].ready = ready;
		NetPlay.players[slot].team = team;
	}
};
} // namespace

TEST_F(BlindWaitingRoom, TheStatusSaysWhatTheRoomWaitsFor)
{
	const struct
	{
		const char *room;
		// Runs on a freshly reset room, so it lists only what differs from four open seats.
		std::function<void()> setUp;
		const char *status;
	} cases[] = {
	    {"only me", [] { seat(1, false, 1); }, "Waiting for players"},
	    {"one team", [] { seat(0, true, 1), seat(1, false, 1); }, "Waiting for host to configure teams"},
	    {"a computer on my team", [] { seat(1, false, 1), NetPlay.players[2].ai = 0, NetPlay.players[2].team = 1; },
	     "Waiting for host to configure teams"},
	    {"two sides, I am not ready", [] { seat(0, true, 0), seat(1, false, 1); }, "Waiting for you to check ready"},
	    {"two sides, my map still loading",
	     []
	     {
		     seat(0, true, 0), seat(1, false, 1);
		     // One file at 40 of 100 bytes is an unfinished download. Slot 1 is also not ready
		     // here, so the case shows that the download text wins over the request to check
		     // ready.
		     NetPlay.players[1].vxFiles->emplace_back();
		     NetPlay.players[1].vxFiles->back().size = 100;
		     NetPlay.players[1].vxFiles->back().pos = 40;
	     },
	     "Downloading map / mods"},
	    {"another player not ready", [] { seat(0, true, 0), seat(1, true, 1), seat(2, false, 0); },
	     "Waiting for players"},
	    {"the watching host not ready",
	     [] { NetPlay.hostPlayer = 13, seat(13, false, 0), seat(0, true, 0), seat(1, true, 1); },
	     "Waiting for host to start game"},
	    {"a spectator not ready", [] { seat(0, true, 0), seat(1, true, 1), seat(14, false, 0); },
	     "Waiting for spectators"},
	    {"everybody ready", [] { seat(0, true, 0), seat(1, true, 1), seat(14, true, 0); }, "Waiting for players"},
	};
	for (const auto &c : cases)
	{
		// The cases share one test, so the room is reset by hand between them; otherwise the host
		// in slot 13 or the unfinished file would leak into the next case.
		TearDown();
		SetUp();
		c.setUp();
		EXPECT_EQ(blindWaitingRoomStatus(), c.status) << c.room;
	}
}

TEST_F(BlindWaitingRoom, TheReadyCountBreaksTheRoomDownAndTheHostSaysWhoItIs)
{
	seat(0, false, 0);
	seat(1, true, 1);
	// A value no count here can reach, so the check below proves that the call wrote its result.
	size_t ready = 99;
	// With no computer players and no spectators, their lines are left out rather than shown as
	// zero.
	EXPECT_EQ(blindPlayersReadyTooltip(ready), "Players: (1 ready, 1 not ready)\nHost: not ready");
	EXPECT_EQ(ready, 1u);
	NetPlay.players[2].ai = 0;
	seat(14, true, 0);
	seat(15, false, 0);
	NetPlay.players[0].ready = true;
	// Slots 0 and 1 are ready players. The ready spectator in slot 14 and the computer in slot 2
	// have their own lines and don't raise the returned count, which stays 2.
	EXPECT_EQ(blindPlayersReadyTooltip(ready),
	          "Players: (2 ready, 0 not ready)\nAI Bots: 1\nSpectators: (1 ready, 1 not ready)\nHost: ready");
	EXPECT_EQ(ready, 2u);

	EXPECT_EQ(blindRoomHostTooltip(), "NOTE: Host is also a player.");
	NetPlay.hostPlayer = 13;
	EXPECT_EQ(blindRoomHostTooltip(), "") << "a watching host without an identity";
	const EcKey key = EcKey::generate();
	setPlayerRealIdentity(13, key);
	EXPECT_EQ(blindRoomHostTooltip(), "Player ID: \n" + base64Encode(key.toBytes(EcKey::Public)));
}

TEST_F(BlindWaitingRoom, TheStatusLineAndItsBusyIndicatorEachTakeTheirOwnHeight)
{
	// PhysFS is global to the process: it is started here only if it isn't running yet, and only
	// then shut down at the end.
	const bool ownFileSystem = !PHYSFS_isInit() && PHYSFS_init(nullptr);
	ASSERT_NE(PHYSFS_mount(VX_TEST_DATA_DIR "/base", nullptr, 1), 0) << "the game's fonts";
	iV_TextShutdown();
	ASSERT_TRUE(iV_TextInit(100, 100));
	widgStartup();
	seat(1, false, 1);
	{
		// The inner block releases the panel and the section pointer before the widget system and
		// the fonts are shut down.
		auto panel = VxPlayerBlindWaitingRoom::make(nullptr);
		panel->setGeometry(0, 0, 400, 420);
		WIDGET *indicator = nullptr;
		// A std::function, because the search calls itself by name to walk the whole widget tree.
		std::function<void(WIDGET &)> find = [&](WIDGET &widget)
		{
			for (const auto &child : widget.children())
			{
				if (dynamic_cast<VxJoiningIndeterminateIndicatorWidget *>(child.get()))
					indicator = child.get();
				find(*child);
			}
		};
		find(*panel);
		ASSERT_NE(indicator, nullptr);
		const std::shared_ptr<WIDGET> section = indicator->parent();
		ASSERT_NE(section, nullptr);
		// The caption, then the status line beside the indicator, both below the caption.
		ASSERT_EQ(section->children().size(), 3u);
		auto *status = dynamic_cast<W_LABEL *>(section->children()[1].get());
		ASSERT_NE(status, nullptr);
		EXPECT_EQ(indicator->y(), status->y());
		EXPECT_EQ(status->height(), status->idealHeight());
		EXPECT_EQ(indicator->height(), indicator->idealHeight());
		EXPECT_EQ(indicator->x() + indicator->width(), section->width());
		EXPECT_EQ(section->height(), section->idealHeight()) << "the section's height counts the status line";
	}
	widgShutdown();
	iV_TextShutdown();
	PHYSFS_unmount(VX_TEST_DATA_DIR "/base");
	if (ownFileSystem)
		PHYSFS_deinit();
}
