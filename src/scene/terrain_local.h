// Terrain internals shared by the geometry, lightmap, texture and drawing files.
#pragma once

#include "src/scene/terrain.h"

#include "lib/framework/debug.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace gfx_api
{
class buffer;
class texture;
class texture_array;
} // namespace gfx_api

struct Sector
{
	int geometryOffset = 0, geometrySize = 0, geometryIndexOffset = 0, geometryIndexSize = 0;
	int waterOffset = 0, waterSize = 0, waterIndexOffset = 0, waterIndexSize = 0;
	int terrainAndDecalOffset = 0, terrainAndDecalSize = 0;
	bool drawThisFrame = false;
	bool dirty = false;
};

struct DecalVertex
{
	glm::vec3 pos{0.f};
	glm::vec2 uv{0.f};
	glm::vec3 normal{0.f, 1.f, 0.f};
	glm::vec4 tangent{1.f, 0.f, 0.f, 1.f};
	int32_t tileNo = -1;
	uint8_t grounds[4] = {0, 0, 0, 0};
	uint8_t groundWeights[4] = {0, 0, 0, 0};
};
static_assert(sizeof(DecalVertex) == 60);

struct TerrainState
{
	int sectorSize = 15;
	int GLmaxElementsVertices = 0, GLmaxElementsIndices = 0;
	int terrainDistance = 0;
	int xSectors = 0, ySectors = 0;
	std::unique_ptr<Sector[]> sectors;
	std::unique_ptr<gfx_api::buffer> geometryVBO, geometryIndexVBO, waterVBO, waterIndexVBO, terrainDecalVBO;
	bool initialised = false;

	Sector &sector(int x, int y) { return sectors[static_cast<size_t>(x) * ySectors + y]; }
};
extern TerrainState terrain;

// Index-range batching of the indexed terrain and water passes (terraindraw.cpp): ranges that follow one another
// in the index buffer join one draw up to the renderer's limits. One batch, shared by every pass; each pass draws
// it through its own pipeline (anything with `draw_elements(byte offset, index count)`).
extern bool dreOpen;
extern int dreStart, dreEnd, dreCount, dreOffset;

template <typename PSO> void finishDrawRangeElements(PSO &pso)
{
	if (dreOpen && dreCount > 0)
	{
		ASSERT(dreEnd - dreStart + 1 <= terrain.GLmaxElementsVertices, "too many vertices (%i)", dreEnd - dreStart + 1);
		ASSERT(dreCount <= terrain.GLmaxElementsIndices, "too many indices (%i)", dreCount);
		pso.draw_elements(size_t(dreOffset) * 4, size_t(dreCount));
	}
	dreOpen = false;
}

template <typename PSO> void addDrawRangeElements(PSO &pso, int start, int end, int count, int offset)
{
	if (end - start + 1 > terrain.GLmaxElementsVertices)
		debug(LOG_WARNING, "A single call provided too much vertices, will operate at reduced performance or crash. "
		                   "Decrease the sector size to fix this.");
	if (count > terrain.GLmaxElementsIndices)
		debug(LOG_WARNING, "A single call provided too much indices, will operate at reduced performance or crash. "
		                   "Decrease the sector size to fix this.");
	if (!dreOpen)
	{
		dreOpen = true;
		dreStart = start;
		dreEnd = end;
		dreCount = count;
		dreOffset = offset;
		return;
	}
	if (offset == dreOffset + dreCount && dreCount + count <= terrain.GLmaxElementsIndices &&
	    end - dreStart + 1 <= terrain.GLmaxElementsVertices)
	{
		dreCount += count;
		dreEnd = end;
	}
	else
	{
		finishDrawRangeElements(pso);
		dreOpen = true;
		dreStart = start;
		dreEnd = end;
		dreCount = count;
		dreOffset = offset;
	}
	ASSERT(dreEnd - dreStart + 1 <= terrain.GLmaxElementsVertices, "too many vertices (%i)", dreEnd - dreStart + 1);
	ASSERT(dreCount <= terrain.GLmaxElementsIndices, "too many indices (%i)", dreCount);
}

// Lightmap (terrainlightmap.cpp).
void terrainLightmapCreate();
void terrainLightmapRefresh(LightMap &lightMap);
void terrainLightmapRelease();
glm::vec4 terrainLightmapParamX();
glm::vec4 terrainLightmapParamY();

// Textures of the current quality (terrainquality.cpp).
struct TerrainTextures
{
	gfx_api::texture_array *groundTexArr = nullptr, *groundNormalArr = nullptr, *groundSpecularArr = nullptr,
	                       *groundHeightArr = nullptr;
	struct
	{
		gfx_api::texture *tex1 = nullptr, *tex2 = nullptr;
	} waterTexturesNormal;
	struct
	{
		gfx_api::texture_array *tex = nullptr, *tex_nm = nullptr, *tex_sm = nullptr;
	} waterTexturesHigh;
	gfx_api::texture *pWaterTexClassic = nullptr;
};
extern TerrainTextures terrainTextures;
gfx_api::texture *getClassicWaterTexture();
void releaseTerrainTextures();
// A level that starts on a map kept in memory (the home base after an off-world mission) loads no map file, so the
// textures its predecessor's end released are loaded again here, for the tileset of the last map loaded.
void reloadReleasedTerrainTextures();

// Geometry helpers (terrain.cpp), exposed for the tests.
int terrainCornerHeight(int32_t x, int32_t y);
int terrainCentreHeight(int32_t x, int32_t y);
// Fills the twelve vertices of one tile.
void terrainTileVertices(int32_t i, int32_t j, DecalVertex out[12]);
