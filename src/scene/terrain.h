// The terrain of the running map on the graphics card: sectors of tiles with geometry, water and
// terrain-and-decal vertex buffers, the per-tile lightmap, and the passes that draw them.
#pragma once

#include "lib/ivis_opengl/piedraw.h"

#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

class LightMap;
namespace gfx_api
{
class texture;
}

// Builds sectors, buffers and the lightmap for the loaded map; false when the renderer cannot hold a sector.
bool initTerrain();
// Releases buffers, sectors, the lightmap and the terrain textures.
void shutdownTerrain();
bool terrainInitialised();
// Marks dirty every sector holding grid corner (x, y); called whenever a tile's height or texture changes.
void terrainMarkTileChanged(int32_t x, int32_t y);
// Marks every sector dirty (a change of terrain quality changes the heights).
void terrainMarkAllDirty();
// Once per frame before any terrain pass: culls sectors, rebuilds dirty drawn ones, refreshes the lightmap.
void updateSectorGeometry(LightMap &lightMap);

gfx_api::texture *getTerrainLightmapTexture();
const glm::mat4 &getTerrainLightmapMatrix();

void renderTerrainFrame(const glm::mat4 &perspectiveViewMatrix, const glm::mat4 &viewMatrix, const glm::vec3 &cameraPos,
                        const glm::vec3 &sunPos, const ShadowCascadesInfo &shadowCascades);
void renderTerrainDepthMap(const glm::mat4 &cascadeMatrix);
// Rebuild in place, from the shader files, the pipeline that draws the ground (or the water) at the current terrain
// quality; nothing without a renderer.
void recompileTerrainCombinedPipeline();
void recompileWaterPipeline();
void drawWater(const glm::mat4 &perspectiveViewMatrix, const glm::mat4 &viewMatrix, const glm::vec3 &cameraPos,
               const glm::vec3 &sunPos, const ShadowCascadesInfo &shadowCascades);
