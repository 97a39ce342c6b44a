// The Vulkan context's start-up: instance, window surface and the physical devices; it refuses to start until the
// backend can draw.
#include "lib/ivis_opengl/gfx_api_vk.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"

namespace gfx_api
{
// Start-up runs through _initialize, which asks the backend implementation for the Vulkan loader
// function, creates the instance, then the window surface, and lists the physical devices. The
// instance and surface handles go into members as soon as they exist, and a failing step returns
// false without undoing the earlier ones. shutdown(), which the destructor also calls, releases
// whatever those members hold at that point, so a start that stopped halfway needs no clean-up of
// its own.
VkRoot::VkRoot(bool debug) : debugLayers(debug) {}

VkRoot::~VkRoot()
{
	shutdown();
}

bool VkRoot::_initialize(const backend_Impl_Factory &impl, int32_t, swap_interval_mode, std::optional<float>,
                         uint32_t)
{
	debug(LOG_3D, "Vulkan validation requested: %s", debugLayers ? "yes" : "no");
	vk_impl = impl.createVulkanBackendImpl();
	if (!vk_impl)
		return false;
	PFN_vkGetInstanceProcAddr getProc = vk_impl->getVkGetInstanceProcAddr();
	if (!getProc)
	{
		debug(LOG_ERROR, "backend_impl->getVkGetInstanceProcAddr() failed\n");
		return false;
	}
	// vkCreateInstance is looked up with a null instance because it is one of the few global
	// functions; the lookups further down need the instance created here.
	auto createInstance = reinterpret_cast<PFN_vkCreateInstance>(getProc(VK_NULL_HANDLE, "vkCreateInstance"));
	std::vector<const char *> extensions;
	if (!createInstance || !vk_impl->getRequiredInstanceExtensions(extensions))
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
		// Back to null, so that shutdown() does not pass a handle to vkDestroyInstance that was
		// never created.
		instance = VK_NULL_HANDLE;
		return false;
	}
	// Both destroy functions are fetched before the surface is made: shutdown() skips a handle
	// whose function is missing, so a later failure can still be cleaned up.
	destroyInstance = reinterpret_cast<PFN_vkDestroyInstance>(getProc(instance, "vkDestroyInstance"));
	destroySurface = reinterpret_cast<PFN_vkDestroySurfaceKHR>(getProc(instance, "vkDestroySurfaceKHR"));
	if (!vk_impl->createWindowSurface(instance, &surface))
		return false;
	auto enumerate = reinterpret_cast<PFN_vkEnumeratePhysicalDevices>(getProc(instance, "vkEnumeratePhysicalDevices"));
	auto properties =
	    reinterpret_cast<PFN_vkGetPhysicalDeviceProperties>(getProc(instance, "vkGetPhysicalDeviceProperties"));
	uint32_t count = 0;
	if (!enumerate || !properties || enumerate(instance, &count, nullptr) != VK_SUCCESS || count == 0)
	{
		debug(LOG_ERROR, "No Vulkan physical device found");
		return false;
	}
	std::vector<VkPhysicalDevice> devices(count);
	enumerate(instance, &count, devices.data());
	for (VkPhysicalDevice device : devices)
	{
		VkPhysicalDeviceProperties props{};
		properties(device, &props);
		debug(LOG_3D, "Vulkan device: %s", props.deviceName);
	}
	// Without a logical device, swap chain and drawing, a started Vulkan context would show an empty window: the
	// start fails so that the next backend is tried.
	VX_NOT_BUILT_YET("Vulkan backend");
	debug(LOG_ERROR, "The Vulkan backend cannot draw yet; it does not start");
	return false;
}

void VkRoot::endRenderPass()
{
	advanceFrame();
	current_program = nullptr;
}

void VkRoot::handleWindowSizeChange(uint32_t, uint32_t, uint32_t, uint32_t)
{
	if (!vk_impl)
		return;
	int w = 0, h = 0;
	vk_impl->getDrawableSize(&w, &h);
	drawable = {static_cast<uint32_t>(std::max(w, 0)), static_cast<uint32_t>(std::max(h, 0))};
}

bool VkRoot::setSwapInterval(swap_interval_mode mode, const std::function<void()> &onSuccess)
{
	swapMode = mode;
	if (onSuccess)
		onSuccess();
	return true;
}

void VkRoot::shutdown()
{
	// Surface before instance, since a surface belongs to the instance it was made from. The
	// handles are nulled afterwards, so a second call does nothing.
	if (surface != VK_NULL_HANDLE && destroySurface)
		destroySurface(instance, surface, nullptr);
	surface = VK_NULL_HANDLE;
	if (instance != VK_NULL_HANDLE && destroyInstance)
		destroyInstance(instance, nullptr);
	instance = VK_NULL_HANDLE;
}
} // namespace gfx_api
