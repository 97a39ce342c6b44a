// Dialogs without a backend, and (on a display) the clipboard and the once-per-frame cursor hand-over.
#include "../framework/log_capture.h"

#include "lib/sdl/cursors.h"
#include "lib/sdl/dialogs.h"
#include "lib/sdl/displayscale.h"
#include "lib/sdl/inputstate.h"
#include "lib/sdl/vxwindow.h"
#include "lib/settings/vexmoorconfig.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

// Checks the window layer through its log lines and query functions. The dialog test clears the
// graphics backend first and so needs no display. The OnDisplay tests share one video subsystem,
// are skipped when DISPLAY is unset and free the cursors after each test. Window, scale and
// text-input state outlive a single test, so the tests that register a window also unregister it
// before destroying it.
TEST(Dialogs, HeadlessDialogsBecomeLogLines)
{
	vxSetCurrentGfxBackend(std::nullopt);
	LogCapture log;
	vxDisplayDialog(VX_DIALOG_ERROR, "T", "M");
	std::vector<std::string> buttons;
	EXPECT_EQ(vxDisplayDialogAdvanced(VX_DIALOG_INFO, "T2", "M2", buttons), 0u);
	EXPECT_TRUE(log.contains("Suppressed dialog (headless):\n\tTitle: T\n\tMessage: M"));
	EXPECT_TRUE(log.contains("Title: T2"));
}

// The video subsystem starts once for the suite: restarting the X11 driver within one process fails now and then
// ("No available video device").
class OnDisplay : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		// A failed start is only recorded here; the assertion in SetUp then reports it for each
		// test.
		if (getenv("DISPLAY"))
			videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO);
	}
	static void TearDownTestSuite()
	{
		if (videoStarted)
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
		videoStarted = false;
	}
	void SetUp() override
	{
		// The skip has to come before the assertion: without DISPLAY the subsystem was not started
		// and videoStarted is still false.
		if (!getenv("DISPLAY"))
			GTEST_SKIP() << "needs a display";
		ASSERT_TRUE(videoStarted) << SDL_GetError();
	}
	void TearDown() override
	{
		// GoogleTest runs TearDown even after a skipped or failed SetUp, hence the check.
		if (videoStarted)
			freeCursors();
	}
	static inline bool videoStarted = false;
};

TEST_F(OnDisplay, ClipboardRoundTrip)
{
	EXPECT_TRUE(vxSetClipboardText("vexmoor clipboard"));
	EXPECT_EQ(get_scrap().toUtf8(), "vexmoor clipboard");
}

TEST_F(OnDisplay, CursorIsHandedOverOnlyWhenItChanges)
{
	vex_resetToDefaults();
	vex_setColouredCursor(false);
	loadBuiltInCursors();
	// Hand-overs are compared with this starting value, since loading cursors or earlier tests may
	// already have raised the counter.
	const unsigned start = cursorHandOverCount();
	vxSetCursor(CURSOR_ATTACK);
	applyCursor();
	vxSetCursor(CURSOR_ATTACK);
	applyCursor();
	EXPECT_EQ(cursorHandOverCount(), start + 1);
	// CURSOR_ATTACK is still the wanted cursor, so only the forced reapply can raise the count to
	// start + 2.
	forceCursorReapply();
	applyCursor();
	EXPECT_EQ(cursorHandOverCount(), start + 2);
	vxSetCursor(CURSOR_MOVE);
	applyCursor();
	EXPECT_EQ(cursorApplied(), CURSOR_MOVE);
	EXPECT_TRUE(cursorsBuiltInLoaded());
}

TEST_F(OnDisplay, OneEditBoxOwnsTextInputAtATime)
{
	SDL_Window *window = SDL_CreateWindow("text input", 320, 240, SDL_WINDOW_HIDDEN);
	ASSERT_NE(window, nullptr) << SDL_GetError();
	vxSetWindow(window);
	// Only the identity of the edit box counts.
	int boxes[2] = {};
	// Two array elements give two distinct non-null addresses. They must not be dereferenced as
	// edit boxes.
	const auto *first = reinterpret_cast<const W_EDITBOX *>(&boxes[0]);
	const auto *second = reinterpret_cast<const W_EDITBOX *>(&boxes[1]);
	LogCapture log;
	debug_enable_switch("input");
	StartTextInput(first, 0, 0, 10, 10);
	EXPECT_TRUE(isInTextInputMode());
	StartTextInput(second, 0, 0, 10, 10);
	EXPECT_TRUE(log.contains("StartTextInput called by new input requester before old requester called StopTextInput"));
	// The second box took ownership above, so this late stop from the first is refused and text
	// input stays on.
	StopTextInput(first);
	EXPECT_TRUE(log.contains("Ignoring StopTextInput call from resigner that is not the last requester"));
	EXPECT_TRUE(isInTextInputMode());
	StopTextInput(second);
	EXPECT_FALSE(isInTextInputMode());
	StopTextInput(second);
	EXPECT_TRUE(log.contains("Ignoring StopTextInput call when text input is already disabled"));
	vxSetWindow(nullptr);
	SDL_DestroyWindow(window);
}

// A click right after a display-scale change lands where the pointer stands: its position is taken again in the
// new game coordinates.
TEST_F(OnDisplay, ADisplayScaleChangeTakesThePointerIntoTheNewGameCoordinates)
{
	SDL_Window *window = SDL_CreateWindow("display scale", 1280, 960, 0);
	ASSERT_NE(window, nullptr) << SDL_GetError();
	vxSetWindow(window);
	vxSetWindowSize(1280, 960);
	setDisplayScale(100);
	SDL_WarpMouseInWindow(window, 600.f, 400.f);
	SDL_PumpEvents();
	float x = 0, y = 0;
	SDL_GetMouseState(&x, &y);
	// Without the real pointer at (600, 400) the expected game positions below mean nothing, so
	// the test undoes its setup and skips.
	if (x != 600.f || y != 400.f)
	{
		vxSetWindow(nullptr);
		SDL_DestroyWindow(window);
		GTEST_SKIP() << "the window system did not move the pointer";
	}
	inputSetMousePosition(600, 400);
	EXPECT_FALSE(vxChangeDisplayScale(250)); // 1280 is below 640 x 2.5: nothing changes
	EXPECT_EQ(getMouseX(), 600);
	// At 200 percent the 1280 x 960 window holds a 640 x 480 game area, and the pointer at (600,
	// 400) becomes (300, 200).
	ASSERT_TRUE(vxChangeDisplayScale(200));
	EXPECT_EQ(vxGetGameWidth(), 640u);
	EXPECT_EQ(vxGetGameHeight(), 480u);
	EXPECT_EQ(getMouseX(), 300);
	EXPECT_EQ(getMouseY(), 200);
	EXPECT_TRUE(vxChangeDisplayScale(100));
	vxSetWindow(nullptr);
	SDL_DestroyWindow(window);
}
