// Every primitive is libsodium's; this file fixes sizes, order and checks.
#include "lib/framework/crypto.h"

#include "lib/framework/crc.h"
#include "lib/framework/debug.h"

#include <limits>
#include <stdexcept>

#include <sodium.h>

namespace
{
// Part of the message format: both peers must pad and unpad with the same block size.
constexpr size_t PaddingBlock = 64;
constexpr size_t NonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t TagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

// A key that can only verify has an empty privateKey; publicKey is filled whenever an EcKey holds
// one of these.
struct EC_KEY : public OpaqueKeyData
{
	std::vector<uint8_t> privateKey; // empty or crypto_sign_ed25519_SECRETKEYBYTES
	std::vector<uint8_t> publicKey;  // crypto_sign_ed25519_PUBLICKEYBYTES
};

// The cast holds because fromBytes and generate, which fill vKey, both store an EC_KEY. A null
// pointer stays null.
const EC_KEY *keyData(const std::shared_ptr<const OpaqueKeyData> &p)
{
	return static_cast<const EC_KEY *>(p.get());
}

// length counts hexadecimal digits, not bytes; 0 or anything beyond the full text keeps all of it.
std::string toHex(const uint8_t *bytes, size_t n, size_t length)
{
	static const char digits[] = "0123456789abcdef";
	std::string out;
	out.reserve(n * 2);
	for (size_t i = 0; i < n; ++i)
	{
		out += digits[bytes[i] >> 4];
		out += digits[bytes[i] & 0xF];
	}
	if (length != 0 && length < out.size())
	{
		out.resize(length);
	}
	return out;
}
} // namespace

void EcKey::clear()
{
	vKey.reset();
}

bool EcKey::empty() const
{
	return vKey == nullptr;
}

bool EcKey::hasPrivate() const
{
	return vKey != nullptr && !keyData(vKey)->privateKey.empty();
}

// Makes a detached signature, so the message itself is not included. An empty result means that
// there was no private key or that signing failed.
EcKey::Sig EcKey::sign(const void *data, size_t dataLen) const
{
	if (!hasPrivate())
	{
		debug(LOG_ERROR, "No key");
		return {};
	}
	Sig sig(crypto_sign_ed25519_BYTES);
	unsigned long long sigLen = 0;
	if (crypto_sign_ed25519_detached(sig.data(), &sigLen, static_cast<const unsigned char *>(data), dataLen,
	                                 keyData(vKey)->privateKey.data()) != 0)
	{
		debug(LOG_ERROR, "Creating a signature failed");
		return {};
	}
	sig.resize(sigLen);
	return sig;
}

bool EcKey::verify(const Sig &signature, const void *data, size_t dataLen) const
{
	if (vKey == nullptr || keyData(vKey)->publicKey.empty())
	{
		debug(LOG_ERROR, "No key");
		return false;
	}
	// libsodium gets only a pointer and reads a fixed 64 bytes, so the length has to be checked
	// before the call.
	if (signature.size() != crypto_sign_ed25519_BYTES)
	{
		debug(LOG_INFO, "Signature is the wrong size (received: %zu, expecting: %zu)", signature.size(),
		      size_t(crypto_sign_ed25519_BYTES));
		return false;
	}
	return crypto_sign_ed25519_verify_detached(signature.data(), static_cast<const unsigned char *>(data), dataLen,
	                                           keyData(vKey)->publicKey.data()) == 0;
}

// Returns a copy of the key bytes. A caller asking for the private key owns that copy and has to
// wipe it, as the SessionKeys constructor does.
EcKey::Key EcKey::toBytes(Privacy privacy) const
{
	if (vKey == nullptr)
	{
		debug(LOG_VX, "No key");
		return {};
	}
	switch (privacy)
	{
	case Public:
		return keyData(vKey)->publicKey;
	case Private:
		if (keyData(vKey)->privateKey.size() != crypto_sign_ed25519_SECRETKEYBYTES)
		{
			debug(LOG_ERROR, "Failed to create external representation of private key");
			return {};
		}
		return keyData(vKey)->privateKey;
	}
	debug(LOG_FATAL, "Unsupported privacy level");
	return {};
}

