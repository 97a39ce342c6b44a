// Creates the window for a graphics backend, starts the renderer on it and falls back through the
// system's backends; headless runs start the null backend without a window.
#include "lib/sdl/gfx_backend.h"

#include "lib/framework/platformglue.h"
#include "lib/ivis_opengl/gfx_api_vk.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/sdl/appmenu.h"
#include "lib/sdl/cursors.h"
#include "lib/sdl/dialogs.h"
#include "lib/sdl/displayscale.h"
#include "lib/sdl/inputstate.h"
#include "lib/sdl/videoinitprogress.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sdl/vxwindow.h"
#include "lib/settings/vexmoorconfig.h"

#include <SDL3/SDL.h>
#include <SDL3/SDL_vulkan.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>
#include <cmath>
#include <strings.h>

namespace
{
// The X display connection is gone (the X server ended or the link broke). Nothing can be drawn or read any more;
// the default handler would run exit(), whose clean-up races the game's own threads and can corrupt the heap or
// hang the process, so it ends here at once.
int displayConnectionLost(void *)
{
	// The text goes straight to the descriptor from a static buffer, with no allocation or stdio
	// buffer involved; sizeof(line) - 1 leaves out the terminating zero.
	static const char line[] = "fatal   |The display connection was lost; the game ends.\n";
	if (write(STDERR_FILENO, line, sizeof(line) - 1) < 0)
	{
		// nothing more can be reported
	}
	// Xlib would call exit itself if this handler returned, so the process has to end here, by a
	// call that runs no atexit handlers or static destructors.
	_exit(1);
}

// On X11, installs the handler above in the window system library the video driver has loaded.
void handleDisplayLoss()
{
	// The driver name is null until the video subsystem is up, so this must run after its start.
	// Other drivers, such as wayland, are left alone.
	const char *driver = SDL_GetCurrentVideoDriver();
	if (driver == nullptr || strcmp(driver, "x11") != 0)
		return;
	// RTLD_NOLOAD gives a handle only if the library is already in the process, so asking for it
	// never loads it.
	void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
	if (x11 == nullptr)
		return;
	using IOErrorHandler = int (*)(void *);
	using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
	if (auto set = reinterpret_cast<SetIOErrorHandler>(dlsym(x11, "XSetIOErrorHandler")))
		set(displayConnectionLost);
	// This drops only the reference taken by dlopen above. The video driver still holds its own,
	// so the library and the installed handler stay.
	dlclose(x11);
}

// Most preferred first; OpenGL ES is only used when asked for.
std::vector<video_backend> availableBackends()
{
	// The order matters: the first entry is the default, and start-up takes its fallback
	// candidates from this list. Both lists hold the same two backends, so the version check
	// changes the preference, not the choice on offer.
	if (cocoaIsOperatingSystemAtLeastVersion(13, 0))
		return {video_backend::vulkan, video_backend::opengl};
	return {video_backend::opengl, video_backend::vulkan};
}

// Does not return, so callers need no recovery path after it.
void quitWithExitCode1()
{
	SDL_Quit();
	exit(1);
}
}

std::vector<video_backend> vxGetAvailableGfxBackendsForCurrentSystem()
{
	return availableBackends();
}

video_backend vxGetDefaultGfxBackendForCurrentSystem()
{
	auto list = availableBackends();
	if (list.empty())
	{
		ASSERT(!list.empty(), "Available backends list is empty?");
		return video_backend::opengl;
	}
	return list.front();
}

// Takes the entry after the given one and wraps at the end. With the list opengl, vulkan, a failed
// opengl gives vulkan and a failed vulkan gives opengl. A backend outside the list, such as
// opengles, gives the first entry.
video_backend vxGetNextFallbackGfxBackendForCurrentSystem(video_backend current)
{
	auto list = availableBackends();
	if (list.empty())
		return vxGetDefaultGfxBackendForCurrentSystem();
	auto it = std::find(list.begin(), list.end(), current);
	if (it == list.end())
	{
		debug(LOG_INFO, "Current failed backend is not in the available backends list: %s",
		      to_display_string(current).c_str());
		return list.front();
	}
	++it;
	return it == list.end() ? list.front() : *it;
}

