// The sky box, marker triangles, lines in the world and the radar's view window, each drawn with a pipeline of its
// own.
#include "lib/ivis_opengl/skybox.h"

#include "lib/ivis_opengl/gfx_api_pipeline.h"
#include "lib/ivis_opengl/gfx_api_uniforms.h"
#include "lib/ivis_opengl/gfxdrawable.h"
#include "lib/ivis_opengl/piestate.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec2.hpp>

#include <memory>
#include <vector>

namespace
{
using namespace gfx_api;

using Positions3D = vertex_buffer_description<12, vertex_attribute_input_rate::per_vertex,
                                              vertex_attribute_description<0, vertex_attribute_type::floats3, 0>>;
using TexCoords = vertex_buffer_description<8, vertex_attribute_input_rate::per_vertex,
                                            vertex_attribute_description<1, vertex_attribute_type::floats2, 0>>;
using Positions2D = vertex_buffer_description<8, vertex_attribute_input_rate::per_vertex,
                                              vertex_attribute_description<0, vertex_attribute_type::floats2, 0>>;
using Colours = vertex_buffer_description<4, vertex_attribute_input_rate::per_vertex,
                                          vertex_attribute_description<2, vertex_attribute_type::bytes4_normalised, 0>>;
// The pipelines below share this state and differ here only in blending and depth use.
template <REND_MODE blend, DEPTH_MODE depth>
using Rasterizer = rasterizer_state<blend, depth, 255, polygon_offset::offset_off, stencil_mode::stencil_off,
                                    cull_mode::cull_gl_front>;

using SkyboxPSO =
    pipeline_state_helper<Rasterizer<REND_MODE::blend_alpha, DEPTH_MODE::depth_test_nowrite>,
                          primitive_type::triangle_list, index_type::index16,
                          std::tuple<constant_buffer_type<SHADER_SKYBOX>>, std::tuple<Positions3D, TexCoords>,
                          std::tuple<texture_description<0, sampler_type::linear_repeat>>, SHADER_SKYBOX>;
using TrianglePSO = pipeline_state_helper<Rasterizer<REND_MODE::blend_add, DEPTH_MODE::depth_test_write>,
                                          primitive_type::triangle_chain, index_type::index16,
                                          std::tuple<constant_buffer_type<SHADER_GENERIC_COLOR>>,
                                          std::tuple<Positions3D>, std::tuple<>, SHADER_GENERIC_COLOR>;
// Tested against the depth of what the scene pass drew before, so terrain and models in front hide the line; a
// line writes no depth of its own and hides nothing drawn after it.
using WorldLinePSO =
    pipeline_state_helper<Rasterizer<REND_MODE::blend_alpha, DEPTH_MODE::depth_test_nowrite>, primitive_type::line_list,
                          index_type::index16, std::tuple<constant_buffer_type<SHADER_GENERIC_COLOR>>,
                          std::tuple<Positions3D>, std::tuple<>, SHADER_GENERIC_COLOR>;
// The primitive is part of the pipeline's type, so the fill and the outline each get an instance
// of their own. Without a depth test, whichever is drawn later ends up on top.
template <primitive_type primitive>
using ViewWindowPSO =
    pipeline_state_helper<Rasterizer<REND_MODE::blend_alpha, DEPTH_MODE::depth_notest_nowrite>, primitive,
                          index_type::index16, std::tuple<constant_buffer_type<SHADER_GFX_COLOUR>>,
                          std::tuple<Positions2D, Colours>, std::tuple<>, SHADER_GFX_COLOUR>;

// Null until pie_CreateSkybox and again after pie_ReleaseSkybox; the functions using it return
// early then.
std::unique_ptr<GFX> skybox;
// Created and released together with the outline, so testing the fill alone is enough for both.
std::unique_ptr<GFX> radarViewWindowFill;
std::unique_ptr<GFX> radarViewWindowOutline;

// Binds the object's two buffers, draws all its vertices with the pipeline's primitive and unbinds them.
template <typename PSO> void drawWith(PSO &pso, const GFX &object)
{
	// The pipeline must already be in use with its constants set; this adds only the buffers and
	// the draw call.
	pso.bind_vertex_buffers(object.vertexBuffer(), object.attributeBuffer());
	context::get().draw(0, static_cast<size_t>(object.vertexCount()), PSO::create_info().primitive);
	pso.unbind_vertex_buffers(object.vertexBuffer(), object.attributeBuffer());
}

// Four walls of three bands each and the floor; the top stays open.
void skyboxVertices(std::vector<glm::vec3> &positions, std::vector<glm::vec2> &uvs)
{
	// The x and z of each wall's two ends. Each wall starts where the one before ended, which
	// closes the ring.
	const glm::vec2 walls[4][2] = {{{-1, 1}, {1, 1}}, {{1, 1}, {1, -1}}, {{1, -1}, {-1, -1}}, {{-1, -1}, {-1, 1}}};
	struct Band
	{
		// highScale pulls the upper edge towards the middle: with 0.85 the corner (1, 1) ends at
		// (0.85, 0.85), so the top band leans inwards. Corners are ordered a low, a high, b low, b
		// high, and uv follows the same order.
		float lowY, highY, highScale;
		glm::vec2 uv[4];
	};
	// Neighbouring bands meet at the same height with a scale of 1, so the walls have no gap. u
	// runs from 0 to 2, repeating the picture twice on each wall. v stops short of 0 and 1, where
	// a repeating sampler would blend the top row with the bottom one. The lowest band takes a
	// single texture point, the one the floor uses too.
	const Band bands[3] = {
	    {0.15f, 1.f, 0.85f, {{0.f, 0.85f}, {0.f, 0.01f}, {2.f, 0.85f}, {2.f, 0.01f}}},
	    {-0.45f, 0.15f, 1.f, {{0.f, 0.99f}, {0.f, 0.85f}, {2.f, 0.99f}, {2.f, 0.85f}}},
	    {-1.f, -0.45f, 1.f, {{0.f, 0.99f}, {0.f, 0.99f}, {0.f, 0.99f}, {0.f, 0.99f}}},
	};
	for (const auto &wall : walls)
	{
		const glm::vec2 a = wall[0], b = wall[1];
		for (const Band &band : bands)
		{
			const glm::vec3 p[4] = {{a.x, band.lowY, a.y},
			                        {a.x * band.highScale, band.highY, a.y * band.highScale},
			                        {b.x, band.lowY, b.y},
			                        {b.x * band.highScale, band.highY, b.y * band.highScale}};
			// Both triangles, 0-1-2 and 3-2-1, wind the same way, which matters because the
			// pipeline culls by winding.
			for (int corner : {0, 1, 2, 3, 2, 1})
			{
				positions.push_back(p[corner]);
				uvs.push_back(band.uv[corner]);
			}
		}
	}
	// The two floor triangles share the diagonal from (-1, -1) to (1, 1). With the walls' 4 * 3 *
	// 6 = 72 vertices they make 78 in all.
	for (const glm::vec3 &p : {glm::vec3{-1, -1, -1}, glm::vec3{-1, -1, 1}, glm::vec3{1, -1, 1}, glm::vec3{1, -1, 1},
	                           glm::vec3{1, -1, -1}, glm::vec3{-1, -1, -1}})
	{
		positions.push_back(p);
		uvs.push_back({0.f, 0.99f});
	}
}

glm::vec4 colourOf(PIELIGHT colour, float alpha)
{
	return {colour.r / 255.f, colour.g / 255.f, colour.b / 255.f, alpha};
}
} // namespace

