// The renderer's window-system hooks and its one process-wide context.
// Design: the renderer never touches the window system; the platform layer hands it a factory
// whose implementations (null, OpenGL, Vulkan) carry every window-system call the renderer needs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <vulkan/vulkan_core.h>

namespace gfx_api
{
enum class backend_type
{
	null_backend,
	opengl_backend,
	vulkan_backend
};

using GLADloadproc = void *(*)(const char *name);

class backend_Null_Impl;
class backend_OpenGL_Impl;
class backend_Vulkan_Impl;

class context
{
public:
	enum class swap_interval_mode : int
	{
		adaptive = -1,
		immediate = 0,
		vsync = 1
	};

	virtual ~context() = default;

	static context &get();
	static bool initialize(const class backend_Impl_Factory &impl, int32_t antialiasing, swap_interval_mode mode,
	                       std::optional<float> mipLodBias, uint32_t shadowMapResolution, backend_type backend);
	static bool isInitialized();
	// Ends the context; the next initialize starts a new one.
	static void shutdownContext();

	virtual backend_type type() const = 0;
	virtual bool beginFrame() = 0;
	virtual void endFrame() = 0;
	virtual void handleWindowSizeChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth,
	                                    unsigned newHeight) = 0;
	virtual std::pair<uint32_t, uint32_t> getDrawableDimensions() = 0;
	virtual bool hasUsableDrawable() const = 0;
	virtual std::map<std::string, std::string> getBackendGameInfo() = 0;
	virtual void shutdown() = 0;
};

class backend_Null_Impl
{
public:
	virtual ~backend_Null_Impl() = default;
	virtual void swapWindow() = 0;
	virtual bool setSwapInterval(context::swap_interval_mode mode) = 0;
	virtual context::swap_interval_mode getSwapInterval() const = 0;
};

class backend_OpenGL_Impl
{
public:
	virtual ~backend_OpenGL_Impl() = default;
	virtual GLADloadproc getGLGetProcAddress() = 0;
	virtual bool createGLContext() = 0;
	virtual bool destroyGLContext() = 0;
	virtual void swapWindow() = 0;
	virtual void getDrawableSize(int *width, int *height) = 0;
	virtual bool isOpenGLES() const = 0;
	virtual bool setSwapInterval(context::swap_interval_mode mode) = 0;
	virtual context::swap_interval_mode getSwapInterval() const = 0;
};

class backend_Vulkan_Impl
{
public:
	virtual ~backend_Vulkan_Impl() = default;
	virtual PFN_vkGetInstanceProcAddr getVkGetInstanceProcAddr() = 0;
	virtual bool getRequiredInstanceExtensions(std::vector<const char *> &output) = 0;
	virtual bool createWindowSurface(VkInstance instance, VkSurfaceKHR *surface) = 0;
	virtual void getDrawableSize(int *width, int *height) = 0;
	virtual bool allowImplicitLayers() const = 0;
};

class backend_Impl_Factory
{
public:
	virtual ~backend_Impl_Factory() = default;
	virtual std::unique_ptr<backend_Null_Impl> createNullBackendImpl() const = 0;
	virtual std::unique_ptr<backend_OpenGL_Impl> createOpenGLBackendImpl() const = 0;
	virtual std::unique_ptr<backend_Vulkan_Impl> createVulkanBackendImpl() const = 0;
};
}

// Read by the renderer when it creates its context.
extern bool gfxBackendDebugEnabled;
