// Real-time texture compression: the best block format the running context samples, and BC1 / BC3
// encoding through libsquish. The ETC encoders this step would use (etcpak) are not in this build.
#include "lib/ivis_opengl/gfx_api_image_compress_priv.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/ivis_opengl/pieglue.h"

#include <squish.h>

#include <cstdlib>
#include <cstring>

namespace
{
// Picks the block format that world colour textures are compressed to at load time, and does the
// compression. initBestRealTimeCompressionFormats fills a table with one row per target from what
// the encoder can produce and the running context can sample. The two lookup functions read that
// table, so they give no format until it has run. compressImage is independent of the table: it
// takes a format, brings the pixels to padded RGBA and encodes them tile by tile into an
// iV_CompressedImage, which owns the buffer.
struct RealTimeFormats
{
	// An empty value means no usable format was found, and the lookups pass it on as it is.
	std::optional<gfx_api::pixel_format> rgba, rgb;
};
RealTimeFormats realTimeFormats[2]; // texture_2d, texture_2d_array

// What this build's compressor can produce: libsquish gives BC1 and BC3.
const gfx_api::pixel_format producible[] = {gfx_api::pixel_format::RGB_BC1_UNORM,
                                            gfx_api::pixel_format::RGBA_BC3_UNORM};

bool canProduce(gfx_api::pixel_format format)
{
	// Candidates missing from this list are passed over even when the context can sample them.
	for (auto f : producible)
		if (f == format)
			return true;
	return false;
}

bool isEtc(gfx_api::pixel_format format)
{
	return format == gfx_api::pixel_format::RGB8_ETC1 || format == gfx_api::pixel_format::RGB8_ETC2 ||
	       format == gfx_api::pixel_format::RGBA8_ETC2_EAC;
}

} // namespace

size_t targetRow(gfx_api::pixel_format_target target)
{
	// The result indexes realTimeFormats, which has two rows; any target other than
	// texture_2d_array shares row 0.
	return target == gfx_api::pixel_format_target::texture_2d_array ? 1 : 0;
}

iV_CompressedImage::~iV_CompressedImage()
{
	release();
}

void iV_CompressedImage::release()
{
	// free accepts null, so this also works on an object that never had a buffer. Both the
	// destructor and allocate rely on that.
	free(m_data);
	m_data = nullptr;
	m_width = m_height = m_paddedWidth = m_paddedHeight = 0;
	m_format = gfx_api::pixel_format::invalid;
	m_dataSize = 0;
}

bool iV_CompressedImage::allocate(gfx_api::pixel_format format, size_t size, unsigned int paddedWidth,
                                  unsigned int paddedHeight, unsigned int width, unsigned int height, bool zeroMemory)
{
	release();
	if (width != 0 && size != 0 && format != gfx_api::pixel_format::invalid && height != 0)
	{
		// Rounding lets the buffer be written through uint64_w in whole 8-byte words: a size of 20
		// gives (20 + 7) & ~7 = 24. m_dataSize still reports 20, and zeroMemory clears only those
		// 20 bytes.
		const size_t rounded = (size + 7) & ~static_cast<size_t>(7);
		m_data = static_cast<unsigned char *>(malloc(rounded));
		ASSERT_OR_RETURN(false, m_data != nullptr, "Failed to allocate memory buffer of size: %zu", size);
		if (zeroMemory)
			memset(m_data, 0, size);
	}
	// Reached with a null buffer too when the format is invalid or the size, width or height is 0:
	// the description is stored and the result is still true. A failed malloc returns earlier and
	// leaves the object empty.
	m_format = format;
	m_dataSize = size;
	m_paddedWidth = paddedWidth;
	m_paddedHeight = paddedHeight;
	m_width = width;
	m_height = height;
	return true;
}

