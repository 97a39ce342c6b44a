// PNG decoding and encoding through memory and the virtual file system.
#include "lib/ivis_opengl/pieglue.h"
#include "lib/ivis_opengl/png_util.h"

#include "tests/framework/log_capture.h"
#include "tests/framework/vfs_fixture.h"

#include <png.h>
#include <sys/resource.h>
#include <zlib.h>
#include <turbojpeg.h>

#include <fstream>
#include <iterator>

namespace
{

class PngTest : public VfsTest
{
protected:
	// Reads the bytes from the real folder behind the virtual file system, so what was saved is
	// seen without going through the loaders. A file that cannot be opened gives an empty vector.
	std::vector<unsigned char> readBack(const std::string &name)
	{
		std::ifstream in(root / name, std::ios::binary);
		return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
	}

	static iV_Image gradient(uint32_t w, uint32_t h, uint32_t channels)
	{
		iV_Image image;
		EXPECT_TRUE(image.allocate(w, h, channels, false));
		for (size_t i = 0; i < image.data_size(); ++i)
		{
			// Wraps at 256, for example i = 3 gives 21 + 1 = 22 and i = 60 gives 440 - 256 = 184.
			// Neighbouring bytes and rows differ, so swapped channels or flipped rows show up in a
			// comparison.
			image.bmp_w()[i] = static_cast<uint8_t>(i * 7 + i / 3);
		}
		return image;
	}
};

// A PNG written straight through libpng, for the layouts the game's own writer never produces.
std::vector<unsigned char> encodeWithLibpng(uint32_t w, uint32_t h, int colorType, bool interlaced,
                                            const std::vector<png_color> &palette, const std::vector<png_byte> &alphas,
                                            const std::vector<png_byte> &pixels)
{
	// The caller must pass at least one row, and pixels that divide evenly into h rows; for
	// palette images a pixel is one index byte. The palette and alpha chunks are left out when
	// their vectors are empty.
	std::vector<unsigned char> out;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	// libpng hands back the vector's address through png_get_io_ptr. The lambda captures nothing
	// because it has to convert to a plain C function pointer.
	png_set_write_fn(
	    png, &out,
	    [](png_structp p, png_bytep data, png_size_t n) {
		    auto *v = static_cast<std::vector<unsigned char> *>(png_get_io_ptr(p));
		    v->insert(v->end(), data, data + n);
	    },
	    nullptr);
	png_set_IHDR(png, info, w, h, 8, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
	             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	if (!palette.empty())
		png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
	// Gives alphas to the palette entries in order, so the first alpha belongs to the first
	// colour; this must follow the palette it refers to.
	if (!alphas.empty())
		png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
	const size_t row = pixels.size() / h;
	std::vector<png_bytep> rows(h);
	// libpng wants non-const row pointers even for writing, hence the cast; the pixels are only
	// read.
	for (uint32_t y = 0; y < h; ++y)
		rows[y] = const_cast<png_bytep>(pixels.data() + y * row);
	// libpng keeps these pointers instead of copying the rows, so both rows and pixels have to
	// live until png_write_png has returned.
	png_set_rows(png, info, rows.data());
	png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
	png_destroy_write_struct(&png, &info);
	return out;
}

std::vector<unsigned char> encodeJpeg(int w, int h, const std::vector<unsigned char> &rgb)
{
	tjhandle tj = tjInitCompress();
	// Starting from null with size 0 makes TurboJPEG allocate the buffer itself, so it has to be
	// released with tjFree, after the bytes have been copied out. The 0 after the width means rows
	// without padding.
	unsigned char *jpeg = nullptr;
	unsigned long size = 0;
	EXPECT_EQ(tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &jpeg, &size, TJSAMP_444, 95, 0), 0);
	std::vector<unsigned char> out(jpeg, jpeg + size);
	tjFree(jpeg);
	tjDestroy(tj);
	return out;
}

} // namespace

TEST(PngMemory, HeaderErrors)
{
	// Three stages of refusal: 7 bytes are one short of the signature, 8 wrong bytes have the
	// length but not the content, and a bare signature passes both checks and fails in the
	// decoder.
	iV_Image image;
	EXPECT_EQ(iV_decodePNGFromMemory(std::vector<unsigned char>(7, 0), image),
	          "iV_loadImage_PNG: Insufficient length for PNG header");
	EXPECT_EQ(iV_decodePNGFromMemory(std::vector<unsigned char>(8, 'x'), image),
	          "iV_loadImage_PNG: Did not recognize PNG header");
	const std::vector<unsigned char> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
	EXPECT_EQ(iV_decodePNGFromMemory(signature, image), "iV_loadImage_PNG: Error decoding PNG data");
}

