// Immediate 2D primitives: each call selects its pipeline, uploads one uniform block and draws the shared
// unit square (or its first two vertices as a line) once per shape.
#include "lib/ivis_opengl/pieblitfunc.h"

#include "lib/ivis_opengl/pieglue.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <utility>

namespace
{

// Index into pal_Colours, read at the time of each default-colour fill.
constexpr size_t PALETTE_DEFAULT_FILL = 95;

// Scales each byte to the range 0 to 1 for the uniform block: 255 becomes 1 and 51 becomes 0.2.
glm::vec4 colourVector(PIELIGHT colour)
{
	return glm::vec4(colour.r, colour.g, colour.b, colour.a) / 255.f;
}

// Places the unit square over the rectangle, reading right to left: scale, move, then project to
// clip space. For (10, 20) to (110, 70) the square is scaled by 100 x 50 and moved by (10, 20), so
// its corner (1, 1) lands on pixel (110, 70).
glm::mat4 rectTransform(float x0, float y0, float x1, float y1)
{
	// Corners may come in any order. Sorting keeps both scale factors from going negative, which
	// would mirror the square and flip the winding that the culling state of the fill pipelines
	// looks at.
	const float left = std::min(x0, x1), right = std::max(x0, x1);
	const float top = std::min(y0, y1), bottom = std::max(y0, y1);
	return pie_ScreenOrthoMatrix() * glm::translate(glm::mat4(1.f), glm::vec3(left, top, 0.f)) *
	       glm::scale(glm::mat4(1.f), glm::vec3(right - left, bottom - top, 1.f));
}

// The pipeline type alone decides blending and stencil use; the geometry and the uniforms are the
// same for the three fills built on it.
template <typename PSO> void drawRect(float x0, float y0, float x1, float y1, PIELIGHT colour)
{
	auto &pipeline = PSO::instance();
	pipeline.use(true);
	gfx_api::constant_buffer_type<SHADER_RECT> block{};
	block.transform_matrix = rectTransform(x0, y0, x1, y1);
	block.offset = glm::vec2(0.f);
	block.size = glm::vec2(0.f);
	block.colour = colourVector(colour);
	pipeline.set_constants(block);
	pipeline.bind_vertex_buffers(pie_internal::rectBuffer);
	pipeline.draw(0, 4);
	pipeline.unbind_vertex_buffers(pie_internal::rectBuffer);
}

// One line with the pipeline already selected and the unit square bound.
void drawBoundLine(gfx_api::LinePSO &pipeline, int x0, int y0, int x1, int y1, PIELIGHT colour)
{
	// The end points travel in the uniform block, so no vertex data is uploaded for a line.
	gfx_api::constant_buffer_type<SHADER_LINE> block{};
	block.mat = pie_ScreenOrthoMatrix();
	block.p0 = glm::vec2(static_cast<float>(x0), static_cast<float>(y0));
	block.p1 = glm::vec2(static_cast<float>(x1), static_cast<float>(y1));
	block.colour = colourVector(colour);
	pipeline.set_constants(block);
	pipeline.draw(0, 2);
}

} // namespace

// Built anew on each call, so a changed render size takes effect with the next primitive.
glm::mat4 pie_ScreenOrthoMatrix()
{
	const auto w = static_cast<float>(pie_GetRenderWidth());
	const auto h = static_cast<float>(pie_GetRenderHeight());
	// Orthographic: left 0, right w, bottom h, top 0, near -1, far 1.
	glm::mat4 m(1.f);
	// The indices are column first, then row. At 800 x 600, x = 0 gives -1 and x = 800 gives 2 - 1
	// = 1. The negative factor for y turns the axis over: y = 0 gives 1 and y = 600 gives -2 + 1 =
	// -1.
	m[0][0] = 2.f / w;
	m[1][1] = 2.f / (0.f - h);
	m[2][2] = -1.f;
	m[3][0] = -w / w;
	m[3][1] = -h / (0.f - h);
	return m;
}

void pie_Line(int x0, int y0, int x1, int y1, PIELIGHT colour)
{
	iV_Lines({{x0, y0, x1, y1}}, colour);
}

