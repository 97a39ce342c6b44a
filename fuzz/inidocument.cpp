// Parses arbitrary text and writes it back. Writing normalises once (line breaks inside names and
// values become spaces, over-long section names are cut); after that a document must read back
// into exactly what it writes.
#include "lib/framework/inireaderwriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	INIReaderWriter doc(reinterpret_cast<const char *>(data), size);
	const std::string first = doc.dump();
	INIReaderWriter again(first.data(), first.size());
	const std::string second = again.dump();
	INIReaderWriter third(second.data(), second.size());
	if (third.ParseError() != 0 || third.dump() != second)
	{
		std::abort();
	}
	return 0;
}