bool EcKey::fromBytes(const Key &key, Privacy privacy)
{
	// Clearing first means that a failed call leaves the key empty and does not keep the previous
	// identity.
	clear();
	auto data = std::make_shared<EC_KEY>();
	switch (privacy)
	{
	case Public:
		// The size test comes first because the point check reads 32 bytes whatever the vector
		// holds.
		if (key.size() != crypto_sign_ed25519_PUBLICKEYBYTES || crypto_core_ed25519_is_valid_point(key.data()) != 1)
		{
			debug(LOG_ERROR, "Invalid public key");
			return false;
		}
		data->publicKey = key;
		break;
	case Private:
	{
		if (key.size() != crypto_sign_ed25519_SECRETKEYBYTES)
		{
			debug(LOG_ERROR, "Invalid private key length");
			return false;
		}
		// The public key is taken out of the secret key, so the caller passes a single block of
		// bytes and hasPrivate() implies a usable publicKey.
		std::vector<uint8_t> pk(crypto_sign_ed25519_PUBLICKEYBYTES);
		if (crypto_sign_ed25519_sk_to_pk(pk.data(), key.data()) != 0)
		{
			debug(LOG_ERROR, "Invalid private key");
			return false;
		}
		if (crypto_core_ed25519_is_valid_point(pk.data()) != 1)
		{
			debug(LOG_ERROR, "Invalid keypair");
			return false;
		}
		data->privateKey = key;
		data->publicKey = std::move(pk);
		break;
	}
	default:
		debug(LOG_FATAL, "Unsupported privacy level");
		return false;
	}
	// Points to new data and leaves the old data alone, so copies of this EcKey made earlier keep
	// their key.
	vKey = std::move(data);
	return true;
}

EcKey EcKey::generate()
{
	auto data = std::make_shared<EC_KEY>();
	data->publicKey.resize(crypto_sign_ed25519_PUBLICKEYBYTES);
	data->privateKey.resize(crypto_sign_ed25519_SECRETKEYBYTES);
	// Stays empty unless the key pair was made, so callers detect failure with empty().
	EcKey key;
	if (crypto_sign_ed25519_keypair(data->publicKey.data(), data->privateKey.data()) != 0)
	{
		debug(LOG_ERROR, "Failed to generate key pair");
		return key;
	}
	key.vKey = std::move(data);
	return key;
}

std::string EcKey::publicHashString(size_t length) const
{
	const Key bytes = toBytes(Public);
	// Without a key the result is an empty string, not the digest of no bytes.
	if (bytes.empty())
	{
		return {};
	}
	std::string hex = sha256Sum(bytes.data(), bytes.size()).toString();
	if (length != 0 && length < hex.size())
	{
		hex.resize(length);
	}
	return hex;
}

std::string EcKey::publicKeyHexString(size_t length) const
{
	const Key bytes = toBytes(Public);
	return bytes.empty() ? std::string() : toHex(bytes.data(), bytes.size(), length);
}

