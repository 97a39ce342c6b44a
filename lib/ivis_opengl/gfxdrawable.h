// A small drawable that owns its vertex buffers and at most one texture: drawn again and again with the same
// geometry while its texture changes now and then (radar, backdrop, map preview, sky).
#pragma once

#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/ivimage.h"

#include <cstdint>
#include <string>

enum GFXTYPE : int32_t
{
	GFX_TEXTURE = 0, // two floats of texture coordinate per vertex, may own a texture
	GFX_COLOUR = 1,  // four colour bytes per vertex
};

class GFX
{
public:
	GFX(GFXTYPE type, int32_t coordsPerVertex);
	~GFX();
	GFX(const GFX &) = delete;
	GFX &operator=(const GFX &) = delete;

	// Only ".png" and ".ktx2" names are loaded; the old texture stays for any other name.
	void loadTexture(const char *filename, gfx_api::texture_type type, int maxWidth = -1, int maxHeight = -1);
	void loadTexture(iV_Image &&image, gfx_api::texture_type type, const std::string &name, int maxWidth = -1,
	                 int maxHeight = -1);
	// A zero width or height leaves no texture.
	void makeTexture(size_t width, size_t height, gfx_api::pixel_format format, const std::string &name);
	void makeCompatibleTexture(const iV_Image *image, const std::string &name);
	void updateTexture(const iV_Image &image);
	void buffers(int32_t count, const void *vertices, const void *attributes);
	// The caller has selected a GFX textured pipeline and set its uniform block; nothing without a texture.
	void draw();

	GFXTYPE type() const { return mType; }
	int32_t vertexCount() const { return mVertexCount; }
	gfx_api::texture *texture() const { return mTexture; }
	// For pipelines of their own (sky, radar view window): positions, then texture coordinates or colours.
	gfx_api::buffer *vertexBuffer() const { return mVertexBuffer; }
	gfx_api::buffer *attributeBuffer() const { return mAttribBuffer; }

private:
	void checkTextureType() const;
	void dropTexture();

	GFXTYPE mType;
	int32_t mCoordsPerVertex;
	gfx_api::buffer *mVertexBuffer = nullptr;
	gfx_api::buffer *mAttribBuffer = nullptr;
	gfx_api::texture *mTexture = nullptr;
	int32_t mVertexCount = 0;
};
