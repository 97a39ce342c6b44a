// One framed message (type byte, 16-bit big-endian payload length, payload) and the builder that makes it.
#pragma once

#include "lib/framework/pool_allocator.h"
#include "lib/netplay/netconstants.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The process-wide network message pool behind one lock: messages are made on the main thread and dropped by
// connection threads too, and the pool itself takes no lock.
class NetMessagePool
{
public:
	void *allocate(size_t size, size_t alignment);
	void deallocate(void *block, size_t size, size_t alignment);
	size_t largest_supported_block_size() const;
	static NetMessagePool &instance();
};

using NetPayloadAllocator = PoolAllocator<uint8_t, NetMessagePool>;
// Message bytes, their memory from the network message pool.
using NetMessageBytes = std::vector<uint8_t, NetPayloadAllocator>;
inline NetPayloadAllocator netPayloadAllocator()
{
	return NetPayloadAllocator(NetMessagePool::instance());
}

class NetMessage
{
public:
	NetMessage() : data_(netPayloadAllocator()) {}
	// Takes bytes that already hold a complete frame.
	explicit NetMessage(NetMessageBytes framed) : data_(std::move(framed)) {}

	uint8_t type() const { return data_.empty() ? 0 : data_[0]; }
	// The whole frame as it goes over the wire.
	const NetMessageBytes &rawData() const { return data_; }
	const uint8_t *payload() const
	{
		return data_.size() > NET_MESSAGE_HEADER_SIZE ? data_.data() + NET_MESSAGE_HEADER_SIZE : nullptr;
	}
	size_t payloadSize() const
	{
		return data_.size() > NET_MESSAGE_HEADER_SIZE ? data_.size() - NET_MESSAGE_HEADER_SIZE : 0;
	}

	// Set when the message arrived encrypted and was opened with the sender's session keys.
	bool wasSecured = false;
	// For broadcast sends: the slot that must not receive it (NET_ALL_PLAYERS: nobody is left out).
	uint8_t excludedPlayer = NET_ALL_PLAYERS;

private:
	NetMessageBytes data_;
};

class NetMessageBuilder
{
public:
	explicit NetMessageBuilder(uint8_t type, size_t expectedPayload = 16);

	uint8_t type() const { return data_.empty() ? 0 : data_[0]; }
	size_t payloadSize() const { return data_.size() - NET_MESSAGE_HEADER_SIZE; }
	// False, appending nothing, when the payload would pass NET_MAX_PAYLOAD bytes.
	bool append(const void *bytes, size_t count);
	bool wouldFit(size_t count) const { return payloadSize() + count <= NET_MAX_PAYLOAD; }
	// Set once an append was refused; such a message must not be sent.
	bool overflowed() const { return overflowed_; }
	void markOverflowed() { overflowed_ = true; }
	// Writes the length into the frame and hands the bytes over; the builder is empty afterwards.
	NetMessage build();

private:
	NetMessageBytes data_;
	bool overflowed_ = false;
};

// Length of the complete frame at the start of data, or 0 while it is still incomplete.
size_t NETcompleteFrameLength(const uint8_t *data, size_t size);
