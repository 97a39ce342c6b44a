// Textured quads on the screen: sprite-sheet images (by sheet and id or by name), whole or partial textures,
// tinted, stretched, masked, tiled or rotated; sheet images can be collected and drawn as one batch.
#pragma once

#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/pietypes.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <optional>
#include <string>
#include <vector>

struct ImageDrawRequest
{
	const IMAGEFILE *imageFile = nullptr;
	uint32_t id = 0;
	int sourceWidth = 0, sourceHeight = 0; // the part of the image shown, from its top-left corner
	float x = 0.f, y = 0.f;
	float width = 0.f, height = 0.f;
	PIELIGHT colour{};
	glm::mat4 modelViewProjection{1.f};
	int insetX = 0, insetY = 0; // pixels left out of the source on each side
};

// Sheet images waiting to be drawn together; the sheets must outlive the waiting requests.
class BatchedImageDrawRequests
{
public:
	explicit BatchedImageDrawRequests(bool deferDrawing = false) : deferDrawing(deferDrawing) {}
	void queue(const ImageDrawRequest &request) { _imageDrawRequests.push_back(request); }
	// Draws and empties the batch when forced or not deferring; false when it was not due.
	bool draw(bool force = false);
	// Empties the batch, reporting requests that were never drawn.
	void clear();
	size_t size() const { return _imageDrawRequests.size(); }

private:
	bool deferDrawing;
	std::vector<ImageDrawRequest> _imageDrawRequests;
};

bool assertValidImage(const IMAGEFILE *imageFile, unsigned id);

void pie_DrawTextureRotated(gfx_api::texture &texture, int x, int y, PIELIGHT colour, glm::vec2 offset, glm::vec2 size,
                            float angleRadians);
void pie_DrawTextTexture(gfx_api::texture &texture, PIELIGHT colour, glm::vec2 position, glm::vec2 offset,
                         glm::vec2 size, float angleDegrees);
// The rectangle is x, y, width, height in pixels of a texture of the given size.
void pie_DrawTextTextureRegion(gfx_api::texture &texture, int textureWidth, int textureHeight, PIELIGHT colour,
                               const float rect[4], glm::vec2 position, glm::vec2 offset, glm::vec2 size,
                               float angleDegrees);

// A width or height of 0 or less draws at the image's own size.
void iV_DrawImage2(const std::string &filename, float x, float y, float width = 0.f, float height = 0.f);
void iV_DrawImage2(const AtlasImageDef *image, float x, float y, float width = 0.f, float height = 0.f);
void iV_DrawAtlasImage(const IMAGEFILE *imageFile, uint16_t id, int x, int y, const glm::mat4 &modelViewProjection,
                       BatchedImageDrawRequests *batch = nullptr, uint8_t alpha = 255);
void iV_DrawAtlasImageScaled(const IMAGEFILE *imageFile, uint16_t id, float x, float y, PIELIGHT colour,
                             std::optional<glm::vec2> size, const glm::mat4 &modelViewProjection,
                             BatchedImageDrawRequests *batch = nullptr);
void iV_DrawAtlasImageTinted(const IMAGEFILE *imageFile, uint16_t id, int x, int y, PIELIGHT colour,
                             const glm::mat4 &modelViewProjection, glm::vec2 size);
void iV_DrawAtlasImageTintedAlpha(const IMAGEFILE *imageFile, uint16_t id, int x, int y,
                                  const glm::mat4 &modelViewProjection, uint8_t alpha, glm::vec2 size);
void iV_DrawAtlasImageWithMask(const IMAGEFILE *imageFile, uint16_t id, const IMAGEFILE *maskFile, uint16_t maskId,
                               int x, int y, PIELIGHT maskColour, const glm::mat4 &modelViewProjection);
// With trim each whole tile leaves out the image's first and last pixel column.
void iV_DrawImageTiledX(const IMAGEFILE *imageFile, uint16_t id, int x, int y, int width,
                        const glm::mat4 &modelViewProjection, bool trim = false,
                        BatchedImageDrawRequests *batch = nullptr);
void iV_DrawImageTiledY(const IMAGEFILE *imageFile, uint16_t id, int x, int y, int height,
                        const glm::mat4 &modelViewProjection, BatchedImageDrawRequests *batch = nullptr);
