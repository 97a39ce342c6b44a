// Key phases follow the window system's scancodes through two tables built once; mouse phases add
// double clicks (two presses within 250 ms of real time) and drags (more than 5 units from the press).
#include "lib/sdl/inputstate.h"

#include "lib/framework/debug.h"
#include "lib/framework/utf8decode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <SDL3/SDL.h>

namespace
{
constexpr size_t TextBufferSize = 256;
constexpr uint32_t DoubleClickMs = 250;
constexpr int DragThreshold = 5;

struct MouseState
{
	KEY_PHASE phase = PHASE_UP;
	uint32_t lastPress = 0;
	glm::ivec2 pressPos{0, 0};
	glm::ivec2 releasePos{0, 0};
	bool dragEnded = false; // released in this frame out of a drag
};

struct TypedEntry
{
	uint32_t key = 0;
	uint32_t unicode = 0;
};

struct KeyTables
{
	std::map<KEY_CODE, SDL_Scancode> forward;
	std::map<SDL_Scancode, KEY_CODE> inverse;
};

InputPlatformHooks hooks;
std::array<KEY_PHASE, KEY_MAXSCAN> keyStates{};
std::array<KEY_PHASE, KEY_MAXSCAN> physicalKeys{};
std::array<MouseState, MOUSE_END> mouseStates{};
uint16_t mouseX = 0, mouseY = 0;
MOUSE_KEY_CODE dragKey = MOUSE_LMB;
glm::ivec2 dragStart{0, 0};
bool mouseOutside = false;
glm::ivec2 wheelDelta{0, 0};
glm::vec2 wheelRemainder{0.f, 0.f};
std::vector<MousePress> clickEvents;
std::array<TypedEntry, TextBufferSize> typed{};
size_t typedRead = 0, typedWrite = 0;

KeyTables buildKeyTables()
{
	KeyTables t;
	auto add = [&](int code, int scancode) { t.forward[KEY_CODE(code)] = SDL_Scancode(scancode); };
	for (int i = 0; i < 26; ++i)
	{
		add(KEY_A + i, SDL_SCANCODE_A + i);
	}
	for (int i = 1; i <= 9; ++i)
	{
		add(KEY_0 + i, SDL_SCANCODE_1 + i - 1);
	}
	add(KEY_0, SDL_SCANCODE_0);
	const int pairs[][2] = {
	    {KEY_BACKSPACE, SDL_SCANCODE_BACKSPACE},
	    {KEY_TAB, SDL_SCANCODE_TAB},
	    {KEY_RETURN, SDL_SCANCODE_RETURN},
	    {KEY_ESC, SDL_SCANCODE_ESCAPE},
	    {KEY_SPACE, SDL_SCANCODE_SPACE},
	    {KEY_QUOTE, SDL_SCANCODE_APOSTROPHE},
	    {KEY_COMMA, SDL_SCANCODE_COMMA},
	    {KEY_MINUS, SDL_SCANCODE_MINUS},
	    {KEY_FULLSTOP, SDL_SCANCODE_PERIOD},
	    {KEY_FORWARDSLASH, SDL_SCANCODE_SLASH},
	    {KEY_SEMICOLON, SDL_SCANCODE_SEMICOLON},
	    {KEY_EQUALS, SDL_SCANCODE_EQUALS},
	    {KEY_LSQUAREBRACKET, SDL_SCANCODE_LEFTBRACKET},
	    {KEY_BACKSLASH, SDL_SCANCODE_BACKSLASH},
	    {KEY_RSQUAREBRACKET, SDL_SCANCODE_RIGHTBRACKET},
	    {KEY_BACKQUOTE, SDL_SCANCODE_GRAVE},
	    {KEY_DELETE, SDL_SCANCODE_DELETE},
	    {KEY_KP_0, SDL_SCANCODE_KP_0},
	    {KEY_KP_FULLSTOP, SDL_SCANCODE_KP_PERIOD},
	    {KEY_KP_BACKSLASH, SDL_SCANCODE_KP_DIVIDE},
	    {KEY_KP_STAR, SDL_SCANCODE_KP_MULTIPLY},
	    {KEY_KP_MINUS, SDL_SCANCODE_KP_MINUS},
	    {KEY_KP_PLUS, SDL_SCANCODE_KP_PLUS},
	    {KEY_KPENTER, SDL_SCANCODE_KP_ENTER},
	    {KEY_UPARROW, SDL_SCANCODE_UP},
	    {KEY_DOWNARROW, SDL_SCANCODE_DOWN},
	    {KEY_RIGHTARROW, SDL_SCANCODE_RIGHT},
	    {KEY_LEFTARROW, SDL_SCANCODE_LEFT},
	    {KEY_INSERT, SDL_SCANCODE_INSERT},
	    {KEY_HOME, SDL_SCANCODE_HOME},
	    {KEY_END, SDL_SCANCODE_END},
	    {KEY_PAGEUP, SDL_SCANCODE_PAGEUP},
	    {KEY_PAGEDOWN, SDL_SCANCODE_PAGEDOWN},
	    {KEY_NUMLOCK, SDL_SCANCODE_NUMLOCKCLEAR},
	    {KEY_CAPSLOCK, SDL_SCANCODE_CAPSLOCK},
	    {KEY_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK},
	    {KEY_RSHIFT, SDL_SCANCODE_RSHIFT},
	    {KEY_LSHIFT, SDL_SCANCODE_LSHIFT},
	    {KEY_RCTRL, SDL_SCANCODE_RCTRL},
	    {KEY_LCTRL, SDL_SCANCODE_LCTRL},
	    {KEY_RALT, SDL_SCANCODE_RALT},
	    {KEY_LALT, SDL_SCANCODE_LALT},
	    {KEY_RMETA, SDL_SCANCODE_RGUI},
	    {KEY_LMETA, SDL_SCANCODE_LGUI},
	    {KEY_LSUPER, SDL_SCANCODE_LGUI},
	    {KEY_RSUPER, SDL_SCANCODE_RGUI},
	};
	for (const auto &p : pairs)
	{
		add(p[0], p[1]);
	}
	for (int i = 1; i <= 9; ++i)
	{
		add(KEY_KP_1 + i - 1, SDL_SCANCODE_KP_1 + i - 1);
	}
	for (int i = 0; i < 12; ++i)
	{
		add(KEY_F1 + i, SDL_SCANCODE_F1 + i);
	}
	// Ascending code order, the first code met for a scancode wins (227 -> left Meta, 231 -> right Meta).
	for (const auto &[code, scancode] : t.forward)
	{
		t.inverse.emplace(scancode, code);
	}
	return t;
}

const KeyTables &keyTables()
{
	static const KeyTables tables = buildKeyTables();
	return tables;
}

float scaleFactor()
{
	const float f = hooks.displayScaleFactor ? hooks.displayScaleFactor() : 1.f;
	return f > 0.f ? f : 1.f;
}

uint32_t realTimeNow()
{
	return hooks.realTime ? hooks.realTime() : uint32_t(SDL_GetTicks());
}

bool textInputActive()
{
	return hooks.textInputActive && hooks.textInputActive();
}

uint16_t toGameCoordinate(float windowCoordinate)
{
	const float v = std::floor(windowCoordinate / scaleFactor());
	return uint16_t(std::clamp(v, 0.f, 65535.f));
}

void pushTyped(uint32_t key, uint32_t unicode)
{
	const size_t next = (typedWrite + 1) % TextBufferSize;
	if (next == typedRead)
	{
		return; // full: dropped
	}
	typed[typedWrite] = {key, unicode};
	typedWrite = next;
}

// The window system's code of an editing key as the text box expects it; 0 for other keys.
uint32_t editingKey(SDL_Keycode key)
{
	switch (key)
	{
	case SDLK_BACKSPACE:
	case SDLK_TAB:
	case SDLK_RETURN:
	case SDLK_ESCAPE:
	case SDLK_DELETE:
		return uint32_t(key);
	case SDLK_INSERT:
		return KEY_INSERT;
	case SDLK_HOME:
		return KEY_HOME;
	case SDLK_END:
		return KEY_END;
	case SDLK_PAGEUP:
		return KEY_PAGEUP;
	case SDLK_PAGEDOWN:
		return KEY_PAGEDOWN;
	case SDLK_RIGHT:
		return KEY_RIGHTARROW;
	case SDLK_LEFT:
		return KEY_LEFTARROW;
	case SDLK_DOWN:
		return KEY_DOWNARROW;
	case SDLK_UP:
		return KEY_UPARROW;
	default:
		return 0;
	}
}

// The key code of a scancode; KEY_MAXSCAN when it has none.
KEY_CODE codeForScancode(SDL_Scancode scancode)
{
	const auto &inverse = keyTables().inverse;
	auto it = inverse.find(scancode);
	return (it == inverse.end() || it->second >= KEY_MAXSCAN) ? KEY_MAXSCAN : it->second;
}

const char *scancodeNameOfCode(int code)
{
	const auto &forward = keyTables().forward;
	auto it = forward.find(KEY_CODE(code));
	return SDL_GetScancodeName(it != forward.end() ? it->second : SDL_Scancode(code));
}

bool validButton(MOUSE_KEY_CODE code)
{
	return code >= 0 && code < MOUSE_END;
}

KEY_PHASE mousePhase(MOUSE_KEY_CODE code)
{
	return validButton(code) ? mouseStates[code].phase : PHASE_UP;
}

bool validKey(KEY_CODE key)
{
	const unsigned code = static_cast<unsigned>(key);
	ASSERT_OR_RETURN(false, code < KEY_MAXSCAN, "Invalid keycode of %d!", int(key));
	return true;
}
} // namespace

