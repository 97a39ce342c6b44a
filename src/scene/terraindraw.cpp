// Terrain and water passes: the depth pre-pass, the shadow depth maps, the colour pass of each quality and the
// three water passes, drawing the sectors chosen for this frame with as few calls as the limits allow.
#include "src/scene/terrain_local.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/gfx_api_uniforms.h"
#include "lib/ivis_opengl/pielighting.h"
#include "lib/ivis_opengl/piestate.h"
#include "src/main/loop.h"
#include "src/map/groundtypes.h"
#include "src/scene/terrainquality.h"
#include "src/texture/texture.h"

#include <glm/gtc/matrix_transform.hpp>

// Draws the sectors whose drawThisFrame is set, in passes whose order matters. renderTerrainFrame
// first lays down the ground's depth and then runs the colour pass, which tests depth without
// writing it; at classic quality the water is drawn between the two, while at medium and high
// quality drawWater adds it in a separate call. The indexed passes share one draw batch, so each
// pass closes it before it unbinds its buffers. The water passes also share a clock, which moves
// on after each one that is drawn.
bool dreOpen = false;
// Meaningful only while dreOpen is true. dreStart and dreEnd bound the vertices in use; dreOffset
// and dreCount are in indices, not bytes, which is why finishDrawRangeElements multiplies the
// offset by 4, the size of a 32-bit index.
int dreStart = 0, dreEnd = 0, dreCount = 0, dreOffset = 0;

