// Pictures in main memory: the image interface the renderer uploads from, and the plain image of
// 8-bit channels (rows top first, no padding) with its channel, size and colour-order changes.
#pragma once

#include "lib/ivis_opengl/gfx_api.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class iV_BaseImage
{
public:
	virtual ~iV_BaseImage() = default;
	virtual unsigned int width() const = 0;
	virtual unsigned int height() const = 0;
	virtual gfx_api::pixel_format pixel_format() const = 0;
	// Null when the image holds no pixels.
	virtual const unsigned char *data() const = 0;
	virtual size_t data_size() const = 0;
	// Row length and image height of the buffer in pixels; 0 means tightly packed.
	virtual size_t bufferRowLength() const { return 0; }
	virtual size_t bufferImageHeight() const { return 0; }
};

class iV_Image final : public iV_BaseImage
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
	~iV_Image() override;

	static gfx_api::pixel_format pixel_format_for_channels(unsigned int channels);

	// Replaces the buffer; no buffer when any size is 0. False (no buffer, old sizes) when memory runs out.
	bool allocate(uint32_t width, uint32_t height, uint32_t channels, bool zeroFill);
	// Releases the pixels and zeroes the sizes; the colour order stays.
	void clear();
	// Copies size, channels and bytes; this image keeps its own colour order.
	bool duplicate(const iV_Image &other);
	// Same sizes, channels, colour order and bytes.
	bool compare_equal(const iV_Image &other) const;

	unsigned int width() const override { return m_width; }
	unsigned int height() const override { return m_height; }
	gfx_api::pixel_format pixel_format() const override;
	const unsigned char *data() const override { return m_bmp; }
	size_t data_size() const override;
	size_t bufferRowLength() const override { return m_width; }
	size_t bufferImageHeight() const override { return m_height; }

	uint32_t channels() const { return m_channels; }
	const uint8_t *bmp() const { return m_bmp; }
	uint8_t *bmp_w() { return m_bmp; }
	ColorOrder colorOrder() const { return m_colorOrder; }

	// One channel v becomes (v, 0, 0, 255), two (a, b) become (a, b, 0, 255), three gain opaque alpha.
	bool convert_to_rgba();
	// (2R + 3G + B) / 6 for colour images; the first channel of grey-alpha images.
	bool convert_to_luma();
	// Keeps the listed source channels, in that order.
	bool convert_channels(const std::vector<unsigned int> &channelMap);
	bool convert_to_single_channel(unsigned int channel);
	// One more channel (up to four): 0 after one or two channels, opaque alpha after three.
	bool expand_channels_towards_rgba();
	// Grows the image (never shrinks), content at the top left; with replicateEdges the last column and row are
	// stretched to the new edges, otherwise the new area is zero.
	bool pad_image(unsigned int newWidth, unsigned int newHeight, bool replicateEdges);
	// Swaps the first and third channel to reach the order; four-channel images only.
	bool convert_color_order(ColorOrder order);
	// Scales down by one factor to fit both limits (a limit of 0 or less leaves that side free).
	// Resampling treats the colour channels as premultiplied by alpha.
	bool scale_image_max_size(int maxWidth, int maxHeight);
	bool resize(int width, int height, std::optional<int> alphaChannel = std::nullopt);
	bool resizedFromOther(const iV_Image &source, int width, int height,
	                      std::optional<int> alphaChannel = std::nullopt);

private:
	bool resizeInternal(const iV_Image &source, int width, int height, std::optional<int> alphaChannel);
	// Replaces the buffer by a converted one of the same size; the old one is freed only on success.
	void adoptBuffer(uint8_t *buffer, uint32_t channels);

	uint32_t m_width = 0;
	uint32_t m_height = 0;
	uint32_t m_channels = 0;
	uint8_t *m_bmp = nullptr;
	ColorOrder m_colorOrder = ColorOrder::RGB;
};