void inputSetPlatformHooks(const InputPlatformHooks &newHooks)
{
	hooks = newHooks;
}

void vxPlatformInit(int, const char *const *)
{
	keyTables();
}

bool keyDown(KEY_CODE code)
{
	return validKey(code) && keyStates[code] != PHASE_UP;
}

bool keyPressed(KEY_CODE code)
{
	return validKey(code) && (keyStates[code] == PHASE_PRESSED || keyStates[code] == PHASE_PRESSRELEASE);
}

bool keyReleased(KEY_CODE code)
{
	return validKey(code) && (keyStates[code] == PHASE_RELEASED || keyStates[code] == PHASE_PRESSRELEASE);
}

uint16_t getMouseX()
{
	return mouseX;
}

uint16_t getMouseY()
{
	return mouseY;
}

void inputSetMousePosition(uint16_t x, uint16_t y)
{
	mouseX = x;
	mouseY = y;
}

bool mouseInWindow()
{
	return !mouseOutside;
}

bool mouseButtonDown(MOUSE_KEY_CODE code)
{
	if (mousePhase(code) != PHASE_UP)
	{
		return true;
	}
	return code == MOUSE_MMB && mouseStates[MOUSE_LMB].phase != PHASE_UP && mouseStates[MOUSE_RMB].phase != PHASE_UP;
}

