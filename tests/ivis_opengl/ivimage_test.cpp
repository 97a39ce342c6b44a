// CPU images: channel conversions, colour order, padding, scaling and equality.
#include "lib/ivis_opengl/ivimage.h"

#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Makes an image with known pixels. The bytes must number exactly w * h * channels, row by row;
// since they overwrite everything, allocate() is not asked to zero the memory. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value.
iV_Image imageOf(uint32_t w, uint32_t h, uint32_t channels, std::vector<uint8_t> bytes)
{
	iV_Image image;
	EXPECT_TRUE(image.allocate(w, h, channels, false));
	EXPECT_EQ(bytes.size(), image.data_size());
	memcpy(image.bmp_w(), bytes.data(), bytes.size());
	return image;
}

// Takes a copy, so a result can be kept and compared after the image has changed.
std::vector<uint8_t> bytesOf(const iV_Image &image)
{
	return std::vector<uint8_t>(image.bmp(), image.bmp() + image.data_size());
}

} // namespace

// One pixel is enough to see where each channel goes. Each row builds a fresh image, so no
// conversion sees the result of another.
TEST(IvImage, ChannelConversionsOfOnePixel)
{
	struct Case
	{
		const char *what;
		std::vector<uint8_t> in;
		// A plain function pointer, which works because the lambdas below capture nothing.
		bool (*convert)(iV_Image &);
		std::vector<uint8_t> out;
	};
	const auto rgba = [](iV_Image &i) { return i.convert_to_rgba(); };
	const auto luma = [](iV_Image &i) { return i.convert_to_luma(); };
	const auto expand = [](iV_Image &i) { return i.expand_channels_towards_rgba(); };
	// Entry i of the map names the source channel for output channel i, and the map's length sets
	// the new channel count: {2, 1, 0} turns 1 2 3 into 3 2 1.
	const auto swapRB = [](iV_Image &i) { return i.convert_channels({2, 1, 0}); };
	const auto grey4 = [](iV_Image &i) { return i.convert_channels({0, 0, 0, 0}); };
	const auto green = [](iV_Image &i) { return i.convert_to_single_channel(1); };
	// The luma rows fix the weights at 2, 3 and 1 sixths for red, green and blue, rounded down:
	// 255 * 2 / 6 = 85, 255 * 3 / 6 = 127, 255 / 6 = 42. Expanding adds at most one channel, so
	// grey becomes two channels and not four.
	const Case cases[] = {
	    {"grey to rgba puts the value in red only", {200}, rgba, {200, 0, 0, 255}},
	    {"grey-alpha to rgba", {7, 9}, rgba, {7, 9, 0, 255}},
	    {"rgb to rgba", {1, 2, 3}, rgba, {1, 2, 3, 255}},
	    {"rgba to rgba", {1, 2, 3, 4}, rgba, {1, 2, 3, 4}},
	    {"luma of red", {255, 0, 0}, luma, {85}},
	    {"luma of green", {0, 255, 0}, luma, {127}},
	    {"luma of blue", {0, 0, 255}, luma, {42}},
	    {"luma of grey ignores alpha", {10, 10, 10, 0}, luma, {10}},
	    {"luma of grey-alpha", {90, 30}, luma, {90}},
	    {"expand grey", {200}, expand, {200, 0}},
	    {"expand rgb adds opaque alpha", {1, 2, 3}, expand, {1, 2, 3, 255}},
	    {"expand rgba keeps it", {1, 2, 3, 4}, expand, {1, 2, 3, 4}},
	    {"swizzle swaps red and blue", {1, 2, 3}, swapRB, {3, 2, 1}},
	    {"swizzle repeats a channel", {8, 2, 3}, grey4, {8, 8, 8, 8}},
	    {"single channel", {1, 2, 3, 4}, green, {2}},
	};
	for (const Case &c : cases)
	{
		iV_Image image = imageOf(1, 1, static_cast<uint32_t>(c.in.size()), c.in);
		ASSERT_TRUE(c.convert(image)) << c.what;
		EXPECT_EQ(image.channels(), c.out.size()) << c.what;
		EXPECT_EQ(bytesOf(image), c.out) << c.what;
	}
}

