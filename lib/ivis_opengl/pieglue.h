// Screen-level renderer services: render size, frames, fog switches, backdrop and start-up steps.
#pragma once

#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"

#include <string>

extern bool textureCompressionEnabled;

void pie_ApplyScreenChange();

void pie_ChooseBackdrop(int family);
bool screenEnableBackdrop();
void screenDisableBackdrop();
bool screenBackdropEnabled();
void screenDrawBackdrop();
bool screenInitialise();
void screenClearMapPreview();
void screenCancelPendingDump();
void setTextureSize(int size);
int getTextureSizeSetting();

bool iV_LoadAndSavePNG_AsLumaSingleChannel(const std::string &input, const std::string &output, bool check);
