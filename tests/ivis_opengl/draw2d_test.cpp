// The screen matrix, the 2D primitives and sprite-sheet images drawn on a real OpenGL window (under the virtual
// X server) and read back: a bordered box, fills with corners in any order, opaque fills, lines, images drawn
// at once, batched and tiled.
#include "tests/ivis_opengl/frame_readback.h"
#include "tests/ivis_opengl/gfx_fixture.h"

#include "lib/ivis_opengl/batchedrects.h"
#include "lib/ivis_opengl/gfxdrawable.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/ivis_opengl/radartexture.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/ivis_opengl/tex.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/sdl/gfx_backend.h"
#include "lib/sdl/gfx_glue.h"
#include "tests/framework/log_capture.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <physfs.h>

#include <png.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace
{

// Builds a window, a GL context and a throwaway write directory for each test, leaves a frame
// open, and compares chosen pixels of the finished frame with expected colours. Test bodies draw
// into that open frame, and readBack ends it and returns it as an image, so everything to be
// checked must be drawn before that call. The samples then go through expectColour, which allows a
// small tolerance. Coordinates count from the top left and are chosen for a 160 x 120 window.
// ScreenMatrix stands apart: it needs no window, because it checks only the matrix computed from
// the render size.
class Draw2DTest : public testing::Test
{
protected:
	SDL_Window *window = nullptr;
	// Held as a member so that it still exists when TearDown shuts down the context that was
	// initialised from it.
	std::unique_ptr<SDL_gfx_api_Impl_Factory> factory;
	// The drawable size in pixels as the context reports it, which can differ from the window size
	// asked for.
	int width = 0, height = 0;
	// Stays empty until the temporary directory exists; TearDown relies on that to know whether
	// there is anything to delete.
	std::filesystem::path writeDir;

	// A failed ASSERT or the skip leaves SetUp early and the test body does not run, but TearDown
	// still does. Each step therefore has to leave a state that TearDown can recognise.
	void SetUp() override
	{
		if (!getenv("DISPLAY"))
			GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
		ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
		// GL attributes apply to windows created afterwards, so this must come before
		// SDL_CreateWindow.
		vxSDLPreWindowCreate_InitOpenGLAttributes(false, true);
		window = SDL_CreateWindow("vexmoor 2D test", 160, 120, SDL_WINDOW_OPENGL);
		ASSERT_NE(window, nullptr) << SDL_GetError();
		ASSERT_NE(PHYSFS_init(nullptr), 0);
		std::string pattern = (std::filesystem::temp_directory_path() / "vx2dXXXXXX").string();
		// mkdtemp replaces the trailing XXXXXX inside the string itself, so pattern has to be
		// writable and holds the real directory name afterwards.
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		writeDir = pattern;
		ASSERT_NE(PHYSFS_setWriteDir(writeDir.c_str()), 0);
		// The last argument 0 puts the write directory at the front of the search path, while the
		// base data below is appended with 1. A file written by a test is therefore found before a
		// base file of the same name.
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
		ASSERT_NE(PHYSFS_mount(VX_TEST_DATA_DIR "/base", nullptr, 1), 0);
		factory = std::make_unique<SDL_gfx_api_Impl_Factory>(window, SDL_gfx_api_Impl_Factory::Configuration{});
		gfx_api::context::shutdownContext();
		ASSERT_TRUE(gfx_api::context::initialize(*factory, 0, gfx_api::context::swap_interval_mode::sync_off,
		                                         std::nullopt, 0, gfx_api::backend_type::backend_gl));
		// The shaders and the screen matrix depend on the render size, so it is taken from the
		// live context before any drawing.
		const auto size = gfx_api::context::get().getDrawableDimensions();
		width = static_cast<int>(size.first);
		height = static_cast<int>(size.second);
		pie_SetRenderWidth(static_cast<unsigned>(width));
		pie_SetRenderHeight(static_cast<unsigned>(height));
		ASSERT_TRUE(pie_LoadShaders(0, false));
		pal_Init();
		if (pie_FrameOpen()) // a frame counts as open from process start
			gfx_api::context::get().beginRenderPass();
		else
			pie_ScreenFrameRenderBegin();
	}

	// Runs after a skipped or partly failed SetUp too, hence the checks for a null window, an
	// uninitialised PhysFS and an empty path. Images, textures and the rectangle buffer are
	// released while the context still exists.
	void TearDown() override
	{
		iV_ImageFileShutdown();
		pie_TexShutDown();
		if (gfx_api::context::isInitialized())
			pie_ReleaseRectBuffer();
		gfx_api::context::shutdownContext();
		if (window)
			SDL_DestroyWindow(window);
		if (PHYSFS_isInit())
			PHYSFS_deinit();
		// remove_all deletes a symbolic link itself and does not follow it, so the installed font
		// linked by the text test is left alone.
		if (!writeDir.empty())
			std::filesystem::remove_all(writeDir);
	}

	// Writes a PNG of one colour at a path relative to the write directory. A failed ASSERT here
	// returns only from this helper, so the calling test carries on.
	void writeSolidImage(const std::string &path, unsigned w, unsigned h, PIELIGHT colour)
	{
		std::filesystem::create_directories((writeDir / path).parent_path());
		iV_Image image;
		ASSERT_TRUE(image.allocate(w, h, 4, false));
		// Copies the four bytes of the colour as they lie in memory, so PIELIGHT must be laid out
		// as R, G, B, A to match the 4-channel image.
		for (size_t p = 0; p < size_t{w} * h; ++p)
			memcpy(image.bmp_w() + p * 4, &colour, 4);
		ASSERT_EQ(internal_saveImage_PNG(path.c_str(), image, PNG_COLOR_TYPE_RGBA, false), "");
	}

	// The frame read back through the screen services (the frame ends here).
	std::unique_ptr<iV_Image> readBack()
	{
		FrameReadBack shot = readBackFrame("test", [] { pie_ScreenFrameRenderEnd(); });
		// Two console lines are expected for one screenshot, and the last must name the saved
		// file.
		EXPECT_EQ(shot.consoleLines.size(), 2u);
		if (!shot.consoleLines.empty())
		{
			EXPECT_EQ(shot.consoleLines.back(), "Screenshot " + shot.name + " saved!");
		}
		// The image is a member of a local struct, so it is not moved out implicitly; without
		// std::move the unique_ptr would not compile as a return value.
		return std::move(shot.image);
	}
};

// Allows 3 steps per channel for rounding in blending. The bytes are promoted to int before
// subtracting, so 0 - 2 gives -2 and does not wrap.
bool closeTo(const uint8_t *p, uint8_t r, uint8_t g, uint8_t b)
{
	return std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - b) <= 3;
}

