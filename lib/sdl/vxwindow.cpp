// The window's modes, the per-frame event pump, the quit request and a few system queries.
#include "lib/sdl/vxwindow.h"

#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/sdl/cursors.h"
#include "lib/sdl/displayscale.h"
#include "lib/sdl/inputstate.h"
#include "lib/sdl/vxthreads.h"
#include "lib/settings/vexmoorconfig.h"

#include <SDL3/SDL.h>

#include <cmath>
#include <strings.h>

namespace
{
// Keeps the program's one window and its mode, and drives each frame. A frame drains SDL's queue,
// sending input events to the input code, window events to the handlers here and task events to
// the thread layer; it then hands over collected size changes, runs the installed main-loop step
// and closes the input frame. The state below is plain and unlocked, shared by the event handlers
// and the mode functions. Leaving fullscreen spans both: the mode change records the size it
// wants, and the next resize event applies it again.
SDL_Window *window = nullptr;
std::optional<video_backend> currentBackend;
// Serves as the display to centre on, and as the fallback when the window's own display cannot be
// found.
unsigned currentScreen = 0;
bool focusLost = false;
bool quitStored = false;
int quitExitCode = 0;
SDL_Event currentEvent;
void (*mainLoopStep)() = nullptr;
void (*gameSizeChangeHandler)(unsigned, unsigned, unsigned, unsigned) = nullptr;

struct WindowedRestore
{
	int width;
	int height;
	bool recentre;
};
// Set when fullscreen is left and used up by the next resize event, whatever size that event
// reports.
std::optional<WindowedRestore> pendingRestore;

struct DeferredSizeChange
{
	unsigned oldWidth, oldHeight, newWidth, newHeight;
};
// One record stands for every change since the last hand-over: the oldest old size and the newest
// new size.
std::optional<DeferredSizeChange> deferredSizeChange;

void setMinimumSize()
{
	SDL_SetWindowMinimumSize(window, static_cast<int>(vxMinimumWindowWidth()),
	                         static_cast<int>(vxMinimumWindowHeight()));
}

// Reads the size back from the window instead of trusting the event, since both the resize and the
// pixel-size event end here and the latter carries pixels, not window units.
void handleResize(const SDL_WindowEvent &event)
{
	debug(LOG_VX, "Window %d resized to %dx%d", event.windowID, event.data1, event.data2);
	debug(LOG_VX, "Window resized to window flags: %u", static_cast<unsigned>(SDL_GetWindowFlags(window)));
	unsigned oldW = vxGetWindowWidth(), oldH = vxGetWindowHeight();
	int newW = 0, newH = 0;
	if (window)
		SDL_GetWindowSize(window, &newW, &newH);
	handleWindowSizeChange(oldW, oldH, static_cast<unsigned>(newW), static_cast<unsigned>(newH));
	// The fullscreen size is kept out of the settings, because vxChangeWindowMode reads them to
	// find the windowed size to go back to.
	if (!(currentBackend.has_value() && vxGetCurrentWindowMode() == WINDOW_MODE_fullscreen))
	{
		vex_setWidth(newW);
		vex_setHeight(newH);
	}
	// The first resize after leaving fullscreen may report a size other than the one asked for, so
	// size and position are requested once more. The record is then cleared, so resize events
	// caused by this request take the other branch and cannot start a loop.
	if (pendingRestore)
	{
		if (window)
		{
			SDL_SetWindowSize(window, pendingRestore->width, pendingRestore->height);
			if (pendingRestore->recentre)
				SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(currentScreen),
				                      SDL_WINDOWPOS_CENTERED_DISPLAY(currentScreen));
			vxReduceDisplayScalingIfNeeded(static_cast<unsigned>(pendingRestore->width),
			                               static_cast<unsigned>(pendingRestore->height));
		}
		pendingRestore.reset();
	}
	else
	{
		vxReduceDisplayScalingIfNeeded(static_cast<unsigned>(newW), static_cast<unsigned>(newH));
	}
}

