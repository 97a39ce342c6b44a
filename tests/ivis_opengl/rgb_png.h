// Frames for looking at: a backend's screenshot turned top row first, and an RGB image written as a PNG file.
#pragma once

#include <functional>
#include <memory>

class iV_Image;

// Asks the current backend for the frame being drawn, lets endFrame end it and returns the pixels, rows top first,
// RGB; null when the backend gave none.
std::unique_ptr<iV_Image> readBackendFrame(const std::function<void()> &endFrame);
// Writes an RGB image (rows top first) as a PNG file; false on failure.
bool writeRgbPng(const iV_Image &image, const char *path);
