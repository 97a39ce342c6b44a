// The radar picture in two textures used in turn, drawn as one quad; and the choice of backdrop family.
#pragma once

#include "lib/ivis_opengl/ivimage.h"

#include <glm/mat4x4.hpp>

#include <cstdint>

class GFX;

void pie_InitRadarTextures();
void pie_ShutdownRadarTextures();
// Recreates both textures at the image size and the quad at (x, y, w, h).
void pie_SetRadarRect(uint64_t width, uint64_t height, float x, float y, float w, float h);
// The image goes into the texture not drawn last, which is drawn from then on.
void pie_UploadRadarImage(const iV_Image &image);
void pie_DrawRadarTexture(const glm::mat4 &transform);
// The drawable drawn now (0 or 1) and a drawable by index, null outside init and shutdown.
int pie_CurrentRadarTexture();
GFX *pie_RadarDrawable(int index);

// 0: the general backdrops, 1: the mission-end ones; other values do nothing.
void pie_ChooseBackdrop(int32_t which);
