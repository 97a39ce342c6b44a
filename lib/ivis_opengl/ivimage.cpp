// CPU image buffers: ownership, channel conversions, padding, colour order and resampling. Every conversion
// builds its result in a new buffer and swaps it in only when complete, so a failure leaves the image as it was.
#include "lib/ivis_opengl/ivimage.h"

#include "lib/framework/debug.h"

#include <stb_image_resize.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{

// Sizes come in as 64 bits, so a request that size_t cannot hold is refused here instead of being
// cut down by the cast. Zero also gives null, which the conversions treat like running out of
// memory. The block comes from malloc, so whoever ends up owning it must release it with free.
uint8_t *obtainBuffer(uint64_t size)
{
	if (size == 0 || size > SIZE_MAX)
		return nullptr;
	return static_cast<uint8_t *>(malloc(static_cast<size_t>(size)));
}

} // namespace

// Takes over the buffer and leaves the source as an empty image: sizes 0, null buffer, RGB order.
// Clearing the source pointer matters, because both destructors run and would otherwise free the
// same block twice.
iV_Image::iV_Image(iV_Image &&other) noexcept
    : m_width(std::exchange(other.m_width, 0)), m_height(std::exchange(other.m_height, 0)),
      m_channels(std::exchange(other.m_channels, 0)), m_bmp(std::exchange(other.m_bmp, nullptr)),
      m_colorOrder(std::exchange(other.m_colorOrder, ColorOrder::RGB))
{
}

iV_Image &iV_Image::operator=(iV_Image &&other) noexcept
{
	// On self-assignment the free below would destroy the very pixels that are about to be taken
	// over.
	if (this != &other)
	{
		free(m_bmp);
		m_width = std::exchange(other.m_width, 0);
		m_height = std::exchange(other.m_height, 0);
		m_channels = std::exchange(other.m_channels, 0);
		m_bmp = std::exchange(other.m_bmp, nullptr);
		m_colorOrder = std::exchange(other.m_colorOrder, ColorOrder::RGB);
	}
	return *this;
}

iV_Image::~iV_Image()
{
	free(m_bmp);
}

// Maps 1 to 4 channels to the 8-bit format in RGB order. Any other count, including the 0 of an
// empty image, is logged as fatal and gives the invalid format.
gfx_api::pixel_format iV_Image::pixel_format_for_channels(unsigned int channels)
{
	switch (channels)
	{
	case 1:
		return gfx_api::pixel_format::R8_UNORM;
	case 2:
		return gfx_api::pixel_format::RG8_UNORM;
	case 3:
		return gfx_api::pixel_format::RGB8_UNORM;
	case 4:
		return gfx_api::pixel_format::RGBA8_UNORM;
	default:
		debug(LOG_FATAL, "iV_getPixelFormat: Unsupported image channels: %u", channels);
		return gfx_api::pixel_format::invalid;
	}
}

gfx_api::pixel_format iV_Image::pixel_format() const
{
	// Only the four-channel BGR layout has a format of its own here. With another channel count
	// the assertion reports it and control falls through to the format chosen by channel count
	// alone.
	if (m_colorOrder == ColorOrder::BGR)
	{
		if (m_channels == 4)
			return gfx_api::pixel_format::BGRA8_UNORM;
		ASSERT(false, "BGR color order, but unexpected number of channels: %u", m_channels);
	}
	return pixel_format_for_channels(m_channels);
}

// The old pixels are freed before the new block is requested, so callers that still need them must
// build elsewhere and use adoptBuffer. The sizes are written only after success, and the colour
// order is not touched. With zeroFill false the new bytes are uninitialised and must be written
// before they are read.
bool iV_Image::allocate(uint32_t width, uint32_t height, uint32_t channels, bool zeroFill)
{
	free(m_bmp);
	m_bmp = nullptr;
	if (width != 0 && height != 0 && channels != 0)
	{
		// The cast makes the whole product 64 bits wide. An image of 65536 x 65536 with 4 channels
		// needs 17179869184 bytes, which would wrap to 0 in 32-bit arithmetic.
		const uint64_t size = static_cast<uint64_t>(width) * height * channels;
		m_bmp = obtainBuffer(size);
		if (m_bmp == nullptr)
		{
			ASSERT(false, "Failed to allocate memory buffer of size: %zu", static_cast<size_t>(size));
			return false;
		}
		if (zeroFill)
			memset(m_bmp, 0, static_cast<size_t>(size));
	}
	m_width = width;
	m_height = height;
	m_channels = channels;
	return true;
}

void iV_Image::clear()
{
	free(m_bmp);
	m_bmp = nullptr;
	m_width = m_height = m_channels = 0;
}

