// Queues: framing of a received byte stream, the two sides of game queues, selectors.
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netstatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Feeds hand-built frames to the queues and checks which whole messages come out, then encodes
// messages and checks which side of a queue they wait on. A frame is one type byte, the payload
// length with its high byte first, and the payload. Received bytes enter through the insert calls,
// are read with NETqueueCurrentMessage and leave only with NETpopCurrentMessage. Queues are found
// by index and outlive a single test, so the tests use different indexes and create a queue before
// touching it.
std::vector<uint8_t> frame(uint8_t type, std::vector<uint8_t> payload)
{
	std::vector<uint8_t> bytes(3 + payload.size());
	bytes[0] = type;
	bytes[1] = uint8_t(payload.size() >> 8);
	bytes[2] = uint8_t(payload.size() & 0xFF);
	std::copy(payload.begin(), payload.end(), bytes.begin() + 3);
	return bytes;
}
} // namespace

TEST(NetQueue, ReassemblesMessagesFromAnySplitOfTheStream)
{
	std::vector<uint8_t> stream = frame(NET_KICK, {1, 2, 3});
	// A length of 300 needs both length bytes, 1 * 256 + 44, so a reader that used only the low
	// one would lose its place.
	const std::vector<uint8_t> second = frame(NET_PING, std::vector<uint8_t>(300, 7));
	stream.insert(stream.end(), second.begin(), second.end());
	const std::vector<uint8_t> empty = frame(NET_HOST_DROPPED, {});
	stream.insert(stream.end(), empty.begin(), empty.end());

	// The stream is 6 + 303 + 3 = 312 bytes. Pieces of 1 or 2 split the three-byte headers, pieces
	// of 5 finish one message and begin the next in the same call, and the last size hands over
	// everything at once.
	for (size_t chunk : {size_t(1), size_t(2), size_t(5), size_t(64), stream.size()})
	{
		const NETQUEUE q = NETnetQueue(4);
		NETcreateQueue(q);
		for (size_t at = 0; at < stream.size(); at += chunk)
		{
			const size_t n = std::min(chunk, stream.size() - at);
			EXPECT_TRUE(NETqueueInsertRaw(q, stream.data() + at, n));
		}
		EXPECT_EQ(NETqueueBufferedBytes(q), 0u);
		std::vector<uint8_t> types;
		while (NETqueueHasMessage(q))
		{
			types.push_back(NETqueueCurrentMessage(q).type());
			NETpopCurrentMessage(q);
		}
		EXPECT_EQ(types, std::vector<uint8_t>({NET_KICK, NET_PING, NET_HOST_DROPPED})) << "chunk " << chunk;
	}
}

TEST(NetQueue, CountsBufferedBytesOfAnIncompleteMessage)
{
	const NETQUEUE q = NETnetQueue(5);
	NETcreateQueue(q);
	const std::vector<uint8_t> bytes = frame(NET_TEXTMSG, std::vector<uint8_t>(10, 1));
	// The frame has 13 bytes. These 8 hold its header and half of the payload, so nothing can be
	// read until the other 5 arrive.
	NETqueueInsertRaw(q, bytes.data(), 8);
	EXPECT_FALSE(NETqueueHasMessage(q));
	EXPECT_EQ(NETqueueBufferedBytes(q), 8u);
	NETqueueInsertRaw(q, bytes.data() + 8, bytes.size() - 8);
	EXPECT_TRUE(NETqueueHasMessage(q));
	EXPECT_EQ(NETqueueBufferedBytes(q), 0u);
	EXPECT_EQ(NETqueueCurrentMessage(q).payloadSize(), 10u);
	NETpopCurrentMessage(q);

	// A message unwrapped from a relay while the connection's next message is half there: both stay whole.
	NETqueueInsertRaw(q, bytes.data(), 8);
	const std::vector<uint8_t> relayed = frame(NET_PING, {9});
	EXPECT_TRUE(NETqueueInsertFrames(q, relayed.data(), relayed.size()));
	NETqueueInsertRaw(q, bytes.data() + 8, bytes.size() - 8);
	ASSERT_TRUE(NETqueueHasMessage(q));
	// The ping was complete first, so it comes out ahead of the text message begun before it.
	EXPECT_EQ(NETqueueCurrentMessage(q).type(), NET_PING);
	NETpopCurrentMessage(q);
	ASSERT_TRUE(NETqueueHasMessage(q));
	EXPECT_EQ(NETqueueCurrentMessage(q).type(), NET_TEXTMSG);
	EXPECT_EQ(NETqueueCurrentMessage(q).payloadSize(), 10u);
	// Frames from elsewhere are whole or not taken.
	EXPECT_FALSE(NETqueueInsertFrames(q, relayed.data(), relayed.size() - 1));
	// The three refused bytes must not stay behind as the start of a message, or the next stream
	// bytes would be joined to them.
	EXPECT_EQ(NETqueueBufferedBytes(q), 0u);
}