// Lines on integer coordinates lie on pixel borders: the driver may light the pixel on either side.
void expectColour(const iV_Image &shot, int x, int y, uint8_t r, uint8_t g, uint8_t b, bool onBorder, const char *what)
{
	bool found = closeTo(pixelAt(shot, x, y), r, g, b);
	// The neighbours to the left and above also count: an edge at x = 20 passes if pixel 19 or
	// pixel 20 is lit. pixelAt does no bounds check, so x and y must be at least 1 here.
	if (onBorder)
		found = found || closeTo(pixelAt(shot, x - 1, y), r, g, b) || closeTo(pixelAt(shot, x, y - 1), r, g, b);
	const uint8_t *p = pixelAt(shot, x, y);
	EXPECT_TRUE(found) << what << " at " << x << "," << y << ": " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
}

struct PixelSample
{
	const char *what;
	int x, y;
	uint8_t r, g, b;
};

// N is deduced from the array, so a sample can be added without changing a count. These samples
// are strict: they must lie inside a shape, not on its border.
template <size_t N> void expectSamples(const iV_Image &shot, const PixelSample (&samples)[N])
{
	for (const PixelSample &s : samples)
		expectColour(shot, s.x, s.y, s.r, s.g, s.b, false, s.what);
}

} // namespace

