// libpng decoding and encoding. Every libpng error long-jumps back into the function that set it up, so the
// functions holding a jump buffer keep only plain locals; buffers they need are owned by their callers.
#include "lib/ivis_opengl/png_util.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"

#include <physfs.h>
#include <png.h>

#include <cstdlib>
#include <cstring>

namespace
{

// libpng enforces this when it reads the header, so an oversized image fails before memory for its
// rows is allocated.
constexpr png_uint_32 PNG_MAX_DIMENSION = 4096;
constexpr png_alloc_size_t PNG_CHUNK_LIMIT = 67108864;
// Equals 4096 × 4096 × 4, so an RGBA image with both sides at the dimension limit just fits.
constexpr uint64_t MAX_DECODED_SIZE = 67108864;

// The file loaders' messages name the loader the caller called, not the helper that found the fault.
#define PNG_LOG_AS(caller, part, ...)                                                                                  \
	do                                                                                                                 \
	{                                                                                                                  \
		if (debugPartEnabled[(part)])                                                                                  \
		{                                                                                                              \
			debug_log(__LINE__, (part), (caller), __VA_ARGS__);                                                        \
		}                                                                                                              \
	} while (0)

// A read cursor over bytes that belong to the caller, which must keep them alive while libpng
// reads. The position never exceeds the size, which keeps the subtraction in readFromMemory from
// wrapping around.
struct MemorySource
{
	const unsigned char *data;
	size_t size;
	size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
	auto *source = static_cast<MemorySource *>(png_get_io_ptr(png));
	if (source == nullptr)
	{
		// png_error does not return: it jumps to the setjmp of the running decode function, so the
		// code below can rely on a valid pointer.
		png_error(png, "Invalid memory read");
	}
	const size_t remaining = source->size - source->position;
	// A short source is copied as far as it goes and then reported as an error. With 10 bytes left
	// and 16 wanted, 10 are copied and the position ends at the size.
	const size_t n = length < remaining ? length : remaining;
	memcpy(out, source->data + source->position, n);
	source->position += n;
	if (n < length)
	{
		png_error(png, "Attempt to read beyond end of data");
	}
}

void readFromFile(png_structp png, png_bytep out, png_size_t length)
{
	auto *file = static_cast<PHYSFS_Io *>(png_get_io_ptr(png));
	if (file == nullptr)
	{
		png_error(png, "Invalid memory read");
	}
	const int64_t got = vxReadStream(file, out, length);
	// The negative case has to be tested before the cast below, since -1 as an unsigned size would
	// be huge and pass as a full read.
	if (got < 0)
	{
		png_error(png, "readBytes failure");
	}
	if (static_cast<png_size_t>(got) < length)
	{
		png_error(png, "Attempt to read beyond end of data");
	}
}

void writeToFile(png_structp png, png_bytep data, png_size_t length)
{
	PHYSFS_writeBytes(static_cast<PHYSFS_File *>(png_get_io_ptr(png)), data, length);
}

void flushFile(png_structp png)
{
	PHYSFS_flush(static_cast<PHYSFS_File *>(png_get_io_ptr(png)));
}

// libpng only warns about a chunk longer than the chunk limit and then allocates it anyway (a tEXt chunk that claims
// 2 GB takes 2 GB): its allocations go through this, which refuses anything above the limit.
png_voidp limitedMalloc(png_structp, png_alloc_size_t size)
{
	return size > PNG_CHUNK_LIMIT ? nullptr : malloc(size);
}

void limitedFree(png_structp, png_voidp pointer)
{
	// libpng takes the allocator as a pair, so memory from limitedMalloc comes back here and must
	// go to free.
	free(pointer);
}

png_structp createReadStruct()
{
	// With no error handlers given, libpng uses its own, which print the message and jump to the
	// buffer from png_jmpbuf. A function that can meet a libpng error therefore calls setjmp
	// first.
	return png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, nullptr, limitedMalloc,
	                                limitedFree);
}

void applyLimits(png_structp png)
{
	png_set_user_limits(png, PNG_MAX_DIMENSION, PNG_MAX_DIMENSION);
	png_set_chunk_malloc_max(png, PNG_CHUNK_LIMIT);
}

// The outcome travels as a value, so the callers can release the libpng structures first and then
// word the message with what they know, such as the file name.
enum class DecodeResult
{
	Ok,
	PngError,
	NoMemory,
	Refused // already reported
};

