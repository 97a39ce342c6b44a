// The model drawing pipelines: seven per instanced colour program, five per non-instanced program, one
// depth-only and one for stencil shadow volumes. Each is built on its first use.
#pragma once

#include "lib/ivis_opengl/gfx_api_uniforms.h"

#include <tuple>

namespace pie_pipelines
{
using namespace gfx_api;

using ModelVertexBuffers =
    std::tuple<vertex_buffer_description<12, vertex_attribute_input_rate::per_vertex,
                                         vertex_attribute_description<0, vertex_attribute_type::floats3, 0>>,
               vertex_buffer_description<12, vertex_attribute_input_rate::per_vertex,
                                         vertex_attribute_description<3, vertex_attribute_type::floats3, 0>>,
               vertex_buffer_description<16, vertex_attribute_input_rate::per_vertex,
                                         vertex_attribute_description<1, vertex_attribute_type::floats4, 0>>,
               vertex_buffer_description<16, vertex_attribute_input_rate::per_vertex,
                                         vertex_attribute_description<4, vertex_attribute_type::floats4, 0>>>;

using InstanceBuffer =
    vertex_buffer_description<96, vertex_attribute_input_rate::per_instance,
                              vertex_attribute_description<5, vertex_attribute_type::floats4, 0>,
                              vertex_attribute_description<6, vertex_attribute_type::floats4, 16>,
                              vertex_attribute_description<7, vertex_attribute_type::floats4, 32>,
                              vertex_attribute_description<8, vertex_attribute_type::floats4, 48>,
                              vertex_attribute_description<9, vertex_attribute_type::floats4, 64>,
                              vertex_attribute_description<10, vertex_attribute_type::bytes4_normalised, 80>,
                              vertex_attribute_description<11, vertex_attribute_type::bytes4_normalised, 84>>;

using InstancedVertexBuffers =
    decltype(std::tuple_cat(std::declval<ModelVertexBuffers>(), std::declval<std::tuple<InstanceBuffer>>()));

using DepthOnlyVertexBuffers =
    std::tuple<vertex_buffer_description<12, vertex_attribute_input_rate::per_vertex,
                                         vertex_attribute_description<0, vertex_attribute_type::floats3, 0>>,
               vertex_buffer_description<12, vertex_attribute_input_rate::per_vertex,
                                         vertex_attribute_description<3, vertex_attribute_type::floats3, 0>>,
               InstanceBuffer>;

using ModelTextures = std::tuple<
    texture_description<0, sampler_type::trilinear_clamp>, texture_description<1, sampler_type::linear_clamp>,
    texture_description<2, sampler_type::trilinear_clamp>, texture_description<3, sampler_type::trilinear_clamp>>;

using InstancedTextures = std::tuple<
    texture_description<0, sampler_type::trilinear_clamp>, texture_description<1, sampler_type::linear_clamp>,
    texture_description<2, sampler_type::trilinear_clamp>, texture_description<3, sampler_type::trilinear_clamp>,
    texture_description<4, sampler_type::linear_border, pixel_format_target::depth_map,
                        border_color::border_solid_white>,
    texture_description<5, sampler_type::linear_clamp>>;

// Only blending and depth handling vary between colour pipelines; the rest is fixed here, so an
// instanced and a non-instanced draw with the same two arguments get the same raster state.
// Stencil stays off because the stencil counts belong to ShadowVolume, and a colour draw that
// touched them would disturb the shadows. Culling is fixed too: DepthOnly and ShadowVolume spell
// out their own cull modes, so a change made here does not reach them.
template <REND_MODE blend, DEPTH_MODE depth>
using ColourRasterizer = rasterizer_state<blend, depth, 255, polygon_offset::offset_off, stencil_mode::stencil_off,
                                          cull_mode::cull_gl_front>;

// One draw covers many models because the per-model values come from a fifth vertex buffer that
// advances once per instance. Its 96-byte stride must match MeshInstanceData: the matrix fills
// offsets 0 to 63 as four columns, packedValues starts at 64, the two colours sit at 80 and 84,
// and the last 8 bytes are not read. Locations run up to 11, hence the need for 12 vertex
// attributes. Reads outside the depth map at texture 4 return its white border, 1.0, instead of
// repeating edge texels.
template <SHADER_MODE shader, REND_MODE blend, DEPTH_MODE depth>
using Instanced =
    pipeline_state_helper<ColourRasterizer<blend, depth>, primitive_type::triangle_list, index_type::index16,
                          std::tuple<Draw3DShapeInstancedGlobalUniforms, Draw3DShapeInstancedPerMeshUniforms>,
                          InstancedVertexBuffers, InstancedTextures, shader>;

// Here the values of a single model arrive in a third uniform block instead of an instance buffer,
// so that block has to be set for each model drawn. The four vertex streams keep the order used by
// Instanced, which is not the order of their locations: buffers 0, 1, 2 and 3 feed locations 0, 3,
// 1 and 4. Textures stop at slot 3, so these shaders get no depth map. Each argument combination
// is a distinct type, which ShaderOnce tracks separately even when the shader is the same.
template <SHADER_MODE shader, REND_MODE blend, DEPTH_MODE depth>
using NonInstanced = pipeline_state_helper<
    ColourRasterizer<blend, depth>, primitive_type::triangle_list, index_type::index16,
    std::tuple<Draw3DShapeGlobalUniforms, Draw3DShapePerMeshUniforms, Draw3DShapePerInstanceUniforms>,
    ModelVertexBuffers, ModelTextures, shader>;

using DepthOnly = pipeline_state_helper<
    rasterizer_state<REND_MODE::blend_none, DEPTH_MODE::depth_test_write, 255, polygon_offset::offset_off,
                     stencil_mode::stencil_off, cull_mode::cull_shadow_back>,
    primitive_type::triangle_list, index_type::index16, std::tuple<Draw3DShapeInstancedDepthOnlyGlobalUniforms>,
    DepthOnlyVertexBuffers, std::tuple<>, SHADER_COMPONENT_DEPTH_INSTANCED>;

using ShadowVolume = pipeline_state_helper<
    rasterizer_state<REND_MODE::blend_none, DEPTH_MODE::depth_test_nowrite, 0, polygon_offset::offset_off,
                     stencil_mode::stencil_volume_count, cull_mode::cull_off>,
    primitive_type::triangle_list, index_type::index16, std::tuple<constant_buffer_type<SHADER_GENERIC_COLOR>>,
    std::tuple<vertex_buffer_description<12, vertex_attribute_input_rate::per_vertex,
                                         vertex_attribute_description<0, vertex_attribute_type::floats3, 0>>>,
    std::tuple<>, SHADER_GENERIC_COLOR>;
} // namespace pie_pipelines
