// Shared draw state of model drawing: light colours and position, draw statistics, the zero-filled
// tangent substitute and the texture lookup of a level.
#include "lib/ivis_opengl/piedraw_priv.h"
#include "lib/ivis_opengl/tex.h"

namespace
{
glm::vec4 lightColours[8];
glm::vec3 lightPosition(0.f, 0.f, 0.f);
size_t draw3DShapeCalls = 0;
size_t polygonCount = 0;
size_t modelDrawCalls = 0;
gfx_api::buffer *zeroedVertexBuffer = nullptr;
size_t zeroedVertexBufferSize = 0;
} // namespace

void pie_SetLightPosition(const glm::vec3 &position)
{
	lightPosition = position;
}

// The reference is to the shared variable, so a later pie_SetLightPosition shows through it; copy
// the value to keep it.
const glm::vec3 &pie_GetLightPosition()
{
	return lightPosition;
}

// Resets both sets, 0 to 3 and 4 to 7, to the same colours, which discards earlier pie_SetLighting
// changes.
void pie_InitLighting()
{
	const glm::vec4 scene(0.f, 0.f, 0.f, 1.f), ambient(0.5f, 0.5f, 0.5f, 1.f), full(1.f, 1.f, 1.f, 1.f);
	for (int offset : {0, 4})
	{
		lightColours[offset + 0] = scene;
		lightColours[offset + 1] = ambient;
		lightColours[offset + 2] = full;
		lightColours[offset + 3] = full;
	}
}

// The index is used unchecked and must lie in 0 to 7.
glm::vec4 pie_GetLighting(int index)
{
	return lightColours[index];
}

void pie_SetLighting(int index, const float colour[4])
{
	lightColours[index] = glm::vec4(colour[0], colour[1], colour[2], colour[3]);
}

void pie_TakeDrawStatistics(size_t &calls, size_t &polygons)
{
	calls = draw3DShapeCalls;
	polygons = polygonCount;
	draw3DShapeCalls = 0;
	polygonCount = 0;
	// This count is cleared without being handed out, so read pie_DrawCallCount before taking the
	// statistics.
	modelDrawCalls = 0;
}

size_t pie_DrawCallCount()
{
	return modelDrawCalls;
}

void pie_CountDraw3DShapeCall()
{
	++draw3DShapeCalls;
}

void pie_CountPolygons(size_t polygons)
{
	polygonCount += polygons;
}

void pie_CountModelDrawCall()
{
	++modelDrawCalls;
}

// The buffer only grows: after a request for 400 bytes, 300 reuses it and 500 replaces it. It
// stays owned here, and a larger request deletes it, so callers must not keep the pointer.
gfx_api::buffer *getZeroedVertexBuffer(size_t size)
{
	if (zeroedVertexBuffer && zeroedVertexBufferSize >= size)
	{
		return zeroedVertexBuffer;
	}
	delete zeroedVertexBuffer;
	zeroedVertexBuffer = gfx_api::context::get().create_buffer_object(
	    gfx_api::buffer::usage::vertex_buffer, gfx_api::context::buffer_storage_hint::fill_once, "zeroedVertexBuffer");
	// At least one byte is uploaded, even for a size of 0.
	const std::vector<uint8_t> zeroes(std::max<size_t>(size, 1), 0);
	zeroedVertexBuffer->upload(zeroes.size(), zeroes.data());
	zeroedVertexBufferSize = size;
	return zeroedVertexBuffer;
}

void pie_FreeZeroedVertexBuffer()
{
	delete zeroedVertexBuffer;
	zeroedVertexBuffer = nullptr;
	zeroedVertexBufferSize = 0;
}

ShapeTextureSet pie_ShapeTextures(const iIMDShape &shape)
{
	const iIMDShapeTextures &pages = shape.getTextures();
	ShapeTextureSet set;
	// A level that names no colour texture draws with the table's first page, when there is one.
	set.texture = pages.texpage < pie_TexPageCount() ? pie_PageTexture(pages.texpage) : nullptr;
	// Page 0 means "no map" for these three, so it can serve only as a colour texture.
	set.tcmask = pages.tcmaskpage ? pie_PageTexture(pages.tcmaskpage) : nullptr;
	set.normalmap = pages.normalpage ? pie_PageTexture(pages.normalpage) : nullptr;
	set.specularmap = pages.specpage ? pie_PageTexture(pages.specpage) : nullptr;
	return set;
}

// Flag data 0x1234 gives alpha 0x34. A draw flagged only as premultiplied keeps the colour's own
// alpha.
uint8_t pie_DrawAlpha(PIELIGHT colour, int pieFlag, int pieFlagData)
{
	return (pieFlag & (PIE_DRAW_TRANSLUCENT | PIE_DRAW_ADDITIVE)) ? static_cast<uint8_t>(pieFlagData & 0xff) : colour.a;
}
