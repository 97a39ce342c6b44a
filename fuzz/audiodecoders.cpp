// Arbitrary bytes through the audio decoders' input paths: opening, then decoding to the end in stream-sized
// chunks; every chunk must fit the buffer it was asked to fill.
#include "lib/sound/decoder.h"
#include "fuzz/fuzzsetup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
void drain(VXDecoder &decoder)
{
	std::vector<uint8_t> buffer(16384);
	for (int i = 0; i < 256; ++i)
	{
		const auto got = decoder.decode(buffer.data(), buffer.size());
		if (!got || *got == 0)
		{
			return;
		}
		if (*got > buffer.size())
		{
			std::abort();
		}
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const bool ready = []
	{
		fuzzQuietLog();
		return !fuzzScratchFolder("vxaudiofuzz").empty();
	}();
	if (!ready)
	{
		return 0;
	}
	PHYSFS_File *file = PHYSFS_openWrite("input.ogg");
	if (file == nullptr)
	{
		return 0;
	}
	PHYSFS_writeBytes(file, data, size);
	PHYSFS_close(file);
	if (auto vorbis = VXVorbisDecoder::fromFilename("input.ogg"))
	{
		drain(*vorbis);
	}
	for (const bool inMemory : {false, true})
	{
		if (auto opus = VXOpusDecoder::fromFilename("input.ogg", inMemory))
		{
			drain(*opus);
		}
	}
	return 0;
}
