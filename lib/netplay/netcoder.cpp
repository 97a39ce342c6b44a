// Encoding and decoding of message fields, and the start and end of messages.
#include "lib/netplay/netcoder.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsecured.h"

#include <algorithm>
#include <cstring>

namespace
{
// Returns nothing to the coders: a field that does not fit is reported here, and NETend later
// refuses a builder that counts as overflowed.
void appendField(MessageWriter &w, const void *bytes, size_t count)
{
	if (!w.builder.append(bytes, count))
	{
		ASSERT(false, "Resulting message length exceeds uint16_t max: %zu", w.builder.payloadSize() + count);
	}
}

// Folds the sign into the lowest bit so that small negative numbers stay short in the
// variable-length coding: 0, -1, 1, -2 become 0, 1, 2, 3. The right shift spreads the sign over
// all 32 bits, giving the mask that flips the doubled value.
uint32_t zigzag(int32_t value)
{
	return (static_cast<uint32_t>(value) << 1) ^ static_cast<uint32_t>(value >> 31);
}

int32_t unzigzag(uint32_t value)
{
	// The second operand is all ones for an odd value and 0 for an even one. For 3 this is 1 xor
	// 0xFFFFFFFF, which is -2.
	return static_cast<int32_t>((value >> 1) ^ (~(value & 1) + 1));
}

// Whether a message of this type may go to this kind of queue.
bool typeFitsQueue(uint8_t type, const NETQUEUE &queue)
{
	switch (queue.queueType)
	{
	case QUEUE_GAME:
	case QUEUE_GAME_FORCED:
		return NETisGameMessageType(type);
	default:
		return NETisNetMessageType(type);
	}
}

// Game queues accept one index more than net queues: 23 passes for a game queue, while a net queue
// stops at 22. Other queue kinds are not checked by index.
bool recipientIsValid(const NETQUEUE &queue)
{
	switch (queue.queueType)
	{
	case QUEUE_GAME:
	case QUEUE_GAME_FORCED:
		return queue.index <= MAX_CONNECTED_PLAYERS;
	case QUEUE_NET:
		return queue.index < MAX_CONNECTED_PLAYERS;
	default:
		return true;
	}
}
} // namespace

// With one byte left and a count of 4, one byte is copied, three are zeroed and the reader fails.
// The failure sticks, so callers may decode all fields and ask NETendDecode once at the end.
bool MessageReader::read(void *out, size_t count)
{
	const size_t available = std::min(count, remaining());
	if (available)
	{
		std::memcpy(out, data_ + pos_, available);
	}
	if (available < count)
	{
		std::memset(static_cast<uint8_t *>(out) + available, 0, count - available);
		failed_ = true;
	}
	pos_ += available;
	return available == count;
}

bool MessageReader::skip(size_t count)
{
	// Clamping keeps the position within the data, so remaining() cannot wrap below zero.
	const size_t available = std::min(count, remaining());
	pos_ += available;
	if (available < count)
	{
		failed_ = true;
	}
	return available == count;
}

MessageWriter NETbeginEncodePlain(NETQUEUE queue, uint8_t type)
{
	return MessageWriter(queue, type);
}

bool NETend(MessageWriter &writer)
{
	if (writer.finished)
	{
		ASSERT(false, "Message already finished");
		return false;
	}
	// Set before the checks, so a writer is spent even when its message is refused; a second
	// NETend on it returns false.
	writer.finished = true;
	const uint8_t type = writer.builder.type();
	// A cut message must not go out, since the receiver would read the fields after the cut from
	// the wrong place.
	if (writer.builder.overflowed())
	{
		debug(LOG_ERROR, "Message %s was cut by a field past %u bytes; not sent", NETmessageTypeName(type),
		      NET_MAX_PAYLOAD);
		return false;
	}
	if (!debugAssert(typeFitsQueue(type, writer.queue), "Message %s (%u) does not belong on queue kind %u",
	                 NETmessageTypeName(type), unsigned(type), unsigned(writer.queue.queueType)))
	{
		return false;
	}
	if (!debugAssert(recipientIsValid(writer.queue), "Invalid recipient (queue.index == %u)",
	                 unsigned(writer.queue.index)))
	{
		return false;
	}
	NetQueue *queue = NETsendQueue(writer.queue);
	if (!queue)
	{
		debug(LOG_NET, "No queue for %s to %u", NETmessageTypeName(type), unsigned(writer.queue.index));
		return false;
	}
	NetMessage message;
	if (writer.secured)
	{
		if (!NETsealSecuredMessage(writer, message))
		{
			return false;
		}
	}
	else
	{
		message = writer.builder.build();
	}
	// Set after both branches, because each of them fills in the whole message.
	message.excludedPlayer = writer.queue.exclude;
	debug(LOG_NET, "Queued %s (%zu bytes) for %u", NETmessageTypeName(type), message.payloadSize(),
	      unsigned(writer.queue.index));
	queue->pushMessage(message);
	return true;
}

