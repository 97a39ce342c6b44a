// Synthetic mouse and keyboard input handed to the input state as the window system's events would be, for the
// interface tests with and without a window.
#pragma once

#include "lib/sdl/inputstate.h"

#include <SDL3/SDL.h>

struct SyntheticInput
{
	static void move(int x, int y)
	{
		SDL_MouseMotionEvent m{};
		m.type = SDL_EVENT_MOUSE_MOTION;
		m.x = float(x);
		m.y = float(y);
		inputHandleMouseMotionEvent(m);
	}
	static void button(int x, int y, bool down, int which = SDL_BUTTON_LEFT)
	{
		move(x, y);
		SDL_MouseButtonEvent e{};
		e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
		e.button = Uint8(which);
		e.down = down;
		e.x = float(x);
		e.y = float(y);
		inputHandleMouseButtonEvent(e);
	}
	// A key going down or up; held keys (modifiers) stay down until they go up.
	static void keyEvent(SDL_Scancode scancode, SDL_Keycode keycode, bool down)
	{
		SDL_KeyboardEvent e{};
		e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
		e.scancode = scancode;
		e.key = keycode;
		e.down = down;
		inputHandleKeyEvent(e);
	}
	static void key(SDL_Scancode scancode, SDL_Keycode keycode)
	{
		keyEvent(scancode, keycode, true);
		keyEvent(scancode, keycode, false);
	}
	static void typeText(const char *text)
	{
		SDL_TextInputEvent t{};
		t.type = SDL_EVENT_TEXT_INPUT;
		t.text = text;
		inputhandleText(t);
	}

};