// A restored window may come back with another size or pixel density without a resize event having
// been handled. Both the window size and the drawable size are compared with what is known, and
// nothing happens when all four numbers agree.
void handleRestore()
{
	unsigned oldW = vxGetWindowWidth(), oldH = vxGetWindowHeight();
	int newW = 0, newH = 0, pixW = 0, pixH = 0;
	if (window)
		SDL_GetWindowSize(window, &newW, &newH);
	if (currentBackend && window)
		SDL_GetWindowSizeInPixels(window, &pixW, &pixH);
	auto drawable = gfx_api::context::get().getDrawableDimensions();
	if (oldW == static_cast<unsigned>(newW) && oldH == static_cast<unsigned>(newH) &&
	    drawable.first == static_cast<uint32_t>(pixW) && drawable.second == static_cast<uint32_t>(pixH))
		return;
	debug(LOG_VX, "Triggering handleWindowSizeChange from window restore event");
	handleWindowSizeChange(oldW, oldH, static_cast<unsigned>(newW), static_cast<unsigned>(newH));
}

void handleWindowEvent(const SDL_WindowEvent &event)
{
	switch (event.type)
	{
	case SDL_EVENT_WINDOW_SHOWN:
		debug(LOG_VX, "Window %d shown", event.windowID);
		break;
	case SDL_EVENT_WINDOW_HIDDEN:
		debug(LOG_VX, "Window %d hidden", event.windowID);
		break;
	case SDL_EVENT_WINDOW_EXPOSED:
		debug(LOG_VX, "Window %d exposed", event.windowID);
		break;
	case SDL_EVENT_WINDOW_MOVED:
		debug(LOG_VX, "Window %d moved to %d,%d", event.windowID, event.data1, event.data2);
		break;
	case SDL_EVENT_WINDOW_RESIZED:
	case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
		handleResize(event);
		break;
	case SDL_EVENT_WINDOW_MINIMIZED:
		debug(LOG_INFO, "Window %d minimized", event.windowID);
		break;
	case SDL_EVENT_WINDOW_MAXIMIZED:
		debug(LOG_VX, "Window %d maximized", event.windowID);
		break;
	case SDL_EVENT_WINDOW_RESTORED:
		debug(LOG_INFO, "Window %d restored", event.windowID);
		handleRestore();
		break;
	case SDL_EVENT_WINDOW_MOUSE_ENTER:
		inputSetPointerOutside(false);
		debug(LOG_VX, "Mouse entered window %d", event.windowID);
		forceCursorReapply();
		break;
	case SDL_EVENT_WINDOW_MOUSE_LEAVE:
		inputSetPointerOutside(true);
		debug(LOG_VX, "Mouse left window %d", event.windowID);
		break;
	case SDL_EVENT_WINDOW_FOCUS_GAINED:
		focusLost = false;
		forceCursorReapply();
		debug(LOG_VX, "Window %d gained keyboard focus", event.windowID);
		break;
	case SDL_EVENT_WINDOW_FOCUS_LOST:
		// vxWindowHasFocus answers from this flag, so it changes only when the pump handles a
		// focus event.
		focusLost = true;
		debug(LOG_VX, "Window %d lost keyboard focus", event.windowID);
		inputLoseFocus();
		break;
	case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
		debug(LOG_VX, "Window %d closed", event.windowID);
		window = nullptr;
		break;
	case SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED:
		if (SDL_Window *w = SDL_GetWindowFromID(event.windowID))
			debug(LOG_VX, "SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED with display content scale: %f",
			      static_cast<double>(SDL_GetDisplayContentScale(SDL_GetDisplayForWindow(w))));
		break;
	case SDL_EVENT_WINDOW_METAL_VIEW_RESIZED:
	case SDL_EVENT_WINDOW_HIT_TEST:
	case SDL_EVENT_WINDOW_ICCPROF_CHANGED:
	case SDL_EVENT_WINDOW_DISPLAY_CHANGED:
	case SDL_EVENT_WINDOW_SAFE_AREA_CHANGED:
	case SDL_EVENT_WINDOW_OCCLUDED:
	case SDL_EVENT_WINDOW_ENTER_FULLSCREEN:
	case SDL_EVENT_WINDOW_LEAVE_FULLSCREEN:
	case SDL_EVENT_WINDOW_DESTROYED:
	case SDL_EVENT_WINDOW_HDR_STATE_CHANGED:
		debug(LOG_VX, "Window %d got unknown event %d", event.windowID, static_cast<int>(event.type));
		break;
	default:
		break;
	}
}
}

