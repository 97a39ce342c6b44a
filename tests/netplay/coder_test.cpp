// Field coders: round trips, wire forms, and what cut, lying or over-long input gives.
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// A fresh game queue 0 holding exactly the given frame for decoding.
NETQUEUE queueWithFrame(const NetMessageBytes &frame)
{
	// The bytes go in raw, without passing a MessageWriter, so a test can hand the decoder frames
	// that no encoder would produce. Encoding uses game queue 1, which keeps the two sides apart.
	const NETQUEUE q = NETgameQueue(0);
	NETcreateQueue(q);
	NETqueueInsertRaw(q, frame.data(), frame.size());
	return q;
}

// Encodes with fill() into a game message and returns the frame that NETend queued.
template <typename Fill> NetMessageBytes encodeFrame(Fill fill, uint8_t type = GAME_GAME_TIME)
{
	// The queue is created anew on each call, so the count of one message below holds however many
	// frames a test has encoded before.
	const NETQUEUE q = NETgameQueue(1);
	NETcreateQueue(q);
	MessageWriter w = NETbeginEncodePlain(q, type);
	fill(w);
	EXPECT_TRUE(NETend(w));
	NetQueue *sent = NETsendQueue(q);
	EXPECT_EQ(sent->numMessagesForNet(), 1u);
	return sent->getMessageForNet().rawData();
}

std::vector<uint8_t> payloadOf(const NetMessageBytes &frame)
{
	// A frame starts with three header bytes: the type, then the payload length with its high byte
	// first. The frame must hold at least these three.
	return std::vector<uint8_t>(frame.begin() + 3, frame.end());
}
} // namespace

TEST(NetCoder, EveryCoderRoundTrips)
{
	// The values sit on both sides of the points where a seven-bits-a-byte number grows: 127 takes
	// one byte and 128 two, 16383 two and 16384 three, 0x0FFFFFFF four and 0x10000000 five.
	const std::vector<uint32_t> u32s = {0, 1, 127, 128, 300, 16383, 16384, 0x0FFFFFFF, 0x10000000, UINT32_MAX};
	// Zig-zag maps 63 to 126 and -64 to 127, which still fit one byte, while 64 and -65 become 128
	// and 129 and need two.
	const std::vector<int32_t> i32s = {0, 1, -1, 63, -64, 64, -65, INT32_MAX, INT32_MIN};
	const std::vector<uint8_t> blob = {0, 1, 2, 0xFF, 0x80};
	const uint8_t fixed[4] = {9, 8, 7, 6};

	// Fields carry no tags on the wire, so the reads further down must follow exactly the order
	// and types of these writes.
	const NetMessageBytes frame = encodeFrame(
	    [&](MessageWriter &w)
	    {
		    for (uint32_t v : u32s)
		    {
			    NETuint32_t(w, v);
		    }
		    for (int32_t v : i32s)
		    {
			    NETint32_t(w, v);
		    }
		    NETuint8_t(w, uint8_t(0xAB));
		    NETuint16_t(w, uint16_t(0xBEEF));
		    NETbool(w, true);
		    NETbool(w, false);
		    NETstring(w, "commander", 64);
		    // Three characters in five bytes: the string must come back byte for byte, not by
		    // character count.
		    NETstring(w, std::string("\xC3\xA9t\xC3\xA9"));
		    NETstring(w, std::string());
		    NETbytes(w, blob, 100);
		    NETcodeFixedBytes(w, fixed, sizeof(fixed));
	    });

	const NETQUEUE q = queueWithFrame(frame);
	MessageReader r = NETbeginDecodePlain(q, GAME_GAME_TIME);
	for (uint32_t expected : u32s)
	{
		// The start value is not in the list, so a decoder that leaves its argument untouched is
		// noticed.
		uint32_t v = 12345;
		NETuint32_t(r, v);
		EXPECT_EQ(v, expected);
	}
	for (int32_t expected : i32s)
	{
		int32_t v = 12345;
		NETint32_t(r, v);
		EXPECT_EQ(v, expected);
	}
	uint8_t u8 = 0;
	uint16_t u16 = 0;
	// Each flag starts as the opposite of what it should become.
	bool yes = false, no = true;
	char name[64];
	std::string utf8 = "x", empty = "x";
	std::vector<uint8_t> bytes;
	uint8_t fixedOut[4] = {};
	NETuint8_t(r, u8);
	NETuint16_t(r, u16);
	NETbool(r, yes);
	NETbool(r, no);
	NETstring(r, name, sizeof(name));
	NETstring(r, utf8);
	NETstring(r, empty);
	NETbytes(r, bytes, 100);
	NETcodeFixedBytes(r, fixedOut, sizeof(fixedOut));
	EXPECT_TRUE(NETendDecode(r));
	// Nothing left over shows that the readers took exactly as many bytes as the writers made.
	EXPECT_EQ(r.remaining(), 0u);
	EXPECT_EQ(u8, 0xAB);
	EXPECT_EQ(u16, 0xBEEF);
	EXPECT_TRUE(yes);
	EXPECT_FALSE(no);
	EXPECT_STREQ(name, "commander");
	EXPECT_EQ(utf8, "\xC3\xA9t\xC3\xA9");
	EXPECT_EQ(empty, "");
	EXPECT_EQ(bytes, blob);
	EXPECT_EQ(0, std::memcmp(fixedOut, fixed, 4));
}

