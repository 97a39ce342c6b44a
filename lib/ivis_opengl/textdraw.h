// Text drawn from textures: a string's glyphs summed into one RGBA coverage image and uploaded; VxText keeps
// that texture for one string and font style and redraws it when the string, font or render scale changes.
#pragma once

#include "lib/framework/vxstring.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/ivis_opengl/pietypes.h"
#include "lib/ivis_opengl/textfonts.h"

#include <memory>

struct RenderedText
{
	std::unique_ptr<iV_Image> image;
	int32_t offsetX = 0, offsetY = 0; // image's top-left relative to the pen origin, render pixels
	uint32_t width = 0, height = 0;   // layout size, render pixels
};

RenderedText renderTextToImage(const VxString &string, iV_fonts font);

// A clip rectangle with exclusive right and bottom edges.
struct VxTextClip
{
	int left, top, right, bottom;
};

class VxText
{
public:
	VxText() = default;
	VxText(const VxString &text, iV_fonts font);
	VxText(VxText &&other) noexcept;
	VxText &operator=(VxText &&other) noexcept;
	VxText(const VxText &) = delete;
	VxText &operator=(const VxText &) = delete;
	~VxText() = default;

	void setText(const VxString &text, iV_fonts font);
	// Interface pixels.
	int width();
	int height();
	int aboveBase();
	int belowBase();
	int lineSize();
	bool hasTexture() const { return texture != nullptr; }
	const VxString &getText() const { return text; }

	// A maximum of 0 or less is no limit; the rotation is in degrees.
	void render(float x, float y, PIELIGHT colour, float rotation = 0.f, int maxWidth = -1, int maxHeight = -1);
	void renderClipped(float x, float y, PIELIGHT colour, const VxTextClip &clip, int maxWidth = 0);
	void renderOutlined(int x, int y, PIELIGHT colour, PIELIGHT outlineColour);

private:
	void drawAndCacheText(const VxString &text, iV_fonts font);
	void refresh();

	VxString text;
	std::unique_ptr<gfx_api::texture> texture;
	int32_t mAboveBase = 0;
	int32_t mBelowBase = 0;
	int32_t mLineSize = 0;
	int32_t offsetX = 0, offsetY = 0;
	int32_t dimensionsX = 0, dimensionsY = 0;
	float renderScaleX = 0.f, renderScaleY = 0.f;
	iV_fonts font = font_count;
	uint32_t layoutWidth = 0, layoutHeight = 0;
};

void iV_SelectTextColour(PIELIGHT colour);
void iV_DrawTextRotated(const char *string, iV_fonts font, float x, float y, float rotation);
VxText &getCachedEllipsisText(iV_fonts font);
int iV_EllipsisPixelWidth(iV_fonts font);
void iV_PaintEllipsis(iV_fonts font, PIELIGHT colour, float x, float y, float rotation);
// Drops the rotated-text texture and the ellipsis cache (part of text shutdown).
void iV_TextDrawShutdown();
