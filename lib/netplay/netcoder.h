// Typed coders of message fields. Unsigned 32-bit values use unsigned LEB128 (7 bits a byte, low group first,
// high bit set on every byte but the last, at most 5 bytes); signed ones are zig-zag folded first.
// 16-bit values and lengths of strings are big-endian. Reading past the end gives 0 or empty and makes
// NETendDecode report false.
#pragma once

#include "lib/netplay/netmessage.h"
#include "lib/netplay/netqueue.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class MessageWriter
{
public:
	MessageWriter(NETQUEUE queue, uint8_t type, bool secured = false) : queue(queue), builder(type), secured(secured) {}
	NETQUEUE queue;
	NetMessageBuilder builder;
	bool secured;
	bool finished = false;
};

class MessageReader
{
public:
	MessageReader() = default;
	MessageReader(NETQUEUE queue, const uint8_t *data, size_t size) : queue(queue), data_(data), size_(size) {}

	// Copies up to count bytes; false (zero-filling the rest) when fewer are left.
	bool read(void *out, size_t count);
	// Skips up to count bytes; false when fewer are left.
	bool skip(size_t count);
	size_t remaining() const { return size_ - pos_; }
	const uint8_t *position() const { return data_ + pos_; }
	void fail() { failed_ = true; }
	bool failed() const { return failed_; }

	NETQUEUE queue;

private:
	const uint8_t *data_ = nullptr;
	size_t size_ = 0;
	size_t pos_ = 0;
	bool failed_ = false;
};

// Starting and finishing messages.
MessageWriter NETbeginEncodePlain(NETQUEUE queue, uint8_t type);
// Checks the type against the recipient, logs the message and queues it; false when it was not queued.
bool NETend(MessageWriter &writer);
// A reader of the current message of the queue; it fails at once when that message is of another type.
MessageReader NETbeginDecodePlain(NETQUEUE queue, uint8_t type);
// False when the reader ran past the end of the message or met a malformed field.
bool NETendDecode(MessageReader &reader);

// Field coders.
void NETuint8_t(MessageWriter &w, const uint8_t &value);
void NETuint8_t(MessageReader &r, uint8_t &value);
void NETuint16_t(MessageWriter &w, const uint16_t &value);
void NETuint16_t(MessageReader &r, uint16_t &value);
void NETuint32_t(MessageWriter &w, const uint32_t &value);
void NETuint32_t(MessageReader &r, uint32_t &value);
void NETint32_t(MessageWriter &w, const int32_t &value);
void NETint32_t(MessageReader &r, int32_t &value);
void NETbool(MessageWriter &w, const bool &value);
void NETbool(MessageReader &r, bool &value);
// A C string in a buffer of maxSize bytes: written up to its terminator, read cut to maxSize - 1 bytes.
void NETstring(MessageWriter &w, const char *text, uint16_t maxSize);
void NETstring(MessageReader &r, char *text, uint16_t maxSize);
void NETstring(MessageWriter &w, const std::string &text, uint16_t maxSize = 65535);
void NETstring(MessageReader &r, std::string &text, uint16_t maxSize = 65535);
void NETcodeFixedBytes(MessageWriter &w, const void *bytes, size_t count);
void NETcodeFixedBytes(MessageReader &r, void *bytes, size_t count);
void NETbytes(MessageWriter &w, const std::vector<uint8_t> &bytes, uint32_t maxLength = NET_MAX_PAYLOAD);
void NETbytes(MessageReader &r, std::vector<uint8_t> &bytes, uint32_t maxLength = NET_MAX_PAYLOAD);

// Appends count in the variable-length coding above, then the bytes.
void appendBytesWithLength(const uint8_t *bytes, size_t count, std::vector<uint8_t> &buffer);

// The variable-length coding on plain buffers. The reader returns the bytes used, 0 when cut or over-long.
size_t NETencodeVarUint32(uint32_t value, uint8_t out[5]);
size_t NETdecodeVarUint32(const uint8_t *data, size_t size, uint32_t &value);
