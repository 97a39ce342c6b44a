// Identity keys against RFC 8032's Ed25519 vectors, session encryption round trips and tampering,
// and the Base64 helpers.
#include "lib/framework/crc.h"
#include "lib/framework/crypto.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <stdexcept>
#include <string>

namespace
{
// sodium_init gives 0 on the first success, 1 when already initialised and -1 on failure. Being a
// namespace constant, this runs before the tests do.
const bool sodiumReady = sodium_init() >= 0;

std::vector<uint8_t> hex(const std::string &h)
{
	// Handled apart because data() of an empty vector may be null; the first vector has an empty
	// message.
	if (h.empty())
		return {};
	std::vector<uint8_t> out(h.size() / 2);
	size_t len = 0;
	// len receives the number of bytes decoded, and the resize below trims the vector to it.
	sodium_hex2bin(out.data(), out.size(), h.data(), h.size(), nullptr, &len, nullptr);
	out.resize(len);
	return out;
}

std::vector<uint8_t> bytes(const std::string &s)
{
	return std::vector<uint8_t>(s.begin(), s.end());
}

// Two identities with matching session keys, one set for each end. Members are initialised in
// declaration order, so a and b must stay above the keys built from them.
struct Peers
{
	EcKey a = EcKey::generate();
	EcKey b = EcKey::generate();
	// Each end passes its own key and slot first and the other's second, so the two lines mirror
	// each other.
	SessionKeys aKeys{a, 0, b, 1};
	SessionKeys bKeys{b, 1, a, 0};
};
} // namespace

TEST(EcKey, Rfc8032Vectors)
{
	ASSERT_TRUE(sodiumReady);
	struct Vector
	{
		// All four are hex text, and the message may be empty.
		const char *secret, *pub, *message, *signature;
	};
	const Vector vectors[] = {
	    {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
	     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
	     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bb"
	     "e24"
	     "655141438e7a100b"},
	    {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
	     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
	     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302"
	     "aee"
	     "b00d291612bb0c00"},
	    {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
	     "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
	     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed"
	     "28d"
	     "c027beceea1ec40a"},
	};
	for (const Vector &v : vectors)
	{
		// The 64-byte secret key is the seed followed by the public key.
		std::vector<uint8_t> secret = hex(v.secret);
		const std::vector<uint8_t> pub = hex(v.pub);
		secret.insert(secret.end(), pub.begin(), pub.end());
		const std::vector<uint8_t> message = hex(v.message);

		EcKey key;
		ASSERT_TRUE(key.fromBytes(secret, EcKey::Private));
		EXPECT_EQ(key.toBytes(EcKey::Public), pub);
		// Ed25519 signatures are deterministic, so the result can be compared byte for byte with
		// the published one.
		const EcKey::Sig sig = key.sign(message.data(), message.size());
		EXPECT_EQ(sig, hex(v.signature)) << v.pub;

		EcKey publicOnly;
		ASSERT_TRUE(publicOnly.fromBytes(pub, EcKey::Public));
		EXPECT_FALSE(publicOnly.hasPrivate());
		EXPECT_TRUE(publicOnly.verify(sig, message.data(), message.size()));
		EcKey::Sig forged = sig;
		// A single flipped bit must fail verification; the next check cuts the signature to 63
		// bytes instead.
		forged[10] ^= 1;
		EXPECT_FALSE(publicOnly.verify(forged, message.data(), message.size()));
		EXPECT_FALSE(publicOnly.verify(EcKey::Sig(sig.begin(), sig.end() - 1), message.data(), message.size()));
		// Without the private half, signing and exporting it answer with empty vectors.
		EXPECT_TRUE(publicOnly.sign(message.data(), message.size()).empty());
		EXPECT_TRUE(publicOnly.toBytes(EcKey::Private).empty());
	}
}

