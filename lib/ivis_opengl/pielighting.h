// Tile lighting: the per-tile light map, the point lights of a frame, and the current lighting manager
// that turns them into light-map values or per-pixel point-light data for the shaders.
#pragma once

#include "lib/ivis_opengl/pietypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace gfx_api
{
struct Draw3DShapeInstancedGlobalUniforms;
struct TerrainCombinedUniforms;
}

class LightMap
{
public:
	void reset(size_t width, size_t height);
	// -1 and the width (height) map quietly to the edge tiles; further out asserts, then clamps.
	int32_t &operator()(int32_t x, int32_t y);
	const int32_t &operator()(int32_t x, int32_t y) const;
	int32_t width() const { return mapWidth; }
	int32_t height() const { return mapHeight; }

private:
	size_t indexOf(int32_t x, int32_t y) const;
	std::unique_ptr<int32_t[]> data;
	int32_t mapWidth = 0;
	int32_t mapHeight = 0;
};

struct FrameLight
{
	glm::ivec3 position{0, 0, 0};
	uint32_t range = 0;
	PIELIGHT colour{};
};

struct LightingData
{
	std::vector<FrameLight> lights;
};

class ILightingManager
{
public:
	virtual ~ILightingManager() = default;
	virtual void ComputeFrameData(const LightingData &lights, LightMap &lightMap, const glm::mat4 &viewProjection) = 0;
};

// The point lights of a frame as the shaders read them.
struct PointLightFrameData
{
	glm::vec4 PointLightsPosition[128];
	glm::vec4 PointLightsColorAndEnergy[128];
	glm::ivec4 bucketOffsetAndSize[64];
	int32_t PointLightsIndex[2048];
	uint64_t bucketDimensionUsed;
};
static_assert(sizeof(PointLightFrameData) == 13320);

namespace renderingNew
{
// Keeps up to 128 lights that touch the view, merges close ones and sorts them into screen cells.
class LightingManager final : public ILightingManager
{
public:
	LightingManager();
	void ComputeFrameData(const LightingData &lights, LightMap &lightMap, const glm::mat4 &viewProjection) override;

	PointLightFrameData frameData;
	// The lights the last computation kept; the cells never name more.
	size_t acceptedLights() const { return accepted.size(); }

private:
	struct AcceptedLight
	{
		glm::vec3 position;
		glm::vec3 colour;
		float range;
		std::array<glm::vec3, 8> corners;
	};
	std::vector<AcceptedLight> accepted;
};
} // namespace renderingNew

LightMap &pie_CurrentLightMap();
LightingData &pie_CurrentLightingData();
void pie_InstallLightingManager(std::unique_ptr<ILightingManager> manager);
ILightingManager *pie_CurrentLightingManager();
// Copies the current manager's point lights into a model or terrain uniform block (zero lights without one).
void pie_CopyPointLightFrameData(gfx_api::Draw3DShapeInstancedGlobalUniforms &globals);
void pie_CopyPointLightFrameData(gfx_api::TerrainCombinedUniforms &block);
// The shaders loop over each screen cell's lights: a cell whose first index or count reaches past the index table,
// or that names a light beyond the `lights` of its frame, is emptied, and a grid size outside 1..8 becomes 8. The
// copies above pass every block through it; false (with an assertion) when something had to be mended.
bool pie_CheckPointLightCells(glm::ivec4 (&cells)[64], const int32_t *indices, int &dimension, size_t lights);
