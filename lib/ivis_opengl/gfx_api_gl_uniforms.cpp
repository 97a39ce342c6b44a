// Uniform block uploads: one table per block type maps its fields to positions of the program's uniform
// list; an upload checks the size and sets every position in ascending order.
#include "lib/ivis_opengl/gfx_api_gl.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/gfx_api_uniforms.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <unordered_map>

namespace gfx_api
{
namespace
{
// Selects the glUniform call made by issue. It has to match the type declared in the shader,
// because GL rejects a mismatched call with GL_INVALID_OPERATION and leaves the uniform unchanged.
enum class Kind
{
	mat4,
	vec4,
	ivec4,
	vec2,
	float1,
	int1,
	unit // a fixed texture unit, not read from the block
};

// Describes one uniform of a block. The position is an index into the pipeline's location lists,
// not a GL location; the real location is looked up at upload time.
struct Field
{
	int position;
	Kind kind;
	size_t offset; // or the unit for Kind::unit
	// Number of array elements, not of bytes or components. The mat4, vec4 and ivec4 cases of
	// issue honour it; the others send a single value.
	int count = 1;
};

// The name serves the diagnostics, and its prefix also decides which condition text a failed size
// check reports. The size is the exact byte count an upload must have.
struct BlockLayout
{
	const char *name;
	size_t size;
	std::vector<Field> fields; // sorted by position when registered
};

// Sends one field to one location. The glUniform calls act on the program currently in use, so the
// owning program must be bound first. A location of -1 is ignored by GL, which lets a table list
// uniforms that the linked program has dropped.
void issue(const Field &field, GLint location, const uint8_t *block)
{
	// For Kind::unit this address means nothing, as the offset holds a unit number; that case
	// never reads through it.
	const void *p = block + field.offset;
	const auto *f = static_cast<const GLfloat *>(p);
	const auto *i = static_cast<const GLint *>(p);
	switch (field.kind)
	{
	case Kind::mat4:
		// GL_FALSE sends the matrices as they lie in memory, so the block must already hold them
		// in column-major order.
		glUniformMatrix4fv(location, field.count, GL_FALSE, f);
		break;
	case Kind::vec4:
		if (field.count == 1)
			glUniform4f(location, f[0], f[1], f[2], f[3]);
		else
			glUniform4fv(location, field.count, f);
		break;
	case Kind::ivec4:
		if (field.count == 1)
			glUniform4i(location, i[0], i[1], i[2], i[3]);
		else
			glUniform4iv(location, field.count, i);
		break;
	case Kind::vec2:
		glUniform2f(location, f[0], f[1]);
		break;
	case Kind::float1:
		glUniform1f(location, f[0]);
		break;
	case Kind::int1:
		glUniform1i(location, i[0]);
		break;
	case Kind::unit:
		// The value comes from the table, so the same unit is set at each upload whatever the
		// block contains.
		glUniform1i(location, static_cast<GLint>(field.offset));
		break;
	}
}

// A macro is needed because offsetof takes the member as a name, which a function argument cannot
// carry. The kind is written without its scope: mat4 becomes Kind::mat4.
#define VX_FIELD(type, member, position, kind)                                                                         \
	Field                                                                                                              \
	{                                                                                                                  \
		position, Kind::kind, offsetof(type, member)                                                                   \
	}
// As VX_FIELD, for a member that is an array. The offset is that of the first element, and count
// must not exceed the member's length, or GL reads past it into the fields behind.
#define VX_ARRAY(type, member, position, kind, count)                                                                  \
	Field                                                                                                              \
	{                                                                                                                  \
		position, Kind::kind, offsetof(type, member), count                                                            \
	}
// The unit number goes into the offset slot and no block member is involved, so the block type
// needs no sampler field for it.
#define VX_UNIT(position, value)                                                                                       \
	Field                                                                                                              \
	{                                                                                                                  \
		position, Kind::unit, value                                                                                    \
	}

// Builds one registry entry keyed by T. The size is taken from T, while the offsets were computed
// by the caller, possibly from another type: the 2D shaders pass offsets of Draw2DUniforms. Both
// types must then have the same layout, or the right size would still upload the wrong bytes.
template <typename T> std::pair<std::type_index, BlockLayout> layout(const char *name, std::vector<Field> fields)
{
	// Tables may be written or appended in any order; sorting here gives the ascending order of
	// upload. Fields with equal positions would keep their written order.
	std::stable_sort(fields.begin(), fields.end(),
	                 [](const Field &a, const Field &b) { return a.position < b.position; });
	return {std::type_index(typeid(T)), BlockLayout{name, sizeof(T), std::move(fields)}};
}

// A negative position for offset or size leaves that field out. With (0, -1, -1, 1) the result is
// the matrix at 0 and the colour at 1; with (0, 1, 2, 3) the offset and size take 1 and 2 and the
// colour moves to 3.
template <typename T> std::vector<Field> draw2DFields(int matrix, int offset, int size, int colour)
{
	// In these macro calls one word does two jobs: colour, offset and size name both the member of
	// T and the int parameter holding its position. Renaming a parameter means changing the third
	// macro argument and not the second.
	std::vector<Field> fields = {VX_FIELD(T, transform_matrix, matrix, mat4), VX_FIELD(T, colour, colour, vec4)};
	if (offset >= 0)
		fields.push_back(VX_FIELD(T, offset, offset, vec2));
	if (size >= 0)
		fields.push_back(VX_FIELD(T, size, size, vec2));
	return fields;
}

// Takes five consecutive positions starting at first, so 17 fills 17 to 21 and 18 fills 18 to 22.
// An array uses one position however many elements it has. The counts are in four-component
// vectors: 512 ivec4 elements carry 2048 integers.
template <typename T> std::vector<Field> instancedLights(int first)
{
	return {VX_ARRAY(T, PointLightsPosition, first, vec4, 128),
	        VX_ARRAY(T, PointLightsColorAndEnergy, first + 1, vec4, 128),
	        VX_ARRAY(T, bucketOffsetAndSize, first + 2, ivec4, 64),
	        VX_ARRAY(T, PointLightsIndex, first + 3, ivec4, 512), VX_FIELD(T, bucketDimensionUsed, first + 4, int1)};
}

// Builds the table for each block type. The positions are a contract with the order of the
// program's uniform list: inserting a uniform there means renumbering the fields behind it here,
// since a shifted position would send a value to the wrong uniform without a size error.
std::unordered_map<std::type_index, BlockLayout> makeRegistry()
{
	using G = Draw3DShapeGlobalUniforms;
	using M = Draw3DShapePerMeshUniforms;
	using I = Draw3DShapePerInstanceUniforms;
	using IG = Draw3DShapeInstancedGlobalUniforms;
	using IM = Draw3DShapeInstancedPerMeshUniforms;
	using ID = Draw3DShapeInstancedDepthOnlyGlobalUniforms;
	using T = TerrainCombinedUniforms;
	using C6 = constant_buffer_type<SHADER_TERRAIN_DEPTH>;
	using C7 = constant_buffer_type<SHADER_TERRAIN_DEPTHMAP>;
	using C8 = constant_buffer_type<SHADER_WATER>;
	using C14 = constant_buffer_type<SHADER_SKYBOX>;
	using C16 = constant_buffer_type<SHADER_LINE>;
	using C21 = constant_buffer_type<SHADER_WATER_CLASSIC>;
	using C22 = constant_buffer_type<SHADER_WATER_HIGH>;
	using C24 = constant_buffer_type<SHADER_DEBUG_TEXTURE2D_QUAD>;
	using C25 = constant_buffer_type<SHADER_DEBUG_TEXTURE2DARRAY_QUAD>;

	// The numbers jump from 16 to 22 because positions 17 to 21 belong to the light fields added
	// below. ShadowMapMVPMatrix sends three matrices yet uses the single position 3, so cameraPos
	// follows at 4.
	std::vector<Field> instancedGlobal = {VX_FIELD(IG, ProjectionMatrix, 0, mat4),
	                                      VX_FIELD(IG, ViewMatrix, 1, mat4),
	                                      VX_FIELD(IG, ModelUVLightmapMatrix, 2, mat4),
	                                      VX_ARRAY(IG, ShadowMapMVPMatrix, 3, mat4, 3),
	                                      VX_FIELD(IG, cameraPos, 4, vec4),
	                                      VX_FIELD(IG, sunPos, 5, vec4),
	                                      VX_FIELD(IG, sceneColour, 6, vec4),
	                                      VX_FIELD(IG, ambient, 7, vec4),
	                                      VX_FIELD(IG, diffuse, 8, vec4),
	                                      VX_FIELD(IG, specular, 9, vec4),
	                                      VX_FIELD(IG, fogColour, 10, vec4),
	                                      VX_FIELD(IG, ShadowMapCascadeSplits, 11, vec4),
	                                      VX_FIELD(IG, ShadowMapSize, 12, int1),
	                                      VX_FIELD(IG, fogEnd, 13, float1),
	                                      VX_FIELD(IG, fogBegin, 14, float1),
	                                      VX_FIELD(IG, timeState, 15, float1),
	                                      VX_FIELD(IG, fogEnabled, 16, int1),
	                                      VX_FIELD(IG, viewportWidth, 22, int1),
	                                      VX_FIELD(IG, viewportHeight, 23, int1)};
	// These land behind viewportHeight in the vector although their positions are lower; layout
	// puts them in place.
	for (const Field &f : instancedLights<IG>(17))
		instancedGlobal.push_back(f);

	// The same light gap sits one position later here: quality is at 17, the lights take 18 to 22
	// and viewportWidth continues at 23.
	std::vector<Field> terrain = {VX_FIELD(T, ModelViewProjectionMatrix, 0, mat4),
	                              VX_FIELD(T, ViewMatrix, 1, mat4),
	                              VX_FIELD(T, ModelUVLightmapMatrix, 2, mat4),
	                              VX_ARRAY(T, ShadowMapMVPMatrix, 3, mat4, 3),
	                              VX_FIELD(T, groundScale, 4, mat4),
	                              VX_FIELD(T, cameraPos, 5, vec4),
	                              VX_FIELD(T, sunPos, 6, vec4),
	                              VX_FIELD(T, emissiveLight, 7, vec4),
	                              VX_FIELD(T, ambientLight, 8, vec4),
	                              VX_FIELD(T, diffuseLight, 9, vec4),
	                              VX_FIELD(T, specularLight, 10, vec4),
	                              VX_FIELD(T, fogColour, 11, vec4),
	                              VX_FIELD(T, ShadowMapCascadeSplits, 12, vec4),
	                              VX_FIELD(T, ShadowMapSize, 13, int1),
	                              VX_FIELD(T, fogEnabled, 14, int1),
	                              VX_FIELD(T, fogEnd, 15, float1),
	                              VX_FIELD(T, fogBegin, 16, float1),
	                              VX_FIELD(T, quality, 17, int1),
	                              VX_FIELD(T, viewportWidth, 23, int1),
	                              VX_FIELD(T, viewportHeight, 24, int1)};
	for (const Field &f : instancedLights<T>(18))
		terrain.push_back(f);
	// Ten samplers follow viewportHeight: unit 0 goes to position 25 and unit 9 to position 34. A
	// new field before them has to move the base of 25 as well.
	for (int unit = 0; unit < 10; ++unit)
		terrain.push_back(VX_UNIT(25 + unit, static_cast<size_t>(unit)));

	std::unordered_map<std::type_index, BlockLayout> registry;
	// emplace keeps the existing entry when the key is already present, so a second table for the
	// same type would be dropped without a message.
	auto add = [&](std::pair<std::type_index, BlockLayout> entry) { registry.emplace(std::move(entry)); };
	// The next three blocks number one uniform list in sequence: the globals take 0 to 12, the
	// per-mesh block 13 to 16 and the per-instance block 17 to 24. The ranges do not overlap, so
	// each block can be uploaded on its own without disturbing the others.
	add(layout<G>("gfx_api::Draw3DShapeGlobalUniforms",
	              {VX_FIELD(G, ProjectionMatrix, 0, mat4), VX_FIELD(G, ViewMatrix, 1, mat4),
	               VX_FIELD(G, ShadowMapMVPMatrix, 2, mat4), VX_FIELD(G, sunPos, 3, vec4),
	               VX_FIELD(G, sceneColour, 4, vec4), VX_FIELD(G, ambient, 5, vec4), VX_FIELD(G, diffuse, 6, vec4),
	               VX_FIELD(G, specular, 7, vec4), VX_FIELD(G, fogColour, 8, vec4), VX_FIELD(G, fogEnd, 9, float1),
	               VX_FIELD(G, fogBegin, 10, float1), VX_FIELD(G, timeState, 11, float1),
	               VX_FIELD(G, fogEnabled, 12, int1)}));
	// Starts at 13, right after fogEnabled of the global block; a field added to the globals
	// shifts this block and the next one.
	add(layout<M>("gfx_api::Draw3DShapePerMeshUniforms",
	              {VX_FIELD(M, tcmask, 13, int1), VX_FIELD(M, normalMap, 14, int1), VX_FIELD(M, specularMap, 15, int1),
	               VX_FIELD(M, hasTangents, 16, int1)}));
	// An upload for the next instance touches positions 17 to 24 and leaves the global and mesh
	// values standing, since GL keeps uniform values in the program.
	add(layout<I>("gfx_api::Draw3DShapePerInstanceUniforms",
	              {VX_FIELD(I, ModelViewMatrix, 17, mat4), VX_FIELD(I, NormalMatrix, 18, mat4),
	               VX_FIELD(I, colour, 19, vec4), VX_FIELD(I, teamcolour, 20, vec4), VX_FIELD(I, stretch, 21, float1),
	               VX_FIELD(I, animFrameNumber, 22, float1), VX_FIELD(I, ecmState, 23, int1),
	               VX_FIELD(I, alphaTest, 24, int1)}));
	// The instanced variant splits its list in two: this block covers 0 to 23, with the lights
	// inside that range, and the per-mesh block below covers 24 to 28.
	add(layout<IG>("gfx_api::Draw3DShapeInstancedGlobalUniforms", instancedGlobal));
	add(layout<IM>("gfx_api::Draw3DShapeInstancedPerMeshUniforms",
	               {VX_FIELD(IM, tcmask, 24, int1), VX_FIELD(IM, normalMap, 25, int1),
	                VX_FIELD(IM, specularMap, 26, int1), VX_FIELD(IM, hasTangents, 27, int1),
	                VX_FIELD(IM, shieldEffect, 28, int1)}));
	// Has its own numbering from 0, separate from the larger instanced global block, although its
	// two matrices take the same positions as there.
	add(layout<ID>("gfx_api::Draw3DShapeInstancedDepthOnlyGlobalUniforms",
	               {VX_FIELD(ID, ProjectionMatrix, 0, mat4), VX_FIELD(ID, ViewMatrix, 1, mat4)}));
	add(layout<T>("gfx_api::TerrainCombinedUniforms", terrain));
	// texture0 is read from the block as an integer, so the caller chooses its value, unlike the
	// samplers declared with VX_UNIT.
	add(layout<C6>("gfx_api::constant_buffer_type<SHADER_TERRAIN_DEPTH>",
	               {VX_FIELD(C6, transform_matrix, 0, mat4), VX_FIELD(C6, paramX, 1, vec4),
	                VX_FIELD(C6, paramY, 2, vec4), VX_FIELD(C6, texture0, 3, int1), VX_FIELD(C6, paramXLight, 4, vec4),
	                VX_FIELD(C6, paramYLight, 5, vec4), VX_FIELD(C6, fog_enabled, 6, int1),
	                VX_FIELD(C6, fog_begin, 7, float1), VX_FIELD(C6, fog_end, 8, float1)}));
	add(layout<C7>("gfx_api::constant_buffer_type<SHADER_TERRAIN_DEPTHMAP>",
	               {VX_FIELD(C7, transform_matrix, 0, mat4), VX_FIELD(C7, fog_enabled, 1, int1),
	                VX_FIELD(C7, fog_begin, 2, float1), VX_FIELD(C7, fog_end, 3, float1)}));
	// The three samplers close the list: positions 15, 16 and 17 receive units 0, 1 and 2, so
	// textures for this shader must be bound in that order.
	add(layout<C8>(
	    "gfx_api::constant_buffer_type<SHADER_WATER>",
	    {VX_FIELD(C8, transform_matrix, 0, mat4), VX_FIELD(C8, ModelUVLightmapMatrix, 1, mat4),
	     VX_FIELD(C8, ModelUV1Matrix, 2, mat4), VX_FIELD(C8, ModelUV2Matrix, 3, mat4), VX_FIELD(C8, cameraPos, 4, vec4),
	     VX_FIELD(C8, sunPos, 5, vec4), VX_FIELD(C8, emissiveLight, 6, vec4), VX_FIELD(C8, ambientLight, 7, vec4),
	     VX_FIELD(C8, diffuseLight, 8, vec4), VX_FIELD(C8, specularLight, 9, vec4), VX_FIELD(C8, fog_colour, 10, vec4),
	     VX_FIELD(C8, fog_enabled, 11, int1), VX_FIELD(C8, fog_begin, 12, float1), VX_FIELD(C8, fog_end, 13, float1),
	     VX_FIELD(C8, timeSec, 14, float1), VX_UNIT(15, 0), VX_UNIT(16, 1), VX_UNIT(17, 2)}));
	// The key and the checked size come from the shader's own block type, the offsets from
	// Draw2DUniforms. No offset or size uniform exists in this list, hence the two -1 arguments
	// and the colour directly after the matrix.
	add(layout<constant_buffer_type<SHADER_RECT>>("gfx_api::constant_buffer_type<SHADER_RECT>",
	                                              draw2DFields<Draw2DUniforms>(0, -1, -1, 1)));
	add(layout<constant_buffer_type<SHADER_RECT_INSTANCED>>(
	    "gfx_api::constant_buffer_type<SHADER_RECT_INSTANCED>",
	    {VX_FIELD(constant_buffer_type<SHADER_RECT_INSTANCED>, ProjectionMatrix, 0, mat4)}));
	// This list does have offset and size, at 1 and 2, which pushes the colour to 3.
	add(layout<constant_buffer_type<SHADER_TEXRECT>>("gfx_api::constant_buffer_type<SHADER_TEXRECT>",
	                                                 draw2DFields<Draw2DUniforms>(0, 1, 2, 3)));
	add(layout<constant_buffer_type<SHADER_GFX_COLOUR>>(
	    "gfx_api::constant_buffer_type<SHADER_GFX_COLOUR>",
	    {VX_FIELD(constant_buffer_type<SHADER_GFX_COLOUR>, transform_matrix, 0, mat4)}));
	add(layout<constant_buffer_type<SHADER_GFX_TEXT>>("gfx_api::constant_buffer_type<SHADER_GFX_TEXT>",
	                                                  draw2DFields<Draw2DUniforms>(0, -1, -1, 1)));
	add(layout<C14>("gfx_api::constant_buffer_type<SHADER_SKYBOX>",
	                {VX_FIELD(C14, transform_matrix, 0, mat4), VX_FIELD(C14, color, 1, vec4),
	                 VX_FIELD(C14, fog_color, 2, vec4), VX_FIELD(C14, fog_enabled, 3, int1)}));
	add(layout<constant_buffer_type<SHADER_GENERIC_COLOR>>("gfx_api::constant_buffer_type<SHADER_GENERIC_COLOR>",
	                                                       draw2DFields<Draw2DUniforms>(0, -1, -1, 1)));
	// Positions follow the uniform list and not the usual matrix-first pattern: the two points and
	// the colour come before the matrix at 3.
	add(layout<C16>("gfx_api::constant_buffer_type<SHADER_LINE>",
	                {VX_FIELD(C16, p0, 0, vec2), VX_FIELD(C16, p1, 1, vec2), VX_FIELD(C16, colour, 2, vec4),
	                 VX_FIELD(C16, mat, 3, mat4)}));
	add(layout<constant_buffer_type<SHADER_TEXT>>("gfx_api::constant_buffer_type<SHADER_TEXT>",
	                                              draw2DFields<Draw2DUniforms>(0, 1, 2, 3)));
	// ShadowMapMVPMatrix is a single matrix at position 2 here, whereas SHADER_WATER_HIGH below
	// sends three from position 3. The two tables cannot be swapped, even though many field names
	// agree.
	add(layout<C21>(
	    "gfx_api::constant_buffer_type<SHADER_WATER_CLASSIC>",
	    {VX_FIELD(C21, transform_matrix, 0, mat4), VX_FIELD(C21, ModelUVLightmapMatrix, 1, mat4),
	     VX_FIELD(C21, ShadowMapMVPMatrix, 2, mat4), VX_FIELD(C21, ModelUV1Matrix, 3, mat4),
	     VX_FIELD(C21, ModelUV2Matrix, 4, mat4), VX_FIELD(C21, cameraPos, 5, vec4), VX_FIELD(C21, sunPos, 6, vec4),
	     VX_FIELD(C21, fog_colour, 7, vec4), VX_FIELD(C21, fog_enabled, 8, int1), VX_FIELD(C21, fog_begin, 9, float1),
	     VX_FIELD(C21, fog_end, 10, float1), VX_FIELD(C21, timeSec, 11, float1), VX_UNIT(12, 0), VX_UNIT(13, 1)}));
	// The three shadow matrices share position 3. The fixed units come last, with unit 0 at
	// position 17 up to unit 3 at position 20.
	add(layout<C22>("gfx_api::constant_buffer_type<SHADER_WATER_HIGH>",
	                {VX_FIELD(C22, transform_matrix, 0, mat4),
	                 VX_FIELD(C22, ViewMatrix, 1, mat4),
	                 VX_FIELD(C22, ModelUVLightmapMatrix, 2, mat4),
	                 VX_ARRAY(C22, ShadowMapMVPMatrix, 3, mat4, 3),
	                 VX_FIELD(C22, cameraPos, 4, vec4),
	                 VX_FIELD(C22, sunPos, 5, vec4),
	                 VX_FIELD(C22, emissiveLight, 6, vec4),
	                 VX_FIELD(C22, ambientLight, 7, vec4),
	                 VX_FIELD(C22, diffuseLight, 8, vec4),
	                 VX_FIELD(C22, specularLight, 9, vec4),
	                 VX_FIELD(C22, fog_colour, 10, vec4),
	                 VX_FIELD(C22, ShadowMapCascadeSplits, 11, vec4),
	                 VX_FIELD(C22, ShadowMapSize, 12, int1),
	                 VX_FIELD(C22, fog_enabled, 13, int1),
	                 VX_FIELD(C22, fog_begin, 14, float1),
	                 VX_FIELD(C22, fog_end, 15, float1),
	                 VX_FIELD(C22, timeSec, 16, float1),
	                 VX_UNIT(17, 0),
	                 VX_UNIT(18, 1),
	                 VX_UNIT(19, 2),
	                 VX_UNIT(20, 3)}));
	add(layout<constant_buffer_type<SHADER_WORLD_TO_SCREEN>>(
	    "gfx_api::constant_buffer_type<SHADER_WORLD_TO_SCREEN>",
	    {VX_FIELD(constant_buffer_type<SHADER_WORLD_TO_SCREEN>, gamma, 0, float1)}));
	// swizzle holds integers and therefore needs the ivec4 call; the float call would be refused
	// for an integer uniform.
	add(layout<C24>("gfx_api::constant_buffer_type<SHADER_DEBUG_TEXTURE2D_QUAD>",
	                {VX_FIELD(C24, transformationMatrix, 0, mat4), VX_FIELD(C24, uvTransformMatrix, 1, mat4),
	                 VX_FIELD(C24, swizzle, 2, ivec4), VX_FIELD(C24, color, 3, vec4),
	                 VX_FIELD(C24, texture, 4, int1)}));
	// Same start as the plain 2D table, but layer takes position 4 and moves texture to 5.
	add(layout<C25>("gfx_api::constant_buffer_type<SHADER_DEBUG_TEXTURE2DARRAY_QUAD>",
	                {VX_FIELD(C25, transformationMatrix, 0, mat4), VX_FIELD(C25, uvTransformMatrix, 1, mat4),
	                 VX_FIELD(C25, swizzle, 2, ivec4), VX_FIELD(C25, color, 3, vec4), VX_FIELD(C25, layer, 4, int1),
	                 VX_FIELD(C25, texture, 5, int1)}));
	return registry;
}
} // namespace

// Returns a function that uploads one block of the given type to this pipeline, or an empty one if
// the type has no table, so callers must check before calling it. The function keeps a pointer to
// pso, which must therefore outlive it and stay at the same address.
uniform_upload_function uniformUploadFunctionFor(gl_pipeline_state_object &pso, const std::type_index &blockType)
{
	// Built on the first call and constant from then on, so the pointer to an entry taken below
	// stays valid for later uploads.
	static const std::unordered_map<std::type_index, BlockLayout> registry = makeRegistry();
	auto found = registry.find(blockType);
	if (found == registry.end())
	{
		debug(LOG_ERROR, "Missing mapping for uniform block type: %s", blockType.name());
		ASSERT(false, "Missing mapping for uniform block type");
		return {};
	}
	const BlockLayout *block = &found->second;
	// The location lists are reached through this pointer at upload time, so locations filled in
	// after this call are still seen.
	gl_pipeline_state_object *owner = &pso;
	return [owner, block](const void *data, size_t size)
	{
		// The size must match exactly. On a mismatch nothing is sent and the uniforms keep their
		// previous values, because offsets applied to a block of another size could read beyond
		// it.
		if (size != block->size)
		{
			debug(LOG_ERROR, "Unexpected buffer size; received %zu, expecting %zu", size, block->size);
			// The failed condition as the upload states it, for a named block type or for the block of a mode.
			const bool modeBlock = std::strncmp(block->name, "gfx_api::constant_buffer_type", 29) == 0;
			// The 29 characters compared above are the whole of "gfx_api::constant_buffer_type",
			// so the test matches whichever shader name follows in angle brackets.
			debug_assertFailed(__LINE__, __func__, __FILE__ ":" VX_DEBUG_STRINGIFY(__LINE__),
			                   modeBlock ? "buflen == sizeof(const gfx_api::constant_buffer_type<shader>)"
			                             : "buflen == sizeof(const T)");
			return;
		}
		const auto *bytes = static_cast<const uint8_t *>(data);
		for (const Field &field : block->fields)
		{
			const size_t pos = static_cast<size_t>(field.position);
			if (pos >= owner->locations.size())
				continue; // a pipeline whose program was never created
			issue(field, owner->locations[pos], bytes);
			// A uniform can have a second location, with -1 meaning none. It receives the same
			// bytes, or the two copies would disagree. The size test allows this list to be
			// shorter than the main one.
			if (pos < owner->duplicateFragmentUniformLocations.size() &&
			    owner->duplicateFragmentUniformLocations[pos] != -1)
				issue(field, owner->duplicateFragmentUniformLocations[pos], bytes);
		}
	};
}
} // namespace gfx_api