bool mouseButtonPressed(MOUSE_KEY_CODE code)
{
	const KEY_PHASE p = mousePhase(code);
	return p == PHASE_PRESSED || p == PHASE_PRESSRELEASE || p == PHASE_DOUBLECLICK;
}

bool mouseButtonReleased(MOUSE_KEY_CODE code)
{
	const KEY_PHASE p = mousePhase(code);
	return p == PHASE_RELEASED || p == PHASE_PRESSRELEASE || p == PHASE_DOUBLECLICK;
}

bool mouseDoubleClicked(MOUSE_KEY_CODE code)
{
	return mousePhase(code) == PHASE_DOUBLECLICK;
}

bool mouseDrag(MOUSE_KEY_CODE code, unsigned *px, unsigned *py)
{
	bool dragging = mousePhase(code) == PHASE_DRAG;
	if (!dragging && code == MOUSE_MMB)
	{
		const KEY_PHASE l = mouseStates[MOUSE_LMB].phase, r = mouseStates[MOUSE_RMB].phase;
		dragging = (l == PHASE_DRAG && r != PHASE_UP) || (r == PHASE_DRAG && l != PHASE_UP);
	}
	if (dragging)
	{
		*px = unsigned(dragStart.x);
		*py = unsigned(dragStart.y);
	}
	return dragging;
}

