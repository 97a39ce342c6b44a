// Frames read back from the X server, kept apart from the tests because of Xlib's macros.
#include "tests/ivis_opengl/x11_capture.h"

#include "lib/ivis_opengl/ivimage.h"

#include <SDL3/SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>

// Reads a window's contents back through Xlib into an RGB image, and writes such an image to a PNG
// file with libpng. The two functions share only the image layout: three bytes a pixel, rows
// packed without padding, top row first. The capture gives null when a handle, the size or the
// read fails.
std::unique_ptr<iV_Image> captureX11Window(SDL_Window *window, int width, int height)
{
	SDL_PropertiesID props = SDL_GetWindowProperties(window);
	auto *display = static_cast<Display *>(SDL_GetPointerProperty(props, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr));
	const auto xwindow = static_cast<Window>(SDL_GetNumberProperty(props, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0));
	if (!display || !xwindow || width <= 0 || height <= 0)
		return nullptr;
	// Waits until the server has handled the requests already sent on this connection, so the read
	// below sees their effect.
	XSync(display, False);
	XImage *image = XGetImage(display, xwindow, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
	                          AllPlanes, ZPixmap);
	if (!image)
		return nullptr;
	auto shot = std::make_unique<iV_Image>();
	shot->allocate(static_cast<unsigned>(width), static_cast<unsigned>(height), 3, false);
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x)
		{
			const unsigned long pixel = XGetPixel(image, x, y);
			// With a width of 100, the pixel at x 2, y 1 starts at byte (100 + 2) * 3 = 306.
			unsigned char *out = shot->bmp_w() + (static_cast<size_t>(y) * width + x) * 3;
			// Red is taken from bits 16 to 23, green from 8 to 15, blue from 0 to 7: 0x112233
			// becomes 0x11, 0x22, 0x33.
			out[0] = static_cast<unsigned char>((pixel >> 16) & 0xFF);
			out[1] = static_cast<unsigned char>((pixel >> 8) & 0xFF);
			out[2] = static_cast<unsigned char>(pixel & 0xFF);
		}
	XDestroyImage(image);
	return shot;
}

bool writeRgbPng(const iV_Image &image, const char *path)
{
	FILE *out = fopen(path, "wb");
	if (!out)
		return false;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	// libpng reports errors by jumping back to this point, so a failure in any later png call
	// lands in this branch, which frees the structures and closes the file.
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
