// The screen matrix and the immediate 2D primitives of the interface (lines, box outlines, bordered boxes,
// filled rectangles), and the 2D pipeline descriptions they and the image, text and drawable code share.
#pragma once

#include "lib/ivis_opengl/gfx_api_pipeline.h"
#include "lib/ivis_opengl/gfx_api_uniforms.h"
#include "lib/ivis_opengl/pietypes.h"

#include <glm/mat4x4.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace gfx_api
{
// The unit square: one buffer of four normalised bytes per vertex.
using UnitSquareVertices =
    vertex_buffer_description<4, vertex_attribute_input_rate::per_vertex,
                              vertex_attribute_description<0, vertex_attribute_type::bytes4_normalised, 0>>;

template <REND_MODE blend, stencil_mode stencil = stencil_mode::stencil_off, cull_mode cull = cull_mode::cull_gl_front>
using Rasterizer2D =
    rasterizer_state<blend, DEPTH_MODE::depth_notest_nowrite, 255, polygon_offset::offset_off, stencil, cull>;

template <typename rasterizer, primitive_type primitive, SHADER_MODE shader, typename textures = std::tuple<>>
using Pipeline2D =
    pipeline_state_helper<rasterizer, primitive, index_type::index16, std::tuple<constant_buffer_type<shader>>,
                          std::tuple<UnitSquareVertices>, textures, shader>;

using LinePSO = Pipeline2D<Rasterizer2D<REND_MODE::blend_alpha>, primitive_type::line_list, SHADER_LINE>;
using BoxFillPSO = Pipeline2D<Rasterizer2D<REND_MODE::blend_none>, primitive_type::triangle_chain, SHADER_RECT>;
using BoxFillAlphaPSO = Pipeline2D<Rasterizer2D<REND_MODE::blend_alpha>, primitive_type::triangle_chain, SHADER_RECT>;
using UniTransBoxPSO = Pipeline2D<Rasterizer2D<REND_MODE::blend_alpha, stencil_mode::stencil_draw_where_set>,
                                  primitive_type::triangle_chain, SHADER_RECT>;
using DrawImagePSO = Pipeline2D<Rasterizer2D<REND_MODE::blend_alpha>, primitive_type::triangle_chain, SHADER_TEXRECT,
                                std::tuple<texture_description<0, sampler_type::linear_clamp>>>;
using DrawImageMipmapPSO =
    Pipeline2D<Rasterizer2D<REND_MODE::blend_alpha>, primitive_type::triangle_chain, SHADER_TEXRECT,
               std::tuple<texture_description<0, sampler_type::trilinear_clamp>>>;
using DrawImageTextPSO =
    Pipeline2D<Rasterizer2D<REND_MODE::blend_premultiplied_text, stencil_mode::stencil_off, cull_mode::cull_off>,
               primitive_type::triangle_chain, SHADER_TEXT,
               std::tuple<texture_description<0, sampler_type::linear_clamp>>>;

// Per-instance rectangle records: a column-major matrix, four packed floats and a colour.
using RectInstanceVertices =
    vertex_buffer_description<96, vertex_attribute_input_rate::per_instance,
                              vertex_attribute_description<5, vertex_attribute_type::floats4, 0>,
                              vertex_attribute_description<6, vertex_attribute_type::floats4, 16>,
                              vertex_attribute_description<7, vertex_attribute_type::floats4, 32>,
                              vertex_attribute_description<8, vertex_attribute_type::floats4, 48>,
                              vertex_attribute_description<9, vertex_attribute_type::floats4, 64>,
                              vertex_attribute_description<10, vertex_attribute_type::bytes4_normalised, 80>>;
using DrawRectInstancedPSO =
    pipeline_state_helper<Rasterizer2D<REND_MODE::blend_none>, primitive_type::triangle_chain, index_type::index16,
                          std::tuple<constant_buffer_type<SHADER_RECT_INSTANCED>>,
                          std::tuple<UnitSquareVertices, RectInstanceVertices>, std::tuple<>, SHADER_RECT_INSTANCED>;

// Two floats of position and two of texture coordinate, in two buffers.
using GfxPositions2D = vertex_buffer_description<8, vertex_attribute_input_rate::per_vertex,
                                                 vertex_attribute_description<0, vertex_attribute_type::floats2, 0>>;
using GfxTexCoords = vertex_buffer_description<8, vertex_attribute_input_rate::per_vertex,
                                               vertex_attribute_description<1, vertex_attribute_type::floats2, 0>>;
template <REND_MODE blend>
using GfxTexturedPipeline =
    pipeline_state_helper<Rasterizer2D<blend>, primitive_type::triangle_chain, index_type::index16,
                          std::tuple<constant_buffer_type<SHADER_GFX_TEXT>>, std::tuple<GfxPositions2D, GfxTexCoords>,
                          std::tuple<texture_description<0, sampler_type::nearest_clamp>>, SHADER_GFX_TEXT>;
using GfxTexturePSO = GfxTexturedPipeline<REND_MODE::blend_alpha>;
} // namespace gfx_api

struct PIERECT_DrawRequest
{
	int32_t x0, y0, x1, y1;
	PIELIGHT colour;
};
struct PIERECT_DrawRequest_f
{
	float x0, y0, x1, y1;
	PIELIGHT colour;
};

// Render pixels (origin top left, y down) to clip space, for the current render size.
glm::mat4 pie_ScreenOrthoMatrix();

void pie_Line(int x0, int y0, int x1, int y1, PIELIGHT colour);
void iV_Lines(const std::vector<std::array<int32_t, 4>> &lines, PIELIGHT colour);
// Left and top edges in the first colour, right and bottom in the second.
void pie_DrawBoxOutline(int x0, int y0, int x1, int y1, PIELIGHT first, PIELIGHT second);
// An opaque fill inset by the border, then the outline of the whole box.
void pie_DrawBorderedBox(int x0, int y0, int x1, int y1, int border, PIELIGHT first, PIELIGHT second, PIELIGHT fill);
// Opaque fills overwrite the pixels whatever the colour's alpha.
void pie_FillRectOpaque(float x0, float y0, float x1, float y1, PIELIGHT colour);
void pie_FillBoxOpaque(int x0, int y0, int x1, int y1, PIELIGHT colour);
void pie_DrawQuadColours(std::vector<PIERECT_DrawRequest> requests);
// Blended by the colour's alpha.
void pie_FillRectColour(float x0, float y0, float x1, float y1, PIELIGHT colour);
void pie_FillBox(int x0, int y0, int x1, int y1, PIELIGHT colour);
void pie_FillRectDefaultColour(float x0, float y0, float x1, float y1);
// Blended, and only where the stencil value is above 0.
void pie_FillStencilledRect(int x0, int y0, int x1, int y1, PIELIGHT colour);
