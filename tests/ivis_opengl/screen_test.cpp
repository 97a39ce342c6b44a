// Screen services, drawables and GPU timing on the headless backend: backdrop layout, map-preview labels,
// screenshot names, the backdrop switch, GFX texture rules and buffer sizes, perf brackets and the CSV file.
#include "tests/ivis_opengl/gfx_fixture.h"

#include "lib/ivis_opengl/gfxdrawable.h"
#include "lib/ivis_opengl/gputiming.h"
#include "lib/ivis_opengl/radartexture.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/sdl/vxwindow.h"
#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// Backdrops, previews, screenshots, textured drawables, radar textures and performance logging are
// run without a window or a real picture on screen. These two numbers play the interface size: the
// hooks installed in SetUp read and write them, so a test resizes the interface by assigning to
// them. They keep their values from one test to the next, so a test whose result depends on the
// size sets both first. Files go to a temporary folder of each test's own, and many checks read
// the captured log.
unsigned testInterfaceWidth = 640, testInterfaceHeight = 480;

// Gives each test a headless context, a fresh PhysicsFS folder and the size hooks, and takes them
// down again so that the next test can set up its own.
class ScreenServicesTest : public testing::Test
{
protected:
	FakeFactory factory;
	LogCapture log;
	std::filesystem::path writeDir;

	void SetUp() override
	{
		// A context that an earlier test left behind is dropped first, so that initialize starts
		// from nothing.
		gfx_api::context::shutdownContext();
		ASSERT_TRUE(gfx_api::context::initialize(factory, 0, gfx_api::context::swap_interval_mode::sync_on,
		                                         std::nullopt, 0, gfx_api::backend_type::backend_headless));
		ASSERT_NE(PHYSFS_init(nullptr), 0);
		std::string pattern = (std::filesystem::temp_directory_path() / "vxscrXXXXXX").string();
		// mkdtemp replaces the six X characters in place, so pattern holds the real folder name
		// only after this call.
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		writeDir = pattern;
		ASSERT_NE(PHYSFS_setWriteDir(writeDir.c_str()), 0);
		// PhysicsFS keeps writing and reading apart: the write folder must also be mounted before
		// files in it can be found.
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
		ScreenPlatformHooks hooks;
		hooks.interfaceWidth = [] { return testInterfaceWidth; };
		hooks.interfaceHeight = [] { return testInterfaceHeight; };
		hooks.setInterfaceSize = [](unsigned w, unsigned h)
		{
			testInterfaceWidth = w;
			testInterfaceHeight = h;
		};
		screen_SetPlatformHooks(hooks);
	}

	void TearDown() override
	{
		screen_SetPlatformHooks({});
		gfx_api::context::shutdownContext();
		// PhysicsFS lets go of the folder before it is deleted from disk.
		PHYSFS_deinit();
		std::filesystem::remove_all(writeDir);
	}

	// Creates a file, with its parent folders, that only has to exist. Its single letter is no
	// valid image, so it serves tests of names and layout, not of pixels.
	void touch(const std::string &path)
	{
		std::filesystem::create_directories((writeDir / path).parent_path());
		std::ofstream(writeDir / path) << "x";
	}
};
} // namespace

// The two sides are raised independently: 320 by 600 becomes 640 by 600, the height being large
// enough already.
TEST_F(ScreenServicesTest, StartupRaisesTheInterfaceToAtLeast640By480)
{
	testInterfaceWidth = 320;
	testInterfaceHeight = 600;
	EXPECT_TRUE(screen_Startup());
	EXPECT_EQ(testInterfaceWidth, 640u);
	EXPECT_EQ(testInterfaceHeight, 600u);
}

TEST_F(ScreenServicesTest, BackdropCoversTheInterfaceAsFourByThree)
{
	ASSERT_TRUE(screen_Startup());
	touch("bd/backdrop01.png");
	// The 4:3 picture must cover the whole interface, and what sticks out is split evenly. At
	// 1920x1080 it is 1440 high, 360 too many, so it runs from -180 to 1260. At 1024x1280 it is
	// about 1706.7 wide, 682.7 too many, so it starts at -341 and ends at 1024 + 341 = 1365.
	const struct
	{
		unsigned w, h;
		float left, top, right, bottom;
	} cases[] = {
	    {1920, 1080, 0, -180, 1920, 1260}, // wider: cut top and bottom
	    {1024, 1280, -341, 0, 1365, 1280}, // narrower: cut the sides
	    {640, 480, 0, 0, 640, 480},
	};
	for (const auto &c : cases)
	{
		testInterfaceWidth = c.w;
		testInterfaceHeight = c.h;
		screen_SetRandomBackdrop("bd/", "backdrop");
		const ScreenBackdropQuad q = screen_BackdropQuad();
		EXPECT_FLOAT_EQ(q.left, c.left) << c.w << "x" << c.h;
		EXPECT_FLOAT_EQ(q.top, c.top) << c.w << "x" << c.h;
		EXPECT_FLOAT_EQ(q.right, c.right) << c.w << "x" << c.h;
		EXPECT_FLOAT_EQ(q.bottom, c.bottom) << c.w << "x" << c.h;
		EXPECT_FLOAT_EQ(q.u1, 1.f);
	}
}