TEST(IvImage, RefusedConversionsLeaveTheImageAsItWas)
{
	LogCapture log;
	iV_Image rgb = imageOf(2, 1, 3, {1, 2, 3, 4, 5, 6});
	// Taken before the refused calls, so that a conversion which changes pixels and then fails is
	// caught as well.
	const std::vector<uint8_t> before = bytesOf(rgb);
	EXPECT_FALSE(rgb.convert_channels({}));
	EXPECT_FALSE(rgb.convert_channels({0, 1, 2, 0, 1}));
	// A three-channel image has channels 0 to 2, so 3 is the first index out of range.
	EXPECT_FALSE(rgb.convert_channels({3}));
	EXPECT_FALSE(rgb.convert_to_single_channel(3));
	EXPECT_FALSE(rgb.convert_color_order(iV_Image::ColorOrder::BGR));
	EXPECT_FALSE(rgb.resizedFromOther(rgb, 1, 1));
	// Padding only adds: the image is 2 wide, so a width of 1 is refused.
	EXPECT_FALSE(rgb.pad_image(1, 1, true));
	EXPECT_EQ(rgb.channels(), 3u);
	EXPECT_EQ(rgb.width(), 2u);
	EXPECT_EQ(bytesOf(rgb), before);
	EXPECT_TRUE(log.contains("No channels supplied to extract?"));
	EXPECT_TRUE(log.contains("channelMap has 5 entries"));
	EXPECT_TRUE(log.contains("Channel swizzle contains channel > originalChannels (3)"));
	EXPECT_TRUE(log.contains("Cannot extract channel 3 from image with 3 channels"));
	EXPECT_TRUE(log.contains("Does not have 4 channels"));
	EXPECT_TRUE(log.contains("Other is this"));

	// Conversions of an image without pixels fail instead of reading through null.
	iV_Image empty;
	// A zero side is a successful allocation without pixels, and the other side is still
	// remembered.
	EXPECT_TRUE(empty.allocate(0, 10, 4, true));
	EXPECT_EQ(empty.data(), nullptr);
	EXPECT_EQ(empty.data_size(), 0u);
	EXPECT_EQ(empty.height(), 10u);
	EXPECT_FALSE(empty.convert_to_rgba());
	EXPECT_FALSE(empty.expand_channels_towards_rgba());
	EXPECT_FALSE(empty.resize(4, 4));
	EXPECT_TRUE(log.contains("Not initialized"));
}

TEST(IvImage, ColourOrderFormatsDuplicatesAndEquality)
{
	iV_Image image = imageOf(1, 1, 4, {1, 2, 3, 4});
	EXPECT_EQ(image.pixel_format(), gfx_api::pixel_format::RGBA8_UNORM);
	ASSERT_TRUE(image.convert_color_order(iV_Image::ColorOrder::BGR));
	EXPECT_EQ(bytesOf(image), (std::vector<uint8_t>{3, 2, 1, 4}));
	EXPECT_EQ(image.pixel_format(), gfx_api::pixel_format::BGRA8_UNORM);
	// Asking for the order the image already has changes nothing; a second swap would bring back 1
	// 2 3 4.
	ASSERT_TRUE(image.convert_color_order(iV_Image::ColorOrder::BGR));
	EXPECT_EQ(bytesOf(image), (std::vector<uint8_t>{3, 2, 1, 4}));

	iV_Image copy;
	ASSERT_TRUE(copy.duplicate(image));
	EXPECT_EQ(bytesOf(copy), bytesOf(image));
	// Duplicating brings over the bytes but not the colour order, so the copy still calls itself
	// RGB.
	EXPECT_EQ(copy.colorOrder(), iV_Image::ColorOrder::RGB);
	EXPECT_FALSE(copy.compare_equal(image)); // differs only in colour order
	ASSERT_TRUE(copy.convert_color_order(iV_Image::ColorOrder::BGR));
	EXPECT_FALSE(copy.compare_equal(image)); // the swap changed the stored bytes
	// The copy is marked BGR by the conversion above and keeps that mark, while its bytes are
	// fetched again. Now both order and bytes match.
	ASSERT_TRUE(copy.duplicate(image));
	EXPECT_TRUE(copy.compare_equal(image));

	iV_Image none, alsoNone;
	// Two images without pixels count as equal.
	EXPECT_TRUE(none.compare_equal(alsoNone));
	EXPECT_FALSE(none.compare_equal(image));
	EXPECT_EQ(iV_Image::pixel_format_for_channels(1), gfx_api::pixel_format::R8_UNORM);
	LogCapture log;
	EXPECT_EQ(iV_Image::pixel_format_for_channels(5), gfx_api::pixel_format::invalid);
	EXPECT_TRUE(log.contains("iV_getPixelFormat: Unsupported image channels: 5"));
}