TEST_F(PngTest, SavedImagesReadBackBottomRowFirst)
{
	const iV_Image rgba = gradient(5, 3, 4);
	ASSERT_EQ(iV_saveImage_PNG("shot.png", rgba), "");
	iV_Image loaded;
	ASSERT_TRUE(iV_loadImage_PNG2("shot.png", loaded));
	ASSERT_EQ(loaded.channels(), 4u);
	ASSERT_EQ(loaded.width(), 5u);
	const size_t row = 5 * 4;
	for (uint32_t y = 0; y < 3; ++y)
	{
		// Row y of the loaded image is row 2 - y of the saved one. The reversal comes from
		// iV_saveImage_PNG: files written by internal_saveImage_PNG with false as last argument
		// come back through the same loader in their own order.
		EXPECT_EQ(memcmp(loaded.bmp() + y * row, rgba.bmp() + (2 - y) * row, row), 0) << y;
	}

	// Memory decoding of an RGB file always gives RGBA with opaque alpha, rows in file order.
	const iV_Image rgb = gradient(4, 2, 3);
	ASSERT_EQ(internal_saveImage_PNG("rgb.png", rgb, PNG_COLOR_TYPE_RGB, false), "");
	iV_Image decoded;
	ASSERT_EQ(iV_decodePNGFromMemory(readBack("rgb.png"), decoded), "");
	ASSERT_EQ(decoded.channels(), 4u);
	// The 4 x 2 image has 8 pixels; the decoded side advances 4 bytes per pixel and the source 3.
	for (size_t p = 0; p < 8; ++p)
	{
		EXPECT_EQ(memcmp(decoded.bmp() + p * 4, rgb.bmp() + p * 3, 3), 0) << p;
		EXPECT_EQ(decoded.bmp()[p * 4 + 3], 255);
	}
}

TEST_F(PngTest, GrayImagesKeepOrExpandTheirChannels)
{
	const iV_Image gray = gradient(6, 2, 1);
	ASSERT_EQ(internal_saveImage_PNG("gray.png", gray, PNG_COLOR_TYPE_GRAY, false), "");
	iV_Image own, forced;
	// The third argument decides whether the loader expands to RGBA; with false the grey file
	// keeps its single channel.
	ASSERT_TRUE(iV_loadImage_PNG2("gray.png", own, false));
	EXPECT_EQ(own.channels(), 1u);
	EXPECT_EQ(memcmp(own.bmp(), gray.bmp(), gray.data_size()), 0);
	ASSERT_TRUE(iV_loadImage_PNG2("gray.png", forced, true));
	ASSERT_EQ(forced.channels(), 4u);
	// Byte 4 * 3 + 1 is the green of pixel 3, which must repeat that pixel's grey value; two bytes
	// on is its alpha, filled in as opaque.
	EXPECT_EQ(forced.bmp()[4 * 3 + 1], gray.bmp()[3]);
	EXPECT_EQ(forced.bmp()[4 * 3 + 3], 255);
}

TEST_F(PngTest, LimitsAndRefusals)
{
	// Only the width is out of bounds here: the image is one row high and saving it succeeds, so
	// the refusal comes from the decoder.
	const iV_Image wide = gradient(4097, 1, 3);
	ASSERT_EQ(internal_saveImage_PNG("wide.png", wide, PNG_COLOR_TYPE_RGB, false), "");
	iV_Image image;
	EXPECT_EQ(iV_decodePNGFromMemory(readBack("wide.png"), image), "iV_loadImage_PNG: Error decoding PNG data");

	// A colour type that needs more bytes per pixel than the image has is refused rather than overread.
	const iV_Image gray = gradient(3, 3, 1);
	EXPECT_NE(iV_saveImage_PNG("gray-as-rgb.png", gray), "");
	EXPECT_NE(internal_saveImage_PNG("rgba.png", gradient(3, 3, 3), PNG_COLOR_TYPE_RGBA, false), "");

	LogCapture log;
	// The last argument asks for silence about a file that is not there, as for an optional image.
	EXPECT_FALSE(iV_loadImage_PNG2("missing.png", image, false, true));
	EXPECT_TRUE(log.lines.empty());
	// The signature is complete, so the loader gets past its header check and the failure comes
	// from decoding what follows.
	writeFile("broken.png", "\x89PNG\r\n\x1a\n-not-really-a-png");
	EXPECT_FALSE(iV_loadImage_PNG2("broken.png", image));
	EXPECT_TRUE(log.contains("pie_PNGLoadMem: Error decoding PNG data in broken.png"));
	// The loaders' messages name the loader called, also where a helper found the fault.
	writeFile("short.png", "\x89PNG");
	// Four bytes are less than a signature, so the read itself falls short.
	EXPECT_FALSE(iV_loadImage_PNG2("short.png", image));
	EXPECT_TRUE(log.contains("[iV_loadImage_PNG2:")) << "the short read is reported as the loader's";
	EXPECT_FALSE(log.contains("[open:"));
}

