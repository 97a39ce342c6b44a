// Message queues: selectors, the send side that the connections drain and the receive side they fill.
#pragma once

#include "lib/netplay/netconstants.h"
#include "lib/netplay/netmessage.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

enum NetQueueKind : uint8_t
{
	QUEUE_TMP = 0,            // a connection that has not joined yet
	QUEUE_NET = 1,            // the connection of one slot
	QUEUE_GAME = 2,           // a slot's game messages, run in ticks and recorded in replays
	QUEUE_GAME_FORCED = 3,    // game messages run even while the lock-step waits
	QUEUE_BROADCAST = 4,      // every connection but the excluded one
	QUEUE_TRANSIENT_JOIN = 5, // a joining client's own queue pair
};

// Selects a queue. For kinds QUEUE_TMP and QUEUE_TRANSIENT_JOIN, queue points at a std::unique_ptr<NetQueuePair>
// that the caller owns.
struct NETQUEUE
{
	void *queue = nullptr;
	bool isPair = false;
	uint8_t index = 0;
	uint8_t queueType = QUEUE_NET;
	uint8_t exclude = NET_ALL_PLAYERS;
};

class NetQueue
{
public:
	// Send side: messages the local game produced, in order.
	void pushMessage(const NetMessage &message);
	bool haveMessageForNet() const { return !forNet_.empty(); }
	const NetMessage &getMessageForNet() const;
	void popMessageForNet();
	size_t numMessagesForNet() const { return forNet_.size(); }
	// A local-only queue (single player, replay playback) never hands messages to the network.
	void setWillNeverGetMessagesForNet();
	bool willNeverGetMessagesForNet() const { return !canGetMessagesForNet_; }
	// Pure send queues (towards a connection) never keep messages for local processing.
	void setWillNeverProcessMessages() { canProcessMessages_ = false; }

	// Receive side: raw bytes in, complete messages out. Returns false when a frame with an invalid type was dropped.
	bool writeRawData(const uint8_t *data, size_t size);
	// Whole messages from elsewhere (unwrapped from a relay): they never mix with the bytes of a message that is
	// still arriving on the connection. Returns false when anything was dropped.
	bool writeFrames(const uint8_t *data, size_t size);
	bool haveMessage() const { return !forProcessing_.empty(); }
	const NetMessage &getMessage() const;
	NetMessage &getMessageMutable();
	void popMessage();
	size_t numMessagesForProcessing() const { return forProcessing_.size(); }
	// The messages waiting for processing, oldest first (a save keeps them).
	const std::deque<NetMessage> &messagesForProcessing() const { return forProcessing_; }
	// Bytes of the messages waiting for processing.
	size_t bytesForProcessing() const { return bytesForProcessing_; }
	// Bytes of a message whose end has not arrived yet.
	size_t bufferedBytes() const { return incomplete_.size(); }
	// Hands those bytes over (the stream goes on in another queue).
	std::vector<uint8_t> takeIncompleteBytes() { return std::exchange(incomplete_, {}); }

private:
	// Moves the complete frames at the start of data to the processing side; the bytes they took.
	size_t takeCompleteFrames(const uint8_t *data, size_t size, bool &allValid);

	std::deque<NetMessage> forNet_;
	std::deque<NetMessage> forProcessing_;
	std::vector<uint8_t> incomplete_;
	size_t bytesForProcessing_ = 0;
	bool canGetMessagesForNet_ = true;
	bool canProcessMessages_ = true;
};

struct NetQueuePair
{
	NetQueuePair() { send.setWillNeverProcessMessages(); }
	NetQueue send;
	NetQueue receive;
};

// Selectors.
NETQUEUE NETnetQueue(uint32_t player, uint32_t excludePlayer = NET_ALL_PLAYERS); // 255: the broadcast queue
NETQUEUE NETgameQueue(uint32_t player);
NETQUEUE NETgameQueueForced(uint32_t player);
NETQUEUE NETbroadcastQueue(uint32_t excludePlayer = NET_ALL_PLAYERS);
NETQUEUE NETbroadcastQueueExcluding(uint32_t excludePlayer);
NETQUEUE NETnetTmpQueue(uint32_t tmpIndex, std::unique_ptr<NetQueuePair> &owner);
NETQUEUE NETtransientJoinQueue(std::unique_ptr<NetQueuePair> &owner);

// Creates or recreates the queue (pair) behind a selector.
void NETcreateQueue(NETQUEUE queue);
// The net queues of two slots change places (their connections did).
void NETswapNetQueues(uint32_t a, uint32_t b);
void NETsetQueueLocalOnly(NETQUEUE queue);

// The queue that messages sent to a selector go to, and the one received messages are read from; null when none.
NetQueue *NETsendQueue(NETQUEUE queue);
NetQueue *NETreceiveQueue(NETQUEUE queue);

// Receive side through a selector.
bool NETqueueInsertRaw(NETQUEUE queue, const uint8_t *data, size_t size);
bool NETqueueInsertFrames(NETQUEUE queue, const uint8_t *data, size_t size);
bool NETqueueHasMessage(NETQUEUE queue);
size_t NETqueueBufferedBytes(NETQUEUE queue);
// The head message; an empty message when there is none.
const NetMessage &NETqueueCurrentMessage(NETQUEUE queue);
void NETpopCurrentMessage(NETQUEUE queue);
