// Rendering shaped text into RGBA coverage images, VxText objects and the one-off text drawings.
#include "lib/ivis_opengl/textdraw.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/textshape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace
{

// Turns strings into textures and draws them. renderTextToImage shapes a string, fetches each
// glyph's bitmap from the glyph cache, finds the box around them and sums them into one image,
// which uploadText makes a texture. VxText keeps such a texture with its measures, and its
// measuring and drawing methods go through refresh, which renders again if the render scale has
// changed; iV_DrawTextRotated renders afresh on each call. Images are in render pixels and callers
// use interface pixels, so sizes are divided by the scale factors on the way out.
struct PlacedGlyph
{
	RenderedGlyph glyph;
	int32_t x, y;
};

float textColour[4] = {1.f, 1.f, 1.f, 1.f};
// Lives beyond the call that drew it, until the next rotated text replaces it or
// iV_TextDrawShutdown drops it.
std::unique_ptr<gfx_api::texture> rotatedTextTexture;
// Elements of an unordered_map stay where they are when it grows, so references handed out by
// getCachedEllipsisText hold until the map is cleared.
std::unordered_map<uint32_t, VxText> ellipsisCache;

// Glyphs can overlap, so sums are capped: 200 + 100 gives 255, where a plain byte would wrap to
// 44.
uint8_t saturatingAdd(uint8_t a, unsigned b)
{
	return static_cast<uint8_t>(std::min(255u, a + b));
}

void blitGlyphToImage(const PlacedGlyph &placed, size_t glyphNumber, int32_t minX, int32_t minY, iV_Image &image,
                      const std::string &text)
{
	const RenderedGlyph &g = placed.glyph;
	if (!g.buffer)
		return;
	const size_t glyphSize = static_cast<size_t>(g.rows) * static_cast<size_t>(g.pitch);
	const size_t imageSize = image.data_size();
	uint8_t *out = image.bmp_w();
	for (int32_t r = 0; r < g.rows; ++r)
	{
		for (int32_t c = 0; c < g.width; ++c)
		{
			// Rows are pitch bytes apart, which can be more than 3 * width, and each pixel takes
			// three coverage bytes: row 2, column 3 at pitch 12 starts at byte 2 * 12 + 9 = 33.
			const size_t src = static_cast<size_t>(r) * static_cast<size_t>(g.pitch) + 3 * static_cast<size_t>(c);
			if (!(src + 2 < glyphSize))
			{
				ASSERT(false, "Invalid source (%u / %u) reading glyph %zu for string \"%s\"; (%d, %d, %d, %d, %u, %d, "
				       "%d, %d, %u, %u)",
				       static_cast<unsigned>(src), static_cast<unsigned>(glyphSize), glyphNumber, text.c_str(), r,
				       g.rows, placed.y, minY, static_cast<unsigned>(placed.y - minY), c, placed.x, minX,
				       static_cast<unsigned>(placed.x - minX), static_cast<unsigned>(g.pitch));
				continue;
			}
			// minX and minY move the text's box to the image's corner. With placed.x 5, minX 3 and
			// an image 20 wide, row 1, column 4 of a glyph at minY lands at 4 * (2 + 20 + 4) =
			// 104.
			const size_t dst = 4 * (static_cast<size_t>(placed.x - minX) +
			                        static_cast<size_t>(r + placed.y - minY) * image.width() + static_cast<size_t>(c));
			if (!(dst + 3 < imageSize))
			{
				ASSERT(false, "Invalid destination (%u / %zu) writing glyph %zu for string \"%s\"; (%d, %d, %d, %d, "
				       "%u, %d, %d, %d, %u, %u)",
				       static_cast<unsigned>(dst), imageSize, glyphNumber, text.c_str(), r, g.rows, placed.y, minY,
				       static_cast<unsigned>(placed.y - minY), c, placed.x, minX,
				       static_cast<unsigned>(placed.x - minX), image.width());
				continue;
			}
			const uint8_t *s = g.buffer.get() + src;
			out[dst] = saturatingAdd(out[dst], s[0]);
			out[dst + 1] = saturatingAdd(out[dst + 1], s[1]);
			out[dst + 2] = saturatingAdd(out[dst + 2], s[2]);
			// Alpha is a weighted mean of the three coverages; the weights add up to 256, so full
			// coverage gives 255 * 256 >> 8 = 255.
			out[dst + 3] = saturatingAdd(out[dst + 3], (77u * s[0] + 150u * s[1] + 29u * s[2]) >> 8);
		}
	}
}

std::unique_ptr<gfx_api::texture> uploadText(const iV_Image &image, const std::string &text)
{
	gfx_api::context &ctx = gfx_api::context::get();
	std::unique_ptr<gfx_api::texture> texture(ctx.createTextureForCompatibleImageUploads(1, image, "text::" + text));
	if (texture)
		texture->upload(0, image);
	return texture;
}

// Zero is kept as the unrotated case; other angles are taken from 180, so 90 stays 90 and 270
// becomes -90.
float angleFor(float rotation)
{
	return rotation == 0.f ? 0.f : 180.f - rotation;
}

} // namespace