SDL_Window *vxGetWindow()
{
	return window;
}

void vxSetWindow(SDL_Window *w)
{
	window = w;
}

std::optional<video_backend> vxGetCurrentGfxBackend()
{
	return currentBackend;
}

void vxSetCurrentGfxBackend(std::optional<video_backend> backend)
{
	currentBackend = backend;
}

unsigned vxGetCurrentScreen()
{
	return currentScreen;
}

void vxSetCurrentScreen(unsigned screen)
{
	currentScreen = screen;
}

void vxSetMainLoopStep(void (*step)())
{
	mainLoopStep = step;
}

void vxSetGameSizeChangeHandler(void (*handler)(unsigned, unsigned, unsigned, unsigned))
{
	gameSizeChangeHandler = handler;
}

// Merges successive changes: 800x600 to 1024x768, then 1024x768 to 1280x720, leaves a single
// change from 800x600 to 1280x720. The later old size is dropped because the interface never heard
// of it.
void vxNoteDeferredSizeChange(unsigned oldW, unsigned oldH, unsigned newW, unsigned newH)
{
	if (deferredSizeChange)
	{
		deferredSizeChange->newWidth = newW;
		deferredSizeChange->newHeight = newH;
	}
	else
	{
		deferredSizeChange = DeferredSizeChange{oldW, oldH, newW, newH};
	}
}

void vxApplyDeferredSizeChange()
{
	if (!deferredSizeChange)
		return;
	// Copied and cleared before the handler is called, so a change noted while it runs starts a
	// new record and is delivered next time instead of being lost.
	DeferredSizeChange change = *deferredSizeChange;
	deferredSizeChange.reset();
	screenCancelPendingDump();
	screen_RefreshBackdropGeometry(); // the backdrop covers the new interface size
	if (gameSizeChangeHandler)
		gameSizeChangeHandler(change.oldWidth, change.oldHeight, change.newWidth, change.newHeight);
}

unsigned vxMinimumWindowWidth()
{
	// Rounded up, so the window never falls below 640 by 480 units at the current scale: a factor
	// of 1.5 gives 960 by 720.
	return static_cast<unsigned>(std::ceil(640.f * vxGetDisplayScaleFactor()));
}

unsigned vxMinimumWindowHeight()
{
	return static_cast<unsigned>(std::ceil(480.f * vxGetDisplayScaleFactor()));
}

// Runs one frame, or stops at a quit event: then the flag is cleared and the function returns at
// once, leaving later events queued and skipping the size hand-over, the step and the end of the
// input frame.
void vxEventLoopOneFrame(bool *arg)
{
	ASSERT_OR_RETURN(, arg != nullptr, "No valid bContinue");
	bool *continueFlag = arg;
	while (SDL_PollEvent(&currentEvent))
	{
		switch (currentEvent.type)
		{
		case SDL_EVENT_QUIT:
			*continueFlag = false;
			return;
		case SDL_EVENT_KEY_DOWN:
		case SDL_EVENT_KEY_UP:
			inputHandleKeyEvent(currentEvent.key);
			break;
		case SDL_EVENT_TEXT_INPUT:
			inputhandleText(currentEvent.text);
			break;
		case SDL_EVENT_MOUSE_MOTION:
			inputHandleMouseMotionEvent(currentEvent.motion);
			break;
		case SDL_EVENT_MOUSE_BUTTON_DOWN:
		case SDL_EVENT_MOUSE_BUTTON_UP:
			inputHandleMouseButtonEvent(currentEvent.button);
			break;
		case SDL_EVENT_MOUSE_WHEEL:
			inputHandleMouseWheelEvent(currentEvent.wheel);
			break;
		default:
			if (currentEvent.type >= SDL_EVENT_WINDOW_FIRST && currentEvent.type <= SDL_EVENT_WINDOW_LAST)
				handleWindowEvent(currentEvent.window);
			break;
		}
		// Offered every event that did not end the loop; anything but a task is refused. Running
		// it here keeps tasks in queue order with the input around them.
		vxRunMainThreadTask(currentEvent);
	}
	// Comes after the queue is empty, so a burst of resize events reaches the interface as one
	// change, and before the step, so the step already works with the new size.
	vxApplyDeferredSizeChange();
	if (mainLoopStep)
		mainLoopStep();
	inputNewFrame();
}

