// What the model queue, the draw steps and the shadow volumes share: the records that travel from the
// queue to the steps, the statistics, and the helpers of the steps.
#pragma once

#include "lib/ivis_opengl/gfx_api_uniforms.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/piedraw.h"

#include <cstddef>
#include <typeindex>
#include <unordered_set>

// Draw flags that blend the model with what is behind it.
constexpr int blendedFlags = PIE_DRAW_TRANSLUCENT | PIE_DRAW_ADDITIVE | PIE_DRAW_PREMULTIPLIED;

struct MeshKey
{
	SHADER_MODE shaderMode;
	const iIMDShape *shape;
	int pieFlag;
	bool operator==(const MeshKey &) const = default;
};

struct MeshKeyHash
{
	size_t operator()(const MeshKey &key) const
	{
		return std::hash<const void *>()(key.shape) ^ (size_t(key.shaderMode) << 20) ^ (size_t(key.pieFlag) << 24);
	}
};

struct MeshDrawRecord
{
	glm::mat4 modelMatrix;
	const iIMDShape *shape;
	int frame;
	PIELIGHT colour;
	PIELIGHT teamcolour;
	int pieFlag;
	int pieFlagData;
	float stretch;
};
static_assert(sizeof(MeshDrawRecord) == 96);

struct MeshInstanceData
{
	glm::mat4 modelMatrix;
	glm::vec4 packedValues; // stretch, ecm effect, alpha test, animation frame
	PIELIGHT colour;
	PIELIGHT teamcolour;
	uint32_t unused[2];
};
static_assert(sizeof(MeshInstanceData) == 96);

struct MeshRange
{
	MeshKey key;
	size_t count;
	size_t first;
};

// What the previous non-instanced draw of a pass bound.
struct templatedState
{
	SHADER_MODE shaderMode = SHADER_NONE;
	const iIMDShape *shape = nullptr;
	int pieFlag = 0;
	bool operator==(const templatedState &) const = default;
};

// Uploads each pipeline's per-batch block once per batch.
class ShaderOnce
{
public:
	template <typename Pipeline, typename Action> void perform(Action &&action)
	{
		const std::type_index id(typeid(Pipeline));
		if (done.count(id) == 0)
		{
			action();
			done.insert(id);
		}
	}
	void clear() { done.clear(); }

private:
	std::unordered_set<std::type_index> done;
};

// Draw statistics.
void pie_CountDraw3DShapeCall();
void pie_CountPolygons(size_t polygons);
void pie_CountModelDrawCall();

// A vertex buffer of at least `size` zero bytes, bound where a level has no tangents.
gfx_api::buffer *getZeroedVertexBuffer(size_t size);
void pie_FreeZeroedVertexBuffer();
// The four textures of a level (colour texture always; the optional maps null when absent).
struct ShapeTextureSet
{
	gfx_api::texture *texture = nullptr;
	gfx_api::texture *tcmask = nullptr;
	gfx_api::texture *normalmap = nullptr;
	gfx_api::texture *specularmap = nullptr;
};
ShapeTextureSet pie_ShapeTextures(const iIMDShape &shape);
template <typename Pipeline> void pie_BindShapeTextures(Pipeline &pipeline, const ShapeTextureSet &textures)
{
	pipeline.bind_textures(textures.texture, textures.tcmask, textures.normalmap, textures.specularmap);
}

// The instancing limits of the context: 12 vertex attributes and 48 vertex output components.
bool pie_instancingLimitsMet();

// Draw steps.
void drawInstanced3dShape(ShaderOnce &once, const gfx_api::Draw3DShapeInstancedGlobalUniforms &globals,
                          const iIMDShape *shape, int pieFlag, gfx_api::buffer *instanceBuffer, size_t instanceOffset,
                          size_t instanceCount, bool depthPass, gfx_api::texture *lightmap);
void draw3dShapeNonInstanced(ShaderOnce &once, templatedState &current, const templatedState &previous,
                             const gfx_api::Draw3DShapeGlobalUniforms &globals, const iIMDShape *shape, int frame,
                             PIELIGHT colour, float stretch, PIELIGHT teamcolour, int pieFlag, int pieFlagData,
                             const glm::mat4 &modelMatrix);
void pie_DrawInterfaceModel(const iIMDShape *shape, PIELIGHT teamcolour, const glm::mat4 &modelMatrix,
                            const glm::mat4 &viewMatrix);
// The alpha a draw takes: the low byte of the flag data for translucent and additive draws.
uint8_t pie_DrawAlpha(PIELIGHT colour, int pieFlag, int pieFlagData);

// Stencil shadow volumes.
struct ShadowVolumeRequest
{
	glm::mat4 modelViewMatrix;
	const iIMDShape *shape;
	int pieFlag;
	int pieFlagData;
	glm::vec4 light;
};
static_assert(sizeof(ShadowVolumeRequest) == 96);
void pie_QueueShadowVolume(const ShadowVolumeRequest &request);
void pie_DrawShadowVolumes(uint64_t frameNumber, const glm::mat4 &projection);
void pie_ClearShadowVolumes();