// Both peers run this with me and other swapped and must end up with mirrored keys: crypto_kx
// makes the client's receive key equal to the server's send key, and the reverse.
SessionKeys::SessionKeys(const EcKey &me, uint32_t myIndex, const EcKey &other, uint32_t otherIndex)
{
	if (!me.hasPrivate())
	{
		throw std::invalid_argument("Invalid \"me\" key");
	}
	if (other.empty())
	{
		throw std::invalid_argument("Invalid \"other\" public key");
	}
	const std::string myHex = me.publicKeyHexString();
	const std::string otherHex = other.publicKeyHexString();
	// The roles must come out opposite on the two sides without any exchange. The side with the
	// smaller hexadecimal key is the client; if both use the same key, the smaller index is, so
	// the indices must then differ.
	const bool isClient = (myHex == otherHex) ? myIndex < otherIndex : myHex < otherHex;

	unsigned char myCurvePk[crypto_kx_PUBLICKEYBYTES];
	unsigned char myCurveSk[crypto_kx_SECRETKEYBYTES];
	unsigned char otherCurvePk[crypto_kx_PUBLICKEYBYTES];
	const EcKey::Key myPublic = me.toBytes(EcKey::Public);
	// Identities are Ed25519 signing keys, while crypto_kx works on X25519 keys, so all three are
	// converted first.
	if (crypto_sign_ed25519_pk_to_curve25519(myCurvePk, myPublic.data()) != 0)
	{
		throw std::invalid_argument("Invalid public key");
	}
	EcKey::Key mySecret = me.toBytes(EcKey::Private);
	const int skResult = crypto_sign_ed25519_sk_to_curve25519(myCurveSk, mySecret.data());
	// The copy is wiped before the result is looked at, so the failure path does not leave it in
	// memory either.
	sodium_memzero(mySecret.data(), mySecret.size());
	mySecret.clear();
	if (skResult != 0)
	{
		sodium_memzero(myCurveSk, sizeof(myCurveSk));
		throw std::invalid_argument("Invalid private key");
	}
	const EcKey::Key otherPublic = other.toBytes(EcKey::Public);
	if (otherPublic.size() != crypto_sign_ed25519_PUBLICKEYBYTES ||
	    crypto_sign_ed25519_pk_to_curve25519(otherCurvePk, otherPublic.data()) != 0)
	{
		sodium_memzero(myCurveSk, sizeof(myCurveSk));
		throw std::invalid_argument("Invalid \"other\" public key");
	}

	receiveKey.resize(crypto_kx_SESSIONKEYBYTES);
	sendKey.resize(crypto_kx_SESSIONKEYBYTES);
	const int kx =
	    isClient ? crypto_kx_client_session_keys(receiveKey.data(), sendKey.data(), myCurvePk, myCurveSk, otherCurvePk)
	             : crypto_kx_server_session_keys(receiveKey.data(), sendKey.data(), myCurvePk, myCurveSk, otherCurvePk);
	// Wiped before kx is tested, so the throw below does not skip it.
	sodium_memzero(myCurveSk, sizeof(myCurveSk));
	if (kx != 0)
	{
		throw std::invalid_argument("Invalid \"other\" public key");
	}
}

std::vector<uint8_t> SessionKeys::encryptMessageForOther(const void *data, size_t dataLen)
{
	if (dataLen >= size_t(std::numeric_limits<uint32_t>::max()) + 1)
	{
		debug(LOG_ERROR,
		      "Attempting to encrypt message of data length (%zu) exceeding std::numeric_limits<uint32_t>::max()",
		      dataLen);
		return {};
	}
	// At least one byte of padding is always added, since the receiver must find a marker to
	// remove: 0 and 63 bytes become 64, and 64 become 128.
	const size_t padded = (dataLen / PaddingBlock) * PaddingBlock + PaddingBlock;
	paddingBuffer.clear();
	paddingBuffer.insert(paddingBuffer.end(), static_cast<const uint8_t *>(data),
	                     static_cast<const uint8_t *>(data) + dataLen);
	paddingBuffer.resize(padded, 0);
	size_t paddedLen = 0;
	// Writes the marker byte 0x80 and then zeros, which sodium_unpad later searches for from the
	// end.
	if (sodium_pad(&paddedLen, paddingBuffer.data(), dataLen, PaddingBlock, paddingBuffer.size()) != 0)
	{
		ASSERT(false, "Not large enough output buffer for padding");
		return {};
	}
	ASSERT_OR_RETURN({}, paddedLen >= dataLen, "Should not be smaller?");

	// The nonce travels in clear in front of the ciphertext, and the tag follows it. A message of
	// up to 63 bytes gives 24 + 64 + 16 = 104 bytes.
	std::vector<uint8_t> out(NonceBytes + paddedLen + TagBytes);
	// A nonce must not repeat under one key. XChaCha20's 24 bytes are long enough to draw at
	// random, so the peers need no shared counter.
	randombytes_buf(out.data(), NonceBytes);
	unsigned long long cipherLen = 0;
	if (crypto_aead_xchacha20poly1305_ietf_encrypt(out.data() + NonceBytes, &cipherLen, paddingBuffer.data(), paddedLen,
	                                               nullptr, 0, nullptr, out.data(), sendKey.data()) != 0)
	{
		debug(LOG_INFO, "Encryption failed?");
		return {};
	}
	out.resize(NonceBytes + cipherLen);
	return out;
}

