// Drawing-layer state every 3D and 2D draw depends on: render size, projection centre and cached
// perspectives, fog, the graphics cycle, the shared unit-square buffer, and the frame brackets.
#pragma once

#include "lib/ivis_opengl/pietypes.h"

#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace gfx_api
{
class buffer;
}

struct PieRenderState
{
	bool fogEnabled = false;
	bool fogActive = false;
	PIELIGHT fogColour{};
	float fogBegin = 0.f;
	float fogEnd = 0.f;
};

bool pie_SetRenderWidth(int width);
bool pie_SetRenderHeight(int height);
int pie_GetRenderWidth();
int pie_GetRenderHeight();
// Records the render size and recentres the projection; called when the window or render size changes.
void pie_ResetRenderSurface();
int pie_GetSurfaceWidth();
void pie_SetProjectionCentre(int x, int y);

// Cached perspectives: the world (far plane 45000), the sky and interface models (both 100000).
const glm::mat4 &pie_PerspectiveGet();
const glm::mat4 &pie_SkyboxPerspectiveGet();
const glm::mat4 &pie_UIPerspectiveGet();
float pie_PerspectiveZFar();
glm::mat4 pie_PerspectiveGetNearFar(float nearPlane, float farPlane);
// Projects a point to render pixels; a point at or behind the near distance gives (32768, 32768).
int32_t pie_ProjectPoint(const glm::ivec3 &point, const glm::mat4 &matrix, glm::ivec2 &out);
int pie_ViewScale();
void pie_UseFullDepthRange();
void pie_UseNearDepthRange();

void pie_ResetRenderState();
void pie_EnableFog(bool enabled);
bool pie_IsFogEnabled();
void pie_SetFogActive(bool active);
bool pie_IsFogActive();
void pie_AssignFogColour(PIELIGHT colour);
void pie_AssignFogRange(float begin, float end);
PieRenderState pie_CopyRenderState();

void pie_UpdateGraphicsCycle(uint32_t timeMs);
float pie_GraphicsCycle();
int pie_MaxSampleCount();
const glm::vec3 &pie_DefaultLightPosition();

// Sets the shader-dependent state once the renderer context exists.
bool pie_LoadShaders(uint32_t shadowFilterSize, bool perPixelPointLights);

namespace pie_internal
{
// Four vertices of four normalised bytes covering the unit square as a triangle strip.
extern gfx_api::buffer *rectBuffer;
} // namespace pie_internal
// Releases the unit-square buffer (screen shutdown).
void pie_ReleaseRectBuffer();

// Brings the drawing state up once the window and renderer context exist.
bool pie_Initialise();
// Frame brackets; unbalanced calls are logged and change nothing. A frame counts as open at start.
void pie_ScreenFrameRenderBegin();
void pie_ScreenFrameRenderEnd();
bool pie_FrameOpen();
