// OpenGL context requests and swaps, Vulkan hooks and headless pacing over the SDL window.
#include "lib/sdl/gfx_glue.h"

#include "lib/framework/debug.h"

#include <SDL3/SDL.h>
#include <SDL3/SDL_vulkan.h>

#include <string>
#include <thread>

namespace
{
// One state for the whole process: swapWindow updates its timing and setSwapInterval its vsync
// flag.
SwapGuardState swapGuard;

// Writes one log entry for each line of the report. Empty lines are dropped, and a last line
// without a newline still counts.
void logReport(code_part part, const std::string &report)
{
	size_t start = 0;
	while (start < report.size())
	{
		size_t end = report.find('\n', start);
		std::string line = report.substr(start, end == std::string::npos ? std::string::npos : end - start);
		if (!line.empty() && debugPartEnabled[part])
			debug_log(__LINE__, part, __func__, "%s", line.c_str());
		if (end == std::string::npos)
			break;
		start = end + 1;
	}
}
}

// Finds swaps that return at once although vsync is on or the window is minimised, and works out a
// sleep to hold the frame rate down. A swap counts as fast if it took under 2 ms and ended less
// than 8 ms (16 when minimised) after the previous one. From a count of 0, the first five fast
// swaps (three when minimised) only raise the count. After that a gap of 3 ms with vsync gives 8 -
// 3 = 5 ms. The caller does the sleeping.
uint32_t swapGuardStep(SwapGuardState &state, uint64_t before, uint64_t after, bool minimised)
{
	if ((state.vsyncRequested || minimised) && after < before + 2)
	{
		const uint64_t minGap = minimised ? 16 : 8;
		const uint64_t gap = after - state.lastSwapEnd;
		if (gap < minGap)
		{
			const int32_t allowance = minimised ? 2 : 4;
			uint32_t sleep = 0;
			if (state.fastSwapCount <= allowance)
				++state.fastSwapCount;
			else
				sleep = static_cast<uint32_t>(minGap - gap);
			// Recorded as if the sleep were already over, so the next gap is measured from its
			// planned end.
			state.lastSwapEnd = after + sleep;
			return sleep;
		}
	}
	// A normal swap takes back one count instead of clearing it, so one slow frame among fast ones
	// allows just one more swap without a sleep.
	if (state.fastSwapCount > 0)
		--state.fastSwapCount;
	state.lastSwapEnd = after;
	return 0;
}

std::unique_ptr<gfx_api::backend_Null_Impl> SDL_gfx_api_Impl_Factory::createNullBackendImpl() const
{
	return std::make_unique<sdl_Null_Impl>();
}

std::unique_ptr<gfx_api::backend_OpenGL_Impl> SDL_gfx_api_Impl_Factory::createOpenGLBackendImpl() const
{
	ASSERT_OR_RETURN(nullptr, window != nullptr, "Invalid SDL_Window*");
	return std::make_unique<sdl_OpenGL_Impl>(window, config.useOpenGLES);
}

std::unique_ptr<gfx_api::backend_Vulkan_Impl> SDL_gfx_api_Impl_Factory::createVulkanBackendImpl() const
{
	ASSERT_OR_RETURN(nullptr, window != nullptr, "Invalid SDL_Window*");
	return std::make_unique<sdl_Vulkan_Impl>(window, config.allowImplicitLayers);
}

sdl_OpenGL_Impl::sdl_OpenGL_Impl(SDL_Window *window, bool useOpenGLES)
    : window(window), useOpenGLES(useOpenGLES), request(getInitialContextRequest(useOpenGLES))
{
}

sdl_OpenGL_Impl::GLContextRequests sdl_OpenGL_Impl::getInitialContextRequest(bool useOpenGLES)
{
	return useOpenGLES ? OpenGLES30 : OpenGLCore_HighestAvailable;
}

const char *sdl_OpenGL_Impl::contextName(GLContextRequests request)
{
	// Indexed by the request's number, so the order here must match GLContextRequests.
	static const char *const names[] = {"OpenGL 3.3", "OpenGL 3.2", "OpenGL 3.1", "OpenGL 3.0", "OpenGL ES 3.0"};
	return request < MAX_CONTEXT_REQUESTS ? names[request] : "unknown";
}

// The request's number is subtracted from minor version 3, so request 0 asks for 3.3 and request 3
// for 3.0. Requests from OpenGLES30 upwards are refused before an attribute is touched.
bool sdl_OpenGL_Impl::configureOpenGLContextRequest(GLContextRequests request, bool)
{
	if (request >= OpenGLES30)
		return false;
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3 - static_cast<int>(request));
	return true;
}