TEST(ScreenMatrix, MapsPixelsToClipSpace)
{
	pie_SetRenderWidth(1920);
	pie_SetRenderHeight(1080);
	const glm::mat4 m = pie_ScreenOrthoMatrix();
	// glm stores columns first, so each inner group is a column and the last one is the
	// translation. Pixel x = 1920 gives 1920/960 - 1 = 1, and y = 1080 gives -1080/540 + 1 = -1,
	// so y points down on screen.
	const float expected[4][4] = {{1.f / 960.f, 0, 0, 0}, {0, -1.f / 540.f, 0, 0}, {0, 0, -1, 0}, {-1, 1, 0, 1}};
	for (int c = 0; c < 4; ++c)
		for (int r = 0; r < 4; ++r)
			EXPECT_FLOAT_EQ(m[c][r], expected[c][r]) << "column " << c << " row " << r;
	const glm::vec4 bottomRight = m * glm::vec4(1920.f, 1080.f, 0.f, 1.f);
	EXPECT_FLOAT_EQ(bottomRight.x, 1.f);
	EXPECT_FLOAT_EQ(bottomRight.y, -1.f);
}

TEST_F(Draw2DTest, BorderedBoxFillsAndOutlines)
{
	pie_FillBoxOpaque(0, 0, width, height, pal_RGBA(0, 0, 64, 255));
	// A border of 3 leaves a two-pixel frame of background between the outline and the fill.
	pie_DrawBorderedBox(20, 20, 80, 70, 3, pal_RGBA(255, 255, 255, 255), pal_RGBA(255, 0, 0, 255), pal_RGBA(0, 200, 0, 0));
	// Corners in either order fill the same rectangle; alpha blends.
	pie_FillRectColour(130.f, 100.f, 100.f, 80.f, pal_RGBA(255, 255, 0, 128));
	pie_Line(100, 10, 150, 10, pal_RGBA(255, 0, 255, 255));
	pie_DrawQuadColours({{150, 115, 140, 105, pal_RGBA(0, 255, 255, 255)}});
	auto shot = readBack();
	ASSERT_NE(shot, nullptr);
	// The samples reach x = 145 and are read without a bounds check, so a narrower frame has to
	// stop the test here.
	ASSERT_GE(shot->width(), 160u);

	// With border 3 the fill runs from 20 + 3 = 23 to 80 - 3 = 77 in x, so 76 is its last column
	// and 21 still shows background. The blended sample is yellow at 128/255 over blue 64: red and
	// green 255 x 0.502 = 128, blue 64 x 0.498 = 32.
	const struct
	{
		const char *what;
		int x, y;
		uint8_t r, g, b;
		bool onBorder;
	} samples[] = {
	    {"background", 5, 5, 0, 0, 64, false},
	    {"fill with alpha 0 still overwrites", 50, 45, 0, 200, 0, false},
	    {"fill starts inside the border", 23, 23, 0, 200, 0, false},
	    {"fill ends inside the border", 76, 66, 0, 200, 0, false},
	    {"frame between outline and fill", 21, 45, 0, 0, 64, false},
	    {"frame below the fill", 50, 68, 0, 0, 64, false},
	    {"left edge in the first colour", 20, 45, 255, 255, 255, true},
	    {"top edge in the first colour", 50, 20, 255, 255, 255, true},
	    {"right edge in the second colour", 80, 45, 255, 0, 0, true},
	    {"bottom edge in the second colour", 50, 70, 255, 0, 0, true},
	    {"blended fill, corners swapped", 115, 90, 128, 128, 32, false},
	    {"outside the blended fill", 115, 75, 0, 0, 64, false},
	    {"line", 125, 10, 255, 0, 255, true},
	    {"quad with swapped corners", 145, 110, 0, 255, 255, false},
	};
	for (const auto &s : samples)
		expectColour(*shot, s.x, s.y, s.r, s.g, s.b, s.onBorder, s.what);
}

