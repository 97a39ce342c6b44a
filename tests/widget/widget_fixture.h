// Widget test helpers: the input state fed with synthetic window-system events, and one frame of a screen
// (the run pass, the display pass, then the next frame of input).
#pragma once

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"

// A plain button of the given id and rectangle, attached to the parent.
inline std::shared_ptr<W_BUTTON> addButton(const std::shared_ptr<WIDGET> &parent, uint32_t id, int x, int y, int w,
                                           int h)
{
	W_BUTINIT init;
	init.id = id;
	init.x = int16_t(x);
	init.y = int16_t(y);
	init.width = uint16_t(w);
	init.height = uint16_t(h);
	auto button = std::make_shared<W_BUTTON>(&init);
	parent->attach(button);
	return button;
}

// The registered overlay screens in input order (the first is offered the mouse first), with their z-orders.
inline std::vector<std::pair<std::shared_ptr<W_SCREEN>, uint16_t>> overlayOrder()
{
	std::vector<std::pair<std::shared_ptr<W_SCREEN>, uint16_t>> order;
	widgForEachOverlayScreen(
	    [&](const std::shared_ptr<W_SCREEN> &overlay, uint16_t zOrder)
	    {
		    order.emplace_back(overlay, zOrder);
		    return true;
	    });
	return order;
}

class WidgetInputFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		InputPlatformHooks hooks;
		hooks.gameWidth = [] { return 640u; };
		hooks.gameHeight = [] { return 480u; };
		hooks.textInputActive = [] { return true; };
		inputSetPlatformHooks(hooks);
		vxPlatformInit(0, nullptr);
		inputInitialise();
		widgStartup();
	}
	void TearDown() override
	{
		widgShutdown();
		inputSetPlatformHooks({});
	}

	// Hands one event to the input state; the window test sends it through the window system's queue instead.
	virtual void send(SDL_Event &event)
	{
		switch (event.type)
		{
		case SDL_EVENT_MOUSE_BUTTON_DOWN:
		case SDL_EVENT_MOUSE_BUTTON_UP:
			inputHandleMouseButtonEvent(event.button);
			break;
		case SDL_EVENT_MOUSE_MOTION:
			inputHandleMouseMotionEvent(event.motion);
			break;
		case SDL_EVENT_MOUSE_WHEEL:
			inputHandleMouseWheelEvent(event.wheel);
			break;
		case SDL_EVENT_KEY_DOWN:
		case SDL_EVENT_KEY_UP:
			inputHandleKeyEvent(event.key);
			break;
		case SDL_EVENT_TEXT_INPUT:
			inputhandleText(event.text);
			break;
		default:
			break;
		}
	}
	// Delivers what was sent and runs one frame.
	virtual const std::vector<std::shared_ptr<WIDGET>> &runFrame(const std::shared_ptr<W_SCREEN> &screen)
	{
		const auto &returned = widgRunScreen(screen);
		widgDisplayScreen(screen);
		inputNewFrame();
		return returned;
	}

	const std::vector<std::shared_ptr<WIDGET>> &frame(const std::shared_ptr<W_SCREEN> &screen,
	                                                  const std::function<void()> &events)
	{
		events();
		return runFrame(screen);
	}

	void move(int x, int y)
	{
		SDL_Event e{};
		e.type = SDL_EVENT_MOUSE_MOTION;
		e.motion.x = float(x);
		e.motion.y = float(y);
		send(e);
	}
	void button(int x, int y, bool down, int which = SDL_BUTTON_LEFT)
	{
		move(x, y);
		SDL_Event e{};
		e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
		e.button.button = Uint8(which);
		e.button.down = down;
		e.button.clicks = 1;
		e.button.x = float(x);
		e.button.y = float(y);
		send(e);
	}
	void press(int x, int y, int which = SDL_BUTTON_LEFT) { button(x, y, true, which); }
	void release(int x, int y, int which = SDL_BUTTON_LEFT) { button(x, y, false, which); }
	void click(int x, int y, int which = SDL_BUTTON_LEFT)
	{
		press(x, y, which);
		release(x, y, which);
	}
	// Press, move and release, one frame each; what the release frame returned.
	const std::vector<std::shared_ptr<WIDGET>> &drag(const std::shared_ptr<W_SCREEN> &screen, int fromX, int fromY,
	                                                 int toX, int toY)
	{
		frame(screen, [&] { press(fromX, fromY); });
		frame(screen, [&] { move(toX, toY); });
		return frame(screen, [&] { release(toX, toY); });
	}
	void wheel(int x, int y, float amount)
	{
		move(x, y);
		SDL_Event e{};
		e.type = SDL_EVENT_MOUSE_WHEEL;
		e.wheel.y = amount;
		e.wheel.mouse_x = float(x);
		e.wheel.mouse_y = float(y);
		send(e);
	}
	void key(SDL_Scancode scancode, SDL_Keycode keycode, bool down, SDL_Keymod mod = SDL_KMOD_NONE)
	{
		SDL_Event e{};
		e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
		e.key.scancode = scancode;
		e.key.key = keycode;
		e.key.mod = mod;
		e.key.down = down;
		send(e);
	}
	void tap(SDL_Scancode scancode, SDL_Keycode keycode, SDL_Keymod mod = SDL_KMOD_NONE)
	{
		key(scancode, keycode, true, mod);
		key(scancode, keycode, false, mod);
	}
	void text(const char *utf8)
	{
		SDL_Event e{};
		e.type = SDL_EVENT_TEXT_INPUT;
		e.text.text = utf8;
		send(e);
	}
};
