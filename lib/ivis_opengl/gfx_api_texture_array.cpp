// Texture arrays from lists of files: one layer per file with a full mip chain, transcoded straight to a
// block format when every layer is KTX2, else decoded (and maybe compressed), with generated default layers
// for files that cannot be read.
#include "lib/ivis_opengl/gfx_api.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/gfx_api_image_basis_priv.h"
#include "lib/ivis_opengl/gfx_api_image_compress_priv.h"

#include <cstring>

namespace gfx_api
{
namespace
{
using ImageList = std::vector<std::unique_ptr<iV_BaseImage>>;

bool endsWith(const std::string &text, const char *suffix)
{
	const size_t n = strlen(suffix);
	return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// Channel count handed to the default texture generator. Block formats give 0, but defaultImages
// refuses those before it asks.
unsigned channelsOf(pixel_format format)
{
	switch (format)
	{
	case pixel_format::RGBA8_UNORM:
	case pixel_format::BGRA8_UNORM:
		return 4;
	case pixel_format::RGB8_UNORM:
		return 3;
	case pixel_format::RG8_UNORM:
		return 2;
	case pixel_format::R8_UNORM:
		return 1;
	default:
		return 0;
	}
}
} // namespace

// Returns levels 1 and up, without the base, which the callers put in front themselves. The list
// is empty when levelCount is 0 or 1, and also when a resize fails.
ImageList generateMipChain(const iV_Image &base, size_t levelCount, texture_type textureType)
{
	ImageList levels;
	const iV_Image *previous = &base;
	for (size_t level = 1; level < levelCount; ++level)
	{
		auto next = std::make_unique<iV_Image>();
		std::optional<int> alpha;
		if (textureType == texture_type::mask_from_alpha)
			alpha = 0;
		const int w = static_cast<int>(std::max(1u, previous->width() / 2));
		const int h = static_cast<int>(std::max(1u, previous->height() / 2));
		if (!next->resizedFromOther(*previous, w, h, alpha))
			return {};
		// The pointer stays good after the move below, because moving a unique_ptr into the list
		// does not move the image it owns.
		previous = next.get();
		levels.push_back(std::move(next));
	}
	return levels;
}

// Uploads a ready chain, list index i becoming mip level i. It stops at the first failure and does
// not undo the levels already sent.
bool context::loadTextureArrayLayerFromBaseImages(texture_array &array, size_t layer, const ImageList &images,
                                                  const std::string &filename)
{
	(void)filename;
	for (size_t i = 0; i < images.size(); ++i)
	{
		ASSERT_OR_RETURN(false, images[i] != nullptr, "Null image for level: %zu", i);
		ASSERT_OR_RETURN(false, array.upload_layer(layer, i, *images[i]), "Failed to upload image for level: %zu", i);
	}
	return true;
}

// Works in two steps: the file names and the texture kind first fix one decode format and one
// upload format for the whole array, then each file is decoded, checked against the first layer
// and uploaded. Layer order follows the list. The caller owns the result; null on any failure.
texture_array *context::loadTextureArrayFromFiles(
    const std::vector<std::string> &filenames, texture_type textureType, int maxWidth, int maxHeight,
    const std::function<std::unique_ptr<iV_Image>(int width, int height, int channels)> &defaultTextureGenerator,
    const std::function<void()> &progressCallback, const std::string &debugName)
{
	const int maxLayers = get_context_value(context_value::MAX_ARRAY_TEXTURE_LAYERS);
	// A negative limit counts as 0, so the conversion to size_t cannot turn it into a huge one.
	ASSERT_OR_RETURN(nullptr, filenames.size() <= static_cast<size_t>(std::max(maxLayers, 0)), "Too many layers");
	std::vector<std::string> mapped;
	bool allKtx2 = true, someKtx2 = false, somePng = false;
	for (const auto &name : filenames)
	{
		// Layers are judged by the file that will really be read. An empty name, which asks for a
		// default layer, also clears allKtx2 and so keeps the array on the uncompressed decoding
		// path, where default images can be made.
		mapped.push_back(imageLoadFilenameFromInputFilename(name));
		const bool ktx2 = endsWith(mapped.back(), ".ktx2");
		allKtx2 = allKtx2 && ktx2;
		someKtx2 = someKtx2 || ktx2;
		somePng = somePng || endsWith(mapped.back(), ".png");
	}
	// extraction is what files are decoded to, upload what the array stores. When they differ,
	// every level is compressed between the two.
	pixel_format extraction = pixel_format::RGBA8_UNORM;
	switch (textureType)
	{
	case texture_type::specular:
	case texture_type::heights:
	case texture_type::mask_from_alpha:
		extraction = pixel_format::R8_UNORM;
		break;
	case texture_type::normals:
		extraction = textureFormatIsSupported(pixel_format_target::texture_2d_array, pixel_format::RGB8_UNORM,
		                                      pixel_format_usage::sampled_image)
		                 ? pixel_format::RGB8_UNORM
		                 : pixel_format::RGBA8_UNORM;
		break;
	default:
		break;
	}
	pixel_format upload = extraction;
	if (allKtx2)
	{
		// Both formats change together, so the transcoded blocks are uploaded as they are. If no
		// transcode target is available, both stay uncompressed.
		if (auto target = getBestAvailableTranscodeFormatForBasis(pixel_format_target::texture_2d_array, textureType))
			extraction = upload = *target;
	}
	else
	{
		// With at least one layer not in KTX2, all layers are decoded and only the upload format
		// changes, so PNG, KTX2 and default layers end up alike.
		auto compressed = bestRealTimeCompressionFormat(pixel_format_target::texture_2d_array, textureType);
		if (compressed && *compressed != pixel_format::invalid)
			upload = *compressed;
		if (someKtx2 && somePng)
			debug(LOG_INFO, "Performance info: Some files are .ktx2, but others are .png");
	}

	// Held by a smart pointer so that each early return below frees a half-filled array.
	std::unique_ptr<texture_array> array;
	size_t levelCount = 0;
	unsigned baseWidth = 0, baseHeight = 0;
	std::optional<ImageList> defaults;
	// Makes the default images once per call, at the first layer's size when a layer was loaded.
	auto defaultImages = [&]() -> const ImageList *
	{
		if (defaults)
			return &*defaults;
		ASSERT_OR_RETURN(nullptr, static_cast<bool>(defaultTextureGenerator),
		                 "Failed to generate default texture - no default texture generator provided");
		ASSERT_OR_RETURN(nullptr, is_uncompressed_format(extraction),
		                 "Expected uncompressed extraction format, but received: %s", format_to_str(extraction));
		// Before any layer is loaded there is no size to match, so the maximum size is requested,
		// and the image that comes back sets the size for the array. Later on it must match the
		// first layer in width, height and level count.
		const bool haveLayer = array != nullptr;
		const int w = haveLayer ? static_cast<int>(baseWidth) : maxWidth;
		const int h = haveLayer ? static_cast<int>(baseHeight) : maxHeight;
		std::unique_ptr<iV_Image> image = defaultTextureGenerator(w, h, static_cast<int>(channelsOf(extraction)));
		ASSERT_OR_RETURN(nullptr, image != nullptr, "Failed to generate default texture");
		const size_t count = calcMipmapCount(textureType, image->width(), image->height());
		if (haveLayer)
			ASSERT_OR_RETURN(nullptr,
			                 image->width() == baseWidth && image->height() == baseHeight && count == levelCount,
			                 "Failed to generate matching default texture");
		ImageList list = generateMipChain(*image, count, textureType);
		// The base goes in only after the chain has been made from it, because the move empties
		// the pointer.
		list.insert(list.begin(), std::move(image));
		defaults = std::move(list);
		return &*defaults;
	};

	for (size_t layer = 0; layer < mapped.size(); ++layer)
	{
		const std::string &name = mapped[layer];
		// Holds this layer's images for one round of the loop. images points either here or at the
		// shared defaults, which outlive the round.
		ImageList owned;
		const ImageList *images = nullptr;
		if (name.empty())
		{
			images = defaultImages();
			ASSERT_OR_RETURN(nullptr, images != nullptr, "Failed to generate matching default texture");
		}
		else if (!is_uncompressed_format(extraction))
		{
			if (!endsWith(name, ".ktx2"))
			{
				debug(LOG_ERROR, "Unable to load image file: %s", name.c_str());
				return nullptr;
			}
			// No default stands in on this path, as the generator makes only uncompressed images.
			// An empty result ends the whole load at the check after the progress callback.
			owned = loadiVImagesFromFile_Basis(name, textureType, pixel_format_target::texture_2d_array, extraction,
			                                   std::max(maxWidth, 0), std::max(maxHeight, 0));
			images = &owned;
		}
		else
		{
			if (endsWith(name, ".ktx2"))
			{
				owned = loadiVImagesFromFile_Basis(name, textureType, pixel_format_target::texture_2d_array, extraction,
				                                   std::max(maxWidth, 0), std::max(maxHeight, 0));
				for (auto &level : owned)
				{
					auto *plain = dynamic_cast<iV_Image *>(level.get());
					if (!plain)
					{
						debug(LOG_ERROR, "Loaded image is not an uncompressed format?: %s", name.c_str());
						// An empty list sends this layer to the default images below. The break is
						// required, since clearing the list invalidates the loop over it.
						owned.clear();
						break;
					}
					// Brings all levels to four channels so that they fit the RGBA8 format chosen
					// for the array.
					if (extraction == pixel_format::RGBA8_UNORM)
						plain->convert_to_rgba();
				}
			}
			else if (endsWith(name, ".png"))
			{
				// The last argument forces RGBA for colour kinds. For R8 and RGB8 the loader
				// converts by texture kind instead.
				auto base =
				    loadUncompressedImageFromFile(name.c_str(), pixel_format_target::texture_2d_array, textureType,
				                                  maxWidth, maxHeight, extraction == pixel_format::RGBA8_UNORM);
				if (base)
				{
					ImageList chain = generateMipChain(
					    *base, calcMipmapCount(textureType, base->width(), base->height()), textureType);
					owned.push_back(std::move(base));
					for (auto &level : chain)
						owned.push_back(std::move(level));
				}
				else
				{
					debug(LOG_ERROR, "Unable to load image file: %s", name.c_str());
				}
			}
			else
			{
				debug(LOG_ERROR, "Unable to load image file: %s", name.c_str());
			}
			images = &owned;
			// One unreadable file costs only its own layer: it gets the default images, and the
			// load fails only if those cannot be made.
			if (owned.empty())
			{
				debug(LOG_INFO, "Using default texture generator for failed image: %s", name.c_str());
				images = defaultImages();
				ASSERT_OR_RETURN(nullptr, images != nullptr, "Failed to generate matching default texture");
			}
		}
		// Called once per layer, default layers included, before that layer is uploaded.
		if (progressCallback)
			progressCallback();
		ASSERT_OR_RETURN(nullptr, images && !images->empty(), "Unable to load images: %s", name.c_str());

		const iV_BaseImage &first = *images->front();
		// The first layer fixes the size and level count, since all layers of an array texture
		// share one storage shape. If it is 1024 x 1024, a later 512 x 512 layer fails the checks
		// below and ends the load.
		if (!array)
		{
			levelCount = images->size();
			baseWidth = first.width();
			baseHeight = first.height();
			array.reset(create_texture_array(levelCount, mapped.size(), baseWidth, baseHeight, upload, debugName));
			ASSERT_OR_RETURN(nullptr, array != nullptr,
			                 "Failed to create texture array (miplevels: %zu, layers: %zu, width: %u, height: %u): %s",
			                 levelCount, mapped.size(), baseWidth, baseHeight, debugName.c_str());
		}
		ASSERT_OR_RETURN(
		    nullptr, first.width() == baseWidth && first.height() == baseHeight,
		    "Unexpected image dimensions (%u x %u) does not match the first image dimensions (%u x %u): %s",
		    first.width(), first.height(), baseWidth, baseHeight, name.c_str());
		ASSERT_OR_RETURN(nullptr, images->size() == levelCount,
		                 "Unexpected number of mip levels (%zu; expected: %zu): %s", images->size(), levelCount,
		                 name.c_str());
		if (upload == extraction)
		{
			ASSERT_OR_RETURN(nullptr, loadTextureArrayLayerFromBaseImages(*array, layer, *images, name),
			                 "Failed to loadTextureArrayLayerFromBaseImages");
			continue;
		}
		ASSERT_OR_RETURN(nullptr, is_uncompressed_format(extraction),
		                 "Expected uncompressed extraction format, but received: %s", format_to_str(extraction));
		// Compresses and uploads one level at a time, so only one compressed copy is held at once.
		for (size_t level = 0; level < images->size(); ++level)
		{
			auto *plain = dynamic_cast<const iV_Image *>((*images)[level].get());
			ASSERT_OR_RETURN(nullptr, plain != nullptr, "Image wasn't an iV_Image?");
			auto compressed = compressImage(*plain, upload);
			ASSERT_OR_RETURN(nullptr, compressed != nullptr, "Failed to compress image to format: %zu",
			                 static_cast<size_t>(upload));
			ASSERT_OR_RETURN(nullptr, array->upload_layer(layer, level, *compressed),
			                 "Failed to upload buffer to image");
		}
	}
	// Reached without an array only when the list of files was empty.
	if (!array)
		return nullptr;
	// One flush after all layers, before ownership passes to the caller.
	array->flush();
	return array.release();
}
} // namespace gfx_api
