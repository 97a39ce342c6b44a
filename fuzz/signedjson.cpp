// Nothing here may read past the bytes given or throw on a well-formed call.
#include "lib/framework/signedjson.h"
#include "lib/framework/crypto.h"

#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
struct Fixture
{
	// Members are initialised in declaration order, so sodium_init() runs before either key is
	// generated, and both keys exist before the session is built from them; keep ok first and keys
	// last.
	Fixture() : ok(sodium_init() >= 0), me(EcKey::generate()), peer(EcKey::generate()), keys(me, 0, peer, 1) {}
	bool ok;
	EcKey me, peer;
	SessionKeys keys;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static Fixture f;
	const std::string text(reinterpret_cast<const char *>(data), size);
	std::string out;
	// Only input starting with a brace reaches the verifier; the decoders below take every input,
	// even an empty one.
	if (size > 0 && data[0] == '{')
	{
		EmbeddedJSONSignature::verifySignedJson(text.data(), text.size(), f.peer.toBytes(EcKey::Public), out);
	}
	base64Decode(text);
	EmbeddedJSONSignature::b64Decode(text);
	std::vector<uint8_t> plain;
	f.keys.decryptMessageFromOther(data, size, plain);
	return 0;
}
