// The queues behind the selectors: one pair per connection slot, one game queue per slot plus the replay viewer.
#include "lib/netplay/netqueue.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netstatus.h"
#include "lib/netplay/replay.h"

#include <algorithm>
#include <array>

namespace
{
constexpr uint32_t GAME_QUEUE_COUNT = MAX_CONNECTED_PLAYERS + 1; // the last is the replay viewer's

// An entry stays null until NETcreateQueue fills it, so every lookup must expect null.
std::array<std::unique_ptr<NetQueuePair>, MAX_CONNECTED_PLAYERS> netQueues;
std::array<std::unique_ptr<NetQueue>, GAME_QUEUE_COUNT> gameQueues;
std::unique_ptr<NetQueue> broadcastQueue;

// Getters return a reference to this when there is no message, so callers always get a valid
// object.
const NetMessage emptyMessage;

// Checked for each received frame before it is queued; frames of other types are dropped.
bool isValidFrameType(uint8_t type)
{
	return NETisNetMessageType(type) || NETisGameMessageType(type) || type == REPLAY_ENDED;
}

// For the two kinds with an owner, the selector holds the address of the caller's unique_ptr, not
// of the pair. A selector therefore follows when the pair is recreated, but the unique_ptr must
// outlive it and stay in place.
NetQueuePair *pairOf(const NETQUEUE &queue)
{
	switch (queue.queueType)
	{
	case QUEUE_TMP:
	case QUEUE_TRANSIENT_JOIN:
		return queue.queue ? static_cast<std::unique_ptr<NetQueuePair> *>(queue.queue)->get() : nullptr;
	case QUEUE_NET:
		return queue.index < netQueues.size() ? netQueues[queue.index].get() : nullptr;
	default:
		return nullptr;
	}
}

// Both game kinds end up in the same queue per slot; the forced kind has no storage of its own.
NetQueue *gameQueueOf(const NETQUEUE &queue)
{
	return queue.index < gameQueues.size() ? gameQueues[queue.index].get() : nullptr;
}
} // namespace

// Up to two copies are kept, one for the network and one for local processing, depending on the
// two flags. A fresh queue has both flags set, so a local game message is both sent and run here.
void NetQueue::pushMessage(const NetMessage &message)
{
	if (canGetMessagesForNet_)
	{
		forNet_.push_back(message);
	}
	if (canProcessMessages_)
	{
		forProcessing_.push_back(message);
		bytesForProcessing_ += message.rawData().size();
	}
}

const NetMessage &NetQueue::getMessageForNet() const
{
	return forNet_.empty() ? emptyMessage : forNet_.front();
}

void NetQueue::popMessageForNet()
{
	if (!forNet_.empty())
	{
		// The statistics read the front message, so they must come before the pop.
		NETaddStatistic(NetStatisticPackets, true, 1);
		NETaddStatistic(NetStatisticUncompressedBytes, true, forNet_.front().rawData().size());
		forNet_.pop_front();
	}
}

// Also discards messages already waiting to be sent, not just later ones.
void NetQueue::setWillNeverGetMessagesForNet()
{
	canGetMessagesForNet_ = false;
	forNet_.clear();
}

// Stops at the first frame that is not complete and returns the bytes consumed. With 10 bytes
// holding frames of 4 and 3, it returns 7 and the caller decides about the last 3. An invalid
// frame counts as consumed too, so the frames behind it are still found.
size_t NetQueue::takeCompleteFrames(const uint8_t *data, size_t size, bool &allValid)
{
	size_t used = 0;
	while (size_t length = NETcompleteFrameLength(data + used, size - used))
	{
		const uint8_t *frame = data + used;
		if (isValidFrameType(frame[0]))
		{
			NETaddStatistic(NetStatisticPackets, false, 1);
			NETaddStatistic(NetStatisticUncompressedBytes, false, length);
			forProcessing_.emplace_back(NetMessageBytes(frame, frame + length, netPayloadAllocator()));
			bytesForProcessing_ += length;
		}
		else
		{
			debug(LOG_NET, "Dropped a message of invalid type %u (%zu bytes)", unsigned(frame[0]), length);
			allValid = false;
		}
		used += length;
	}
	return used;
}