namespace gfx_api
{
void initBestRealTimeCompressionFormats()
{
	// Both rows are cleared before the enabled check, so a later run with compression turned off
	// also drops the earlier choices.
	for (auto &row : realTimeFormats)
		row = {};
	if (!textureCompressionEnabled)
	{
		debug(LOG_3D, "Real-time texture compression formats: disabled");
		return;
	}
	context &ctx = context::get();
	for (pixel_format_target target : {pixel_format_target::texture_2d, pixel_format_target::texture_2d_array})
	{
		debug(LOG_3D, "Real-time compression formats [%zu]", static_cast<size_t>(target));
		// Order in the list is preference. As canProduce rejects the ETC entries, rgba can only
		// become BC3 and rgb only BC1, each subject to the context's support for that target.
		auto first = [&](std::initializer_list<pixel_format> candidates) -> std::optional<pixel_format>
		{
			for (pixel_format f : candidates)
				if (canProduce(f) && ctx.textureFormatIsSupported(target, f, pixel_format_usage::sampled_image))
					return f;
			return std::nullopt;
		};
		RealTimeFormats &row = realTimeFormats[targetRow(target)];
		row.rgba = first({pixel_format::RGBA8_ETC2_EAC, pixel_format::RGBA_BC3_UNORM});
		debug(LOG_3D, "  * GameTextureRGBA: %s", row.rgba ? format_to_str(*row.rgba) : "<none>");
		row.rgb = first({pixel_format::RGB8_ETC2, pixel_format::RGB_BC1_UNORM, pixel_format::RGB8_ETC1});
		debug(LOG_3D, "  * GameTextureRGB: %s", row.rgb ? format_to_str(*row.rgb) : "<none>");
	}
}

std::optional<pixel_format> bestRealTimeCompressionFormatForImage(pixel_format_target target, const iV_Image &image,
                                                                  texture_type textureType)
{
	if (image.width() == 0 || image.height() == 0 || textureType != texture_type::world_colour)
		return std::nullopt;
	const RealTimeFormats &row = realTimeFormats[targetRow(target)];
	// The row entry follows the image's own layout, so an RGB image gets the smaller format
	// without alpha. Other layouts get none.
	if (image.pixel_format() == pixel_format::RGBA8_UNORM)
		return row.rgba;
	if (image.pixel_format() == pixel_format::RGB8_UNORM)
		return row.rgb;
	return std::nullopt;
}

std::optional<pixel_format> bestRealTimeCompressionFormat(pixel_format_target target, texture_type textureType)
{
	if (textureType != texture_type::world_colour)
		return std::nullopt;
	// With no image to inspect, the choice that keeps alpha is given.
	return realTimeFormats[targetRow(target)].rgba;
}

std::unique_ptr<iV_CompressedImage> compressImage(const iV_Image &image, pixel_format format)
{
	if (!canProduce(format))
	{
		if (isEtc(format))
		{
			// etcpak, the ETC encoder, has no package on this platform's archive; libsquish covers BC1 and BC3.
			VX_NOT_BUILT_YET("ETC real-time texture compression");
			debug(LOG_ERROR, "ETC block compression needs etcpak, which this build does not include");
		}
		debug(LOG_ERROR, "Unsupported compressed image format: %u", static_cast<unsigned>(format));
		return nullptr;
	}
	ASSERT_OR_RETURN(nullptr, image.width() > 0 && image.height() > 0, "Image has 0 width or height (%u x %u)",
	                 image.width(), image.height());
	iV_Image copy;
	const iV_Image *work = &image;
	// Duplicates the input at most once. When an image needs both conversion and padding, the
	// second call must keep the converted copy instead of overwriting it with a fresh duplicate.
	// The caller's image is never changed.
	auto ensureCopy = [&]() -> bool
	{
		if (work == &copy)
			return true;
		if (!copy.duplicate(image))
			return false;
		work = &copy;
		return true;
	};
	// squish reads each pixel as four bytes in RGBA order, so other layouts are converted even
	// when the target is BC1.
	if (image.channels() != 4 || image.pixel_format() != pixel_format::RGBA8_UNORM)
	{
		if (!ensureCopy() || !copy.convert_to_rgba())
		{
			debug(LOG_ERROR, "Failed to convert input image to RGBA?");
			return nullptr;
		}
	}
	// Taken from the original image so that the result reports its unpadded size. Padding rounds
	// up to whole 4x4 tiles: 5 x 8 becomes 8 x 8.
	const unsigned int width = image.width(), height = image.height();
	const unsigned int paddedWidth = (width + 3) & ~3u, paddedHeight = (height + 3) & ~3u;
	if (paddedWidth != width || paddedHeight != height)
	{
		if (!ensureCopy() || !copy.pad_image(paddedWidth, paddedHeight, true))
		{
			debug(LOG_ERROR, "Failed to pad image dimensions: %u x %u -> %u x %u", width, height, paddedWidth,
			      paddedHeight);
			return nullptr;
		}
	}
	ASSERT_OR_RETURN(nullptr, work->data_size() % 4 == 0, "Invalid input size?? (%zu)", work->data_size());
	auto result = std::make_unique<iV_CompressedImage>();
	// The loop below writes one block per tile of the padded size, so the allocation has to cover
	// partial tiles: 5 x 8 in BC1 needs 4 blocks of 8 bytes, 32 in all.
	if (!result->allocate(format, format_memory_size(format, width, height), paddedWidth, paddedHeight, width, height,
	                      false))
	{
		debug(LOG_ERROR, "Failed to allocate memory for buffer");
		return nullptr;
	}
	// Block by block on this thread: the library's whole-image call fans out to its own thread pool.
	const int flags = (format == pixel_format::RGB_BC1_UNORM ? squish::kDxt1 : squish::kDxt5) | squish::kColourRangeFit;
	// canProduce has already limited the format to BC1 or BC3, so anything that is not BC1 here is
	// BC3 with 16 bytes per block.
	const size_t blockBytes = format == pixel_format::RGB_BC1_UNORM ? 8 : 16;
	const uint8_t *pixels = work->bmp();
	unsigned char *out = result->data_w();
	uint8_t block[16 * 4];
	for (unsigned int by = 0; by < paddedHeight; by += 4)
	{
		for (unsigned int bx = 0; bx < paddedWidth; bx += 4)
		{
			// Gathers four rows of 16 bytes into one contiguous tile. With a padded width of 8, by
			// = 4, bx = 4 and row = 1, the source offset is (5 * 8 + 4) * 4 = 176. The cast makes
			// the product size_t before large images could overflow 32 bits.
			for (unsigned int row = 0; row < 4; ++row)
				memcpy(block + row * 16, pixels + ((by + row) * static_cast<size_t>(paddedWidth) + bx) * 4, 16);
			squish::Compress(block, out, flags);
			out += blockBytes;
		}
	}
	return result;
}
} // namespace gfx_api
