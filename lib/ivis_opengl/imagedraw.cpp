// Textured quads: the shared unit square drawn through the image, mipmapped image or text pipeline with a
// transformation, the texture rectangle to show and a tint.
#include "lib/ivis_opengl/imagedraw.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/tex.h"

#include <glm/gtc/matrix_transform.hpp>

namespace
{

// Radians in one degree, for the text functions, which take degrees: 90 becomes about 1.5708.
constexpr float DEGREES_TO_RADIANS = 0.017453289f;

// Full red, green and blue leave the texture's colours as they are, so only the alpha has an
// effect.
PIELIGHT white(uint8_t alpha)
{
	PIELIGHT colour;
	// Alpha fills the top byte: 128 gives 0x80FFFFFF. The cast comes first because a uint8_t would
	// be promoted to a signed int, which a shift by 24 can overflow.
	colour.rgba = 0x00FFFFFFu | (static_cast<uint32_t>(alpha) << 24);
	return colour;
}

// Maps the unit square to a rectangle. The scale acts first, then the translation, then the
// caller's matrix: with offset (10, 5) and size (40, 20) the corner (1, 1) lands on (50, 25).
// Swapping the two factors would scale the offset as well.
glm::mat4 placeQuad(const glm::mat4 &matrix, glm::vec2 offset, glm::vec2 size)
{
	return matrix * glm::translate(glm::mat4(1.f), glm::vec3(offset, 0.f)) *
	       glm::scale(glm::mat4(1.f), glm::vec3(size, 1.f));
}

glm::mat4 translated(const glm::mat4 &matrix, float x, float y)
{
	return matrix * glm::translate(glm::mat4(1.f), glm::vec3(x, y, 0.f));
}

// Fills the constants for one quad. The pipeline and shader arguments must belong together, since
// the shader picks the type of the block that the pipeline receives.
template <typename PSO, SHADER_MODE shader>
void uploadQuad(PSO &pipeline, const glm::mat4 &transform, glm::vec2 textureOffset, glm::vec2 textureScale,
                PIELIGHT colour)
{
	// The braces zero the block, so a field not assigned below does not hold leftover memory.
	gfx_api::constant_buffer_type<shader> block{};
	block.transform_matrix = transform;
	block.offset = textureOffset;
	block.size = textureScale;
	block.colour = pal_PIELIGHTtoVec4(colour);
	pipeline.set_constants(block);
}

// Draws one quad at once, as the unbatched path shared by the image, mipmap and text pipelines.
// The texture offset and scale are fractions of the texture, so (0, 0) and (1, 1) show all of it.
template <typename PSO, SHADER_MODE shader>
void drawTexturedQuad(gfx_api::texture &texture, PIELIGHT colour, const glm::mat4 &matrix, glm::vec2 offset,
                      glm::vec2 size, glm::vec2 textureOffset, glm::vec2 textureScale)
{
	auto &pipeline = PSO::instance();
	// The pipeline has to be current before its constants, texture and vertices are set.
	pipeline.use();
	uploadQuad<PSO, shader>(pipeline, placeQuad(matrix, offset, size), textureOffset, textureScale, colour);
	pipeline.bind_textures(&texture);
	pipeline.bind_vertex_buffers(pie_internal::rectBuffer);
	// Four vertices, the corners of the shared square; its place and size come from the matrix
	// alone.
	pipeline.draw(0, 4);
	pipeline.unbind_vertex_buffers(pie_internal::rectBuffer);
}

void drawImageQuad(gfx_api::texture &texture, PIELIGHT colour, const glm::mat4 &matrix, glm::vec2 offset,
                   glm::vec2 size, glm::vec2 textureOffset, glm::vec2 textureScale)
{
	drawTexturedQuad<gfx_api::DrawImagePSO, SHADER_TEXRECT>(texture, colour, matrix, offset, size, textureOffset,
	                                                        textureScale);
}

// The texture rectangle of a request: the source part of the image without the inset, in page units.
void requestTextureRect(const IMAGEFILE &sheet, const ImageDrawRequest &r, glm::vec2 &offset, glm::vec2 &scale)
{
	const AtlasImageDef &def = sheet.imageDefs[r.id];
	// Pages have a single size for both axes, so one factor turns pixels into fractions for x and
	// y.
	const float invSize = 1.f / static_cast<float>(sheet.pages[def.TPageID].size);
	// On a 256-pixel page an image at PageX 64 with an inset of 1 starts at 65 / 256, about 0.254.
	offset = glm::vec2(static_cast<float>(def.PageX + r.insetX) * invSize,
	                   static_cast<float>(def.PageY + r.insetY) * invSize);
	// The inset is taken off twice, once for each side: 32 source pixels with an inset of 1 leave
	// 30, so 30 / 256.
	scale = glm::vec2(static_cast<float>(r.sourceWidth - 2 * r.insetX) * invSize,
	                  static_cast<float>(r.sourceHeight - 2 * r.insetY) * invSize);
}

// Draws a single request without a batch. It indexes the sheet unchecked, so the caller must have
// passed the image through assertValidImage.
void drawImageDef(const ImageDrawRequest &r)
{
	const AtlasImageDef &def = r.imageFile->imageDefs[r.id];
	glm::vec2 textureOffset, textureScale;
	requestTextureRect(*r.imageFile, r, textureOffset, textureScale);
	drawImageQuad(*pie_PageTexture(r.imageFile->pages[def.TPageID].texPage), r.colour,
	              translated(r.modelViewProjection, r.x, r.y), glm::vec2(0.f), glm::vec2(r.width, r.height),
	              textureOffset, textureScale);
}

// With a batch the request is queued and the batch is offered a draw: a deferring batch keeps it
// for a later forced draw, any other draws it now. Without a batch the quad is drawn directly.
void queueOrDraw(const ImageDrawRequest &request, BatchedImageDrawRequests *batch)
{
	if (batch)
	{
		batch->queue(request);
		batch->draw(false);
		return;
	}
	drawImageDef(request);
}

// Rotates about the given screen position. The quad's own offset is applied inside the rotated
// frame, so a 40 by 20 quad with offset (-20, -10) turns about its centre.
glm::mat4 rotatedAt(glm::vec2 position, float angleRadians)
{
	return pie_ScreenOrthoMatrix() * glm::translate(glm::mat4(1.f), glm::vec3(position, 0.f)) *
	       glm::rotate(glm::mat4(1.f), angleRadians, glm::vec3(0.f, 0.f, 1.f));
}

// The batch a tiled draw uses when the caller gives none: never deferring, emptied before each use.
BatchedImageDrawRequests &ownBatch(BatchedImageDrawRequests &batch)
{
	batch.clear();
	return batch;
}

} // namespace

