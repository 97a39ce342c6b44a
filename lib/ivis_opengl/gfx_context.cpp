// The renderer context for the null, OpenGL and Vulkan backends: creation on the window hooks,
// frame presentation and drawable size. Drawing itself comes with the renderer.
#include "lib/ivis_opengl/gfx_api.h"

#include "lib/framework/debug.h"

#include <GL/gl.h>

#include <cstring>

// Keeps at most one live context in currentContext, built on the hooks the factory supplies for
// the requested backend. initialize() tears down the old context, creates the hooks, runs the
// backend's init() and stores the object only if that succeeds; after a failure get() hands out a
// null fallback. The OpenGL and Vulkan contexts cache the drawable size, which init() sets and
// handleWindowSizeChange() refreshes. Their graphics objects are released in shutdown(), which
// their destructors also call, so it has to tolerate being run more than once.
bool gfxBackendDebugEnabled = false;

namespace
{
using PFNGetString = const GLubyte *(*)(GLenum);
using PFNClearColor = void (*)(GLfloat, GLfloat, GLfloat, GLfloat);
using PFNClear = void (*)(GLbitfield);
using PFNViewport = void (*)(GLint, GLint, GLsizei, GLsizei);

// Doubles as the fallback returned by get(), where it has no hooks at all. It reports a 0 by 0
// drawable and none usable, so callers can tell that there is nothing to draw on.
class NullContext final : public gfx_api::context
{
public:
	explicit NullContext(std::unique_ptr<gfx_api::backend_Null_Impl> impl) : impl(std::move(impl)) {}
	bool init(swap_interval_mode mode)
	{
		// Needs hooks; initialize() has checked them before it calls this. The result is ignored,
		// since a null backend can run without a swap interval.
		impl->setSwapInterval(mode);
		return true;
	}
	gfx_api::backend_type type() const override { return gfx_api::backend_type::null_backend; }
	bool beginFrame() override { return true; }
	void endFrame() override
	{
		// The fallback instance has a null impl, so ending a frame on it does nothing.
		if (impl)
			impl->swapWindow();
	}
	void handleWindowSizeChange(unsigned, unsigned, unsigned, unsigned) override {}
	std::pair<uint32_t, uint32_t> getDrawableDimensions() override { return {0, 0}; }
	bool hasUsableDrawable() const override { return false; }
	std::map<std::string, std::string> getBackendGameInfo() override { return {{"vx_backend", "null"}}; }
	void shutdown() override {}

private:
	std::unique_ptr<gfx_api::backend_Null_Impl> impl;
};

class GLContext final : public gfx_api::context
{
public:
	explicit GLContext(std::unique_ptr<gfx_api::backend_OpenGL_Impl> impl) : impl(std::move(impl)) {}
	~GLContext() override { shutdown(); }

