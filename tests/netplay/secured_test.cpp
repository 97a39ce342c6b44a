// Secured messages between two peers sharing this process: round trip and every refusal.
#include "lib/framework/crypto.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsecured.h"
#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <vector>

namespace
{
// Plays both ends of a secured connection in one process by switching realSelectedPlayer before
// each step. Player 0 seals into net queue 1 with the keys in slot 1, and the finished frame is
// taken from the send side as plain bytes. Player 1 gets those bytes through net queue 0 and opens
// them with the keys in slot 0. Between the two steps a test can alter, repeat or cut the bytes.
// Keys, queues and the selected player are global, so they are set up again for each test.
class SecuredMessages : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// sodium_init returns 1 when the library is already initialised, as it is from the second
		// test on, so only a negative result is a failure.
		ASSERT_GE(sodium_init(), 0);
		NETclearAllSessionKeys();
		NetPlay.hostPlayer = 0;
		NETcreateQueue(NETnetQueue(0));
		NETcreateQueue(NETnetQueue(1));
	}
	void TearDown() override
	{
		NETclearAllSessionKeys();
		realSelectedPlayer = 0;
	}

	// Player 0 seals a quick-chat message for player 1 and returns the frame that would go over the wire.
	std::vector<uint8_t> sealFromZeroToOne(uint32_t value, uint8_t type = NET_QUICK_CHAT_MSG)
	{
		realSelectedPlayer = 0;
		// Keys are set only when the slot is empty, so successive messages of a test are sealed
		// within one session.
		if (!NEThaveSessionKeys(1))
		{
			NETsetSessionKeys(1, std::make_unique<SessionKeys>(zero, 0, one, 1));
		}
		auto w = NETbeginEncodeSecured(NETnetQueue(1), type);
		EXPECT_TRUE(w.has_value());
		// EXPECT_TRUE does not stop the function, and ASSERT_TRUE cannot be used in one that
		// returns a value, so this check keeps the empty optional from being dereferenced.
		if (!w)
		{
			return {};
		}
		NETuint32_t(*w, value);
		EXPECT_TRUE(NETend(*w));
		NetQueue *send = NETsendQueue(NETnetQueue(1));
		const NetMessageBytes &raw = send->getMessageForNet().rawData();
		// The bytes are copied before the pop, because raw refers to the message still held by the
		// queue.
		std::vector<uint8_t> bytes(raw.begin(), raw.end());
		send->popMessageForNet();
		return bytes;
	}

	// Player 1 receives bytes from player 0 and tries to read the quick-chat value.
	std::optional<uint32_t> receiveAsOne(const std::vector<uint8_t> &bytes)
	{
		realSelectedPlayer = 1;
		if (!NEThaveSessionKeys(0))
		{
			// This is the mirror image of the sender's keys, with own and peer identity swapped.
			// It is kept between calls, so a repeated message meets the same session that accepted
			// it before.
			NETsetSessionKeys(0, std::make_unique<SessionKeys>(one, 1, zero, 0));
		}
		const NETQUEUE from = NETnetQueue(0);
		NETqueueInsertRaw(from, bytes.data(), bytes.size());
		auto r = NETbeginDecodeSecured(from, NET_QUICK_CHAT_MSG);
		uint32_t value = 0;
		bool ok = false;
		if (r)
		{
			NETuint32_t(*r, value);
			// The value counts only if the whole decode succeeds; otherwise the caller gets
			// nullopt, not the 0 it started from.
			ok = NETendDecode(*r);
		}
		NETpopCurrentMessage(from); // the caller drops the message, read or refused
		return ok ? std::optional<uint32_t>(value) : std::nullopt;
	}

	EcKey zero = EcKey::generate();
	EcKey one = EcKey::generate();
};
} // namespace

TEST_F(SecuredMessages, RoundTripInsideTheEnvelope)
{
	const std::vector<uint8_t> wire = sealFromZeroToOne(123456);
	ASSERT_GT(wire.size(), 3u);
	EXPECT_EQ(wire[0], NET_SECURED_NET_MESSAGE);
	// The fixed part is 40 bytes and the padding comes in blocks of 64, so a payload of 64 + 40 =
	// 104 leaves 40.
	EXPECT_EQ(((wire[1] << 8) | wire[2]) % 64, 40 % 64) << "nonce, padded blocks and tag";
	EXPECT_EQ(receiveAsOne(wire), std::optional<uint32_t>(123456));
	// The next message from the same sender is accepted too.
	const std::vector<uint8_t> next = sealFromZeroToOne(7);
	EXPECT_EQ(receiveAsOne(next), std::optional<uint32_t>(7));
}