gfx_api::context::swap_interval_mode vxSwapIntervalForVsync(int vsync)
{
	// The number is cast straight to the enum, so the range check has to come first. A setting of
	// 2 is logged and becomes sync_on.
	if (vsync >= -1 && vsync <= 1)
		return static_cast<gfx_api::context::swap_interval_mode>(vsync);
	debug(LOG_WARNING, "Invalid vsync value (%d); defaulting to vsync ON", vsync);
	return gfx_api::context::swap_interval_mode::sync_on;
}

// Window creation queues its switch to fullscreen as a main-thread task, which is why set-up stops
// if this registration fails.
bool vxSDLOneTimeInit()
{
	return vxRegisterMainThreadTaskEvent();
}

// SDL reads these attributes when it creates the window and the context, so this must run before
// either exists. The colour, depth and stencil sizes are minimums, not exact demands. Only the
// context request decides the result; a refused attribute is at most logged.
bool vxSDLPreWindowCreate_InitOpenGLAttributes(bool useOpenGLES, bool debugContext)
{
	SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
	SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
	SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
	if (!SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0))
		debug(LOG_ERROR, "Failed to set SDL_GL_FRAMEBUFFER_SRGB_CAPABLE: %s", SDL_GetError());
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
	SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
	// Window creation asks for no debug context; --gfxdebug reaches the renderer's context itself.
	(void)debugContext;
	bool ok = sdl_OpenGL_Impl::configureOpenGLContextRequest(sdl_OpenGL_Impl::getInitialContextRequest(useOpenGLES),
	                                                        useOpenGLES);
	if (!ok)
		debug(LOG_INFO, "Failed to configure initial OpenGL context request");
	return ok;
}

void vxSDLPreWindowCreate_InitVulkanLibrary()
{
	// No bundle here: the system's loader is found on the library path.
	if (!SDL_Vulkan_LoadLibrary(nullptr))
		debug(LOG_ERROR, "Failed to explicitly load Vulkan library");
}