// Issues one draw call for each request in the order queued, so later images cover earlier ones.
// What the batch saves is selecting the pipeline and binding the vertex buffer for every image.
bool BatchedImageDrawRequests::draw(bool force)
{
	if (!force && deferDrawing)
		return false;
	// Nothing waiting counts as done. Returning here also keeps the unbind below from running
	// without a bind.
	if (_imageDrawRequests.empty())
		return true;
	auto &pipeline = gfx_api::DrawImagePSO::instance();
	pipeline.use();
	bool bound = false;
	for (const ImageDrawRequest &r : _imageDrawRequests)
	{
		glm::vec2 textureOffset, textureScale;
		requestTextureRect(*r.imageFile, r, textureOffset, textureScale);
		uploadQuad<gfx_api::DrawImagePSO, SHADER_TEXRECT>(
		    pipeline, placeQuad(r.modelViewProjection, glm::vec2(r.x, r.y), glm::vec2(r.width, r.height)),
		    textureOffset, textureScale, r.colour);
		const AtlasImageDef &def = r.imageFile->imageDefs[r.id];
		// Neighbouring requests may come from different pages, so the texture is bound for each of
		// them.
		pipeline.bind_textures(pie_PageTexture(r.imageFile->pages[def.TPageID].texPage));
		// The square is the same for every request, so it is bound once, with the first.
		if (!bound)
		{
			pipeline.bind_vertex_buffers(pie_internal::rectBuffer);
			bound = true;
		}
		pipeline.draw(0, 4);
	}
	pipeline.unbind_vertex_buffers(pie_internal::rectBuffer);
	// Without this the next draw would repeat these images.
	_imageDrawRequests.clear();
	return true;
}

void BatchedImageDrawRequests::clear()
{
	ASSERT(_imageDrawRequests.empty(),
	       "Clearing a BatchedImageDrawRequests that isn't empty. Images have not been drawn!");
	_imageDrawRequests.clear();
}

// The check to make before a sheet is indexed: the drawing helpers and the batch use the id and
// page number as they are. The order matters, since each test relies on the one before it.
bool assertValidImage(const IMAGEFILE *imageFile, unsigned id)
{
	ASSERT_OR_RETURN(false, imageFile != nullptr, "Null imageFile (id: %u)", id);
	ASSERT_OR_RETURN(false, id < imageFile->imageDefs.size(), "Out of range 1: %u/%d", id,
	                 static_cast<int>(imageFile->imageDefs.size()));
	const AtlasImageDef &def = imageFile->imageDefs[id];
	// The image's page number is checked too, because the helpers use it to index pages.
	ASSERT_OR_RETURN(false, def.TPageID < imageFile->pages.size(), "Out of range 2: %zu",
	                 static_cast<size_t>(def.TPageID));
	return true;
}

