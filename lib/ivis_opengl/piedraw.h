// Model drawing: the draw flags, the one entry point `pie_Draw3DShape`, the per-frame model queue that
// the world view fills and draws in fixed passes, the light colours and the shadow settings.
#pragma once

#include "lib/ivis_opengl/pietypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

struct iIMDShape;
namespace gfx_api
{
class texture;
}

constexpr int PIE_DRAW_ECM_EFFECT = 0x1;
constexpr int PIE_DRAW_TRANSLUCENT = 0x2;
constexpr int PIE_DRAW_ADDITIVE = 0x4;
constexpr int PIE_DRAW_KEEP_FOG = 0x8;
constexpr int PIE_DRAW_SCALE_Y = 0x10;
constexpr int PIE_DRAW_LIFT = 0x20;
constexpr int PIE_DRAW_INTERFACE = 0x40;
constexpr int PIE_DRAW_CASTS_SHADOW = 0x80;
constexpr int PIE_DRAW_FIXED_SHADOW = 0x100;
constexpr int PIE_DRAW_PREMULTIPLIED = 0x200;
constexpr int PIE_DRAW_NO_DEPTH_WRITE = 0x400;
constexpr int PIE_DRAW_KEEP_LIGHTING = 0x800;
constexpr int PIE_DRAW_SHIELD = 0x1000;

// The world view's shadow cascades of a frame.
struct ShadowCascadesInfo
{
	glm::mat4 shadowMVPMatrix[3]{glm::mat4(1.f), glm::mat4(1.f), glm::mat4(1.f)};
	float splitDistance[3]{0.f, 0.f, 0.f};
	int32_t shadowMapSize = 0;
};

// Queues a level (and, for a first level unless singleLevel, the rest of its chain); with
// PIE_DRAW_INTERFACE draws it at once with the interface perspective.
bool pie_Draw3DShape(iIMDShape *shape, int frame, int team, PIELIGHT colour, int pieFlag, int pieFlagData,
                     const glm::mat4 &modelMatrix, const glm::mat4 &viewMatrix, float stretchDepth = 0.f,
                     bool singleLevel = false);

// The world view's frame, in this order: light position, clear, queue, light map, finalise, depth passes,
// scene pass.
void pie_ClearMeshQueue();
void pie_SetModelLightmap(gfx_api::texture *lightmap, const glm::mat4 &modelUVLightmapMatrix);
bool pie_FinalizeMeshes();
void pie_DrawAllMeshes(uint64_t frameNumber, const glm::mat4 &projection, const glm::mat4 &view,
                       const glm::vec3 &cameraPos, const ShadowCascadesInfo &cascades, bool depthPass);

void pie_InitialiseMeshRenderer();
void pie_ShutdownMeshRenderer();
// Releases the model renderer's resources (screen shutdown).
void pie_ReleaseDrawState();
// Whether the model queue draws instanced (fixed by the last initialisation).
bool pie_MeshRendererInstanced();

// Light colours: 0 to 3 light the world (scene, ambient, diffuse, specular), 4 to 7 interface models.
void pie_SetLightPosition(const glm::vec3 &position);
const glm::vec3 &pie_GetLightPosition();
void pie_InitLighting();
glm::vec4 pie_GetLighting(int index);
void pie_SetLighting(int index, const float colour[4]);
// Draw calls and triangles since the last call; zeroes the statistics.
void pie_TakeDrawStatistics(size_t &draw3DShapeCalls, size_t &polygons);
size_t pie_DrawCallCount();

// Shadow settings: on or off, mode 0 (stencil volumes) or 1 (shadow maps), cascades, depth-map size.
void pie_setShadows(bool enabled);
bool pie_getShadows();
bool pie_setShadowMode(uint32_t mode);
uint32_t pie_getShadowMode();
bool pie_setShadowCascades(uint32_t count);
uint32_t pie_getShadowCascades();
bool pie_setShadowMapResolution(uint32_t resolution);
uint32_t pie_getShadowMapResolution();
void pie_refreshShadowConstants();
// Empty when no renderer context exists.
std::optional<bool> pie_canUseInstancedRendering();
