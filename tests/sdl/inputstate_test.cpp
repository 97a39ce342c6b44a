// Key and mouse phases across frames, double clicks, drags, the wheel and the typed-character buffer,
// driven by synthetic window-system events.
#include "lib/sdl/inputstate.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
// Feeds hand-made SDL events straight into the input handlers and reads the resulting state back
// through the query functions. These globals stand in for the clock, the text-input flag and the
// display scale; the fixture passes them to the input layer as hooks, so a test moves time or
// changes the scale by assignment. inputNewFrame is the frame boundary that ends one-frame phases
// such as pressed and released, so its place between events decides what the queries return.
uint32_t fakeNow = 100000;
bool fakeTextInput = false;
float fakeScale = 1.f;

class InputState : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fakeNow = 100000;
		fakeTextInput = false;
		fakeScale = 1.f;
		InputPlatformHooks hooks;
		// The lambdas read the globals at each call, so a later assignment takes effect without
		// installing the hooks again.
		hooks.realTime = [] { return fakeNow; };
		hooks.textInputActive = [] { return fakeTextInput; };
		hooks.displayScaleFactor = [] { return fakeScale; };
		hooks.gameWidth = [] { return 800u; };
		hooks.gameHeight = [] { return 600u; };
		inputSetPlatformHooks(hooks);
		vxPlatformInit(0, nullptr);
		inputInitialise();
	}
	void TearDown() override { inputSetPlatformHooks({}); }

	static void key(SDL_Scancode sc, bool down, SDL_Keycode keycode = 0)
	{
		SDL_KeyboardEvent e{};
		e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
		e.scancode = sc;
		e.key = keycode;
		e.down = down;
		inputHandleKeyEvent(e);
	}
	static void button(int b, bool down, float x = 100, float y = 100)
	{
		SDL_MouseButtonEvent e{};
		e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
		e.button = Uint8(b);
		e.down = down;
		e.x = x;
		e.y = y;
		inputHandleMouseButtonEvent(e);
	}
	static void motion(float x, float y)
	{
		SDL_MouseMotionEvent e{};
		e.type = SDL_EVENT_MOUSE_MOTION;
		e.x = x;
		e.y = y;
		inputHandleMouseMotionEvent(e);
	}
	static void wheel(float x, float y)
	{
		SDL_MouseWheelEvent e{};
		e.type = SDL_EVENT_MOUSE_WHEEL;
		e.x = x;
		e.y = y;
		inputHandleMouseWheelEvent(e);
	}
	static void text(const char *utf8)
	{
		// The event only borrows the string, which has to stay alive until the handler returns.
		SDL_TextInputEvent e{};
		e.type = SDL_EVENT_TEXT_INPUT;
		e.text = utf8;
		inputhandleText(e);
	}
};
} // namespace

TEST_F(InputState, KeyPhasesAcrossFrames)
{
	// The pointer starts in the middle of the 800 x 600 game area given by the hooks.
	EXPECT_EQ(getMouseX(), 400);
	EXPECT_EQ(getMouseY(), 300);

	// Pressed and released between two frames.
	key(SDL_SCANCODE_A, true);
	key(SDL_SCANCODE_A, false);
	EXPECT_TRUE(keyPressed(KEY_A));
	EXPECT_TRUE(keyReleased(KEY_A));
	// A tap that is over within one frame still reads as down until the next frame, so code that
	// polls once per frame sees it.
	EXPECT_TRUE(keyDown(KEY_A));
	inputNewFrame();
	EXPECT_FALSE(keyDown(KEY_A));

	// Held over frames, repeats change nothing.
	key(SDL_SCANCODE_F10, true);
	inputNewFrame();
	key(SDL_SCANCODE_F10, true);
	EXPECT_TRUE(keyDown(KEY_F10));
	EXPECT_FALSE(keyPressed(KEY_F10));
	key(SDL_SCANCODE_F10, false);
	EXPECT_TRUE(keyReleased(KEY_F10));
	EXPECT_FALSE(keyPressed(KEY_F10));
	inputNewFrame();
	EXPECT_FALSE(keyDown(KEY_F10));

	// Scancodes shared by two codes map to the first; unknown scancodes and codes are ignored.
	key(SDL_SCANCODE_LGUI, true);
	EXPECT_TRUE(keyDown(KEY_LMETA));
	EXPECT_FALSE(keyDown(KEY_LSUPER));
	key(SDL_SCANCODE_KP_1, true);
	EXPECT_TRUE(keyDown(KEY_KP_1));
	key(SDL_SCANCODE_F20, true);
	EXPECT_FALSE(keyDown(KEY_CODE(323)));
	EXPECT_FALSE(keyPressed(KEY_CODE(-1)));
}