// Builds a box of unit half-size, which pie_RenderSkybox scales. Calling it again replaces the
// object along with its texture, so pie_SetSkyboxTexture has to follow.
void pie_CreateSkybox()
{
	context::get().debugStringMarker("Initializing skybox");
	std::vector<glm::vec3> positions;
	std::vector<glm::vec2> uvs;
	skyboxVertices(positions, uvs);
	skybox = std::make_unique<GFX>(GFX_TEXTURE, 3);
	skybox->buffers(static_cast<int32_t>(positions.size()), positions.data(), uvs.data());
}

// Does nothing before pie_CreateSkybox, and the file name is not remembered for later.
void pie_SetSkyboxTexture(const char *filename)
{
	if (skybox)
	{
		skybox->loadTexture(filename, texture_type::world_colour);
	}
}

// Draws nothing until both the box and its texture exist. The pipeline tests depth without writing
// it, so the sky leaves the depth buffer as it was.
void pie_RenderSkybox(const glm::mat4 &projection, const glm::mat4 &view, float scale)
{
	if (!skybox || !skybox->texture())
	{
		return;
	}
	const PieRenderState fog = pie_CopyRenderState();
	constant_buffer_type<SHADER_SKYBOX> block{};
	// The box is scaled first, then viewed and projected. The height gets half the scale: with
	// 1000 the walls stand at 1000 to each side while y runs from -500 to 500.
	block.transform_matrix = projection * view * glm::scale(glm::mat4(1.f), glm::vec3(scale, scale / 2.f, scale));
	block.color = glm::vec4(1.f);
	// The fog colour is stored as 0..255 per channel, hence the division.
	block.fog_color = glm::vec4(fog.fogColour.r, fog.fogColour.g, fog.fogColour.b, fog.fogColour.a) / 255.f;
	block.fog_enabled = fog.fogEnabled ? 1 : 0;
	SkyboxPSO &pso = SkyboxPSO::instance();
	pso.use(true);
	pso.set_constants(block);
	pso.bind_textures(skybox->texture());
	drawWith(pso, *skybox);
}

