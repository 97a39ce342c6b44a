// The host's change of the lobby's locks: stored and sent to everybody only when it changes something.
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netqueue.h"
#include "src/multiplay/multioptions.h"
#include "tests/src/multiplay/hostlobby_fixture.h"

#include <gtest/gtest.h>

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