bool iV_Image::duplicate(const iV_Image &other)
{
	// Copying onto itself has to stop here, since allocate would free the source before memcpy
	// reads it.
	if (this == &other)
		return true;
	if (!allocate(other.m_width, other.m_height, other.m_channels, false))
		return false;
	// A source without pixels may still have non-zero sizes after a failed allocate. The copy is
	// then skipped and the new buffer stays uninitialised.
	if (m_bmp && other.m_bmp)
		memcpy(m_bmp, other.m_bmp, data_size());
	return true;
}

size_t iV_Image::data_size() const
{
	// The pointer decides, not the sizes: a failed allocate leaves the old width and height beside
	// a null buffer, and multiplying them would report bytes that do not exist.
	return m_bmp == nullptr ? 0 : static_cast<size_t>(m_width) * m_height * m_channels;
}

bool iV_Image::compare_equal(const iV_Image &other) const
{
	if (m_width != other.m_width || m_height != other.m_height || m_channels != other.m_channels ||
	    m_colorOrder != other.m_colorOrder)
		return false;
	// If either buffer is missing, the images are equal only when both are missing. Past this
	// point both pointers are valid and the sizes match, so one data_size covers both sides of
	// memcmp.
	if (m_bmp == nullptr || other.m_bmp == nullptr)
		return m_bmp == other.m_bmp;
	return memcmp(m_bmp, other.m_bmp, data_size()) == 0;
}

// Takes ownership of a malloc block that must hold m_width * m_height * channels bytes. Callers
// finish reading m_bmp first, because it is freed here.
void iV_Image::adoptBuffer(uint8_t *buffer, uint32_t channels)
{
	free(m_bmp);
	m_bmp = buffer;
	m_channels = channels;
}

// Builds a tightly packed buffer with one output channel for each map entry. The map {2, 1, 0} on
// an RGBA image gives three channels with red and blue exchanged and alpha dropped. An entry may
// repeat, so {0, 0, 0} spreads the first channel over three.
bool iV_Image::convert_channels(const std::vector<unsigned int> &channelMap)
{
	ASSERT_OR_RETURN(false, !channelMap.empty(), "No channels supplied to extract?");
	ASSERT_OR_RETURN(false, channelMap.size() <= 4,
	                 "iV_Image does not support > 4 channel textures (channelMap has %zu entries)",
	                 channelMap.size());
	// Checking the whole map before the loop is what keeps the reads inside each pixel: an index
	// equal to m_channels would already belong to the next pixel, or lie past the buffer at the
	// last one.
	for (unsigned int c : channelMap)
		ASSERT_OR_RETURN(false, c < m_channels, "Channel swizzle contains channel > originalChannels (%u)",
		                 m_channels);
	ASSERT_OR_RETURN(false, m_width != 0 && m_height != 0, "No size");
	ASSERT_OR_RETURN(false, m_bmp != nullptr, "Not initialized");
	const size_t pixels = static_cast<size_t>(m_width) * m_height;
	const size_t outChannels = channelMap.size();
	uint8_t *out = obtainBuffer(static_cast<uint64_t>(pixels) * outChannels);
	if (out == nullptr)
		return false;
	// With 4 source channels and the map {2, 0}, pixel 5 reads bytes 22 and 20 and writes them to
	// bytes 10 and 11.
	for (size_t p = 0; p < pixels; ++p)
		for (size_t c = 0; c < outChannels; ++c)
			out[p * outChannels + c] = m_bmp[p * m_channels + channelMap[c]];
	adoptBuffer(out, static_cast<uint32_t>(outChannels));
	return true;
}

bool iV_Image::convert_to_single_channel(unsigned int channel)
{
	ASSERT_OR_RETURN(false, channel < m_channels, "Cannot extract channel %u from image with %u channels", channel,
	                 m_channels);
	ASSERT_OR_RETURN(false, m_width != 0 && m_height != 0, "No size");
	// Already in the wanted form, so no copy is made. This path also succeeds when the sizes are
	// set but the buffer is null, whereas convert_channels refuses a null buffer.
	if (channel == 0 && m_channels == 1)
		return true;
	return convert_channels({channel});
}

bool iV_Image::convert_to_rgba()
{
	ASSERT_OR_RETURN(false, m_bmp != nullptr, "Not initialized");
	ASSERT_OR_RETURN(false, m_width != 0 && m_height != 0, "No size");
	if (m_channels == 4)
		return true;
	ASSERT_OR_RETURN(false, m_channels >= 1 && m_channels <= 3, "Invalid depth: %u", 4u);
	const size_t pixels = static_cast<size_t>(m_width) * m_height;
	uint8_t *out = obtainBuffer(static_cast<uint64_t>(pixels) * 4);
	if (out == nullptr)
		return false;
	for (size_t p = 0; p < pixels; ++p)
	{
		uint8_t *dst = out + p * 4;
		// The order of the next three steps matters: zero the colour bytes, copy the one to three
		// existing channels over them, then set alpha. Channels the source lacks therefore stay 0.
		dst[0] = dst[1] = dst[2] = 0;
		memcpy(dst, m_bmp + p * m_channels, m_channels);
		dst[3] = 255;
	}
	adoptBuffer(out, 4);
	return true;
}