TEST_F(Draw2DTest, SpriteSheetImagesAtOnceBatchedAndTiled)
{
	writeSolidImage("sheet/red.png", 8, 6, pal_RGBA(255, 0, 0, 255));
	writeSolidImage("sheet/green.png", 5, 4, pal_RGBA(0, 255, 0, 255));
	writeSolidImage("sheet/tile.png", 10, 3, pal_RGBA(0, 0, 255, 255));
	// Each line gives the x offset, the y offset and the file name; the files are found in the
	// directory named after the sheet. Line order sets the image number: red 0, green 1, tile 2.
	std::ofstream(writeDir / "sheet.img") << "2,1,red.png\n0,0,green.png\n0,0,tile.png\n";
	IMAGEFILE *sheet = iV_LoadImageFile("sheet.img");
	ASSERT_NE(sheet, nullptr);

	pie_FillBoxOpaque(0, 0, width, height, pal_RGBA(0, 0, 0, 255));
	const glm::mat4 screen = pie_ScreenOrthoMatrix();
	// The red image is drawn moved by its offset (2, 1): it covers x 12..19, y 11..16.
	iV_DrawAtlasImage(sheet, 0, 10, 10, screen);
	// A deferring batch draws nothing until forced.
	BatchedImageDrawRequests deferred(true);
	iV_DrawAtlasImage(sheet, 1, 40, 10, screen, &deferred);
	// An unforced draw returns false while the request stays queued; the forced one further down
	// returns true, even when the queue is already empty.
	EXPECT_FALSE(deferred.draw(false));
	EXPECT_EQ(deferred.size(), 1u);
	// Stretched and half transparent.
	iV_DrawAtlasImageScaled(sheet, 1, 60.f, 10.f, pal_RGBA(255, 255, 255, 128), glm::vec2(20.f, 8.f), screen);
	// 25 pixels of a 10-pixel tile: two whole tiles and a piece of 5.
	iV_DrawImageTiledX(sheet, 2, 10, 40, 25, screen);
	EXPECT_TRUE(deferred.draw(true));
	EXPECT_EQ(deferred.size(), 0u);
	EXPECT_TRUE(deferred.draw(true));

	// Capturing starts here so that only the two bad calls below can supply the expected messages.
	LogCapture log;
	iV_DrawAtlasImage(sheet, 7, 0, 0, screen);
	EXPECT_TRUE(log.contains("Out of range 1: 7/3"));
	iV_DrawAtlasImage(nullptr, 0, 0, 0, screen);
	EXPECT_TRUE(log.contains("Null imageFile (id: 0)"));

	auto shot = readBack();
	ASSERT_NE(shot, nullptr);
	// Tiling starts at x = 10 and is 25 wide, so 34 is the last blue column. The stretched image
	// covers x 60..79, and green at alpha 128 over black gives 128.
	const PixelSample samples[] = {
	    {"image at its offset", 12, 11, 255, 0, 0},
	    {"image's last pixel", 19, 16, 255, 0, 0},
	    {"left of the offset", 11, 11, 0, 0, 0},
	    {"below the image", 15, 17, 0, 0, 0},
	    {"batched image after the forced draw", 42, 12, 0, 255, 0},
	    {"stretched image, blended", 70, 13, 0, 128, 0},
	    {"beyond the stretched size", 81, 12, 0, 0, 0},
	    {"first tile", 10, 41, 0, 0, 255},
	    {"last piece", 34, 41, 0, 0, 255},
	    {"after the tiled width", 36, 41, 0, 0, 0},
	};
	expectSamples(*shot, samples);
	iV_FreeImageFile(sheet);
}

