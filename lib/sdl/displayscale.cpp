// Display scale, window and game size, size changes and the fullscreen display modes.
#include "lib/sdl/displayscale.h"

#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/sdl/cursors.h"
#include "lib/sdl/inputstate.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sdl/vxwindow.h"
#include "lib/settings/vexmoorconfig.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>

namespace
{
// Percentage and factor hold the same scale and change together in setDisplayScale; 150 goes with
// 1.5. The game size is derived from the window size and this factor, so scale changes and window
// resizes both run storeGameSizeForWindow afterwards.
unsigned currentDisplayScale = 100;
float displayScaleFactor = 1.f;
unsigned windowWidth = 0, windowHeight = 0;
unsigned gameWidth = 0, gameHeight = 0;
// The leading empty entry stands for desktop fullscreen and is there even before a rebuild.
std::vector<std::optional<FullscreenDisplayMode>> fullscreenModes = {std::nullopt};
void (*displayScaleChangeHandler)(float) = nullptr;

// Must stay in ascending order: the searches below keep the last match or stop at the first scale
// that is too large.
const std::vector<unsigned> availableScales = {100, 125, 150, 200, 250, 300, 400, 500};

// Rounds down to an offered scale, so 175 gives 150; below 100 nothing fits and the answer is 0.
unsigned largestAvailableAtMost(double value)
{
	if (value < 100)
		return 0;
	unsigned best = 0;
	for (unsigned s : availableScales)
	{
		if (s <= value)
			best = s;
	}
	return best;
}

void storeGameSizeForWindow()
{
	// Fractions are dropped: 1366 x 768 at 125 gives 1092 x 614.
	gameWidth = static_cast<unsigned>(windowWidth / displayScaleFactor);
	gameHeight = static_cast<unsigned>(windowHeight / displayScaleFactor);
	pie_SetRenderWidth(gameWidth);
	pie_SetRenderHeight(gameHeight);
	pie_ResetRenderSurface();
}
}

void vxSetDisplayScaleChangeHandler(void (*handler)(float))
{
	displayScaleChangeHandler = handler;
}

void setDisplayScale(unsigned displayScale)
{
	ASSERT(displayScale >= 100, "Invalid display scale: %u", displayScale);
	currentDisplayScale = displayScale;
	displayScaleFactor = static_cast<float>(displayScale) / 100.f;
}

unsigned vxGetCurrentDisplayScale()
{
	return currentDisplayScale;
}

float vxGetDisplayScaleFactor()
{
	return displayScaleFactor;
}

const std::vector<unsigned> &vxAvailableDisplayScales()
{
	return availableScales;
}

unsigned vxGetMaximumDisplayScaleForWindowSize(unsigned width, unsigned height)
{
	// A scale fits when 640 x 480 game units still fit in the window, so the tighter side decides:
	// 1920 x 1080 gives min(3.0, 2.25), that is 225, rounded down to 200.
	double r = std::floor(100.0 * std::min(width / 640.0, height / 480.0));
	if (r > 500)
		return 500;
	return largestAvailableAtMost(r);
}

unsigned vxGetMaximumDisplayScaleForCurrentWindowSize()
{
	return vxGetMaximumDisplayScaleForWindowSize(windowWidth, windowHeight);
}

// Finds the smallest scale that brings both game dimensions down to the limit. For a 1920 x 1080
// window and a limit of 1300, 100 gives 1920, 125 gives 1536 and 150 gives 1280, so 150 is
// returned. If no permitted scale is enough, the largest permitted one is used, which is 0 for a
// window below 640 x 480.
unsigned vxDisplayScaleToFitLogicalSize(unsigned limit)
{
	unsigned m = vxGetMaximumDisplayScaleForCurrentWindowSize();
	for (unsigned s : availableScales)
	{
		if (s > m)
			break;
		if (windowWidth * 100 / s <= limit && windowHeight * 100 / s <= limit)
			return s;
	}
	return m;
}

unsigned vxGetDefaultBaseDisplayScale(unsigned display)
{
	float content = SDL_GetDisplayContentScale(display);
	debug(LOG_VX, "GetDisplayContentScale(%d)=%f", display, static_cast<double>(content));
	if (content <= 0.f)
		return 100;
	// A content scale of 1.75 becomes 175 and then 150, the next offered scale below.
	double s = std::max(100.0, std::ceil(static_cast<double>(content) * 100.0));
	if (s > 500)
		return 500;
	return largestAvailableAtMost(s);
}