namespace
{
using namespace gfx_api;

using GeometryVertex = vertex_buffer_description<12, vertex_attribute_input_rate::per_vertex,
                                                 vertex_attribute_description<0, vertex_attribute_type::floats3, 0>>;
using WaterVertex = vertex_buffer_description<16, vertex_attribute_input_rate::per_vertex,
                                              vertex_attribute_description<0, vertex_attribute_type::floats4, 0>>;
using DecalVertexInput =
    vertex_buffer_description<60, vertex_attribute_input_rate::per_vertex,
                              vertex_attribute_description<0, vertex_attribute_type::floats3, 0>,
                              vertex_attribute_description<1, vertex_attribute_type::floats2, 12>,
                              vertex_attribute_description<3, vertex_attribute_type::floats3, 20>,
                              vertex_attribute_description<4, vertex_attribute_type::floats4, 32>,
                              vertex_attribute_description<5, vertex_attribute_type::int32_single, 48>,
                              vertex_attribute_description<6, vertex_attribute_type::bytes4_integer, 52>,
                              vertex_attribute_description<7, vertex_attribute_type::bytes4_normalised, 56>>;

// The world's triangles face the camera wound clockwise on screen (as the models are), so the faces turned away
// from the camera are the ones OpenGL counts as front faces.
constexpr cull_mode cullFacesTurnedAway = cull_mode::cull_gl_front;

// The mask controls colour writes: the two depth-only pipelines pass 0, the terrain and water
// colour pipelines 255.
template <REND_MODE blend, DEPTH_MODE depth, uint8_t mask, polygon_offset offset, cull_mode cull>
using Raster = rasterizer_state<blend, depth, mask, offset, stencil_mode::stencil_off, cull>;

using LightmapRepeat = texture_description<0, sampler_type::linear_repeat>;
using ShadowMapSlot = texture_description<9, sampler_type::linear_border, pixel_format_target::depth_map,
                                          border_color::border_solid_white>;

using TerrainDepthPSO = pipeline_state_helper<
    Raster<REND_MODE::blend_none, DEPTH_MODE::depth_test_write, 0, polygon_offset::offset_on, cullFacesTurnedAway>,
    primitive_type::triangle_list, index_type::index32, std::tuple<constant_buffer_type<SHADER_TERRAIN_DEPTH>>,
    std::tuple<GeometryVertex>, std::tuple<LightmapRepeat>, SHADER_TERRAIN_DEPTH>;
using TerrainDepthMapPSO = pipeline_state_helper<
    Raster<REND_MODE::blend_none, DEPTH_MODE::depth_test_write, 0, polygon_offset::offset_off, cull_mode::cull_off>,
    primitive_type::triangle_list, index_type::index32, std::tuple<constant_buffer_type<SHADER_TERRAIN_DEPTHMAP>>,
    std::tuple<GeometryVertex>, std::tuple<LightmapRepeat>, SHADER_TERRAIN_DEPTHMAP>;

using CombinedTextures =
    std::tuple<texture_description<0, sampler_type::linear_clamp>,
               texture_description<1, sampler_type::trilinear_repeat, pixel_format_target::texture_2d_array>,
               texture_description<2, sampler_type::trilinear_repeat, pixel_format_target::texture_2d_array>,
               texture_description<3, sampler_type::trilinear_repeat, pixel_format_target::texture_2d_array>,
               texture_description<4, sampler_type::trilinear_repeat, pixel_format_target::texture_2d_array>,
               texture_description<5, sampler_type::trilinear_clamp, pixel_format_target::texture_2d_array>,
               texture_description<6, sampler_type::trilinear_clamp, pixel_format_target::texture_2d_array>,
               texture_description<7, sampler_type::trilinear_clamp, pixel_format_target::texture_2d_array>,
               texture_description<8, sampler_type::trilinear_clamp, pixel_format_target::texture_2d_array>,
               ShadowMapSlot>;
// Depth is tested but not written, because the pre-pass has already stored the ground's depth.
// Each combination of blend mode and shader is a distinct type with its own instance(), so drawing
// and recompiling must name the same combination to reach the same pipeline.
template <REND_MODE blend, SHADER_MODE shader>
using CombinedPSO = pipeline_state_helper<
    Raster<blend, DEPTH_MODE::depth_test_nowrite, 255, polygon_offset::offset_off, cullFacesTurnedAway>,
    primitive_type::triangle_list, index_type::index32, std::tuple<TerrainCombinedUniforms>,
    std::tuple<DecalVertexInput>, CombinedTextures, shader>;

// The order of the texture descriptions is the order in which drawWaterPass must receive its
// textures; the lightmap sits in slot 0, 2 or 3 depending on the quality. Blending differs as
// well: classic water is opaque, medium multiplies what is already on screen, high uses alpha.
template <REND_MODE blend, SHADER_MODE shader, typename Textures>
using WaterPSO = pipeline_state_helper<
    Raster<blend, DEPTH_MODE::depth_test_nowrite, 255, polygon_offset::offset_off, cullFacesTurnedAway>,
    primitive_type::triangle_list, index_type::index32, std::tuple<constant_buffer_type<shader>>,
    std::tuple<WaterVertex>, Textures, shader>;
using ClassicWaterPSO = WaterPSO<REND_MODE::blend_none, SHADER_WATER_CLASSIC,
                                 std::tuple<texture_description<0, sampler_type::linear_clamp>,
                                            texture_description<1, sampler_type::trilinear_repeat>>>;
using NormalWaterPSO = WaterPSO<REND_MODE::blend_multiply, SHADER_WATER,
                                std::tuple<texture_description<0, sampler_type::trilinear_repeat>,
                                           texture_description<1, sampler_type::trilinear_repeat>,
                                           texture_description<2, sampler_type::linear_clamp>>>;
using HighWaterPSO =
    WaterPSO<REND_MODE::blend_alpha, SHADER_WATER_HIGH,
             std::tuple<texture_description<0, sampler_type::trilinear_repeat, pixel_format_target::texture_2d_array>,
                        texture_description<1, sampler_type::trilinear_repeat, pixel_format_target::texture_2d_array>,
                        texture_description<2, sampler_type::trilinear_repeat, pixel_format_target::texture_2d_array>,
                        texture_description<3, sampler_type::linear_clamp>,
                        texture_description<4, sampler_type::linear_border, pixel_format_target::depth_map,
                                            border_color::border_solid_white>>>;

// Rises by 0.1 per second of graphics time and is never reset, so the water's movement carries on
// across maps.
float waterTime = 0.f;

template <typename PSO> void drawGeometrySectors(PSO &pso)
{
	// The loops follow the storage order of terrain.sector, x * ySectors + y, so sectors whose
	// index ranges follow one another arrive in turn and can merge. For example, ranges at offsets
	// 0 and 600 with 600 indices each become one draw of 1200; a skipped sector leaves a gap, and
	// the next range starts a new batch.
	for (int x = 0; x < terrain.xSectors; ++x)
		for (int y = 0; y < terrain.ySectors; ++y)
		{
			const Sector &s = terrain.sector(x, y);
			if (s.drawThisFrame)
				addDrawRangeElements(pso, s.geometryOffset, s.geometryOffset + s.geometrySize, s.geometryIndexSize,
				                     s.geometryIndexOffset);
		}
	// Draws the last open batch, which nothing else would flush, and closes it so that the next
	// pass does not append to ranges meant for this pipeline.
	finishDrawRangeElements(pso);
}

template <typename PSO> void drawWaterSectors(PSO &pso)
{
	// Water ranges merge as the geometry ranges do. A range of zero indices adds nothing to the
	// batch, and a batch that stays at zero is closed without a draw call.
	for (int x = 0; x < terrain.xSectors; ++x)
		for (int y = 0; y < terrain.ySectors; ++y)
		{
			const Sector &s = terrain.sector(x, y);
			if (s.drawThisFrame)
				addDrawRangeElements(pso, s.waterOffset, s.waterOffset + s.waterSize, s.waterIndexSize,
				                     s.waterIndexOffset);
		}
	finishDrawRangeElements(pso);
}

struct Fog
{
	// An int because the value is copied straight into the shader blocks, where 1 means fog and 0
	// none.
	int enabled;
	float start, end;
	glm::vec4 colour;
};

Fog fogState()
{
	const PieRenderState state = pie_CopyRenderState();
	return {state.fogActive ? 1 : 0, state.fogBegin, state.fogEnd, pal_PIELIGHTtoVec4(state.fogColour)};
}

glm::mat4 uv1Matrix()
{
	// (x, y, z) -> (t - z / 512, x / 512, z)
	glm::mat4 m(0.f);
	// glm indexes by column first, so m[0][1] feeds x into the second output. With the clock at
	// 0.3, the point x = 1024, z = 512 gives (0.3 - 1, 2) = (-0.7, 2). The pattern repeats every
	// 512 units, or four tiles of 128.
	m[0][1] = 1.f / 512.f;
	m[2][0] = -1.f / 512.f;
	// The clock sits in the translation column, so it is scaled by the input's w and shifts the
	// texture by its full value only when w is 1.
	m[3][0] = waterTime;
	m[2][2] = 1.f;
	m[3][3] = 1.f;
	return m;
}

glm::mat4 uv2Matrix()
{
	// Same axis swap as uv1Matrix, but without the clock and with a repeat of 640 units, five
	// tiles. Against the four tiles of the first matrix, the two patterns line up again only every
	// 20 tiles, which hides the repetition.
	glm::mat4 m(0.f);
	m[0][1] = 1.f / 640.f;
	m[2][0] = -1.f / 640.f;
	m[2][2] = 1.f;
	m[3][3] = 1.f;
	return m;
}

void advanceWaterTime()
{
	// deltaGraphicsTime is in milliseconds: a frame of 20 ms adds 0.002. A paused game leaves the
	// clock, and so the water, standing still.
	if (!isGamePaused())
		waterTime += 0.1f * float(deltaGraphicsTime) / 1000.f;
}

glm::vec4 splits(const ShadowCascadesInfo &cascades)
{
	// The three cascade split distances, with the far plane of the projection in w as the end of
	// the last range.
	return {cascades.splitDistance[0], cascades.splitDistance[1], cascades.splitDistance[2], pie_PerspectiveZFar()};
}

template <typename Block> void setSceneLights(Block &block)
{
	// The index passed to pie_GetLighting selects the component, so this order must match the one
	// used there. A template, because the terrain and water blocks are unrelated types that merely
	// share these field names.
	block.emissiveLight = pie_GetLighting(0);
	block.ambientLight = pie_GetLighting(1);
	block.diffuseLight = pie_GetLighting(2);
	block.specularLight = pie_GetLighting(3);
}

// The set-up the three water passes share: their pipeline with the textures given, every block field they have in
// common (the texture matrices and scene lights where a pass's block has them), the draw over the chosen sectors and
// the water's clock. The caller fills the fields only its pass has.
template <typename PSO, typename Block, typename... Textures>
void drawWaterPass(Block &block, const glm::mat4 &mvp, const glm::mat4 &lightmapMatrix, const glm::vec3 &cameraPos,
                   const glm::vec3 &sunPos, Textures *...textures)
{
	// The pipeline must be in use before textures, buffers and constants are bound to it. The
	// index buffer is dereferenced below, so callers return early when waterIndexVBO is null.
	auto &pso = PSO::instance();
	pso.use();
	pso.bind_textures(textures...);
	pso.bind_vertex_buffers(terrain.waterVBO.get());
	const Fog fog = fogState();
	block.transform_matrix = mvp;
	block.ModelUVLightmapMatrix = lightmapMatrix;
	// Resolved at compile time: a block without these fields drops the branch instead of failing
	// to compile. Only the first matrix is tested for, so a block that has ModelUV1Matrix must
	// have ModelUV2Matrix too.
	if constexpr (requires { block.ModelUV1Matrix; })
	{
		block.ModelUV1Matrix = uv1Matrix();
		block.ModelUV2Matrix = uv2Matrix();
	}
	if constexpr (requires { block.emissiveLight; })
		setSceneLights(block);
	block.cameraPos = glm::vec4(cameraPos, 0.f);
	// Only the direction of the sun is passed on, so sunPos must not be the zero vector, which has
	// no direction to normalise.
	block.sunPos = glm::vec4(glm::normalize(sunPos), 0.f);
	block.fog_colour = fog.colour;
	block.fog_enabled = fog.enabled;
	block.fog_begin = fog.start;
	block.fog_end = fog.end;
	// The clock runs at a tenth of a second per second, so the factor of 10 turns it back into
	// seconds.
	block.timeSec = waterTime * 10.f;
	pso.set_constants(block);
	context::get().bind_index_buffer(*terrain.waterIndexVBO, index_type::index32);
	drawWaterSectors(pso);
	pso.unbind_vertex_buffers(terrain.waterVBO.get());
	context::get().unbind_index_buffer(*terrain.waterIndexVBO);
	// Advanced after the draw, once per pass. When a water function returns early, for instance on
	// a map without water, the clock does not move.
	advanceWaterTime();
}

void drawWaterClassic(const glm::mat4 &mvp, const glm::mat4 &lightmapMatrix, const glm::vec3 &cameraPos,
                      const glm::vec3 &sunPos)
{
	if (!terrain.waterIndexVBO)
		return; // a map without water
	texture *water = getClassicWaterTexture();
	ASSERT(water != nullptr, "Failed to load water legacy texture?");
	constant_buffer_type<SHADER_WATER_CLASSIC> block{};
	block.ShadowMapMVPMatrix = glm::mat4(1.f);
	// Lightmap first, then water, to match slots 0 and 1 of ClassicWaterPSO.
	drawWaterPass<ClassicWaterPSO>(block, mvp, lightmapMatrix, cameraPos, sunPos, getTerrainLightmapTexture(), water);
}

void drawWaterNormalImpl(const glm::mat4 &mvp, const glm::vec3 &cameraPos, const glm::vec3 &sunPos)
{
	if (!terrain.waterIndexVBO)
		return;
	if (!terrainTextures.waterTexturesNormal.tex1 || !terrainTextures.waterTexturesNormal.tex2)
	{
		ASSERT(false, "Failed to load water texture");
		return;
	}
	constant_buffer_type<SHADER_WATER> block{};
	drawWaterPass<NormalWaterPSO>(block, mvp, getTerrainLightmapMatrix(), cameraPos, sunPos, terrainTextures.waterTexturesNormal.tex1,
	                              terrainTextures.waterTexturesNormal.tex2, getTerrainLightmapTexture());
}

void drawWaterHighImpl(const glm::mat4 &mvp, const glm::mat4 &view, const glm::vec3 &cameraPos, const glm::vec3 &sunPos,
                       const ShadowCascadesInfo &cascades)
{
	if (!terrain.waterIndexVBO)
		return;
	if (!terrainTextures.waterTexturesHigh.tex)
	{
		ASSERT(false, "Failed to load water textures");
		return;
	}
	constant_buffer_type<SHADER_WATER_HIGH> block{};
	// Only the high quality block takes the view matrix and cascades here; they must be set before
	// drawWaterPass, which uploads the block.
	block.ViewMatrix = view;
	for (int i = 0; i < 3; ++i)
		block.ShadowMapMVPMatrix[i] = cascades.shadowMVPMatrix[i];
	block.ShadowMapCascadeSplits = splits(cascades);
	block.ShadowMapSize = cascades.shadowMapSize;
	drawWaterPass<HighWaterPSO>(block, mvp, getTerrainLightmapMatrix(), cameraPos, sunPos, terrainTextures.waterTexturesHigh.tex,
	                            terrainTextures.waterTexturesHigh.tex_nm, terrainTextures.waterTexturesHigh.tex_sm, getTerrainLightmapTexture(),
	                            context::get().getDepthTexture());
}

template <typename PSO>
void drawCombined(const glm::mat4 &mvp, const glm::mat4 &view, const glm::vec3 &cameraPos, const glm::vec3 &sunPos,
                  const ShadowCascadesInfo &cascades)
{
	auto &pso = PSO::instance();
	pso.use();
	pso.bind_textures(getTerrainLightmapTexture(), terrainTextures.groundTexArr, terrainTextures.groundNormalArr,
	                  terrainTextures.groundSpecularArr, terrainTextures.groundHeightArr, decalTexArr, decalNormalArr,
	                  decalSpecularArr, decalHeightArr, context::get().getDepthTexture());
	pso.bind_vertex_buffers(terrain.terrainDecalVBO.get());
	// Large: one block, built once per frame, kept off the stack.
	static TerrainCombinedUniforms block;
	// The static block keeps its values between calls, so it is cleared first; otherwise a field
	// not set this time would carry over from the previous draw.
	block = TerrainCombinedUniforms{};
	const Fog fog = fogState();
	block.ModelViewProjectionMatrix = mvp;
	block.ViewMatrix = view;
	block.ModelUVLightmapMatrix = getTerrainLightmapMatrix();
	for (int i = 0; i < 3; ++i)
		block.ShadowMapMVPMatrix[i] = cascades.shadowMVPMatrix[i];
	block.groundScale = glm::mat4(0.f);
	// The matrix serves as an array of 16 scales, one per ground type, and types beyond the
	// sixteenth get none. Type 6 lands in column 1, row 2.
	for (size_t i = 0; i < groundTypeCount() && i < 16; ++i)
	{
		// textureSize counts tiles: a size of 2 gives 1 / 256, so the texture repeats every 256
		// world units. A size of zero or less yields a scale of 0 instead of a division by zero.
		const float size = groundTypeByIndex(i).textureSize;
		block.groundScale[int(i / 4)][int(i % 4)] = size > 0.f ? 1.f / (size * 128.f) : 0.f;
	}
	block.cameraPos = glm::vec4(cameraPos, 0.f);
	block.sunPos = glm::vec4(glm::normalize(sunPos), 0.f);
	setSceneLights(block);
	block.fogColour = fog.colour;
	block.ShadowMapCascadeSplits = splits(cascades);
	block.ShadowMapSize = cascades.shadowMapSize;
	block.fogEnabled = fog.enabled;
	block.fogEnd = fog.end;
	block.fogBegin = fog.start;
	block.quality = int(currentTerrainShaderQuality());
	const auto size = context::get().getDrawableDimensions();
	block.viewportWidth = int(size.first);
	block.viewportHeight = int(size.second);
	pie_CopyPointLightFrameData(block);
	pso.set_uniforms(block);
	// The current run of vertices, open while count is above zero. This pass draws without an
	// index buffer, so it merges runs itself rather than through the shared batch.
	int first = 0, count = 0;
	auto flush = [&]()
	{
		if (count > 0)
			pso.draw(size_t(first), size_t(count));
		count = 0;
	};
	for (int x = 0; x < terrain.xSectors; ++x)
	{
		for (int y = 0; y < terrain.ySectors; ++y)
		{
			const Sector &s = terrain.sector(x, y);
			if (!s.drawThisFrame)
			{
				flush();
				continue;
			}
			// Offsets 0 and 2700 with 2700 vertices each merge into one draw of 5400. A hidden
			// sector has already flushed the run, so the next visible one starts afresh.
			if (count > 0 && s.terrainAndDecalOffset == first + count)
				count += s.terrainAndDecalSize;
			else
			{
				flush();
				first = s.terrainAndDecalOffset;
				count = s.terrainAndDecalSize;
			}
		}
		// Ends the run at each column of sectors, so one draw covers at most ySectors sectors.
		flush();
	}
	pso.unbind_vertex_buffers(terrain.terrainDecalVBO.get());
}
} // namespace

