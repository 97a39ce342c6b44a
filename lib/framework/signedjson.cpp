// The signed bytes are "{" followed by everything after the signature member's comma.
#include "lib/framework/signedjson.h"

#include <cstring>
#include <stdexcept>

#include <sodium.h>

namespace
{
// Checks an Ed25519 signature held at the front of a JSON text and hands back the text without it.
// The first member is matched byte for byte, its Base64 value decoded, and the bytes after it
// rebuilt into the object that was signed. Nothing is parsed as JSON here, so spacing and member
// order count.
constexpr char SignaturePrefix[] = "{\"SIGNATURE\":\"";
constexpr size_t SignaturePrefixLen = sizeof(SignaturePrefix) - 1; // 14
} // namespace

std::string EmbeddedJSONSignature::b64Encode(const std::vector<uint8_t> &bytes)
{
	if (bytes.empty())
	{
		return {};
	}
	// The encoded length includes a terminating NUL, which the resize below drops: 3 bytes give 5,
	// then 4 characters.
	std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
	if (sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL) ==
	    nullptr)
	{
		return {};
	}
	out.resize(out.size() - 1);
	return out;
}

std::vector<uint8_t> EmbeddedJSONSignature::b64Decode(const std::string &text)
{
	if (text.empty())
	{
		return {};
	}
	std::vector<uint8_t> out(text.size());
	size_t len = 0;
	// With no ignore set and no end pointer, a space, line break or trailing character fails the
	// whole decode.
	if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
	                      sodium_base64_VARIANT_ORIGINAL) != 0)
	{
		return {};
	}
	out.resize(len);
	return out;
}

bool EmbeddedJSONSignature::verifySignedJson(const char *json, size_t len, const std::vector<uint8_t> &publicKey,
                                             std::string &output)
{
	if (json == nullptr)
	{
		throw std::runtime_error("Input json is null");
	}
	if (len == 0)
	{
		throw std::runtime_error("Input json is empty");
	}
	if (json[0] != '{')
	{
		throw std::runtime_error("Input json is not an object - must start with '{'");
	}
	if (publicKey.size() != crypto_sign_PUBLICKEYBYTES)
	{
		throw std::runtime_error("Invalid length of publicKeyBytes - expecting " +
		                         std::to_string(crypto_sign_PUBLICKEYBYTES) + ", received " +
		                         std::to_string(publicKey.size()));
	}
	// The throws above leave output as it was. json must not point into output, since this clears
	// it before the rest of json is read.
	output.clear();
	// 16 is the 14-byte prefix plus a closing quote and a comma.
	if (len < 16 || std::memcmp(json, SignaturePrefix, SignaturePrefixLen) != 0)
	{
		return false;
	}
	const char *sigStart = json + SignaturePrefixLen;
	const void *quote = std::memchr(sigStart, '"', len - SignaturePrefixLen);
	if (quote == nullptr)
	{
		return false;
	}
	const char *sigEnd = static_cast<const char *>(quote);
	const std::vector<uint8_t> signature = b64Decode(std::string(sigStart, sigEnd));
	const size_t commaPos = static_cast<size_t>(sigEnd - json) + 1;
	// A 64-byte signature takes 88 characters, so its closing quote is at index 102 and the comma
	// at 103. The bound is tested before json[commaPos] is read.
	if (signature.size() != crypto_sign_BYTES || commaPos >= len || json[commaPos] != ',')
	{
		return false;
	}
	// The document reaches the caller only once its signature holds: nobody can act on unchecked bytes by mistake.
	std::string signedPart = "{";
	// For {"SIGNATURE":"...","a":1} this gives {"a":1}; a space after the comma would be part of
	// the signed bytes.
	signedPart.append(json + commaPos + 1, len - commaPos - 1);
	if (crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char *>(signedPart.data()),
	                                signedPart.size(), publicKey.data()) != 0)
	{
		return false;
	}
	output = std::move(signedPart);
	return true;
}

bool EmbeddedJSONSignature::verifySignedJson(const char *json, size_t len, const std::string &base64PublicKey,
                                             std::string &output)
{
	// Text that does not decode becomes an empty key, which the other overload rejects by
	// throwing.
	return verifySignedJson(json, len, b64Decode(base64PublicKey), output);
}