bool vxChangeDisplayScale(unsigned scale)
{
	SDL_Window *window = vxGetWindow();
	if (!window)
	{
		debug(LOG_WARNING, "vxChangeDisplayScale called when window is not available");
		return false;
	}
	float f = static_cast<float>(scale) / 100.f;
	unsigned minW = static_cast<unsigned>(std::ceil(640.f * f)), minH = static_cast<unsigned>(std::ceil(480.f * f));
	// At 150 the window has to be at least 960 x 720; a smaller one is refused before anything has
	// changed.
	if (windowWidth < minW || windowHeight < minH)
		return false;
	setDisplayScale(scale);
	if (!(vxGetCurrentGfxBackend() && vxIsFullscreen()))
		SDL_SetWindowMinimumSize(window, static_cast<int>(minW), static_cast<int>(minH));
	// The old game size must be saved before storeGameSizeForWindow overwrites it, since the
	// deferred change reports both.
	unsigned oldW = gameWidth, oldH = gameHeight;
	storeGameSizeForWindow();
	vxNoteDeferredSizeChange(oldW, oldH, gameWidth, gameHeight);
	if (displayScaleChangeHandler)
		displayScaleChangeHandler(f);
	float x = 0, y = 0;
	// The pointer has not moved in the window, but its game position has: window point (900, 600)
	// at 150 is game point (600, 400). Clamping keeps the results within what the 16-bit casts can
	// hold.
	SDL_GetMouseState(&x, &y);
	debug(LOG_VX, "Old mouse position: %d, %d", getMouseX(), getMouseY());
	inputSetMousePosition(static_cast<uint16_t>(std::clamp(x / f, 0.f, 65535.f)),
	                      static_cast<uint16_t>(std::clamp(y / f, 0.f, 65535.f)));
	debug(LOG_VX, "New mouse position: %d, %d", getMouseX(), getMouseY());
	vxApplyDeferredSizeChange();
	return true;
}

// A size that meets the current minimum passes with the scale unchanged. Otherwise the largest
// scale for the wanted size is looked up, 125 for 800 x 600, and a size under 640 x 480 gives
// false with the scale kept.
bool vxReduceDisplayScalingIfNeeded(unsigned width, unsigned height)
{
	if (width >= vxMinimumWindowWidth() && height >= vxMinimumWindowHeight())
		return true;
	unsigned n = vxGetMaximumDisplayScaleForWindowSize(width, height);
	if (n < 100)
	{
		debug(LOG_VX, "Size (%d x %d) is smaller than the minimum supported at a 100%% display scale", width, height);
		return false;
	}
	debug(LOG_VX,
	      "The current Display Scale (%d%%) is too high for the desired window size. Reducing the current Display "
	      "Scale to the maximum possible for the desired window size: %d%%.",
	      currentDisplayScale, n);
	vxChangeDisplayScale(n);
	vex_setDisplayScale(n);
	return true;
}

bool vxChangeCursorScale(unsigned scale)
{
	if (!vxGetWindow())
	{
		debug(LOG_WARNING, "vxChangeCursorScale called when window is not available");
		return false;
	}
	if (scale != vex_getCursorScale())
	{
		// Stored before the reload, because the cursor loaders read the scale from this setting.
		vex_setCursorScale(scale);
		reloadCursors();
	}
	return true;
}

void handleWindowSizeChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight)
{
	// The window size goes in first because the game size is computed from it; the old size is
	// converted with the same factor, which a window resize does not change.
	windowWidth = newWidth;
	windowHeight = newHeight;
	storeGameSizeForWindow();
	vxNoteDeferredSizeChange(static_cast<unsigned>(oldWidth / displayScaleFactor),
	                         static_cast<unsigned>(oldHeight / displayScaleFactor), gameWidth, gameHeight);
	gfx_api::context::get().handleWindowSizeChange(oldWidth, oldHeight, newWidth, newHeight);
}