void renderTerrainDepthMap(const glm::mat4 &cascadeMatrix)
{
	// The shadow pass uses the same drawThisFrame flags as the camera passes, so a sector culled
	// for the camera casts no terrain shadow either.
	if (!terrain.initialised || !terrain.geometryVBO || !terrain.geometryIndexVBO)
		return;
	auto &pso = TerrainDepthMapPSO::instance();
	pso.use();
	pso.bind_textures(getTerrainLightmapTexture());
	pso.bind_vertex_buffers(terrain.geometryVBO.get());
	const Fog fog = fogState();
	pso.set_constants(constant_buffer_type<SHADER_TERRAIN_DEPTHMAP>{cascadeMatrix, fog.enabled, fog.start, fog.end});
	context::get().bind_index_buffer(*terrain.geometryIndexVBO, index_type::index32);
	drawGeometrySectors(pso);
	pso.unbind_vertex_buffers(terrain.geometryVBO.get());
	context::get().unbind_index_buffer(*terrain.geometryIndexVBO);
}

void renderTerrainFrame(const glm::mat4 &perspectiveViewMatrix, const glm::mat4 &viewMatrix, const glm::vec3 &cameraPos,
                        const glm::vec3 &sunPos, const ShadowCascadesInfo &shadowCascades)
{
	if (!terrain.initialised || !terrain.geometryVBO || !terrain.geometryIndexVBO)
		return;
	{
		auto &pso = TerrainDepthPSO::instance();
		pso.use();
		pso.bind_textures(getTerrainLightmapTexture());
		pso.bind_vertex_buffers(terrain.geometryVBO.get());
		const Fog fog = fogState();
		constant_buffer_type<SHADER_TERRAIN_DEPTH> block{};
		block.transform_matrix = perspectiveViewMatrix;
		block.paramX = terrainLightmapParamX();
		block.paramY = terrainLightmapParamY();
		block.unused_matrix1 = glm::mat4(1.f);
		block.unused_matrix2 = glm::mat4(1.f);
		block.fog_enabled = fog.enabled;
		block.fog_begin = fog.start;
		block.fog_end = fog.end;
		pso.set_constants(block);
		context::get().bind_index_buffer(*terrain.geometryIndexVBO, index_type::index32);
		// The offset gives the pre-pass slightly larger depth values than the surface itself, so
		// that the colour pass, which draws the ground from a different vertex buffer, is not
		// rejected through rounding differences. It is set back to zero after the draw so that it
		// does not shift later passes.
		context::get().set_polygon_offset(0.1f, 1.f);
		drawGeometrySectors(pso);
		context::get().set_polygon_offset(0.f, 0.f);
		pso.unbind_vertex_buffers(terrain.geometryVBO.get());
		context::get().unbind_index_buffer(*terrain.geometryIndexVBO);
	}
	if (!terrain.terrainDecalVBO)
		return;
	switch (currentTerrainShaderQuality())
	{
	case CLASSIC:
		// Water must come first: it is opaque and the ground is then alpha-blended over it, so the
		// water shows through where the ground is transparent. Neither writes depth, so the call
		// order decides which lies on top.
		drawWaterClassic(perspectiveViewMatrix, getTerrainLightmapMatrix(), cameraPos, sunPos);
		drawCombined<CombinedPSO<REND_MODE::blend_alpha, SHADER_TERRAIN_COMBINED_CLASSIC>>(
		    perspectiveViewMatrix, viewMatrix, cameraPos, sunPos, shadowCascades);
		break;
	case MEDIUM:
		drawCombined<CombinedPSO<REND_MODE::blend_none, SHADER_TERRAIN_COMBINED_MEDIUM>>(
		    perspectiveViewMatrix, viewMatrix, cameraPos, sunPos, shadowCascades);
		break;
	case HIGH_QUALITY:
		drawCombined<CombinedPSO<REND_MODE::blend_none, SHADER_TERRAIN_COMBINED_HIGH>>(
		    perspectiveViewMatrix, viewMatrix, cameraPos, sunPos, shadowCascades);
		break;
	case TERRAIN_QUALITY_NOT_CHOSEN:
		break; // chosen as soon as a renderer exists
	}
}