RenderedText renderTextToImage(const VxString &string, iV_fonts font)
{
	RenderedText result;
	const ShapedText shaped = shapeText(string.toUtf32(), font);
	// Shaped advances are in 1/64 pixel. The layout size is set before the early returns, so text
	// without an image still has a width and height.
	const auto advanceX = static_cast<uint32_t>(shaped.advanceX / 64);
	const auto advanceY = static_cast<uint32_t>(shaped.advanceY / 64);
	result.width = advanceX;
	result.height = advanceY;
	if (shaped.glyphs.empty() || iV_GlyphCache() == nullptr)
		return result;
	std::vector<PlacedGlyph> placed;
	placed.reserve(shaped.glyphs.size());
	int32_t minX = 1000, minY = 1000, maxX = -1000, maxY = -1000;
	for (const ShapedGlyph &g : shaped.glyphs)
	{
		// Whole pixels place the bitmap and the remainder goes into its rasterising: an x of 200
		// is pixel 3 and 8/64 of a pixel.
		PlacedGlyph p{iV_GlyphCache()->get(*g.face, g.glyphIndex, g.x % 64, g.y % 64), 0, 0};
		p.x = g.x / 64 + p.glyph.bearingX;
		// bearingY counts up from the baseline to the bitmap's top while image rows count down,
		// hence the minus.
		p.y = g.y / 64 - p.glyph.bearingY;
		minX = std::min(minX, p.x);
		maxX = std::max(maxX, p.x + p.glyph.width);
		minY = std::min(minY, p.y);
		maxY = std::max(maxY, p.y + p.glyph.rows);
		placed.push_back(std::move(p));
	}
	// maxX is already one past the last column, so the image gets a spare column and row: one
	// glyph at x 2 and 8 wide gives 10 - 2 + 1 = 9.
	const int32_t width = maxX - minX + 1;
	const int32_t height = maxY - minY + 1;
	if (width <= 0 || height <= 0)
		return result;
	auto image = std::make_unique<iV_Image>();
	if (!image->allocate(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 4, true))
		return result;
	for (size_t i = 0; i < placed.size(); ++i)
		blitGlyphToImage(placed[i], i, minX, minY, *image, string.toUtf8());
	result.offsetX = minX;
	result.offsetY = minY;
	// Ink may reach beyond the advance, so the larger counts: an advance of 30 and an image 33
	// wide give 33.
	result.width = std::max(advanceX, image->width());
	result.height = std::max(advanceY, image->height());
	result.image = std::move(image);
	return result;
}

VxText::VxText(const VxString &string, iV_fonts style)
{
	setText(string, style);
}

VxText::VxText(VxText &&other) noexcept
    : text(std::move(other.text)), texture(std::move(other.texture)), mAboveBase(other.mAboveBase),
      mBelowBase(other.mBelowBase), mLineSize(other.mLineSize), offsetX(other.offsetX), offsetY(other.offsetY),
      dimensionsX(other.dimensionsX), dimensionsY(other.dimensionsY), renderScaleX(other.renderScaleX),
      renderScaleY(other.renderScaleY), font(other.font), layoutWidth(other.layoutWidth),
      layoutHeight(other.layoutHeight)
{
}

VxText &VxText::operator=(VxText &&other) noexcept
{
	if (this != &other)
	{
		texture = std::move(other.texture);
		text = std::move(other.text);
		mAboveBase = other.mAboveBase;
		mBelowBase = other.mBelowBase;
		mLineSize = other.mLineSize;
		offsetX = other.offsetX;
		offsetY = other.offsetY;
		dimensionsX = other.dimensionsX;
		dimensionsY = other.dimensionsY;
		renderScaleX = other.renderScaleX;
		renderScaleY = other.renderScaleY;
		font = other.font;
		layoutWidth = other.layoutWidth;
		layoutHeight = other.layoutHeight;
	}
	return *this;
}

void VxText::setText(const VxString &string, iV_fonts style)
{
	// A default object holds font_count, so its first call with a real style renders even an empty
	// string and so fetches the line measures.
	if (string.toUtf8() != text.toUtf8() || style != font)
		drawAndCacheText(string, style);
}