// Gives drawable pixels per window unit, 2.0 for a 1280-wide window with 2560 pixels. Without a
// graphics backend, a window or a positive size it stays 1, and either pointer may be null.
void vxGetWindowToRendererScaleFactor(float *horizontal, float *vertical)
{
	float h = 1.f, v = 1.f;
	if (vxGetCurrentGfxBackend())
	{
		SDL_Window *window = vxGetWindow();
		ASSERT(window != nullptr, "vxGetWindowToRendererScaleFactor called when window is not available");
		if (window)
		{
			int pw = 0, ph = 0, ww = 0, wh = 0;
			SDL_GetWindowSizeInPixels(window, &pw, &ph);
			SDL_GetWindowSize(window, &ww, &wh);
			debug(LOG_VX, "Window Logical Size (%d, %d) vs Drawable Size in Pixels (%d, %d)", ww, wh, pw, ph);
			if (ww > 0 && wh > 0)
			{
				h = static_cast<float>(pw) / static_cast<float>(ww);
				v = static_cast<float>(ph) / static_cast<float>(wh);
			}
		}
	}
	if (horizontal)
		*horizontal = h;
	if (vertical)
		*vertical = v;
}

void vxGetRenderedDisplayScale(unsigned *horizontal, unsigned *vertical)
{
	float h = 1.f, v = 1.f;
	vxGetWindowToRendererScaleFactor(&h, &v);
	if (horizontal)
		*horizontal = static_cast<unsigned>(std::ceil(currentDisplayScale * h));
	if (vertical)
		*vertical = static_cast<unsigned>(std::ceil(currentDisplayScale * v));
}

unsigned vxGetWindowWidth()
{
	return windowWidth;
}

unsigned vxGetWindowHeight()
{
	return windowHeight;
}

// Stores the numbers alone; the game size and the render surface keep their old values until
// something else updates them.
void vxSetWindowSize(unsigned width, unsigned height)
{
	windowWidth = width;
	windowHeight = height;
}

unsigned vxGetGameWidth()
{
	return gameWidth;
}

unsigned vxGetGameHeight()
{
	return gameHeight;
}

void vxSetGameSize(unsigned width, unsigned height)
{
	gameWidth = width;
	gameHeight = height;
}

// Checks run from size to refresh rate to colour depth, and the first failure decides. logReason
// comes back false only for rates from 59 up to just under 59.94, which are dropped without a log
// line; 59.94 and 60 pass.
bool vxFullscreenModeAcceptable(int width, int height, float refreshRate, int bitsPerChannel, bool &logReason)
{
	logReason = true;
	if (width < 640 || height < 480)
	{
		debug(LOG_VX, "Monitor mode logical resolution < %d x %d -- discarding entry", 640, 480);
		return false;
	}
	if (refreshRate < 59.f)
	{
		debug(LOG_VX, "Monitor mode refresh rate < 59 -- discarding entry");
		return false;
	}
	if (refreshRate < 59.94f)
	{
		logReason = false;
		return false;
	}
	if (bitsPerChannel < 8)
	{
		debug(LOG_INFO, "Monitor mode pixel format has R, G, or B bits < 8 -- discarding entry");
		return false;
	}
	return true;
}

void vxRebuildFullscreenModeList()
{
	fullscreenModes.clear();
	fullscreenModes.push_back(std::nullopt);
	int displayCount = 0;
	SDL_DisplayID *displays = SDL_GetDisplays(&displayCount);
	for (int d = 0; displays && d < displayCount; ++d)
	{
		int modeCount = 0;
		SDL_DisplayMode **modes = SDL_GetFullscreenDisplayModes(displays[d], &modeCount);
		if (!modes)
		{
			debug(LOG_ERROR, "Can't get the current display mode, because: %s", SDL_GetError());
			continue;
		}
		for (int m = 0; m < modeCount; ++m)
		{
			const SDL_DisplayMode *mode = modes[m];
			debug(LOG_VX, "Monitor [%d] %dx%d %f @%f %s", displays[d], mode->w, mode->h,
			      static_cast<double>(mode->pixel_density), static_cast<double>(mode->refresh_rate),
			      SDL_GetPixelFormatName(mode->format));
			const SDL_PixelFormatDetails *details = SDL_GetPixelFormatDetails(mode->format);
			// A format without details counts as 8 bits per channel, so the mode is not rejected
			// for its depth.
			int bits = details ? std::min({details->Rbits, details->Gbits, details->Bbits}) : 8;
			bool logged = false;
			if (!vxFullscreenModeAcceptable(mode->w, mode->h, mode->refresh_rate, bits, logged))
				continue;
			fullscreenModes.push_back(
			    FullscreenDisplayMode{mode->w, mode->h, mode->pixel_density, mode->refresh_rate, displays[d]});
			debug(LOG_VX, "Monitor [%d] %dx%d %f @%f %s", displays[d], mode->w, mode->h,
			      static_cast<double>(mode->pixel_density), static_cast<double>(mode->refresh_rate),
			      SDL_GetPixelFormatName(mode->format));
		}
		// SDL returns the pointers and modes as one block, so a single free is enough; the values
		// kept were copied into the list above.
		SDL_free(modes);
	}
	SDL_free(displays);
}