TEST(IvImage, PaddingSmearsTheLastColumnAndRow)
{
	std::vector<uint8_t> pixels(4 * 3);
	// Each pixel gets its own value, 10 to 21, so a smear from the wrong place would show.
	for (size_t i = 0; i < pixels.size(); ++i)
		pixels[i] = static_cast<uint8_t>(10 + i);
	iV_Image image = imageOf(4, 3, 1, pixels);
	ASSERT_TRUE(image.pad_image(6, 5, true));
	ASSERT_EQ(image.width(), 6u);
	ASSERT_EQ(image.height(), 5u);
	const auto at = [&](unsigned x, unsigned y) { return image.bmp()[y * 6 + x]; };
	for (unsigned y = 0; y < 5; ++y)
	{
		// Past the edge the nearest source row or column is used. Pixel (5, 4) takes column 3 of
		// row 2, which is pixels[11] = 21.
		const unsigned srcY = y < 3 ? y : 2;
		for (unsigned x = 0; x < 6; ++x)
			EXPECT_EQ(at(x, y), pixels[srcY * 4 + (x < 4 ? x : 3)]) << x << "," << y;
	}

	// Without smearing the added pixels are zero in both channels, and the original stays in the
	// top left.
	iV_Image plain = imageOf(1, 1, 2, {5, 6});
	ASSERT_TRUE(plain.pad_image(2, 2, false));
	EXPECT_EQ(bytesOf(plain), (std::vector<uint8_t>{5, 6, 0, 0, 0, 0, 0, 0}));
}

TEST(IvImage, ScalingToAMaximumSizeKeepsProportions)
{
	struct Case
	{
		uint32_t w, h;
		// Signed because limits of zero or below mean no limit on that side.
		int maxW, maxH;
		uint32_t outW, outH;
	};
	// The tighter limit sets one factor for both sides: 1024 into 512 halves 256 to 128, and 200
	// into 100 halves 300 to 150. A limit larger than the image does not enlarge it.
	const Case cases[] = {
	    {1024, 256, 512, 512, 512, 128},
	    {300, 200, 0, 100, 150, 100},
	    {300, 200, 0, 0, 300, 200},
	    {300, 200, 400, -1, 300, 200},
	};
	for (const Case &c : cases)
	{
		iV_Image image;
		ASSERT_TRUE(image.allocate(c.w, c.h, 4, true));
		ASSERT_TRUE(image.scale_image_max_size(c.maxW, c.maxH));
		EXPECT_EQ(image.width(), c.outW) << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH;
		EXPECT_EQ(image.height(), c.outH) << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH;
		EXPECT_EQ(image.channels(), 4u);
	}
}

// In a flat image a mix of neighbouring pixels gives the same colour again, so the results can be
// compared exactly, whatever the filter.
TEST(IvImage, ResamplingKeepsFlatColoursAndTheColourOrder)
{
	iV_Image image;
	ASSERT_TRUE(image.allocate(8, 8, 4, false));
	for (size_t p = 0; p < 64; ++p)
		memcpy(image.bmp_w() + p * 4, "\x20\x80\xC0\xFF", 4);
	ASSERT_TRUE(image.convert_color_order(iV_Image::ColorOrder::BGR));
	iV_Image half;
	ASSERT_TRUE(half.resizedFromOther(image, 4, 4));
	EXPECT_EQ(half.colorOrder(), iV_Image::ColorOrder::BGR);
	ASSERT_EQ(half.data_size(), 64u);
	for (size_t p = 0; p < 16; ++p)
		EXPECT_EQ(memcmp(half.bmp() + p * 4, image.bmp(), 4), 0) << p;
	// Resizing to the present size must keep the same memory, which the unchanged pointer shows.
	const uint8_t *unchanged = half.bmp();
	ASSERT_TRUE(half.resize(4, 4));
	EXPECT_EQ(half.bmp(), unchanged);
	// One side grows while the other shrinks. 16 * 2 is 32 pixels, so index 31 below is the last.
	ASSERT_TRUE(half.resize(16, 2));
	EXPECT_EQ(half.width(), 16u);
	EXPECT_EQ(memcmp(half.bmp() + 31 * 4, image.bmp(), 4), 0);
}

TEST(IvImage, AllocateMoveAndClear)
{
	iV_Image image;
	EXPECT_TRUE(image.allocate(3, 2, 4, true));
	EXPECT_EQ(image.data_size(), 24u);
	EXPECT_EQ(image.bmp()[23], 0);
	iV_Image moved(std::move(image));
	EXPECT_EQ(moved.width(), 3u);
	// Reading the source after the move is intended: it must be left empty, with no pixels and no
	// size.
	EXPECT_EQ(image.bmp(), nullptr);
	EXPECT_EQ(image.width(), 0u);
	// Allocating with a zero width drops the pixels held before but keeps the new height; only
	// clear() resets that as well.
	EXPECT_TRUE(moved.allocate(0, 5, 4, false));
	EXPECT_EQ(moved.bmp(), nullptr);
	EXPECT_EQ(moved.height(), 5u);
	moved.clear();
	EXPECT_EQ(moved.height(), 0u);
}
