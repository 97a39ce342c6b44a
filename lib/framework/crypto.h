// Player identities (Ed25519 key pairs), per-peer session keys with authenticated encryption,
// secure random bytes and the Base64 text form of keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OpaqueKeyData
{
public:
	virtual ~OpaqueKeyData() = default;
};

class EcKey
{
public:
	typedef std::vector<uint8_t> Key;
	typedef std::vector<uint8_t> Sig;
	enum Privacy : int
	{
		Public = 0,  // the 32-byte public key
		Private = 1, // the 64-byte secret key (seed followed by the public key)
	};

	EcKey() = default;
	void clear();
	bool empty() const;
	bool hasPrivate() const;
	Sig sign(const void *data, size_t dataLen) const;
	bool verify(const Sig &signature, const void *data, size_t dataLen) const;
	Key toBytes(Privacy privacy) const;
	bool fromBytes(const Key &key, Privacy privacy);
	static EcKey generate();
	// SHA-256 of the public key in hexadecimal; a nonzero length keeps only that many leading digits.
	std::string publicHashString(size_t length = 0) const;
	std::string publicKeyHexString(size_t length = 0) const;

private:
	std::shared_ptr<const OpaqueKeyData> vKey; // immutable once made; copies share it
};

// Keys of one pair of peers: what one side encrypts with its send key the other decrypts.
class SessionKeys
{
public:
	// Throws std::invalid_argument when a key is unusable.
	SessionKeys(const EcKey &me, uint32_t myIndex, const EcKey &other, uint32_t otherIndex);
	// Nonce, ciphertext of the plaintext padded to 64-byte blocks, tag; empty on failure.
	std::vector<uint8_t> encryptMessageForOther(const void *data, size_t dataLen);
	bool decryptMessageFromOther(const void *data, size_t dataLen, std::vector<uint8_t> &output) const;

private:
	std::vector<uint8_t> receiveKey;
	std::vector<uint8_t> sendKey;
	std::vector<uint8_t> paddingBuffer; // work space kept between messages
};

void genSecRandomBytes(void *buf, size_t size);
std::vector<uint8_t> genSecRandomByteVector(size_t size);

std::string base64Encode(const std::vector<uint8_t> &bytes);
// Lenient: no validation; characters outside the alphabet count as 0.
std::vector<uint8_t> base64Decode(const std::string &text);
std::string base64ToUrlSafe(std::string text);
std::string base64FromUrlSafe(std::string text);
