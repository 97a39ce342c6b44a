// The uniform blocks drawing code fills and hands to the renderer. Their byte layouts are GPU-visible and
// shared by every backend: change none of them without changing every shader and backend.
#pragma once

#include "lib/ivis_opengl/gfx_api_pipeline.h"

#include <glm/glm.hpp>

namespace gfx_api
{
// Three matrices of 64 bytes, six vectors of 16 and four scalars of 4 make 304 bytes. The scalars
// come last and fill one 16-byte row, so no hidden padding arises on either side.
struct Draw3DShapeGlobalUniforms
{
	glm::mat4 ProjectionMatrix;
	glm::mat4 ViewMatrix;
	glm::mat4 ShadowMapMVPMatrix;
	glm::vec4 sunPos;
	glm::vec4 sceneColour;
	glm::vec4 ambient;
	glm::vec4 diffuse;
	glm::vec4 specular;
	glm::vec4 fogColour;
	float fogEnd;
	float fogBegin;
	float timeState;
	int fogEnabled;
};

// Four ints fill exactly one 16-byte row. The instanced counterpart further down has a fifth and
// so takes 20 bytes; the two are not interchangeable.
struct Draw3DShapePerMeshUniforms
{
	int tcmask;
	int normalMap;
	int specularMap;
	int hasTangents;
};

// Two matrices, two vectors and a row of four scalars: 128 + 32 + 16 = 176 bytes.
struct Draw3DShapePerInstanceUniforms
{
	glm::mat4 ModelViewMatrix;
	glm::mat4 NormalMatrix;
	glm::vec4 colour;
	glm::vec4 teamcolour;
	float stretch;
	float animFrameNumber;
	int ecmState;
	int alphaTest;
};

// These set array lengths inside two uniform blocks, so changing one moves every member behind the
// arrays and changes the asserted sizes. Shaders that declare the same arrays must change with
// them.
constexpr size_t MAX_POINT_LIGHTS = 128;
constexpr size_t MAX_INDEXED_POINT_LIGHTS = 512;
constexpr size_t BUCKET_DIMENSION = 8;

struct Draw3DShapeInstancedGlobalUniforms
{
	glm::mat4 ProjectionMatrix;
	glm::mat4 ViewMatrix;
	glm::mat4 ModelUVLightmapMatrix;
	// One matrix for each of three shadow cascades. A fourth would add 64 bytes and shift
	// everything after it.
	glm::mat4 ShadowMapMVPMatrix[3];
	glm::vec4 cameraPos;
	glm::vec4 sunPos;
	glm::vec4 sceneColour;
	glm::vec4 ambient;
	glm::vec4 diffuse;
	glm::vec4 specular;
	glm::vec4 fogColour;
	glm::vec4 ShadowMapCascadeSplits;
	int ShadowMapSize;
	float fogEnd;
	float fogBegin;
	float timeState;
	int fogEnabled;
	int viewportWidth;
	int viewportHeight;
	// Seven scalars precede this one. It completes 32 bytes, so the light arrays start at 544, a
	// multiple of 16 as uniform block rules demand for vectors; without it they would start at
	// 540.
	int padding;
	glm::vec4 PointLightsPosition[MAX_POINT_LIGHTS];
	glm::vec4 PointLightsColorAndEnergy[MAX_POINT_LIGHTS];
	// An 8 x 8 grid kept as 64 four-int entries. Whole ivec4 elements match the 16-byte array
	// stride of std140, where an array of plain ints would be spread out on the GPU but packed
	// here.
	glm::ivec4 bucketOffsetAndSize[BUCKET_DIMENSION * BUCKET_DIMENSION];
	glm::ivec4 PointLightsIndex[MAX_INDEXED_POINT_LIGHTS];
	// Placed after the arrays, at byte 13856, which makes the block 13860 bytes long.
	int bucketDimensionUsed;
};

struct Draw3DShapeInstancedPerMeshUniforms
{
	int tcmask;
	int normalMap;
	int specularMap;
	int hasTangents;
	int shieldEffect;
};

struct Draw3DShapeInstancedDepthOnlyGlobalUniforms
{
	glm::mat4 ProjectionMatrix;
	glm::mat4 ViewMatrix;
};

// Much like the instanced model block but not the same: it has one more matrix, which puts the
// light arrays at 608, and fogEnabled comes before fogEnd here. Copy values between the two by
// member, not as raw bytes.
struct TerrainCombinedUniforms
{
	glm::mat4 ModelViewProjectionMatrix;
	glm::mat4 ViewMatrix;
	glm::mat4 ModelUVLightmapMatrix;
	glm::mat4 ShadowMapMVPMatrix[3];
	glm::mat4 groundScale;
	glm::vec4 cameraPos;
	glm::vec4 sunPos;
	glm::vec4 emissiveLight;
	glm::vec4 ambientLight;
	glm::vec4 diffuseLight;
	glm::vec4 specularLight;
	glm::vec4 fogColour;
	glm::vec4 ShadowMapCascadeSplits;
	int ShadowMapSize;
	int fogEnabled;
	float fogEnd;
	float fogBegin;
	int quality;
	int viewportWidth;
	int viewportHeight;
	// Completes the second row of four scalars, so the arrays start at 608 = 38 x 16 and not at
	// 604.
	int padding;
	glm::vec4 PointLightsPosition[MAX_POINT_LIGHTS];
	glm::vec4 PointLightsColorAndEnergy[MAX_POINT_LIGHTS];
	glm::ivec4 bucketOffsetAndSize[BUCKET_DIMENSION * BUCKET_DIMENSION];
	glm::ivec4 PointLightsIndex[MAX_INDEXED_POINT_LIGHTS];
	int bucketDimensionUsed;
};

// The general template is only declared, so using a shader mode that has no specialisation fails
// to compile. Each specialisation is the block for one program.
template <> struct constant_buffer_type<SHADER_TERRAIN_DEPTH>
{
	glm::mat4 transform_matrix;
	glm::vec4 paramX;
	glm::vec4 paramY;
	glm::vec4 paramXLight;
	glm::vec4 paramYLight;
	// These three hold 144 bytes of room. Removing them would pull fog_enabled from byte 272 back
	// to 128, away from where the shader reads it.
	glm::mat4 unused_matrix1;
	glm::mat4 unused_matrix2;
	glm::vec4 unused_vector;
	int fog_enabled;
	float fog_begin;
	float fog_end;
	int texture0;
	int texture1;
};

template <> struct constant_buffer_type<SHADER_TERRAIN_DEPTHMAP>
{
	glm::mat4 transform_matrix;
	int fog_enabled;
	float fog_begin;
	float fog_end;
};

// Four matrices, seven vectors and one row of scalars: 256 + 112 + 16 = 384 bytes.
template <> struct constant_buffer_type<SHADER_WATER>
{
	glm::mat4 transform_matrix;
	glm::mat4 ModelUVLightmapMatrix;
	glm::mat4 ModelUV1Matrix;
	glm::mat4 ModelUV2Matrix;
	glm::vec4 cameraPos;
	glm::vec4 sunPos;
	glm::vec4 emissiveLight;
	glm::vec4 ambientLight;
	glm::vec4 diffuseLight;
	glm::vec4 specularLight;
	glm::vec4 fog_colour;
	int fog_enabled;
	float fog_begin;
	float fog_end;
	float timeSec;
};

// The 2D programs share one shape: a matrix, 16 bytes of offsets or unused room, a colour.
struct Draw2DUniforms
{
	glm::mat4 transform_matrix;
	// Two vec2 members share one 16-byte row, at bytes 64 and 72, so the colour lands on 80.
	glm::vec2 offset;
	glm::vec2 size;
	glm::vec4 colour;
};

template <> struct constant_buffer_type<SHADER_RECT> : Draw2DUniforms
{
};

template <> struct constant_buffer_type<SHADER_RECT_INSTANCED>
{
	glm::mat4 ProjectionMatrix;
};

// The inherited members come first, so layer sits at byte 96 and the block is 100 bytes. A member
// added to Draw2DUniforms would shift it here and in the other derived blocks.
template <> struct constant_buffer_type<SHADER_TEXRECT> : Draw2DUniforms
{
	int layer;
};

template <> struct constant_buffer_type<SHADER_GFX_COLOUR>
{
	glm::mat4 transform_matrix;
};

template <> struct constant_buffer_type<SHADER_GFX_TEXT> : Draw2DUniforms
{
	int texture;
};

template <> struct constant_buffer_type<SHADER_SKYBOX>
{
	glm::mat4 transform_matrix;
	glm::vec4 color;
	glm::vec4 fog_color;
	int fog_enabled;
};

template <> struct constant_buffer_type<SHADER_GENERIC_COLOR> : Draw2DUniforms
{
};

// Laid out like Draw2DUniforms, with the two end points in the place of offset and size, hence
// also 96 bytes.
template <> struct constant_buffer_type<SHADER_LINE>
{
	glm::mat4 mat;
	glm::vec2 p0;
	glm::vec2 p1;
	glm::vec4 colour;
};

template <> struct constant_buffer_type<SHADER_TEXT> : Draw2DUniforms
{
	int layer;
};

// Also 384 bytes, like the SHADER_WATER block, but with five matrices and three vectors. The size
// assertions cannot tell the two apart, so passing the wrong one would go unnoticed.
template <> struct constant_buffer_type<SHADER_WATER_CLASSIC>
{
	glm::mat4 transform_matrix;
	glm::mat4 ModelUVLightmapMatrix;
	glm::mat4 ShadowMapMVPMatrix;
	glm::mat4 ModelUV1Matrix;
	glm::mat4 ModelUV2Matrix;
	glm::vec4 cameraPos;
	glm::vec4 sunPos;
	glm::vec4 fog_colour;
	int fog_enabled;
	float fog_begin;
	float fog_end;
	float timeSec;
};

// Six matrices and eight vectors fill 512 bytes. The five trailing scalars then run one past a
// full row and bring the size to 532.
template <> struct constant_buffer_type<SHADER_WATER_HIGH>
{
	glm::mat4 transform_matrix;
	glm::mat4 ViewMatrix;
	glm::mat4 ModelUVLightmapMatrix;
	glm::mat4 ShadowMapMVPMatrix[3];
	glm::vec4 cameraPos;
	glm::vec4 sunPos;
	glm::vec4 emissiveLight;
	glm::vec4 ambientLight;
	glm::vec4 diffuseLight;
	glm::vec4 specularLight;
	glm::vec4 fog_colour;
	glm::vec4 ShadowMapCascadeSplits;
	int ShadowMapSize;
	int fog_enabled;
	float fog_begin;
	float fog_end;
	float timeSec;
};

template <> struct constant_buffer_type<SHADER_WORLD_TO_SCREEN>
{
	float gamma;
};

template <> struct constant_buffer_type<SHADER_DEBUG_TEXTURE2D_QUAD>
{
	glm::mat4 transformationMatrix;
	glm::mat4 uvTransformMatrix;
	glm::ivec4 swizzle;
	glm::vec4 color;
	int texture;
};

template <> struct constant_buffer_type<SHADER_DEBUG_TEXTURE2DARRAY_QUAD>
{
	glm::mat4 transformationMatrix;
	glm::mat4 uvTransformMatrix;
	glm::ivec4 swizzle;
	glm::vec4 color;
	// Comes before texture, which therefore sits at byte 164 here and at 160 in the block for
	// plain 2D textures.
	int layer;
	int texture;
};

// These checks stop the build when a member is added, removed or resized. They do not notice two
// members of equal size changing places. The sizes also rely on glm types aligned to 4 bytes: with
// 16-byte alignment, 13860 would be rounded up to 13872.
static_assert(sizeof(Draw3DShapeGlobalUniforms) == 304);
static_assert(sizeof(Draw3DShapePerMeshUniforms) == 16);
static_assert(sizeof(Draw3DShapePerInstanceUniforms) == 176);
static_assert(sizeof(Draw3DShapeInstancedGlobalUniforms) == 13860);
// Checked as well as the size, because this is where scalars meet 16-byte array elements and a
// wrong padding count would move all the light data.
static_assert(offsetof(Draw3DShapeInstancedGlobalUniforms, PointLightsPosition) == 544);
static_assert(sizeof(Draw3DShapeInstancedPerMeshUniforms) == 20);
static_assert(sizeof(Draw3DShapeInstancedDepthOnlyGlobalUniforms) == 128);
static_assert(sizeof(TerrainCombinedUniforms) == 13924);
static_assert(offsetof(TerrainCombinedUniforms, PointLightsPosition) == 608);
static_assert(sizeof(constant_buffer_type<SHADER_TERRAIN_DEPTH>) == 292);
static_assert(sizeof(constant_buffer_type<SHADER_TERRAIN_DEPTHMAP>) == 76);
static_assert(sizeof(constant_buffer_type<SHADER_WATER>) == 384);
static_assert(sizeof(constant_buffer_type<SHADER_RECT>) == 96);
static_assert(sizeof(constant_buffer_type<SHADER_TEXRECT>) == 100);
static_assert(sizeof(constant_buffer_type<SHADER_GFX_TEXT>) == 100);
static_assert(sizeof(constant_buffer_type<SHADER_SKYBOX>) == 100);
static_assert(sizeof(constant_buffer_type<SHADER_LINE>) == 96);
static_assert(sizeof(constant_buffer_type<SHADER_WATER_CLASSIC>) == 384);
static_assert(sizeof(constant_buffer_type<SHADER_WATER_HIGH>) == 532);
static_assert(sizeof(constant_buffer_type<SHADER_DEBUG_TEXTURE2D_QUAD>) == 164);
static_assert(sizeof(constant_buffer_type<SHADER_DEBUG_TEXTURE2DARRAY_QUAD>) == 168);
} // namespace gfx_api