// Makes the window for one backend and returns the settings the renderer factory needs. The steps
// build on each other: video start, backend attributes, display scale, window creation, then the
// sizes measured from the window that really appeared. Failed attributes or a failed window throw
// VxCreateWindowError, so the caller can try another backend; a missing video subsystem or display
// ends the process.
SDL_gfx_api_Impl_Factory::Configuration vxMainScreenSetup_CreateVideoWindow(video_backend backend, WINDOW_MODE mode,
                                                                            bool highDensity)
{
	// After a failed attempt with another backend the subsystem may already be running, and it is
	// then reused.
	if (!SDL_WasInit(SDL_INIT_VIDEO) && !SDL_InitSubSystem(SDL_INIT_VIDEO))
	{
		debug(LOG_VX, "SDL_InitSubSystem(%u) failed", static_cast<unsigned>(SDL_INIT_VIDEO));
		debug(LOG_FATAL, "Error: Could not initialise SDL video subsystem (%s).", SDL_GetError());
		quitWithExitCode1();
	}
	bool fullscreen = false, resizable = true;
	if (mode == WINDOW_MODE_fullscreen)
	{
		fullscreen = true;
		resizable = false;
	}
	else if (mode != WINDOW_MODE_windowed)
	{
		debug(LOG_ERROR, "Unsupported fullscreen mode specified: %d; using default", static_cast<int>(mode));
		// The stored setting is corrected too; the local flags already describe a resizable
		// window.
		vex_setFullscreen(WINDOW_MODE_windowed);
	}
	if (backend == video_backend::opengl || backend == video_backend::opengles)
	{
		if (!vxSDLPreWindowCreate_InitOpenGLAttributes(backend == video_backend::opengles, false))
			throw VxCreateWindowError("Failed to preinitialize the window OpenGL attributes");
	}
	else if (backend == video_backend::vulkan)
	{
		vxSDLPreWindowCreate_InitVulkanLibrary();
	}
	vxRebuildFullscreenModeList();

	int width = vex_getWidth(), height = vex_getHeight();
	// One missing dimension discards both, so a stored 1280 x 0 becomes 1024 x 768.
	if (width == 0 || height == 0)
	{
		width = 1024;
		height = 768;
	}
	// The minimum window size belongs to a display scale, so the stored scale is applied before
	// any minimum is read.
	setDisplayScale(vex_getDisplayScale());

	int displayCount = 0;
	SDL_DisplayID *displays = SDL_GetDisplays(&displayCount);
	// A failed query returns null, which skips the loop. The array belongs to the caller, and
	// SDL_free accepts null.
	for (int i = 0; displays && i < displayCount; ++i)
	{
		SDL_Rect bounds{};
		SDL_GetDisplayBounds(displays[i], &bounds);
		debug(LOG_VX, "Monitor %d: pos %d x %d : res %d x %d", static_cast<int>(displays[i]), bounds.x, bounds.y,
		      bounds.w, bounds.h);
	}
	SDL_free(displays);
	if (displayCount < 1)
	{
		debug(LOG_FATAL, "SDL_GetDisplays returned: %d, with error: %s", displayCount, SDL_GetError());
		quitWithExitCode1();
	}
	if (vex_getScreen() > displayCount)
	{
		debug(LOG_WARNING,
		      "Invalid screen [%d] defined in configuration; there are only %d displays; falling back to display 0",
		      vex_getScreen(), displayCount);
		vex_setScreen(0);
	}
	if (vex_getFullscreenScreen() > displayCount || vex_getFullscreenScreen() < 0)
	{
		debug(LOG_WARNING,
		      "Invalid fullscreen screen [%d] defined in configuration; there are only %d displays; falling back to "
		      "display 0",
		      vex_getFullscreenScreen(), displayCount);
		vex_setFullscreenScreen(0);
	}
	unsigned screen = static_cast<unsigned>(vex_getScreen());
	vxSetCurrentScreen(screen);
	// Kept for the size check after creation; a windowed start reads them again once the scale has
	// settled.
	unsigned minW = vxMinimumWindowWidth(), minH = vxMinimumWindowHeight();

	if (!fullscreen)
	{
		if (vex_getAutoAdjustDisplayScale())
		{
			// Screen 0 means the primary display; other values are used as display ids.
			SDL_DisplayID display = screen < 1 ? SDL_GetPrimaryDisplay() : screen;
			unsigned base = vxGetDefaultBaseDisplayScale(display);
			unsigned current = vxGetCurrentDisplayScale();
			// This step only raises the scale. The window grows by the same ratio, so the game
			// area keeps its size: going from 100 to 150 turns 1024 x 768 into 1536 x 1152.
			// Rounding up keeps a fraction from costing a pixel.
			if (base > current)
			{
				debug(LOG_VX,
				      "Increasing game Display Scale to better match calculated default base display scale: %u%% -> "
				      "%u%%",
				      current, base);
				setDisplayScale(base);
				width = static_cast<int>(std::ceil(width * static_cast<double>(base) / current));
				height = static_cast<int>(std::ceil(height * static_cast<double>(base) / current));
			}
		}
		if (static_cast<unsigned>(width) < vxMinimumWindowWidth() ||
		    static_cast<unsigned>(height) < vxMinimumWindowHeight())
		{
			// A window too small for its scale gets a scale that fits, but not below 100. Whatever
			// is still missing is added to the window by the std::max calls below.
			setDisplayScale(std::max(100u, vxGetMaximumDisplayScaleForWindowSize(width, height)));
		}
		minW = vxMinimumWindowWidth();
		minH = vxMinimumWindowHeight();
		width = std::max(width, static_cast<int>(minW));
		height = std::max(height, static_cast<int>(minH));
		SDL_Rect bounds;
		// The display's usable area is applied last and wins over the minimum. On a small screen
		// the window can therefore end up below minW or minH, which the check after creation deals
		// with.
		if (resizable && SDL_GetDisplayUsableBounds(screen, &bounds) && bounds.w > 0 && bounds.h > 0)
		{
			width = std::min(width, bounds.w);
			height = std::min(height, bounds.h);
		}
	}

	SDL_PropertiesID props = SDL_CreateProperties();
	SDL_SetStringProperty(props, SDL_PROP_WINDOW_CREATE_TITLE_STRING, "Vexmoor");
	SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_X_NUMBER, SDL_WINDOWPOS_CENTERED_DISPLAY(screen));
	SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_Y_NUMBER, SDL_WINDOWPOS_CENTERED_DISPLAY(screen));
	SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_WIDTH_NUMBER, width);
	SDL_SetNumberProperty(props, SDL_PROP_WINDOW_CREATE_HEIGHT_NUMBER, height);
	// The window is tied to one graphics interface when it is made, which is why a fallback to
	// another backend needs a new window.
	if (backend == video_backend::opengl || backend == video_backend::opengles)
		SDL_SetBooleanProperty(props, SDL_PROP_WINDOW_CREATE_OPENGL_BOOLEAN, true);
	else if (backend == video_backend::vulkan)
		SDL_SetBooleanProperty(props, SDL_PROP_WINDOW_CREATE_VULKAN_BOOLEAN, true);
	else
		debug(LOG_FATAL, "Should never happen");
	if (resizable)
		SDL_SetBooleanProperty(props, SDL_PROP_WINDOW_CREATE_RESIZABLE_BOOLEAN, true);
	if (highDensity)
		SDL_SetBooleanProperty(props, SDL_PROP_WINDOW_CREATE_HIGH_PIXEL_DENSITY_BOOLEAN, true);
	SDL_Window *window = SDL_CreateWindowWithProperties(props);
	SDL_DestroyProperties(props);
	if (!window)
	{
		// The text is copied at once, because a later SDL call may replace the message that
		// SDL_GetError points to.
		std::string error = SDL_GetError();
		debug(LOG_INFO, "Failed to create a window, because: %s", error.c_str());
		throw VxCreateWindowError(error);
	}
	vxSetWindow(window);
	handleDisplayLoss();

	std::optional<FullscreenDisplayMode> fsMode;
	if (vex_getFullscreenWidth() > 0 && vex_getFullscreenHeight() > 0)
		fsMode = FullscreenDisplayMode{vex_getFullscreenWidth(), vex_getFullscreenHeight(),
		                               vex_getFullscreenPixelDensity(), vex_getFullscreenRefreshRate(),
		                               static_cast<unsigned>(vex_getFullscreenScreen())};
	if (vxChangeFullscreenDisplayMode(fsMode))
	{
		// The mode is set even for a windowed start, ready for a later switch. The switch itself
		// is queued as a main-thread task instead of being made in the middle of window creation.
		if (fullscreen)
			vxPostToMainThread(
			    new VX_MAINTHREADEXECFUNC([] { vxChangeWindowMode(WINDOW_MODE_fullscreen, false); }));
	}
	else if (fullscreen)
	{
		debug(LOG_ERROR, "Failed to initialize at fullscreen mode ([%d] [%u x %u]); reverting to windowed mode",
		      screen, vex_getFullscreenWidth(), vex_getFullscreenHeight());
		vxChangeWindowMode(WINDOW_MODE_windowed, false);
	}

	int resultingWidth = 0, resultingHeight = 0;
	// The window system need not honour the requested size, so everything below works from the
	// measured one.
	SDL_GetWindowSize(window, &resultingWidth, &resultingHeight);
	if (!(vxGetCurrentGfxBackend() && vxIsFullscreen()) &&
	    (static_cast<unsigned>(resultingWidth) < minW || static_cast<unsigned>(resultingHeight) < minH))
	{
		debug(LOG_WARNING,
		      "Failed to create window at desired resolution: [%d] %d x %d; instead, received window of resolution: "
		      "[%d] %d x %d; which is below the required minimum size of %d x %d for the current display scale level",
		      screen, width, height, screen, resultingWidth, resultingHeight, minW, minH);
		// The first remedy keeps the window and lowers the scale to what fits. Only if not even
		// 100 fits is the window itself resized, with the scale at 100. SDL may carry out a resize
		// later than the call, so SDL_SyncWindow waits for it before the size is measured again.
		unsigned n = vxGetMaximumDisplayScaleForWindowSize(resultingWidth, resultingHeight);
		if (n >= 100)
		{
			debug(LOG_WARNING, "Reducing the display scale level to the maximum supported for this window size: %u",
			      n);
			setDisplayScale(n);
		}
		else
		{
			debug(LOG_ERROR, "The window size created by the system is too small!");
			setDisplayScale(100);
			SDL_SetWindowSize(window, 640, 480);
			SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(screen), SDL_WINDOWPOS_CENTERED_DISPLAY(screen));
			SDL_SyncWindow(window);
			SDL_GetWindowSize(window, &resultingWidth, &resultingHeight);
		}
		// Both branches set a new scale, and the minimum size given to the window below must match
		// it.
		minW = vxMinimumWindowWidth();
		minH = vxMinimumWindowHeight();
	}
	ASSERT(resultingWidth > 0 && resultingHeight > 0, "Invalid - SDL returned window width: %d, window height: %d",
	       resultingWidth, resultingHeight);
	vxSetWindowSize(static_cast<unsigned>(resultingWidth), static_cast<unsigned>(resultingHeight));
	// The game area is the window divided by the scale factor, and the renderer gets the same size
	// so that the two agree. With a factor of 1.5, a 1920 x 1080 window gives 1280 x 720;
	// fractions are cut, so a width of 1025 gives 683. A factor of 1 or less leaves the size as it
	// is.
	float f = vxGetDisplayScaleFactor();
	unsigned gameW = f > 1.f ? static_cast<unsigned>(resultingWidth / f) : static_cast<unsigned>(resultingWidth);
	unsigned gameH = f > 1.f ? static_cast<unsigned>(resultingHeight / f) : static_cast<unsigned>(resultingHeight);
	vxSetGameSize(gameW, gameH);
	pie_SetRenderWidth(gameW);
	pie_SetRenderHeight(gameH);
	SDL_SetWindowMinimumSize(window, static_cast<int>(minW), static_cast<int>(minH));
	SDL_SetWindowTitle(window, "Vexmoor");

	SDL_gfx_api_Impl_Factory::Configuration config;
	config.useOpenGLES = backend == video_backend::opengles;
	// For a backend other than Vulkan this is false whatever the configuration says.
	config.allowImplicitLayers = backend == video_backend::vulkan && vex_getAllowVulkanImplicitLayers();
	return config;
}