TEST_F(ScreenServicesTest, AWindowSizeChangeRefitsTheBackdrop)
{
	ASSERT_TRUE(screen_Startup());
	touch("bd/backdrop01.png");
	testInterfaceWidth = 640;
	testInterfaceHeight = 480;
	screen_SetRandomBackdrop("bd/", "backdrop");
	testInterfaceWidth = 1920;
	testInterfaceHeight = 1080;
	// The new interface size is in place before the change is noted and applied. The backdrop is
	// not chosen again, so the new quad can only come from applying the size change.
	vxNoteDeferredSizeChange(640, 480, 1920, 1080);
	vxApplyDeferredSizeChange();
	const ScreenBackdropQuad q = screen_BackdropQuad();
	EXPECT_FLOAT_EQ(q.left, 0.f);
	EXPECT_FLOAT_EQ(q.top, -180.f);
	EXPECT_FLOAT_EQ(q.right, 1920.f);
	EXPECT_FLOAT_EQ(q.bottom, 1260.f);
}

// The largest whole scale that fits is 11, since 720 / 64 = 11.25. The preview is then 64 * 11 =
// 704 pixels square, with margins of (1280 - 704) / 2 = 288 at the sides and (720 - 704) / 2 = 8
// above and below.
TEST_F(ScreenServicesTest, MapPreviewIsScaledByWholeStepsAndCentred)
{
	ASSERT_TRUE(screen_Startup());
	testInterfaceWidth = 1280;
	testInterfaceHeight = 720;
	ScreenStartPosition starts[SCREEN_PREVIEW_SLOTS];
	// Slots without a player must carry the marker value, as a zeroed entry would read as a start
	// at tile 0, 0.
	for (auto &s : starts)
		s = {SCREEN_NO_START_POSITION, 0};
	starts[0] = {10, 20};
	screen_SetMapPreviewPlayers(64, 64, starts);
	screen_SetMapPreviewTexture(solidImage(512, 512, 4));
	const ScreenBackdropQuad q = screen_BackdropQuad();
	EXPECT_FLOAT_EQ(q.left, 288);
	EXPECT_FLOAT_EQ(q.right, 992);
	EXPECT_FLOAT_EQ(q.top, 8);
	EXPECT_FLOAT_EQ(q.bottom, 712);
	// The map fills only the 64x64 corner of the 512x512 texture, so the coordinates end at 64 /
	// 512 = 0.125.
	EXPECT_FLOAT_EQ(q.u1, 0.125f);
	EXPECT_FLOAT_EQ(q.v1, 0.125f);
	// A label sits at its tile times the scale plus the margin: 10 * 11 + 288 = 398 and 20 * 11 +
	// 8 = 228.
	EXPECT_EQ(screen_PreviewLabelPosition(starts[0]), std::make_pair(398, 228));
	screen_ClearMapPreviewPlayers();
	// No match: the data is broken, said loudly, and the game ends.
	const std::string style = GTEST_FLAG_GET(death_test_style);
	// The threadsafe style starts the test program anew for the dying statement instead of only
	// forking. The flag is global, so the former style is put back afterwards.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The expected text is matched against the child's standard error, hence the stderr callback
	// registered inside the statement.
	EXPECT_DEATH(
	    {
		    debug_register_callback(debug_callback_stderr, nullptr, nullptr, nullptr);
		    screen_SetRandomBackdrop("bd/", "none");
	    },
	             "Missing files: \"bd/none\\*\" - data files / folders may be corrupt\\.");
	GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(ScreenServicesTest, BackdropSwitchReportsTheFormerState)
{
	screen_DisableBackdrop();
	// True means that the call switched the backdrop on, false that it was on already. Switching
	// it off first makes the starting state known.
	EXPECT_TRUE(screen_EnableBackdrop());
	EXPECT_FALSE(screen_EnableBackdrop());
	EXPECT_TRUE(screen_IsBackdropEnabled());
	screen_DisableBackdrop();
	EXPECT_FALSE(screen_IsBackdropEnabled());
	pie_ChooseBackdrop(2); // not a family: nothing happens
	pie_ChooseBackdrop(-1);
	EXPECT_FALSE(log.contains("Missing files"));
}

TEST_F(ScreenServicesTest, ScreenshotNamesGetACounterWhileTheFileExists)
{
	screen_RequestScreenshot("shots/", "main");
	const std::string first = screen_PendingScreenshot();
	ASSERT_EQ(first.rfind("shots/vexmoor-", 0), 0u) << first;
	EXPECT_EQ(first.substr(first.size() - 9), "-main.png");
	// The date and time digits come from the clock, so only the length is compared, with a sample
	// name of the same form.
	EXPECT_EQ(first.size(), std::string("shots/vexmoor-20261216_171900-main.png").size());
	// With the first name now taken on disk, a second request within the same second has to pick
	// another.
	touch(first);
	screen_RequestScreenshot("shots/", "main");
	const std::string second = screen_PendingScreenshot();
	// The clock may tick over between the two requests; then no counter is needed.
	if (second.substr(0, first.size() - 9) == first.substr(0, first.size() - 9))
	{
		EXPECT_EQ(second.substr(second.size() - 11), "-main-1.png");
	}
	screenCancelPendingDump();
	EXPECT_EQ(screen_PendingScreenshot(), "");
	// Headless there is no picture: the pending flag clears and the failure is said.
	debugPartEnabled[LOG_3D] = true;
	screen_RequestScreenshotNamed("shots/x.png");
	screenDoDumpToDiskIfRequired();
	EXPECT_EQ(screen_PendingScreenshot(), "");
	EXPECT_TRUE(log.contains("Failed to save screenshot shots/x.png"));
}

TEST_F(ScreenServicesTest, GfxTextureRulesAndVertexCount)
{
	GFX textured(GFX_TEXTURE, 2);
	textured.makeTexture(4, 4, gfx_api::pixel_format::RGBA8_UNORM, "t");
	ASSERT_NE(textured.texture(), nullptr);
	// Only a lower-case .png at the very end of the name is accepted. A refused name leaves the
	// present texture alone.
	for (const char *bad : {"a.jpg", "a.PNG", "noext", "a.png.bak"})
	{
		textured.loadTexture(bad, gfx_api::texture_type::interface_image);
		EXPECT_NE(textured.texture(), nullptr) << bad << " must keep the old texture";
		EXPECT_TRUE(log.contains(std::string("Bad image filename: ") + bad));
	}
	// A zero side releases the old texture and creates none, which sets up the null-texture checks
	// that follow.
	textured.makeTexture(0, 8, gfx_api::pixel_format::RGBA8_UNORM, "zero");
	EXPECT_EQ(textured.texture(), nullptr);
	textured.draw(); // no texture: draws nothing
	log.lines.clear();
	textured.updateTexture(solidImage(4, 4, 4));
	EXPECT_TRUE(log.contains("Null texture??"));

	// Four vertices take two floats each here, and four colour bytes each below. The values can
	// stay zero because only the count is checked.
	const float positions[8] = {};
	const float texcoords[8] = {};
	textured.buffers(4, positions, texcoords);
	EXPECT_EQ(textured.vertexCount(), 4);
	GFX coloured(GFX_COLOUR, 2);
	const uint8_t colours[16] = {};
	coloured.buffers(4, positions, colours);
	log.lines.clear();
	coloured.makeTexture(4, 4, gfx_api::pixel_format::RGBA8_UNORM, "wrong");
	EXPECT_TRUE(log.contains("Wrong GFX type"));
}

TEST_F(ScreenServicesTest, RadarTexturesAlternate)
{
	pie_InitRadarTextures();
	EXPECT_EQ(pie_CurrentRadarTexture(), 0);
	pie_DrawRadarTexture(glm::mat4(1.f)); // no texture yet: nothing drawn
	// Setting the rectangle creates both textures at once, 256 by 128, before any image is
	// uploaded.
	pie_SetRadarRect(256, 128, -1, -1, 64, 32);
	ASSERT_NE(pie_RadarDrawable(0)->texture(), nullptr);
	EXPECT_EQ(pie_RadarDrawable(1)->texture()->get_dimensions(), std::make_pair(size_t{256}, size_t{128}));
	const iV_Image image = solidImage(256, 128, 4);
	const int order[] = {1, 0, 1};
	// Each upload goes to the other texture and makes it current, so from 0 the index runs 1, 0,
	// 1. Shutdown then has to bring it back from 1 to 0.
	for (int expected : order)
	{
		pie_UploadRadarImage(image);
		EXPECT_EQ(pie_CurrentRadarTexture(), expected);
	}
	pie_ShutdownRadarTextures();
	EXPECT_EQ(pie_RadarDrawable(0), nullptr);
	EXPECT_EQ(pie_CurrentRadarTexture(), 0);
}

TEST_F(ScreenServicesTest, PerfBracketsAssertOnlyWhenOutOfOrder)
{
	// While one bracket is open, the next may only begin a later step: the same step or an earlier
	// one is reported, a later one is not.
	const struct
	{
		PERF_POINT open, next;
		bool asserts;
	} cases[] = {
	    {PERF_TERRAIN, PERF_TERRAIN, true},
	    {PERF_WATER, PERF_TERRAIN, true},
	    {PERF_TERRAIN, PERF_SKYBOX, false},
	};
	for (const auto &c : cases)
	{
		log.lines.clear();
		vxPerfBegin(c.open, "open");
		vxPerfBegin(c.next, "next");
		EXPECT_EQ(log.contains("Out of order timer query call"), c.asserts) << c.open << " then " << c.next;
		// Closes the bracket so that the next case does not start inside this one.
		vxPerfEnd(c.next);
	}
	log.lines.clear();
	vxPerfBegin(PERF_WATER, "water");
	vxPerfEnd(PERF_WATER);
	vxPerfBegin(PERF_TERRAIN, "after an end any step may follow");
	// The open step is terrain, so ending the GUI step is a mismatch, though not an ordering
	// error.
	vxPerfEnd(PERF_GUI);
	EXPECT_FALSE(log.contains("Out of order"));
	EXPECT_TRUE(log.contains("Mismatched vxPerfBegin...End"));
	log.lines.clear();
	vxPerfBegin(PERF_TERRAIN, "closed anyway");
	vxPerfEnd(PERF_TERRAIN);
	EXPECT_FALSE(log.contains("Mismatched"));

	vxSceneEnd(nullptr);
	EXPECT_FALSE(log.contains("Out of order scenes"));
	vxSceneBegin("Main menu loop");
	// The clash is logged but the new scene still takes over, which is why the later message names
	// the game loop as current.
	vxSceneBegin("Main game loop");
	EXPECT_TRUE(log.contains("Out of order scenes: Wanted to start Main game loop, was in Main menu loop"));
	vxSceneEnd("Main menu loop");
	EXPECT_TRUE(log.contains("Out of order scenes: Wanted to stop Main menu loop, was in Main game loop"));
}

TEST_F(ScreenServicesTest, PerfSamplesAreWrittenAsCsv)
{
	vxPerfSamplingClose(); // no samples: no file
	EXPECT_FALSE(std::filesystem::exists(writeDir / "gfx-performance.csv"));
	vxPerfSamplingOpen(); // the headless backend has no timer queries
	vxPerfFrame();
	EXPECT_EQ(vxPerfSampleCount(), 0u);

	PerfSample a{}, b{};
	for (size_t i = 0; i < a.size(); ++i)
	{
		a[i] = i;
		// Counting down from the largest 64-bit unsigned value shows that the samples are printed
		// in full, with no sign and no rounding.
		b[i] = 18446744073709551615ull - i;
	}
	vxPerfWriteOut({a, b}, "perf.csv");
	std::ifstream in(writeDir / "perf.csv");
	std::stringstream text;
	text << in.rdbuf();
	EXPECT_EQ(text.str(), "START, EFF, TERRAIN, SKY, LOAD, PRTCL, WATER, MODELS, MISC, GUI\n"
	                      "0, 1, 2, 3, 4, 5, 6, 7, 8, 9\n"
	                      "18446744073709551615, 18446744073709551614, 18446744073709551613, 18446744073709551612, "
	                      "18446744073709551611, 18446744073709551610, 18446744073709551609, 18446744073709551608, "
	                      "18446744073709551607, 18446744073709551606\n");
	vxPerfWriteOut({a}, "no/such/folder/perf.csv");
	EXPECT_TRUE(log.contains("no/such/folder/perf.csv could not be opened"));
}
