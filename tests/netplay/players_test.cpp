// The slot table: defaults, resets, references that outlive a player, counts; version checks; file records.
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netstatus.h"
#include "lib/netplay/vxfile.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <filesystem>

// Checks the player slot table, netcode version comparison, per-player connection events and the
// closing of file records. Apart from the first test, which builds its own NETPLAY, the slot tests
// work on the process-wide NetPlay, so each starts by calling NET_InitPlayers instead of relying
// on what an earlier test left. Connection events also outlive a call, so their test clears them
// for all players before it records any. The file test starts and stops PhysicsFS itself, because
// the order of shutdown and close is what it examines.
TEST(NetPlayState, FreshStateHas23EmptySlotsAndReferences)
{
	NETPLAY fresh;
	ASSERT_EQ(fresh.players.size(), MAX_CONNECTED_PLAYERS);
	ASSERT_EQ(fresh.playerReferences.size(), MAX_CONNECTED_PLAYERS);
	EXPECT_EQ(fresh.scriptSetPlayerDataStrings.size(), MAX_CONNECTED_PLAYERS);
	for (uint32_t i = 0; i < MAX_CONNECTED_PLAYERS; ++i)
	{
		EXPECT_FALSE(fresh.players[i].allocated);
		EXPECT_STREQ(fresh.players[i].name, "");
		EXPECT_NE(fresh.players[i].vxFiles, nullptr) << "every slot has a transfer list";
		EXPECT_EQ(fresh.playerReferences[i]->index(), i);
	}
	EXPECT_TRUE(fresh.isHost);
	EXPECT_FALSE(fresh.bComms);
}

TEST(NetPlayState, InitPlayerResetsNetworkPropertiesOnly)
{
	NET_InitPlayers(true, true);
	PLAYER &slot = NetPlay.players[4];
	slot.setName("Hector");
	slot.allocated = true;
	slot.ready = true;
	slot.ai = 2;
	slot.difficulty = AIDifficulty::HARD;
	slot.team = 1;
	// Differs from the slot's index, so a reset that touched the position would show: 9 must
	// survive the first call below and become 4 after the second.
	slot.position = 9;
	NET_InitPlayer(4, false);
	EXPECT_FALSE(slot.allocated);
	EXPECT_FALSE(slot.ready);
	EXPECT_STREQ(slot.name, "");
	EXPECT_EQ(slot.ai, 2);
	EXPECT_EQ(slot.difficulty, AIDifficulty::HARD);
	EXPECT_EQ(slot.team, 1);
	EXPECT_EQ(slot.position, 9);
	NET_InitPlayer(4, true, true);
	EXPECT_EQ(slot.position, 4);
	EXPECT_EQ(slot.team, 4);
	// A human's slot, reset, is nobody's: a later game counts it as no human's.
	slot.allocated = true;
	slot.difficulty = AIDifficulty::HUMAN;
	// The same call left HARD alone above; HUMAN is the difficulty it replaces.
	NET_InitPlayer(4, false);
	EXPECT_EQ(slot.difficulty, AIDifficulty::DISABLED);
}

TEST(NetPlayState, AReferenceKeepsTheLeavingPlayer)
{
	NET_InitPlayers();
	NetPlay.players[3].setName("Ada");
	// Taken before the detach, the reference still reads the live slot, hence "Ada" without any
	// copy made.
	auto reference = NetPlay.playerReferences[3];
	EXPECT_STREQ(reference->player().name, "Ada");
	reference->detach();
	NetPlay.players[3].setName("Newcomer");
	EXPECT_STREQ(reference->player().name, "Ada");
	EXPECT_TRUE(reference->isDetached());
	// Detached again, it copies the slot as it is now, not its earlier copy.
	reference->detach();
	EXPECT_STREQ(reference->player().name, "Newcomer");
}

TEST(NetPlayState, CountsOfSpectatorsAndUnreadyPlayers)
{
	NET_InitPlayers(false, true);
	NetPlay.players[0].allocated = true;
	NetPlay.players[1].allocated = true;
	NetPlay.players[1].isSpectator = true;
	NetPlay.players[10].allocated = true;
	NetPlay.players[11].allocated = true; // not a player slot
	NetPlay.players[13].isSpectator = true;
	NetPlay.players[14].isSpectator = true;
	NetPlay.players[14].allocated = true;
	// Slots 0 and 10 count. Slots 1 and 14 are allocated too, but as spectators, who are not
	// waited for.
	EXPECT_EQ(NETcountUnreadyPlayers(), 2);
	const SpectatorInfo info = SpectatorInfo::currentNetPlayState();
	// Slots 1, 13 and 14 are marked as spectators; 13 is not allocated, so it is an open place and
	// two have joined.
	EXPECT_EQ(info.spectatorSlots, 3);
	EXPECT_EQ(info.spectatorsJoined, 2);
	NET_InitPlayers(false, true);
}

