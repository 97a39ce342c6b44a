// CPU image buffers: ownership, channel conversions, padding, colour order and resampling.
#include "lib/ivis_opengl/ivimage.h"

#include "lib/framework/debug.h"

#include <stb_image_resize.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

iV_Image::iV_Image(iV_Image &&other) noexcept
    : m_width(std::exchange(other.m_width, 0)), m_height(std::exchange(other.m_height, 0)),
      m_channels(std::exchange(other.m_channels, 0)), m_bmp(std::exchange(other.m_bmp, nullptr)),
      m_colorOrder(std::exchange(other.m_colorOrder, ColorOrder::RGB))
{
}

iV_Image &iV_Image::operator=(iV_Image &&other) noexcept
{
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
		ASSERT(false, "Unsupported number of channels: %u", channels);
		return gfx_api::pixel_format::invalid;
	}
}

gfx_api::pixel_format iV_Image::pixel_format() const
{
	if (m_channels == 4 && m_colorOrder == ColorOrder::BGR)
		return gfx_api::pixel_format::BGRA8_UNORM;
	if (m_channels == 0)
		return gfx_api::pixel_format::invalid;
	return pixel_format_for_channels(m_channels);
}

bool iV_Image::allocate(uint32_t width, uint32_t height, uint32_t channels, bool zeroFill)
{
	free(m_bmp);
	m_bmp = nullptr;
	if (width != 0 && height != 0 && channels != 0)
	{
		const uint64_t size = static_cast<uint64_t>(width) * height * channels;
		m_bmp = size <= SIZE_MAX ? static_cast<uint8_t *>(malloc(static_cast<size_t>(size))) : nullptr;
		if (m_bmp == nullptr)
		{
			ASSERT(false, "Failed to allocate memory buffer of size: %zu", static_cast<size_t>(size));
			return false;
		}
		if (zeroFill)
		{
			memset(m_bmp, 0, static_cast<size_t>(size));
		}
	}
	m_width = width;
	m_height = height;
	m_channels = channels;
	m_colorOrder = ColorOrder::RGB;
	return true;
}

void iV_Image::clear()
{
	free(m_bmp);
	m_bmp = nullptr;
	m_width = m_height = m_channels = 0;
	m_colorOrder = ColorOrder::RGB;
}

bool iV_Image::duplicate(const iV_Image &other)
{
	if (this == &other)
		return true;
	if (!allocate(other.m_width, other.m_height, other.m_channels, false))
		return false;
	if (m_bmp && other.m_bmp)
		memcpy(m_bmp, other.m_bmp, data_size());
	m_colorOrder = other.m_colorOrder;
	return true;
}

size_t iV_Image::data_size() const
{
	return m_bmp == nullptr ? 0 : static_cast<size_t>(m_width) * m_height * m_channels;
}

bool iV_Image::convert_channels(const std::vector<unsigned int> &channelMap)
{
	ASSERT_OR_RETURN(false, !channelMap.empty() && channelMap.size() <= 4, "Invalid channel map size: %zu",
	                 channelMap.size());
	for (unsigned int c : channelMap)
		ASSERT_OR_RETURN(false, c < m_channels, "Channel %u out of range (%u channels)", c, m_channels);
	if (!m_bmp)
	{
		m_channels = static_cast<uint32_t>(channelMap.size());
		return true;
	}
	const size_t pixels = static_cast<size_t>(m_width) * m_height;
	const size_t outChannels = channelMap.size();
	auto *out = static_cast<uint8_t *>(malloc(pixels * outChannels));
	ASSERT_OR_RETURN(false, out != nullptr, "Failed to allocate memory buffer of size: %zu", pixels * outChannels);
	for (size_t p = 0; p < pixels; ++p)
		for (size_t c = 0; c < outChannels; ++c)
			out[p * outChannels + c] = m_bmp[p * m_channels + channelMap[c]];
	free(m_bmp);
	m_bmp = out;
	m_channels = static_cast<uint32_t>(outChannels);
	if (m_channels != 4)
		m_colorOrder = ColorOrder::RGB;
	return true;
}

bool iV_Image::convert_to_single_channel(unsigned int channel)
{
	return convert_channels({channel});
}

bool iV_Image::convert_to_rgba()
{
	switch (m_channels)
	{
	case 4:
		return convert_color_order(ColorOrder::RGB);
	case 3:
		if (!expand_channels_towards_rgba())
			return false;
		return true;
	case 2: // luminance and alpha
		return convert_channels({0, 0, 0, 1});
	case 1:
		if (!convert_channels({0, 0, 0}))
			return false;
		return expand_channels_towards_rgba();
	default:
		return false;
	}
}

bool iV_Image::convert_to_luma()
{
	if (m_channels == 1)
		return true;
	if (m_channels == 2)
		return convert_channels({0});
	ASSERT_OR_RETURN(false, m_channels == 3 || m_channels == 4, "Unsupported channel count: %u", m_channels);
	const size_t pixels = static_cast<size_t>(m_width) * m_height;
	if (m_bmp)
	{
		const bool bgr = m_colorOrder == ColorOrder::BGR;
		for (size_t p = 0; p < pixels; ++p)
		{
			const uint8_t *px = m_bmp + p * m_channels;
			const unsigned r = bgr ? px[2] : px[0], g = px[1], b = bgr ? px[0] : px[2];
			// Rec. 709 weights in fixed point.
			m_bmp[p] = static_cast<uint8_t>((r * 2126u + g * 7152u + b * 722u + 5000u) / 10000u);
		}
		auto *shrunk = static_cast<uint8_t *>(realloc(m_bmp, std::max<size_t>(pixels, 1)));
		if (shrunk)
			m_bmp = shrunk;
	}
	m_channels = 1;
	m_colorOrder = ColorOrder::RGB;
	return true;
}