	bool init(swap_interval_mode mode)
	{
		if (!impl->createGLContext())
			return false;
		// Set before anything else can fail, so that a later return of false still lets the
		// destructor destroy the GL context.
		contextCreated = true;
		gfx_api::GLADloadproc load = impl->getGLGetProcAddress();
		getString = reinterpret_cast<PFNGetString>(load("glGetString"));
		clearColor = reinterpret_cast<PFNClearColor>(load("glClearColor"));
		clear = reinterpret_cast<PFNClear>(load("glClear"));
		viewport = reinterpret_cast<PFNViewport>(load("glViewport"));
		// beginFrame() calls these pointers without checking them, so init() must not succeed
		// while one is null.
		if (!getString || !clearColor || !clear || !viewport)
		{
			debug(LOG_ERROR, "Failed to load the OpenGL entry points");
			return false;
		}
		info["vx_backend"] = impl->isOpenGLES() ? "OpenGL ES" : "OpenGL";
		for (auto [key, name] : {std::pair{"GL_VENDOR", GL_VENDOR}, std::pair{"GL_RENDERER", GL_RENDERER},
		                         std::pair{"GL_VERSION", GL_VERSION}})
		{
			const GLubyte *text = getString(name);
			// glGetString may return null, and a std::string cannot be built from that; an empty
			// string stands in and is what the version check below looks for.
			info[key] = text ? reinterpret_cast<const char *>(text) : "";
			debug(LOG_3D, "%s: %s", key, info[key].c_str());
		}
		if (info["GL_VERSION"].empty())
		{
			debug(LOG_ERROR, "OpenGL context reports no version");
			return false;
		}
		int w = 0, h = 0;
		impl->getDrawableSize(&w, &h);
		debug(LOG_3D, "Drawable Size: %d x %d", w, h);
		drawable = {static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
		// A refused swap interval is not fatal: vsync is tried instead, and init() succeeds
		// whatever that second call returns.
		if (!impl->setSwapInterval(mode))
		{
			debug(LOG_3D, "Failed to set swap interval: %d; defaulting to vsync on", static_cast<int>(mode));
			impl->setSwapInterval(swap_interval_mode::vsync);
		}
		return true;
	}

	gfx_api::backend_type type() const override { return gfx_api::backend_type::opengl_backend; }
	bool beginFrame() override
	{
		// Uses the cached size, so a resize shows here only after handleWindowSizeChange() has
		// run. If the hooks then report 1280 by 720, the next frame's viewport is 1280 by 720.
		viewport(0, 0, static_cast<GLsizei>(drawable.first), static_cast<GLsizei>(drawable.second));
		clearColor(0.f, 0.f, 0.f, 1.f);
		clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
		return true;
	}
	void endFrame() override { impl->swapWindow(); }
	// The sizes passed in are ignored; the hooks are asked for the drawable, whose size in pixels
	// can differ from the window's.
	void handleWindowSizeChange(unsigned, unsigned, unsigned, unsigned) override
	{
		int w = 0, h = 0;
		impl->getDrawableSize(&w, &h);
		drawable = {static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
	}
	std::pair<uint32_t, uint32_t> getDrawableDimensions() override { return drawable; }
	bool hasUsableDrawable() const override { return drawable.first > 0 && drawable.second > 0; }
	std::map<std::string, std::string> getBackendGameInfo() override { return info; }
	void shutdown() override
	{
		if (contextCreated)
			impl->destroyGLContext();
		// Clearing the flag keeps the destructor from destroying the context a second time after
		// an explicit shutdown().
		contextCreated = false;
	}

private:
	std::unique_ptr<gfx_api::backend_OpenGL_Impl> impl;
	bool contextCreated = false;
	std::pair<uint32_t, uint32_t> drawable = {0, 0};
	std::map<std::string, std::string> info;
	PFNGetString getString = nullptr;
	PFNClearColor clearColor = nullptr;
	PFNClear clear = nullptr;
	PFNViewport viewport = nullptr;
};

class VkContext final : public gfx_api::context
{
public:
	explicit VkContext(std::unique_ptr<gfx_api::backend_Vulkan_Impl> impl) : impl(std::move(impl)) {}
	~VkContext() override { shutdown(); }

	bool init()
	{
		PFN_vkGetInstanceProcAddr getProc = impl->getVkGetInstanceProcAddr();
		if (!getProc)
		{
			debug(LOG_ERROR, "backend_impl->getVkGetInstanceProcAddr() failed\n");
			return false;
		}
		// Without an instance only global functions such as this one can be looked up; the others
		// below are fetched with the instance once it exists.
		auto createInstance = reinterpret_cast<PFN_vkCreateInstance>(getProc(VK_NULL_HANDLE, "vkCreateInstance"));
		std::vector<const char *> extensions;
		if (!createInstance || !impl->getRequiredInstanceExtensions(extensions))
			return false;
		VkApplicationInfo app{};
		app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
		app.pApplicationName = "Vexmoor";
		app.apiVersion = VK_API_VERSION_1_0;
		VkInstanceCreateInfo create{};
		create.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
		create.pApplicationInfo = &app;
		create.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
		create.ppEnabledExtensionNames = extensions.data();
		VkResult result = createInstance(&create, nullptr, &instance);
		if (result != VK_SUCCESS)
		{
			debug(LOG_ERROR, "vkCreateInstance failed: %d", static_cast<int>(result));
			// Makes sure shutdown() does not try to destroy an instance that was not created.
			instance = VK_NULL_HANDLE;
			return false;
		}
		// Both destroy functions are fetched before the next step that can fail, because
		// shutdown() skips whatever it has no function for.
		destroyInstance = reinterpret_cast<PFN_vkDestroyInstance>(getProc(instance, "vkDestroyInstance"));
		destroySurface = reinterpret_cast<PFN_vkDestroySurfaceKHR>(getProc(instance, "vkDestroySurfaceKHR"));
		if (!impl->createWindowSurface(instance, &surface))
			return false;
		auto enumerate =
		    reinterpret_cast<PFN_vkEnumeratePhysicalDevices>(getProc(instance, "vkEnumeratePhysicalDevices"));
		auto properties =
		    reinterpret_cast<PFN_vkGetPhysicalDeviceProperties>(getProc(instance, "vkGetPhysicalDeviceProperties"));
		uint32_t count = 0;
		// The first call, with a null array, only asks for the number of devices; the second fills
		// a vector of that size. The count check also keeps devices[0] below in range.
		if (!enumerate || !properties || enumerate(instance, &count, nullptr) != VK_SUCCESS || count == 0)
		{
			debug(LOG_ERROR, "No Vulkan physical device found");
			return false;
		}
		std::vector<VkPhysicalDevice> devices(count);
		enumerate(instance, &count, devices.data());
		VkPhysicalDeviceProperties props{};
		properties(devices[0], &props);
		info["vx_backend"] = "Vulkan";
		info["vk_device"] = props.deviceName;
		debug(LOG_3D, "Vulkan device: %s", props.deviceName);
		int w = 0, h = 0;
		impl->getDrawableSize(&w, &h);
		drawable = {static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
		return true;
	}

	gfx_api::backend_type type() const override { return gfx_api::backend_type::vulkan_backend; }
	bool beginFrame() override { return true; }
	void endFrame() override {}
	void handleWindowSizeChange(unsigned, unsigned, unsigned, unsigned) override
	{
		int w = 0, h = 0;
		impl->getDrawableSize(&w, &h);
		drawable = {static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
	}
	std::pair<uint32_t, uint32_t> getDrawableDimensions() override { return drawable; }
	// Stricter than the OpenGL context: a 1 by 1 drawable counts as unusable here, 2 by 2 is the
	// smallest accepted.
	bool hasUsableDrawable() const override { return drawable.first >= 2 && drawable.second >= 2; }
	std::map<std::string, std::string> getBackendGameInfo() override { return info; }
	void shutdown() override
	{
		// The surface belongs to the instance, so it has to go first. Both handles are then reset
		// to null, which makes a second call do nothing.
		if (surface != VK_NULL_HANDLE && destroySurface)
			destroySurface(instance, surface, nullptr);
		surface = VK_NULL_HANDLE;
		if (instance != VK_NULL_HANDLE && destroyInstance)
			destroyInstance(instance, nullptr);
		instance = VK_NULL_HANDLE;
	}

private:
	std::unique_ptr<gfx_api::backend_Vulkan_Impl> impl;
	VkInstance instance = VK_NULL_HANDLE;
	VkSurfaceKHR surface = VK_NULL_HANDLE;
	PFN_vkDestroyInstance destroyInstance = nullptr;
	PFN_vkDestroySurfaceKHR destroySurface = nullptr;
	std::pair<uint32_t, uint32_t> drawable = {0, 0};
	std::map<std::string, std::string> info;
};

std::unique_ptr<gfx_api::context> currentContext;
}

namespace gfx_api
{
context &context::get()
{
	// Built on the first call and kept until the program exits, so callers always get a valid
	// reference; isInitialized() tells whether a real context stands behind it.
	static NullContext fallback(nullptr);
	if (!currentContext)
		return fallback;
	return *currentContext;
}

bool context::isInitialized()
{
	return currentContext != nullptr;
}

void context::shutdownContext()
{
	if (currentContext)
		currentContext->shutdown();
	// Destroys the object, so references obtained earlier from get() must not be used afterwards.
	currentContext.reset();
}

bool context::initialize(const backend_Impl_Factory &impl, int32_t, swap_interval_mode mode, std::optional<float>,
                         uint32_t, backend_type backend)
{
	// Runs before the new backend is tried, so a failed switch does not bring the previous context
	// back.
	shutdownContext();
	switch (backend)
	{
	case backend_type::null_backend:
	{
		auto hooks = impl.createNullBackendImpl();
		if (!hooks)
			return false;
		auto ctx = std::make_unique<NullContext>(std::move(hooks));
		if (!ctx->init(mode))
			return false;
		currentContext = std::move(ctx);
		return true;
	}
	case backend_type::opengl_backend:
	{
		auto hooks = impl.createOpenGLBackendImpl();
		if (!hooks)
			return false;
		auto ctx = std::make_unique<GLContext>(std::move(hooks));
		// On failure ctx goes out of scope still owning the hooks, and its destructor releases
		// whatever init() had created.
		if (!ctx->init(mode))
			return false;
		currentContext = std::move(ctx);
		return true;
	}
	case backend_type::vulkan_backend:
	{
		auto hooks = impl.createVulkanBackendImpl();
		if (!hooks)
			return false;
		auto ctx = std::make_unique<VkContext>(std::move(hooks));
		if (!ctx->init())
			return false;
		currentContext = std::move(ctx);
		return true;
	}
	}
	return false;
}
}
