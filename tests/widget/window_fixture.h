// A real window (OpenGL under the virtual X server) for widget tests: events go through the window system's queue
// and the platform's event loop, every frame is drawn, and a frame can be read back through the screen services.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include <physfs.h>

#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/ivis_opengl/tex.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/sdl/displayscale.h"
#include "lib/sdl/gfx_backend.h"
#include "lib/sdl/gfx_glue.h"
#include "lib/sdl/vxwindow.h"
#include "tests/ivis_opengl/frame_readback.h"
#include "tests/sdl/pushed_input.h"
#include "tests/widget/widget_fixture.h"

// Runs the inherited input helpers against a real window by overriding how events are sent and how
// a frame is run. An event is pushed onto the SDL queue and reaches the widgets only when runFrame
// turns the event loop once, which calls back into step. That callback takes no arguments, so the
// fixture and its screen are handed over through the static pointer, and the widgets returned come
// back through a member. A render frame stays open between calls: SetUp opens the first, and step
// closes one and opens the next.
class WidgetWindowFixture : public WidgetInputFixture
{
protected:
	static constexpr int WIDTH = 640, HEIGHT = 480;

	void SetUp() override
	{
		// Skipping here leaves window null, which TearDown uses to tell that there is nothing to
		// take down.
		if (!getenv("DISPLAY"))
			GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
		WidgetInputFixture::SetUp();
		ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
		// SDL reads the OpenGL attributes when it creates the window, so they have to be set
		// first.
		vxSDLPreWindowCreate_InitOpenGLAttributes(false, true);
		window = SDL_CreateWindow("vexmoor widget test", WIDTH, HEIGHT, SDL_WINDOW_OPENGL);
		ASSERT_NE(window, nullptr) << SDL_GetError();
		pushedinput::keepOnlyPushedInput();
		vxSetWindow(window);
		vxSetGameSize(WIDTH, HEIGHT);
		ASSERT_NE(PHYSFS_init(nullptr), 0);
		// PhysicsFS refuses symbolic links by default, and the CJK font below is reached through
		// one.
		PHYSFS_permitSymbolicLinks(1);
		std::string pattern = (std::filesystem::temp_directory_path() / "vxwidgXXXXXX").string();
		// mkdtemp writes the unique name over the six X characters in place, so writeDir is taken
		// from pattern only afterwards.
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		writeDir = pattern;
		ASSERT_NE(PHYSFS_setWriteDir(writeDir.c_str()), 0);
		// The 0 puts this directory at the front of the search path, ahead of the data and fonts
		// appended with 1.
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
		ASSERT_NE(PHYSFS_mount(VX_TEST_DATA_DIR "/base", nullptr, 1), 0);
		ASSERT_NE(PHYSFS_mount("/usr/share/fonts/truetype/dejavu", "fonts", 1), 0);
		std::filesystem::create_directories(writeDir / "fonts");
		std::filesystem::create_symlink("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
		                                writeDir / "fonts" / "NotoSansCJK-VF.otf.ttc");
		factory = std::make_unique<SDL_gfx_api_Impl_Factory>(window, SDL_gfx_api_Impl_Factory::Configuration{});
		gfx_api::context::shutdownContext();
		ASSERT_TRUE(gfx_api::context::initialize(*factory, 0, gfx_api::context::swap_interval_mode::sync_off,
		                                         std::nullopt, 0, gfx_api::backend_type::backend_gl));
		const auto size = gfx_api::context::get().getDrawableDimensions();
		pie_SetRenderWidth(int(size.first));
		pie_SetRenderHeight(int(size.second));
		ASSERT_TRUE(pie_LoadShaders(0, false));
		pal_Init();
		ASSERT_TRUE(iV_TextInit(100, 100));
		// Either branch leaves a frame open with its pass begun, which step needs because it ends
		// a frame before it begins one.
		if (pie_FrameOpen())
			gfx_api::context::get().beginRenderPass();
		else
			pie_ScreenFrameRenderBegin();
		// Events queued while the window was being created are thrown away, so the first runFrame
		// sees only what the test sends.
		SDL_Event drain;
		while (SDL_PollEvent(&drain))
		{
		}
	}

