// A real window (Mesa under Xvfb, OpenGL or Vulkan) with the bundled four-player skirmish map started in-process:
// the set-up and tear-down that the world view's and the interface's window tests share.
#pragma once

#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/radartexture.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/gfx_backend.h"
#include "lib/sdl/gfx_glue.h"
#include "lib/sound/audio.h"
#include "lib/sound/cdaudio.h"
#include "src/comms/console.h"
#include "src/comms/notifications.h"
#include "src/data/init.h"
#include "src/data/levelload.h"
#include "src/data/levels.h"
#include "src/data/searchpath.h"
#include "src/main/systemstages.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/startview.h"
#include "src/objects/baseobject.h"
#include "src/scene/display3d.h"
#include "src/scene/terrainquality.h"
#include "tests/ivis_opengl/vk_validation.h"

#include <SDL3/SDL.h>
#include <physfs.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

class GameWindow
{
public:
	static constexpr int W = 640, H = 480;
	static inline SDL_Window *window = nullptr;
	static inline std::unique_ptr<SDL_gfx_api_Impl_Factory> factory;
	static inline std::filesystem::path files; // the write folder, a temporary one
	static inline bool started = false;

	// The window, a temporary write folder and the renderer with its shaders; false without a display or when a
	// step fails. Vulkan runs with the validation layers, synchronisation validation and the best-practice checks;
	// `debugContext` asks OpenGL for a debug context.
	static bool openWindow(const char *title, const char *tempPrefix,
	                       gfx_api::backend_type backend = gfx_api::backend_type::backend_gl, int antialiasing = 0,
	                       bool debugContext = false)
	{
		if (!getenv("DISPLAY") || !SDL_InitSubSystem(SDL_INIT_VIDEO))
			return false;
		SDL_WindowFlags flags = SDL_WINDOW_VULKAN;
		if (backend == gfx_api::backend_type::backend_gl)
		{
			vxSDLPreWindowCreate_InitOpenGLAttributes(false, debugContext);
			flags = SDL_WINDOW_OPENGL;
		}
		else
		{
			enableVulkanSyncAndBestPracticeChecks();
			vxSDLPreWindowCreate_InitVulkanLibrary();
		}
		window = SDL_CreateWindow(title, W, H, flags);
		if (!window || !PHYSFS_init(nullptr))
			return false;
		std::string pattern = (std::filesystem::temp_directory_path() / (std::string(tempPrefix) + "XXXXXX")).string();
		if (!mkdtemp(pattern.data()))
			return false;
		files = pattern;
		PHYSFS_setWriteDir(files.c_str());
		factory = std::make_unique<SDL_gfx_api_Impl_Factory>(window, SDL_gfx_api_Impl_Factory::Configuration{});
		gfx_api::context::shutdownContext();
		gfxBackendDebugEnabled = backend == gfx_api::backend_type::backend_vk;
		const bool initialized = gfx_api::context::initialize(
		    *factory, antialiasing, gfx_api::context::swap_interval_mode::sync_off, 0.f, 2048, backend);
		gfxBackendDebugEnabled = false;
		if (!initialized)
			return false;
		const auto size = gfx_api::context::get().getDrawableDimensions();
		pie_SetRenderWidth(int(size.first));
		pie_SetRenderHeight(int(size.second));
		pie_ResetRenderSurface();
		pie_LoadShaders(3, false);
		return true;
	}