// Judges the window by the bits per pixel of its format. A missing window, an unknown format or a
// FOURCC format counts as 0 and gives false; 24 and 32 pass, and 16 passes with a logged notice. A
// depth of 8 or one not listed ends the process.
bool vxMainScreenSetup_VerifyWindow()
{
	SDL_Window *window = vxGetWindow();
	SDL_PixelFormat format = window ? SDL_GetWindowPixelFormat(window) : SDL_PIXELFORMAT_UNKNOWN;
	int bpp = SDL_ISPIXELFORMAT_FOURCC(format) ? 0 : SDL_BITSPERPIXEL(format);
	debug(LOG_VX, "Bpp = %d format %s", bpp, SDL_GetPixelFormatName(format));
	switch (bpp)
	{
	case 0:
		debug(LOG_ERROR, "Video mode %ux%u@%dbpp is not supported!", vxGetWindowWidth(), vxGetWindowHeight(),
		      vex_getBpp());
		return false;
	case 24:
	case 32:
		return true;
	case 16:
		debug(LOG_INFO, "Using colour depth of %i instead of a 32/24 bit depth (True color).", bpp);
		debug(LOG_INFO, "You will experience graphics glitches!");
		return true;
	case 8:
		debug(LOG_FATAL, "You don't want to play Vexmoor with a bit depth of %i, do you?", bpp);
		quitWithExitCode1();
		return false;
	default:
		debug(LOG_FATAL, "Unsupported bit depth: %i", bpp);
		exit(1);
	}
}