TEST(NetQueue, DropsFramesOfTypesOutOfRangeAndKeepsTheRest)
{
	const NETQUEUE q = NETnetQueue(6);
	NETcreateQueue(q);
	std::vector<uint8_t> stream;
	for (uint8_t bad : {uint8_t(0), uint8_t(32), uint8_t(77), uint8_t(110), uint8_t(134), uint8_t(254)})
	{
		const std::vector<uint8_t> f = frame(bad, {1, 2});
		stream.insert(stream.end(), f.begin(), f.end());
	}
	const std::vector<uint8_t> good = frame(NET_FIREUP, {42});
	stream.insert(stream.end(), good.begin(), good.end());
	// False reports the dropped frames, but reading goes on: each bad frame is stepped over by its
	// 3 + 2 bytes, so the good one behind them is still found.
	EXPECT_FALSE(NETqueueInsertRaw(q, stream.data(), stream.size()));
	ASSERT_TRUE(NETqueueHasMessage(q));
	EXPECT_EQ(NETqueueCurrentMessage(q).type(), NET_FIREUP);
	NETpopCurrentMessage(q);
	EXPECT_FALSE(NETqueueHasMessage(q));
}

TEST(NetQueue, GameMessagesAreRunLocallyAndSentUnlessLocalOnly)
{
	const NETQUEUE q = NETgameQueue(7);
	NETcreateQueue(q);
	MessageWriter w = NETbeginEncodePlain(q, GAME_ALLIANCE);
	NETuint8_t(w, uint8_t(3));
	// The statistic is not tied to one queue, so the test compares its growth and not its value.
	const size_t sentBefore = NETgetStatistic(NetStatisticPackets, true);
	ASSERT_TRUE(NETend(w));
	NetQueue *queue = NETsendQueue(q);
	EXPECT_EQ(queue->numMessagesForNet(), 1u);
	EXPECT_TRUE(NETqueueHasMessage(q));
	EXPECT_EQ(queue->getMessageForNet().rawData(), NETqueueCurrentMessage(q).rawData());
	queue->popMessageForNet();
	EXPECT_EQ(NETgetStatistic(NetStatisticPackets, true), sentBefore + 1);

	NETsetQueueLocalOnly(q);
	MessageWriter local = NETbeginEncodePlain(q, GAME_ALLIANCE);
	ASSERT_TRUE(NETend(local));
	EXPECT_EQ(queue->numMessagesForNet(), 0u);
	// Popping for the net left the first message waiting to be processed, so the local-only one
	// makes two here and none on the net side.
	EXPECT_EQ(queue->numMessagesForProcessing(), 2u);
}

TEST(NetQueue, NetQueuesSendWithoutProcessingAndBroadcastsKeepTheExclusion)
{
	NETcreateQueue(NETnetQueue(8));
	MessageWriter w = NETbeginEncodePlain(NETnetQueue(8), NET_KICK);
	ASSERT_TRUE(NETend(w));
	EXPECT_EQ(NETsendQueue(NETnetQueue(8))->numMessagesForNet(), 1u);
	EXPECT_FALSE(NETqueueHasMessage(NETnetQueue(8)));

	const NETQUEUE all = NETbroadcastQueueExcluding(2);
	NETcreateQueue(all);
	MessageWriter b = NETbeginEncodePlain(all, NET_TEXTMSG);
	ASSERT_TRUE(NETend(b));
	EXPECT_EQ(NETnetQueue(NET_ALL_PLAYERS, 2).queueType, QUEUE_BROADCAST);
	EXPECT_EQ(NETsendQueue(all)->getMessageForNet().excludedPlayer, 2);
}

TEST(NetQueue, TransientJoinQueueLivesInTheCallersSlot)
{
	// The handle refers to this slot and not to a pair, so it can be made while the slot is empty
	// and stays usable after the pair is replaced.
	std::unique_ptr<NetQueuePair> owned;
	const NETQUEUE q = NETtransientJoinQueue(owned);
	EXPECT_EQ(q.queueType, 5);
	EXPECT_TRUE(q.isPair);
	EXPECT_EQ(q.index, 0);
	EXPECT_EQ(q.exclude, 255);
	NETcreateQueue(q);
	ASSERT_NE(owned, nullptr);
	const std::vector<uint8_t> f = frame(NET_PING, {0});
	NETqueueInsertRaw(q, f.data(), f.size());
	EXPECT_TRUE(NETqueueHasMessage(q));
	NetQueuePair *first = owned.get();
	NETcreateQueue(q);
	EXPECT_NE(owned.get(), first);
	EXPECT_FALSE(NETqueueHasMessage(q)) << "a recreated pair starts empty";
}
