// The host's change of the lobby's locks: stored and sent to everybody only when it changes something.
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netnamechange.h"
#include "lib/netplay/netqueue.h"
#include "src/multiplay/multioptions.h"
#include "src/objects/gamemode.h"
#include "tests/src/multiplay/hostlobby_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
// How many host configurations wait to go out to everybody; the queue is emptied.
int hostConfigsSent()
{
	NetQueue *queue = NETsendQueue(NETbroadcastQueue());
	int count = 0;
	while (queue && queue->haveMessageForNet())
	{
		count += queue->getMessageForNet().type() == NET_HOST_CONFIG ? 1 : 0;
		queue->popMessageForNet();
	}
	return count;
}
} // namespace

TEST(LockedOptionsOnHost, AChangeIsStoredAndSentOnlyWhenItChangesSomething)
{
	resetHostLobby(4);
	NETcreateQueue(NETbroadcastQueue());
	hostConfigsSent();
	LockedOptions teamsLocked;
	teamsLocked.teams = true;
	EXPECT_TRUE(updateLockedOptionsOnHost(teamsLocked));
	EXPECT_TRUE(currentLockedOptions().teams);
	EXPECT_EQ(hostConfigsSent(), 1);
	// The same record again changes nothing and sends nothing.
	EXPECT_FALSE(updateLockedOptionsOnHost(teamsLocked));
	EXPECT_EQ(hostConfigsSent(), 0);
	resetHostLobby(4);
}

// A client reads the twelve lock bytes that follow the 23 chat permissions in the order scavengers, alliances, teams,
// power, difficulty, ai, position, bases, spectators, name, readybeforefull, cheats; the same record a second time is
// no change.
TEST(LockedOptionsFromHost, TheLocksArriveInTheirOrderAndTheSameRecordTwiceIsNoChange)
{
	resetHostLobby(4);
	NetPlay.isHost = false;
	uint8_t frame[3 + 23 + 12] = {NET_HOST_CONFIG, 0, 23 + 12};
	frame[3 + 23 + 0] = 1; // scavengers
	frame[3 + 23 + 3] = 1; // power
	frame[3 + 23 + 11] = 1; // cheats
	const NETQUEUE queue = NETnetQueue(0);
	ASSERT_TRUE(NETqueueInsertRaw(queue, frame, sizeof(frame)));
	ASSERT_TRUE(recvHostConfig(queue));
	NETpopCurrentMessage(queue);
	LockedOptions expected;
	expected.scavengers = expected.power = expected.cheats = true;
	EXPECT_EQ(currentLockedOptions(), expected);
	EXPECT_FALSE(updateLockedOptionsFromHost(expected));
	expected.name = true;
	EXPECT_TRUE(updateLockedOptionsFromHost(expected));
	EXPECT_TRUE(currentLockedOptions().name);
	resetHostLobby(4);
}

// The host takes a player's new name only in the lobby and while names are unlocked: names are part of the game's
// state once it runs, and a name taken at the moment each machine hears of it would part their games.
TEST(LockedOptionsOnHost, ANameChangeIsTakenOnlyInTheLobbyWhileNamesAreUnlocked)
{
	const int modeBefore = GetGameMode();
	installMultiplayerNetHooks();
	const struct
	{
		const char *what;
		int mode;
		bool nameLocked, taken;
	} cases[] = {{"in the lobby", GS_TITLE_SCREEN, false, true},
	             {"in the lobby, names locked", GS_TITLE_SCREEN, true, false},
	             {"in a running game", GS_NORMAL, false, false}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		resetHostLobby(4);
		NetPlay.players[1].allocated = true;
		snprintf(NetPlay.players[1].name, sizeof(NetPlay.players[1].name), "%s", "Alice");
		currentLockedOptions().name = c.nameLocked;
		SetGameMode(c.mode);
		const NETQUEUE queue = NETnetQueue(1);
		MessageWriter w = NETbeginEncodePlain(queue, NET_PLAYERNAME_CHANGEREQUEST);
		uint32_t slot = 1;
		NETuint32_t(w, slot);
		NETstring(w, "Mallory", NET_PLAYER_NAME_SIZE);
		const NetMessage message = w.builder.build();
		ASSERT_TRUE(NETqueueInsertRaw(queue, message.rawData().data(), message.rawData().size()));
		EXPECT_EQ(NETrecvPlayerNameChangeRequest(queue), c.taken);
		NETpopCurrentMessage(queue);
		EXPECT_STREQ(NetPlay.players[1].name, c.taken ? "Mallory" : "Alice");
	}
	SetGameMode(modeBefore);
	resetHostLobby(4);
}