	// The game's own start-up order on the bundled data (screen with its sky box, palette, then the system), and
	// the skirmish on "Crossroads" for four players with player 0 at the controls; sets `started`.
	static bool loadSkirmish()
	{
		registerSearchPath(VX_TEST_DATA_DIR, 1);
		if (!rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true))
			return false;
		screen_Startup();
		pal_Init();
		// Notices that tests before queued (a campaign's missing videos) belong to no game of this window: one
		// would slide in over it in the middle of a test. The queue outlives a shut-down notification system.
		cancelOrDismissNotificationIfTag([](const std::string &) { return true; }, NotificationScope::QUEUED_ONLY);
		shutdownNotifications();
		if (!systemInitialise(100, 100))
			return false;
		// No slot is taken by a connected player, as in a skirmish hosted by a process that joined no game: a slot
		// a test before marked as a player's would count the computer player in it as a human, not a teammate.
		for (int i = 0; i < MAX_PLAYERS; ++i)
		{
			NetPlay.players[i].position = i;
			NetPlay.players[i].allocated = false;
		}
		game.type = SKIRMISH;
		game.maxPlayers = 4;
		// Opening a skirmish's lobby clears the mode an earlier lobby (a blind challenge) chose, or this game's
		// names would be hidden as a blind game's.
		game.blindMode = BLIND_MODE_NONE;
		selectedPlayer = realSelectedPlayer = 0;
		// The end of a game clears its info notices; a test before may have left some without ending one, and the
		// newest would be drawn in its bar across the top of this game's screen.
		clearConsoleInfoNotices();
		// A skirmish is hosted by this machine from its own slot, whatever a test before left of a joined game.
		NetPlay.isHost = true;
		NetPlay.hostPlayer = 0;
		// Its slot is unnamed, as in a process that hosted nothing yet: a lobby a test before hosted named it after
		// that test's player ("!" for the empty name of a process that read no settings).
		clearPlayerName(selectedPlayer);
		started = levLoadData("Crossroads", nullptr, nullptr, GTYPE_NEW_GAME);
		// A skirmish's level start puts the camera over the player's base; this one starts without the
		// multiplayer flag and so skips that step, and the camera would stay where a test of an earlier window
		// left it (over a pond, or far off at the map's edge), with other ground behind what a test compares.
		if (started)
			centreViewOnPlayerStart(selectedPlayer, false, false);
		return started;
	}

	// Releases what `openWindow` made; the level and the renderer's level data go first, by the caller.
	static void closeWindow()
	{
		// Before the file system starts, the window is all an opening made (none without a display): the sound and
		// notifications still up are an earlier test's, and closing them would write their preferences through a
		// file system that is not started (a crash).
		if (!PHYSFS_isInit())
		{
			if (window)
				SDL_DestroyWindow(window);
			window = nullptr;
			return;
		}
		// The music and the sound the system start-up opened close too, in the system shutdown's order: a later test
		// in the process would load real sounds, and a track still playing at the sound's shutdown would start the
		// next one there.
		cdAudio_Close();
		audio_Shutdown();
		// The console's lines own textures of this renderer and go before it, as in the system's shutdown: a notice
		// left there kept its old texture name, which the next window's renderer gives to another text (drawn in
		// its place, and deleted with the line).
		clearConsoleMessageLists();
		clearConsoleInfoNotices();
		// The text the system start-up set up keeps textures of this renderer too; and with the window gone there
		// is no render surface: a later test in the process would measure and cut its text against this one.
		iV_TextShutdown();
		if (gfx_api::context::isInitialized())
		{
			// The radar's textures, made by the system start-up, go before the renderer as in the system's
			// shutdown; left alive, the renderer's shutdown reports them as an error that the next window's
			// game shows in its info bar.
			pie_ShutdownRadarTextures();
			screen_Shutdown();
			// So do the scene's buffers that a level start made; left alive, the next window's scene would be
			// composed with this renderer's.
			releaseSceneGpuObjects();
		}
		// The terrain renderer the system start-up chose goes with the renderer, as in the system's shutdown: a
		// later test's settings would be judged against this window's texture packs.
		shutdownTerrainShaderType();
		gfx_api::context::shutdownContext();
		// The level list the system start-up read and the search paths it registered go as in the system's
		// shutdown: a later test's levels would be found behind this window's, and its mounts built on them.
		levFreeAllDataSets();
		clearSearchPathRegistry();
		pie_SetRenderWidth(0);
		pie_SetRenderHeight(0);
		factory.reset();
		if (window)
			SDL_DestroyWindow(window);
		window = nullptr;
		if (PHYSFS_isInit())
			PHYSFS_deinit();
		if (!files.empty())
			std::filesystem::remove_all(files);
		files.clear();
	}
};