TEST(EcKey, RejectedBytesLeaveTheKeyEmpty)
{
	const EcKey good = EcKey::generate();
	const EcKey::Key pub = good.toBytes(EcKey::Public);
	// The encoding stores y with its lowest byte first, so setting byte 0 gives y = 2. The length
	// is still the right 32, which leaves the point itself as the reason for refusal.
	std::vector<uint8_t> notAPoint(32, 0);
	notAPoint[0] = 2; // y = 2 is not on the curve
	struct Case
	{
		std::vector<uint8_t> bytes;
		EcKey::Privacy privacy;
	};
	// Public keys of 31 and 33 bytes, a point off the curve, a private key of 63 bytes, and good
	// public bytes with a privacy value of 7.
	const Case cases[] = {{std::vector<uint8_t>(pub.begin(), pub.end() - 1), EcKey::Public},
	                      {[&]
	                       {
		                       auto b = pub;
		                       b.push_back(0);
		                       return b;
	                       }(),
	                       EcKey::Public},
	                      {notAPoint, EcKey::Public},
	                      {std::vector<uint8_t>(63, 1), EcKey::Private},
	                      {pub, EcKey::Privacy(7)}};
	for (const Case &c : cases)
	{
		// Starting from a usable key shows that a failed fromBytes empties the handle and does not
		// keep the old key.
		EcKey key = good;
		EXPECT_FALSE(key.fromBytes(c.bytes, c.privacy));
		EXPECT_TRUE(key.empty());
	}
	EXPECT_FALSE(good.empty()); // copies share data but not the handle
}

TEST(EcKey, HashStrings)
{
	const EcKey key = EcKey::generate();
	// Length 0 asks for the whole string, 64 hex digits for the 32 bytes of SHA-256; another
	// length gives that many leading digits.
	const std::string full = key.publicHashString(0);
	ASSERT_EQ(full.size(), 64u);
	EXPECT_EQ(key.publicHashString(8), full.substr(0, 8));
	const EcKey::Key pub = key.toBytes(EcKey::Public);
	// The hash covers the 32 raw key bytes, not their hex text.
	EXPECT_EQ(full, sha256Sum(pub.data(), pub.size()).toString());
	EXPECT_EQ(key.publicKeyHexString(0).size(), 64u);
	EcKey none;
	EXPECT_EQ(none.publicHashString(0), "");
	EXPECT_EQ(none.publicKeyHexString(0), "");
	// The signature has the proper 64 bytes, so the empty key is what makes this fail.
	EXPECT_FALSE(none.verify(EcKey::Sig(64), "x", 1));
}

TEST(SessionKeys, RoundTripsAtEveryPaddingBoundary)
{
	Peers p;
	// A wire message is 24 bytes of nonce, the text padded to a multiple of 64, and a 16-byte tag.
	// Padding adds at least one byte: 63 bytes fill one block, 24 + 64 + 16 = 104, while 64 bytes
	// need a second, 24 + 128 + 16 = 168.
	for (const auto &[length, wireSize] : {std::pair<size_t, size_t>{0, 104}, {63, 104}, {64, 168}, {100, 168}})
	{
		const std::vector<uint8_t> plain = genSecRandomByteVector(length);
		const std::vector<uint8_t> wire = p.aKeys.encryptMessageForOther(plain.data(), plain.size());
		EXPECT_EQ(wire.size(), wireSize) << length;
		std::vector<uint8_t> out;
		ASSERT_TRUE(p.bKeys.decryptMessageFromOther(wire.data(), wire.size(), out)) << length;
		// Compared before the next call, which is handed the same output vector.
		EXPECT_EQ(out, plain);
		// The sender's own keys cannot read it.
		EXPECT_FALSE(p.aKeys.decryptMessageFromOther(wire.data(), wire.size(), out));
	}
	// And the other direction.
	const auto wire = p.bKeys.encryptMessageForOther("hello", 5);
	std::vector<uint8_t> out;
	ASSERT_TRUE(p.aKeys.decryptMessageFromOther(wire.data(), wire.size(), out));
	EXPECT_EQ(out, bytes("hello"));
}

TEST(SessionKeys, TamperedTruncatedAndForgedMessagesAreRefused)
{
	Peers p;
	const std::string text = "move unit 42 to 10,20";
	// The 21 characters pad to one block, so the wire has 104 bytes: the nonce at 0 to 23,
	// ciphertext at 24 to 87 and the tag at 88 to 103. The offsets below hit both ends of the
	// nonce and of the tag.
	const std::vector<uint8_t> wire = p.aKeys.encryptMessageForOther(text.data(), text.size());
	std::vector<uint8_t> out;
	// Nonce, ciphertext and tag bytes.
	for (size_t at : {size_t(0), size_t(23), size_t(24), size_t(60), wire.size() - 16, wire.size() - 1})
	{
		std::vector<uint8_t> bad = wire;
		bad[at] ^= 0x40;
		EXPECT_FALSE(p.bKeys.decryptMessageFromOther(bad.data(), bad.size(), out)) << at;
	}
	// 40 bytes are a nonce and a tag with no block between them, and 39 is one short of that; both
	// are refused, as is a message missing its last byte.
	for (size_t len : {size_t(0), size_t(24), size_t(39), size_t(40), wire.size() - 1})
	{
		EXPECT_FALSE(p.bKeys.decryptMessageFromOther(wire.data(), len, out)) << len;
	}
	// Rejected on length before anything is read.
	EXPECT_FALSE(p.bKeys.decryptMessageFromOther(wire.data(), 0xFFFFFFFFu, out));
	// A well-formed message from a third party under its own keys.
	const EcKey mallory = EcKey::generate();
	// The forger encrypts correctly for b and claims slot 0, but b's session was made with a's
	// key, so the message does not open.
	SessionKeys forger(mallory, 0, p.b, 1);
	const auto forged = forger.encryptMessageForOther(text.data(), text.size());
	EXPECT_FALSE(p.bKeys.decryptMessageFromOther(forged.data(), forged.size(), out));
}