TEST(NetPlayState, NetcodeVersionComparisons)
{
	struct Case
	{
		uint32_t major, minor;
		bool current, newer;
	};
	// The running version is 0x4000.104. The major number decides first: 0x4001.0 is newer despite
	// its lower minor, and 0x3FFF.999 is older despite its higher one. Both flags false means
	// older.
	for (const Case &c :
	     {Case{0x4000, 104, true, false}, Case{0x4000, 105, false, true}, Case{0x4000, 103, false, false},
	      Case{0x4001, 0, false, true}, Case{0x3FFF, 999, false, false}})
	{
		EXPECT_EQ(NETisCurrentReplayFormat(c.major, c.minor), c.current) << c.major << "." << c.minor;
		EXPECT_EQ(NETisNewerNetcodeVersion(c.major, c.minor), c.newer) << c.major << "." << c.minor;
	}
}

TEST(NetPlayState, ConnectionEventsAreRecordedAndCleared)
{
	NETrecordPlayerConnectionEvent(CONNECTIONSTATUS_NORMAL, NET_ALL_PLAYERS);
	EXPECT_FALSE(NETcheckPlayerConnectionStatus(CONNECTIONSTATUS_DESYNC, NET_ALL_PLAYERS));
	NETrecordPlayerConnectionEvent(CONNECTIONSTATUS_DESYNC, 5);
	NETrecordPlayerConnectionEvent(CONNECTIONSTATUS_WAITING_FOR_PLAYER, NET_ALL_PLAYERS);
	EXPECT_TRUE(NETcheckPlayerConnectionStatus(CONNECTIONSTATUS_DESYNC, 5));
	EXPECT_FALSE(NETcheckPlayerConnectionStatus(CONNECTIONSTATUS_DESYNC, 6));
	// Asked about all players, the check is true as soon as one of them has the event; here that
	// is player 5.
	EXPECT_TRUE(NETcheckPlayerConnectionStatus(CONNECTIONSTATUS_DESYNC, NET_ALL_PLAYERS));
	EXPECT_TRUE(NETcheckPlayerConnectionStatus(CONNECTIONSTATUS_WAITING_FOR_PLAYER, 22));
	// NORMAL for one player also takes that player out of an event recorded for everyone: 5 stops
	// waiting while 6 still does.
	NETrecordPlayerConnectionEvent(CONNECTIONSTATUS_NORMAL, 5);
	EXPECT_FALSE(NETcheckPlayerConnectionStatus(CONNECTIONSTATUS_DESYNC, 5));
	EXPECT_FALSE(NETcheckPlayerConnectionStatus(CONNECTIONSTATUS_WAITING_FOR_PLAYER, 5));
	EXPECT_TRUE(NETcheckPlayerConnectionStatus(CONNECTIONSTATUS_WAITING_FOR_PLAYER, 6));
	NETrecordPlayerConnectionEvent(CONNECTIONSTATUS_NORMAL, NET_ALL_PLAYERS);
	EXPECT_FALSE(NETcheckPlayerConnectionStatus(CONNECTIONSTATUS_WAITING_FOR_PLAYER, NET_ALL_PLAYERS));
}

TEST(VXFileRecord, ClosesOnceAndNeverAfterTheFileSystemIsGone)
{
	const auto dir = std::filesystem::temp_directory_path() / ("vx_vxfile_" + std::to_string(::getpid()));
	std::filesystem::create_directories(dir);
	ASSERT_NE(PHYSFS_init(nullptr), 0);
	ASSERT_NE(PHYSFS_setWriteDir(dir.c_str()), 0);
	{
		VXFile file(PHYSFS_openWrite("map.bin"), "map.bin");
		EXPECT_TRUE(file.closeFile());
		EXPECT_FALSE(file.closeFile());
	}
	VXFile *leftOpen = new VXFile(PHYSFS_openWrite("mod.bin"), "mod.bin");
	// The move must empty the source; otherwise deleting it would close the handle that the new
	// record now owns.
	VXFile moved(std::move(*leftOpen));
	EXPECT_EQ(leftOpen->handle(), nullptr);
	delete leftOpen; // nothing to release
	// PhysicsFS closes files still open when it shuts down, so the handle left in the moved record
	// is stale. Neither closeFile nor the destructor at the end of the test may pass it on.
	PHYSFS_deinit();
	EXPECT_FALSE(moved.closeFile()) << "file system already shut down";
	std::filesystem::remove_all(dir);
}