// Each error gets a line of its own, and the details section is left out when the list is empty.
std::string vxAllBackendsFailedText(const std::vector<std::string> &errors)
{
	std::string text = std::string(_("Failed to initialize graphics for all backends.")) + "\n\n";
	if (!errors.empty())
	{
		text += std::string(_("Error Details:")) + "\n";
		for (const auto &e : errors)
			text += e + "\n";
		text += "\n\n";
	}
	text += _("Please update and/or reinstall your graphics drivers, and check your system settings.");
	return text;
}

void failedToInitializeAnyGraphicsBackendMessage_internal(const std::vector<std::string> &errors)
{
	// The box structure holds bare pointers, so the text and the button must live until
	// SDL_ShowMessageBox returns.
	std::string text = vxAllBackendsFailedText(errors);
	const char *title = _("Vexmoor: Failed to initialize graphics");
	SDL_MessageBoxButtonData button{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, _("Close")};
	SDL_MessageBoxData box{};
	box.flags = SDL_MESSAGEBOX_ERROR;
	box.window = vxGetWindow();
	box.title = title;
	box.message = text.c_str();
	box.numbuttons = 1;
	box.buttons = &button;
	int chosen = 0;
	if (!SDL_ShowMessageBox(&box, &chosen))
		debug(LOG_FATAL, "Failed to display message box");
}