TEST_F(SecuredMessages, ReplayedTamperedAndForgedMessagesAreRefused)
{
	LogCapture log;
	const std::vector<uint8_t> wire = sealFromZeroToOne(1);
	ASSERT_EQ(receiveAsOne(wire), std::optional<uint32_t>(1));
	EXPECT_EQ(receiveAsOne(wire), std::nullopt) << "replayed";
	EXPECT_TRUE(log.contains("replayed"));

	// Offset 3 is the first byte after the frame header, 30 lies further inside and the last one
	// ends the envelope. The header stays intact, so the frame still reaches the decoder.
	for (size_t at : {size_t(3), size_t(30), wire.size() - 1})
	{
		std::vector<uint8_t> tampered = sealFromZeroToOne(2);
		tampered[at] ^= 0x01;
		EXPECT_EQ(receiveAsOne(tampered), std::nullopt) << "byte " << at;
	}

	// Sealed with keys of an identity player 1 never agreed keys with.
	realSelectedPlayer = 0;
	const EcKey stranger = EcKey::generate();
	// Only the sender's slot changes. Player 1 still holds the keys agreed with zero, so this
	// message cannot be opened with them.
	NETsetSessionKeys(1, std::make_unique<SessionKeys>(stranger, 0, one, 1));
	auto w = NETbeginEncodeSecured(NETnetQueue(1), NET_QUICK_CHAT_MSG);
	ASSERT_TRUE(w);
	NETuint32_t(*w, 3u);
	ASSERT_TRUE(NETend(*w));
	NetQueue *send = NETsendQueue(NETnetQueue(1));
	const std::vector<uint8_t> forged(send->getMessageForNet().rawData().begin(),
	                                  send->getMessageForNet().rawData().end());
	send->popMessageForNet();
	EXPECT_EQ(receiveAsOne(forged), std::nullopt);

	// A cut envelope.
	NETsetSessionKeys(1, std::make_unique<SessionKeys>(zero, 0, one, 1));
	std::vector<uint8_t> cut = sealFromZeroToOne(4);
	// The length is rewritten to match the 20 bytes left. With the old length the queue would wait
	// for the rest and the decoder would not see the cut envelope.
	cut.resize(3 + 20);
	cut[1] = 0;
	cut[2] = 20;
	EXPECT_EQ(receiveAsOne(cut), std::nullopt);
	EXPECT_FALSE(NETqueueHasMessage(NETnetQueue(0)));
}

TEST_F(SecuredMessages, EveryRefusalLeavesTheMessageForTheCallerToDrop)
{
	LogCapture log;
	const std::vector<uint8_t> good = sealFromZeroToOne(1);
	const std::vector<uint8_t> replay = good;
	std::vector<uint8_t> tampered = sealFromZeroToOne(2);
	tampered[30] ^= 0x01;
	const std::vector<uint8_t> kick = sealFromZeroToOne(3, NET_KICK);
	const std::vector<uint8_t> team = sealFromZeroToOne(4, NET_TEAM_STRATEGY);
	const std::vector<uint8_t> fresh = sealFromZeroToOne(5);
	const std::vector<uint8_t> plain = {NET_QUICK_CHAT_MSG, 0, 1, 5};
	// A ping follows each refused message as a marker: seeing it too early means the refusal
	// dropped the message, and missing it after one pop means too much was dropped.
	const std::vector<uint8_t> sentinel = {NET_PING, 0, 0};
	// Reading the good message first makes its copy a real replay, and also sets player 1's keys,
	// without which the first cases would be refused for lack of a key.
	ASSERT_EQ(receiveAsOne(good), std::optional<uint32_t>(1));

	const struct
	{
		const char *what;
		// A reference, so the vectors above must outlive the table.
		const std::vector<uint8_t> &bytes;
		uint8_t expected;
		uint32_t self;
		bool dropKeys;
	} cases[] = {
	    {"replayed", replay, NET_QUICK_CHAT_MSG, 1, false},
	    {"cannot be decrypted", tampered, NET_QUICK_CHAT_MSG, 1, false},
	    {"type not expected to be secured", kick, NET_QUICK_CHAT_MSG, 1, false},
	    {"not the expected type", team, NET_QUICK_CHAT_MSG, 1, false},
	    {"sent by ourselves", fresh, NET_QUICK_CHAT_MSG, 0, false},
	    {"no session key", fresh, NET_QUICK_CHAT_MSG, 1, true},
	    {"not sent secured", plain, NET_QUICK_CHAT_MSG, 1, false},
	};
	for (const auto &c : cases)
	{
		const NETQUEUE from = NETnetQueue(0);
		// The previous case leaves its ping behind, so the queue is made anew to put the refused
		// message at the front.
		NETcreateQueue(from);
		NETqueueInsertRaw(from, c.bytes.data(), c.bytes.size());
		NETqueueInsertRaw(from, sentinel.data(), sentinel.size());
		if (c.dropKeys)
		{
			NETclearSessionKeys(0);
		}
		realSelectedPlayer = c.self;
		EXPECT_FALSE(NETbeginDecodeSecured(from, c.expected)) << c.what;
		ASSERT_TRUE(NETqueueHasMessage(from)) << c.what;
		EXPECT_NE(NETqueueCurrentMessage(from).type(), NET_PING) << c.what << ": refused message already dropped";
		NETpopCurrentMessage(from);
		ASSERT_TRUE(NETqueueHasMessage(from)) << c.what;
		EXPECT_EQ(NETqueueCurrentMessage(from).type(), NET_PING) << c.what << ": one pop drops exactly it";
		if (c.dropKeys)
		{
			// The keys are put back so that the case after this one is not refused for lack of
			// them.
			NETsetSessionKeys(0, std::make_unique<SessionKeys>(one, 1, zero, 0));
		}
	}
}

