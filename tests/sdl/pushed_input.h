// Window tests drive a program with input they push into the window system's queue. Every window test of a run
// shares one virtual X server, where another test's window opening or closing over ours moves the real pointer in
// and out of it and takes the keyboard focus: the window system then reports real pointer motion, crossings, focus
// changes and released keys, which can land between a test's press and release. Pushed events carry devices of
// their own; input from the real devices is dropped.
#pragma once

#include "lib/sdl/inputstate.h"

#include <SDL3/SDL.h>

namespace pushedinput
{
// The device of pushed pointer and key events: neither a real mouse nor a real keyboard has it.
constexpr Uint32 kPushedDevice = 0x5658'5053;

// The device field of a pointer or key event; null for other events.
inline Uint32 *deviceOf(SDL_Event &event)
{
	switch (event.type)
	{
	case SDL_EVENT_MOUSE_MOTION:
		return &event.motion.which;
	case SDL_EVENT_MOUSE_BUTTON_DOWN:
	case SDL_EVENT_MOUSE_BUTTON_UP:
		return &event.button.which;
	case SDL_EVENT_MOUSE_WHEEL:
		return &event.wheel.which;
	case SDL_EVENT_KEY_DOWN:
	case SDL_EVENT_KEY_UP:
		return &event.key.which;
	default:
		return nullptr;
	}
}

inline bool SDLCALL keepPushedInput(void *, SDL_Event *event)
{
	switch (event->type)
	{
	case SDL_EVENT_WINDOW_MOUSE_ENTER:
	case SDL_EVENT_WINDOW_MOUSE_LEAVE:
	case SDL_EVENT_WINDOW_FOCUS_GAINED:
	case SDL_EVENT_WINDOW_FOCUS_LOST:
		return false;
	default:
		const Uint32 *device = deviceOf(*event);
		return device == nullptr || *device == kPushedDevice;
	}
}

// From now on only pushed input reaches the program (call once the window system is up: its start-up clears the
// filter). The pushed pointer is inside the window whatever crossings came before.
inline void keepOnlyPushedInput()
{
	SDL_SetEventFilter(keepPushedInput, nullptr);
	inputSetPointerOutside(false);
}

// Marks an input event as pushed by the test.
inline void markPushed(SDL_Event &event)
{
	if (Uint32 *device = deviceOf(event))
		*device = kPushedDevice;
}
} // namespace pushedinput