std::vector<std::optional<FullscreenDisplayMode>> vxGetFullscreenDisplayModes()
{
	return fullscreenModes;
}

std::optional<FullscreenDisplayMode> vxGetCurrentFullscreenDisplayMode()
{
	SDL_Window *window = vxGetWindow();
	if (!window)
	{
		debug(LOG_WARNING, "vxGetCurrentFullscreenDisplayMode called when window is not available");
		return std::nullopt;
	}
	SDL_DisplayID display = SDL_GetDisplayForWindow(window);
	if (display == 0)
	{
		debug(LOG_VX, "Failed to get current screen index: %s", SDL_GetError());
		display = 1;
	}
	const SDL_DisplayMode *mode = SDL_GetWindowFullscreenMode(window);
	// SDL returns null for desktop fullscreen, which matches the empty entry at the head of the
	// mode list.
	if (!mode)
		return std::nullopt;
	return FullscreenDisplayMode{mode->w, mode->h, mode->pixel_density, mode->refresh_rate, display};
}

bool vxChangeFullscreenDisplayMode(const std::optional<FullscreenDisplayMode> &mode)
{
	SDL_Window *window = vxGetWindow();
	if (!window)
	{
		debug(LOG_WARNING, "vxChangeFullscreenDisplayMode called when window is not available");
		return false;
	}
	if (!mode)
	{
		debug(LOG_INFO, "Changing fullscreen mode to Desktop Full");
		if (!SDL_SetWindowFullscreenMode(window, nullptr))
			debug(LOG_INFO, "Unable to set desktop fullscreen mode?: %s", SDL_GetError());
		vex_setFullscreenScreen(0);
		vex_setFullscreenWidth(0);
		vex_setFullscreenHeight(0);
		vex_setFullscreenPixelDensity(1.0f);
		vex_setFullscreenRefreshRate(0.f);
		return true;
	}
	debug(LOG_INFO, "Changing fullscreen mode to [%u] %dx%d", mode->screen, mode->width, mode->height);
	FullscreenDisplayMode wanted = *mode;
	// A zero width or height asks for the desktop mode of the named screen, or of the window's
	// screen when that is 0 too.
	if (wanted.width == 0 || wanted.height == 0)
	{
		debug(LOG_INFO, "Getting desktop display mode");
		SDL_DisplayID display = wanted.screen != 0 ? wanted.screen : SDL_GetDisplayForWindow(window);
		const SDL_DisplayMode *desktop = SDL_GetDesktopDisplayMode(display);
		if (!desktop)
		{
			debug(LOG_INFO, "Unable to get desktop DisplayMode?: %s", SDL_GetError());
			return false;
		}
		wanted = FullscreenDisplayMode{desktop->w, desktop->h, desktop->pixel_density, desktop->refresh_rate, display};
	}
	SDL_DisplayMode closest;
	if (!SDL_GetClosestFullscreenDisplayMode(wanted.screen, wanted.width, wanted.height, wanted.refreshRate,
	                                         wanted.pixelDensity > 1.f, &closest))
	{
		debug(LOG_INFO, "No closest DisplayMode found ([%u] [%u x %u]); error: %s", wanted.screen, wanted.width,
		      wanted.height, SDL_GetError());
		return false;
	}
	// The closest mode can differ from the one asked for, so the minimum size is tested on the
	// result.
	if (closest.w < 640 || closest.h < 480)
	{
		debug(LOG_INFO, "Closest fullscreen mode minimum logical resolution < %d x %d", 640, 480);
		return false;
	}
	if (!SDL_SetWindowFullscreenMode(window, &closest))
	{
		debug(LOG_INFO, "SDL_SetWindowFullscreenMode ([%u] [%u x %u]) failed: %s", wanted.screen, closest.w, closest.h,
		      SDL_GetError());
		return false;
	}
	// Saves the mode that was really set, not the one requested, and only after SDL accepted it.
	vex_setFullscreenScreen(static_cast<int>(closest.displayID));
	vex_setFullscreenWidth(closest.w);
	vex_setFullscreenHeight(closest.h);
	vex_setFullscreenPixelDensity(closest.pixel_density);
	vex_setFullscreenRefreshRate(closest.refresh_rate);
	return true;
}
