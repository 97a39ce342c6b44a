// Block-compressed images and the choice and making of block formats at load time.
#pragma once

#include "lib/ivis_opengl/ivimage.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The row of a table of formats chosen per target: 0 for plain textures, 1 for texture arrays.
size_t targetRow(gfx_api::pixel_format_target target);

class iV_CompressedImage final : public iV_BaseImage
{
public:
	iV_CompressedImage() = default;
	iV_CompressedImage(const iV_CompressedImage &) = delete;
	iV_CompressedImage &operator=(const iV_CompressedImage &) = delete;
	~iV_CompressedImage() override;

	unsigned int width() const override { return m_width; }
	unsigned int height() const override { return m_height; }
	gfx_api::pixel_format pixel_format() const override { return m_format; }
	const unsigned char *data() const override { return m_data; }
	size_t data_size() const override { return m_dataSize; }
	size_t bufferRowLength() const override { return 0; }
	size_t bufferImageHeight() const override { return 0; }

	// Frees any old buffer; with every value non-zero allocates `size` bytes (rounded up to 8).
	bool allocate(gfx_api::pixel_format format, size_t size, unsigned int paddedWidth, unsigned int paddedHeight,
	              unsigned int width, unsigned int height, bool zeroMemory);
	uint64_t *uint64_w() { return reinterpret_cast<uint64_t *>(m_data); }
	unsigned char *data_w() { return m_data; }
	unsigned int paddedWidth() const { return m_paddedWidth; }
	unsigned int paddedHeight() const { return m_paddedHeight; }

private:
	void release();

	unsigned int m_width = 0, m_height = 0;
	unsigned int m_paddedWidth = 0, m_paddedHeight = 0;
	gfx_api::pixel_format m_format = gfx_api::pixel_format::invalid;
	unsigned char *m_data = nullptr;
	size_t m_dataSize = 0;
};

namespace gfx_api
{
std::optional<pixel_format> bestRealTimeCompressionFormatForImage(pixel_format_target target, const iV_Image &image,
                                                                  texture_type textureType);
std::optional<pixel_format> bestRealTimeCompressionFormat(pixel_format_target target, texture_type textureType);
std::unique_ptr<iV_CompressedImage> compressImage(const iV_Image &image, pixel_format format);
// Levels 1 to count - 1, each halved from the previous (channel 0 is alpha for masks).
std::vector<std::unique_ptr<iV_BaseImage>> generateMipChain(const iV_Image &base, size_t levelCount,
                                                            texture_type textureType);
// The channel change a texture kind asks of a decoded image (gfx_api_texture.cpp); false after its assertion.
bool convertImageChannelsForTextureType(iV_Image &image, texture_type type, pixel_format_target target,
                                        const std::string &filename);
} // namespace gfx_api