	void TearDown() override
	{
		if (window == nullptr)
			return;
		WidgetInputFixture::TearDown();
		// step reads the fixture through current, so the loop must not call it once this fixture
		// is gone.
		vxSetMainLoopStep(nullptr);
		iV_TextShutdown();
		pie_TexShutDown();
		if (gfx_api::context::isInitialized())
			pie_ReleaseRectBuffer();
		// The context goes after the text and textures that live in it, and before the window it
		// draws to.
		gfx_api::context::shutdownContext();
		vxSetWindow(nullptr);
		SDL_DestroyWindow(window);
		if (PHYSFS_isInit())
			PHYSFS_deinit();
		// Removes the font link itself, not the installed font it points to.
		std::filesystem::remove_all(writeDir);
	}

	void send(SDL_Event &event) override
	{
		// SDL_PushEvent copies the event, so the mark and the time must be set before it. The
		// characters of a text event are not copied and must live until runFrame.
		pushedinput::markPushed(event);
		event.common.timestamp = SDL_GetTicksNS();
		ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
	}

	// One turn of the platform's event loop: the queued events reach the input state, then the step runs the
	// screen's passes and draws the frame.
	const std::vector<std::shared_ptr<WIDGET>> &runFrame(const std::shared_ptr<W_SCREEN> &screen) override
	{
		current = this;
		currentScreen = screen;
		vxSetMainLoopStep(&WidgetWindowFixture::step);
		bool running = true;
		vxEventLoopOneFrame(&running);
		// The next frame overwrites this vector, so a caller that compares two frames has to copy
		// the first.
		return returned;
	}

	// The next frame read back through the screen services, rows top first.
	std::unique_ptr<iV_Image> readBack(const std::shared_ptr<W_SCREEN> &screen, const char *label)
	{
		// Taking a shot runs a whole frame, so events already queued are delivered by it.
		FrameReadBack shot = readBackFrame(label, [&] { runFrame(screen); });
		if (shot.image != nullptr)
			lastShotPath = (writeDir / shot.name).string();
		return std::move(shot.image);
	}

	static const uint8_t *pixelAt(const iV_Image &shot, int x, int y) { return ::pixelAt(shot, x, y); }

	// Pixels of the rectangle (screen coordinates) that differ clearly from the frame's background.
	static int drawnPixels(const iV_Image &shot, const VxRect &rect)
	{
		const PIELIGHT background = BACKGROUND;
		int drawn = 0;
		for (int y = rect.y0; y < rect.y1; ++y)
			for (int x = rect.x0; x < rect.x1; ++x)
			{
				const uint8_t *p = pixelAt(shot, x, y);
				// Adds 1 when the three channel differences sum to more than 30: against 20, 24,
				// 32 a pixel of 30, 34, 42 sums to exactly 30 and is not counted, while 31, 34, 42
				// is.
				drawn +=
				    std::abs(p[0] - background.r) + std::abs(p[1] - background.g) + std::abs(p[2] - background.b) > 30;
			}
		return drawn;
	}
	static inline const PIELIGHT BACKGROUND = pal_RGBA(20, 24, 32, 255);

	SDL_Window *window = nullptr;
	// The graphics context is initialised from this object, so it is kept until after TearDown has
	// shut the context down.
	std::unique_ptr<SDL_gfx_api_Impl_Factory> factory;
	std::filesystem::path writeDir;
	std::string lastShotPath;

private:
	static void step()
	{
		current->returned = widgRunScreen(current->currentScreen);
		// Painted before the widgets to cover the previous frame, in the same colour drawnPixels
		// compares with.
		pie_FillBoxOpaque(0, 0, WIDTH, HEIGHT, BACKGROUND);
		widgDisplayScreen(current->currentScreen);
		pie_ScreenFrameRenderEnd();
		pie_ScreenFrameRenderBegin();
	}

	static inline WidgetWindowFixture *current = nullptr;
	std::shared_ptr<W_SCREEN> currentScreen;
	std::vector<std::shared_ptr<WIDGET>> returned;
};
