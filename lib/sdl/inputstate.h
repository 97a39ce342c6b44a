// The frame-based input state: key and mouse-button phases, the mouse position in game coordinates,
// the frame's wheel steps and clicks, and the typed-character buffer of the text box owning input.
// Fed by the event pump, advanced once per frame by inputNewFrame(); main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

struct SDL_KeyboardEvent;
struct SDL_TextInputEvent;
struct SDL_MouseMotionEvent;
struct SDL_MouseButtonEvent;
struct SDL_MouseWheelEvent;

enum KEY_PHASE : uint32_t
{
	PHASE_UP = 0,
	PHASE_PRESSED = 1,      // went down this frame
	PHASE_DOWN = 2,         // held
	PHASE_RELEASED = 3,     // went up this frame
	PHASE_PRESSRELEASE = 4, // down and up within this frame
	PHASE_DOUBLECLICK = 5,  // mouse only
	PHASE_DRAG = 6,         // mouse only
};

// Printable keys by the code of their unshifted character, the others from 256.
enum KEY_CODE : int32_t
{
	KEY_IGNORE = 0,
	KEY_BACKSPACE = 8,
	KEY_TAB = 9,
	KEY_RETURN = 13,
	KEY_ESC = 27,
	KEY_SPACE = 32,
	KEY_QUOTE = 39,
	KEY_COMMA = 44,
	KEY_MINUS = 45,
	KEY_FULLSTOP = 46,
	KEY_FORWARDSLASH = 47,
	KEY_0 = 48,
	KEY_1,
	KEY_2,
	KEY_3,
	KEY_4,
	KEY_5,
	KEY_6,
	KEY_7,
	KEY_8,
	KEY_9,
	KEY_SEMICOLON = 59,
	KEY_EQUALS = 61,
	KEY_LSQUAREBRACKET = 91,
	KEY_BACKSLASH = 92,
	KEY_RSQUAREBRACKET = 93,
	KEY_BACKQUOTE = 96,
	KEY_A = 97,
	KEY_B,
	KEY_C,
	KEY_D,
	KEY_E,
	KEY_F,
	KEY_G,
	KEY_H,
	KEY_I,
	KEY_J,
	KEY_K,
	KEY_L,
	KEY_M,
	KEY_N,
	KEY_O,
	KEY_P,
	KEY_Q,
	KEY_R,
	KEY_S,
	KEY_T,
	KEY_U,
	KEY_V,
	KEY_W,
	KEY_X,
	KEY_Y,
	KEY_Z,
	KEY_DELETE = 127,
	KEY_KP_0 = 256,
	KEY_KP_1,
	KEY_KP_2,
	KEY_KP_3,
	KEY_KP_4,
	KEY_KP_5,
	KEY_KP_6,
	KEY_KP_7,
	KEY_KP_8,
	KEY_KP_9,
	KEY_KP_FULLSTOP = 266,
	KEY_KP_BACKSLASH = 267, // keypad divide
	KEY_KP_STAR = 268,
	KEY_KP_MINUS = 269,
	KEY_KP_PLUS = 270,
	KEY_KPENTER = 271,
	KEY_UPARROW = 273,
	KEY_DOWNARROW = 274,
	KEY_RIGHTARROW = 275,
	KEY_LEFTARROW = 276,
	KEY_INSERT = 277,
	KEY_HOME = 278,
	KEY_END = 279,
	KEY_PAGEUP = 280,
	KEY_PAGEDOWN = 281,
	KEY_F1 = 282,
	KEY_F2,
	KEY_F3,
	KEY_F4,
	KEY_F5,
	KEY_F6,
	KEY_F7,
	KEY_F8,
	KEY_F9,
	KEY_F10,
	KEY_F11,
	KEY_F12,
	KEY_NUMLOCK = 300,
	KEY_CAPSLOCK = 301,
	KEY_SCROLLLOCK = 302,
	KEY_RSHIFT = 303,
	KEY_LSHIFT = 304,
	KEY_RCTRL = 305,
	KEY_LCTRL = 306,
	KEY_RALT = 307,
	KEY_LALT = 308,
	KEY_RMETA = 309,
	KEY_LMETA = 310,
	KEY_LSUPER = 311,
	KEY_RSUPER = 312,
	KEY_MAXSCAN = 323, // codes below this have a state
};

