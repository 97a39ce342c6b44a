// Display scale, window and game size, and the fullscreen display modes.
#pragma once

#include <optional>
#include <vector>

// Window creation fills one of these only when both configured fullscreen sizes are above zero.
// Otherwise it passes an empty optional, so a mode with zero sizes is not used to mean "none
// chosen".
struct FullscreenDisplayMode
{
	int width = 0;
	int height = 0;
	float pixelDensity = 1.f;
	float refreshRate = 0.f;
	unsigned screen = 0;

	// The floats are compared exactly, so 1920 x 1080 at 59.94 and at 60 are different modes, as
	// are equal sizes on two screens.
	bool operator==(const FullscreenDisplayMode &o) const
	{
		return width == o.width && height == o.height && pixelDensity == o.pixelDensity &&
		       refreshRate == o.refreshRate && screen == o.screen;
	}
};

// The scale is a percentage; 100 is the lowest level window creation falls back to.
void setDisplayScale(unsigned scale);
unsigned vxGetCurrentDisplayScale();
float vxGetDisplayScaleFactor();
const std::vector<unsigned> &vxAvailableDisplayScales();
// Window creation takes a result below 100 to mean that the window is too small at any scale.
unsigned vxGetMaximumDisplayScaleForWindowSize(unsigned width, unsigned height);
unsigned vxGetMaximumDisplayScaleForCurrentWindowSize();
unsigned vxDisplayScaleToFitLogicalSize(unsigned limit);
unsigned vxGetDefaultBaseDisplayScale(unsigned display);
bool vxChangeDisplayScale(unsigned scale);
bool vxReduceDisplayScalingIfNeeded(unsigned width, unsigned height);
bool vxChangeCursorScale(unsigned scale);
void handleWindowSizeChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight);
void vxGetWindowToRendererScaleFactor(float *horizontal, float *vertical);
void vxGetRenderedDisplayScale(unsigned *horizontal, unsigned *vertical);

unsigned vxGetWindowWidth();
unsigned vxGetWindowHeight();
void vxSetWindowSize(unsigned width, unsigned height);
unsigned vxGetGameWidth();
unsigned vxGetGameHeight();
void vxSetGameSize(unsigned width, unsigned height);

void vxRebuildFullscreenModeList();
std::vector<std::optional<FullscreenDisplayMode>> vxGetFullscreenDisplayModes();
std::optional<FullscreenDisplayMode> vxGetCurrentFullscreenDisplayMode();
// An empty mode is passed when no fullscreen size is configured. A fullscreen start goes ahead
// only if this returns true.
bool vxChangeFullscreenDisplayMode(const std::optional<FullscreenDisplayMode> &mode);
// Whether a display mode passes the list's filter (size, refresh rate, colour depth).
bool vxFullscreenModeAcceptable(int width, int height, float refreshRate, int bitsPerChannel, bool &logReason);
void vxSetDisplayScaleChangeHandler(void (*handler)(float scale));
