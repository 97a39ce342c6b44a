// The world view of the four-player map in mid-game at 1280 x 720: about 400 units in view, the bases, oil and
// effects, drawn by the scene frame. Argument: the backend (0 headless: the CPU time of building a frame; 1
// OpenGL, 2 Vulkan: the frame time on the driver, which needs a display). Counters: the CPU time of the drawing
// thread per frame, and that of the whole process (with a software driver, its rasterising threads too).
#include <benchmark/benchmark.h>

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/radartexture.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/gfx_backend.h"
#include "lib/sdl/gfx_glue.h"
#include "src/data/init.h"
#include "src/data/levelload.h"
#include "src/data/levels.h"
#include "src/data/searchpath.h"
#include "src/hci/hci.h"
#include "src/hci/interfaceflags.h"
#include "src/hci/reticule.h"
#include "src/display/effects.h"
#include "src/input/keybind.h"
#include "src/main/systemstages.h"
#include "src/map/mapgrid.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/droidlife.h"
#include "src/objects/objmem.h"
#include "src/scene/camera.h"
#include "src/scene/display3d.h"
#include "src/stats/template.h"
#include "src/texture/texture.h"

#include <SDL3/SDL.h>
#include <physfs.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace
{
constexpr int W = 1280, H = 720;

double cpuMs(clockid_t clock)
{
	timespec t{};
	clock_gettime(clock, &t);
	return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

bool startGame(benchmark::State &state, gfx_api::backend_type backend)
{
	SDL_Window *window = nullptr;
	if (backend != gfx_api::backend_type::backend_headless)
	{
		if (!getenv("DISPLAY") || !SDL_InitSubSystem(SDL_INIT_VIDEO))
		{
			state.SkipWithError("no display: run under xvfb-run -a");
			return false;
		}
		SDL_WindowFlags flags = SDL_WINDOW_OPENGL;
		if (backend == gfx_api::backend_type::backend_vk)
		{
			vxSDLPreWindowCreate_InitVulkanLibrary();
			flags = SDL_WINDOW_VULKAN;
		}
		else
			vxSDLPreWindowCreate_InitOpenGLAttributes(false, false);
		window = SDL_CreateWindow("scene benchmark", W, H, flags);
	}
	static std::unique_ptr<SDL_gfx_api_Impl_Factory> factory;
	factory = std::make_unique<SDL_gfx_api_Impl_Factory>(window, SDL_gfx_api_Impl_Factory::Configuration{});
	PHYSFS_init(nullptr);
	const std::filesystem::path write = std::filesystem::temp_directory_path() / "vxscenebench";
	std::filesystem::create_directories(write);
	PHYSFS_setWriteDir(write.c_str());
	if (!gfx_api::context::initialize(*factory, 0, gfx_api::context::swap_interval_mode::sync_off, std::nullopt, 2048,
	                                  backend))
	{
		state.SkipWithError("the backend did not start");
		return false;
	}
	pie_SetRenderWidth(W);
	pie_SetRenderHeight(H);
	pie_LoadShaders(3, false);
	registerSearchPath(VX_TEST_SOURCE_DIR "/data", 1);
	if (!rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true))
	{
		state.SkipWithError("no data");
		return false;
	}
	// The game's own start-up order: screen (sky box), palette (team colours), then the system.
	screen_Startup();
	pal_Init();
	if (!systemInitialise(100, 100))
	{
		state.SkipWithError("start-up failed");
		return false;
	}
	for (int i = 0; i < MAX_PLAYERS; ++i)
		NetPlay.players[i].position = i;
	game.type = SKIRMISH;
	game.maxPlayers = 4;
	selectedPlayer = 0;
	if (!levLoadData("Crossroads", nullptr, nullptr, GTYPE_NEW_GAME))
	{
		state.SkipWithError("the map did not load");
		return false;
	}
	// Mid-game: about 400 units of the four players meeting around the centre, in view of the camera.
	DROID_TEMPLATE *templ = findTemplateById("Skirmisher");
	if (!templ)
	{
		state.SkipWithError("no unit design");
		return false;
	}
	for (int i = 0; i < 400; ++i)
	{
		const unsigned player = unsigned(i % 4);
		const int tx = 22 + (i / 4) % 20, ty = 24 + (i / 80) * 2 + int(player % 2);
		DROID *d = reallyBuildDroid(templ, {world_coord(tx) + 64, world_coord(ty) + 64, 0}, player, false);
		if (d)
			addDroid(d, apsDroidLists);
	}
	godMode = true;
	playerCamera.p = {32 * 128, 0, 30 * 128};
	playerCamera.r = {58254 - 65536, 0, 0};
	cameraTile = {32, 30};
	playerCamera.p.y = cameraTargetHeight(32, 30);
	setViewDistance(2400.f);
	return true;
}

// The game's level and renderer released before the process ends: a renderer left to the exit handlers would
// hand its images to frame resources already gone.
void stopGame()
{
	levReleaseAll();
	for (gfx_api::texture_array **array : {&decalTexArr, &decalNormalArr, &decalSpecularArr, &decalHeightArr})
	{
		delete *array;
		*array = nullptr;
	}
	if (gfx_api::context::isInitialized())
	{
		pie_ShutdownRadarTextures();
		screen_Shutdown();
	}
	gfx_api::context::shutdownContext();
}

void BM_SceneFrame(benchmark::State &state)
{
	const auto backend = static_cast<gfx_api::backend_type>(state.range(0));
	if (!startGame(state, backend))
		return;
	gfx_api::context &ctx = gfx_api::context::get();
	graphicsTime = gameTime = 30000;
	deltaGraphicsTime = 40;
	double cpu = 0.0, process = 0.0;
	int frames = 0;
	for (auto _ : state)
	{
		graphicsTime += 40;
		realTime += 40;
		// A few shots landing each frame keep the effect pool busy as in a battle.
		addEffect(Vector3i{world_coord(22 + frames % 20), 100, world_coord(26)}, EFFECT_EXPLOSION, EXPLOSION_SMALL,
		          false, nullptr, 0);
		const double start = cpuMs(CLOCK_THREAD_CPUTIME_ID), processStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
		ctx.beginRenderPass();
		draw3DScene();
		ctx.endRenderPass();
		cpu += cpuMs(CLOCK_THREAD_CPUTIME_ID) - start;
		process += cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processStart;
		++frames;
	}
	size_t calls = 0, polygons = 0;
	pie_TakeDrawStatistics(calls, polygons);
	state.counters["cpu_ms_per_frame"] = frames ? cpu / frames : 0.0;
	state.counters["process_cpu_ms_per_frame"] = frames ? process / frames : 0.0;
	state.counters["units"] = double(apsDroidLists[0].size() + apsDroidLists[1].size() + apsDroidLists[2].size() +
	                                 apsDroidLists[3].size());
	int drawn = 0;
	for (int p = 0; p < 4; ++p)
		for (const DROID *d : apsDroidLists[p])
			drawn += d->sDisplay.frameNumber == sceneFrameNumber;
	state.counters["units_drawn"] = drawn;
	stopGame();
}
// The interface of the same game through the null backend: every panel opened in turn (build, manufacture,
// research, design, commanders, then none), the radar and the groups bar up, its run and drawing passes timed
// beside the world view's frame.
void BM_InterfaceFrame(benchmark::State &state)
{
	if (!startGame(state, gfx_api::backend_type::backend_headless))
		return;
	gfx_api::context &ctx = gfx_api::context::get();
	graphicsTime = gameTime = 30000;
	deltaGraphicsTime = 40;
	intShowInterfaceCall();
	for (DROID *d : apsDroidLists[0])
		d->selected = true;
	const uint32_t panels[] = {IDINT_RET_BUILD, IDINT_RET_MANUFACTURE, IDINT_RET_RESEARCH,
	                           IDINT_RET_DESIGN, IDINT_RET_COMMANDERS, IDINT_RET_CLOSE};
	double interfaceCpu = 0.0, worldCpu = 0.0;
	int frames = 0, panelFrames = 0;
	for (auto _ : state)
	{
		graphicsTime += 40;
		realTime += 40;
		if (frames % 20 == 0)
			setKeyButtonMapping(panels[(frames / 20) % 6]);
		ctx.beginRenderPass();
		double start = cpuMs(CLOCK_THREAD_CPUTIME_ID);
		intDoScreenRefresh();
		intRunWidgets();
		interfaceCpu += cpuMs(CLOCK_THREAD_CPUTIME_ID) - start;
		start = cpuMs(CLOCK_THREAD_CPUTIME_ID);
		draw3DScene();
		worldCpu += cpuMs(CLOCK_THREAD_CPUTIME_ID) - start;
		start = cpuMs(CLOCK_THREAD_CPUTIME_ID);
		intDisplayWidgets();
		interfaceCpu += cpuMs(CLOCK_THREAD_CPUTIME_ID) - start;
		ctx.endRenderPass();
		panelFrames += intMode != INT_NORMAL;
		++frames;
	}
	intResetInterface(true, false);
	state.counters["frames_with_a_panel"] = panelFrames;
	state.counters["interface_cpu_ms_per_frame"] = frames ? interfaceCpu / frames : 0.0;
	state.counters["world_cpu_ms_per_frame"] = frames ? worldCpu / frames : 0.0;
}
} // namespace

BENCHMARK(BM_InterfaceFrame)->Iterations(240)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneFrame)->Arg(0)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneFrame)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneFrame)->Arg(2)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