// Reduces the image to one channel. With two channels the first is kept, and with three or four
// the weighted sum is taken and a fourth channel is ignored.
bool iV_Image::convert_to_luma()
{
	if (m_channels == 1)
		return true;
	ASSERT_OR_RETURN(false, m_channels <= 4, "Does not have <= 4 channels");
	ASSERT_OR_RETURN(false, m_channels != 0, "Expecting 2 channels??");
	ASSERT_OR_RETURN(false, m_bmp != nullptr, "Not initialized");
	const size_t pixels = static_cast<size_t>(m_width) * m_height;
	uint8_t *out = obtainBuffer(pixels);
	if (out == nullptr)
		return false;
	for (size_t p = 0; p < pixels; ++p)
	{
		const uint8_t *px = m_bmp + p * m_channels;
		// The weights 2, 3 and 1 add up to 6, so white stays 255 and the result always fits a
		// byte. The pixel (90, 60, 30) gives (180 + 180 + 30) / 6 = 65. The sum is formed in
		// unsigned int, so it cannot overflow a byte before the division.
		out[p] = m_channels == 2 ? px[0] : static_cast<uint8_t>((2u * px[0] + 3u * px[1] + px[2]) / 6u);
	}
	adoptBuffer(out, 1);
	return true;
}

// Adds a single channel per call, so going from one channel to four takes three calls. An image
// that already has four is left alone and reported as success.
bool iV_Image::expand_channels_towards_rgba()
{
	ASSERT_OR_RETURN(false, m_bmp != nullptr, "Not initialized");
	ASSERT_OR_RETURN(false, m_width != 0 && m_height != 0, "No size");
	if (m_channels >= 4)
		return true;
	const uint32_t newChannels = m_channels + 1;
	ASSERT_OR_RETURN(false, m_channels != 0, "Invalid depth: %u", newChannels);
	const size_t pixels = static_cast<size_t>(m_width) * m_height;
	uint8_t *out = obtainBuffer(static_cast<uint64_t>(pixels) * newChannels);
	if (out == nullptr)
		return false;
	// Only the step from three to four channels creates alpha, which has to start opaque; a new
	// second or third channel starts at 0.
	const uint8_t added = m_channels == 3 ? 255 : 0;
	for (size_t p = 0; p < pixels; ++p)
	{
		memcpy(out + p * newChannels, m_bmp + p * m_channels, m_channels);
		out[p * newChannels + m_channels] = added;
	}
	adoptBuffer(out, newChannels);
	return true;
}

bool iV_Image::pad_image(unsigned int newWidth, unsigned int newHeight, bool replicateEdges)
{
	if (newWidth == m_width && newHeight == m_height)
		return true;
	// Both sides must be at least as large as now. Growing one side while shrinking the other is
	// refused and leaves the image unchanged.
	if (newWidth < m_width || newHeight < m_height)
		return false;
	// Row lengths in bytes. Padding a 3 x 2 RGB image to 5 x 4 gives rowIn 9 and rowOut 15, so
	// each copied row leaves 6 bytes to fill.
	const size_t rowIn = static_cast<size_t>(m_width) * m_channels;
	const size_t rowOut = static_cast<size_t>(newWidth) * m_channels;
	uint8_t *out = obtainBuffer(static_cast<uint64_t>(rowOut) * newHeight);
	if (out == nullptr)
		return false;
	// Clearing first means the padding is already right without replicateEdges, and an image with
	// sizes but no pixels becomes an all-zero one.
	memset(out, 0, rowOut * newHeight);
	if (m_bmp != nullptr && m_width != 0 && m_height != 0)
	{
		for (unsigned int y = 0; y < m_height; ++y)
		{
			uint8_t *dst = out + y * rowOut;
			memcpy(dst, m_bmp + y * rowIn, rowIn);
			// The source is the last original pixel of the row just copied. In the 3 to 5 example
			// it sits at byte 6 and is written to bytes 9 and 12.
			if (replicateEdges)
				for (unsigned int x = m_width; x < newWidth; ++x)
					memcpy(dst + static_cast<size_t>(x) * m_channels, dst + rowIn - m_channels, m_channels);
		}
		// This must follow the column fill: it copies complete output rows, so the bottom right
		// corner receives the last pixel of the last original row.
		if (replicateEdges)
			for (unsigned int y = m_height; y < newHeight; ++y)
				memcpy(out + y * rowOut, out + (m_height - 1) * rowOut, rowOut);
	}
	free(m_bmp);
	m_bmp = out;
	m_width = newWidth;
	m_height = newHeight;
	return true;
}