// Whole-image decode to 8-bit RGBA (every colour type, interlaced files too).
DecodeResult decodeRGBA(png_structp png, png_infop info, iV_Image &image)
{
	// setjmp returns 0 when first passed and nonzero when a later libpng call fails, which lands
	// here again.
	if (setjmp(png_jmpbuf(png)))
	{
		return DecodeResult::PngError;
	}
	// The transforms must be set before png_read_png, which applies them while reading. Samples of
	// 16 bits lose their low byte, grey is spread over three channels, and images without alpha
	// get 255: an opaque 8-bit grey pixel of 90 becomes 90, 90, 90, 255.
	png_set_strip_16(png);
	png_set_gray_to_rgb(png);
	png_set_palette_to_rgb(png);
	png_set_tRNS_to_alpha(png);
	png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
	// Reads the whole file, including the passes of an interlaced image, into rows that libpng
	// allocates and that png_destroy_read_struct frees later. The pixels therefore have to be
	// copied into the image before this function's caller tears the structures down.
	png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);

	const png_uint_32 width = png_get_image_width(png, info);
	const png_uint_32 height = png_get_image_height(png, info);
	const png_byte channels = png_get_channels(png, info);
	// The copy below takes one byte per channel and no padding for granted: a row of 100 RGBA
	// pixels must be exactly 400 bytes.
	if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * channels)
	{
		png_error(png, "unexpected row bytes");
	}
	// The cast comes first so that the whole product is computed in 64 bits. An image exactly at
	// the limit is accepted.
	if (static_cast<uint64_t>(width) * height * channels > MAX_DECODED_SIZE)
	{
		png_error(png, "unexpectedly large decoded image size");
	}
	png_bytepp rows = png_get_rows(png, info);
	if (!image.allocate(width, height, channels, false))
	{
		return DecodeResult::NoMemory;
	}
	const size_t rowLength = static_cast<size_t>(width) * channels;
	for (png_uint_32 y = 0; y < height; ++y)
	{
		memcpy(image.bmp_w() + y * rowLength, rows[y], rowLength);
	}
	return DecodeResult::Ok;
}

// Owns just the array of row pointers, not the pixels: those belong to the image the pointers lead
// into. Freeing a null array does nothing, so an early return before the allocation needs no
// special case.
struct RowPointers
{
	png_bytepp rows = nullptr;
	~RowPointers() { free(rows); }
};