bool mouseDragEnded(MOUSE_KEY_CODE code, unsigned *px, unsigned *py)
{
	if (!validButton(code) || !mouseStates[code].dragEnded)
	{
		return false;
	}
	// The button's own press: the shared drag record may since have gone to the other button.
	*px = unsigned(mouseStates[code].pressPos.x);
	*py = unsigned(mouseStates[code].pressPos.y);
	return true;
}

const glm::ivec2 &inputGetMouseWheelDelta()
{
	return wheelDelta;
}

const std::vector<MousePress> &inputGetClickEvents()
{
	return clickEvents;
}

KEY_CODE inputGetNextKey(uint32_t *unicode)
{
	if (typedRead == typedWrite)
	{
		return KEY_CODE(0);
	}
	const TypedEntry e = typed[typedRead];
	typedRead = (typedRead + 1) % TextBufferSize;
	if (unicode != nullptr)
	{
		*unicode = e.unicode;
	}
	return e.key == 0 ? KEY_SPACE : KEY_CODE(e.key);
}

void inputClearTextBuffer()
{
	typedRead = typedWrite = 0;
}

void inputNewFrame()
{
	for (int code = 0; code < KEY_MAXSCAN; ++code)
	{
		KEY_PHASE &state = keyStates[code];
		if (state == PHASE_RELEASED || state == PHASE_PRESSRELEASE)
		{
			state = physicalKeys[code] = PHASE_UP;
			debug(LOG_NEVER, "This key is UP! %x, %d [%s]", code, code, scancodeNameOfCode(code));
		}
		else if (state == PHASE_PRESSED)
		{
			state = physicalKeys[code] = PHASE_DOWN;
			debug(LOG_NEVER, "This key is DOWN! %x, %d [%s]", code, code, scancodeNameOfCode(code));
		}
	}
	for (MouseState &m : mouseStates)
	{
		m.dragEnded = false;
		if (m.phase == PHASE_PRESSED)
		{
			m.phase = PHASE_DOWN;
		}
		else if (m.phase == PHASE_RELEASED || m.phase == PHASE_PRESSRELEASE || m.phase == PHASE_DOUBLECLICK)
		{
			m.phase = PHASE_UP;
		}
	}
	clickEvents.clear();
	wheelDelta = {0, 0};
}

void inputResetState()
{
	keyStates.fill(PHASE_UP);
	for (MouseState &m : mouseStates)
	{
		m.phase = PHASE_UP;
	}
}

void inputRestoreModifierKeys()
{
	for (int code = KEY_RSHIFT; code <= KEY_LMETA; ++code)
	{
		if (physicalKeys[code] != PHASE_UP)
		{
			keyStates[code] = physicalKeys[code];
		}
	}
}

