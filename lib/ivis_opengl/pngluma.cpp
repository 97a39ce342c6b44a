// Converts a PNG to a single-channel luma PNG through the virtual file system.
#include "lib/ivis_opengl/pieglue.h"
#include "lib/ivis_opengl/png_util.h"

#include "lib/framework/debug.h"

#include <png.h>

bool iV_LoadAndSavePNG_AsLumaSingleChannel(const std::string &input, const std::string &output, bool check)
{
	iV_Image source;
	if (!iV_loadImage_PNG2(input.c_str(), source, true, false))
		return false;
	iV_Image luma;
	if (!luma.allocate(source.width(), source.height(), 1, false))
		return false;
	const uint8_t *in = source.bmp();
	uint8_t *out = luma.bmp_w();
	for (size_t i = 0, n = static_cast<size_t>(source.width()) * source.height(); i < n; ++i)
	{
		const uint8_t *p = in + i * 4;
		// Rec. 709 luma weights, the same as the PNG library's own grey conversion.
		out[i] = static_cast<uint8_t>((p[0] * 6968u + p[1] * 23434u + p[2] * 2366u + 16384u) >> 15);
	}
	if (!internal_saveImage_PNG(output.c_str(), luma, PNG_COLOR_TYPE_GRAY, false).empty())
		return false;
	if (!check)
		return true;
	iV_Image written;
	return iV_loadImage_PNG2(output.c_str(), written, false, false) && written.width() == luma.width() &&
	       written.height() == luma.height() && written.channels() == 1;
}
