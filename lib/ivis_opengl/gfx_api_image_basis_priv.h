// KTX2 textures holding UASTC 4x4 data: the container reader with its checks, the choice of the block format
// each texture kind is transcoded to, and the loaders built on them.
#pragma once

#include "lib/ivis_opengl/gfx_api_image_compress_priv.h"

#include <string>
#include <vector>

namespace gfx_api
{
// What the loader needs of a KTX2 file, after every offset and size was checked against the file.
struct Ktx2Level
{
	uint64_t byteOffset = 0, byteLength = 0;
	uint32_t width = 0, height = 0;
};
struct Ktx2Info
{
	uint32_t width = 0, height = 0;
	uint32_t supercompression = 0;
	uint8_t colorModel = 0;
	uint8_t firstChannelId = 0;
	bool isUASTC = false;
	std::vector<Ktx2Level> levels;
};
constexpr uint8_t KTX2_MODEL_ETC1S = 163;
constexpr uint8_t KTX2_MODEL_UASTC = 166;

// Reads and checks a KTX2 container held in memory; false with the reason in `error`.
bool readKtx2Container(const uint8_t *data, size_t size, Ktx2Info &info, std::string &error);

std::optional<pixel_format> getBestAvailableTranscodeFormatForBasis(pixel_format_target target,
                                                                    texture_type textureType);
std::vector<std::unique_ptr<iV_BaseImage>>
loadiVImagesFromFile_Basis(const std::string &filename, texture_type textureType, pixel_format_target target,
                           std::optional<pixel_format> desiredFormat, int maxWidth, int maxHeight);
texture *loadImageTextureFromFile_KTX2(const std::string &filename, texture_type textureType, int maxWidth,
                                       int maxHeight);
std::unique_ptr<iV_Image> loadUncompressedImageFromFile_KTX2(const std::string &filename, texture_type textureType,
                                                             pixel_format_target target, int maxWidth, int maxHeight);
} // namespace gfx_api
