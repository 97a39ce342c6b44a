// Nothing here may read outside the bytes given; the only exceptions are the documented refusals. A document that
// parses goes on to both consumers (a fuzzer cannot sign, so they are handed whatever parsed, as a verified one).
#include "fuzzsetup.h"

#include "lib/framework/signedjson.h"
#include "lib/online/updatefetch.h"
#include "src/services/updatemanager.h"

#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const bool ready = (fuzzQuietLog(), sodium_init() >= 0);
	if (!ready)
		return 0;
	const std::string bytes(reinterpret_cast<const char *>(data), size);
	std::string text;
	try
	{
		// The signed text, or nothing: an unverified document is never handed on.
		if (!EmbeddedJSONSignature::verifySignedJson(bytes.c_str(), bytes.size(), updateDocumentPublicKey(), text) &&
		    !text.empty())
			__builtin_trap();
	}
	catch (const std::runtime_error &)
	{
	}
	nlohmann::json document;
	try
	{
		parseJSONObject(document, bytes);
	}
	catch (const std::runtime_error &)
	{
		return 0;
	}
	const bool notExpired = isValidExpiry(document);
	(void)VxUpdateManager::processUpdateJSONFile(document, true, notExpired);
	(void)VxCompatCheckManager::processCompatCheckJSONFile(document, true, notExpired);
	return 0;
}