TEST_F(InputState, ResetFocusLossAndHeldModifiers)
{
	key(SDL_SCANCODE_LSHIFT, true);
	key(SDL_SCANCODE_B, true);
	inputNewFrame();
	inputResetState();
	EXPECT_FALSE(keyDown(KEY_LSHIFT));
	inputRestoreModifierKeys(); // Shift is still physically held; B is no modifier
	EXPECT_TRUE(keyDown(KEY_LSHIFT));
	EXPECT_FALSE(keyDown(KEY_B));

	// Unlike inputResetState, a focus loss also forgets which modifiers are held, so the restore
	// brings nothing back.
	inputLoseFocus();
	inputRestoreModifierKeys();
	EXPECT_FALSE(keyDown(KEY_LSHIFT));
}

TEST_F(InputState, DoubleClicksAndClickList)
{
	struct Case
	{
		uint32_t gap;
		bool doubleClick;
	};
	// The limit is exclusive: a gap of 249 makes a double click, 250 does not.
	for (const Case &c : {Case{249, true}, Case{250, false}})
	{
		inputInitialise();
		button(1, true);
		button(1, false);
		inputNewFrame();
		fakeNow += c.gap;
		button(1, true);
		EXPECT_EQ(mouseDoubleClicked(MOUSE_LMB), c.doubleClick) << c.gap;
		EXPECT_TRUE(mouseButtonPressed(MOUSE_LMB));
		button(1, false);
		inputNewFrame();
		fakeNow += 1000;
	}
	// A quick third press after a double click is a single press again.
	inputInitialise();
	button(1, true), button(1, false), inputNewFrame();
	fakeNow += 100;
	button(1, true);
	EXPECT_TRUE(mouseDoubleClicked(MOUSE_LMB));
	button(1, false); // a release ends the double click
	EXPECT_FALSE(mouseDoubleClicked(MOUSE_LMB));
	EXPECT_TRUE(mouseButtonReleased(MOUSE_LMB));
	EXPECT_TRUE(mouseButtonPressed(MOUSE_LMB)) << "the press of that frame is not lost";
	inputNewFrame();
	fakeNow += 100;
	button(1, true, 7, 9);
	EXPECT_FALSE(mouseDoubleClicked(MOUSE_LMB));

	// The list covers the current frame only; the presses and releases before the last
	// inputNewFrame are gone from it.
	const auto &clicks = inputGetClickEvents();
	ASSERT_EQ(clicks.size(), 1u);
	EXPECT_EQ(clicks[0].action, MousePress::Press);
	EXPECT_EQ(clicks[0].key, MOUSE_LMB);
	EXPECT_EQ(clicks[0].x, 7);
	button(8, true); // not a button 1 to 5: only the position moves
	EXPECT_EQ(clicks.size(), 1u);
	inputNewFrame();
	EXPECT_TRUE(inputGetClickEvents().empty());
}

