// Texture files on the headless backend: the compression overrides, PNG or KTX2 file choice, KTX2 container
// checks, load-time compression, textures and texture arrays from files, and bad files.
#include "tests/ivis_opengl/gfx_fixture.h"

#include "lib/ivis_opengl/gfx_api_image_basis_priv.h"
#include "lib/ivis_opengl/gfx_api_image_compress_priv.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/ivis_opengl/png_util.h"
#include "tests/framework/log_capture.h"
#include "tests/framework/vfs_fixture.h"

#include <png.h>
#include <squish.h>

#include <cstring>

using namespace gfx_api;

namespace
{
// Gives each test a fresh headless backend over an empty set of written files. The factory, the
// log and the backend all live for one test, so textures made in a test must be gone before
// TearDown shuts the context down; the tests hold them in local smart pointers for that.
class TextureFileTest : public VfsTest
{
protected:
	FakeFactory factory;
	LogCapture log;
	void SetUp() override
	{
		VfsTest::SetUp();
		// A context left by an earlier test is closed first, so that initialize starts from
		// nothing.
		context::shutdownContext();
		// Set before the backend starts. A test that changes it later also calls
		// initBestRealTimeCompressionFormats to have the formats chosen again.
		textureCompressionEnabled = true;
		ASSERT_TRUE(context::initialize(factory, 0, context::swap_interval_mode::sync_off, std::nullopt, 0,
		                                backend_type::backend_headless));
		// Switches on a log part for the messages the tests look for. The switch is global, so
		// TearDown puts it back for the tests that follow.
		debugPartEnabled[LOG_VX] = true;
	}
	void TearDown() override
	{
		debugPartEnabled[LOG_VX] = false;
		context::shutdownContext();
		VfsTest::TearDown();
	}
	// The channel count, 1 to 4, picks the PNG colour type from the table, whose entry 0 is
	// filler. A failed assertion here leaves only this helper, not the calling test, though it
	// still marks the test as failed.
	void writePng(const std::string &name, unsigned w, unsigned h, unsigned channels)
	{
		const int types[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
		                     PNG_COLOR_TYPE_RGBA};
		ASSERT_EQ(internal_saveImage_PNG(name.c_str(), solidImage(w, h, channels), types[channels], false), "");
	}
	// Counts lines, not occurrences: a line holding the fragment twice adds one. It serves checks
	// that something was logged an exact number of times, which contains cannot tell.
	size_t count(const std::string &fragment) const
	{
		size_t n = 0;
		for (const auto &line : log.lines)
			n += line.text.find(fragment) != std::string::npos;
		return n;
	}
};

// Writes the low byte first, as KTX2 stores its numbers: 0x01020304 becomes 04 03 02 01. The
// vector must already reach at least four bytes past the position.
void put32(std::vector<uint8_t> &bytes, size_t at, uint32_t value)
{
	for (int i = 0; i < 4; ++i)
		bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void put64(std::vector<uint8_t> &bytes, size_t at, uint64_t value)
{
	put32(bytes, at, static_cast<uint32_t>(value));
	put32(bytes, at + 4, static_cast<uint32_t>(value >> 32));
}

// A KTX2 file of UASTC blocks (zero filled) with a full mip chain.
std::vector<uint8_t> makeKtx2(uint32_t width, uint32_t height, uint8_t colorModel = KTX2_MODEL_UASTC)
{
	// Counts halvings of the longer side down to 1: 8 x 8 goes 8, 4, 2, 1 and gives 4 levels.
	uint32_t levels = 1;
	for (uint32_t largest = std::max(width, height); largest > 1; largest >>= 1)
		++levels;
	// The level index follows the 80-byte header with 24 bytes per level, and the data format
	// descriptor follows that. For 8 x 8 the descriptor starts at 80 + 96 = 176 and the block data
	// at 220.
	const size_t levelIndex = 80, dfd = levelIndex + 24 * levels, dfdLength = 44;
	std::vector<uint8_t> bytes(dfd + dfdLength, 0);
	const uint8_t identifier[12] = {0xAB, 'K', 'T', 'X', ' ', '2', '0', 0xBB, '\r', '\n', 0x1A, '\n'};
	memcpy(bytes.data(), identifier, 12);
	// Header fields at their KTX2 offsets: width, height, one face, the level count, then the
	// descriptor's offset and length. Fields not written here stay zero.
	put32(bytes, 20, width);
	put32(bytes, 24, height);
	put32(bytes, 36, 1);
	put32(bytes, 40, levels);
	put32(bytes, 48, static_cast<uint32_t>(dfd));
	put32(bytes, 52, static_cast<uint32_t>(dfdLength));
	// The colour model is what tells UASTC from ETC1S, so passing another one makes a file that
	// differs in this byte alone.
	bytes[dfd + 12] = colorModel;
	bytes[dfd + 31] = 3; // RGBA
	for (uint32_t i = 0; i < levels; ++i)
	{
		// Blocks cover 4 x 4 pixels, so each side is rounded up, and a side that has shrunk to 0
		// counts as 1. An 8 x 8 image has 4 blocks, then 1 for each smaller level, which makes the
		// whole file 220 + 64 + 3 x 16 = 332 bytes.
		const uint64_t blocks = ((std::max(1u, width >> i) + 3) / 4) * ((std::max(1u, height >> i) + 3) / 4);
		// The level's offset is the current end of the file, so it has to be taken before the
		// resize below appends the blocks.
		put64(bytes, levelIndex + 24 * i, bytes.size());
		put64(bytes, levelIndex + 24 * i + 8, blocks * 16);
		bytes.resize(bytes.size() + blocks * 16, 0);
	}
	return bytes;
}
} // namespace

TEST_F(TextureFileTest, CompressionOverridesLoadOncePerMountedData)
{
	// Three lines are malformed: one without a name, one without a value and one whose value is
	// neither 0 nor 1. The two good ones share a key, so the later 0 wins and a single override is
	// counted.
	writeFile("texpages/compression_overrides.txt", "# comment\r\n=1\nkey=\nkey=2\nkey=1\nkey=0");
	ASSERT_TRUE(loadTextureCompressionOverrides());
	EXPECT_EQ(getMaxTextureCompressionLevelOverride("key"), std::optional<bool>(false));
	EXPECT_EQ(getMaxTextureCompressionLevelOverride("other"), std::nullopt);
	EXPECT_EQ(count("TexCompressOverride line is incorrectly formatted"), 3u);
	EXPECT_TRUE(log.contains("Loaded 1 texture compression config overrides"));
	// The second call succeeds without reading the file again, hence one "Loading" line in total.
	ASSERT_TRUE(loadTextureCompressionOverrides());
	EXPECT_EQ(count("Loading texture compression config overrides"), 1u);
}

TEST_F(TextureFileTest, PngNamesFallBackToKtx2)
{
	// One letter of content is enough, as the lookups below do not decode the files.
	writeFile("a.ktx2", "x");
	writeFile("b.png", "x");
	writeFile("b.ktx2", "x");
	writeFile("c.ktx2", "x");
	// The KTX2 name is used only where the PNG is absent, so b.png wins over b.ktx2. The extension
	// is matched by case: c.PNG is returned unchanged although c.ktx2 exists.
	EXPECT_EQ(imageLoadFilenameFromInputFilename("a.png"), "a.ktx2");
	EXPECT_EQ(imageLoadFilenameFromInputFilename("b.png"), "b.png");
	EXPECT_EQ(imageLoadFilenameFromInputFilename("c.PNG"), "c.PNG");
	// An empty list fails, while a list in which nothing is found passes. A found file mixed with
	// a missing one passes only with the last argument true, and then only if the first file is
	// found, since the others are compared with it.
	EXPECT_FALSE(checkImageFilesWouldLoadFromSameParentMountPath({}, false));
	EXPECT_TRUE(checkImageFilesWouldLoadFromSameParentMountPath({"missing.png"}, false));
	EXPECT_TRUE(checkImageFilesWouldLoadFromSameParentMountPath({"a.png", "b.png"}, false));
	EXPECT_FALSE(checkImageFilesWouldLoadFromSameParentMountPath({"a.png", "missing.png"}, false));
	EXPECT_TRUE(checkImageFilesWouldLoadFromSameParentMountPath({"a.png", "missing.png"}, true));
	EXPECT_FALSE(checkImageFilesWouldLoadFromSameParentMountPath({"missing.png", "a.png"}, true));
}

TEST(Ktx2Container, ChecksEveryOffsetAndSize)
{
	// Each case damages one thing in a valid file and names a fragment of the message expected for
	// it.
	struct Case
	{
		const char *name;
		std::function<void(std::vector<uint8_t> &)> damage;
		const char *error;
	};
	// The numbers refer to the 332-byte 8 x 8 file. Offset 80 holds level 0's position and 88 its
	// length, which must be 4 blocks of 16 bytes. Twelve levels exceed the 4 that the size allows,
	// and cutting 16 bytes removes the last level. The descriptor offset 0xFFFFFFF0 plus 44 would
	// wrap to 28 in 32 bits, so the check has to hold without wrapping.
	const Case cases[] = {
	    {"valid", [](std::vector<uint8_t> &) {}, ""},
	    {"truncated", [](std::vector<uint8_t> &b) { b.resize(50); }, "shorter than a KTX2 header"},
	    {"not ktx2", [](std::vector<uint8_t> &b) { b[1] = 'P'; }, "wrong identifier"},
	    {"zero width", [](std::vector<uint8_t> &b) { put32(b, 20, 0); }, "impossible size"},
	    {"huge height", [](std::vector<uint8_t> &b) { put32(b, 24, 1u << 30); }, "impossible size"},
	    {"lying level count", [](std::vector<uint8_t> &b) { put32(b, 40, 12); }, "more than the size allows"},
	    {"level past the end", [](std::vector<uint8_t> &b) { put64(b, 80, b.size() - 8); }, "outside the file"},
	    {"level too short", [](std::vector<uint8_t> &b) { put64(b, 88, 32); }, "not the 64 its size needs"},
	    {"cut off levels", [](std::vector<uint8_t> &b) { b.resize(b.size() - 16); }, "outside the file"},
	    {"descriptor outside", [](std::vector<uint8_t> &b) { put32(b, 48, 0xFFFFFFF0u); }, "descriptor"},
	};
	for (const Case &c : cases)
	{
		// A new file for each case, because the damage is done in place.
		std::vector<uint8_t> bytes = makeKtx2(8, 8);
		c.damage(bytes);
		Ktx2Info info;
		std::string error;
		const bool ok = readKtx2Container(bytes.data(), bytes.size(), info, error);
		EXPECT_EQ(ok, *c.error == '\0') << c.name << ": " << error;
		EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
		if (ok)
		{
			EXPECT_TRUE(info.isUASTC);
			EXPECT_EQ(info.levels.size(), 4u);
			EXPECT_EQ(info.levels[1].width, 4u);
		}
	}
}

TEST_F(TextureFileTest, Ktx2FilesNeedTheTranscoderThisBuildLacks)
{
	auto good = makeKtx2(8, 8);
	writeFile("good.ktx2", std::string(good.begin(), good.end()));
	auto etc1s = makeKtx2(8, 8, KTX2_MODEL_ETC1S);
	writeFile("etc1s.ktx2", std::string(etc1s.begin(), etc1s.end()));
	// Forty bytes end inside the 80-byte header.
	writeFile("short.ktx2", std::string(good.begin(), good.begin() + 40));

	// No good.png exists, so the load falls back to good.ktx2, which the message names. The file
	// itself passes the checks and fails only at transcoding, with RGBA32 as the target because no
	// compressed one is available, as the last check shows.
	EXPECT_EQ(context::get().loadTextureFromFile("good.png", texture_type::world_colour), nullptr);
	EXPECT_TRUE(log.contains("Basis transcoder was not compiled with support for format: RGBA32; failed to "
	                         "transcode file: good.ktx2"));
	// An ETC1S file is turned down for its colour model, with a different message from the missing
	// transcoder's.
	EXPECT_EQ(context::get().loadTextureFromFile("etc1s.ktx2", texture_type::world_colour), nullptr);
	EXPECT_TRUE(log.contains("Unsupported: ktx2 file does not use UASTC supercompression format: etc1s.ktx2"));
	EXPECT_EQ(context::get().loadTextureFromFile("short.ktx2", texture_type::world_colour), nullptr);
	EXPECT_TRUE(log.contains("Failed to initialize ktx2_transcoder for file: short.ktx2"));
	EXPECT_EQ(loadUncompressedImageFromFile("good.ktx2", pixel_format_target::texture_2d, texture_type::heights),
	          nullptr);
	EXPECT_EQ(getBestAvailableTranscodeFormatForBasis(pixel_format_target::texture_2d, texture_type::world_colour),
	          std::nullopt);
}

TEST_F(TextureFileTest, RealTimeCompressionFormatsAndBlocks)
{
	// The headless backend samples every format; of the compressor's formats BC3 and BC1 can be made here.
	EXPECT_EQ(bestRealTimeCompressionFormat(pixel_format_target::texture_2d, texture_type::world_colour),
	          std::optional(pixel_format::RGBA_BC3_UNORM));
	// With the image at hand the choice also depends on its channels: three mean no alpha, so BC1
	// is enough where the texture type alone gives BC3. Interface images get no compressed format,
	// even with alpha.
	EXPECT_EQ(bestRealTimeCompressionFormatForImage(pixel_format_target::texture_2d, solidImage(4, 4, 3),
	                                                texture_type::world_colour),
	          std::optional(pixel_format::RGB_BC1_UNORM));
	EXPECT_EQ(bestRealTimeCompressionFormatForImage(pixel_format_target::texture_2d, solidImage(4, 4, 4),
	                                                texture_type::interface_image),
	          std::nullopt);

	// Neither side is a multiple of 4. The blocks cover 8 x 4 pixels, so BC1 needs 2 blocks of 8
	// bytes, 16 in all, while width and height still report 5 and 3.
	iV_Image rgb = solidImage(5, 3, 3);
	auto bc1 = compressImage(rgb, pixel_format::RGB_BC1_UNORM);
	ASSERT_NE(bc1, nullptr);
	EXPECT_EQ(bc1->width(), 5u);
	EXPECT_EQ(bc1->height(), 3u);
	EXPECT_EQ(bc1->data_size(), 16u);
	EXPECT_EQ(bc1->paddedWidth(), 8u);
	EXPECT_EQ(rgb.channels(), 3u); // the input is left as it was
	// Room for one decoded block, 16 pixels of 4 bytes. BC1 keeps its colours in 5 or 6 bits per
	// channel, so the fill colour comes back only approximately and is compared with a tolerance.
	uint8_t decoded[16 * 4];
	squish::Decompress(decoded, bc1->data(), squish::kDxt1);
	EXPECT_NEAR(decoded[0], 200, 4);
	EXPECT_EQ(decoded[3], 255);
	// Two different refusals: the first format is reported as unsupported by its number, the
	// second with a message that names etcpak.
	EXPECT_EQ(compressImage(rgb, pixel_format::RGBA_BPTC_UNORM), nullptr);
	EXPECT_TRUE(log.contains("Unsupported compressed image format: 11"));
	EXPECT_EQ(compressImage(rgb, pixel_format::RGBA8_ETC2_EAC), nullptr);
	EXPECT_TRUE(log.contains("etcpak"));

	// Each change of the flag is followed by a call that works the formats out anew. The second
	// pair restores the global state.
	textureCompressionEnabled = false;
	initBestRealTimeCompressionFormats();
	EXPECT_EQ(bestRealTimeCompressionFormat(pixel_format_target::texture_2d, texture_type::world_colour), std::nullopt);
	textureCompressionEnabled = true;
	initBestRealTimeCompressionFormats();
}

TEST_F(TextureFileTest, PngTexturesByKindAndBadFiles)
{
	writePng("world.png", 256, 64, 4);
	writePng("mask3.png", 8, 8, 3);
	writePng("mask4.png", 8, 8, 4);
	writePng("spec.png", 8, 8, 3);
	// The loader hands back a raw pointer that the caller owns, so results that may be non-null go
	// straight into a unique_ptr.
	std::unique_ptr<texture> world(context::get().loadTextureFromFile("world.png", texture_type::world_colour));
	ASSERT_NE(world, nullptr);
	EXPECT_EQ(world->get_dimensions(), (std::pair<size_t, size_t>(256, 64)));
	// The limits keep the aspect ratio: 256 x 64 has to shrink by 4 to fit a width of 64, which
	// gives 64 x 16 rather than 64 x 64.
	std::unique_ptr<texture> capped(
	    context::get().loadTextureFromFile("world.png", texture_type::world_colour, 64, 64));
	ASSERT_NE(capped, nullptr);
	EXPECT_EQ(capped->get_dimensions(), (std::pair<size_t, size_t>(64, 16)));
	EXPECT_NE(std::unique_ptr<texture>(context::get().loadTextureFromFile("mask4.png", texture_type::mask_from_alpha)),
	          nullptr);
	EXPECT_NE(std::unique_ptr<texture>(context::get().loadTextureFromFile("spec.png", texture_type::specular)),
	          nullptr);
	// A three-channel image has no alpha to take the mask from, so it is refused, while mask4.png
	// above loads.
	EXPECT_EQ(context::get().loadTextureFromFile("mask3.png", texture_type::mask_from_alpha), nullptr);
	EXPECT_TRUE(log.contains("(mask3.png): Alpha mask does not have 1 or 4 channels, as expected"));

	// A value of 0 stops the compression that world_colour would otherwise get, yet the texture is
	// still made.
	writeFile("texpages/compression_overrides.txt", "world.png=0\n");
	loadTextureCompressionOverrides();
	std::unique_ptr<texture> kept(context::get().loadTextureFromFile("world.png", texture_type::world_colour));
	EXPECT_NE(kept, nullptr);
	EXPECT_TRUE(log.contains("Texture compression override prevented compressing to RGBA_BC3_UNORM for file: "
	                         "world.png"));

	// The PNG signature is intact and what follows is not, so the failure comes from decoding
	// rather than from the signature.
	writeFile("broken.png", "\x89PNG\r\n\x1a\nnot really");
	EXPECT_EQ(context::get().loadTextureFromFile("broken.png", texture_type::world_colour), nullptr);
	EXPECT_EQ(context::get().loadTextureFromFile("missing.png", texture_type::world_colour, -1, -1, true), nullptr);
	EXPECT_EQ(context::get().loadTextureFromFile("notes.txt", texture_type::world_colour), nullptr);
	EXPECT_TRUE(log.contains("Unable to load image file: notes.txt"));
}

TEST_F(TextureFileTest, TextureArraysFillMissingLayersWithDefaults)
{
	writePng("g0.png", 16, 16, 4);
	writePng("g2.png", 16, 16, 4);
	writePng("small.png", 8, 8, 4);
	// Records the size and channel count of each request to the generator, so the checks can tell
	// how often it ran and for what.
	std::vector<std::tuple<int, int, int>> asked;
	auto generator = [&](int w, int h, int channels)
	{
		asked.emplace_back(w, h, channels);
		return std::make_unique<iV_Image>(
		    solidImage(static_cast<unsigned>(w), static_cast<unsigned>(h), static_cast<unsigned>(channels), 9));
	};
	int progress = 0;
	// The generator runs once, for the middle layer, and is asked for 16 x 16 with 4 channels as
	// in g0.png, not for the 32 x 32 limit. Progress is reported for all three layers, the missing
	// one included.
	std::unique_ptr<texture_array> array(context::get().loadTextureArrayFromFiles(
	    {"g0.png", "missing.png", "g2.png"}, texture_type::world_colour, 32, 32, generator, [&] { ++progress; }, "g"));
	ASSERT_NE(array, nullptr);
	EXPECT_EQ(progress, 3);
	ASSERT_EQ(asked.size(), 1u);
	EXPECT_EQ(asked[0], std::make_tuple(16, 16, 4));
	EXPECT_TRUE(log.contains("Using default texture generator for failed image: missing.png"));

	asked.clear();
	// The first two layers have no image, but the generator is asked just once, so one default
	// image serves both. Its four channels match g0.png, although that file comes last. A null
	// progress callback is accepted.
	array.reset(context::get().loadTextureArrayFromFiles({"missing.png", "", "g0.png"}, texture_type::world_colour, 16,
	                                                     16, generator, nullptr, "first missing"));
	EXPECT_NE(array, nullptr);
	ASSERT_EQ(asked.size(), 1u);
	EXPECT_EQ(asked[0], std::make_tuple(16, 16, 4));

	// With no file to take a size from, the array is built from defaults alone.
	array.reset(context::get().loadTextureArrayFromFiles({"", ""}, texture_type::specular, 4, 4, generator, nullptr,
	                                                     "defaults only"));
	EXPECT_NE(array, nullptr);

	// Both files load and neither exceeds the limit, so they keep 16 x 16 and 8 x 8. Layers must
	// share one size, and a layer that loads with another size fails the whole array instead of
	// being replaced by a default.
	EXPECT_EQ(context::get().loadTextureArrayFromFiles({"g0.png", "small.png"}, texture_type::world_colour, 32, 32,
	                                                   generator, nullptr, "mismatch"),
	          nullptr);
	EXPECT_TRUE(log.contains("does not match the first image dimensions"));
	// Without a generator a single missing layer fails the whole array.
	EXPECT_EQ(context::get().loadTextureArrayFromFiles({"g0.png", "missing.png"}, texture_type::world_colour, 32, 32,
	                                                   nullptr, nullptr, "no generator"),
	          nullptr);
	EXPECT_TRUE(log.contains("no default texture generator provided"));
	// The same valid file is repeated, so the number of layers is the one thing left to refuse.
	std::vector<std::string> tooMany(2049, "g0.png");
	EXPECT_EQ(context::get().loadTextureArrayFromFiles(tooMany, texture_type::world_colour, 32, 32, generator, nullptr,
	                                                   "too many"),
	          nullptr);
	EXPECT_TRUE(log.contains("Too many layers"));
}