gfx_api::GLADloadproc sdl_OpenGL_Impl::getGLGetProcAddress()
{
	return reinterpret_cast<gfx_api::GLADloadproc>(SDL_GL_GetProcAddress);
}

// Steps down one version after each failure, from 3.3 to 3.0, and leaves the request that worked
// in the member, where isOpenGLES reads it. The failures are gathered first because their
// importance depends on the outcome: errors if no version worked, otherwise just entries in the 3D
// log.
bool sdl_OpenGL_Impl::createGLContext()
{
	std::string report;
	// The first try uses the attributes set before the window was created; only the retries
	// configure them here.
	SDL_GLContext context = SDL_GL_CreateContext(window);
	while (!context)
	{
		report += std::string("Failed to create an ") + contextName(request) + " context! [" + SDL_GetError() +
		          "]\n";
		request = static_cast<GLContextRequests>(request + 1);
		if (request > OpenGL30)
		{
			logReport(LOG_ERROR, report);
			return false;
		}
		configureOpenGLContextRequest(request, useOpenGLES);
		context = SDL_GL_CreateContext(window);
	}
	if (!report.empty())
		logReport(LOG_3D, report);
	debug(LOG_INFO, "Requested %s context", contextName(request));

	int value = 0;
	if (SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &value))
	{
		if (value == 0)
		{
			debug(LOG_ERROR, "OpenGL initialization did not give double buffering! (%d)", value);
			debug(LOG_ERROR, "Double buffering is required for this game!");
			SDL_GL_DestroyContext(context);
			return false;
		}
	}
	else
	{
		// If the query itself fails, OpenGL ES carries on with a log entry, while desktop OpenGL
		// is refused. The context is destroyed before a refusal so that it does not leak.
		code_part part = isOpenGLES() ? LOG_3D : LOG_ERROR;
		debug(part, "SDL_GL_GetAttribute failed to get value for SDL_GL_DOUBLEBUFFER (%s)", SDL_GetError());
		debug(part, "Double buffering is required for this game - if it isn't actually enabled, things will fail!");
		if (!isOpenGLES())
		{
			SDL_GL_DestroyContext(context);
			return false;
		}
	}
	int r = 0, g = 0, b = 0, a = 0;
	SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &r);
	SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &g);
	SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &b);
	SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &a);
	debug(LOG_3D, "Current values for: SDL_GL_RED_SIZE (%d), SDL_GL_GREEN_SIZE (%d), SDL_GL_BLUE_SIZE (%d), "
	              "SDL_GL_ALPHA_SIZE (%d)",
	      r, g, b, a);
	struct
	{
		SDL_GLAttr attr;
		const char *name;
	} const queries[] = {{SDL_GL_DEPTH_SIZE, "SDL_GL_DEPTH_SIZE"},
	                     {SDL_GL_STENCIL_SIZE, "SDL_GL_STENCIL_SIZE"},
	                     {SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, "SDL_GL_FRAMEBUFFER_SRGB_CAPABLE"}};
	for (const auto &q : queries)
	{
		if (SDL_GL_GetAttribute(q.attr, &value))
			debug(LOG_3D, "Current value for %s: (%d)", q.name, value);
		else
			debug(LOG_3D, "Failed to get value for %s (%s)", q.name, SDL_GetError());
	}
	int w = 0, h = 0;
	SDL_GetWindowSize(window, &w, &h);
	debug(LOG_VX, "Logical Window Size: %d x %d", w, h);
	return true;
}

bool sdl_OpenGL_Impl::destroyGLContext()
{
	// Works on the context that is current in the calling thread, not on a stored one, so the
	// thread matters. False means there was none.
	SDL_GLContext context = SDL_GL_GetCurrentContext();
	if (!context)
		return false;
	SDL_GL_DestroyContext(context);
	return true;
}