// A frame may arrive in pieces, so new bytes are joined to the kept ones before looking for
// frames. If a 5-byte frame comes as 2 and then 3 bytes, the first call keeps 2 and the second
// queues the frame and leaves nothing.
bool NetQueue::writeRawData(const uint8_t *data, size_t size)
{
	bool allValid = true;
	if (size == 0 || data == nullptr)
	{
		return true;
	}
	incomplete_.insert(incomplete_.end(), data, data + size);
	const size_t used = takeCompleteFrames(incomplete_.data(), incomplete_.size(), allValid);
	incomplete_.erase(incomplete_.begin(), incomplete_.begin() + static_cast<std::ptrdiff_t>(used));
	return allValid;
}

bool NetQueue::writeFrames(const uint8_t *data, size_t size)
{
	bool allValid = true;
	// Reads straight from data and leaves incomplete_ alone. Complete frames before a cut-off tail
	// stay queued even though the result is false.
	if (size != 0 && data != nullptr && takeCompleteFrames(data, size, allValid) != size)
	{
		debug(LOG_NET, "Dropped %zu bytes of an incomplete message", size);
		allValid = false;
	}
	return allValid;
}

const NetMessage &NetQueue::getMessage() const
{
	return forProcessing_.empty() ? emptyMessage : forProcessing_.front();
}

// The queue must not be empty: unlike getMessage, this has no empty message to fall back on. Check
// haveMessage first.
NetMessage &NetQueue::getMessageMutable()
{
	return forProcessing_.front();
}

void NetQueue::popMessage()
{
	if (!forProcessing_.empty())
	{
		// A secured message is unwrapped in place, so its size may have changed since it was counted.
		bytesForProcessing_ -= std::min(bytesForProcessing_, forProcessing_.front().rawData().size());
		forProcessing_.pop_front();
	}
}

NETQUEUE NETnetQueue(uint32_t player, uint32_t excludePlayer)
{
	// Compared before the index is narrowed to 8 bits below.
	if (player == NET_ALL_PLAYERS)
	{
		return NETbroadcastQueue(excludePlayer);
	}
	NETQUEUE queue;
	queue.isPair = true;
	queue.index = static_cast<uint8_t>(player);
	queue.queueType = QUEUE_NET;
	queue.exclude = static_cast<uint8_t>(excludePlayer);
	return queue;
}

NETQUEUE NETgameQueue(uint32_t player)
{
	NETQUEUE queue;
	queue.isPair = false;
	queue.index = static_cast<uint8_t>(player);
	queue.queueType = QUEUE_GAME;
	return queue;
}

NETQUEUE NETgameQueueForced(uint32_t player)
{
	NETQUEUE queue = NETgameQueue(player);
	queue.queueType = QUEUE_GAME_FORCED;
	return queue;
}

NETQUEUE NETbroadcastQueue(uint32_t excludePlayer)
{
	NETQUEUE queue;
	queue.isPair = false;
	queue.index = static_cast<uint8_t>(NET_ALL_PLAYERS);
	queue.queueType = QUEUE_BROADCAST;
	queue.exclude = static_cast<uint8_t>(excludePlayer);
	return queue;
}

NETQUEUE NETbroadcastQueueExcluding(uint32_t excludePlayer)
{
	return NETbroadcastQueue(excludePlayer);
}

// The lookup goes through the owner; the index only labels the selector, for example in log lines.
NETQUEUE NETnetTmpQueue(uint32_t tmpIndex, std::unique_ptr<NetQueuePair> &owner)
{
	NETQUEUE queue;
	queue.queue = &owner;
	queue.isPair = true;
	queue.index = static_cast<uint8_t>(tmpIndex);
	queue.queueType = QUEUE_TMP;
	return queue;
}

NETQUEUE NETtransientJoinQueue(std::unique_ptr<NetQueuePair> &owner)
{
	NETQUEUE queue;
	queue.queue = &owner;
	queue.isPair = true;
	queue.index = 0;
	queue.queueType = QUEUE_TRANSIENT_JOIN;
	queue.exclude = static_cast<uint8_t>(NET_ALL_PLAYERS);
	return queue;
}

// Only the pointers change places, so queued messages and half-received bytes move along with
// their connection. Indexes out of range are ignored.
void NETswapNetQueues(uint32_t a, uint32_t b)
{
	if (a < netQueues.size() && b < netQueues.size())
	{
		std::swap(netQueues[a], netQueues[b]);
	}
}