TEST_F(InputState, DragsAndTheMiddleButtonChord)
{
	fakeScale = 2.f;
	button(1, true, 200, 200); // game (100, 100)
	// Window (210, 210) is game (105, 105). The axes are judged separately: the straight distance
	// is about 7 units, yet 5 on each axis is below the 6 needed.
	motion(210, 210);          // 5 units: no drag yet
	EXPECT_TRUE(mouseButtonDown(MOUSE_LMB));
	unsigned x = 0, y = 0;
	EXPECT_FALSE(mouseDrag(MOUSE_LMB, &x, &y));
	motion(212, 200); // 6 units
	ASSERT_TRUE(mouseDrag(MOUSE_LMB, &x, &y));
	// The reported point is where the button went down, not where the pointer is now.
	EXPECT_EQ(x, 100u);
	EXPECT_EQ(y, 100u);
	EXPECT_EQ(getMouseX(), 106);

	button(3, true, 212, 200);
	EXPECT_TRUE(mouseButtonDown(MOUSE_MMB)); // left and right held together
	EXPECT_TRUE(mouseDrag(MOUSE_MMB, &x, &y));
	// Both releases use the default window position (100, 100), which is game (50, 50); the left
	// drag still reports its start at (100, 100).
	button(1, false), button(3, false);
	x = y = 0;
	ASSERT_TRUE(mouseDragEnded(MOUSE_LMB, &x, &y)) << "the release frame tells that a drag ended";
	EXPECT_EQ(x, 100u);
	EXPECT_EQ(y, 100u);
	// The right button went from (106, 100) to (50, 50) without a motion event in between, and a
	// release position alone makes no drag.
	EXPECT_FALSE(mouseDragEnded(MOUSE_RMB, &x, &y));
	inputNewFrame();
	EXPECT_FALSE(mouseButtonDown(MOUSE_MMB));
	EXPECT_FALSE(mouseDragEnded(MOUSE_LMB, &x, &y));
	// Pressed, dragged and let go within one frame; a plain click in the next is no drag.
	fakeNow += 1000;
	button(1, true, 20, 20), motion(60, 20), button(1, false, 60, 20);
	// The button is already up, so no drag is running; only mouseDragEnded still tells of it in
	// this frame.
	EXPECT_FALSE(mouseDrag(MOUSE_LMB, &x, &y));
	ASSERT_TRUE(mouseDragEnded(MOUSE_LMB, &x, &y));
	EXPECT_EQ(x, 10u);
	inputNewFrame();
	// Moves the clock on so that the next press cannot pair with the last one as a double click.
	fakeNow += 1000;
	button(1, true, 60, 20), button(1, false, 60, 20);
	EXPECT_FALSE(mouseDragEnded(MOUSE_LMB, &x, &y));
	inputNewFrame();

	motion(-50, 1e9f); // outside the window: clamped, never wrapped
	EXPECT_EQ(getMouseX(), 0);
	EXPECT_EQ(getMouseY(), 65535);
	inputSetPointerOutside(true);
	EXPECT_FALSE(mouseInWindow());
	inputSetPointerOutside(false);
	EXPECT_TRUE(mouseInWindow());
}

TEST_F(InputState, WheelSteps)
{
	wheel(0, 1);
	// Fractions add up: the two halves make one step, which with the full step before gives 2.
	wheel(0, 0.5f);
	wheel(0, 0.5f);
	EXPECT_EQ(inputGetMouseWheelDelta(), glm::ivec2(0, 2));
	EXPECT_TRUE(mouseButtonPressed(MOUSE_WUP));
	inputNewFrame();
	EXPECT_EQ(inputGetMouseWheelDelta(), glm::ivec2(0, 0));
	EXPECT_FALSE(mouseButtonPressed(MOUSE_WUP));
	// A wheel has no release event, so down outlasts the frame while pressed does not.
	EXPECT_TRUE(mouseButtonDown(MOUSE_WUP)); // until the state is reset
	inputNewFrame();
	EXPECT_TRUE(mouseButtonDown(MOUSE_WUP));
	// Horizontal movement to the left counts as wheel down.
	wheel(-1, 0);
	EXPECT_TRUE(mouseButtonPressed(MOUSE_WDN));
	inputResetState();
	EXPECT_FALSE(mouseButtonDown(MOUSE_WUP));
}

