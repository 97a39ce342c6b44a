// JPEG decoding from memory through TurboJPEG.
#include "lib/ivis_opengl/png_util.h"

#include <turbojpeg.h>

#include <climits>

namespace
{

constexpr int JPEG_MAX_DIMENSION = 4096;

struct Decompressor
{
	tjhandle handle = tjInitDecompress();
	~Decompressor()
	{
		if (handle != nullptr)
			tjDestroy(handle);
	}
};

} // namespace

std::string iV_decodeJPEGFromMemory(const std::vector<unsigned char> &memoryBuffer, iV_Image &image)
{
	Decompressor decompressor;
	if (decompressor.handle == nullptr)
		return "Failed to initialize JPEG decompressor";
	int width = 0, height = 0, subsampling = 0;
	const unsigned long size = memoryBuffer.size() > ULONG_MAX ? ULONG_MAX : memoryBuffer.size();
	// TurboJPEG takes a non-const source pointer but does not write through it.
	auto *source = const_cast<unsigned char *>(memoryBuffer.data());
	if (memoryBuffer.empty() ||
	    tjDecompressHeader2(decompressor.handle, source, size, &width, &height, &subsampling) != 0)
	{
		width = height = 0;
	}
	if (width <= 0 || height <= 0)
		return "Invalid width and/or height";
	if (width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
		return "Too big width and/or height";
	if (!image.allocate(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 3, true))
		return "Failed to allocate memory";
	// A warning (such as a truncated file) keeps the rows decoded so far; only a fatal error fails.
	if (tjDecompress2(decompressor.handle, source, size, image.bmp_w(), width, 0, height, TJPF_RGB, TJFLAG_FASTDCT) !=
	        0 &&
	    tjGetErrorCode(decompressor.handle) == TJERR_FATAL)
	{
		return std::string("Failed to decode JPEG data: ") + tjGetErrorStr2(decompressor.handle);
	}
	return std::string();
}