void inputInitialise()
{
	keyStates.fill(PHASE_UP);
	physicalKeys.fill(PHASE_UP);
	mouseStates.fill(MouseState{});
	inputClearTextBuffer();
	clickEvents.clear();
	wheelDelta = {0, 0};
	wheelRemainder = {0.f, 0.f};
	const unsigned width = hooks.gameWidth ? hooks.gameWidth() : 640;
	const unsigned height = hooks.gameHeight ? hooks.gameHeight() : 480;
	mouseX = uint16_t(std::min(width / 2, 65535u));
	mouseY = uint16_t(std::min(height / 2, 65535u));
	dragStart = {mouseX, mouseY};
	dragKey = MOUSE_LMB;
}

void keyCodeName(KEY_CODE code, char *buffer, size_t size)
{
	if (buffer == nullptr || size == 0)
	{
		return;
	}
	const char *name;
	switch (code)
	{
	case KEY_LSHIFT:
		name = "Shift";
		break;
	case KEY_LCTRL:
		name = "Ctrl";
		break;
	case KEY_LALT:
		name = "Alt";
		break;
	case KEY_LMETA:
		name = "Cmd";
		break;
	default:
		if (static_cast<unsigned>(code) >= KEY_MAXSCAN)
		{
			name = "???";
			break;
		}
		{
			const auto &forward = keyTables().forward;
			auto it = forward.find(code);
			const SDL_Scancode sc = it != forward.end() ? it->second : SDL_Scancode(code);
			name = SDL_GetKeyName(SDL_GetKeyFromScancode(sc, SDL_KMOD_NONE, false));
		}
		break;
	}
	std::snprintf(buffer, size, "%s", name);
	if (buffer[0] >= 'a' && buffer[0] <= 'z' && buffer[1] != '\0')
	{
		buffer[0] = char(buffer[0] - 'a' + 'A');
	}
}

void KeyMapping_mouseKeyName(MOUSE_KEY_CODE code, char *buffer)
{
	static const char *const names[] = {"Mouse ???", "Mouse Left", "Mouse Middle",   "Mouse Right",
	                                    "Mouse 4",   "Mouse 5",    "Mouse Wheel Up", "Mouse Wheel Down"};
	const bool known = code >= MOUSE_LMB && code <= MOUSE_WDN;
	std::strcpy(buffer, names[known ? code : 0]);
}

void inputHandleKeyEvent(const SDL_KeyboardEvent &event)
{
	if (event.down)
	{
		const uint32_t editing = editingKey(event.key);
		if (editing != 0)
		{
			debug(LOG_INPUT, "Editing key: 0x%x, %d SDLkey=[%s] pressed", editing, editing, SDL_GetKeyName(event.key));
		}
		if (textInputActive())
		{
			pushTyped(editing != 0 ? editing : uint32_t(event.key), 0);
		}
		debug(LOG_INPUT, "Key Code (pressed): 0x%x, %d, SDLscancode=[%s]", event.scancode, event.scancode,
		      SDL_GetScancodeName(event.scancode));
		const KEY_CODE code = codeForScancode(event.scancode);
		if (code == KEY_MAXSCAN)
		{
			return;
		}
		const KEY_PHASE state = keyStates[code];
		if (state == PHASE_UP || state == PHASE_RELEASED || state == PHASE_PRESSRELEASE)
		{
			keyStates[code] = physicalKeys[code] = PHASE_PRESSED;
		}
		return;
	}
	debug(LOG_INPUT, "Key Code (*Depressed*): 0x%x, %d, SDLscancode=[%s]", event.scancode, event.scancode,
	      SDL_GetScancodeName(event.scancode));
	const KEY_CODE code = codeForScancode(event.scancode);
	if (code == KEY_MAXSCAN)
	{
		return;
	}
	physicalKeys[code] = PHASE_UP;
	if (keyStates[code] == PHASE_DOWN)
	{
		keyStates[code] = PHASE_RELEASED;
	}
	else if (keyStates[code] == PHASE_PRESSED)
	{
		keyStates[code] = PHASE_PRESSRELEASE;
	}
}