TEST_F(Draw2DTest, TextLinesInLatinArabicAndJapanese)
{
	// PhysFS ignores symbolic links by default, and the CJK font below is reached through one.
	PHYSFS_permitSymbolicLinks(1);
	ASSERT_NE(PHYSFS_mount("/usr/share/fonts/truetype/dejavu", "fonts", 1), 0);
	// DejaVu is mounted at "fonts" and the write directory has its own "fonts" folder; PhysFS
	// shows both as one directory, so the text code finds all faces under the same path.
	std::filesystem::create_directories(writeDir / "fonts");
	std::filesystem::create_symlink("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
	                                writeDir / "fonts" / "NotoSansCJK-VF.otf.ttc");
	ASSERT_TRUE(iV_TextInit(100, 100));
	pie_FillBoxOpaque(0, 0, width, height, pal_RGBA(0, 0, 0, 255));
	const struct
	{
		const char *what;
		const char *text;
		int y; // baseline
	} lines[] = {{"Latin", "Vexmoor text", 25}, {"Arabic", "مرحبا بالعالم", 60}, {"Japanese", "日本語のテキスト", 95}};
	// The texts outlive the loop because their measurements are compared with the pixels after the
	// frame is read back.
	std::vector<VxText> texts;
	for (const auto &line : lines)
	{
		texts.emplace_back(VxString::fromUtf8(line.text), font_regular);
		ASSERT_TRUE(texts.back().hasTexture()) << line.what;
		texts.back().render(10.f, static_cast<float>(line.y), pal_RGBA(255, 255, 255, 255));
	}
	auto shot = readBack();
	ASSERT_NE(shot, nullptr);
	for (size_t i = 0; i < texts.size(); ++i)
	{
		// The lit pixels of the line span its measured width, from the pen position on.
		const int top = lines[i].y + texts[i].aboveBase(), bottom = lines[i].y + texts[i].belowBase();
		// Start values that any lit pixel replaces. If nothing is lit, lit stays 0 and the first
		// check below fails.
		int first = width, last = -1, lit = 0;
		// Two spare rows catch glyph edges. Only the top is clamped, so a baseline plus its
		// descent and 2 must stay below the frame height.
		for (int y = std::max(0, top - 2); y <= bottom + 2; ++y)
			for (int x = 0; x < width; ++x)
				if (pixelAt(*shot, x, y)[1] > 128)
				{
					first = std::min(first, x);
					last = std::max(last, x);
					++lit;
				}
		const int measured = texts[i].width();
		EXPECT_GT(lit, 40) << lines[i].what;
		EXPECT_NEAR(first, 10, 3) << lines[i].what;
		// Allows 4 pixels because side bearings and faint antialiased edges, which the threshold
		// of 128 drops, make the lit span differ from the advance width.
		EXPECT_NEAR(last - first + 1, measured, 4) << lines[i].what << ": measured " << measured;
		EXPECT_GT(measured, 40) << lines[i].what;
	}
	// Nothing is drawn between the lines.
	for (int x = 0; x < width; ++x)
		EXPECT_LT(pixelAt(*shot, x, 42)[1], 60) << x;
	iV_TextShutdown();
}