// Tries one backend after another until a renderer starts. An empty backend means headless: no
// window, a single attempt and no fallback. Otherwise a failed backend leaves the candidates and
// the next one gets its own window and renderer. On success the working backend is the current
// one; when all have failed, the current backend is empty and the collected errors have been put
// in a message box.
bool vxMainScreenSetup(std::optional<video_backend> backend, int antialiasing, WINDOW_MODE mode, int vsync,
                       int lodDistanceBias, unsigned shadowMapResolution, bool highDensity)
{
	// The renderer calls back through these hooks, so they are filled in before
	// context::initialize can need them.
	gfxPlatformHooks.systemRamMB = vxGetSystemRamMB;
	gfx_api::vkPromptToChangeBackend = vxPromptToChangeGfxBackendOnFailure;
	gfxPlatformHooks.showFatalError = vxShowGfxBackendFatalError;
	gfxPlatformHooks.resetAntialiasingSetting = vxDisableAntialiasingSetting;
	gfxPlatformHooks.logicalWindowSize = [](int *w, int *h) {
		*w = static_cast<int>(vxGetWindowWidth());
		*h = static_cast<int>(vxGetWindowHeight());
	};
	int version = SDL_GetVersion();
	char versionText[512];
	snprintf(versionText, sizeof(versionText), "Linked SDL version: %u.%u.%u\n", SDL_VERSIONNUM_MAJOR(version),
	         SDL_VERSIONNUM_MINOR(version), SDL_VERSIONNUM_MICRO(version));
	if (gfxPlatformHooks.appendCrashDumpLine)
		gfxPlatformHooks.appendCrashDumpLine(versionText);
	debug(LOG_VX, "%s", versionText);
	if (!vxSDLOneTimeInit())
		return false;
	if (!SDL_SetHint("SDL_VIDEO_MAC_FULLSCREEN_SPACES", "1"))
		debug(LOG_WARNING, "Failed to set hint: SDL_HINT_VIDEO_MAC_FULLSCREEN_SPACES");
	if (!SDL_SetHint("SDL_MOUSE_DPI_SCALE_CURSORS", "1"))
		debug(LOG_WARNING, "Failed to set hint: SDL_HINT_MOUSE_DPI_SCALE_CURSORS");
	const char *minimizeHint = SDL_GetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS);
	// A hint that is already set to something other than "auto" wins over the configuration. A
	// configured value outside -1 to 1 counts as -1.
	if (!(minimizeHint && *minimizeHint && strcasecmp(minimizeHint, "auto") != 0))
	{
		int setting = vex_getMinimizeOnFocusLoss();
		vxSetMinimizeOnFocusLoss(setting >= -1 && setting <= 1 ? setting : -1);
	}
	gfx_api::context::swap_interval_mode swapMode = vxSwapIntervalForVsync(vsync);

	std::vector<video_backend> candidates = availableBackends();
	std::vector<std::string> errors;
	// Remembered before the next call, because an empty backend has two meanings afterwards: a
	// headless start if none was requested, or a request with nothing left to try.
	const bool backendRequested = backend.has_value();
	auto progress = vxResumeFailedVideoInit(backend, candidates, errors);
	if (backendRequested && !backend)
	{
		progress->RecordInitFinished(false);
		failedToInitializeAnyGraphicsBackendMessage_internal(errors);
		vxSetCurrentGfxBackend(std::nullopt);
		return false;
	}

	std::optional<float> mipLodBias;
	// The setting is in hundredths, so 50 gives 0.5 and -25 gives -0.25. Zero leaves the optional
	// empty instead of passing a bias of 0.
	if (lodDistanceBias != 0)
		mipLodBias = static_cast<float>(lodDistanceBias) / 100.f;
	std::optional<video_backend> b = backend;
	for (;;)
	{
		vxSetCurrentGfxBackend(b);
		progress->RecordAttemptingBackend(b);
		debug(LOG_INFO, "Attempting to initialize backend: %s", b ? to_display_string(*b).c_str() : "(headless)");
		try
		{
			SDL_gfx_api_Impl_Factory::Configuration config;
			if (b)
				config = vxMainScreenSetup_CreateVideoWindow(*b, mode, highDensity);
			// This runs after window creation, so it also overrides a numeric locale set during
			// it. From here on the C functions read and write numbers with a point as the decimal
			// separator.
			setlocale(LC_NUMERIC, "C");
			SDL_gfx_api_Impl_Factory factory(b ? vxGetWindow() : nullptr, config);
			gfx_api::backend_type type = !b                          ? gfx_api::backend_type::backend_headless
			                             : *b == video_backend::vulkan ? gfx_api::backend_type::backend_vk
			                                                           : gfx_api::backend_type::backend_gl;
			if (!gfx_api::context::initialize(factory, antialiasing, swapMode, mipLodBias, shadowMapResolution, type))
			{
				if (b)
				{
					// The window was made for the failed backend, so it is destroyed before the
					// next attempt. Clearing the stored pointer keeps later code from reaching the
					// dead window.
					if (vxGetWindow())
						SDL_DestroyWindow(vxGetWindow());
					vxSetWindow(nullptr);
					throw VxInitializeGraphicsContextError("Failed to initialize gfx_api::context");
				}
				debug(LOG_FATAL, "gfx_api::context::get().initialize failed for headless-mode backend?");
				SDL_Quit();
				exit(1);
			}
			if (b)
			{
				vxMainScreenSetup_VerifyWindow();
				if (vex_getColouredCursor())
					loadColourCursors();
				else
					loadBuiltInCursors();
				cocoaAddHelpMenu();
			}
			// Window creation may have raised or lowered the scale, so the setting is brought in
			// line with the one in use.
			vex_setDisplayScale(vxGetCurrentDisplayScale());
			// True only when a fallback has replaced the requested backend; the working one then
			// becomes the saved setting.
			if (backendRequested && b != backend)
			{
				vex_setGfxBackend(*b);
				vex_saveGfxConfig();
			}
			progress->RecordInitFinished(true);
			return true;
		}
		catch (const VxInitializeBackendError &e)
		{
			// Window and renderer failures both arrive here through their common base class; an
			// exception of another type leaves the function.
			if (b)
			{
				errors.push_back("[" + to_display_string(*b) + "]: " + e.what());
				progress->RecordFailedBackend(b, e.what());
			}
		}
		if (!b)
		{
			progress->RecordInitFinished(false);
			return false;
		}
		progress->RecordFailedBackend(b, "Failed to initialize");
		// Without this removal the loop could try the same backend for ever. A requested opengles
		// is not in the list opengl, vulkan, so both of those can still follow it.
		candidates.erase(std::remove(candidates.begin(), candidates.end(), *b), candidates.end());
		if (candidates.empty())
		{
			progress->RecordInitFinished(false);
			failedToInitializeAnyGraphicsBackendMessage_internal(errors);
			vxSetCurrentGfxBackend(std::nullopt);
			return false;
		}
		b = candidates.front();
	}
}

