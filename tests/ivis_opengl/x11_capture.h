// What the X server shows in an SDL window: how the renderer tests read back frames of either backend.
#pragma once

#include <memory>

class iV_Image;
struct SDL_Window;

// The window's pixels, rows top first, RGB; null without an X11 window.
std::unique_ptr<iV_Image> captureX11Window(SDL_Window *window, int width, int height);
// Writes an RGB image as a PNG file (for looking at the frames); false on failure.
bool writeRgbPng(const iV_Image &image, const char *path);