// Selects the pipeline and binds the square once for the whole list, so passing many lines
// together is cheaper than repeated calls of pie_Line.
void iV_Lines(const std::vector<std::array<int32_t, 4>> &lines, PIELIGHT colour)
{
	auto &pipeline = gfx_api::LinePSO::instance();
	pipeline.use(true);
	pipeline.bind_vertex_buffers(pie_internal::rectBuffer);
	for (const auto &line : lines)
		drawBoundLine(pipeline, line[0], line[1], line[2], line[3], colour);
	pipeline.unbind_vertex_buffers(pie_internal::rectBuffer);
}

// The corners are not sorted: x0 is taken as left and y0 as top. Exchanged corners draw the same
// box but move the two colours to the opposite edges.
void pie_DrawBoxOutline(int x0, int y0, int x1, int y1, PIELIGHT first, PIELIGHT second)
{
	auto &pipeline = gfx_api::LinePSO::instance();
	pipeline.use(true);
	pipeline.bind_vertex_buffers(pie_internal::rectBuffer);
	drawBoundLine(pipeline, x0, y1, x0, y0, first);
	drawBoundLine(pipeline, x0, y0, x1, y0, first);
	drawBoundLine(pipeline, x1, y0, x1, y1, second);
	drawBoundLine(pipeline, x0, y1, x1, y1, second);
	pipeline.unbind_vertex_buffers(pie_internal::rectBuffer);
}

void pie_DrawBorderedBox(int x0, int y0, int x1, int y1, int border, PIELIGHT first, PIELIGHT second, PIELIGHT fill)
{
	// The fill goes first so that the outline ends up on top. A box from (0, 0) to (100, 50) with
	// border 2 is filled from (2, 2) to (98, 48).
	pie_FillRectOpaque(static_cast<float>(x0 + border), static_cast<float>(y0 + border),
	                   static_cast<float>(x1 - border), static_cast<float>(y1 - border), fill);
	pie_DrawBoxOutline(x0, y0, x1, y1, first, second);
}

void pie_FillRectOpaque(float x0, float y0, float x1, float y1, PIELIGHT colour)
{
	drawRect<gfx_api::BoxFillPSO>(x0, y0, x1, y1, colour);
}

void pie_FillBoxOpaque(int x0, int y0, int x1, int y1, PIELIGHT colour)
{
	pie_FillRectOpaque(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1),
	                   colour);
}

// The requests are taken by value, so the corner swaps below work on a private copy. One pipeline
// selection and one buffer binding serve the whole batch, with a uniform upload and a draw for
// each rectangle, in list order.
void pie_DrawQuadColours(std::vector<PIERECT_DrawRequest> requests)
{
	if (requests.empty())
		return;
	auto &pipeline = gfx_api::BoxFillPSO::instance();
	pipeline.use(true);
	pipeline.bind_vertex_buffers(pie_internal::rectBuffer);
	for (PIERECT_DrawRequest &r : requests)
	{
		if (r.x0 > r.x1)
			std::swap(r.x0, r.x1);
		if (r.y0 > r.y1)
			std::swap(r.y0, r.y1);
		// The braces zero the block, which gives the offset and size fields that are not set here
		// the same 0 that drawRect writes explicitly.
		gfx_api::constant_buffer_type<SHADER_RECT> block{};
		block.transform_matrix = rectTransform(static_cast<float>(r.x0), static_cast<float>(r.y0),
		                                       static_cast<float>(r.x1), static_cast<float>(r.y1));
		block.colour = colourVector(r.colour);
		pipeline.set_constants(block);
		pipeline.draw(0, 4);
	}
	pipeline.unbind_vertex_buffers(pie_internal::rectBuffer);
}

// Same geometry as pie_FillRectOpaque, but through the alpha-blending pipeline, so what is already
// on the target shows through and draw order matters.
void pie_FillRectColour(float x0, float y0, float x1, float y1, PIELIGHT colour)
{
	drawRect<gfx_api::BoxFillAlphaPSO>(x0, y0, x1, y1, colour);
}

void pie_FillBox(int x0, int y0, int x1, int y1, PIELIGHT colour)
{
	pie_FillRectColour(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1),
	                   colour);
}

void pie_FillRectDefaultColour(float x0, float y0, float x1, float y1)
{
	pie_FillRectColour(x0, y0, x1, y1, pal_Colours[PALETTE_DEFAULT_FILL]);
}

void pie_FillStencilledRect(int x0, int y0, int x1, int y1, PIELIGHT colour)
{
	drawRect<gfx_api::UniTransBoxPSO>(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
	                                  static_cast<float>(y1), colour);
}
