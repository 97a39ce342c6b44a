// KTX2 textures. The container is read and checked here; its UASTC payload needs the Basis Universal
// transcoder, which this build does not include, so a load that reaches transcoding takes the transcoder's
// unsupported-format path (an error line and no images) and callers fall back as they do for a bad file.
#include "lib/ivis_opengl/gfx_api_image_basis_priv.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/notbuilt.h"
#include "lib/ivis_opengl/pieglue.h"

#include <physfs.h>

#include <cstring>
#include <limits>

namespace
{
// The chosen block format for each kind of texture. An empty value means no candidate was usable,
// and the loader then falls back to uncompressed RGBA32.
struct BasisTargets
{
	std::optional<gfx_api::pixel_format> rgba, rgb, alphaMask, specular, height;
};
// Indexed through targetRow. The entries are empty until initBasisTranscoder fills them.
BasisTargets basisTargets[2]; // texture_2d, texture_2d_array

// The transcoder's output formats; the name is what its log lines print.
enum class TranscoderFormat
{
	BC1_RGB,
	BC3_RGBA,
	BC4_R,
	BC5_RG,
	BC7_RGBA,
	ETC1_RGB,
	ETC2_RGBA,
	ETC2_EAC_R11,
	ETC2_EAC_RG11,
	ASTC_4x4_RGBA,
	RGBA32,
};

// The array is indexed by the enum's value, so its order must match the declaration: BC5_RG has
// value 3 and finds the fourth name. A new enumerator needs its name at the same place.
const char *transcoderFormatName(TranscoderFormat format)
{
	static const char *const names[] = {"BC1_RGB",       "BC3_RGBA",      "BC4_R",     "BC5_RG",
	                                    "BC7_RGBA",      "ETC1_RGB",      "ETC2_RGBA", "ETC2_EAC_R11",
	                                    "ETC2_EAC_RG11", "ASTC_4x4_RGBA", "RGBA32"};
	return names[static_cast<int>(format)];
}

// No transcoder is linked into this build: it supports no output format for any Basis data.
bool transcoderSupports(TranscoderFormat)
{
	// The Basis Universal transcoder has no package on this platform's archive, so it cannot be installed here.
	VX_NOT_BUILT_YET("Basis Universal transcoding of KTX2 textures");
	return false;
}

// Maps a texture format to a transcoder output. No format and any uncompressed format both give
// RGBA32, so callers can pass an empty choice to mean uncompressed.
TranscoderFormat toTranscoderFormat(std::optional<gfx_api::pixel_format> format)
{
	using pf = gfx_api::pixel_format;
	if (!format || gfx_api::is_uncompressed_format(*format))
		return TranscoderFormat::RGBA32;
	switch (*format)
	{
	case pf::RGB_BC1_UNORM:
		return TranscoderFormat::BC1_RGB;
	case pf::RGBA_BC3_UNORM:
		return TranscoderFormat::BC3_RGBA;
	case pf::R_BC4_UNORM:
		return TranscoderFormat::BC4_R;
	case pf::RG_BC5_UNORM:
		return TranscoderFormat::BC5_RG;
	case pf::RGBA_BPTC_UNORM:
		return TranscoderFormat::BC7_RGBA;
	case pf::RGB8_ETC1:
		return TranscoderFormat::ETC1_RGB;
	case pf::RGBA8_ETC2_EAC:
		return TranscoderFormat::ETC2_RGBA;
	case pf::R11_EAC:
		return TranscoderFormat::ETC2_EAC_R11;
	case pf::RG11_EAC:
		return TranscoderFormat::ETC2_EAC_RG11;
	case pf::ASTC_4x4_UNORM:
		return TranscoderFormat::ASTC_4x4_RGBA;
	// These two block formats have no counterpart among the transcoder's outputs. Choosing one is
	// a caller's mistake, reported by the assertion, and RGBA32 is returned in its place.
	case pf::RGBA_BC2_UNORM:
	case pf::RGB8_ETC2:
		ASSERT(false, "Failed to convert target internal format (%u) to basis format", static_cast<unsigned>(*format));
		return TranscoderFormat::RGBA32;
	default:
		gfx_api::format_to_str(*format); // logs the unknown value
		return TranscoderFormat::RGBA32;
	}
}

// Assembles the value byte by byte, lowest first, so it depends neither on the host's byte order
// nor on alignment. The bytes 00 01 00 00 give 256. The casts come before the shifts because
// shifting a promoted int by 24 could reach its sign bit.
uint32_t readU32(const uint8_t *p)
{
	return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
	       static_cast<uint32_t>(p[3]) << 24;
}

uint64_t readU64(const uint8_t *p)
{
	return static_cast<uint64_t>(readU32(p)) | static_cast<uint64_t>(readU32(p + 4)) << 32;
}

// Written with a subtraction because offset + length could wrap around for values read from a
// file. For size 100, offset 90 and length 20, the remaining 10 bytes are too few and the result
// is false. The first comparison must come first, or size - offset could itself wrap.
bool withinFile(uint64_t offset, uint64_t length, size_t size)
{
	return offset <= size && length <= size - offset;
}
} // namespace