TEST(NetCoder, WireForms)
{
	struct Case
	{
		const char *what;
		std::function<void(MessageWriter &)> fill;
		std::vector<uint8_t> payload;
	};
	// 300 is 2 * 128 + 44, so the low seven bits 0x2C go first with the continuation bit as 0xAC,
	// then 0x02. The largest value fills four bytes with 28 bits and leaves four for the last,
	// 0x0F. Strings have a fixed two-byte length, high byte first, while byte blobs have a
	// variable-length one.
	const std::vector<Case> cases = {
	    {"u16 high byte first", [](MessageWriter &w) { NETuint16_t(w, uint16_t(0x1234)); }, {0x12, 0x34}},
	    {"u32 127 one byte", [](MessageWriter &w) { NETuint32_t(w, 127u); }, {0x7F}},
	    {"u32 300 LEB128", [](MessageWriter &w) { NETuint32_t(w, 300u); }, {0xAC, 0x02}},
	    {"u32 max five bytes", [](MessageWriter &w) { NETuint32_t(w, UINT32_MAX); }, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
	    {"i32 -1 zig-zag", [](MessageWriter &w) { NETint32_t(w, -1); }, {0x01}},
	    {"i32 1 zig-zag", [](MessageWriter &w) { NETint32_t(w, 1); }, {0x02}},
	    {"bool", [](MessageWriter &w) { NETbool(w, true); }, {0x01}},
	    {"string", [](MessageWriter &w) { NETstring(w, "ab", 16); }, {0x00, 0x02, 'a', 'b'}},
	    {"bytes",
	     [](MessageWriter &w) {
		     NETbytes(w, {7, 8});
	     },
	     {0x02, 7, 8}},
	};
	for (const Case &c : cases)
	{
		const NetMessageBytes frame = encodeFrame(c.fill);
		EXPECT_EQ(payloadOf(frame), c.payload) << c.what;
		ASSERT_GE(frame.size(), 3u);
		EXPECT_EQ(frame[0], GAME_GAME_TIME) << c.what;
		// The header counts the payload alone, without its own three bytes.
		EXPECT_EQ((frame[1] << 8) | frame[2], int(c.payload.size())) << c.what;
	}
	// A non-zero byte other than 1 still decodes as true.
	const NETQUEUE q = queueWithFrame(NetMessageBytes({GAME_GAME_TIME, 0, 1, 0x7E}, netPayloadAllocator()));
	MessageReader r = NETbeginDecodePlain(q, GAME_GAME_TIME);
	bool flag = false;
	NETbool(r, flag);
	EXPECT_TRUE(flag);
	EXPECT_TRUE(NETendDecode(r));
}

TEST(NetCoder, EveryCutOfAMessageFailsAndReadsZeros)
{
	// The payload has 18 bytes: two for 1002, two for the 16-bit number, three for -70000 (zig-zag
	// 139999), seven for the string with its length and four for the blob with its length.
	const NetMessageBytes frame = encodeFrame(
	    [](MessageWriter &w)
	    {
		    NETuint32_t(w, 1002u);
		    NETuint16_t(w, uint16_t(0xCAFE));
		    NETint32_t(w, -70000);
		    NETstring(w, "hello", 16);
		    NETbytes(w, {1, 2, 3});
	    });
	const std::vector<uint8_t> full = payloadOf(frame);
	// Stops before the full size, since the uncut message would decode.
	for (size_t cut = 0; cut < full.size(); ++cut)
	{
		// The header states the shortened length, so the frame itself is consistent and it is the
		// fields that run out of bytes.
		NetMessageBytes shortFrame({GAME_GAME_TIME, uint8_t(cut >> 8), uint8_t(cut & 0xFF)}, netPayloadAllocator());
		shortFrame.insert(shortFrame.end(), full.begin(), full.begin() + cut);
		const NETQUEUE q = queueWithFrame(shortFrame);
		MessageReader r = NETbeginDecodePlain(q, GAME_GAME_TIME);
		// Every target starts with something other than zero or empty, so a failed read has to
		// overwrite it to pass the checks below.
		uint32_t a = 1;
		uint16_t b = 1;
		int32_t c = 1;
		char text[16] = "x";
		std::vector<uint8_t> bytes = {9};
		NETuint32_t(r, a);
		NETuint16_t(r, b);
		NETint32_t(r, c);
		NETstring(r, text, sizeof(text));
		NETbytes(r, bytes);
		EXPECT_FALSE(NETendDecode(r)) << "cut at " << cut;
		// After a failed read the reader has nothing left, whatever bytes stood behind the failing
		// field.
		EXPECT_EQ(r.remaining(), 0u);
		// With an empty payload every field fails. Later cuts let the first fields decode
		// normally, so their values are not checked.
		if (cut == 0)
		{
			EXPECT_EQ(a, 0u);
			EXPECT_EQ(b, 0u);
			EXPECT_EQ(c, 0);
			EXPECT_STREQ(text, "");
			EXPECT_TRUE(bytes.empty());
		}
	}
}

TEST(NetCoder, LyingLengthsAndOverlongNumbersAreRefused)
{
	struct Case
	{
		const char *what;
		std::vector<uint8_t> payload;
	};
	// The order matters, because the loop picks the coder by index: 0 is a string, 1 a blob, the
	// rest numbers. In the fourth case the fifth byte 0x1F carries five bits on top of 28, which
	// makes 33.
	const std::vector<Case> cases = {
	    {"string length past the end", {0x00, 0x09, 'a', 'b'}},
	    {"bytes length past the end", {0x09, 'a', 'b'}},
	    {"varint with a sixth byte", {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
	    {"varint above 32 bits", {0xFF, 0xFF, 0xFF, 0xFF, 0x1F}},
	    {"varint cut", {0x80}},
	};
	for (size_t i = 0; i < cases.size(); ++i)
	{
		const Case &c = cases[i];
		NetMessageBytes frame({GAME_GAME_TIME, 0, uint8_t(c.payload.size())}, netPayloadAllocator());
		frame.insert(frame.end(), c.payload.begin(), c.payload.end());
		const NETQUEUE q = queueWithFrame(frame);
		MessageReader r = NETbeginDecodePlain(q, GAME_GAME_TIME);
		if (i == 0)
		{
			std::string s = "old";
			NETstring(r, s);
			// The old content is cleared rather than kept, and the two bytes that were there are
			// not handed out.
			EXPECT_EQ(s, "") << c.what;
		}
		else if (i == 1)
		{
			std::vector<uint8_t> b;
			NETbytes(r, b);
			// A blob with a lying length keeps the bytes that were present, unlike a string, yet
			// the message as a whole still fails.
			EXPECT_EQ(b, std::vector<uint8_t>({'a', 'b'})) << c.what;
		}
		else
		{
			uint32_t v = 5;
			NETuint32_t(r, v);
			EXPECT_EQ(v, 0u) << c.what;
		}
		EXPECT_FALSE(NETendDecode(r)) << c.what;
	}
}

TEST(NetCoder, StringsAreCutToTheirBufferAndTheRestIsSkipped)
{
	const NetMessageBytes frame = encodeFrame(
	    [](MessageWriter &w)
	    {
		    // The text has 28 characters. The buffer of 8 takes seven and the terminator, so 21
		    // must be skipped for the 77 behind them to decode.
		    NETstring(w, std::string("a much longer name than fits"));
		    NETuint32_t(w, 77u);
	    });
	const NETQUEUE q = queueWithFrame(frame);
	MessageReader r = NETbeginDecodePlain(q, GAME_GAME_TIME);
	char small[8];
	uint32_t after = 0;
	NETstring(r, small, sizeof(small));
	NETuint32_t(r, after);
	EXPECT_TRUE(NETendDecode(r));
	EXPECT_STREQ(small, "a much ");
	EXPECT_EQ(after, 77u);
}

TEST(NetCoder, BytesAreTruncatedWithTheLogLines)
{
	LogCapture log;
	debugPartEnabled[LOG_NET] = true;
	const NetMessageBytes frame = encodeFrame(
	    [](MessageWriter &w)
	    {
		    // Cut twice: 20 bytes become 10 on the wire, and the reader's limit of 4 drops six
		    // more. The 5 that follows shows that those six were skipped, and neither cut makes
		    // the message fail.
		    NETbytes(w, std::vector<uint8_t>(20, 0x11), 10);
		    NETuint8_t(w, uint8_t(5));
	    });
	EXPECT_TRUE(log.contains("NETbytes: Encoding packet, length 20 truncated at 10"));
	const NETQUEUE q = queueWithFrame(frame);
	MessageReader r = NETbeginDecodePlain(q, GAME_GAME_TIME);
	std::vector<uint8_t> b;
	uint8_t after = 0;
	NETbytes(r, b, 4);
	NETuint8_t(r, after);
	EXPECT_TRUE(NETendDecode(r));
	EXPECT_TRUE(log.contains("NETbytes: Decoding packet, length 10 truncated at 4"));
	EXPECT_EQ(b, std::vector<uint8_t>(4, 0x11));
	EXPECT_EQ(after, 5);
}

TEST(NetCoder, AMessagePastTheLimitIsNeverSent)
{
	LogCapture log;
	const NETQUEUE q = NETgameQueue(2);
	NETcreateQueue(q);
	MessageWriter w = NETbeginEncodePlain(q, GAME_DROIDINFO);
	// Three length bytes and 65000 data bytes make 65003; the second blob adds 602, giving 65605,
	// which is over the 65535 that a two-byte length can state.
	NETbytes(w, std::vector<uint8_t>(65000, 1));
	NETbytes(w, std::vector<uint8_t>(600, 2));
	EXPECT_TRUE(log.contains("Resulting message length exceeds uint16_t max"));
	EXPECT_FALSE(NETend(w));
	EXPECT_EQ(NETsendQueue(q)->numMessagesForNet(), 0u);
	EXPECT_FALSE(NETqueueHasMessage(q));

	// Exactly 65535 payload bytes is still a message.
	MessageWriter full = NETbeginEncodePlain(q, GAME_DROIDINFO);
	// Fixed bytes carry no length prefix, so the payload is exactly the 65535 bytes given.
	NETcodeFixedBytes(full, std::vector<uint8_t>(65535, 3).data(), 65535);
	EXPECT_TRUE(NETend(full));
	EXPECT_EQ(NETsendQueue(q)->getMessageForNet().payloadSize(), 65535u);
}

TEST(NetCoder, MessagesMustSuitTheirQueueAndDecodeChecksTheType)
{
	LogCapture log;
	NETcreateQueue(NETnetQueue(3));
	NETcreateQueue(NETgameQueue(3));
	// Starting a message never fails by itself: the wrong kind of type or a bad queue index shows
	// in the result of NETend.
	MessageWriter gameOnNet = NETbeginEncodePlain(NETnetQueue(3), GAME_GAME_TIME);
	EXPECT_FALSE(NETend(gameOnNet));
	MessageWriter netOnGame = NETbeginEncodePlain(NETgameQueue(3), NET_KICK);
	EXPECT_FALSE(NETend(netOnGame));
	MessageWriter badIndex = NETbeginEncodePlain(NETnetQueue(40), NET_KICK);
	EXPECT_FALSE(NETend(badIndex));
	MessageWriter ok = NETbeginEncodePlain(NETnetQueue(3), NET_KICK);
	EXPECT_TRUE(NETend(ok));
	EXPECT_FALSE(NETend(ok)) << "a writer is finished once";

	// The frame is a valid one-byte message of another type. The reader refuses to hand out its 4
	// and gives zero instead.
	const NETQUEUE q = queueWithFrame(NetMessageBytes({GAME_LASSAT, 0, 1, 4}, netPayloadAllocator()));
	MessageReader r = NETbeginDecodePlain(q, GAME_GIFT);
	uint8_t v = 9;
	NETuint8_t(r, v);
	EXPECT_EQ(v, 0);
	EXPECT_FALSE(NETendDecode(r));
}

TEST(NetCoder, AppendBytesWithLengthUsesTheVariableLengthPrefix)
{
	// The byte already in the buffer shows that the function appends. 200 is 128 + 72, so its
	// prefix is 0xC8 (72 with the continuation bit), then 0x01.
	std::vector<uint8_t> buffer = {0xEE};
	const std::vector<uint8_t> data(200, 0x5A);
	appendBytesWithLength(data.data(), data.size(), buffer);
	ASSERT_EQ(buffer.size(), 1u + 2u + 200u);
	EXPECT_EQ(buffer[1], 0xC8);
	EXPECT_EQ(buffer[2], 0x01);
	uint32_t length = 0;
	// The return value is the number of bytes the prefix took, not the length it states.
	EXPECT_EQ(NETdecodeVarUint32(buffer.data() + 1, buffer.size() - 1, length), 2u);
	EXPECT_EQ(length, 200u);
}