// Returns true only for the button with id 1, which the Return key also selects. "Not Now", the
// Escape key and a box that could not be shown all count as no.
bool shouldResetGfxBackendPrompt_internal(video_backend current, video_backend next, const std::string &verb,
                                          const std::string &noun, const std::string &details)
{
	std::string title = "Vexmoor: Failed to " + verb + " " + noun;
	std::string text = "Failed to " + verb + " " + noun + " for backend: " + to_display_string(current) + ".\n\n";
	if (!details.empty())
		text += "Error Details: \n\"" + details + "\"\n\n";
	text += "Do you want to reset the graphics backend to: " + to_display_string(next) + "?";
	std::string resetLabel = "Reset to " + to_display_string(next);
	SDL_MessageBoxButtonData buttons[2] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, resetLabel.c_str()},
	                                       {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "Not Now"}};
	SDL_MessageBoxData box{};
	box.flags = SDL_MESSAGEBOX_ERROR;
	box.window = vxGetWindow();
	box.title = title.c_str();
	box.message = text.c_str();
	box.numbuttons = 2;
	box.buttons = buttons;
	int chosen = 0;
	if (!SDL_ShowMessageBox(&box, &chosen))
	{
		debug(LOG_FATAL, "Failed to display message box");
		return false;
	}
	return chosen == 1;
}