// 44 bytes: a 1 x 1 header and a text chunk that claims nearly 2 GB. No loader may allocate what the chunk claims.
TEST_F(PngTest, AChunkClaimingGigabytesAllocatesNothingNearIt)
{
	std::vector<unsigned char> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
	// PNG stores its numbers with the highest byte first.
	const auto put32 = [&png](uint32_t v) {
		for (int shift = 24; shift >= 0; shift -= 8)
			png.push_back(static_cast<unsigned char>(v >> shift));
	};
	// A chunk's length covers only its data: 13 bytes of header, without the type name or the
	// checksum.
	put32(13);
	// The checksum covers the type name and the data but not the length, so its range starts here.
	const size_t ihdr = png.size();
	const unsigned char header[] = {'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0};
	png.insert(png.end(), std::begin(header), std::end(header));
	put32(static_cast<uint32_t>(crc32(0, png.data() + ihdr, static_cast<uInt>(png.size() - ihdr))));
	// Just under the largest length the format allows, 0x7fffffff, so the number alone does not
	// make the chunk invalid. Only three bytes of data follow it.
	put32(0x7ffffff0);
	const unsigned char text[] = {'t', 'E', 'X', 't', 'a', 0, 'b'};
	png.insert(png.end(), std::begin(text), std::end(text));
	// 8 for the signature, 4 + 4 + 13 + 4 for the header chunk, and 4 + 7 for the cut text chunk.
	ASSERT_EQ(png.size(), 44u);
	writeFile("claims.png", std::string(png.begin(), png.end()));

	rusage before{};
	getrusage(RUSAGE_SELF, &before);
	iV_Image image;
	EXPECT_NE(iV_decodePNGFromMemory(png, image), "");
	EXPECT_FALSE(iV_loadImage_PNG("claims.png", image));
	EXPECT_FALSE(iV_loadImage_PNG2("claims.png", image));
	rusage after{};
	getrusage(RUSAGE_SELF, &after);
	// ru_maxrss is the process's highest resident size so far, counted in KiB on Linux. The bound
	// is therefore 256 MiB, far above what a 1 x 1 image needs and far below the nearly 2 GiB
	// claimed.
	EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "peak resident size grew by KiB";
}


TEST_F(PngTest, InterlacedAndPaletteFiles)
{
	// Entry 0 is red and entry 1 blue. With the alphas {255, 0} red stays opaque and blue becomes
	// fully transparent.
	const std::vector<png_color> palette{{255, 0, 0}, {0, 0, 255}};
	const std::vector<png_byte> indices{0, 1, 1, 0, 0, 1, 1, 0, 0};
	const struct
	{
		const char *name;
		bool interlaced;
		std::vector<png_byte> alphas;
		uint32_t ownChannels; // loaded without forcing RGBA; 0 when refused
	} cases[] = {
	    {"plain.png", false, {}, 3},
	    {"clear.png", false, {255, 0}, 4},
	    {"adam7.png", true, {}, 0},
	};
	for (const auto &c : cases)
	{
		const auto bytes = encodeWithLibpng(3, 3, PNG_COLOR_TYPE_PALETTE, c.interlaced, palette, c.alphas, indices);
		writeFile(c.name, std::string(bytes.begin(), bytes.end()));

		// The whole-image decoders take every layout and always give RGBA.
		iV_Image whole, memory;
		ASSERT_TRUE(iV_loadImage_PNG(c.name, whole)) << c.name;
		ASSERT_EQ(iV_decodePNGFromMemory(bytes, memory), "") << c.name;
		EXPECT_TRUE(whole.compare_equal(memory)) << c.name;
		ASSERT_EQ(whole.channels(), 4u);
		// Pixel 1 has index 1, so it must be blue: 0, 0, 255, with alpha 255 when the file has no
		// alphas and 0 in clear.png.
		EXPECT_EQ(memcmp(whole.bmp() + 4, c.alphas.empty() ? "\0\0\xff\xff" : "\0\0\xff\0", 4), 0) << c.name;

		LogCapture log;
		iV_Image own;
		// Unlike the two decoders above, this loader refuses interlaced files; for the others the
		// channel count depends on whether the palette came with alphas.
		EXPECT_EQ(iV_loadImage_PNG2(c.name, own, false), c.ownChannels != 0) << c.name;
		if (c.ownChannels != 0)
			EXPECT_EQ(own.channels(), c.ownChannels) << c.name;
		else
			EXPECT_TRUE(log.contains("pie_PNGLoadMem: Error decoding PNG data in adam7.png"));
	}
}

TEST_F(PngTest, LumaConversionWritesAGreyFileThatReadsBackTheSame)
{
	iV_Image rgb = gradient(5, 4, 3);
	ASSERT_EQ(internal_saveImage_PNG("specular.png", rgb, PNG_COLOR_TYPE_RGB, false), "");
	LogCapture log;
	// The last argument makes the function load its output again and compare it, which is what the
	// message below confirms.
	ASSERT_TRUE(iV_LoadAndSavePNG_AsLumaSingleChannel("specular.png", "luma.png", true));
	EXPECT_TRUE(log.contains("Validated that output image loads the same bitmap data that was saved."));
	iV_Image luma;
	ASSERT_TRUE(iV_loadImage_PNG2("luma.png", luma, false));
	// Converts in place, so rgb now holds the expected grey pixels and can be compared directly
	// with the file's.
	ASSERT_TRUE(rgb.convert_to_luma());
	EXPECT_TRUE(luma.compare_equal(rgb));
	EXPECT_FALSE(iV_LoadAndSavePNG_AsLumaSingleChannel("absent.png", "luma2.png", true));
}

TEST(JpegMemory, DecodesAndRefuses)
{
	// One flat colour, so that JPEG's losses stay within the tolerance of 3 per channel used
	// below.
	std::vector<unsigned char> rgb(16 * 8 * 3);
	for (size_t p = 0; p < 16 * 8; ++p)
		memcpy(rgb.data() + p * 3, "\x30\x90\xD0", 3);
	const auto jpeg = encodeJpeg(16, 8, rgb);
	iV_Image image;
	ASSERT_EQ(iV_decodeJPEGFromMemory(jpeg, image), "");
	ASSERT_EQ(image.channels(), 3u);
	ASSERT_EQ(image.width(), 16u);
	ASSERT_EQ(image.height(), 8u);
	for (size_t i = 0; i < image.data_size(); ++i)
		EXPECT_NEAR(image.bmp()[i], rgb[i], 3) << i;

	// The first three inputs yield no usable size, and 20 bytes of a real file end before the part
	// that states it. The last is a sound JPEG refused only for being 5000 wide.
	const struct
	{
		const char *what;
		std::vector<unsigned char> bytes;
		const char *error;
	} refused[] = {
	    {"empty", {}, "Invalid width and/or height"},
	    {"not a jpeg", std::vector<unsigned char>(64, 'x'), "Invalid width and/or height"},
	    {"header cut short", std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + 20), "Invalid width and/or height"},
	    {"too wide", encodeJpeg(5000, 10, std::vector<unsigned char>(5000 * 10 * 3, 0)),
	     "Too big width and/or height"},
	};
	for (const auto &c : refused)
	{
		iV_Image out;
		EXPECT_EQ(iV_decodeJPEGFromMemory(c.bytes, out), c.error) << c.what;
	}

	// A body cut short decodes what is there (a warning), never reading past the bytes.
	std::vector<unsigned char> noise(64 * 64 * 3);
	for (size_t i = 0; i < noise.size(); ++i)
		noise[i] = static_cast<unsigned char>(i * 37 + i / 5);
	const auto big = encodeJpeg(64, 64, noise);
	iV_Image cut;
	const std::vector<unsigned char> truncated(big.begin(), big.begin() + static_cast<long>(big.size() * 3 / 4));
	const std::string error = iV_decodeJPEGFromMemory(truncated, cut);
	// Either outcome is accepted: a partial image with no error, or an error that begins with this
	// text; rfind with position 0 tests for the prefix only.
	EXPECT_TRUE(error.empty() || error.rfind("Failed to decode JPEG data", 0) == 0) << error;
}