namespace gfx_api
{
// Checks the header, then the level index, then the data format descriptor, each range being
// checked before it is read. On failure it returns false with the reason in error, and info may be
// partly filled. The returns use the comma operator: the message is assigned and false is the
// value returned.
bool readKtx2Container(const uint8_t *data, size_t size, Ktx2Info &info, std::string &error)
{
	static const uint8_t identifier[12] = {0xAB, 'K', 'T', 'X', ' ', '2', '0', 0xBB, '\r', '\n', 0x1A, '\n'};
	constexpr size_t headerSize = 80;
	// Clears levels left from an earlier use, since the loop below appends.
	info = {};
	if (size < headerSize)
		return error = "file is shorter than a KTX2 header", false;
	if (memcmp(data, identifier, sizeof(identifier)) != 0)
		return error = "not a KTX2 file (wrong identifier)", false;
	const uint32_t vkFormat = readU32(data + 12);
	info.width = readU32(data + 20);
	info.height = readU32(data + 24);
	const uint32_t depth = readU32(data + 28), layers = readU32(data + 32), faces = readU32(data + 36);
	const uint32_t levelCount = readU32(data + 40);
	info.supercompression = readU32(data + 44);
	const uint32_t dfdOffset = readU32(data + 48), dfdLength = readU32(data + 52);
	// Basis data carries no Vulkan format, so this field must be 0, which is VK_FORMAT_UNDEFINED.
	if (vkFormat != 0)
		return error = "not a Basis Universal file (vkFormat " + std::to_string(vkFormat) + ")", false;
	if (info.width == 0 || info.height == 0 || info.width > 16384 || info.height > 16384)
		return error = "impossible size " + std::to_string(info.width) + " x " + std::to_string(info.height), false;
	// Depth and layer count may be 0 or 1, as KTX2 writes 0 for a dimension that is not used; the
	// face count has to be exactly 1.
	if (depth > 1 || layers > 1 || faces != 1)
		return error = "only single 2D images are supported", false;
	// Counts the halvings of the larger side down to 1, plus the base level. A 256 x 64 image has
	// 8 halvings and so at most 9 levels.
	uint32_t maxLevels = 1;
	for (uint32_t largest = std::max(info.width, info.height); largest > 1; largest >>= 1)
		++maxLevels;
	// A level count of 0 still comes with one stored level, the base image.
	const uint32_t levels = std::max<uint32_t>(levelCount, 1);
	if (levels > maxLevels)
		return error = "header lists " + std::to_string(levelCount) + " levels, more than the size allows", false;
	// Each index entry takes 24 bytes, so 9 levels need 80 + 216 = 296 bytes. This must hold
	// before the loop reads the entries.
	if (!withinFile(headerSize, static_cast<uint64_t>(levels) * 24, size))
		return error = "level index runs past the end of the file", false;
	for (uint32_t i = 0; i < levels; ++i)
	{
		const uint8_t *entry = data + headerSize + i * 24;
		Ktx2Level level;
		level.byteOffset = readU64(entry);
		level.byteLength = readU64(entry + 8);
		// The smaller side reaches 0 before the larger one does, so it is held at 1: a 20 x 4
		// image at level 3 gives 2 x 1.
		level.width = std::max<uint32_t>(1, info.width >> i);
		level.height = std::max<uint32_t>(1, info.height >> i);
		if (!withinFile(level.byteOffset, level.byteLength, size) || level.byteLength == 0)
			return error = "level " + std::to_string(i) + " lies outside the file", false;
		// Without supercompression the length follows from the size, at 16 bytes per 4 x 4 block
		// with partial blocks rounded up. A 10 x 6 level has 3 x 2 = 6 blocks and needs 96 bytes.
		// Supercompressed levels vary in length and skip this check.
		if (info.supercompression == 0)
		{
			const uint64_t blocks = static_cast<uint64_t>((level.width + 3) / 4) * ((level.height + 3) / 4);
			if (level.byteLength != blocks * 16)
				return error = "level " + std::to_string(i) + " has " + std::to_string(level.byteLength) +
				               " bytes, not the " + std::to_string(blocks * 16) + " its size needs",
				       false;
		}
		info.levels.push_back(level);
	}
	// The reads below go as far as byte 31 of the descriptor, which the minimum of 44 bytes
	// covers.
	if (dfdLength < 44 || !withinFile(dfdOffset, dfdLength, size))
		return error = "data format descriptor is missing or outside the file", false;
	const uint8_t *dfd = data + dfdOffset;
	info.colorModel = dfd[12];
	// The channel number is in the low four bits; the upper bits of the byte are flags and are
	// masked off. The loader later compares it with 0 before accepting a format without alpha.
	info.firstChannelId = dfd[28 + 3] & 0x0F;
	info.isUASTC = info.colorModel == KTX2_MODEL_UASTC;
	return true;
}

// May be called again: the message appears once, but the target table is rebuilt each time, so
// choices made for an earlier context do not survive. In this build transcoderSupports refuses
// each candidate, so the entries stay empty.
void initBasisTranscoder()
{
	static bool announced = false;
	if (!announced)
		debug(LOG_3D, "Basis Universal transcoder: not included in this build; KTX2 textures cannot be transcoded");
	announced = true;
	// Has to precede the early return below, so that disabling compression also removes earlier
	// choices.
	for (auto &row : basisTargets)
		row = {};
	if (!textureCompressionEnabled)
	{
		debug(LOG_3D, "Basis texture compression formats: disabled");
		return;
	}
	context &ctx = context::get();
	for (pixel_format_target target : {pixel_format_target::texture_2d, pixel_format_target::texture_2d_array})
	{
		debug(LOG_3D, "Basis target compression formats [%zu]", static_cast<size_t>(target));
		// The candidates are in order of preference: the first that both the transcoder can
		// produce and the context can sample wins. None gives an empty value.
		auto first = [&](std::initializer_list<pixel_format> candidates) -> std::optional<pixel_format>
		{
			for (pixel_format f : candidates)
				if (transcoderSupports(toTranscoderFormat(f)) &&
				    ctx.textureFormatIsSupported(target, f, pixel_format_usage::sampled_image))
					return f;
			return std::nullopt;
		};
		auto name = [](const std::optional<pixel_format> &f) { return f ? format_to_str(*f) : "<none>"; };
		BasisTargets &row = basisTargets[targetRow(target)];
		row.rgba = first({pixel_format::ASTC_4x4_UNORM, pixel_format::RGBA_BPTC_UNORM, pixel_format::RGBA8_ETC2_EAC,
		                  pixel_format::RGBA_BC3_UNORM});
		debug(LOG_3D, "  * GameTextureRGBA: %s", name(row.rgba));
		row.rgb = first({pixel_format::RGB_BC1_UNORM, pixel_format::RGB8_ETC1});
		debug(LOG_3D, "  * GameTextureRGB: %s", name(row.rgb));
		// One search serves the three single-channel uses, so they share the same format.
		row.alphaMask = row.specular = row.height =
		    first({pixel_format::ASTC_4x4_UNORM, pixel_format::R11_EAC, pixel_format::R_BC4_UNORM});
		debug(LOG_3D, "  * AlphaMask: %s", name(row.alphaMask));
		debug(LOG_3D, "  * SpecularMap: %s", name(row.specular));
		debug(LOG_3D, "  * HeightMap: %s", name(row.height));
	}
}

// The rgb choice is never returned here, because it suits only files without alpha; loadKtx2Levels
// considers it once it has read the channel of the file.
std::optional<pixel_format> getBestAvailableTranscodeFormatForBasis(pixel_format_target target,
                                                                    texture_type textureType)
{
	const BasisTargets &row = basisTargets[targetRow(target)];
	switch (textureType)
	{
	case texture_type::world_colour:
		return row.rgba;
	case texture_type::mask_from_alpha:
		return row.alphaMask;
	case texture_type::specular:
		return row.specular;
	case texture_type::heights:
		return row.height;
	default:
		return std::nullopt; // normal maps are never transcoded to a block format
	}
}

namespace
{
// Reads the whole file, checks the container, settles on an output format and asks the transcoder
// for it. An empty vector means failure, and the reason has then been reported.
std::vector<std::unique_ptr<iV_BaseImage>> loadKtx2Levels(const std::string &filename, texture_type textureType,
                                                          pixel_format_target target,
                                                          std::optional<pixel_format> desiredFormat, int maxWidth,
                                                          int maxHeight, std::optional<size_t> maxLevels)
{
	(void)maxLevels;
	PHYSFS_Io *file = vxOpenReadStream(filename.c_str());
	ASSERT_OR_RETURN({}, file != nullptr, "Could not open %s", filename.c_str());
	const char *dir = PHYSFS_getRealDir(filename.c_str());
	debug(LOG_3D, "Reading...[directory: %s] %s", dir ? dir : "", filename.c_str());
	const PHYSFS_sint64 length = file->length(file);
	// The negative test comes first, because the cast would turn a failed length of -1 into a huge
	// number.
	if (length < 0 || static_cast<uint64_t>(length) >= std::numeric_limits<uint32_t>::max())
	{
		file->destroy(file);
		ASSERT(false, "\"%s\" filesize >= std::numeric_limits<uint32_t>::max()", filename.c_str());
		return {};
	}
	std::vector<uint8_t> bytes(static_cast<size_t>(length));
	// An empty file is not read at all; got and length are then both 0, and readKtx2Container
	// rejects it for being shorter than the header.
	const int64_t got = bytes.empty() ? 0 : vxReadStream(file, bytes.data(), bytes.size());
	// Released before the result is examined, so the failure return below needs no cleanup of its
	// own.
	file->destroy(file);
	if (got != length)
	{
		debug(LOG_FATAL, "VX_PHYSFS_readBytes(%s) failed with error: %s\n", filename.c_str(),
		      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
		return {};
	}
	Ktx2Info info;
	std::string error;
	if (!readKtx2Container(bytes.data(), bytes.size(), info, error))
	{
		debug(LOG_ERROR, "Failed to initialize ktx2_transcoder for file: %s", filename.c_str());
		debug(LOG_ERROR, "%s: %s", filename.c_str(), error.c_str());
		return {};
	}
	if (!info.isUASTC)
	{
		debug(LOG_ERROR, "Unsupported: ktx2 file does not use UASTC supercompression format: %s", filename.c_str());
		return {};
	}
	// A format asked for by the caller takes precedence over the table of targets.
	std::optional<pixel_format> chosen = desiredFormat;
	if (!desiredFormat)
	{
		if (textureType == texture_type::world_colour)
		{
			chosen = basisTargets[targetRow(target)].rgba;
			// The rgb target is a second choice, taken when no rgba target exists and the first
			// channel is 0; for other channel values the texture stays uncompressed, so alpha is
			// not lost.
			if (!chosen && info.firstChannelId == 0)
				chosen = basisTargets[targetRow(target)].rgb;
		}
		else
		{
			chosen = getBestAvailableTranscodeFormatForBasis(target, textureType);
		}
	}
	if (chosen && !is_uncompressed_format(*chosen))
	{
		const auto limit = getMaxTextureCompressionLevelOverride(filename);
		const bool astc = *chosen == pixel_format::ASTC_4x4_UNORM;
		// Without an override anything goes. With one, ASTC 4x4 is accepted in either case and
		// BPTC only if the inner value is set. BC3 is thus refused by any override, and the reset
		// below turns the choice into RGBA32.
		const bool allowed = !limit || (*limit ? (astc || *chosen == pixel_format::RGBA_BPTC_UNORM) : astc);
		if (!allowed)
		{
			debug(LOG_VX, "Texture compression override prevented transcoding to %s for file: %s",
			      format_to_str(*chosen), filename.c_str());
			chosen.reset();
		}
	}
	const TranscoderFormat transcodeTo = toTranscoderFormat(chosen);
	if (!transcoderSupports(transcodeTo))
	{
		debug(LOG_ERROR, "Basis transcoder was not compiled with support for format: %s; failed to transcode file: %s",
		      transcoderFormatName(transcodeTo), filename.c_str());
		return {};
	}
	// Not reached in this build: transcoding itself needs the Basis Universal library.
	(void)maxWidth;
	(void)maxHeight;
	return {};
}
} // namespace

std::vector<std::unique_ptr<iV_BaseImage>>
loadiVImagesFromFile_Basis(const std::string &filename, texture_type textureType, pixel_format_target target,
                           std::optional<pixel_format> desiredFormat, int maxWidth, int maxHeight)
{
	// Passes no level limit, unlike the uncompressed loader below, which asks for one.
	return loadKtx2Levels(filename, textureType, target, desiredFormat, maxWidth, maxHeight, std::nullopt);
}

// Creates the texture from the size and format of the first image and then uploads the levels in
// order. The caller owns the returned pointer; null means that loading, creation or an upload
// failed.
texture *loadImageTextureFromFile_KTX2(const std::string &filename, texture_type textureType, int maxWidth,
                                       int maxHeight)
{
	auto images = loadKtx2Levels(filename, textureType, pixel_format_target::texture_2d, std::nullopt, maxWidth,
	                             maxHeight, std::nullopt);
	if (images.empty())
		return nullptr;
	const iV_BaseImage &first = *images.front();
	texture *result =
	    context::get().create_texture(images.size(), first.width(), first.height(), first.pixel_format(), filename);
	// The test of result covers a failed creation: the loop is skipped and null is returned.
	for (size_t i = 0; result && i < images.size(); ++i)
	{
		// For a 64 x 16 base, level 5 is expected to be 2 x 1, since 16 >> 5 is 0 and is raised to
		// 1.
		const unsigned expectedW = std::max(1u, first.width() >> i), expectedH = std::max(1u, first.height() >> i);
		ASSERT(images[i]->width() == expectedW && images[i]->height() == expectedH,
		       "Actual mip-level dimensions (%u x %u) do not match expected dimensions (%u x %u) for level[%zu] in "
		       "image: %s",
		       images[i]->width(), images[i]->height(), expectedW, expectedH, i, filename.c_str());
		if (!result->upload(i, *images[i]))
		{
			ASSERT(false, "Failed to upload buffer to image");
			// A texture with some levels missing is not handed out; it is deleted here because no
			// one else holds it yet.
			delete result;
			return nullptr;
		}
	}
	return result;
}

// Asking for RGBA8_UNORM bypasses the block format choice and the compression override, so the
// result can be treated as a plain iV_Image.
std::unique_ptr<iV_Image> loadUncompressedImageFromFile_KTX2(const std::string &filename, texture_type textureType,
                                                             pixel_format_target target, int maxWidth, int maxHeight)
{
	auto images = loadKtx2Levels(filename, textureType, target, pixel_format::RGBA8_UNORM, maxWidth, maxHeight, 1);
	if (images.empty())
		return nullptr;
	ASSERT(images.size() == 1, "Should only be a single - top-level - mip level");
	// The vector keeps ownership until the cast has succeeded; if it fails, the image is freed
	// with the vector.
	auto *uncompressed = dynamic_cast<iV_Image *>(images.front().get());
	ASSERT_OR_RETURN(nullptr, uncompressed != nullptr, "Returned image is not uncompressed??");
	// Ownership is given up here before the new pointer takes it, as two owners would delete the
	// image twice.
	images.front().release();
	return std::unique_ptr<iV_Image>(uncompressed);
}
} // namespace gfx_api