void vxMainEventLoop(const std::function<void()> &onShutdown)
{
	currentEvent.type = 0;
	bool continueFlag = true;
	while (continueFlag)
		vxEventLoopOneFrame(&continueFlag);
	// Reached once, after the loop has seen a quit; an empty function is allowed.
	if (onShutdown)
		onShutdown();
}

void vxPumpEvents()
{
	SDL_PumpEvents();
}

// The order matters: cursors and window go while SDL still runs, and the tasks are discarded
// before SDL_Quit, because vxDiscardMainThreadTasks does nothing once the event subsystem is down.
void vxShutdown()
{
	freeCursors();
	if (window)
		SDL_DestroyWindow(window);
	window = nullptr;
	// Tasks still queued cannot run any more; they are destroyed unrun, as a refused post is.
	vxDiscardMainThreadTasks();
	SDL_Quit();
}

void vxQuit(int exitCode)
{
	// The first caller decides the exit code: vxQuit(3) followed by vxQuit(0) still ends with 3.
	// Each call pushes a quit event all the same.
	if (!quitStored)
	{
		quitStored = true;
		quitExitCode = exitCode;
	}
	SDL_Event event;
	SDL_zero(event);
	event.type = SDL_EVENT_QUIT;
	SDL_PushEvent(&event);
}

bool vxQuitRequested()
{
	if (!SDL_WasInit(SDL_INIT_EVENTS))
	{
		return false;
	}
	SDL_PumpEvents(); // turns a caught signal into its quit event
	return vxQuitPending();
}

bool vxQuitPending()
{
	// Only looks at the queue; the event stays there for the loop to act on.
	return SDL_WasInit(SDL_INIT_EVENTS) && SDL_HasEvent(SDL_EVENT_QUIT);
}

int vxGetQuitExitCode()
{
	return quitStored ? quitExitCode : 0;
}

// Without a backend or a window the answer is windowed, so callers always get a usable mode.
WINDOW_MODE vxGetCurrentWindowMode()
{
	if (!currentBackend)
		return WINDOW_MODE_windowed;
	if (!window)
	{
		debug(LOG_WARNING, "vxGetCurrentWindowMode called when window is not available");
		return WINDOW_MODE_windowed;
	}
	return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) ? WINDOW_MODE_fullscreen : WINDOW_MODE_windowed;
}

bool vxIsSupportedWindowMode(WINDOW_MODE mode)
{
	return mode == WINDOW_MODE_windowed || mode == WINDOW_MODE_fullscreen;
}

// Returns true when the mode is already set or the switch was accepted, false when the mode is
// unsupported or SDL refuses.
bool vxChangeWindowMode(WINDOW_MODE mode, bool silent)
{
	WINDOW_MODE current = vxGetCurrentWindowMode();
	if (current == mode)
		return true;
	if (!vxIsSupportedWindowMode(mode))
		return false;
	if (!silent)
		debug(LOG_INFO, "Changing window mode: %s -> %s", windowModeName(current), windowModeName(mode));
	if (mode == WINDOW_MODE_fullscreen)
	{
		if (!SDL_SetWindowFullscreen(window, true))
			return false;
		vxSetWindowIsResizable(false);
	}
	else
	{
		// Asked before fullscreen is left, so that the window comes back on the display it was
		// filling.
		SDL_DisplayID display = window ? SDL_GetDisplayForWindow(window) : 0;
		if (display == 0)
			display = currentScreen;
		if (!SDL_SetWindowFullscreen(window, false))
			return false;
		if (window)
		{
			SDL_SetWindowResizable(window, true);
			setMinimumSize();
		}
		else
		{
			debug(LOG_WARNING, "vxSetWindowIsResizable called when window is not available");
		}
		int width = vex_getWidth(), height = vex_getHeight();
		SDL_Rect bounds;
		// The saved size may be larger than this display: 2560x1440 on a usable area of 1920x1040
		// becomes 1920x1040. If the bounds cannot be read, the saved size is used as it is.
		if (SDL_GetDisplayUsableBounds(display, &bounds) && bounds.w > 0 && bounds.h > 0)
		{
			width = std::min(width, bounds.w);
			height = std::min(height, bounds.h);
		}
		SDL_SetWindowSize(window, width, height);
		SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
		// The window system may apply the size later or differently, so handleResize repeats the
		// request at the next resize event.
		pendingRestore = WindowedRestore{width, height, true};
	}
	// Window changes can be asynchronous; this waits for the pending ones to finish, up to a time
	// limit of SDL's, before the caller goes on.
	SDL_SyncWindow(window);
	return true;
}

