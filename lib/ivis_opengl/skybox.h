// Fixed geometry drawn beside the models: the sky around the 3D view, translucent marker triangles and lines in
// the world, and the radar's view window.
#pragma once

#include "lib/ivis_opengl/pietypes.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <span>

void pie_CreateSkybox();
// The sky draws nothing until it has a texture.
void pie_SetSkyboxTexture(const char *filename);
// The unit box scaled by (scale, scale / 2, scale), drawn with fog from the fog setting.
void pie_RenderSkybox(const glm::mat4 &projection, const glm::mat4 &view, float scale);
void pie_ReleaseSkybox();

// One additive triangle at alpha 128/255 through the interface perspective.
void pie_DrawTranslucentTriangle(const std::array<glm::vec3, 3> &points, PIELIGHT colour, const glm::mat4 &modelView);

// Lines between the points taken two by two (an odd last point is left out), given in the world's coordinates as
// the models' (x, height, -y) and drawn through the scene's perspective and the view matrix in the colour, blended
// by its alpha. Whatever the scene pass drew nearer hides them: call it inside the scene pass, after terrain and
// models.
void pie_DrawWorldLines(std::span<const glm::vec3> points, PIELIGHT colour, const glm::mat4 &view);

// Corners 0 and 3 are opposite; only x and y are used. The fill gets half the colour's alpha.
void pie_SetRadarViewWindow(const std::array<glm::ivec3, 4> &corners, PIELIGHT colour);
void pie_DrawRadarViewWindow(const glm::mat4 &matrix);
void pie_ReleaseRadarViewWindow();
