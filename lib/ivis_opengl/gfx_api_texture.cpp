// Textures from files: which file to read (PNG or its KTX2 replacement), the per-texture compression
// overrides, channel conversion by texture kind, mip chains and the upload format.
#include "lib/ivis_opengl/gfx_api.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/ivis_opengl/gfx_api_image_basis_priv.h"
#include "lib/ivis_opengl/gfx_api_image_compress_priv.h"
#include "lib/ivis_opengl/png_util.h"

#include <physfs.h>

#include <cstring>
#include <unordered_map>

namespace
{
// Entries from this file live in two shared variables: the map from file name to setting, and the
// directory the file was last read from. loadTextureCompressionOverrides fills both, and
// loadTextureFromUncompressedImage looks names up through getMaxTextureCompressionLevelOverride.
// There is no lock here, so a load must not run while another thread looks names up.
const char *const overridesPath = "texpages/compression_overrides.txt";
std::unordered_map<std::string, bool> compressionOverrides;
std::optional<std::string> overridesDirectory;

// Case-sensitive, so "A.PNG" does not count as ".png". The size test runs first because
// text.size() - n would wrap around for a text shorter than the suffix.
bool endsWith(const std::string &text, const char *suffix)
{
	const size_t n = strlen(suffix);
	return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// Empty optional when the file does not exist, else the mount directory or archive that supplies
// it. Two files with equal results come from the same mount.
std::optional<std::string> realDirectoryOf(const std::string &path)
{
	if (!PHYSFS_exists(path.c_str()))
		return std::nullopt;
	const char *dir = PHYSFS_getRealDir(path.c_str());
	return std::string(dir ? dir : "");
}

// Turns one "name=0" or "name=1" line into a map entry. Blank lines and lines starting with '#'
// are skipped silently; other malformed lines are logged and dropped, so one bad line does not
// stop the rest.
void parseOverrideLine(const std::string &line)
{
	if (line.empty() || line[0] == '#')
		return;
	// The last '=' splits the line, so a name may itself contain one: "a=b.png=1" gives the name
	// "a=b.png" and the value "1". Position 0 would mean no name, the final position no value.
	const size_t eq = line.rfind('=');
	if (eq == std::string::npos || eq == 0 || eq == line.size() - 1)
	{
		debug(LOG_VX, "TexCompressOverride line is incorrectly formatted: %s", line.c_str());
		return;
	}
	const std::string value = line.substr(eq + 1);
	if (value != "0" && value != "1")
	{
		debug(LOG_VX, "TexCompressOverride line is incorrectly formatted (unknown value): %s", line.c_str());
		return;
	}
	// Spaces are not trimmed, so the name must match the looked-up path exactly. When a name is
	// listed twice the later line wins.
	compressionOverrides[line.substr(0, eq)] = value == "1";
}

// Converts an image's channels for a texture kind; false after the kind's assertion.
bool convertChannelsForType(iV_Image &image, gfx_api::texture_type type, gfx_api::pixel_format_target target,
                            const std::string &filename)
{
	using gfx_api::texture_type;
	switch (type)
	{
	// A one-channel image is taken to be the mask already. With four channels only channel 3, the
	// alpha, is kept, and any other count is refused.
	case texture_type::mask_from_alpha:
		if (image.channels() == 1)
			return true;
		ASSERT_OR_RETURN(false, image.channels() == 4, "(%s): Alpha mask does not have 1 or 4 channels, as expected",
		                 filename.c_str());
		ASSERT_OR_RETURN(false, image.convert_to_single_channel(3), "(%s): Failed extract alpha channel",
		                 filename.c_str());
		return true;
	case texture_type::normals:
		// The fourth channel is dropped only where three-channel textures can be sampled.
		// Elsewhere the image keeps four, which saves expanding it again before the upload.
		if (image.channels() > 3 &&
		    gfx_api::context::get().textureFormatIsSupported(target, gfx_api::pixel_format::RGB8_UNORM,
		                                                     gfx_api::pixel_format_usage::sampled_image))
			return image.convert_channels({0, 1, 2});
		return true;
	case texture_type::specular:
		ASSERT_OR_RETURN(false, image.convert_to_luma(), "(%s): Failed to convert specular map", filename.c_str());
		return true;
	case texture_type::heights:
		// Only channel 0 is kept as the height; a one-channel image passes unchanged.
		if (image.channels() >= 2)
			ASSERT_OR_RETURN(false, image.convert_to_single_channel(0), "(%s): Failed to extract first channel",
			                 filename.c_str());
		return true;
	default:
		return true;
	}
}
} // namespace

namespace gfx_api
{
bool convertImageChannelsForTextureType(iV_Image &image, texture_type type, pixel_format_target target,
                                        const std::string &filename)
{
	return convertChannelsForType(image, type, target, filename);
}

// Reads the override file again only when it comes from another directory than last time, or does
// not exist. The old entries are cleared before reading, so names from an earlier mount do not
// linger when the new file lacks them.
bool loadTextureCompressionOverrides()
{
	std::optional<std::string> dir = realDirectoryOf(overridesPath);
	if (dir && dir == overridesDirectory)
		return true;
	overridesDirectory = dir;
	compressionOverrides.clear();
	debug(LOG_VX, "Loading texture compression config overrides: %s", overridesPath);
	std::vector<char> bytes;
	if (!dir || !loadFileToBufferVector(overridesPath, bytes, false, false))
	{
		debug(LOG_VX, "No texture compression config override file: %s", overridesPath);
		return false;
	}
	std::string text;
	// Dropping carriage returns lets files with Windows line ends parse; otherwise the value would
	// read "1\r" and be refused.
	for (char c : bytes)
		if (c != '\r')
			text += c;
	size_t start = 0;
	while (start < text.size())
	{
		size_t end = text.find('\n', start);
		// A last line without a newline ends at the end of the text; start then moves past the
		// size and the loop stops.
		if (end == std::string::npos)
			end = text.size();
		parseOverrideLine(text.substr(start, end - start));
		start = end + 1;
	}
	debug(LOG_VX, "Loaded %zu texture compression config overrides", compressionOverrides.size());
	return true;
}

// Three answers: empty means no override, false means do not compress, true means compress only to
// the high-quality formats that loadTextureFromUncompressedImage tests for.
std::optional<bool> getMaxTextureCompressionLevelOverride(const std::string &path)
{
	auto found = compressionOverrides.find(path);
	if (found == compressionOverrides.end())
		return std::nullopt;
	return found->second;
}

// An existing PNG wins over a KTX2 file of the same name. If "a/b.png" is missing and "a/b.ktx2"
// exists, the latter is returned; if both are missing the input comes back unchanged, so later
// errors name the file that was asked for.
std::string imageLoadFilenameFromInputFilename(const std::string &filename)
{
	if (endsWith(filename, ".png") && !PHYSFS_exists(filename.c_str()))
	{
		std::string ktx2 = filename.substr(0, filename.size() - 4) + ".ktx2";
		if (PHYSFS_exists(ktx2.c_str()))
			return ktx2;
	}
	return filename;
}

// Compares the files that would really be read, after the PNG to KTX2 mapping. An empty list gives
// false, and a single name gives true without a look at the disk.
bool checkImageFilesWouldLoadFromSameParentMountPath(const std::vector<std::string> &filenames, bool ignoreNotFound)
{
	if (filenames.empty())
		return false;
	if (filenames.size() == 1)
		return true;
	const std::optional<std::string> firstDir = realDirectoryOf(imageLoadFilenameFromInputFilename(filenames[0]));
	for (size_t i = 1; i < filenames.size(); ++i)
	{
		const std::optional<std::string> dir = realDirectoryOf(imageLoadFilenameFromInputFilename(filenames[i]));
		// A missing file passes if the first is missing too, or if the caller ignores missing
		// files. A file that is found after a missing first one still gives false, since there is
		// no directory to compare it with.
		if (!dir)
		{
			if (!firstDir || ignoreNotFound)
				continue;
			return false;
		}
		if (!firstDir || *dir != *firstDir)
			return false;
	}
	return true;
}

std::optional<unsigned int> context::getClosestSupportedUncompressedImageFormatChannels(pixel_format_target target,
                                                                                        unsigned int channels)
{
	// Searches upwards only, so no channel is lost: an RGB image gets 3 if RGB8 can be sampled,
	// else 4. The search ends at 4, and finding nothing raises the assertion below.
	for (unsigned int c = channels; c <= std::max(4u, channels); ++c)
	{
		if (c >= 1 && c <= 4 &&
		    textureFormatIsSupported(target, iV_Image::pixel_format_for_channels(c), pixel_format_usage::sampled_image))
			return c;
		if (c >= 4)
			break;
	}
	ASSERT(false, "Exhausted all possible uncompressed formats??");
	return std::nullopt;
}

// Creates the texture without uploading anything. Its format may have more channels than the
// image, which is left as it is.
texture *context::createTextureForCompatibleImageUploads(const size_t &mipmap_count, const iV_Image &image,
                                                         const std::string &filename)
{
	auto channels =
	    getClosestSupportedUncompressedImageFormatChannels(pixel_format_target::texture_2d, image.channels());
	if (!channels)
		return nullptr;
	return create_texture(mipmap_count, image.width(), image.height(), iV_Image::pixel_format_for_channels(*channels),
	                      filename);
}

// The mapped extension picks the decoder. KTX2 files go to their own loader and so skip the
// compression overrides; PNG files go through loadTextureFromUncompressedImage. Null on failure.
texture *context::loadTextureFromFile(const char *filename, texture_type textureType, int maxWidth, int maxHeight,
                                      bool quietIfMissing)
{
	const std::string name = imageLoadFilenameFromInputFilename(filename);
	if (endsWith(name, ".ktx2"))
		return loadImageTextureFromFile_KTX2(name, textureType, maxWidth, maxHeight);
	if (endsWith(name, ".png"))
	{
		iV_Image image;
		// These two kinds are decoded as RGBA whatever the file holds; the others keep the file's
		// channels for the conversion by kind.
		const bool forceRGBA =
		    textureType == texture_type::interface_image || textureType == texture_type::world_colour;
		if (!iV_loadImage_PNG2(name.c_str(), image, forceRGBA, quietIfMissing))
			return nullptr;
		return loadTextureFromUncompressedImage(std::move(image), textureType, name, maxWidth, maxHeight);
	}
	debug(LOG_ERROR, "Unable to load image file: %s", filename);
	return nullptr;
}

// Uploads one level, compressing it first when the texture's format differs from the image's.
static bool uploadLevel(texture &tex, size_t level, const iV_Image &image, pixel_format uploadFormat)
{
	if (uploadFormat == image.pixel_format())
	{
		ASSERT_OR_RETURN(false, tex.upload(level, image), "Failed to upload buffer to image");
		return true;
	}
	auto compressed = compressImage(image, uploadFormat);
	ASSERT_OR_RETURN(false, compressed != nullptr, "Failed to compress image to format: %zu",
	                 static_cast<size_t>(uploadFormat));
	ASSERT_OR_RETURN(false, tex.upload(level, *compressed), "Failed to upload buffer to image");
	return true;
}

// Consumes the image: it is converted, scaled and then shrunk in place level by level. The caller
// owns the returned texture; null on failure.
texture *context::loadTextureFromUncompressedImage(iV_Image &&image, texture_type textureType,
                                                   const std::string &filename, int maxWidth, int maxHeight)
{
	// Conversion comes first because the channel count it leaves decides the format chosen below.
	// Scaling must come before the mip count, which depends on the final size.
	if (!convertChannelsForType(image, textureType, pixel_format_target::texture_2d, filename))
		return nullptr;
	if (!image.scale_image_max_size(maxWidth, maxHeight))
	{
		ASSERT(false, "Failed to scale image to max size (%d x %d): %s", maxWidth, maxHeight, filename.c_str());
		return nullptr;
	}
	const size_t mipCount = calcMipmapCount(textureType, image.width(), image.height());
	auto channels =
	    getClosestSupportedUncompressedImageFormatChannels(pixel_format_target::texture_2d, image.channels());
	if (!channels)
		return nullptr;
	// Pads the image until it matches a format the device can sample. With RGB8 unsupported, a
	// three-channel image goes round once and becomes RGBA.
	while (image.channels() < *channels)
	{
		if (!image.expand_channels_towards_rgba())
		{
			ASSERT(false, "Failed to expand channels: %s", filename.c_str());
			return nullptr;
		}
	}
	pixel_format uploadFormat = image.pixel_format();
	if (auto compressed = bestRealTimeCompressionFormatForImage(pixel_format_target::texture_2d, image, textureType))
	{
		const auto limit = getMaxTextureCompressionLevelOverride(filename);
		const bool highQuality =
		    *compressed == pixel_format::RGBA_BPTC_UNORM || *compressed == pixel_format::ASTC_4x4_UNORM;
		// Without an override the best format is used. An override of 1 still lets BPTC and ASTC
		// 4x4 through but blocks lower-quality formats; 0 blocks them all, and the texture is
		// uploaded uncompressed.
		if (!limit || (*limit && highQuality))
			uploadFormat = *compressed;
		else
			debug(LOG_VX, "Texture compression override prevented compressing to %s for file: %s",
			      format_to_str(*compressed), filename.c_str());
	}
	texture *result = create_texture(mipCount, image.width(), image.height(), uploadFormat, filename);
	if (!result)
		return nullptr;
	for (size_t level = 0; level < mipCount; ++level)
	{
		// Level 0 is the image as it stands; each later level halves the one before, never below
		// one pixel. An 8 x 2 image gives 4 x 1, 2 x 1 and 1 x 1.
		if (level > 0)
		{
			const int w = static_cast<int>(std::max(1u, image.width() / 2));
			const int h = static_cast<int>(std::max(1u, image.height() / 2));
			std::optional<int> alpha;
			// After conversion the mask is the image's only channel, so the alpha index passed to
			// the resize is 0, not 3.
			if (textureType == texture_type::mask_from_alpha)
				alpha = 0;
			if (!image.resize(w, h, alpha))
			{
				ASSERT(false, "Failed to resize image mipmap [%zu] to output size (%u x %u): %s", level,
				       static_cast<unsigned>(w), static_cast<unsigned>(h), filename.c_str());
				delete result;
				return nullptr;
			}
		}
		if (!uploadLevel(*result, level, image, uploadFormat))
		{
			delete result;
			return nullptr;
		}
	}
	return result;
}

// Decodes to an image in memory instead of a texture; the array loader uses it for its PNG layers.
// Null when the file cannot be decoded or converted.
std::unique_ptr<iV_Image> loadUncompressedImageFromFile(const char *filename, pixel_format_target target,
                                                        texture_type textureType, int maxWidth, int maxHeight,
                                                        bool forceRGBA8)
{
	const std::string name = imageLoadFilenameFromInputFilename(filename);
	if (endsWith(name, ".ktx2"))
	{
		auto image = loadUncompressedImageFromFile_KTX2(name, textureType, target, maxWidth, maxHeight);
		if (image && forceRGBA8 && !image->convert_to_rgba())
			return nullptr;
		return image;
	}
	if (endsWith(name, ".png"))
	{
		auto image = std::make_unique<iV_Image>();
		if (!iV_loadImage_PNG2(name.c_str(), *image, forceRGBA8, false))
			return nullptr;
		// Skipped when RGBA8 is forced, since the conversion by kind could take channels away
		// again and break the promised four.
		if (!forceRGBA8 && !convertChannelsForType(*image, textureType, target, name))
			return nullptr;
		if (!image->scale_image_max_size(maxWidth, maxHeight))
			debug(LOG_ERROR, "Failed to scale image to max size (%d x %d): %s", maxWidth, maxHeight, name.c_str());
		return image;
	}
	debug(LOG_ERROR, "Unable to load image file: %s", filename);
	return nullptr;
}
} // namespace gfx_api