void sdl_OpenGL_Impl::swapWindow()
{
	uint64_t before = SDL_GetTicks();
	SDL_GL_SwapWindow(window);
	bool minimised = (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
	uint64_t after = SDL_GetTicks();
	uint32_t sleep = swapGuardStep(swapGuard, before, after, minimised);
	if (sleep > 0)
	{
		SDL_Delay(sleep);
		// SDL_Delay can overrun, so the real end of the sleep replaces the planned one.
		swapGuard.lastSwapEnd = SDL_GetTicks();
	}
}

void sdl_OpenGL_Impl::getDrawableSize(int *width, int *height)
{
	// The size is in pixels, which on a high-density display is larger than the window size in
	// logical units.
	SDL_GetWindowSizeInPixels(window, width, height);
}

bool sdl_OpenGL_Impl::isOpenGLES() const
{
	return request >= OpenGLES30;
}

bool sdl_OpenGL_Impl::setSwapInterval(gfx_api::context::swap_interval_mode mode)
{
	int interval = static_cast<int>(mode);
	if (interval < -1 || interval > 1)
	{
		debug(LOG_3D, "Unsupported swap_interval_mode for SDL OpenGL backend: %d", interval);
		return false;
	}
	if (!SDL_GL_SetSwapInterval(interval))
	{
		debug(LOG_WARNING, "SDL_GL_SetSwapInterval(%d) failed with error (%s)", interval, SDL_GetError());
		return false;
	}
	// Reached only when the driver has accepted the interval, so a failed change leaves the flag
	// as it was. Adaptive sync, -1, counts as vsync too.
	swapGuard.vsyncRequested = interval != 0;
	return true;
}

gfx_api::context::swap_interval_mode sdl_OpenGL_Impl::getSwapInterval() const
{
	int interval = 0;
	// A failed query is reported as sync_off, and a value outside -1 to 1 as 1, so the cast stays
	// in range.
	if (!SDL_GL_GetSwapInterval(&interval))
		return gfx_api::context::swap_interval_mode::sync_off;
	if (interval < -1 || interval > 1)
		interval = 1;
	return static_cast<gfx_api::context::swap_interval_mode>(interval);
}

void sdl_Null_Impl::swapWindow()
{
	if (mode != gfx_api::context::swap_interval_mode::sync_on &&
	    mode != gfx_api::context::swap_interval_mode::sync_adaptive)
		return;
	// There is no display to wait for, so the pace is set to about 120 frames a second. An early
	// frame is booked at its target time, which keeps oversleeping from adding up; a late one
	// starts afresh from now, so no burst of catch-up frames follows.
	auto target = lastFrame + std::chrono::nanoseconds(8333333);
	auto now = std::chrono::steady_clock::now();
	if (now < target)
	{
		std::this_thread::sleep_until(target);
		lastFrame = target;
	}
	else
	{
		lastFrame = now;
	}
}

bool sdl_Null_Impl::setSwapInterval(gfx_api::context::swap_interval_mode newMode)
{
	mode = newMode;
	return true;
}

gfx_api::context::swap_interval_mode sdl_Null_Impl::getSwapInterval() const
{
	return mode;
}

PFN_vkGetInstanceProcAddr sdl_Vulkan_Impl::getVkGetInstanceProcAddr()
{
	// SDL can supply this only once the Vulkan library is loaded, which window creation does for
	// this backend.
	auto proc = reinterpret_cast<PFN_vkGetInstanceProcAddr>(SDL_Vulkan_GetVkGetInstanceProcAddr());
	if (!proc)
		debug(LOG_ERROR, "SDL_Vulkan_GetVkGetInstanceProcAddr() failed: %s\n", SDL_GetError());
	return proc;
}

bool sdl_Vulkan_Impl::getRequiredInstanceExtensions(std::vector<const char *> &output)
{
	Uint32 count = 0;
	const char *const *names = SDL_Vulkan_GetInstanceExtensions(&count);
	if (!names)
	{
		debug(LOG_ERROR, "SDL_Vulkan_GetInstanceExtensions failed: %s\n", SDL_GetError());
		return false;
	}
	// Cleared only after the query has succeeded, so a failure leaves the caller's list untouched.
	// The strings still belong to SDL and must not be freed.
	output.clear();
	for (Uint32 i = 0; i < count; ++i)
	{
		if (names[i])
			output.push_back(names[i]);
	}
	return true;
}

bool sdl_Vulkan_Impl::createWindowSurface(VkInstance instance, VkSurfaceKHR *surface)
{
	// The null argument selects Vulkan's default allocator, so the surface must also be destroyed
	// without custom allocation callbacks.
	if (!SDL_Vulkan_CreateSurface(window, instance, nullptr, surface))
	{
		debug(LOG_ERROR, "SDL_Vulkan_CreateSurface() failed: %s\n", SDL_GetError());
		return false;
	}
	return true;
}

void sdl_Vulkan_Impl::getDrawableSize(int *width, int *height)
{
	SDL_GetWindowSizeInPixels(window, width, height);
}