void VxText::drawAndCacheText(const VxString &string, iV_fonts style)
{
	font = style;
	// refresh passes the member text itself, so string and text may be the same object; text must
	// not be cleared before string has been read.
	text = string;
	renderScaleX = iV_GetHorizScaleFactor();
	renderScaleY = iV_GetVertScaleFactor();
	// The line measures come from the Latin face whatever script the string uses; without a face
	// they keep their former values.
	if (FTFace *face = getFTFace(style, HB_SCRIPT_LATIN))
	{
		const FT_Size_Metrics &m = face->face->size->metrics;
		// FreeType's metrics are in 1/64 pixel with the descender below zero. An ascender of 704
		// and a descender of -192 at scale 2 give a line size of 14 / 2 = 7, mAboveBase -5.5
		// rounded to -6 and mBelowBase -1.5 rounded to -2.
		mLineSize = roundAwayFromZero(static_cast<float>((m.ascender - m.descender) >> 6) / renderScaleY);
		mAboveBase = roundAwayFromZero(static_cast<float>(-(m.ascender >> 6)) / renderScaleY);
		mBelowBase = roundAwayFromZero(static_cast<float>(m.descender >> 6) / renderScaleY);
	}
	RenderedText rendered = renderTextToImage(string, style);
	dimensionsX = rendered.image ? static_cast<int32_t>(rendered.image->width()) : 0;
	dimensionsY = rendered.image ? static_cast<int32_t>(rendered.image->height()) : 0;
	offsetX = rendered.offsetX;
	offsetY = rendered.offsetY;
	layoutWidth = rendered.width;
	layoutHeight = rendered.height;
	// The old texture goes even when no new one can be made, so a stale string is never drawn.
	texture.reset();
	if (dimensionsX > 0 && dimensionsY > 0 && gfx_api::context::isInitialized())
		texture = uploadText(*rendered.image, string.toUtf8());
}

void VxText::refresh()
{
	if (text.toUtf8().empty())
		return;
	if (!(renderScaleX == iV_GetHorizScaleFactor()) || !(renderScaleY == iV_GetVertScaleFactor()))
		drawAndCacheText(text, font);
}

int VxText::width()
{
	refresh();
	// Rounded up so that the text fits: 33 render pixels at scale 2 are 17.
	return static_cast<int>(std::ceil(static_cast<float>(layoutWidth) / iV_GetHorizScaleFactor()));
}

int VxText::height()
{
	refresh();
	return static_cast<int>(std::ceil(static_cast<float>(layoutHeight) / iV_GetVertScaleFactor()));
}

int VxText::aboveBase()
{
	refresh();
	return mAboveBase;
}

int VxText::belowBase()
{
	refresh();
	return mBelowBase;
}

int VxText::lineSize()
{
	refresh();
	return mLineSize;
}

void VxText::render(float x, float y, PIELIGHT colour, float rotation, int maxWidth, int maxHeight)
{
	refresh();
	if (!texture)
		return;
	const float sx = iV_GetHorizScaleFactor(), sy = iV_GetVertScaleFactor();
	const glm::vec2 offset(static_cast<float>(offsetX) / sx, static_cast<float>(offsetY) / sy);
	if (maxWidth <= 0 && maxHeight <= 0)
	{
		pie_DrawTextTexture(*texture, colour, glm::vec2(x, y), offset,
		                    glm::vec2(static_cast<float>(dimensionsX) / sx, static_cast<float>(dimensionsY) / sy),
		                    angleFor(rotation));
		return;
	}
	// The region is measured in texture pixels and the drawn size in interface pixels: a maxWidth
	// of 50 at scale 2 reads 100 texture pixels and draws them 50 wide.
	const float rect[4] = {0.f, 0.f, maxWidth > 0 ? static_cast<float>(maxWidth) * sx : static_cast<float>(dimensionsX),
	                       maxHeight > 0 ? static_cast<float>(maxHeight) * sy : static_cast<float>(dimensionsY)};
	const glm::vec2 size(maxWidth > 0 ? static_cast<float>(maxWidth) : static_cast<float>(dimensionsX) / sx,
	                     maxHeight > 0 ? static_cast<float>(maxHeight) : static_cast<float>(dimensionsY) / sy);
	pie_DrawTextTextureRegion(*texture, dimensionsX, dimensionsY, colour, rect, glm::vec2(x, y), offset, size,
	                          angleFor(rotation));
}