TEST_F(InputState, TypedCharactersAndEditingKeys)
{
	text("ignored"); // no text box owns input
	uint32_t cp = 1;
	EXPECT_EQ(inputGetNextKey(&cp), 0);

	fakeTextInput = true;
	// The bytes C3 A9 are the UTF-8 form of U+00E9, so three bytes must come out as two
	// characters.
	text("a\xC3\xA9");
	key(SDL_SCANCODE_LEFT, true, SDLK_LEFT);
	key(SDL_SCANCODE_BACKSPACE, true, SDLK_BACKSPACE);
	// Typed characters come back as KEY_SPACE with the code point in cp; editing keys return their
	// own code with cp set to 0. Both share one queue and keep their order.
	EXPECT_EQ(inputGetNextKey(&cp), KEY_SPACE);
	EXPECT_EQ(cp, uint32_t('a'));
	EXPECT_EQ(inputGetNextKey(&cp), KEY_SPACE);
	EXPECT_EQ(cp, 0xE9u);
	EXPECT_EQ(inputGetNextKey(&cp), KEY_LEFTARROW);
	EXPECT_EQ(cp, 0u);
	EXPECT_EQ(inputGetNextKey(nullptr), KEY_BACKSPACE);
	EXPECT_EQ(inputGetNextKey(&cp), 0);

	// 300 characters in one frame: 255 are kept.
	text(std::string(300, 'x').c_str());
	int count = 0;
	while (inputGetNextKey(&cp) != 0)
	{
		++count;
	}
	EXPECT_EQ(count, 255);
	// The loop has emptied the buffer, so it takes text again, and clearing then drops characters
	// not yet read.
	text("abc");
	inputClearTextBuffer();
	EXPECT_EQ(inputGetNextKey(&cp), 0);
}

TEST(KeyNames, KeysAndMouseButtons)
{
	// This test does not use the fixture, so it sets up the platform layer itself.
	vxPlatformInit(0, nullptr);
	char buf[64];
	struct Case
	{
		KEY_CODE code;
		const char *name;
	};
	for (const Case &c : {Case{KEY_LSHIFT, "Shift"}, Case{KEY_LCTRL, "Ctrl"}, Case{KEY_LALT, "Alt"},
	                      Case{KEY_LMETA, "Cmd"}, Case{KEY_CODE(323), "???"}})
	{
		keyCodeName(c.code, buf, sizeof(buf));
		EXPECT_STREQ(buf, c.name);
	}
	keyCodeName(KEY_A, buf, sizeof(buf));
	// The expected name is asked of SDL because the key at this scancode depends on the keyboard
	// layout.
	EXPECT_STREQ(buf, SDL_GetKeyName(SDL_GetKeyFromScancode(SDL_SCANCODE_A, SDL_KMOD_NONE, false)));
	// The size includes the terminating null: 3 bytes leave room for two characters of "F10".
	keyCodeName(KEY_F10, buf, 3); // cut to the buffer
	EXPECT_STREQ(buf, "F1");

	const char *mouse[] = {"Mouse ???", "Mouse Left",     "Mouse Middle",     "Mouse Right", "Mouse 4",
	                       "Mouse 5",   "Mouse Wheel Up", "Mouse Wheel Down", "Mouse ???"};
	// The codes 0 and 8 lie just outside the named range 1 to 7 and give the unknown name.
	for (int i = 0; i <= 8; ++i)
	{
		KeyMapping_mouseKeyName(MOUSE_KEY_CODE(i), buf);
		EXPECT_STREQ(buf, mouse[i]) << i;
	}
}