// Row-by-row decode keeping the file's channels unless forced to RGBA; the path is only for messages.
DecodeResult decodeRows(png_structp png, png_infop info, iV_Image &image, bool forceRGBA, RowPointers &pointers,
                        const char *fileName, const char *caller)
{
	// An error during png_read_image arrives here after the image has been allocated and perhaps
	// partly filled, so callers must go by the result and not by the state of the image.
	if (setjmp(png_jmpbuf(png)))
	{
		return DecodeResult::PngError;
	}
	// The header has to be read first, because the transforms below are chosen from its bit depth
	// and colour type.
	png_read_info(png, info);
	png_uint_32 width = 0, height = 0;
	int bitDepth = 0, colorType = 0, interlace = 0;
	png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
	if (interlace != PNG_INTERLACE_NONE)
	{
		// Goes through the setjmp above and so reaches the caller as an ordinary decoding error.
		// decodeRGBA has no such restriction.
		png_error(png, "interlaced PNGs are not currently supported");
	}
	if (bitDepth == 16)
	{
		png_set_strip_16(png);
	}
	if (colorType == PNG_COLOR_TYPE_PALETTE)
	{
		png_set_palette_to_rgb(png);
	}
	// Transparency stored beside the pixels becomes a real alpha channel, which raises the channel
	// count: palette images then have 4 channels instead of 3, and grey ones 2 instead of 1.
	if (png_get_valid(png, info, PNG_INFO_tRNS))
	{
		png_set_tRNS_to_alpha(png);
	}
	if (bitDepth < 8)
	{
		// Grey has to be scaled and not just unpacked. A 1-bit white pixel becomes 255 this way;
		// png_set_packing alone would leave it as the byte 1.
		if (colorType == PNG_COLOR_TYPE_GRAY)
		{
			png_set_expand_gray_1_2_4_to_8(png);
		}
		png_set_packing(png);
	}
	if (forceRGBA)
	{
		// Grey becomes three equal channels, and the filler adds an opaque fourth where the image
		// has no alpha, so a one-channel file also ends up with four.
		png_set_gray_to_rgb(png);
		png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
	}
	// Must follow the last transform and precede the queries below: from here on the info
	// structure describes the converted rows and no longer the rows in the file.
	png_read_update_info(png, info);
	if (png_get_bit_depth(png, info) != 8)
	{
		png_error(png, "output bit_depth != 8");
	}
	const png_size_t rowBytes = png_get_rowbytes(png, info);
	const png_byte channels = png_get_channels(png, info);
	// Dividing the limit avoids the overflow that multiplying first would cause, and the test for
	// zero height keeps the division valid.
	if (height != 0 && rowBytes > UINT64_MAX / height)
	{
		png_error(png, "image_data buffer would be too large");
	}
	if (iV_Image::pixel_format_for_channels(channels) == gfx_api::pixel_format::invalid)
	{
		return DecodeResult::Refused; // reported by the pixel-format lookup
	}
	const uint64_t expected = static_cast<uint64_t>(width) * height * channels;
	// Ensures tightly packed rows before the image is used as the target. For a 200 × 100 RGB
	// image rowBytes is 600, and both sides come to 60000.
	if (static_cast<uint64_t>(rowBytes) * height != expected)
	{
		PNG_LOG_AS(caller, LOG_FATAL, "pie_PNGLoadMem: Unexpected output size (%zu, expected: %zu): %s",
		      static_cast<size_t>(rowBytes * height), static_cast<size_t>(expected), fileName);
		return DecodeResult::Refused;
	}
	// Checked before the allocation, so a small file that claims a huge picture costs no pixel
	// memory.
	if (expected > MAX_DECODED_SIZE)
	{
		PNG_LOG_AS(caller, LOG_FATAL, "pie_PNGLoadMem: Unexpectedly large decoded image size (%zu): %s",
		      static_cast<size_t>(expected), fileName);
		return DecodeResult::Refused;
	}
	if (!image.allocate(width, height, channels, false))
	{
		return DecodeResult::NoMemory;
	}
	// An image without rows still asks for one entry, because malloc of zero bytes may return null
	// and would then look like a lack of memory.
	pointers.rows = static_cast<png_bytepp>(malloc(sizeof(png_bytep) * (height ? height : 1)));
	if (pointers.rows == nullptr)
	{
		return DecodeResult::NoMemory;
	}
	for (png_uint_32 y = 0; y < height; ++y)
	{
		// The rows point straight into the image, so png_read_image writes the pixels in place and
		// no copy is needed. The image must not be reallocated before that call is done.
		pointers.rows[y] = image.bmp_w() + static_cast<size_t>(y) * rowBytes;
	}
	png_read_image(png, pointers.rows);
	return DecodeResult::Ok;
}

bool encode(png_structp png, png_infop info, const iV_Image &image, int colorType, bool bottomUp, RowPointers &pointers)
{
	// The row array belongs to the caller, which frees it and the libpng structures after a jump
	// as well as after success.
	if (setjmp(png_jmpbuf(png)))
	{
		return false;
	}
	png_set_IHDR(png, info, image.width(), image.height(), 8, colorType, PNG_INTERLACE_NONE,
	             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	const size_t rowLength = static_cast<size_t>(image.width()) * image.channels();
	for (uint32_t i = 0; i < image.height(); ++i)
	{
		// With a height of 3 and bottomUp set, file rows 0, 1 and 2 take image rows 2, 1 and 0.
		// This turns an image stored from the bottom up the right way round without moving its
		// pixels.
		const uint32_t row = bottomUp ? image.height() - 1 - i : i;
		// The cast only satisfies libpng's non-const row type; writing reads the rows and leaves
		// them unchanged.
		pointers.rows[i] = const_cast<png_bytep>(image.bmp() + row * rowLength);
	}
	png_set_rows(png, info, pointers.rows);
	png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
	return true;
}

uint32_t channelsForColorType(int colorType)
{
	switch (colorType)
	{
	case PNG_COLOR_TYPE_GRAY:
		return 1;
	case PNG_COLOR_TYPE_GRAY_ALPHA:
		return 2;
	case PNG_COLOR_TYPE_RGB:
		return 3;
	case PNG_COLOR_TYPE_RGBA:
		return 4;
	// Zero stands for a colour type this writer does not handle, such as palette, and makes
	// internal_saveImage_PNG refuse an image of one to four channels.
	default:
		return 0;
	}
}

} // namespace

