// GFX drawables: buffers created once and refilled in place, a texture replaced only when its source changes.
#include "lib/ivis_opengl/gfxdrawable.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/gfx_api_pipeline.h"

#include <cstring>

// Owns up to two buffers and one texture through raw pointers, which the destructor deletes.
// Construction touches no graphics context; buffers() creates the buffers on first use and refills
// them later, and has to run before draw() has geometry to bind. The load and make methods delete
// the old texture before asking the current context for a new one, while updateTexture() uploads
// into the existing one.
GFX::GFX(GFXTYPE type, int32_t coordsPerVertex) : mType(type), mCoordsPerVertex(coordsPerVertex) {}

GFX::~GFX()
{
	delete mVertexBuffer;
	delete mAttribBuffer;
	delete mTexture;
}

void GFX::checkTextureType() const
{
	ASSERT(mType == GFX_TEXTURE, "Wrong GFX type");
}

void GFX::dropTexture()
{
	delete mTexture;
	mTexture = nullptr;
}

void GFX::loadTexture(const char *filename, gfx_api::texture_type type, int maxWidth, int maxHeight)
{
	checkTextureType();
	const char *dot = strrchr(filename, '.');
	// The match is case-sensitive and uses the last dot: "map.v2.png" passes, "map.PNG" does not.
	// Returning here, before dropTexture(), is what keeps the old texture.
	if (!dot || (strcmp(dot, ".png") != 0 && strcmp(dot, ".ktx2") != 0))
	{
		debug(LOG_ERROR, "Bad image filename: %s", filename);
		return;
	}
	dropTexture();
	mTexture = gfx_api::context::get().loadTextureFromFile(filename, type, maxWidth, maxHeight, false);
}

void GFX::loadTexture(iV_Image &&image, gfx_api::texture_type type, const std::string &name, int maxWidth,
                      int maxHeight)
{
	checkTextureType();
	dropTexture();
	mTexture =
	    gfx_api::context::get().loadTextureFromUncompressedImage(std::move(image), type, name, maxWidth, maxHeight);
}

void GFX::makeTexture(size_t width, size_t height, gfx_api::pixel_format format, const std::string &name)
{
	checkTextureType();
	dropTexture();
	// The old texture is already gone, so an empty size leaves mTexture null and draw() skips.
	if (width > 0 && height > 0)
		mTexture = gfx_api::context::get().create_texture(1, width, height, format, name);
}

void GFX::makeCompatibleTexture(const iV_Image *image, const std::string &name)
{
	checkTextureType();
	dropTexture();
	if (image)
		mTexture = gfx_api::context::get().createTextureForCompatibleImageUploads(1, *image, name);
}

void GFX::updateTexture(const iV_Image &image)
{
	checkTextureType();
	// Needs a texture from an earlier load or make call; the image goes into its level 0.
	ASSERT_OR_RETURN(, mTexture != nullptr, "Null texture??");
	mTexture->upload(0, image);
}

void GFX::buffers(int32_t count, const void *vertices, const void *attributes)
{
	gfx_api::context &ctx = gfx_api::context::get();
	const auto n = static_cast<size_t>(count);
	if (!mVertexBuffer)
		mVertexBuffer = ctx.create_buffer_object(gfx_api::buffer::usage::vertex_buffer,
		                                         gfx_api::context::buffer_storage_hint::fill_once, "GFX::VBO_VERTEX");
	// Four vertices of three coordinates take 4 * 3 * 4 = 48 bytes here; their attributes take 32
	// bytes as texture coordinates or 16 as colours.
	mVertexBuffer->upload(static_cast<size_t>(mCoordsPerVertex) * n * sizeof(float), vertices);
	size_t attributeBytes = 0;
	if (mType == GFX_TEXTURE)
		attributeBytes = n * 2 * sizeof(float);
	else if (mType == GFX_COLOUR)
		attributeBytes = n * 4;
	if (mType == GFX_TEXTURE || mType == GFX_COLOUR)
	{
		if (!mAttribBuffer)
			mAttribBuffer =
			    ctx.create_buffer_object(gfx_api::buffer::usage::vertex_buffer,
			                             gfx_api::context::buffer_storage_hint::fill_once, "GFX::VBO_TEXCOORD");
		mAttribBuffer->upload(attributeBytes, attributes);
	}
	mVertexCount = count;
}

void GFX::draw()
{
	// Colour drawables normally stop here too, having no texture; their owners draw through
	// vertexBuffer() and attributeBuffer().
	if (!mTexture)
		return;
	gfx_api::context &ctx = gfx_api::context::get();
	ctx.bind_textures({gfx_api::texture_description<0, gfx_api::sampler_type::nearest_clamp>::get()}, {mTexture});
	// Positions go in slot 0 and attributes in slot 1, an order the selected pipeline has to
	// share.
	ctx.bind_vertex_buffers(0, {{mVertexBuffer, 0}, {mAttribBuffer, 0}});
	ctx.draw(0, static_cast<size_t>(mVertexCount), gfx_api::primitive_type::triangle_chain);
	ctx.unbind_vertex_buffers(0, {{mVertexBuffer, 0}, {mAttribBuffer, 0}});
}