void VxText::renderClipped(float x, float y, PIELIGHT colour, const VxTextClip &clip, int maxWidth)
{
	refresh();
	if (!texture)
		return;
	const float sx = iV_GetHorizScaleFactor(), sy = iV_GetVertScaleFactor();
	const int w = static_cast<int>(static_cast<float>(dimensionsX) / sx);
	const int h = static_cast<int>(static_cast<float>(dimensionsY) / sy);
	const int visibleWidth = maxWidth > 0 && maxWidth < w ? maxWidth : w;
	const int x0 = static_cast<int>(x);
	const int top = static_cast<int>(y + static_cast<float>(mAboveBase));
	const int left = std::max(clip.left, x0);
	const int right = std::min(clip.right - 1, x0 + visibleWidth);
	const int upper = std::max(clip.top, top);
	const int lower = std::min(clip.bottom - 1, top + h);
	const int clippedWidth = right - left, clippedHeight = lower - upper;
	if (clippedWidth <= 0 || clippedHeight <= 0)
		return;
	// What the clip cuts off at the left and top is skipped in the texture and added to the
	// position, so the rest stays in place: x 10 and a clip.left of 14 give dx 4, which at scale 2
	// starts reading at texture pixel 8.
	const int dx = left - x0, dy = upper - top;
	const float rect[4] = {static_cast<float>(dx) * sx, static_cast<float>(dy) * sy,
	                       static_cast<float>(clippedWidth) * sx, static_cast<float>(clippedHeight) * sy};
	pie_DrawTextTextureRegion(
	    *texture, dimensionsX, dimensionsY, colour, rect, glm::vec2(x + static_cast<float>(dx), y + static_cast<float>(dy)),
	    glm::vec2(static_cast<float>(offsetX) / sx, static_cast<float>(offsetY) / sy),
	    glm::vec2(static_cast<float>(std::min(visibleWidth, clippedWidth)), static_cast<float>(std::min(h, clippedHeight))),
	    0.f);
}

void VxText::renderOutlined(int x, int y, PIELIGHT colour, PIELIGHT outlineColour)
{
	// Nine copies, shifted by up to one pixel each way, make the outline; the text itself must
	// come last to lie on top.
	for (int i = -1; i <= 1; ++i)
		for (int j = -1; j <= 1; ++j)
			render(static_cast<float>(x + i), static_cast<float>(y + j), outlineColour);
	render(static_cast<float>(x), static_cast<float>(y), colour);
}

void iV_SelectTextColour(PIELIGHT colour)
{
	textColour[0] = colour.r / 255.f;
	textColour[1] = colour.g / 255.f;
	textColour[2] = colour.b / 255.f;
	textColour[3] = colour.a / 255.f;
}

void iV_DrawTextRotated(const char *string, iV_fonts font, float x, float y, float rotation)
{
	ASSERT_OR_RETURN(, string != nullptr, "Couldn't render string!");
	PIELIGHT colour;
	colour.r = static_cast<uint8_t>(textColour[0] * 255.f);
	colour.g = static_cast<uint8_t>(textColour[1] * 255.f);
	colour.b = static_cast<uint8_t>(textColour[2] * 255.f);
	colour.a = static_cast<uint8_t>(textColour[3] * 255.f);
	RenderedText rendered = renderTextToImage(VxString::fromUtf8(string), font);
	if (!rendered.image || rendered.image->width() == 0 || rendered.image->height() == 0)
		return;
	rotatedTextTexture.reset();
	rotatedTextTexture = uploadText(*rendered.image, string);
	if (!rotatedTextTexture)
		return;
	const float sx = iV_GetHorizScaleFactor(), sy = iV_GetVertScaleFactor();
	pie_DrawTextTexture(*rotatedTextTexture, colour, glm::vec2(x, y),
	                    glm::vec2(static_cast<float>(rendered.offsetX) / sx, static_cast<float>(rendered.offsetY) / sy),
	                    glm::vec2(static_cast<float>(rendered.image->width()) / sx,
	                              static_cast<float>(rendered.image->height()) / sy),
	                    angleFor(rotation));
}

VxText &getCachedEllipsisText(iV_fonts font)
{
	auto found = ellipsisCache.find(font);
	if (found == ellipsisCache.end())
		found = ellipsisCache.emplace(font, VxText(VxString::fromUtf8("\u2026"), font)).first;
	return found->second;
}

int iV_EllipsisPixelWidth(iV_fonts font)
{
	return getCachedEllipsisText(font).width();
}

void iV_PaintEllipsis(iV_fonts font, PIELIGHT colour, float x, float y, float rotation)
{
	getCachedEllipsisText(font).render(x, y, colour, rotation);
}

// Also runs on a change of scale, through iV_TextShutdown. References from getCachedEllipsisText
// must not be used after it.
void iV_TextDrawShutdown()
{
	rotatedTextTexture.reset();
	ellipsisCache.clear();
}