void recompileTerrainCombinedPipeline()
{
	// instance() needs a live graphics context, so this returns before touching a pipeline. Only
	// the pipeline of the current quality is rebuilt.
	if (!context::isInitialized())
		return;
	switch (currentTerrainShaderQuality())
	{
	case CLASSIC:
		CombinedPSO<REND_MODE::blend_alpha, SHADER_TERRAIN_COMBINED_CLASSIC>::instance().recompile();
		break;
	case MEDIUM:
		CombinedPSO<REND_MODE::blend_none, SHADER_TERRAIN_COMBINED_MEDIUM>::instance().recompile();
		break;
	case HIGH_QUALITY:
		CombinedPSO<REND_MODE::blend_none, SHADER_TERRAIN_COMBINED_HIGH>::instance().recompile();
		break;
	case TERRAIN_QUALITY_NOT_CHOSEN:
		break;
	}
}

void recompileWaterPipeline()
{
	if (!context::isInitialized())
		return;
	switch (currentTerrainShaderQuality())
	{
	// These cases must name the same pipeline types as the draw functions, or the rebuild would
	// leave the one in use unchanged.
	case CLASSIC:
		ClassicWaterPSO::instance().recompile();
		break;
	case MEDIUM:
		NormalWaterPSO::instance().recompile();
		break;
	case HIGH_QUALITY:
		HighWaterPSO::instance().recompile();
		break;
	case TERRAIN_QUALITY_NOT_CHOSEN:
		break;
	}
}

void drawWater(const glm::mat4 &perspectiveViewMatrix, const glm::mat4 &viewMatrix, const glm::vec3 &cameraPos,
               const glm::vec3 &sunPos, const ShadowCascadesInfo &shadowCascades)
{
	if (!terrain.initialised)
		return;
	// Classic quality matches neither branch, because renderTerrainFrame has already drawn its
	// water; drawing it again would also advance the clock twice in a frame.
	if (currentTerrainShaderQuality() == HIGH_QUALITY)
		drawWaterHighImpl(perspectiveViewMatrix, viewMatrix, cameraPos, sunPos, shadowCascades);
	else if (currentTerrainShaderQuality() == MEDIUM)
		drawWaterNormalImpl(perspectiveViewMatrix, cameraPos, sunPos);
}
