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
	EXPECT_TRUE(lockedOptions().teams);
	EXPECT_EQ(hostConfigsSent(), 1);
	// The same record again changes nothing and sends nothing.
	EXPECT_FALSE(updateLockedOptionsOnHost(teamsLocked));
	EXPECT_EQ(hostConfigsSent(), 0);
	resetHostLobby(4);
}
