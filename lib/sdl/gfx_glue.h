// The window-system hooks the renderer uses: OpenGL contexts, swap control, Vulkan surfaces, headless pacing.
#pragma once

#include "lib/ivis_opengl/gfx_api.h"

#include <chrono>
#include <cstdint>

struct SDL_Window;

class SDL_gfx_api_Impl_Factory final : public gfx_api::backend_Impl_Factory
{
public:
	struct Configuration
	{
		bool useOpenGLES = false;
		bool allowImplicitLayers = false;
	};

	SDL_gfx_api_Impl_Factory(SDL_Window *window, Configuration config) : window(window), config(config) {}
	std::unique_ptr<gfx_api::backend_Null_Impl> createNullBackendImpl() const override;
	std::unique_ptr<gfx_api::backend_OpenGL_Impl> createOpenGLBackendImpl() const override;
	std::unique_ptr<gfx_api::backend_Vulkan_Impl> createVulkanBackendImpl() const override;

private:
	SDL_Window *window;
	Configuration config;
};

class sdl_OpenGL_Impl final : public gfx_api::backend_OpenGL_Impl
{
public:
	enum GLContextRequests : uint32_t
	{
		OpenGLCore_HighestAvailable = 0, // 3.3
		OpenGL32,
		OpenGL31,
		OpenGL30,
		OpenGLES30,
		MAX_CONTEXT_REQUESTS
	};

	sdl_OpenGL_Impl(SDL_Window *window, bool useOpenGLES);
	static GLContextRequests getInitialContextRequest(bool useOpenGLES);
	static bool configureOpenGLContextRequest(GLContextRequests request, bool useOpenGLES);
	static const char *contextName(GLContextRequests request);

	gfx_api::GLADloadproc getGLGetProcAddress() override;
	bool createGLContext() override;
	bool destroyGLContext() override;
	void swapWindow() override;
	void getDrawableSize(int *width, int *height) override;
	bool isOpenGLES() const override;
	bool setSwapInterval(gfx_api::context::swap_interval_mode mode) override;
	gfx_api::context::swap_interval_mode getSwapInterval() const override;

	GLContextRequests currentRequest() const { return request; }

private:
	SDL_Window *window;
	bool useOpenGLES;
	GLContextRequests request;
};

class sdl_Null_Impl final : public gfx_api::backend_Null_Impl
{
public:
	void swapWindow() override;
	bool setSwapInterval(gfx_api::context::swap_interval_mode mode) override;
	gfx_api::context::swap_interval_mode getSwapInterval() const override;

private:
	gfx_api::context::swap_interval_mode mode = gfx_api::context::swap_interval_mode::sync_on;
	std::chrono::steady_clock::time_point lastFrame{};
};

class sdl_Vulkan_Impl final : public gfx_api::backend_Vulkan_Impl
{
public:
	sdl_Vulkan_Impl(SDL_Window *window, bool allowImplicitLayers) : window(window), implicitLayers(allowImplicitLayers)
	{
	}
	PFN_vkGetInstanceProcAddr getVkGetInstanceProcAddr() override;
	bool getRequiredInstanceExtensions(std::vector<const char *> &output) override;
	bool createWindowSurface(VkInstance instance, VkSurfaceKHR *surface) override;
	void getDrawableSize(int *width, int *height) override;
	bool allowImplicitLayers() const override { return implicitLayers; }

private:
	SDL_Window *window;
	bool implicitLayers;
};

// Decides whether a swap was too fast and how long to sleep; kept apart for checks.
struct SwapGuardState
{
	bool vsyncRequested = true;
	int32_t fastSwapCount = 0;
	uint64_t lastSwapEnd = 0;
};
// Returns the milliseconds to sleep after a swap that took from `before` to `after`.
uint32_t swapGuardStep(SwapGuardState &state, uint64_t before, uint64_t after, bool minimised);
