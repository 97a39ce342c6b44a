// A real window (Mesa under Xvfb) with the bundled skirmish map started in-process: the set-up and tear-down that
// the in-game window tests share. Their fixtures derive from it and run frames as the game loop does.
#pragma once

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/gfx_backend.h"
#include "lib/sdl/gfx_glue.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"
#include "src/data/init.h"
#include "src/data/levelload.h"
#include "src/data/levels.h"
#include "src/data/searchpath.h"
#include "src/hci/hci.h"
#include "src/multiplay/multiplay.h"
#include "src/titleui/frontendwidgets.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <physfs.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

class SkirmishWindow : public testing::Test
{
protected:
	static constexpr int W = 640, H = 480;
	static inline SDL_Window *window = nullptr;
	static inline std::unique_ptr<SDL_gfx_api_Impl_Factory> factory;
	static inline std::filesystem::path files;
	static inline bool started = false;
	static inline uint32_t testRealTime = 1000;

	// Opens the window and starts the skirmish; `started` tells whether it did.
	static void startSkirmish(const char *title, const char *tempPrefix, bool textInput)
	{
		if (!getenv("DISPLAY") || !SDL_InitSubSystem(SDL_INIT_VIDEO))
			return;
		vxSDLPreWindowCreate_InitOpenGLAttributes(false, false);
		window = SDL_CreateWindow(title, W, H, SDL_WINDOW_OPENGL);
		if (!window || !PHYSFS_init(nullptr))
			return;
		std::string pattern = (std::filesystem::temp_directory_path() / (std::string(tempPrefix) + "XXXXXX")).string();
		if (!mkdtemp(pattern.data()))
			return;
		files = pattern;
		PHYSFS_setWriteDir(files.c_str());
		factory = std::make_unique<SDL_gfx_api_Impl_Factory>(window, SDL_gfx_api_Impl_Factory::Configuration{});
		gfx_api::context::shutdownContext();
		if (!gfx_api::context::initialize(*factory, 0, gfx_api::context::swap_interval_mode::sync_off, 0.f, 2048,
		                                  gfx_api::backend_type::backend_gl))
			return;
		const auto size = gfx_api::context::get().getDrawableDimensions();
		pie_SetRenderWidth(int(size.first));
		pie_SetRenderHeight(int(size.second));
		pie_ResetRenderSurface();
		pie_LoadShaders(3, false);
		InputPlatformHooks hooks;
		hooks.gameWidth = [] { return unsigned(W); };
		hooks.gameHeight = [] { return unsigned(H); };
		hooks.realTime = [] { return testRealTime; };
		if (textInput)
			hooks.textInputActive = [] { return true; };
		inputSetPlatformHooks(hooks);
		vxPlatformInit(0, nullptr);
		inputInitialise();
		widgStartup();
		registerSearchPath(VX_TEST_DATA_DIR, 1);
		if (!rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true))
			return;
		screen_Startup();
		pal_Init();
		if (!systemInitialise(100, 100))
			return;
		for (int i = 0; i < MAX_PLAYERS; ++i)
			NetPlay.players[i].position = i;
		game.type = SKIRMISH;
		game.maxPlayers = 4;
		selectedPlayer = realSelectedPlayer = 0;
		started = levLoadData("Crossroads", nullptr, nullptr, GTYPE_NEW_GAME);
	}

	static void stopSkirmish()
	{
		if (started)
			levReleaseAll();
		started = false;
		widgShutdown();
		inputSetPlatformHooks({});
		frontendIsShuttingDown(); // the options pages loaded the flag pictures
		if (gfx_api::context::isInitialized())
			screen_Shutdown();
		gfx_api::context::shutdownContext();
		if (window)
			SDL_DestroyWindow(window);
		window = nullptr;
		if (PHYSFS_isInit())
			PHYSFS_deinit();
		if (!files.empty())
			std::filesystem::remove_all(files);
		files.clear();
	}

	void SetUp() override
	{
		if (!getenv("DISPLAY"))
			GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
		ASSERT_TRUE(started) << "the skirmish did not start";
		ASSERT_NE(psWScreen, nullptr) << "the level start builds the interface";
		gameTime = graphicsTime = 20000;
		deltaGraphicsTime = 0;
	}
};
