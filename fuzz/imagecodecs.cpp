// Arbitrary bytes as a PNG and as a JPEG; a picture that decodes must have exactly the pixels its size
// claims, within the decoders' limits, and survive the conversions the renderer applies.
#include "lib/ivis_opengl/png_util.h"
#include "fuzz/fuzzsetup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

void check(const iV_Image &image, uint32_t channels)
{
	if (image.channels() != channels || image.width() == 0 || image.height() == 0 || image.width() > 4096 ||
	    image.height() > 4096 || image.data_size() != size_t{image.width()} * image.height() * channels)
	{
		std::abort();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool initialised = []
	{
		fuzzQuietLog();
		return true;
	}();
	(void)initialised;
	const std::vector<unsigned char> bytes(data, data + size);
	iV_Image png;
	if (iV_decodePNGFromMemory(bytes, png).empty())
	{
		check(png, 4);
		if (png.width() <= 256 && png.height() <= 256)
		{
			png.scale_image_max_size(png.width() / 2 + 1, 0);
			png.convert_to_luma();
		}
	}
	iV_Image jpeg;
	if (iV_decodeJPEGFromMemory(bytes, jpeg).empty())
	{
		check(jpeg, 3);
	}
	return 0;
}