// output is overwritten even when the call fails, so use it only after a true result.
bool SessionKeys::decryptMessageFromOther(const void *data, size_t dataLen, std::vector<uint8_t> &output) const
{
	// The shortest length accepted is 24 + 16 = 40 bytes. The test against NonceBytes comes before
	// the subtraction, which would otherwise wrap.
	ASSERT_OR_RETURN(
	    false, data != nullptr && dataLen > NonceBytes && dataLen < 0xFFFFFFFFu && dataLen - NonceBytes >= TagBytes,
	    "Invalid dataLen");
	const unsigned char *bytes = static_cast<const unsigned char *>(data);
	// Larger than the plaintext by the tag; the final resize cuts both the tag's space and the
	// padding.
	output.resize(dataLen - NonceBytes);
	unsigned long long plainLen = 0;
	if (crypto_aead_xchacha20poly1305_ietf_decrypt(output.data(), &plainLen, nullptr, bytes + NonceBytes,
	                                               dataLen - NonceBytes, nullptr, 0, bytes, receiveKey.data()) != 0)
	{
		ASSERT(false, "Invalid encrypted message");
		return false;
	}
	// Runs only once the tag has been verified, so the padding examined is what the sender
	// encrypted.
	size_t unpadded = 0;
	if (sodium_unpad(&unpadded, output.data(), plainLen, PaddingBlock) != 0)
	{
		ASSERT(false, "Incorrect padding");
		return false;
	}
	output.resize(unpadded);
	return true;
}

void genSecRandomBytes(void *buf, size_t size)
{
	ASSERT_OR_RETURN(, buf != nullptr, "Null buffer!!");
	randombytes_buf(buf, size);
}

std::vector<uint8_t> genSecRandomByteVector(size_t size)
{
	std::vector<uint8_t> out(size);
	if (size > 0)
	{
		randombytes_buf(out.data(), size);
	}
	return out;
}

std::string base64Encode(const std::vector<uint8_t> &bytes)
{
	if (bytes.empty())
	{
		return {};
	}
	std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
	sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
	// The encoded length counts the terminator: 3 bytes need 5 characters, of which 4 remain.
	out.resize(out.size() - 1); // the terminating zero
	return out;
}

std::vector<uint8_t> base64Decode(const std::string &text)
{
	// Guarantees at least one group, without which groups - 1 below would wrap.
	if (text.size() < 4)
	{
		return {};
	}
	auto value = [](char c) -> uint32_t
	{
		if (c >= 'A' && c <= 'Z')
		{
			return uint32_t(c - 'A');
		}
		if (c >= 'a' && c <= 'z')
		{
			return uint32_t(c - 'a' + 26);
		}
		if (c >= '0' && c <= '9')
		{
			return uint32_t(c - '0' + 52);
		}
		return c == '+' ? 62 : c == '/' ? 63 : 0;
	};
	// Characters after the last full group of four are ignored: 10 characters decode as 2 groups.
	const size_t groups = text.size() / 4;
	std::vector<uint8_t> out(groups * 3);
	for (size_t g = 0; g < groups; ++g)
	{
		const char *s = text.data() + g * 4;
		// Four 6-bit values form 24 bits. "TWFu" gives 19, 22, 5 and 46, which is 0x4D616E, the
		// bytes of "Man".
		const uint32_t bits = (value(s[0]) << 18) | (value(s[1]) << 12) | (value(s[2]) << 6) | value(s[3]);
		out[g * 3] = uint8_t(bits >> 16);
		out[g * 3 + 1] = uint8_t(bits >> 8);
		out[g * 3 + 2] = uint8_t(bits);
	}
	const char *last = text.data() + (groups - 1) * 4;
	// Tested first because "==" also has '=' in last place: "TQ==" keeps 1 byte of its group,
	// "TWE=" keeps 2.
	if (last[2] == '=')
	{
		out.resize(out.size() - 2);
	}
	else if (last[3] == '=')
	{
		out.resize(out.size() - 1);
	}
	return out;
}

// Swaps only the two characters that differ between the alphabets and keeps any '=' padding, so
// base64FromUrlSafe restores the text exactly.
std::string base64ToUrlSafe(std::string text)
{
	for (char &c : text)
	{
		c = c == '+' ? '-' : c == '/' ? '_' : c;
	}
	return text;
}

std::string base64FromUrlSafe(std::string text)
{
	for (char &c : text)
	{
		c = c == '-' ? '+' : c == '_' ? '/' : c;
	}
	return text;
}
