// A picture in main memory: rows of 8-bit channels, top row first, no padding between rows.
#pragma once

#include <cstddef>
#include <cstdint>

class iV_Image
{
public:
	enum class ColorOrder : int32_t
	{
		RGB = 0,
		BGR = 1
	};

	iV_Image() = default;
	iV_Image(const iV_Image &) = delete;
	iV_Image &operator=(const iV_Image &) = delete;
	iV_Image(iV_Image &&other) noexcept;
	iV_Image &operator=(iV_Image &&other) noexcept;
	~iV_Image();

	// Replaces the buffer; no buffer when any size is 0. False (and no buffer) when memory runs out.
	bool allocate(uint32_t width, uint32_t height, uint32_t channels, bool zeroFill);
	void clear();

	uint32_t width() const { return m_width; }
	uint32_t height() const { return m_height; }
	uint32_t channels() const { return m_channels; }
	const uint8_t *bmp() const { return m_bmp; }
	uint8_t *bmp_w() { return m_bmp; }
	size_t data_size() const;
	ColorOrder colorOrder() const { return m_colorOrder; }

private:
	uint32_t m_width = 0;
	uint32_t m_height = 0;
	uint32_t m_channels = 0;
	uint8_t *m_bmp = nullptr;
	ColorOrder m_colorOrder = ColorOrder::RGB;
};