std::string iV_decodePNGFromMemory(const std::vector<unsigned char> &memoryBuffer, iV_Image &image)
{
	// The signature comparison below reads eight bytes, so shorter input must be turned away
	// first.
	if (memoryBuffer.size() < 8)
	{
		return "iV_loadImage_PNG: Insufficient length for PNG header";
	}
	if (png_sig_cmp(memoryBuffer.data(), 0, 8) != 0)
	{
		return "iV_loadImage_PNG: Did not recognize PNG header";
	}
	png_structp png = createReadStruct();
	if (png == nullptr)
	{
		return "iV_loadImage_PNG: Unable to create png struct";
	}
	applyLimits(png);
	png_infop info = png_create_info_struct(png);
	if (info == nullptr)
	{
		png_destroy_read_struct(&png, nullptr, nullptr);
		return "iV_loadImage_PNG: Unable to create png info struct";
	}
	// Reading starts behind the signature that was just compared. The position of 8 and the 8
	// given to png_set_sig_bytes belong together; otherwise libpng would look for the signature in
	// the wrong place.
	MemorySource source{memoryBuffer.data(), memoryBuffer.size(), 8};
	png_set_sig_bytes(png, 8);
	// libpng keeps the address of the local source, which stays valid because decoding ends and
	// the structures are destroyed within this function.
	png_set_read_fn(png, &source, readFromMemory);
	const DecodeResult result = decodeRGBA(png, info, image);
	// Released before the result is looked at, so every outcome takes the same path. The image has
	// its own copy of the pixels and is not affected.
	png_destroy_read_struct(&png, &info, nullptr);
	switch (result)
	{
	case DecodeResult::PngError:
		return "iV_loadImage_PNG: Error decoding PNG data";
	case DecodeResult::NoMemory:
		return "iV_loadImage_PNG: Unable to allocate memory";
	case DecodeResult::Refused:
	case DecodeResult::Ok:
		break;
	}
	if (image.channels() != 3 && image.channels() != 4)
	{
		return "Unsupported image channels (" + std::to_string(image.channels()) +
		       ") found.  We only support 3 (RGB) or 4 (ARGB)";
	}
	return std::string();
}

namespace
{

// An open PNG file with its libpng structures, past the signature; released on every path.
struct PngFileReader
{
	// Null marks what has not been obtained yet. open can stop at any step, and the destructor
	// releases just the parts that are set.
	PHYSFS_Io *file = nullptr;
	png_structp png = nullptr;
	png_infop info = nullptr;

	~PngFileReader()
	{
		// The libpng structures go before the file, since their read pointer refers to it.
		if (png != nullptr)
			png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
		if (file != nullptr)
			file->destroy(file);
	}