TEST_F(Draw2DTest, BatchedRectanglesInstancedAndOneByOne)
{
	LogCapture log;
	pie_FillBoxOpaque(0, 0, width, height, pal_RGBA(0, 0, 0, 255));
	const glm::mat4 screen = pie_ScreenOrthoMatrix();
	BatchedMultiRectRenderer batch;
	ASSERT_TRUE(batch.initialize());
	EXPECT_TRUE(batch.instanced()) << "llvmpipe draws instanced";
	EXPECT_EQ(batch.bufferCount(), 3u);
	batch.resizeRectGroups(3);
	batch.addRect({30, 40, 10, 20, pal_RGBA(255, 0, 0, 255)}, 0); // corners in any order
	batch.addRectF({50.f, 20.f, 70.f, 40.f, pal_RGBA(0, 255, 0, 255)}, 2);
	batch.drawRects(1, screen); // empty group: uploads everything once, draws nothing
	// The first upload lands in buffer 1, not 0, which is why the sequence checked below goes on
	// with 2.
	EXPECT_EQ(batch.currentBuffer(), 1u);
	batch.drawRects(0, screen);
	batch.drawRects(2, screen);
	EXPECT_EQ(batch.currentBuffer(), 1u) << "one upload per clear cycle";
	// Group 0 has already been uploaded in this cycle, so this rectangle is only reported in the
	// log and must not show in the frame.
	batch.addRect({100, 20, 120, 40, pal_RGBA(0, 0, 255, 255)}, 0);
	batch.drawRects(std::nullopt, screen);
	EXPECT_TRUE(log.contains("Rects were added after instance data was uploaded"));
	// The buffers are used in turn: 2, 0, 1.
	for (uint64_t expected : {2u, 0u, 1u})
	{
		// clear starts a new upload cycle and keeps the groups, so group 1 can be filled again
		// without another resize.
		batch.clear();
		// Black on a black background: it forces an upload without changing the picture.
		batch.addRect({0, 100, 1, 101, pal_RGBA(0, 0, 0, 255)}, 1);
		batch.drawRects(1, screen);
		EXPECT_EQ(batch.currentBuffer(), expected);
	}
	// Never initialised: every rectangle is drawn on its own.
	BatchedMultiRectRenderer fallback;
	fallback.resizeRectGroups(2);
	fallback.addRect({130, 60, 150, 80, pal_RGBA(255, 255, 0, 255)}, 1);
	fallback.drawRects(std::nullopt, screen);
	fallback.drawRects(5, screen); // no such group: nothing
	// Safe for the picture, since the rectangles were already drawn into the frame; only the
	// buffers go.
	batch.reset();
	EXPECT_EQ(batch.bufferCount(), 0u);

	auto shot = readBack();
	ASSERT_NE(shot, nullptr);
	// The rectangle given as 30,40 to 10,20 covers x 10..29 and y 20..39, so 29,39 is its last
	// pixel and x = 31 is background.
	const PixelSample samples[] = {
	    {"group 0", 15, 25, 255, 0, 0},
	    {"group 0, last pixel", 29, 39, 255, 0, 0},
	    {"right of group 0", 31, 25, 0, 0, 0},
	    {"group 2", 60, 30, 0, 255, 0},
	    {"added after the draw: not drawn", 110, 30, 0, 0, 0},
	    {"one by one", 140, 70, 255, 255, 0},
	};
	expectSamples(*shot, samples);
}

TEST_F(Draw2DTest, BackdropMapPreviewAndRadar)
{
	ASSERT_TRUE(screen_Startup());
	// A 50 x 20 map in the preview's top-left corner: orange left half, purple right half; blue never shows.
	iV_Image preview;
	ASSERT_TRUE(preview.allocate(512, 512, 4, false));
	for (unsigned y = 0; y < 512; ++y)
		for (unsigned x = 0; x < 512; ++x)
		{
			// Blue marks everything outside the map, so a wrong crop or texture coordinate shows
			// up as blue in the samples.
			const PIELIGHT c = x >= 50 || y >= 20 ? pal_RGBA(0, 0, 255, 255)
			                   : x < 25           ? pal_RGBA(255, 128, 0, 255)
			                                      : pal_RGBA(128, 0, 128, 255);
			memcpy(preview.bmp_w() + (size_t{y} * 512 + x) * 4, &c, 4);
		}
	ScreenStartPosition starts[SCREEN_PREVIEW_SLOTS];
	for (auto &start : starts)
		start = {SCREEN_NO_START_POSITION, 0};
	screen_SetMapPreviewPlayers(50, 20, starts);
	screen_ClearMapPreviewPlayers();
	// The image is moved away, so preview must not be used after this line.
	screen_SetMapPreviewTexture(std::move(preview));
	// On a 160 x 120 interface the map is scaled by 3 and centred: x 5..155, y 30..90.
	pie_ScreenFrameRenderEnd();
	EXPECT_TRUE(screen_EnableBackdrop());
	pie_ScreenFrameRenderBegin(); // the backdrop is the first thing of the frame

	pie_InitRadarTextures();
	pie_SetRadarRect(4, 4, 100.f, 95.f, 40.f, 20.f);
	// The first image starts as all zeros and gets G, B and A set to 255, which is cyan; the
	// second starts as all 255 and loses G, which is magenta.
	iV_Image cyan = solidImage(4, 4, 4, 0), magenta = solidImage(4, 4, 4, 255);
	for (size_t p = 0; p < 16; ++p)
	{
		cyan.bmp_w()[p * 4 + 1] = cyan.bmp_w()[p * 4 + 2] = cyan.bmp_w()[p * 4 + 3] = 255;
		magenta.bmp_w()[p * 4 + 1] = 0;
	}
	pie_UploadRadarImage(cyan);
	pie_UploadRadarImage(magenta); // the latest image is the one drawn
	pie_DrawRadarTexture(pie_ScreenOrthoMatrix());
	// The backdrop was drawn when the frame began, so switching it off now does not remove it from
	// the picture being read back.
	screen_DisableBackdrop();

	auto shot = readBack();
	ASSERT_NE(shot, nullptr);
	// At scale 3 the 50 x 20 map is 150 x 60, leaving margins of (160 - 150)/2 = 5 and (120 -
	// 60)/2 = 30; the colours change at x = 5 + 75 = 80. The radar covers x 100..139 and y
	// 95..114.
	const PixelSample samples[] = {
	    {"map, left half", 40, 60, 255, 128, 0},   {"map, right half", 120, 60, 128, 0, 128},
	    {"map's first pixel", 5, 30, 255, 128, 0}, {"above the map", 80, 20, 0, 0, 0},
	    {"left of the map", 2, 60, 0, 0, 0},       {"radar, latest image", 120, 105, 255, 0, 255},
	    {"below the radar", 120, 117, 0, 0, 0},
	};
	expectSamples(*shot, samples);
	pie_ShutdownRadarTextures();
	screen_Shutdown();
}

