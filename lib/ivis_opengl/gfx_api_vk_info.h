// Readable reports of what the Vulkan loader, the physical devices and a window surface offer; each report is
// built whole and handed to one output handler (the renderer sends it to the log and the crash-report text).
#pragma once

#define VULKAN_HPP_DISPATCH_LOADER_DYNAMIC 1
#include <vulkan/vulkan.hpp>

#include <functional>
#include <string>
#include <vector>

namespace gfx_api
{
class VkhInfo
{
public:
	void setOutputHandler(const std::function<void(const std::string &)> &handler);

	void Output_GlobalInstanceExtensions(PFN_vkGetInstanceProcAddr getInstanceProcAddr);
	void Output_InstanceLayerProperties(PFN_vkGetInstanceProcAddr getInstanceProcAddr);
	// Lets vk::SystemError of a device-extension enumeration through (nothing is handed over then).
	void Output_PhysicalDevices(const vk::Instance &instance, const vk::ApplicationInfo &appInfo,
	                            std::vector<const char *> enabledInstanceExtensions,
	                            const vk::DispatchLoaderDynamic &dispatcher);
	// Lets vk::SystemError of the surface queries through (nothing is handed over then).
	void Output_SurfaceInformation(const vk::PhysicalDevice &physicalDevice, const vk::SurfaceKHR &surface,
	                               const vk::DispatchLoaderDynamic &dispatcher);

private:
	void output(const std::string &text) const;
	std::function<void(const std::string &)> outputHandler;
};
} // namespace gfx_api
