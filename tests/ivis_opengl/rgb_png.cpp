// Frames read back from the backend for the window tests, and PNG files of them to look at.
#include "tests/ivis_opengl/rgb_png.h"

#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/ivimage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

// A backend frame is fetched as top-first RGB rows and can then be saved as a PNG for inspection.
// The request must go in before endFrame runs, because the callback is expected to have filled the
// local image by the time endFrame returns. A picture that never arrived, or one without three
// channels, gives null.
std::unique_ptr<iV_Image> readBackendFrame(const std::function<void()> &endFrame)
{
	std::unique_ptr<iV_Image> shot;
	EXPECT_TRUE(gfx_api::context::get().getScreenshot([&](std::unique_ptr<iV_Image> image) { shot = std::move(image); }));
	endFrame();
	if (!shot || shot->channels() != 3)
		return nullptr;
	// Screenshots come with the bottom row first.
	const size_t stride = size_t(shot->width()) * 3;
	std::vector<unsigned char> row(stride);
	// Rows are swapped in pairs up to half the height, so a middle row stays put: of 5 rows, 0 and
	// 4 then 1 and 3 change places.
	for (unsigned y = 0; y < shot->height() / 2; ++y)
	{
		unsigned char *a = shot->bmp_w() + y * stride, *b = shot->bmp_w() + (shot->height() - 1 - y) * stride;
		std::memcpy(row.data(), a, stride);
		std::memcpy(a, b, stride);
		std::memcpy(b, row.data(), stride);
	}
	return shot;
}

bool writeRgbPng(const iV_Image &image, const char *path)
{
	FILE *out = fopen(path, "wb");
	if (!out)
		return false;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	// libpng reports an error by jumping back here, so a failed write below still frees its
	// structs and closes the file.
	if (setjmp(png_jmpbuf(png)))
	{
		png_destroy_write_struct(&png, &info);
		fclose(out);
		return false;
	}
	png_init_io(png, out);
	png_set_IHDR(png, info, image.width(), image.height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
	             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	for (unsigned y = 0; y < image.height(); ++y)
		png_write_row(png, const_cast<png_bytep>(image.bmp() + static_cast<size_t>(y) * image.width() * 3));
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	fclose(out);
	return true;
}