TEST(SessionKeys, RolesAndInvalidKeys)
{
	// The same identity on two slots: the lower index is the client, so the keys still pair up.
	const EcKey same = EcKey::generate();
	SessionKeys low(same, 1, same, 2);
	SessionKeys high(same, 2, same, 1);
	const auto wire = low.encryptMessageForOther("x", 1);
	std::vector<uint8_t> out;
	EXPECT_TRUE(high.decryptMessageFromOther(wire.data(), wire.size(), out));

	EcKey publicOnly;
	ASSERT_TRUE(publicOnly.fromBytes(same.toBytes(EcKey::Public), EcKey::Public));
	// Runs f and gives the text of its invalid_argument. Other exception types pass through and
	// fail the test, and "no exception" equals none of the expected texts.
	auto message = [](auto f)
	{
		try
		{
			f();
		}
		catch (const std::invalid_argument &e)
		{
			return std::string(e.what());
		}
		return std::string("no exception");
	};
	// Our own side needs the private half, so a public-only key is refused with the same words as
	// an empty one.
	EXPECT_EQ(message([&] { SessionKeys(publicOnly, 0, same, 1); }), "Invalid \"me\" key");
	EXPECT_EQ(message([&] { SessionKeys(EcKey(), 0, same, 1); }), "Invalid \"me\" key");
	EXPECT_EQ(message([&] { SessionKeys(same, 0, EcKey(), 1); }), "Invalid \"other\" public key");
}

TEST(Base64, EncodeAndLenientDecode)
{
	struct Case
	{
		const char *plain, *encoded;
	};
	for (const Case &c : {Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"}, Case{"", ""}})
	{
		EXPECT_EQ(base64Encode(bytes(c.plain)), c.encoded);
		EXPECT_EQ(base64Decode(c.encoded), bytes(c.plain));
	}
	// Decoding works on whole groups of four: a fifth character adds nothing, and three characters
	// alone give nothing.
	EXPECT_EQ(base64Decode("Zm9v!"), bytes("foo"));
	EXPECT_TRUE(base64Decode("Zm9").empty());
	// Characters outside the alphabet count as zero bits, so the group still yields its three
	// bytes.
	EXPECT_EQ(base64Decode("****"), std::vector<uint8_t>(3, 0));
	// Every started group of 3 bytes takes 4 characters: 32 bytes make 11 groups, 44 characters,
	// and 64 bytes make 22 groups, 88 characters. The last group of the 64 holds one byte, hence
	// the two padding signs.
	EXPECT_EQ(base64Encode(std::vector<uint8_t>(32, 0xFF)).size(), 44u);
	const std::string sig = base64Encode(std::vector<uint8_t>(64, 0xFF));
	EXPECT_EQ(sig.size(), 88u);
	EXPECT_EQ(sig.substr(86), "==");
	// Only the two special characters are swapped; the padding stays in both directions.
	EXPECT_EQ(base64ToUrlSafe("a+b/c=="), "a-b_c==");
	EXPECT_EQ(base64FromUrlSafe("a-b_c=="), "a+b/c==");
}

TEST(SecureRandom, FillsAndRefusesNull)
{
	std::vector<uint8_t> a(32, 0), b(32, 0);
	genSecRandomBytes(a.data(), a.size());
	genSecRandomBytes(b.data(), b.size());
	// Both buffers began as zeros, so this also fails if nothing was written. Two random draws of
	// 32 bytes being equal is out of practical reach.
	EXPECT_NE(a, b);
	// Null must simply be ignored; returning from the call is the whole check.
	genSecRandomBytes(nullptr, 16);
	EXPECT_EQ(genSecRandomByteVector(17).size(), 17u);
}