bool iV_Image::convert_color_order(ColorOrder order)
{
	if (order == m_colorOrder)
		return true;
	ASSERT_OR_RETURN(false, m_channels == 4, "Does not have 4 channels - currently only supported for 4 channels");
	const size_t pixels = static_cast<size_t>(m_width) * m_height;
	// Works in place, and the same swap serves both directions because doing it twice restores the
	// bytes. Without a buffer the loop does not run and only the recorded order changes.
	for (size_t p = 0; m_bmp && p < pixels; ++p)
		std::swap(m_bmp[p * 4], m_bmp[p * 4 + 2]);
	m_colorOrder = order;
	return true;
}

// The source may be this very image, as resize and scale_image_max_size pass it. For that reason
// the result goes to a separate buffer, and m_bmp is freed only after sampling is done.
bool iV_Image::resizeInternal(const iV_Image &source, int width, int height, std::optional<int> alphaChannel)
{
	// Nothing to sample from or into: the resampler would read or write through null.
	ASSERT_OR_RETURN(false, width > 0 && height > 0 && source.m_bmp != nullptr && source.m_channels != 0,
	                 "Invalid resize of %ux%u to %dx%d", source.m_width, source.m_height, width, height);
	const uint64_t size = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * source.m_channels;
	uint8_t *out = obtainBuffer(size);
	if (out == nullptr)
		return false;
	// Without an explicit channel, the fourth one counts as alpha in four-channel images, and
	// other images are filtered as having none.
	const int alpha = alphaChannel.value_or(source.m_channels == 4 ? 3 : STBIR_ALPHA_CHANNEL_NONE);
	// The Mitchell filter is forced only when both sides get smaller. Shrinking one side while the
	// other stays or grows uses the library's default choice.
	const bool shrinking = static_cast<unsigned>(width) < source.m_width && static_cast<unsigned>(height) < source.m_height;
	stbir_resize_uint8_generic(source.m_bmp, static_cast<int>(source.m_width), static_cast<int>(source.m_height), 0,
	                           out, width, height, 0, static_cast<int>(source.m_channels), alpha,
	                           STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP,
	                           shrinking ? STBIR_FILTER_MITCHELL : STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR,
	                           nullptr);
	// Read before the members are overwritten, so the code does not depend on whether source is
	// this object.
	const uint32_t channels = source.m_channels;
	const ColorOrder order = source.m_colorOrder;
	free(m_bmp);
	m_bmp = out;
	m_width = static_cast<uint32_t>(width);
	m_height = static_cast<uint32_t>(height);
	m_channels = channels;
	m_colorOrder = order;
	return true;
}

bool iV_Image::resize(int width, int height, std::optional<int> alphaChannel)
{
	// The sign test comes before the casts because a negative int would turn into a large unsigned
	// value. Negative sizes go on to resizeInternal, which rejects them.
	if (width >= 0 && height >= 0 && static_cast<unsigned>(width) == m_width &&
	    static_cast<unsigned>(height) == m_height)
		return true;
	return resizeInternal(*this, width, height, alphaChannel);
}

bool iV_Image::resizedFromOther(const iV_Image &source, int width, int height, std::optional<int> alphaChannel)
{
	ASSERT_OR_RETURN(false, &source != this, "Other is this");
	return resizeInternal(source, width, height, alphaChannel);
}

bool iV_Image::scale_image_max_size(int maxWidth, int maxHeight)
{
	// A side that is over its limit cannot be 0, so the division below that yields the deciding
	// factor has a non-zero divisor.
	const bool tooWide = maxWidth > 0 && m_width > static_cast<unsigned>(maxWidth);
	const bool tooHigh = maxHeight > 0 && m_height > static_cast<unsigned>(maxHeight);
	if (!tooWide && !tooHigh)
		return true;
	const double scaleW = maxWidth > 0 ? static_cast<double>(maxWidth) / m_width : 0.0;
	const double scaleH = maxHeight > 0 ? static_cast<double>(maxHeight) / m_height : 0.0;
	// The smaller factor satisfies both limits. An image of 2048 x 1024 with limits 512 and 512
	// has factors 0.25 and 0.5, so it becomes 512 x 256. When only one limit is set, its factor is
	// used directly, because the 0.0 standing in for the other would win the minimum.
	double scale = maxWidth > 0 && maxHeight > 0 ? std::min(scaleW, scaleH) : (maxWidth > 0 ? scaleW : scaleH);
	const int w = static_cast<int>(m_width * scale);
	const int h = static_cast<int>(m_height * scale);
	if (static_cast<unsigned>(w) == m_width && static_cast<unsigned>(h) == m_height)
		return true;
	return resizeInternal(*this, w, h, std::nullopt);
}
