// Window-layer rules that need no window: display scales, mode filtering, cursor scaling, swap pacing,
// backend order, the Frameworks path, and the event loop (quit, focus, close) on SDL's event queue.
#include "lib/sdl/appmenu.h"
#include "lib/sdl/cursors.h"
#include "lib/sdl/displayscale.h"
#include "lib/sdl/gfx_backend.h"
#include "lib/sdl/gfx_glue.h"
#include "lib/sdl/inputstate.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sdl/vxwindow.h"

#include <SDL3/SDL.h>
#include <chrono>
#include <gtest/gtest.h>
#include <set>

TEST(DisplayScale, MaximumScaleForWindowSizes)
{
	const struct
	{
		unsigned w, h, expected;
	} cases[] = {{1280, 960, 200}, {1279, 960, 150}, {639, 480, 0}, {5000, 4000, 500}, {640, 480, 100},
	             {1600, 1200, 250}, {1000, 1000, 150}};
	for (const auto &c : cases)
		EXPECT_EQ(vxGetMaximumDisplayScaleForWindowSize(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(DisplayScale, ModeListFilter)
{
	bool logged = false;
	EXPECT_TRUE(vxFullscreenModeAcceptable(1920, 1080, 60.f, 8, logged));
	EXPECT_FALSE(vxFullscreenModeAcceptable(1920, 1080, 59.5f, 8, logged));
	EXPECT_FALSE(logged);
	EXPECT_FALSE(vxFullscreenModeAcceptable(1920, 1080, 50.f, 8, logged));
	EXPECT_TRUE(logged);
	EXPECT_FALSE(vxFullscreenModeAcceptable(800, 400, 60.f, 8, logged));
	EXPECT_FALSE(vxFullscreenModeAcceptable(1920, 1080, 60.f, 5, logged));
}

TEST(DisplayScale, SizeChangesCollectUntilHandedOver)
{
	static unsigned calls = 0, got[4];
	calls = 0;
	vxSetGameSizeChangeHandler([](unsigned a, unsigned b, unsigned c, unsigned d) {
		++calls;
		got[0] = a, got[1] = b, got[2] = c, got[3] = d;
	});
	setDisplayScale(100);
	handleWindowSizeChange(800, 600, 1024, 768);
	handleWindowSizeChange(1024, 768, 1280, 960);
	vxApplyDeferredSizeChange();
	EXPECT_EQ(calls, 1u);
	EXPECT_EQ(got[0], 800u);
	EXPECT_EQ(got[1], 600u);
	EXPECT_EQ(got[2], 1280u);
	EXPECT_EQ(got[3], 960u);
	vxApplyDeferredSizeChange();
	EXPECT_EQ(calls, 1u);
	vxSetGameSizeChangeHandler(nullptr);
}

TEST(Cursors, ScalingGrowsBothSidesOrNothing)
{
	unsigned w = 32, h = 32;
	int x = 12, y = 12;
	EXPECT_FALSE(scaleCursorSize(100, w, h, x, y));
	EXPECT_FALSE(scaleCursorSize(101, w, h, x, y)); // 32 * 1.01 is still 32
	EXPECT_EQ(w, 32u);
	EXPECT_TRUE(scaleCursorSize(150, w, h, x, y));
	EXPECT_EQ(w, 48u);
	EXPECT_EQ(h, 48u);
	EXPECT_EQ(x, 18);
	EXPECT_EQ(y, 18);
	vxSetCursor(CURSOR_MAX); // refused by assertion; the wanted cursor stays
	vxSetCursor(CURSOR_ATTACK);
	vxSetCursor(static_cast<CURSOR>(40));
	vxSetCursor(static_cast<CURSOR>(-1)); // would index before the table
	EXPECT_EQ(cursorWanted(), CURSOR_ATTACK);
}

// The two-colour set: a drawing of three colours for every id, shared only by the ids that name one picture.
TEST(Cursors, BuiltInPicturesAreSharedOnlyWhereNamed)
{
	const std::vector<std::set<int>> shared = {{CURSOR_TARGET, CURSOR_ATTACK},
	                                           {CURSOR_DEFAULT, CURSOR_PLAIN},
	                                           {CURSOR_EMBARK, CURSOR_DISEMBARK},
	                                           {CURSOR_ECM, CURSOR_LOCKON, CURSOR_SCOUT}};
	auto sameGroup = [&](int a, int b)
	{
		for (const auto &group : shared)
			if (group.count(a) && group.count(b))
				return true;
		return false;
	};
	for (int a = 0; a < CURSOR_MAX; ++a)
	{
		const auto &rows = builtInCursorPicture(static_cast<CURSOR>(a));
		for (const std::string &row : rows)
		{
			ASSERT_EQ(row.size(), 32u) << a;
			EXPECT_EQ(row.find_first_not_of("X. "), std::string::npos) << a;
		}
		for (int b = a + 1; b < CURSOR_MAX; ++b)
			EXPECT_EQ(rows == builtInCursorPicture(static_cast<CURSOR>(b)), sameGroup(a, b)) << a << " and " << b;
	}
}

TEST(SwapGuard, FastSwapsAreHeldApartOnlyAfterTheAllowance)
{
	SwapGuardState state;
	uint64_t t = 1000;
	std::vector<uint32_t> sleeps;
	for (int i = 0; i < 8; ++i)
	{
		sleeps.push_back(swapGuardStep(state, t, t, false));
		t = state.lastSwapEnd + 1;
	}
	// The first swap comes late; the next five fast ones raise the count past 4, then each waits out the 8 ms.
	EXPECT_EQ(sleeps, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 7, 7}));
	state.vsyncRequested = false;
	EXPECT_EQ(swapGuardStep(state, t, t, false), 0u);
}

// Headless frames are paced to 120 a second while vertical sync is on or adaptive, and run free with it off.
TEST(SwapGuard, NullBackendPacesHeadlessFrames)
{
	using clock = std::chrono::steady_clock;
	struct Case
	{
		gfx_api::context::swap_interval_mode mode;
		bool paced;
	};
	for (const Case &c : {Case{gfx_api::context::swap_interval_mode::sync_on, true},
	                      Case{gfx_api::context::swap_interval_mode::sync_adaptive, true},
	                      Case{gfx_api::context::swap_interval_mode::sync_off, false}})
	{
		sdl_Null_Impl impl;
		ASSERT_TRUE(impl.setSwapInterval(c.mode));
		EXPECT_EQ(impl.getSwapInterval(), c.mode);
		impl.swapWindow();
		const auto start = clock::now();
		for (int i = 0; i < 12; ++i)
			impl.swapWindow();
		const auto elapsed = clock::now() - start;
		if (c.paced)
			EXPECT_GE(elapsed, std::chrono::nanoseconds(12 * 8333333 - 1000000)) << int(c.mode);
		else
			// Below the paced bound with room for a preempted thread on a loaded machine.
			EXPECT_LT(elapsed, std::chrono::milliseconds(90)) << int(c.mode);
	}
}

TEST(GfxBackends, OrderFallbackAndVsync)
{
	EXPECT_EQ(vxGetDefaultGfxBackendForCurrentSystem(), video_backend::opengl);
	EXPECT_EQ(vxGetNextFallbackGfxBackendForCurrentSystem(video_backend::opengl), video_backend::vulkan);
	EXPECT_EQ(vxGetNextFallbackGfxBackendForCurrentSystem(video_backend::vulkan), video_backend::opengl);
	EXPECT_EQ(vxGetNextFallbackGfxBackendForCurrentSystem(video_backend::opengles), video_backend::opengl);
	EXPECT_EQ(vxSwapIntervalForVsync(5), gfx_api::context::swap_interval_mode::sync_on);
	EXPECT_EQ(vxSwapIntervalForVsync(-1), gfx_api::context::swap_interval_mode::sync_adaptive);
	EXPECT_EQ(vxSwapIntervalForVsync(0), gfx_api::context::swap_interval_mode::sync_off);
	std::string text = vxAllBackendsFailedText({"[Vulkan]: boom"});
	EXPECT_EQ(text, "Failed to initialize graphics for all backends.\n\nError Details:\n[Vulkan]: boom\n\n\nPlease update "
	                "and/or reinstall your graphics drivers, and check your system settings.");
}

TEST(AppMenu, FrameworksPathFromTheExecutable)
{
	EXPECT_EQ(frameworksPathForExecutable("/Applications/Name.app/Contents/MacOS/program", "libvulkan.dylib"),
	          "/Applications/Name.app/Contents/Frameworks/libvulkan.dylib");
	EXPECT_EQ(frameworksPathForExecutable("/a/b/c", nullptr), "/a/Frameworks/");
	EXPECT_EQ(frameworksPathForExecutable("", nullptr), "");
	EXPECT_FALSE(cocoaAddHelpMenu());
}

TEST(EventLoop, QuitMidQueueStopsTheFrameAndTheFirstCodeWins)
{
	ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
	static int steps = 0, tasks = 0;
	steps = tasks = 0;
	vxSetMainLoopStep([] { ++steps; });
	bool more = true;
	vxEventLoopOneFrame(&more);
	EXPECT_TRUE(more);
	EXPECT_EQ(steps, 1);

	vxPostToMainThread(new VX_MAINTHREADEXECFUNC([] { ++tasks; }));
	vxQuit(3);
	vxQuit(5);
	vxPostToMainThread(new VX_MAINTHREADEXECFUNC([] { ++tasks; }));
	vxEventLoopOneFrame(&more);
	EXPECT_FALSE(more);
	EXPECT_EQ(tasks, 1);  // the task before the quit ran, the one after did not
	EXPECT_EQ(steps, 1);  // no main-loop step in the quitting frame
	EXPECT_EQ(vxGetQuitExitCode(), 3);
	EXPECT_EQ(vxGetCurrentWindowMode(), WINDOW_MODE_windowed); // no backend: windowed, no warning
	vxSetMainLoopStep(nullptr);
	vxDiscardMainThreadTasks();
	SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
}

// Window events reach the input state and the focus flag through the event loop; a close request only drops the
// window, the loop ends with the quit that follows it.
TEST(EventLoop, FocusLossReleasesHeldKeysAndACloseRequestWaitsForTheQuit)
{
	ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
	InputPlatformHooks hooks;
	hooks.realTime = [] { return uint32_t(1000); };
	hooks.textInputActive = [] { return false; };
	inputSetPlatformHooks(hooks);
	vxPlatformInit(0, nullptr);
	inputInitialise();
	static int steps = 0;
	steps = 0;
	vxSetMainLoopStep([] { ++steps; });
	auto push = [](Uint32 type)
	{
		SDL_Event e;
		SDL_zero(e);
		e.type = type;
		if (type == SDL_EVENT_KEY_DOWN)
		{
			e.key.scancode = SDL_SCANCODE_A;
			e.key.down = true;
		}
		else
		{
			e.window.windowID = 7;
		}
		ASSERT_TRUE(SDL_PushEvent(&e)) << SDL_GetError();
	};
	bool more = true;
	push(SDL_EVENT_KEY_DOWN);
	vxEventLoopOneFrame(&more);
	EXPECT_TRUE(keyDown(KEY_A));
	EXPECT_TRUE(vxWindowHasFocus());

	push(SDL_EVENT_WINDOW_FOCUS_LOST);
	vxEventLoopOneFrame(&more);
	EXPECT_FALSE(keyDown(KEY_A)) << "a key held over a focus loss reads up";
	EXPECT_FALSE(vxWindowHasFocus());

	push(SDL_EVENT_WINDOW_FOCUS_GAINED);
	push(SDL_EVENT_WINDOW_CLOSE_REQUESTED);
	vxEventLoopOneFrame(&more);
	EXPECT_TRUE(vxWindowHasFocus());
	EXPECT_TRUE(more);
	EXPECT_EQ(steps, 3);
	EXPECT_EQ(vxGetWindow(), nullptr);
	vxSetMainLoopStep(nullptr);
	inputSetPlatformHooks({});
	SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
}
