// JSON documents that carry an Ed25519 signature as their first member ({"SIGNATURE":"<base64>",...}),
// checked on the exact bytes of the text against a public key the caller supplies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class EmbeddedJSONSignature
{
public:
	// Strict standard Base64 with padding; empty on any failure.
	static std::string b64Encode(const std::vector<uint8_t> &bytes);
	static std::vector<uint8_t> b64Decode(const std::string &text);

	// True when the signature verifies; only then does `output` get the document without its signature member
	// (it is emptied otherwise, so an unchecked document is never parsed). Throws std::runtime_error on misuse:
	// null or empty text, text that is not an object, a key that is not 32 bytes.
	static bool verifySignedJson(const char *json, size_t len, const std::vector<uint8_t> &publicKey,
	                             std::string &output);
	static bool verifySignedJson(const char *json, size_t len, const std::string &base64PublicKey, std::string &output);
};
