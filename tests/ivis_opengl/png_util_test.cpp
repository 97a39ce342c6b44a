// PNG decoding and encoding through memory and the virtual file system.
#include "lib/ivis_opengl/png_util.h"

#include "tests/framework/log_capture.h"
#include "tests/framework/vfs_fixture.h"

#include <png.h>

#include <fstream>
#include <iterator>

namespace
{

class PngTest : public VfsTest
{
protected:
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
			image.bmp_w()[i] = static_cast<uint8_t>(i * 7 + i / 3);
		}
		return image;
	}
};

} // namespace

TEST(PngMemory, HeaderErrors)
{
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
		EXPECT_EQ(memcmp(loaded.bmp() + y * row, rgba.bmp() + (2 - y) * row, row), 0) << y;
	}

	// Memory decoding of an RGB file always gives RGBA with opaque alpha, rows in file order.
	const iV_Image rgb = gradient(4, 2, 3);
	ASSERT_EQ(internal_saveImage_PNG("rgb.png", rgb, PNG_COLOR_TYPE_RGB, false), "");
	iV_Image decoded;
	ASSERT_EQ(iV_decodePNGFromMemory(readBack("rgb.png"), decoded), "");
	ASSERT_EQ(decoded.channels(), 4u);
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
	ASSERT_TRUE(iV_loadImage_PNG2("gray.png", own, false));
	EXPECT_EQ(own.channels(), 1u);
	EXPECT_EQ(memcmp(own.bmp(), gray.bmp(), gray.data_size()), 0);
	ASSERT_TRUE(iV_loadImage_PNG2("gray.png", forced, true));
	ASSERT_EQ(forced.channels(), 4u);
	EXPECT_EQ(forced.bmp()[4 * 3 + 1], gray.bmp()[3]);
	EXPECT_EQ(forced.bmp()[4 * 3 + 3], 255);
}

TEST_F(PngTest, LimitsAndRefusals)
{
	const iV_Image wide = gradient(4097, 1, 3);
	ASSERT_EQ(internal_saveImage_PNG("wide.png", wide, PNG_COLOR_TYPE_RGB, false), "");
	iV_Image image;
	EXPECT_EQ(iV_decodePNGFromMemory(readBack("wide.png"), image), "iV_loadImage_PNG: Error decoding PNG data");

	// A colour type that needs more bytes per pixel than the image has is refused rather than overread.
	const iV_Image gray = gradient(3, 3, 1);
	EXPECT_NE(iV_saveImage_PNG("gray-as-rgb.png", gray), "");
	EXPECT_NE(internal_saveImage_PNG("rgba.png", gradient(3, 3, 3), PNG_COLOR_TYPE_RGBA, false), "");

	LogCapture log;
	EXPECT_FALSE(iV_loadImage_PNG2("missing.png", image, false, true));
	EXPECT_TRUE(log.lines.empty());
	writeFile("broken.png", "\x89PNG\r\n\x1a\n-not-really-a-png");
	EXPECT_FALSE(iV_loadImage_PNG2("broken.png", image));
	EXPECT_TRUE(log.contains("pie_PNGLoadMem: Error decoding PNG data in broken.png"));
}

TEST(IvImage, AllocateMoveAndClear)
{
	iV_Image image;
	EXPECT_TRUE(image.allocate(3, 2, 4, true));
	EXPECT_EQ(image.data_size(), 24u);
	EXPECT_EQ(image.bmp()[23], 0);
	iV_Image moved(std::move(image));
	EXPECT_EQ(moved.width(), 3u);
	EXPECT_EQ(image.bmp(), nullptr);
	EXPECT_EQ(image.width(), 0u);
	EXPECT_TRUE(moved.allocate(0, 5, 4, false));
	EXPECT_EQ(moved.bmp(), nullptr);
	EXPECT_EQ(moved.height(), 5u);
	moved.clear();
	EXPECT_EQ(moved.height(), 0u);
}