// The reader points into the message's payload instead of copying it, so the message must stay in
// place until decoding ends.
MessageReader NETbeginDecodePlain(NETQUEUE queue, uint8_t type)
{
	const NetMessage &message = NETqueueCurrentMessage(queue);
	MessageReader reader(queue, message.payload(), message.payloadSize());
	if (message.type() != type)
	{
		ASSERT(false, "Expected %s, current message is %s", NETmessageTypeName(type),
		       NETmessageTypeName(message.type()));
		// An empty reader makes every field decode as zero or empty. It must be replaced before
		// fail(), as the assignment would clear the mark.
		reader = MessageReader(queue, nullptr, 0);
		reader.fail();
	}
	return reader;
}

bool NETendDecode(MessageReader &reader)
{
	if (reader.failed())
	{
		debug(LOG_NET, "Message from %u was cut short or malformed", unsigned(reader.queue.index));
		return false;
	}
	return true;
}

void NETuint8_t(MessageWriter &w, const uint8_t &value)
{
	appendField(w, &value, 1);
}

void NETuint8_t(MessageReader &r, uint8_t &value)
{
	r.read(&value, 1);
}

void NETuint16_t(MessageWriter &w, const uint16_t &value)
{
	// High byte first: 0x1234 is written as 0x12, 0x34.
	const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
	appendField(w, bytes, 2);
}