// The result is whether the window is fullscreen afterwards, not whether the switch worked: a
// successful return to windowed mode gives false, and a failed one gives true.
bool vxToggleFullscreen()
{
	if (currentBackend && window && vxIsFullscreen())
		return !vxChangeWindowMode(WINDOW_MODE_windowed);
	return vxChangeWindowMode(WINDOW_MODE_fullscreen);
}

void vxSetWindowIsResizable(bool resizable)
{
	if (!window)
	{
		debug(LOG_WARNING, "vxSetWindowIsResizable called when window is not available");
		return;
	}
	SDL_SetWindowResizable(window, resizable);
	// The minimum is set anew because the display scale may have changed while the window had a
	// fixed size.
	if (resizable)
		setMinimumSize();
}

bool vxIsFullscreen()
{
	return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
}

bool vxIsMaximized()
{
	if (!window)
	{
		debug(LOG_WARNING, "vxIsMaximized called when window is not available");
		return false;
	}
	return (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
}

bool vxWindowHasFocus()
{
	return !focusLost;
}

void vxGrabMouse()
{
	if (!currentBackend)
		return;
	if (!window)
	{
		debug(LOG_WARNING, "vxGrabMouse called when window is not available - ignoring");
		return;
	}
	SDL_SetWindowMouseGrab(window, true);
}

void vxReleaseMouse()
{
	if (!currentBackend)
		return;
	if (!window)
	{
		debug(LOG_WARNING, "vxReleaseMouse called when window is not available - ignoring");
		return;
	}
	SDL_SetWindowMouseGrab(window, false);
}

void vxShowCursor(bool visible)
{
	if (visible)
		SDL_ShowCursor();
	else
		SDL_HideCursor();
}

uint64_t vxGetTicks()
{
	return SDL_GetTicks();
}

// Answers -1 for automatic, which includes an unset or empty hint, 0 for off and 1 for on;
// vxSetMinimizeOnFocusLoss takes the same values.
int vxGetMinimizeOnFocusLoss()
{
	const char *hint = SDL_GetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS);
	if (!hint || !*hint || strcasecmp(hint, "auto") == 0)
		return -1;
	return SDL_GetHintBoolean(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, false) ? 1 : 0;
}

void vxSetMinimizeOnFocusLoss(int mode)
{
	const char *value = mode == -1 ? "auto" : (mode == 0 ? "0" : (mode == 1 ? "1" : nullptr));
	// Any mode other than -1, 0 or 1 leaves the hint untouched. Override priority lets the choice
	// win over an environment variable.
	if (value)
		SDL_SetHintWithPriority(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, value, SDL_HINT_OVERRIDE);
}

bool vxOpenURL(const char *url)
{
	return SDL_OpenURL(url);
}

int vxGetSystemRamMB()
{
	// A negative answer becomes 0, so callers never see a negative amount.
	return std::max(SDL_GetSystemRAM(), 0);
}

int vxGetLogicalCPUCount()
{
	int count = SDL_GetNumLogicalCPUCores();
	// Never below 1, so callers can divide by it or size a thread pool with it.
	if (count <= 0)
	{
		debug(LOG_ERROR, "Failed to get logical CPU count - defaulting to 1");
		return 1;
	}
	return count;
}

VxString vxGetPlatformName()
{
	return VxString(SDL_GetPlatform());
}