	bool open(const char *fileName, bool quietOnOpenFail, const char *caller)
	{
		file = vxOpenReadStream(fileName);
		if (file == nullptr)
		{
			if (!quietOnOpenFail)
			{
				PNG_LOG_AS(caller, LOG_INFO, "Could not open %s: %s", fileName,
				           PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
				// Raises the failed assertion under the caller's name. Callers that expect the
				// file may be absent set quietOnOpenFail and get a plain false.
				debug_assertFailed(__LINE__, caller, __FILE__ ":" VX_DEBUG_STRINGIFY(__LINE__), "false");
			}
			return false;
		}
		png_byte signature[8];
		// Catches a short file and a read error alike, as a negative count is also below 8.
		if (vxReadStream(file, signature, 8) < 8)
		{
			PNG_LOG_AS(caller, LOG_FATAL, "pie_PNGLoadFile: VX_VX_PHYSFS_readBytes(%s) failed with error: %s\n", fileName,
			      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
			return false;
		}
		if (png_sig_cmp(signature, 0, 8) != 0)
		{
			PNG_LOG_AS(caller, LOG_FATAL, "pie_PNGLoadMem: Did not recognize PNG header in %s", fileName);
			return false;
		}
		png = createReadStruct();
		if (png == nullptr)
		{
			PNG_LOG_AS(caller, LOG_FATAL, "pie_PNGLoadMem: Unable to create png struct");
			return false;
		}
		applyLimits(png);
		info = png_create_info_struct(png);
		if (info == nullptr)
		{
			PNG_LOG_AS(caller, LOG_FATAL, "pie_PNGLoadMem: Unable to create png info struct");
			return false;
		}
		// The signature has already been taken from the stream, so libpng is told to continue
		// after it.
		png_set_sig_bytes(png, 8);
		png_set_read_fn(png, file, readFromFile);
		return true;
	}
};

} // namespace

bool iV_loadImage_PNG(const char *fileName, iV_Image &image)
{
	DecodeResult result = DecodeResult::Refused;
	{
		// The inner block closes the file and frees the libpng structures before a failure is
		// logged.
		PngFileReader reader;
		if (!reader.open(fileName, false, __func__))
			return false;
		result = decodeRGBA(reader.png, reader.info, image);
	}
	if (result == DecodeResult::PngError)
	{
		debug(LOG_FATAL, "pie_PNGLoadMem: Error decoding PNG data in %s", fileName);
		return false;
	}
	if (result != DecodeResult::Ok)
		return false;
	// decodeRGBA is set up to deliver four channels; anything less is reported here and not handed
	// on as a success.
	ASSERT_OR_RETURN(false, image.channels() > 3,
	                 "Unsupported image channels (%d) found.  We only support 3 (RGB) or 4 (ARGB)",
	                 static_cast<int>(image.channels()));
	return true;
}

bool iV_loadImage_PNG2(const char *fileName, iV_Image &image, bool forceRGBA, bool quietOnOpenFail)
{
	DecodeResult result = DecodeResult::Refused;
	{
		PngFileReader reader;
		if (!reader.open(fileName, quietOnOpenFail, __func__))
			return false;
		RowPointers pointers;
		result = decodeRows(reader.png, reader.info, image, forceRGBA, pointers, fileName, __func__);
	}
	if (result == DecodeResult::PngError)
	{
		debug(LOG_FATAL, "pie_PNGLoadMem: Error decoding PNG data in %s", fileName);
		return false;
	}
	if (result == DecodeResult::NoMemory)
	{
		debug(LOG_FATAL, "pie_PNGLoadMem: Unable to allocate memory to load: %s", fileName);
		return false;
	}
	// What is left besides success is Refused, whose message was logged during decoding.
	return result == DecodeResult::Ok;
}

std::string internal_saveImage_PNG(const char *fileName, const iV_Image &image, int colorType, bool bottomUp)
{
	ASSERT(image.channels() != 0, "Bad channels");
	// libpng reads as many bytes per row as the colour type needs, so a mismatch would read past the pixels.
	if (channelsForColorType(colorType) != image.channels() || image.bmp() == nullptr)
	{
		return "pie_PNGSaveFile: Colour type does not match the image's channels";
	}
	// Opened only after the channel check, because opening for writing empties an existing file of
	// that name.
	PHYSFS_File *file = PHYSFS_openWrite(fileName);
	if (file == nullptr)
	{
		return std::string("pie_PNGSaveFile: PHYSFS_openWrite failed (while opening file ") + fileName +
		       ") with error: " + PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
	}
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	if (png == nullptr)
	{
		PHYSFS_close(file);
		return "pie_PNGSaveFile: Unable to create png struct";
	}
	png_infop info = png_create_info_struct(png);
	if (info == nullptr)
	{
		png_destroy_write_struct(&png, nullptr);
		PHYSFS_close(file);
		return "pie_PNGSaveFile: Unable to create png info struct";
	}
	RowPointers pointers;
	// Asks for at least one entry for the same reason as in decodeRows.
	pointers.rows = static_cast<png_bytepp>(malloc(sizeof(png_bytep) * (image.height() ? image.height() : 1)));
	if (pointers.rows == nullptr)
	{
		png_destroy_write_struct(&png, &info);
		PHYSFS_close(file);
		return "pie_PNGSaveFile: Couldn't allocate memory";
	}
	png_set_write_fn(png, file, writeToFile, flushFile);
	// The file has to stay open until this returns, as libpng passes its output to writeToFile
	// during the call.
	const bool ok = encode(png, info, image, colorType, bottomUp, pointers);
	png_destroy_write_struct(&png, &info);
	PHYSFS_close(file);
	return ok ? std::string() : "pie_PNGSaveFile: Error encoding PNG data";
}

std::string iV_saveImage_PNG(const char *fileName, const iV_Image &image)
{
	// An image with one or two channels is given the RGB type as well, so the channel check turns
	// it away with an error text.
	return internal_saveImage_PNG(fileName, image, image.channels() == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
	                              true);
}