void NETuint16_t(MessageReader &r, uint16_t &value)
{
	uint8_t bytes[2];
	r.read(bytes, 2);
	value = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

// The buffer needs room for five bytes, the length of any value from 2^28 up. 300 gives 0xAC,
// 0x02: its low seven bits 0x2C with the continuation bit, then 2. Zero still takes one byte,
// because the loop runs before it tests.
size_t NETencodeVarUint32(uint32_t value, uint8_t out[5])
{
	size_t n = 0;
	do
	{
		uint8_t byte = value & 0x7F;
		value >>= 7;
		out[n++] = static_cast<uint8_t>(byte | (value ? 0x80 : 0));
	} while (value);
	return n;
}

// Adds each group of seven bits at its place: 0xAC, 0x02 gives 0x2C + (2 << 7) = 300. On failure
// the value is 0 as well as the returned count.
size_t NETdecodeVarUint32(const uint8_t *data, size_t size, uint32_t &value)
{
	value = 0;
	for (size_t i = 0; i < 5; ++i)
	{
		if (i >= size)
		{
			value = 0;
			return 0;
		}
		const uint8_t byte = data[i];
		// Four groups fill 28 bits, so the fifth byte may hold only four more. This test also
		// refuses a continuation bit there.
		if (i == 4 && (byte & 0xF0))
		{
			value = 0; // more than 32 bits
			return 0;
		}
		value |= uint32_t(byte & 0x7F) << (7 * i);
		if (!(byte & 0x80))
		{
			return i + 1;
		}
	}
	return 0;
}

void NETuint32_t(MessageWriter &w, const uint32_t &value)
{
	uint8_t bytes[5];
	appendField(w, bytes, NETencodeVarUint32(value, bytes));
}

void NETuint32_t(MessageReader &r, uint32_t &value)
{
	const size_t used = NETdecodeVarUint32(r.position(), r.remaining(), value);
	if (used == 0)
	{
		// The rest is skipped too, so later fields read as zero instead of starting inside a
		// broken number. Skipping exactly what remains does not fail by itself, hence the explicit
		// mark.
		r.fail();
		r.skip(r.remaining());
		return;
	}
	r.skip(used);
}

void NETint32_t(MessageWriter &w, const int32_t &value)
{
	NETuint32_t(w, zigzag(value));
}

void NETint32_t(MessageReader &r, int32_t &value)
{
	uint32_t folded = 0;
	NETuint32_t(r, folded);
	value = unzigzag(folded);
}

void NETbool(MessageWriter &w, const bool &value)
{
	const uint8_t byte = value ? 1 : 0;
	appendField(w, &byte, 1);
}

void NETbool(MessageReader &r, bool &value)
{
	uint8_t byte = 0;
	r.read(&byte, 1);
	// Any nonzero byte counts as true, though the writer sends only 0 or 1.
	value = byte != 0;
}

void NETstring(MessageWriter &w, const char *text, uint16_t maxSize)
{
	// A null text is written as an empty string, and a text without terminator stops at maxSize.
	const size_t length = text ? strnlen(text, maxSize) : 0;
	NETuint16_t(w, static_cast<uint16_t>(length));
	appendField(w, text, length);
}

void NETstring(MessageReader &r, char *text, uint16_t maxSize)
{
	uint16_t length = 0;
	NETuint16_t(r, length);
	// No room even for a terminator: the buffer stays untouched, but the field is still consumed
	// so that the next one lines up.
	if (maxSize == 0)
	{
		r.skip(length);
		return;
	}
	// A length beyond the message yields an empty string, not the part that is there.
	if (length > r.remaining())
	{
		r.fail();
		r.skip(r.remaining());
		text[0] = '\0';
		return;
	}
	// One byte is kept for the terminator: a length of 10 with maxSize 8 keeps 7 bytes and skips
	// 3, without failing the reader.
	const size_t kept = std::min<size_t>(length, maxSize - 1u);
	r.read(text, kept);
	text[kept] = '\0';
	r.skip(length - kept);
}

void NETstring(MessageWriter &w, const std::string &text, uint16_t maxSize)
{
	const size_t length = std::min<size_t>(text.size(), maxSize);
	NETuint16_t(w, static_cast<uint16_t>(length));
	appendField(w, text.data(), length);
}

void NETstring(MessageReader &r, std::string &text, uint16_t maxSize)
{
	uint16_t length = 0;
	NETuint16_t(r, length);
	text.clear();
	if (length > r.remaining())
	{
		r.fail();
		r.skip(r.remaining());
		return;
	}
	// Needs no terminator, so up to maxSize bytes are kept. The skip below passes the whole field,
	// including what was cut.
	const size_t kept = std::min<size_t>(length, maxSize);
	text.assign(reinterpret_cast<const char *>(r.position()), kept);
	r.skip(length);
}

void NETcodeFixedBytes(MessageWriter &w, const void *bytes, size_t count)
{
	appendField(w, bytes, count);
}

void NETcodeFixedBytes(MessageReader &r, void *bytes, size_t count)
{
	r.read(bytes, count);
}

void NETbytes(MessageWriter &w, const std::vector<uint8_t> &bytes, uint32_t maxLength)
{
	uint32_t length = static_cast<uint32_t>(std::min<size_t>(bytes.size(), UINT32_MAX));
	if (length > maxLength)
	{
		debug(LOG_NET, "NETbytes: Encoding packet, length %u truncated at %u", length, maxLength);
		length = maxLength;
	}
	uint8_t prefix[5];
	const size_t prefixSize = NETencodeVarUint32(length, prefix);
	// Length and bytes are checked together, so a length prefix is never written without its
	// bytes. The overflow mark makes NETend refuse the message.
	if (!w.builder.wouldFit(prefixSize + length))
	{
		ASSERT(false, "Resulting message length exceeds uint16_t max: %zu",
		       w.builder.payloadSize() + prefixSize + length);
		w.builder.markOverflowed();
		return;
	}
	appendField(w, prefix, prefixSize);
	appendField(w, bytes.data(), length);
}

void NETbytes(MessageReader &r, std::vector<uint8_t> &bytes, uint32_t maxLength)
{
	uint32_t length = 0;
	NETuint32_t(r, length);
	bytes.clear();
	uint32_t kept = length;
	if (kept > maxLength)
	{
		debug(LOG_NET, "NETbytes: Decoding packet, length %u truncated at %u", length, maxLength);
		kept = maxLength;
	}
	// Limits the copy to bytes that exist, whatever length the message claims. Unlike the strings,
	// a field that is cut short keeps its available part, and skipping the full length then fails
	// the reader.
	const size_t available = std::min<size_t>(kept, r.remaining());
	bytes.assign(r.position(), r.position() + available);
	r.skip(length);
}

// The bytes must not lie inside the buffer, because inserting the prefix may move its storage.
// With a count of zero only the prefix byte 0 is added and the pointer is not used.
void appendBytesWithLength(const uint8_t *bytes, size_t count, std::vector<uint8_t> &buffer)
{
	uint8_t prefix[5];
	const uint32_t length = static_cast<uint32_t>(std::min<size_t>(count, UINT32_MAX));
	buffer.insert(buffer.end(), prefix, prefix + NETencodeVarUint32(length, prefix));
	if (length)
	{
		buffer.insert(buffer.end(), bytes, bytes + length);
	}
}
