// Screen-level renderer services: render size, frames, fog switches, backdrop, screenshots and start-up steps.
#pragma once

#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/radartexture.h"
#include "lib/ivis_opengl/screen.h"

#include <string>

extern bool textureCompressionEnabled;


bool iV_LoadAndSavePNG_AsLumaSingleChannel(const std::string &input, const std::string &output, bool check);