bool iV_Image::expand_channels_towards_rgba()
{
	if (m_channels >= 4)
		return true;
	ASSERT_OR_RETURN(false, m_channels >= 1, "Image has no channels");
	const uint32_t newChannels = m_channels + 1;
	if (!m_bmp)
	{
		m_channels = newChannels;
		return true;
	}
	const size_t pixels = static_cast<size_t>(m_width) * m_height;
	auto *out = static_cast<uint8_t *>(malloc(pixels * newChannels));
	ASSERT_OR_RETURN(false, out != nullptr, "Failed to allocate memory buffer of size: %zu", pixels * newChannels);
	for (size_t p = 0; p < pixels; ++p)
	{
		memcpy(out + p * newChannels, m_bmp + p * m_channels, m_channels);
		// A new fourth channel is opaque alpha.
		out[p * newChannels + m_channels] = newChannels == 4 ? 255 : 0;
	}
	free(m_bmp);
	m_bmp = out;
	m_channels = newChannels;
	return true;
}

bool iV_Image::pad_image(unsigned int newWidth, unsigned int newHeight, bool replicateEdges)
{
	ASSERT_OR_RETURN(false, newWidth >= m_width && newHeight >= m_height, "Cannot pad to a smaller size");
	if (newWidth == m_width && newHeight == m_height)
		return true;
	if (!m_bmp)
	{
		m_width = newWidth;
		m_height = newHeight;
		return true;
	}
	const size_t rowIn = static_cast<size_t>(m_width) * m_channels;
	const size_t rowOut = static_cast<size_t>(newWidth) * m_channels;
	auto *out = static_cast<uint8_t *>(calloc(static_cast<size_t>(newHeight), rowOut));
	ASSERT_OR_RETURN(false, out != nullptr, "Failed to allocate memory buffer of size: %zu", rowOut * newHeight);
	for (unsigned int y = 0; y < newHeight; ++y)
	{
		if (y >= m_height && !replicateEdges)
			break;
		uint8_t *dst = out + y * rowOut;
		const uint8_t *src = m_bmp + std::min(y, m_height - 1) * rowIn;
		memcpy(dst, src, rowIn);
		if (replicateEdges)
			for (unsigned int x = m_width; x < newWidth; ++x)
				memcpy(dst + x * m_channels, src + (m_width - 1) * m_channels, m_channels);
	}
	free(m_bmp);
	m_bmp = out;
	m_width = newWidth;
	m_height = newHeight;
	return true;
}

bool iV_Image::convert_color_order(ColorOrder order)
{
	ASSERT_OR_RETURN(false, m_channels == 4, "Does not have 4 channels - currently only supported for 4 channels");
	if (order == m_colorOrder)
		return true;
	const size_t pixels = static_cast<size_t>(m_width) * m_height;
	for (size_t p = 0; m_bmp && p < pixels; ++p)
		std::swap(m_bmp[p * 4], m_bmp[p * 4 + 2]);
	m_colorOrder = order;
	return true;
}

bool iV_Image::scale_image_max_size(int maxWidth, int maxHeight)
{
	double scale = 1.0;
	if (maxWidth > 0 && m_width > static_cast<unsigned>(maxWidth))
		scale = std::min(scale, static_cast<double>(maxWidth) / m_width);
	if (maxHeight > 0 && m_height > static_cast<unsigned>(maxHeight))
		scale = std::min(scale, static_cast<double>(maxHeight) / m_height);
	if (scale >= 1.0)
		return true;
	const int w = std::max(1, static_cast<int>(std::floor(m_width * scale)));
	const int h = std::max(1, static_cast<int>(std::floor(m_height * scale)));
	return resize(w, h);
}

bool iV_Image::resizedFromOther(const iV_Image &source, int width, int height, std::optional<int> alphaChannel)
{
	ASSERT_OR_RETURN(false, &source != this, "Source must be another image");
	ASSERT_OR_RETURN(false, width > 0 && height > 0 && source.m_bmp, "Invalid resize of an empty image");
	if (!allocate(static_cast<uint32_t>(width), static_cast<uint32_t>(height), source.m_channels, false))
		return false;
	m_colorOrder = source.m_colorOrder;
	int alpha = alphaChannel.value_or(source.m_channels == 4 ? 3 : STBIR_ALPHA_CHANNEL_NONE);
	int ok =
	    stbir_resize_uint8_generic(source.m_bmp, static_cast<int>(source.m_width), static_cast<int>(source.m_height), 0,
	                               m_bmp, width, height, 0, static_cast<int>(source.m_channels), alpha, 0,
	                               STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr);
	ASSERT_OR_RETURN(false, ok != 0, "Failed to resize image");
	return true;
}

bool iV_Image::resize(int width, int height, std::optional<int> alphaChannel)
{
	if (static_cast<unsigned>(width) == m_width && static_cast<unsigned>(height) == m_height)
		return true;
	iV_Image resized;
	if (!resized.resizedFromOther(*this, width, height, alphaChannel))
		return false;
	*this = std::move(resized);
	return true;
}