void inputhandleText(const SDL_TextInputEvent &event)
{
	if (event.text == nullptr || event.text[0] == '\0')
	{
		return;
	}
	size_t size = 0;
	uint32_t *codePoints = UTF8toUTF32(event.text, &size);
	if (codePoints == nullptr)
	{
		return;
	}
	debug(LOG_INPUT, "Keyboard: text input \"%s\"", event.text);
	if (textInputActive())
	{
		for (size_t i = 0; codePoints[i] != 0; ++i)
		{
			pushTyped(0, codePoints[i]);
		}
	}
	std::free(codePoints);
}

void inputHandleMouseMotionEvent(const SDL_MouseMotionEvent &event)
{
	mouseX = toGameCoordinate(event.x);
	mouseY = toGameCoordinate(event.y);
	MouseState &drag = mouseStates[dragKey];
	if ((drag.phase == PHASE_PRESSED || drag.phase == PHASE_DOWN) &&
	    (std::abs(int(mouseX) - dragStart.x) > DragThreshold || std::abs(int(mouseY) - dragStart.y) > DragThreshold))
	{
		drag.phase = PHASE_DRAG;
	}
}

void inputHandleMouseButtonEvent(const SDL_MouseButtonEvent &event)
{
	mouseX = toGameCoordinate(event.x);
	mouseY = toGameCoordinate(event.y);
	if (event.button < 1 || event.button > 5)
	{
		return;
	}
	const MOUSE_KEY_CODE key = MOUSE_KEY_CODE(event.button);
	const glm::ivec2 pos(mouseX, mouseY);
	clickEvents.push_back({event.down ? MousePress::Press : MousePress::Release, key, pos.x, pos.y});
	MouseState &m = mouseStates[key];
	if (event.down)
	{
		m.pressPos = pos;
		if (m.phase == PHASE_UP || m.phase == PHASE_RELEASED || m.phase == PHASE_PRESSRELEASE)
		{
			const uint32_t now = realTimeNow();
			if (now - m.lastPress < DoubleClickMs)
			{
				m.phase = PHASE_DOUBLECLICK;
				m.lastPress = 0;
			}
			else
			{
				m.phase = PHASE_PRESSED;
				m.lastPress = now;
			}
			if (key <= MOUSE_RMB)
			{
				dragKey = key;
				dragStart = pos;
			}
		}
		return;
	}
	m.releasePos = pos;
	m.dragEnded = m.phase == PHASE_DRAG;
	if (m.phase == PHASE_DRAG || m.phase == PHASE_DOWN)
	{
		m.phase = PHASE_RELEASED;
	}
	else if (m.phase == PHASE_PRESSED || m.phase == PHASE_DOUBLECLICK)
	{
		// A double click lasts one frame: released in it, it is a press and release of that frame.
		m.phase = PHASE_PRESSRELEASE;
	}
}

void inputHandleMouseWheelEvent(const SDL_MouseWheelEvent &event)
{
	// Whole steps; fractions (touchpads) accumulate until they make one.
	wheelRemainder += glm::vec2(event.x, event.y);
	const glm::ivec2 steps(int(std::trunc(wheelRemainder.x)), int(std::trunc(wheelRemainder.y)));
	wheelRemainder -= glm::vec2(steps);
	wheelDelta += steps;
	if (event.x > 0 || event.y > 0)
	{
		mouseStates[MOUSE_WUP] = {PHASE_PRESSED, 0, mouseStates[MOUSE_WUP].pressPos, mouseStates[MOUSE_WUP].releasePos};
	}
	else if (event.x < 0 || event.y < 0)
	{
		mouseStates[MOUSE_WDN] = {PHASE_PRESSED, 0, mouseStates[MOUSE_WDN].pressPos, mouseStates[MOUSE_WDN].releasePos};
	}
}

void inputSetPointerOutside(bool outside)
{
	mouseOutside = outside;
}

void inputLoseFocus()
{
	keyStates.fill(PHASE_UP);
	physicalKeys.fill(PHASE_UP);
}
