// Screen-level renderer services: render size, frames, fog switches, backdrop and start-up steps.
#pragma once

#include <string>

extern bool textureCompressionEnabled;

void pie_SetRenderWidth(unsigned width);
void pie_SetRenderHeight(unsigned height);
unsigned pie_GetRenderWidth();
unsigned pie_GetRenderHeight();
void pie_UpdateScreenGeometry();

void pie_ScreenFrameRenderBegin();
void pie_ScreenFrameRenderEnd();
bool pie_FrameOpen();
void pie_ApplyScreenChange();
void pie_TakeFrameCounts(unsigned &first, unsigned &second);

bool pie_IsFogEnabled();
void pie_EnableFog(bool enabled);
void pie_SetFogActive(bool active);
bool pie_LoadShaders(unsigned shadowFilterSize, bool perPixelPointLights);
void pie_SetDefaultLightColours();
bool pal_Init();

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