void pie_ReleaseSkybox()
{
	skybox.reset();
}

// Blends additively and writes depth. The opacity is fixed at 128 / 255 whatever colour.a holds,
// and the projection is the interface one, unlike that of pie_DrawWorldLines.
void pie_DrawTranslucentTriangle(const std::array<glm::vec3, 3> &points, PIELIGHT colour, const glm::mat4 &modelView)
{
	TrianglePSO &pso = TrianglePSO::instance();
	pso.use();
	constant_buffer_type<SHADER_GENERIC_COLOR> block{};
	block.transform_matrix = pie_UIPerspectiveGet() * modelView;
	block.colour = colourOf(colour, 128.f / 255.f);
	pso.set_constants(block);
	context &ctx = context::get();
	// The array is passed by reference, so sizeof gives all three points and not the size of a
	// pointer.
	ctx.bind_streamed_vertex_buffers(points.data(), sizeof(points));
	ctx.draw(0, 3, primitive_type::triangle_chain);
	ctx.disable_all_vertex_buffers();
}

// Takes the points in pairs, each pair a separate line; to join lines up, the shared point must be
// given twice.
void pie_DrawWorldLines(std::span<const glm::vec3> points, PIELIGHT colour, const glm::mat4 &view)
{
	// Clearing the lowest bit drops a last point without a partner: 5 points draw two lines, while
	// 1 point or none draws nothing.
	const size_t count = points.size() & ~size_t(1);
	if (count == 0)
	{
		return;
	}
	WorldLinePSO &pso = WorldLinePSO::instance();
	pso.use();
	constant_buffer_type<SHADER_GENERIC_COLOR> block{};
	block.transform_matrix = pie_PerspectiveGet() * view;
	block.colour = colourOf(colour, colour.a / 255.f);
	pso.set_constants(block);
	context &ctx = context::get();
	ctx.bind_streamed_vertex_buffers(points.data(), count * sizeof(glm::vec3));
	ctx.draw(0, count, primitive_type::line_list);
	ctx.disable_all_vertex_buffers();
}

// Rebuilds both shapes from the corners, using x and y and ignoring z. Corners 0 and 3 must lie
// opposite each other, as must 1 and 2, or the shapes cross over themselves.
void pie_SetRadarViewWindow(const std::array<glm::ivec3, 4> &corners, PIELIGHT colour)
{
	if (!radarViewWindowFill)
	{
		radarViewWindowFill = std::make_unique<GFX>(GFX_COLOUR, 2);
		radarViewWindowOutline = std::make_unique<GFX>(GFX_COLOUR, 2);
	}
	const auto at = [&corners](size_t i)
	{ return glm::vec2(static_cast<float>(corners[i].x), static_cast<float>(corners[i].y)); };
	PIELIGHT fill = colour;
	// Halves the opacity so that the outline stands out from its fill: 200 becomes 100 and 255
	// becomes 127.
	fill.a = static_cast<uint8_t>(colour.a >> 1);
	// As a chain this order gives the triangles 2-3-0 and 3-0-1, which share the diagonal between
	// corners 3 and 0.
	const glm::vec2 fillPoints[4] = {at(2), at(3), at(0), at(1)};
	const PIELIGHT fillColours[4] = {fill, fill, fill, fill};
	radarViewWindowFill->buffers(4, fillPoints, fillColours);
	// Walks round the border and repeats corner 1, since a line chain does not close itself.
	const glm::vec2 outlinePoints[5] = {at(1), at(0), at(2), at(3), at(1)};
	const PIELIGHT outlineColours[5] = {colour, colour, colour, colour, colour};
	radarViewWindowOutline->buffers(5, outlinePoints, outlineColours);
}

// Draws the shapes last stored by pie_SetRadarViewWindow, or nothing if there are none. The matrix
// has to take the corners' own coordinates to clip space.
void pie_DrawRadarViewWindow(const glm::mat4 &matrix)
{
	if (!radarViewWindowFill)
	{
		return;
	}
	constant_buffer_type<SHADER_GFX_COLOUR> block{};
	block.transform_matrix = matrix;
	auto &fill = ViewWindowPSO<primitive_type::triangle_chain>::instance();
	fill.use(true);
	fill.set_constants(block);
	drawWith(fill, *radarViewWindowFill);
	// Comes after the fill so that the border is painted over it; both use the same constants.
	auto &outline = ViewWindowPSO<primitive_type::line_chain>::instance();
	outline.use(true);
	outline.set_constants(block);
	drawWith(outline, *radarViewWindowOutline);
}

// Drops both shapes, so nothing is drawn until pie_SetRadarViewWindow creates them afresh.
void pie_ReleaseRadarViewWindow()
{
	radarViewWindowFill.reset();
	radarViewWindowOutline.reset();
}