// Shows the whole texture through the mipmap pipeline; the angle is in radians here, unlike the
// text functions below.
void pie_DrawTextureRotated(gfx_api::texture &texture, int x, int y, PIELIGHT colour, glm::vec2 offset, glm::vec2 size,
                            float angleRadians)
{
	drawTexturedQuad<gfx_api::DrawImageMipmapPSO, SHADER_TEXRECT>(
	    texture, colour, rotatedAt(glm::vec2(static_cast<float>(x), static_cast<float>(y)), angleRadians), offset,
	    size, glm::vec2(0.f), glm::vec2(1.f));
}

void pie_DrawTextTexture(gfx_api::texture &texture, PIELIGHT colour, glm::vec2 position, glm::vec2 offset,
                         glm::vec2 size, float angleDegrees)
{
	drawTexturedQuad<gfx_api::DrawImageTextPSO, SHADER_TEXT>(texture, colour,
	                                                         rotatedAt(position, angleDegrees * DEGREES_TO_RADIANS),
	                                                         offset, size, glm::vec2(0.f), glm::vec2(1.f));
}

// Draws part of a texture, for instance one that holds several texts.
void pie_DrawTextTextureRegion(gfx_api::texture &texture, int textureWidth, int textureHeight, PIELIGHT colour,
                               const float rect[4], glm::vec2 position, glm::vec2 offset, glm::vec2 size,
                               float angleDegrees)
{
	// Turns the pixel rectangle into fractions: x 32 and width 64 in a texture 128 wide become
	// 0.25 and 0.5. Neither texture dimension may be 0.
	const float invW = 1.f / static_cast<float>(textureWidth);
	const float invH = 1.f / static_cast<float>(textureHeight);
	drawTexturedQuad<gfx_api::DrawImageTextPSO, SHADER_TEXT>(
	    texture, colour, rotatedAt(position, angleDegrees * DEGREES_TO_RADIANS), offset, size,
	    glm::vec2(rect[0] * invW, rect[1] * invH), glm::vec2(rect[2] * invW, rect[3] * invH));
}

void iV_DrawImage2(const std::string &filename, float x, float y, float width, float height)
{
	// An empty name means no image and is skipped silently, whereas an unknown name is reported.
	if (filename.empty())
		return;
	const AtlasImageDef *image = iV_GetImage(filename);
	ASSERT_OR_RETURN(, image != nullptr, "No image found for filename: %s", filename.c_str());
	iV_DrawImage2(image, x, y, width, height);
}

// Needs no sheet, because the image definition carries its own texture page and inverse page size.
void iV_DrawImage2(const AtlasImageDef *image, float x, float y, float width, float height)
{
	ASSERT_OR_RETURN(, image != nullptr, "%s should not be nullptr", "image");
	// Given sizes are cut to whole pixels, so 40.9 draws 40 wide. Width and height are decided
	// separately, so one can be stretched while the other keeps the image's size.
	const int w = width > 0.f ? static_cast<int>(width) : image->ImageWidth;
	const int h = height > 0.f ? static_cast<int>(height) : image->ImageHeight;
	// The image's offset is added unscaled, even when the quad is stretched.
	drawImageQuad(*pie_PageTexture(image->TexPage), pal_Colours[1],
	              translated(pie_ScreenOrthoMatrix(), x + static_cast<float>(image->OffsetX),
	                         y + static_cast<float>(image->OffsetY)),
	              glm::vec2(0.f), glm::vec2(static_cast<float>(w), static_cast<float>(h)),
	              glm::vec2(static_cast<float>(image->PageX), static_cast<float>(image->PageY)) * image->InvPageSize,
	              glm::vec2(static_cast<float>(image->ImageWidth), static_cast<float>(image->ImageHeight)) *
	                  image->InvPageSize);
}