// The result tells whether there was a question to put, not how it was answered: true also follows
// a refusal. False means that no backend is current or that the fallback is the same backend.
bool vxPromptToChangeGfxBackendOnFailure(const std::string &details)
{
	auto current = vxGetCurrentGfxBackend();
	if (!current)
	{
		ASSERT(false, "Can't reset gfx backend when there is no gfx backend.");
		return false;
	}
	video_backend next = vxGetNextFallbackGfxBackendForCurrentSystem(*current);
	if (next == *current)
		return false;
	if (shouldResetGfxBackendPrompt_internal(*current, next, "draw", "graphics", details))
	{
		vxChangeGfxBackendSetting(next, true);
		vex_saveGfxConfig();
	}
	return true;
}

void vxChangeGfxBackendSetting(video_backend backend, bool showDialog)
{
	vex_setGfxBackend(backend);
	if (showDialog)
	{
		std::string title = "Backend reset to: " + to_display_string(backend);
		vxDisplayDialog(VX_DIALOG_INFO, title.c_str(),
		                "(Note: Do not specify a --gfxbackend option, or it will override this new setting.)\n\n"
		                "Please restart Vexmoor to use the new graphics setting.");
	}
}

// Unlike the backend setter above, this one also saves the configuration.
void vxDisableAntialiasingSetting()
{
	vex_setAntialiasing(0);
	vex_saveGfxConfig();
}

// Only shows the message; ending the program is left to the caller. Without a current backend the
// name stays blank.
void vxShowGfxBackendFatalError(const std::string &details)
{
	auto current = vxGetCurrentGfxBackend();
	std::string name = current ? to_display_string(*current) : "";
	std::string title = "Graphics Error: " + name;
	std::string text = "An error occured with graphics backend: " + name + ".\n\n";
	if (!details.empty())
		text += "Error Details: \n\"" + details + "\"\n\n";
	text += "Vexmoor will now close.";
	vxDisplayDialog(VX_DIALOG_ERROR, title.c_str(), text.c_str());
}
