// Nothing here may read outside the bytes given; the only exceptions are the documented refusals.
#include "lib/framework/signedjson.h"
#include "lib/online/updatefetch.h"

#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const bool ready = sodium_init() >= 0;
	if (!ready)
		return 0;
	const std::string bytes(reinterpret_cast<const char *>(data), size);
	std::string text;
	bool signatureValid = false;
	try
	{
		signatureValid =
		    EmbeddedJSONSignature::verifySignedJson(bytes.c_str(), bytes.size(), updateDocumentPublicKey(), text);
	}
	catch (const std::runtime_error &)
	{
		return 0;
	}
	(void)signatureValid;
	nlohmann::json document;
	try
	{
		parseJSONObject(document, text.empty() ? bytes : text);
	}
	catch (const std::runtime_error &)
	{
		return 0;
	}
	(void)isValidExpiry(document);
	return 0;
}
