// CPU image buffer ownership.
#include "lib/ivis_opengl/ivimage.h"

#include "lib/framework/debug.h"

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
	return true;
}

void iV_Image::clear()
{
	free(m_bmp);
	m_bmp = nullptr;
	m_width = m_height = m_channels = 0;
}

size_t iV_Image::data_size() const
{
	return m_bmp == nullptr ? 0 : static_cast<size_t>(m_width) * m_height * m_channels;
}