// Draws at the image's own size, so only its position and opacity vary.
void iV_DrawAtlasImage(const IMAGEFILE *imageFile, uint16_t id, int x, int y, const glm::mat4 &modelViewProjection,
                       BatchedImageDrawRequests *batch, uint8_t alpha)
{
	if (!assertValidImage(imageFile, id))
		return;
	const AtlasImageDef &def = imageFile->imageDefs[id];
	ImageDrawRequest request;
	request.imageFile = imageFile;
	request.id = id;
	request.sourceWidth = def.ImageWidth;
	request.sourceHeight = def.ImageHeight;
	// The position given is the image's anchor; its stored offset moves the quad from there to its
	// top-left corner.
	request.x = static_cast<float>(x + def.OffsetX);
	request.y = static_cast<float>(y + def.OffsetY);
	request.width = static_cast<float>(def.ImageWidth);
	request.height = static_cast<float>(def.ImageHeight);
	request.colour = white(alpha);
	request.modelViewProjection = modelViewProjection;
	queueOrDraw(request, batch);
}

// The source stays the whole image and only the drawn size changes, so a given size stretches the
// picture and does not crop it.
void iV_DrawAtlasImageScaled(const IMAGEFILE *imageFile, uint16_t id, float x, float y, PIELIGHT colour,
                             std::optional<glm::vec2> size, const glm::mat4 &modelViewProjection,
                             BatchedImageDrawRequests *batch)
{
	if (!assertValidImage(imageFile, id))
		return;
	const AtlasImageDef &def = imageFile->imageDefs[id];
	ImageDrawRequest request;
	request.imageFile = imageFile;
	request.id = id;
	request.sourceWidth = def.ImageWidth;
	request.sourceHeight = def.ImageHeight;
	request.x = x + static_cast<float>(def.OffsetX);
	request.y = y + static_cast<float>(def.OffsetY);
	// Without a size the image is drawn at its own pixel size.
	const glm::vec2 drawSize =
	    size.value_or(glm::vec2(static_cast<float>(def.ImageWidth), static_cast<float>(def.ImageHeight)));
	request.width = drawSize.x;
	request.height = drawSize.y;
	request.colour = colour;
	request.modelViewProjection = modelViewProjection;
	queueOrDraw(request, batch);
}

// Takes no batch: it uses the mipmap pipeline, while a batch draws everything through the plain
// image pipeline. It therefore draws immediately, ahead of anything still waiting in a deferring
// batch.
void iV_DrawAtlasImageTinted(const IMAGEFILE *imageFile, uint16_t id, int x, int y, PIELIGHT colour,
                             const glm::mat4 &modelViewProjection, glm::vec2 size)
{
	if (!assertValidImage(imageFile, id))
		return;
	const AtlasImageDef &def = imageFile->imageDefs[id];
	const ImagePage &page = imageFile->pages[def.TPageID];
	const float invSize = 1.f / static_cast<float>(page.size);
	drawTexturedQuad<gfx_api::DrawImageMipmapPSO, SHADER_TEXRECT>(
	    *pie_PageTexture(page.texPage), colour,
	    translated(modelViewProjection, static_cast<float>(x + def.OffsetX), static_cast<float>(y + def.OffsetY)),
	    glm::vec2(0.f), size, glm::vec2(static_cast<float>(def.PageX), static_cast<float>(def.PageY)) * invSize,
	    glm::vec2(static_cast<float>(def.ImageWidth), static_cast<float>(def.ImageHeight)) * invSize);
}

void iV_DrawAtlasImageTintedAlpha(const IMAGEFILE *imageFile, uint16_t id, int x, int y,
                                  const glm::mat4 &modelViewProjection, uint8_t alpha, glm::vec2 size)
{
	iV_DrawAtlasImageTinted(imageFile, id, x, y, white(alpha), modelViewProjection, size);
}

// Draws the image and then the tinted mask over it, both at once and without a batch.
void iV_DrawAtlasImageWithMask(const IMAGEFILE *imageFile, uint16_t id, const IMAGEFILE *maskFile, uint16_t maskId,
                               int x, int y, PIELIGHT maskColour, const glm::mat4 &modelViewProjection)
{
	// Both images are checked before either is drawn, so a bad mask does not leave the image drawn
	// without it.
	if (!assertValidImage(imageFile, id) || !assertValidImage(maskFile, maskId))
		return;
	const AtlasImageDef &def = imageFile->imageDefs[id];
	ImageDrawRequest image;
	image.imageFile = imageFile;
	image.id = id;
	image.sourceWidth = def.ImageWidth;
	image.sourceHeight = def.ImageHeight;
	image.x = static_cast<float>(x + def.OffsetX);
	image.y = static_cast<float>(y + def.OffsetY);
	image.width = static_cast<float>(def.ImageWidth);
	image.height = static_cast<float>(def.ImageHeight);
	image.colour = pal_Colours[1];
	image.modelViewProjection = modelViewProjection;
	drawImageDef(image);
	const AtlasImageDef &maskDef = maskFile->imageDefs[maskId];
	// The copy keeps the image's position and drawn size, so the mask covers exactly the same
	// rectangle; its own offset is not used, and a mask of another size is stretched to fit.
	ImageDrawRequest mask = image;
	mask.imageFile = maskFile;
	mask.id = maskId;
	mask.sourceWidth = maskDef.ImageWidth;
	mask.sourceHeight = maskDef.ImageHeight;
	mask.colour = maskColour;
	drawImageDef(mask);
}