TEST_F(Draw2DTest, TheScreenDumpHoldsAWholeFrameAndDrawsItBackUpright)
{
	ASSERT_TRUE(screen_Startup());
	// Asked for after the frame began: this frame is not the one captured.
	screenWantsDumpRequest();
	EXPECT_TRUE(screenHasDumpRequest());
	// A request is taken up when a frame begins, so in the current frame it is pending but not
	// active.
	EXPECT_FALSE(screenDumpFrame());
	pie_ScreenFrameRenderEnd();
	EXPECT_FALSE(screenHasScreenDump());
	pie_ScreenFrameRenderBegin();
	EXPECT_TRUE(screenDumpFrame());
	// The captured frame: orange above, purple below, a green square at the top left.
	pie_FillBoxOpaque(0, 0, width, height / 2, pal_RGBA(255, 128, 0, 255));
	pie_FillBoxOpaque(0, height / 2, width, height, pal_RGBA(128, 0, 128, 255));
	// One corner differs from the rest, so an image drawn back flipped in either direction fails
	// the samples.
	pie_FillBoxOpaque(0, 0, 20, 20, pal_RGBA(0, 255, 0, 255));
	pie_ScreenFrameRenderEnd();
	// Finishing the captured frame uses up the request and leaves the image held in its place.
	EXPECT_FALSE(screenHasDumpRequest());
	ASSERT_TRUE(screenHasScreenDump());
	screenWantsDumpRequest(); // a capture is held: asking again changes nothing
	EXPECT_FALSE(screenHasDumpRequest());

	pie_ScreenFrameRenderBegin();
	EXPECT_FALSE(screenDumpFrame());
	// Blue covers the whole frame first, so the samples pass only if the held image is really
	// drawn over it.
	pie_FillBoxOpaque(0, 0, width, height, pal_RGBA(0, 0, 255, 255));
	screenDrawScreenDump();
	auto shot = readBack();
	ASSERT_NE(shot, nullptr);
	const PixelSample samples[] = {
	    {"green corner", 5, 5, 0, 255, 0},
	    {"upper half", 80, 30, 255, 128, 0},
	    {"lower half", 80, 100, 128, 0, 128},
	    {"lower right corner", width - 2, height - 2, 128, 0, 128},
	};
	expectSamples(*shot, samples);

	// Drops the held image as well as a pending request, as the next check shows.
	screenClearDumpRequest();
	EXPECT_FALSE(screenHasScreenDump());
	screen_Shutdown();
}
