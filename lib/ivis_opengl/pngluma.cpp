// Converts a PNG to a single-channel luma PNG through the virtual file system.
#include "lib/ivis_opengl/pieglue.h"

#include "lib/framework/debug.h"

#include <physfs.h>
#include <png.h>

#include <cstring>
#include <vector>

namespace
{
bool readWhole(const std::string &path, std::vector<unsigned char> &data)
{
	PHYSFS_File *file = PHYSFS_openRead(path.c_str());
	if (!file)
		return false;
	PHYSFS_sint64 length = PHYSFS_fileLength(file);
	bool ok = length > 0;
	if (ok)
	{
		data.resize(static_cast<size_t>(length));
		ok = PHYSFS_readBytes(file, data.data(), static_cast<PHYSFS_uint64>(length)) == length;
	}
	PHYSFS_close(file);
	return ok;
}

bool writeWhole(const std::string &path, const std::vector<unsigned char> &data)
{
	PHYSFS_File *file = PHYSFS_openWrite(path.c_str());
	if (!file)
		return false;
	bool ok = PHYSFS_writeBytes(file, data.data(), data.size()) == static_cast<PHYSFS_sint64>(data.size());
	return PHYSFS_close(file) != 0 && ok;
}
}

bool iV_LoadAndSavePNG_AsLumaSingleChannel(const std::string &input, const std::string &output, bool check)
{
	std::vector<unsigned char> encoded;
	if (!readWhole(input, encoded))
		return false;
	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_memory(&image, encoded.data(), encoded.size()))
		return false;
	image.format = PNG_FORMAT_GRAY;
	std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
		return false;
	png_alloc_size_t size = 0;
	if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
		return false;
	std::vector<unsigned char> out(size);
	if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
		return false;
	out.resize(size);
	if (!writeWhole(output, out))
		return false;
	if (check)
	{
		std::vector<unsigned char> written;
		png_image verify;
		memset(&verify, 0, sizeof(verify));
		verify.version = PNG_IMAGE_VERSION;
		if (!readWhole(output, written) ||
		    !png_image_begin_read_from_memory(&verify, written.data(), written.size()))
			return false;
		bool same = verify.width == image.width && verify.height == image.height;
		png_image_free(&verify);
		return same;
	}
	return true;
}