// Repeats the image from left to right. Width 100 with a 32-pixel image and no trim gives three
// whole tiles at 0, 32 and 64 and a strip of 4 at 96.
void iV_DrawImageTiledX(const IMAGEFILE *imageFile, uint16_t id, int x, int y, int width,
                        const glm::mat4 &modelViewProjection, bool trim, BatchedImageDrawRequests *batch)
{
	if (width <= 0)
		return;
	// Kept between calls so that its storage is reused. It does not defer, so the draw at the end
	// empties it and ownBatch finds it empty next time.
	static BatchedImageDrawRequests tiledXBatch;
	BatchedImageDrawRequests &target = batch ? *batch : ownBatch(tiledXBatch);
	if (!assertValidImage(imageFile, id))
		return;
	const AtlasImageDef &def = imageFile->imageDefs[id];
	const int w = def.ImageWidth, h = def.ImageHeight;
	// Trimming takes one column from each side, so a 32-pixel image advances by 30 and its 30
	// remaining source columns are drawn 30 wide, without stretching.
	const int tile = trim ? w - 2 : w;
	// This also guards the division and remainder below: a trimmed image 2 pixels wide would give
	// a tile of 0.
	if (tile <= 0)
		return; // nothing left of the image to repeat
	ImageDrawRequest request;
	request.imageFile = imageFile;
	request.id = id;
	request.sourceWidth = w;
	request.sourceHeight = h;
	request.y = static_cast<float>(y + def.OffsetY);
	request.width = static_cast<float>(tile);
	request.height = static_cast<float>(h);
	request.colour = pal_Colours[1];
	request.modelViewProjection = modelViewProjection;
	request.insetX = trim ? 1 : 0;
	int runningX = x + def.OffsetX;
	for (int i = 0; i < width / tile; ++i, runningX += tile)
	{
		request.x = static_cast<float>(runningX);
		target.queue(request);
	}
	// The loop leaves runningX at the end of the last whole tile, where the remainder begins.
	if (const int rest = width % tile; rest > 0)
	{
		request.x = static_cast<float>(runningX);
		request.sourceWidth = rest;
		request.width = static_cast<float>(rest);
		target.queue(request);
	}
	// Draws now with the function's own batch or another that does not defer; a deferring batch
	// keeps the tiles for its owner's forced draw.
	target.draw(false);
}

// Repeats the image downwards in the same way, without trimming: height 70 with a 32-pixel image
// gives tiles at 0 and 32 and a strip of 6 at 64.
void iV_DrawImageTiledY(const IMAGEFILE *imageFile, uint16_t id, int x, int y, int height,
                        const glm::mat4 &modelViewProjection, BatchedImageDrawRequests *batch)
{
	if (height <= 0)
		return;
	static BatchedImageDrawRequests tiledYBatch;
	BatchedImageDrawRequests &target = batch ? *batch : ownBatch(tiledYBatch);
	if (!assertValidImage(imageFile, id))
		return;
	const AtlasImageDef &def = imageFile->imageDefs[id];
	const int w = def.ImageWidth, h = def.ImageHeight;
	// A height of 0 would divide by zero in the loop below.
	if (h <= 0)
		return;
	ImageDrawRequest request;
	request.imageFile = imageFile;
	request.id = id;
	request.sourceWidth = w;
	request.sourceHeight = h;
	request.x = static_cast<float>(x + def.OffsetX);
	request.width = static_cast<float>(w);
	request.height = static_cast<float>(h);
	request.colour = pal_Colours[1];
	request.modelViewProjection = modelViewProjection;
	int runningY = y + def.OffsetY;
	for (int i = 0; i < height / h; ++i, runningY += h)
	{
		request.y = static_cast<float>(runningY);
		target.queue(request);
	}
	if (const int rest = height % h; rest > 0)
	{
		request.y = static_cast<float>(runningY);
		// The source is cut to the same height as the quad, so the strip shows the top rows of the
		// image at normal scale and is not a squeezed whole image.
		request.sourceHeight = rest;
		request.height = static_cast<float>(rest);
		target.queue(request);
	}
	target.draw(false);
}