enum MOUSE_KEY_CODE : int32_t
{
	MOUSE_LMB = 1,
	MOUSE_MMB = 2,
	MOUSE_RMB = 3,
	MOUSE_X1 = 4,
	MOUSE_X2 = 5,
	MOUSE_WUP = 6,
	MOUSE_WDN = 7,
	MOUSE_END = 8,
};

struct MousePress
{
	enum Action : int32_t
	{
		None = 0,
		Press = 1,
		Release = 2,
	};
	Action action = None;
	MOUSE_KEY_CODE key = MOUSE_LMB;
	int32_t x = 0;
	int32_t y = 0;
};

// What the input state needs of the rest of the platform and of game time; the start-up installs
// them. Unset entries fall back to: scale 1, a 640x480 game, SDL's ticks, no text box owning input.
struct InputPlatformHooks
{
	float (*displayScaleFactor)() = nullptr;
	unsigned (*gameWidth)() = nullptr;
	unsigned (*gameHeight)() = nullptr;
	uint32_t (*realTime)() = nullptr; // the frame's real time in ms
	bool (*textInputActive)() = nullptr;
};
void inputSetPlatformHooks(const InputPlatformHooks &hooks);

// Builds the key translation tables (the command line is not needed by them).
void vxPlatformInit(int argc, const char *const *argv);

bool keyDown(KEY_CODE code);
bool keyPressed(KEY_CODE code);
bool keyReleased(KEY_CODE code);
uint16_t getMouseX();
uint16_t getMouseY();
// The position in game coordinates after the display scale changed under a pointer that did not move.
void inputSetMousePosition(uint16_t x, uint16_t y);
bool mouseInWindow();
bool mouseButtonDown(MOUSE_KEY_CODE code);
bool mouseButtonPressed(MOUSE_KEY_CODE code);
bool mouseButtonReleased(MOUSE_KEY_CODE code);
bool mouseDoubleClicked(MOUSE_KEY_CODE code);
bool mouseDrag(MOUSE_KEY_CODE code, unsigned *px, unsigned *py);
// True when the button was let go in this frame out of a drag, which may have begun in this very frame (a slow frame
// that takes the press, the moves and the release at once shows no drag phase); writes where the button was pressed.
bool mouseDragEnded(MOUSE_KEY_CODE code, unsigned *px, unsigned *py);
const glm::ivec2 &inputGetMouseWheelDelta();
const std::vector<MousePress> &inputGetClickEvents();
// The oldest typed entry (0 when none); a typed character is reported as 32 with its code point.
KEY_CODE inputGetNextKey(uint32_t *unicode);
void inputClearTextBuffer();

void inputNewFrame();
void inputResetState();
void inputRestoreModifierKeys();
void inputInitialise();

void keyCodeName(KEY_CODE code, char *buffer, size_t size);
void KeyMapping_mouseKeyName(MOUSE_KEY_CODE code, char *buffer); // at most 17 bytes

// Event handlers for the pump.
void inputHandleKeyEvent(const SDL_KeyboardEvent &event);
void inputhandleText(const SDL_TextInputEvent &event);
void inputHandleMouseMotionEvent(const SDL_MouseMotionEvent &event);
void inputHandleMouseButtonEvent(const SDL_MouseButtonEvent &event);
void inputHandleMouseWheelEvent(const SDL_MouseWheelEvent &event);
void inputSetPointerOutside(bool outside); // pointer left (true) or entered (false) the window
void inputLoseFocus();                     // every key and physical key up