// Recreating a queue destroys the old one with everything still in it, and pointers obtained
// earlier from NETsendQueue or NETreceiveQueue become invalid.
void NETcreateQueue(NETQUEUE queue)
{
	switch (queue.queueType)
	{
	case QUEUE_TMP:
	case QUEUE_TRANSIENT_JOIN:
		if (debugAssert(queue.queue != nullptr, "Queue selector without an owner"))
		{
			*static_cast<std::unique_ptr<NetQueuePair> *>(queue.queue) = std::make_unique<NetQueuePair>();
		}
		break;
	case QUEUE_NET:
		if (debugAssert(queue.index < netQueues.size(), "Invalid queue index %u", unsigned(queue.index)))
		{
			netQueues[queue.index] = std::make_unique<NetQueuePair>();
		}
		break;
	case QUEUE_GAME:
	case QUEUE_GAME_FORCED:
		if (debugAssert(queue.index < gameQueues.size(), "Invalid queue index %u", unsigned(queue.index)))
		{
			gameQueues[queue.index] = std::make_unique<NetQueue>();
		}
		break;
	case QUEUE_BROADCAST:
		broadcastQueue = std::make_unique<NetQueue>();
		// NETreceiveQueue gives nothing for the broadcast kind, so copies kept for processing
		// would pile up unread.
		broadcastQueue->setWillNeverProcessMessages();
		break;
	default:
		ASSERT(false, "Invalid queue type %u", unsigned(queue.queueType));
	}
}

void NETsetQueueLocalOnly(NETQUEUE queue)
{
	// For a pair this affects the send half. A game queue serves both directions, so its messages
	// are still processed locally.
	if (NetQueue *q = NETsendQueue(queue))
	{
		q->setWillNeverGetMessagesForNet();
	}
}

NetQueue *NETsendQueue(NETQUEUE queue)
{
	switch (queue.queueType)
	{
	case QUEUE_GAME:
	case QUEUE_GAME_FORCED:
		return gameQueueOf(queue);
	case QUEUE_BROADCAST:
		// The broadcast queue is created on first use; the other kinds need NETcreateQueue
		// beforehand, or the result is null.
		if (!broadcastQueue)
		{
			NETcreateQueue(queue);
		}
		return broadcastQueue.get();
	default:
		if (NetQueuePair *pair = pairOf(queue))
		{
			return &pair->send;
		}
		return nullptr;
	}
}

// For the game kinds this is the same object NETsendQueue returns, which is how locally pushed
// game messages come back to be run.
NetQueue *NETreceiveQueue(NETQUEUE queue)
{
	switch (queue.queueType)
	{
	case QUEUE_GAME:
	case QUEUE_GAME_FORCED:
		return gameQueueOf(queue);
	case QUEUE_BROADCAST:
		return nullptr;
	default:
		if (NetQueuePair *pair = pairOf(queue))
		{
			return &pair->receive;
		}
		return nullptr;
	}
}

namespace
{
// Used where bytes would be lost without a queue. The query functions below treat a missing queue
// as an empty one and log nothing.
NetQueue *receiveQueueOrLog(NETQUEUE queue)
{
	NetQueue *q = NETreceiveQueue(queue);
	if (!q)
	{
		debug(LOG_NET, "No queue %u of kind %u to receive into", unsigned(queue.index), unsigned(queue.queueType));
	}
	return q;
}
} // namespace

// False means either that there is no queue or that a frame of invalid type was dropped; valid
// frames from the same data are queued even then.
bool NETqueueInsertRaw(NETQUEUE queue, const uint8_t *data, size_t size)
{
	NetQueue *q = receiveQueueOrLog(queue);
	return q && q->writeRawData(data, size);
}

bool NETqueueInsertFrames(NETQUEUE queue, const uint8_t *data, size_t size)
{
	NetQueue *q = receiveQueueOrLog(queue);
	return q && q->writeFrames(data, size);
}

bool NETqueueHasMessage(NETQUEUE queue)
{
	NetQueue *q = NETreceiveQueue(queue);
	return q && q->haveMessage();
}

size_t NETqueueBufferedBytes(NETQUEUE queue)
{
	NetQueue *q = NETreceiveQueue(queue);
	return q ? q->bufferedBytes() : 0;
}

const NetMessage &NETqueueCurrentMessage(NETQUEUE queue)
{
	NetQueue *q = NETreceiveQueue(queue);
	return q ? q->getMessage() : emptyMessage;
}

void NETpopCurrentMessage(NETQUEUE queue)
{
	if (NetQueue *q = NETreceiveQueue(queue))
	{
		q->popMessage();
		// Only the plain game selector reports to the replay code. Popping through the forced
		// selector removes from the same queue without a report.
		if (queue.queueType == QUEUE_GAME)
		{
			NETreplayMessageRun(queue.index);
		}
	}
}