TEST_F(SecuredMessages, EncodeRefusals)
{
	LogCapture log;
	realSelectedPlayer = 0;
	NETsetSessionKeys(1, std::make_unique<SessionKeys>(zero, 0, one, 1));
	EXPECT_FALSE(NETbeginEncodeSecured(NETnetQueue(1), 76));
	EXPECT_FALSE(NETbeginEncodeSecured(NETnetQueue(0), NET_QUICK_CHAT_MSG));
	EXPECT_TRUE(log.contains("Secured messages are for other players, not ourselves."));
	EXPECT_FALSE(NETbeginEncodeSecured(NETnetQueue(40), NET_QUICK_CHAT_MSG));
	EXPECT_TRUE(log.contains("Invalid recipient (queue.index == 40)"));
	// Only player 1 was given keys, so a valid player without them is refused here, unlike index
	// 40, which is no valid recipient.
	EXPECT_FALSE(NETbeginEncodeSecured(NETnetQueue(2), NET_QUICK_CHAT_MSG));
	EXPECT_TRUE(log.contains("Lacking session key for recipient: 2"));
	// An unexpected type is only logged on the sending side and still gets a writer; it is the
	// receiver that refuses it.
	EXPECT_TRUE(NETbeginEncodeSecured(NETnetQueue(1), NET_KICK).has_value());
	EXPECT_TRUE(log.contains("Message type is not expected to be secured, and will be ignored on receipt"));
}

TEST_F(SecuredMessages, PlainOrUnexpectedTypesAreNotAcceptedAsSecured)
{
	LogCapture log;
	// A plain quick-chat message read as secured.
	realSelectedPlayer = 1;
	const std::vector<uint8_t> plain = {NET_QUICK_CHAT_MSG, 0, 1, 5};
	// No keys are set yet, so this refusal comes from the message being plain and not from a
	// failed decryption.
	NETqueueInsertRaw(NETnetQueue(0), plain.data(), plain.size());
	EXPECT_FALSE(NETbeginDecodeSecured(NETnetQueue(0), NET_QUICK_CHAT_MSG));
	EXPECT_TRUE(log.contains("Message was not sent secured (type: NET_QUICK_CHAT_MSG)"));
	// Without this pop the plain message would stay in front, and receiveAsOne below would read
	// and drop it in place of the kick.
	NETpopCurrentMessage(NETnetQueue(0));

	// A secured kick is sealed (after the assertion) but ignored on receipt.
	const std::vector<uint8_t> kick = sealFromZeroToOne(1, NET_KICK);
	EXPECT_EQ(receiveAsOne(kick), std::nullopt);
	EXPECT_FALSE(NETqueueHasMessage(NETnetQueue(0)));
}
