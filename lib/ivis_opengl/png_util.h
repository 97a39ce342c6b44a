// PNG decoding into and encoding from CPU images (libpng), through memory or the virtual file system.
#pragma once

#include "lib/ivis_opengl/ivimage.h"

#include <cstdint>
#include <string>
#include <vector>

// Decodes PNG bytes into an 8-bit RGBA image; the error text is empty on success.
std::string iV_decodePNGFromMemory(const std::vector<unsigned char> &memoryBuffer, iV_Image &image);
// Loads a PNG of the virtual file system (interlaced too) as an 8-bit RGBA image.
bool iV_loadImage_PNG(const char *fileName, iV_Image &image);
// Loads a non-interlaced PNG of the virtual file system; with forceRGBA always four channels, else the file's own (1 to 4).
bool iV_loadImage_PNG2(const char *fileName, iV_Image &image, bool forceRGBA = false, bool quietOnOpenFail = false);
// Writes an image as PNG into the write directory; the error text is empty on success.
std::string internal_saveImage_PNG(const char *fileName, const iV_Image &image, int colorType, bool bottomUp);
// RGBA for four-channel images, RGB otherwise, bottom row first (as screenshots are read back).
std::string iV_saveImage_PNG(const char *fileName, const iV_Image &image);

// Decodes JPEG bytes (at most 4096 pixels a side) into an 8-bit RGB image; the error text is empty on success.
std::string iV_decodeJPEGFromMemory(const std::vector<unsigned char> &memoryBuffer, iV_Image &image);
