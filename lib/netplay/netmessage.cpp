// Framing of messages.
#include "lib/netplay/netmessage.h"

#include "lib/framework/memory_pool.h"

#include <mutex>

namespace
{
std::mutex poolMutex;
}

NetMessagePool &NetMessagePool::instance()
{
	static NetMessagePool pool;
	return pool;
}

void *NetMessagePool::allocate(size_t size, size_t alignment)
{
	std::lock_guard<std::mutex> lock(poolMutex);
	return getNetMessageMemoryPool().allocate(size, alignment);
}

void NetMessagePool::deallocate(void *block, size_t size, size_t alignment)
{
	std::lock_guard<std::mutex> lock(poolMutex);
	getNetMessageMemoryPool().deallocate(block, size, alignment);
}

size_t NetMessagePool::largest_supported_block_size() const
{
	return getNetMessageMemoryPool().largest_supported_block_size();
}

// The expected payload is only a reservation hint. The two length bytes stay zero until build()
// fills them in.
NetMessageBuilder::NetMessageBuilder(uint8_t type, size_t expectedPayload) : data_(netPayloadAllocator())
{
	data_.reserve(NET_MESSAGE_HEADER_SIZE + expectedPayload);
	data_.push_back(type);
	data_.push_back(0);
	data_.push_back(0);
}

bool NetMessageBuilder::append(const void *bytes, size_t count)
{
	// The empty test must come first: after build() there is no header, and payloadSize() would
	// wrap below zero.
	if (data_.empty() || !wouldFit(count))
	{
		overflowed_ = true;
		return false;
	}
	const auto *first = static_cast<const uint8_t *>(bytes);
	data_.insert(data_.end(), first, first + count);
	return true;
}

NetMessage NetMessageBuilder::build()
{
	if (data_.size() >= NET_MESSAGE_HEADER_SIZE)
	{
		const size_t length = payloadSize();
		// High byte first: a payload of 300 bytes is stored as 1 and 44.
		data_[1] = static_cast<uint8_t>(length >> 8);
		data_[2] = static_cast<uint8_t>(length & 0xFF);
	}
	NetMessage message(std::move(data_));
	// A moved-from vector has no promised content, so a fresh one makes the builder reliably
	// empty.
	data_ = NetMessageBytes(netPayloadAllocator());
	return message;
}

size_t NETcompleteFrameLength(const uint8_t *data, size_t size)
{
	if (size < NET_MESSAGE_HEADER_SIZE)
	{
		return 0;
	}
	// With length bytes 1 and 44 the frame is 303 bytes, so 200 received bytes give 0. An empty
	// payload still gives the header size, which keeps 0 unambiguous.
	const size_t length = NET_MESSAGE_HEADER_SIZE + ((size_t(data[1]) << 8) | data[2]);
	return length <= size ? length : 0;
}
