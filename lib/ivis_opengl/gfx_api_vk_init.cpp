// Vulkan start-up: the instance with its layers and debug messengers, the physical device, the logical device
// with the memory allocator and queues, and the pixel formats the device supports.
#include "lib/ivis_opengl/gfx_api_vk_priv.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/ivimage.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>

// Takes the renderer from nothing to a device with queues, allocator, swapchain and depth passes,
// and takes it down again. _initialize drives the order: loader entry point, instance with debug
// callbacks, surface, physical device, format table, logical device, allocator, queues, then
// frames and swapchain. Later steps read members set by earlier ones, and a failed required step
// logs and returns false. Free functions rate devices and look up formats, and both debug
// callbacks feed shared counters. shutdown releases children before parents. The macro defines the
// storage of Vulkan-Hpp's default dispatcher, which a program must have exactly once.
VULKAN_HPP_DEFAULT_DISPATCH_LOADER_DYNAMIC_STORAGE

namespace gfx_api
{
namespace
{
// Counts validation messages of the debug-utils callback and errors of the debug-report callback.
// Both counters are atomic because Vulkan may run the callbacks on whichever thread made the
// triggering call.
std::atomic<size_t> validationErrors{0};
std::atomic<size_t> debugMessages{0}; // every warning or error of either callback

// The number is the Vulkan version whose core contains the extension; at that version or above it
// is not asked for. A 0 means that it is requested at every version. Missing ones are skipped
// without failing the start.
const std::vector<std::pair<uint32_t, const char *>> optionalInstanceExtensions = {
    {VK_MAKE_API_VERSION(0, 1, 1, 0), VK_KHR_GET_PHYSICAL_DEVICE_PROPERTIES_2_EXTENSION_NAME},
    {0, "VK_KHR_portability_enumeration"},
    {0, "VK_EXT_layer_settings"},
};
// Both are requested when available; createVulkanInstance sets up the second kind of callback when
// the first cannot be used.
const std::vector<const char *> debugExtensions = {VK_EXT_DEBUG_UTILS_EXTENSION_NAME,
                                                   VK_EXT_DEBUG_REPORT_EXTENSION_NAME};
const std::vector<const char *> validationLayers = {"VK_LAYER_KHRONOS_validation"};
// A device without one of these is rated 0 and cannot be picked.
const std::vector<const char *> requiredDeviceExtensions = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
// Enabled when the device offers them. The first two together let the allocator use dedicated
// allocations, and Vulkan requires the portability subset to be enabled wherever a device lists
// it.
const std::vector<const char *> optionalDeviceExtensions = {"VK_KHR_get_memory_requirements2",
                                                            "VK_KHR_dedicated_allocation", "VK_KHR_portability_subset"};

// An environment variable that keeps an implicit Vulkan layer from loading. Implicit layers are
// injected by other installed software without the program asking for them.
struct ImplicitLayerVariable
{
	const char *name;
	// False: set on every start. True: set only when the backend does not allow implicit layers.
	bool onlyWhenImplicitLayersDisallowed;
};
// _initialize sets these to "1" before it asks for the loader's entry point, so they are in place
// for the later layer enumeration and instance creation.
const ImplicitLayerVariable implicitLayerDisableVariables[] = {
    {"DISABLE_VK_LAYER_VALVE_steam_overlay_1", false},
    {"DISABLE_VK_LAYER_VALVE_steam_fossilize_1", false},
    {"DISABLE_FPSMON_LAYER", true},
    {"DISABLE_LAYER", true},
    {"DISABLE_RTSS_LAYER", true},
    {"DISABLE_VULKAN_OBS_CAPTURE", true},
    {"DISABLE_TWITCH_VULKAN_OVERLAY", true},
    {"DISABLE_VULKAN_OW_OVERLAY_LAYER", true},
    {"DISABLE_VULKAN_OW_OBS_CAPTURE", true},
    {"VK_LAYER_bandicam_helper_DEBUG_1", true},
    {"DISABLE_SAMPLE_LAYER", true},
    {"DISABLE_GAMEPP_LAYER", true},
    {"DISABLE_VK_LAYER_TENCENT_wegame_cross_overlay_1", true},
    {"DISABLE_VK_LAYER_reshade_1", true},
    {"DISABLE_VK_LAYER_GPUOpen_GRS", true},
    {"DISABLE_VKBASALT", true},
    {"DISABLE_PLAYCLAW_LAYER", true},
    {"DISABLE_VULKAN_WS_CAPTURE", true},
    {"DISABLE_LAYER_AMD_SWITCHABLE_GRAPHICS_1", true},
};

// MoltenVK's Metal argument buffers stay off.
const VkBool32 metalArgumentBuffersOff = VK_FALSE;
// The settings hold bare pointers to string literals and to metalArgumentBuffersOff. The value
// must therefore live at namespace scope: it is read when the instance is created, long after this
// initialiser has returned.
const std::vector<LayerSettingEXT> layerSettings = []
{
	LayerSettingEXT setting;
	setting.pLayerName = "MoltenVK";
	setting.pSettingName = "MVK_CONFIG_USE_METAL_ARGUMENT_BUFFERS";
	setting.type = decltype(setting.type)(0); // 32-bit boolean
	setting.valueCount = 1;
	setting.pValues = &metalArgumentBuffersOff;
	return std::vector<LayerSettingEXT>{setting};
}();

// Compares the text, since equal names from different places need not share one address.
bool contains(const std::vector<const char *> &list, const char *name)
{
	return std::any_of(list.begin(), list.end(), [name](const char *entry) { return std::strcmp(entry, name) == 0; });
}

// For log lines only: each name is followed by a comma, so two names give "a,b," and an empty list
// gives an empty string.
std::string joined(const std::vector<const char *> &names)
{
	std::string text;
	for (const char *name : names)
		text += std::string(name) + ",";
	return text;
}

// Two-call enumeration, repeated while the driver answers "incomplete".
template <typename T, typename F> std::vector<T> GetVectorFromVKFuncWithExplicitInit(F function, T initial)
{
	// The function takes a leading argument, passed as null here, then count and list. The initial
	// value is for structures that must be prepared before the driver writes to them.
	std::vector<T> results;
	uint32_t count = 0;
	VkResult result;
	do
	{
		// The count is asked anew in each round. If 5 entries were announced and a sixth appears
		// before the second call, that call answers VK_INCOMPLETE and the next round makes room
		// for 6.
		result = function(nullptr, &count, nullptr);
		if (result == VK_SUCCESS && count > 0)
		{
			results.resize(count, initial);
			result = function(nullptr, &count, results.data());
		}
	} while (result == VK_INCOMPLETE);
	if (result == VK_SUCCESS)
	{
		ASSERT(count <= results.size(), "Unexpected result: count (%u); results.size (%zu)", count, results.size());
		// On success the count holds the number written, which may be below the size announced a
		// moment earlier; a count of 0 empties the list. The minimum keeps the resize from adding
		// entries that were never filled.
		results.resize(std::min<size_t>(count, results.size()));
	}
	return results;
}

// Builds one text from severity, type, message and the objects involved, then logs it under a part
// chosen on the way. Example: a warning of type validation becomes "WARNING: [VALIDATION] ...",
// raises both counters and is logged as LOG_FATAL, because the type branch runs after the severity
// branch and replaces its part.
VKAPI_ATTR VkBool32 VKAPI_CALL VXDebugUtilsCallback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                    VkDebugUtilsMessageTypeFlagsEXT types,
                                                    const VkDebugUtilsMessengerCallbackDataEXT *data, void *)
{
	std::string text;
	code_part part = LOG_3D;
	// Counting does not depend on the log settings: the counters rise even if the message is not
	// printed.
	if (severity & (VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT))
		++debugMessages;
	if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT)
	{
		text = "ERROR: ";
		part = LOG_ERROR;
	}
	else if (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT)
	{
		text = "WARNING: ";
		part = LOG_INFO;
	}
	if (types & VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT)
		text += "[PERF] ";
	else if (types & VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT)
	{
		text += "[VALIDATION] ";
		part = LOG_FATAL;
		++validationErrors;
	}
	if (!data)
		text += "< no callback data? >";
	else
	{
		if (data->pMessageIdName)
			text += std::string("[") + data->pMessageIdName + "] ";
		text += "Code " + std::to_string(data->messageIdNumber) + " : " +
		        (data->pMessage ? data->pMessage : "< NULL MESSAGE? >");
		// The object list names the handles the message is about, one per line, with the debug
		// name when one was given to the object.
		if (data->objectCount > 0)
			text += "\n";
		for (uint32_t i = 0; i < data->objectCount; ++i)
		{
			const auto &object = data->pObjects[i];
			// A 64-bit handle needs at most 16 hex digits and the terminator, so 32 characters
			// suffice.
			char handle[32];
			snprintf(handle, sizeof(handle), "%llx", static_cast<unsigned long long>(object.objectHandle));
			text += "\t - [" + std::to_string(i) + "]: " + vk::to_string(vk::ObjectType(object.objectType)) + " 0x" +
			        handle;
			if (object.pObjectName)
				text += std::string(" : \"") + object.pObjectName + "\"";
			text += "\n";
		}
	}
	// debug_logThreadSafe is used in place of debug because the callback can run outside the main
	// thread.
	if (debugPartEnabled[part])
		debug_logThreadSafe(__LINE__, part, "VXDebugUtilsCallback", "%s", text.c_str());
	// VK_FALSE lets the Vulkan call that caused the message continue; VK_TRUE would ask for it to
	// be aborted.
	return VK_FALSE;
}

// The counterpart for the older extension. Here the flags carry severity alone, so an error counts
// as a validation error, and the strongest flag chooses prefix and log part. Null prefix and
// message become empty text, since building a std::string from null is undefined.
VKAPI_ATTR VkBool32 VKAPI_CALL VXDebugReportCallback(VkDebugReportFlagsEXT flags, VkDebugReportObjectTypeEXT,
                                                     uint64_t, size_t, int32_t code, const char *layerPrefix,
                                                     const char *message, void *)
{
	std::string text;
	code_part part = LOG_3D;
	if (flags & (VK_DEBUG_REPORT_ERROR_BIT_EXT | VK_DEBUG_REPORT_WARNING_BIT_EXT |
	             VK_DEBUG_REPORT_PERFORMANCE_WARNING_BIT_EXT))
		++debugMessages;
	if (flags & VK_DEBUG_REPORT_ERROR_BIT_EXT)
	{
		text = "ERROR: ";
		part = LOG_ERROR;
		++validationErrors;
	}
	else if (flags & VK_DEBUG_REPORT_WARNING_BIT_EXT)
	{
		text = "WARNING: ";
		part = LOG_INFO;
	}
	else if (flags & VK_DEBUG_REPORT_PERFORMANCE_WARNING_BIT_EXT)
		text = "PERF: ";
	text += std::string("[") + (layerPrefix ? layerPrefix : "") + "] Code " + std::to_string(code) + " : " +
	        (message ? message : "");
	if (debugPartEnabled[part])
		debug_logThreadSafe(__LINE__, part, "VXDebugReportCallback", "%s", text.c_str());
	return VK_FALSE;
}

// Used twice, once chained to the instance creation and once for the lasting messenger, so both
// report the same kinds of message: warnings and errors of the general and validation types.
VkDebugUtilsMessengerCreateInfoEXT messengerInfo()
{
	VkDebugUtilsMessengerCreateInfoEXT info{};
	info.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
	info.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
	info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
	info.pfnUserCallback = VXDebugUtilsCallback;
	return info;
}

} // namespace

// Gathers what a swapchain needs to know about the pair of device and surface. It lets
// vk::SystemError through; rateDeviceSuitability catches it and rates the device 0.
SwapChainSupportDetails querySwapChainSupport(vk::PhysicalDevice device, vk::SurfaceKHR surface)
{
	SwapChainSupportDetails details;
	details.capabilities = device.getSurfaceCapabilitiesKHR(surface);
	details.formats = device.getSurfaceFormatsKHR(surface);
	details.presentModes = device.getSurfacePresentModesKHR(surface);
	return details;
}

// Walks the families until both roles are filled, with a later match replacing an earlier one. If
// family 0 can only draw and family 1 can draw and present, the result is 1 for both. If family 0
// can only draw and family 1 can only present, it is 0 and 1. A role nobody fills stays empty, so
// callers must check isComplete.
QueueFamilyIndices findQueueFamilies(vk::PhysicalDevice device, vk::SurfaceKHR surface)
{
	QueueFamilyIndices indices;
	const auto families = device.getQueueFamilyProperties();
	for (uint32_t i = 0; i < families.size(); ++i)
	{
		if (families[i].queueCount > 0 && (families[i].queueFlags & vk::QueueFlagBits::eGraphics))
			indices.graphicsFamily = i;
		// A failed query is logged and counts as "cannot present" for this family; the remaining
		// families are still tried.
		try
		{
			const bool supported = device.getSurfaceSupportKHR(i, surface);
			if (families[i].queueCount > 0 && supported)
				indices.presentFamily = i;
		}
		catch (const vk::SystemError &e)
		{
			debug(LOG_ERROR, "getSurfaceSupportKHR failed: %s", e.what());
		}
		if (indices.isComplete())
			break;
	}
	return indices;
}

namespace
{

// Returns the wanted names the device offers, in the wanted order. The result holds the caller's
// own pointers, not copies, so the wanted strings must outlive it. Enumeration errors pass through
// as vk::SystemError, which createLogicalDevice catches.
std::vector<const char *> findSupportedDeviceExtensions(vk::PhysicalDevice device,
                                                        const std::vector<const char *> &wanted)
{
	std::unordered_set<std::string> offered;
	for (const auto &extension : device.enumerateDeviceExtensionProperties())
		offered.insert(extension.extensionName.data());
	std::vector<const char *> found;
	for (const char *name : wanted)
	{
		if (offered.count(name))
			found.push_back(name);
		else
			debug(LOG_3D, "Vulkan: Did not find device extension: %s", name);
	}
	return found;
}

// Tells whether all wanted extensions are offered. Names are struck off a set as they turn up, and
// what remains is missing; an empty wish list therefore succeeds. Unlike
// findSupportedDeviceExtensions it catches the enumeration error and answers false.
bool checkDeviceExtensionSupport(vk::PhysicalDevice device, const std::vector<const char *> &wanted)
{
	std::vector<vk::ExtensionProperties> offered;
	try
	{
		offered = device.enumerateDeviceExtensionProperties();
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_ERROR, "vkEnumerateDeviceExtensionProperties failed with error: %s", e.what());
		return false;
	}
	std::unordered_set<std::string> missing(wanted.begin(), wanted.end());
	// Taken from the set rather than the argument, so that repeated names do not distort the found
	// count in the log.
	const size_t wantedCount = missing.size();
	for (const auto &extension : offered)
	{
		if (missing.erase(extension.extensionName.data()) > 0)
			debug(LOG_3D, "Found extension: \"%s\"", extension.extensionName.data());
	}
	debug(LOG_3D, "Found %zu extensions / did not find %zu extensions, in the enumerated list of %zu device extensions",
	      wantedCount - missing.size(), missing.size(), offered.size());
	for (const auto &name : missing)
		debug(LOG_3D, "Did not find extension: \"%s\"", name.c_str());
	return missing.empty();
}

// Returns 0 for a device that cannot be used and a positive score otherwise; the highest score
// wins in pickPhysicalDevice. Hard requirements come first and leave early with a logged reason.
// The device type then dominates the score, with image size, depth bias clamp and a shared queue
// family as finer steps.
int32_t rateDeviceSuitability(vk::PhysicalDevice device, vk::SurfaceKHR surface)
{
	const auto props = device.getProperties();
	const auto features = device.getFeatures();
	const auto &limits = props.limits;
	// Logs the reason and yields 0, so that a requirement can be written as a single return
	// statement.
	auto exclude = [&](const std::string &reason) {
		debug(LOG_3D, "Excluding deviceID [%u] (%s) because: %s", props.deviceID, props.deviceName.data(),
		      reason.c_str());
		return 0;
	};
	if (props.apiVersion < VK_MAKE_API_VERSION(0, 1, 0, 0))
		return exclude("Insufficient apiVersion (" + vulkanVersionString(props.apiVersion) + ")");
	if (limits.maxDescriptorSetUniformBuffers == 0)
		return exclude("Insufficient maxDescriptorSetUniformBuffers (" +
		               std::to_string(limits.maxDescriptorSetUniformBuffers) + ")");
	if (limits.maxDescriptorSetUniformBuffersDynamic == 0)
		return exclude("Insufficient maxDescriptorSetUniformBuffersDynamic (" +
		               std::to_string(limits.maxDescriptorSetUniformBuffersDynamic) + ")");
	// At least four descriptor sets must be bindable at once.
	if (limits.maxBoundDescriptorSets <= 3)
		return exclude("Insufficient maxBoundDescriptorSets (" + std::to_string(limits.maxBoundDescriptorSets) + ")");
	if (limits.maxViewports == 0)
		return exclude("Insufficient maxViewports (" + std::to_string(limits.maxViewports) + ")");
	if (limits.maxColorAttachments == 0)
		return exclude("Insufficient maxColorAttachments (" + std::to_string(limits.maxColorAttachments) + ")");
	if (!features.samplerAnisotropy)
		return exclude("No samplerAnisotropy support");
	const QueueFamilyIndices families = findQueueFamilies(device, surface);
	if (!families.isComplete())
		return exclude("Unable to find graphics + present queue families");
	if (!checkDeviceExtensionSupport(device, requiredDeviceExtensions))
		return exclude("Missing required device extension(s)");
	try
	{
		const SwapChainSupportDetails support = querySwapChainSupport(device, surface);
		const bool noFormats = support.formats.empty();
		const bool noModes = support.presentModes.empty();
		// Both reasons are logged before leaving, so the results of exclude are ignored here and
		// the 0 is returned afterwards.
		if (noFormats)
			exclude("Empty swapchain formats?");
		if (noModes)
			exclude("Empty swapchain presentModes?");
		if (noFormats || noModes)
			return 0;
	}
	catch (const vk::SystemError &e)
	{
		return exclude(std::string("querySwapChainSupport failed with error: ") + e.what());
	}
	// A discrete GPU with a 2D limit of 16384, depth bias clamp and one family for both roles gets
	// 1000000 + 16384 + 10 + 100 = 1016494; the same as an integrated GPU gets 116494. The sum is
	// kept in 64 bits because the image limit is an unsigned 32-bit value chosen by the driver.
	int64_t score = 0;
	if (props.deviceType == vk::PhysicalDeviceType::eDiscreteGpu)
		score += 1000000;
	else if (props.deviceType == vk::PhysicalDeviceType::eIntegratedGpu)
		score += 100000;
	score += limits.maxImageDimension2D;
	if (features.depthBiasClamp)
		score += 10;
	if (families.graphicsFamily == families.presentFamily)
		score += 100;
	// Drivers known to draw this renderer wrongly.
	const bool blocklisted = (props.vendorID == 0x1002 && props.apiVersion < VK_MAKE_API_VERSION(0, 1, 1, 0)) ||
	                         props.vendorID == 0x8086 ||
	                         (props.vendorID == 0x10DE && props.apiVersion < VK_MAKE_API_VERSION(0, 1, 2, 0));
	// Tested after the requirements, and logged at LOG_INFO rather than LOG_3D, since this
	// exclusion concerns a device that would otherwise be usable. A blocklisted device returns 0
	// whatever it scored.
	if (blocklisted)
	{
		debug(LOG_INFO,
		      "Excluding deviceID [%u] (\"%s\", apiVersion: %s, driverVersion: %u, vendorID: %u) because: on Vulkan "
		      "blocklist - please update your driver",
		      props.deviceID, props.deviceName.data(), vulkanVersionString(props.apiVersion).c_str(),
		      props.driverVersion, props.vendorID);
		return 0;
	}
	// The llvmpipe software renderer stays selectable with the lowest positive score, so it is
	// used when no other device is usable but loses to one scoring higher.
	if (props.vendorID == 0x10005 && props.deviceType == vk::PhysicalDeviceType::eCpu &&
	    std::strncmp(props.deviceName.data(), "llvmpipe", 8) == 0 && score > 0)
		score = 1;
	// Clamped before the narrowing, which would otherwise turn a huge sum into a wrong or negative
	// score.
	return static_cast<int32_t>(std::min<int64_t>(score, INT32_MAX));
}
} // namespace

// Set from outside to offer the player another backend. A true answer means that the offer was
// taken, and the fatal error message is then not shown; null means that there is nothing to offer.
bool (*vkPromptToChangeBackend)(const std::string &details) = nullptr;

// Last stop for errors the renderer cannot recover from: it logs, runs the platform hooks that are
// set, and ends the process. It never returns, so callers need no path after it.
[[noreturn]] void handleUnrecoverableError(vk::Result result)
{
	debug(LOG_ERROR, "Vulkan backend encountered error: %s", vk::to_string(result).c_str());
	// For the memory results the antialiasing setting is reset as well, before any dialog appears,
	// so this has happened even if the player closes the program there.
	if (result == vk::Result::eErrorOutOfHostMemory || result == vk::Result::eErrorOutOfDeviceMemory ||
	    result == vk::Result::eErrorMemoryMapFailed || result == vk::Result::eErrorOutOfPoolMemory)
	{
		if (gfxPlatformHooks.resetAntialiasingSetting)
			gfxPlatformHooks.resetAntialiasingSetting();
	}
	const std::string details = "Failed with error: " + vk::to_string(result);
	// The player may switch to another backend for the next start; without one to offer, the fatal error.
	const bool offered = vkPromptToChangeBackend && vkPromptToChangeBackend(details);
	if (!offered && gfxPlatformHooks.showFatalError)
		gfxPlatformHooks.showFatalError(details);
	abort();
}

size_t vkValidationErrorCount()
{
	return validationErrors.load();
}

size_t vkDebugMessageCount()
{
	return debugMessages.load();
}

// Unpacks a Vulkan version number: patch in the low 12 bits, minor in the next 10, major from bit
// 22 on. 4206842 is 4194304 + 3 * 4096 + 250 and reads "1.3.250".
std::string vulkanVersionString(uint32_t version)
{
	return std::to_string(version >> 22) + "." + std::to_string((version >> 12) & 0x3FF) + "." +
	       std::to_string(version & 0xFFF);
}

// Formats with both depth and stencil, the one with more depth bits first.
const std::vector<vk::Format> depthFormatCandidates = {vk::Format::eD32SfloatS8Uint, vk::Format::eD24UnormS8Uint};

// Returns the first candidate whose tiling supports all the requested features, so the order of
// the list is the order of preference. If none fits it throws std::runtime_error; callers must be
// ready for that.
vk::Format findSupportedFormat(vk::PhysicalDevice device, const std::vector<vk::Format> &candidates,
                               vk::ImageTiling tiling, vk::FormatFeatureFlags features)
{
	for (vk::Format format : candidates)
	{
		const vk::FormatProperties properties = device.getFormatProperties(format);
		if (tiling == vk::ImageTiling::eLinear && (properties.linearTilingFeatures & features) == features)
			return format;
		if (tiling == vk::ImageTiling::eOptimal && (properties.optimalTilingFeatures & features) == features)
			return format;
	}
	throw std::runtime_error("failed to find supported format!");
}

// The format must serve as an attachment and be readable in a shader, as the shadow maps use it
// too. The second choice has no stencil part, so code that uses the result cannot count on one.
vk::Format findDepthBufferFormat(vk::PhysicalDevice device)
{
	return findSupportedFormat(
	    device, {vk::Format::eD32SfloatS8Uint, vk::Format::eD32Sfloat, vk::Format::eD24UnormS8Uint},
	    vk::ImageTiling::eOptimal,
	    vk::FormatFeatureFlagBits::eDepthStencilAttachment | vk::FormatFeatureFlagBits::eSampledImage);
}

// Prefers 10 bits per colour channel, with 2 for alpha, over the plain 8-bit format. Blending is
// part of the demand, so a format that can be drawn to but not blended is passed over.
vk::Format findSceneColorFormat(vk::PhysicalDevice device)
{
	return findSupportedFormat(
	    device, {vk::Format::eA2B10G10R10UnormPack32, vk::Format::eR8G8B8A8Unorm}, vk::ImageTiling::eOptimal,
	    vk::FormatFeatureFlagBits::eColorAttachment | vk::FormatFeatureFlagBits::eColorAttachmentBlend |
	        vk::FormatFeatureFlagBits::eSampledImage);
}

// Memory allocator calls return plain result codes. This converts a failure into the Vulkan-Hpp
// exception for that code, so that the catch blocks for vk::SystemError cover them too.
void vkCheckVma(VkResult result, const char *what)
{
	if (result != VK_SUCCESS)
		vk::throwResultException(vk::Result(result), what);
}

std::unique_ptr<context> createVkRoot(bool debugLayer)
{
	return std::make_unique<VkRoot>(debugLayer);
}

// Makes no Vulkan call; the work starts in _initialize. The debugLayer flag is a request, which
// _initialize withdraws if the layer or the debug extensions are not available.
VkRoot::VkRoot(bool debug) : debugLayer(debug)
{
	// The installation's description goes to the crash-report text, and line by line to the 3d log.
	debugInfo.setOutputHandler(
	    [](const std::string &text)
	    {
		    // The hook is looked up on each report, not when the handler is installed, so it may
		    // be set later than this constructor runs.
		    if (gfxPlatformHooks.appendCrashDumpLine)
			    gfxPlatformHooks.appendCrashDumpLine(text.c_str());
		    if (debugPartEnabled[LOG_3D])
			    debug_logMultiline(0, LOG_3D, "vk", text.c_str());
	    });
}

// The Vulkan handles are plain values whose destruction frees nothing on the device. shutdown
// releases them and has to run before this.
VkRoot::~VkRoot() = default;

// Asks the loader once and answers from the cached member afterwards; an empty list is not taken
// as cached and is asked for again. False means that the entry point was missing, and the output
// list is then untouched.
bool VkRoot::getSupportedInstanceExtensions(std::vector<VkExtensionProperties> &out, PFN_vkGetInstanceProcAddr gipa)
{
	if (supportedInstanceExtensionProperties.empty())
	{
		if (!gipa)
		{
			ASSERT(false, "_vkGetInstanceProcAddr must be valid");
			return false;
		}
		auto enumerate = reinterpret_cast<PFN_vkEnumerateInstanceExtensionProperties>(
		    gipa(VK_NULL_HANDLE, "vkEnumerateInstanceExtensionProperties"));
		if (!enumerate)
		{
			debug(LOG_ERROR, "Could not find symbol: vkEnumerateInstanceExtensionProperties\n");
			return false;
		}
		supportedInstanceExtensionProperties = GetVectorFromVKFuncWithExplicitInit<VkExtensionProperties>(enumerate, VkExtensionProperties{});
	}
	// A caller may pass the cache itself as the output; copying it onto itself is skipped.
	if (&out != &supportedInstanceExtensionProperties)
		out = supportedInstanceExtensionProperties;
	return true;
}

// Filters the wanted names by what the loader offers and keeps their order. True means that the
// query worked, not that something was found, so _initialize tests the list for emptiness where
// that matters. On false the output keeps its old content.
bool VkRoot::findSupportedInstanceExtensions(std::vector<const char *> wanted, std::vector<const char *> &out,
                                             PFN_vkGetInstanceProcAddr gipa)
{
	std::vector<VkExtensionProperties> offered;
	if (!getSupportedInstanceExtensions(offered, gipa))
		return false;
	std::unordered_set<std::string> names;
	for (const auto &extension : offered)
		names.insert(extension.extensionName);
	std::vector<const char *> found;
	for (const char *name : wanted)
	{
		if (names.count(name))
			found.push_back(name);
		else
			debug(LOG_3D, "Vulkan: Did not find extension: %s", name);
	}
	out = found;
	return true;
}

// The layers the loader offers; nothing when its entry point cannot be found.
static std::optional<std::vector<VkLayerProperties>> getInstanceLayerProperties(PFN_vkGetInstanceProcAddr gipa)
{
	if (!gipa)
	{
		ASSERT(false, "_vkGetInstanceProcAddr must be valid");
		return std::nullopt;
	}
	auto enumerate = reinterpret_cast<PFN_vkEnumerateInstanceLayerProperties>(
	    gipa(VK_NULL_HANDLE, "vkEnumerateInstanceLayerProperties"));
	if (!enumerate)
	{
		debug(LOG_ERROR, "Could not find symbol: vkEnumerateInstanceLayerProperties\n");
		return std::nullopt;
	}
	// The layer enumeration has no layer argument; the wrapper drops the null that the shared
	// template passes first.
	auto wrapped = [enumerate](const char *, uint32_t *count, VkLayerProperties *props) {
		return enumerate(count, props);
	};
	return GetVectorFromVKFuncWithExplicitInit<VkLayerProperties>(wrapped, VkLayerProperties{});
}

// True only if each validation layer is present. An unavailable enumeration counts as "not
// supported", so the start continues without layers.
static bool checkValidationLayerSupport(PFN_vkGetInstanceProcAddr gipa)
{
	const auto properties = getInstanceLayerProperties(gipa);
	if (!properties)
		return false;
	const std::vector<VkLayerProperties> &offered = *properties;
	for (const char *layer : validationLayers)
	{
		const bool found = std::any_of(offered.begin(), offered.end(), [layer](const VkLayerProperties &p) {
			return std::strcmp(p.layerName, layer) == 0;
		});
		if (!found)
			return false;
	}
	return true;
}

// Fills the create info, chains the optional structures to it, creates the instance and then sets
// up the debug callbacks. The loader function must not be null here; _initialize has checked it.
// Failing callbacks are merely logged, as rendering does not need them.
bool VkRoot::createVulkanInstance(uint32_t apiVersion, const std::vector<const char *> &extensions,
                                  const std::vector<const char *> &layerList, PFN_vkGetInstanceProcAddr gipa)
{
	appInfo = vk::ApplicationInfo("Vexmoor", 1, "Vexmoor", 1, apiVersion);
	// The create info stores pointers to appInfo and to the two lists without copying them. The
	// lists are members passed in by _initialize, and createAllocator reads the API version
	// through this structure again, so none of them may go away or be reallocated in between.
	instanceCreateInfo = vk::InstanceCreateInfo({}, &appInfo, layerList, extensions);
	debugUtils = contains(extensions, VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
	if (debugUtils)
	{
		debugUtilsMessengerCreateInfo = messengerInfo();
		// A messenger can be created only once an instance exists. Chaining its description here
		// lets messages from the creation and destruction of the instance itself reach the
		// callback as well.
		instanceCreateInfo.pNext = &debugUtilsMessengerCreateInfo;
	}
	// Without this flag the loader leaves out drivers that implement Vulkan only in part, such as
	// MoltenVK, and the device list could come back empty.
	if (contains(extensions, "VK_KHR_portability_enumeration"))
		instanceCreateInfo.flags = vk::InstanceCreateFlags(1); // enumerate portability devices
	auto createInstance = reinterpret_cast<PFN_vkCreateInstance>(gipa(VK_NULL_HANDLE, "vkCreateInstance"));
	if (!createInstance)
	{
		debug(LOG_ERROR, "Could not find symbol: vkCreateInstance\n");
		return false;
	}
	debug(LOG_3D, "Using instance apiVersion: %s", vulkanVersionString(apiVersion).c_str());
	debug(LOG_3D, "Using layers: %s", joined(layerList).c_str());
	debug(LOG_3D, "Using instance extensions: %s", joined(extensions).c_str());
	if (contains(extensions, "VK_EXT_layer_settings"))
	{
		// Layer settings come first in the chain, ahead of the messenger description.
		layerSettingsInUse = initLayerSettings();
		layerSettingsCreateInfo = LayerSettingsCreateInfoEXT{};
		// The earlier chain is taken over before the head is replaced; with debug utils enabled
		// the order is create info, layer settings, messenger. The settings vector is a member, so
		// its data stays valid while the driver reads it.
		layerSettingsCreateInfo.pNext = instanceCreateInfo.pNext;
		layerSettingsCreateInfo.settingCount = static_cast<uint32_t>(layerSettingsInUse.size());
		layerSettingsCreateInfo.pSettings = layerSettingsInUse.data();
		instanceCreateInfo.pNext = &layerSettingsCreateInfo;
		debug(LOG_3D, "Using layer settings, settingCount: %u", layerSettingsCreateInfo.settingCount);
	}
	VkInstance created = VK_NULL_HANDLE;
	const VkResult result =
	    createInstance(reinterpret_cast<const VkInstanceCreateInfo *>(&instanceCreateInfo), nullptr, &created);
	if (result != VK_SUCCESS)
	{
		debug(LOG_ERROR, "vkCreateInstance failed with error: %s", vk::to_string(vk::Result(result)).c_str());
		return false;
	}
	inst = created;
	// Loads the functions that need an instance; before this the loader object had just the global
	// ones.
	vkDynLoader.init(inst);
	// The older callback is tried only if the newer one cannot be set up, so one message is not
	// reported through both.
	if (debugCallbacks && !setupDebugUtilsCallbacks(extensions, gipa))
	{
		debug(LOG_3D, "Failed to initialize VK_EXT_debug_utils callbacks");
		if (!setupDebugReportCallbacks(extensions, gipa))
			debug(LOG_3D, "Failed to initialize VK_EXT_debug_report callbacks");
	}
	return true;
}

std::vector<LayerSettingEXT> VkRoot::initLayerSettings()
{
	std::vector<LayerSettingEXT> settings;
	for (const LayerSettingEXT &setting : layerSettings)
	{
		// A setting the user gives through the environment is the user's to make.
		if (std::getenv(setting.pSettingName) != nullptr)
		{
			debug(LOG_INFO, "Warning: Environment variable %s is already set, and will *not* be overridden",
			      setting.pSettingName);
			continue;
		}
		settings.push_back(setting);
		debug(LOG_3D, "Setting [%s]:%s", setting.pLayerName, setting.pSettingName);
	}
	return settings;
}

// Looks up the create and destroy functions before creating the messenger: one that could not be
// destroyed again would outlive its instance. False sends createVulkanInstance to the older
// extension.
bool VkRoot::setupDebugUtilsCallbacks(const std::vector<const char *> &extensions, PFN_vkGetInstanceProcAddr gipa)
{
	if (!contains(extensions, VK_EXT_DEBUG_UTILS_EXTENSION_NAME))
		return false;
	vkCreateDebugUtilsMessengerEXT_ =
	    reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(gipa(inst, "vkCreateDebugUtilsMessengerEXT"));
	if (!vkCreateDebugUtilsMessengerEXT_)
	{
		debug(LOG_INFO, "Could not find symbol: vkCreateDebugUtilsMessengerEXT\n");
		return false;
	}
	vkDestroyDebugUtilsMessengerEXT_ =
	    reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(gipa(inst, "vkDestroyDebugUtilsMessengerEXT"));
	if (!vkDestroyDebugUtilsMessengerEXT_)
	{
		debug(LOG_INFO, "Could not find symbol: vkDestroyDebugUtilsMessengerEXT\n");
		return false;
	}
	debugUtilsMessengerCreateInfo = messengerInfo();
	const VkResult result =
	    vkCreateDebugUtilsMessengerEXT_(inst, &debugUtilsMessengerCreateInfo, nullptr, &debugUtilsCallback);
	if (result != VK_SUCCESS)
		debug(LOG_ERROR, "vkCreateDebugUtilsMessengerEXT failed with error: %d", static_cast<int>(result));
	return result == VK_SUCCESS;
}

// Requires three functions to be present before it registers the callback; a missing one ends the
// attempt with a log line and no callback.
bool VkRoot::setupDebugReportCallbacks(const std::vector<const char *> &extensions, PFN_vkGetInstanceProcAddr gipa)
{
	if (!contains(extensions, VK_EXT_DEBUG_REPORT_EXTENSION_NAME))
		return false;
	vkCreateDebugReportCallbackEXT_ =
	    reinterpret_cast<PFN_vkCreateDebugReportCallbackEXT>(gipa(inst, "vkCreateDebugReportCallbackEXT"));
	if (!vkCreateDebugReportCallbackEXT_)
	{
		debug(LOG_INFO, "Could not find symbol: vkCreateDebugReportCallbackEXT\n");
		return false;
	}
	vkDestroyDebugReportCallbackEXT_ =
	    reinterpret_cast<PFN_vkDestroyDebugReportCallbackEXT>(gipa(inst, "vkDestroyDebugReportCallbackEXT"));
	if (!vkDestroyDebugReportCallbackEXT_)
	{
		debug(LOG_INFO, "Could not find symbol: vkDestroyDebugReportCallbackEXT\n");
		return false;
	}
	vkDebugReportMessageEXT_ = reinterpret_cast<PFN_vkDebugReportMessageEXT>(gipa(inst, "vkDebugReportMessageEXT"));
	if (!vkDebugReportMessageEXT_)
	{
		debug(LOG_INFO, "Could not find symbol: vkDebugReportMessageEXT\n");
		return false;
	}
	VkDebugReportCallbackCreateInfoEXT info{};
	info.sType = VK_STRUCTURE_TYPE_DEBUG_REPORT_CALLBACK_CREATE_INFO_EXT;
	info.flags = 2147483647;
	info.pfnCallback = VXDebugReportCallback;
	const VkResult result = vkCreateDebugReportCallbackEXT_(inst, &info, nullptr, &debugReportCallback);
	if (result != VK_SUCCESS)
		debug(LOG_ERROR, "vkCreateDebugReportCallbackEXT failed with error: %d", static_cast<int>(result));
	return result == VK_SUCCESS;
}

// Lets the window backend create the surface. This must come before the choice of the physical
// device, because the rating asks whether a device can present to this very surface. On failure
// the member is left as it was.
bool VkRoot::createSurface()
{
	ASSERT(backend_impl, "Backend implementation is null");
	ASSERT(inst, "Instance is null");
	VkSurfaceKHR created = VK_NULL_HANDLE;
	if (!backend_impl->createWindowSurface(inst, &created))
	{
		debug(LOG_ERROR, "backend_impl->createWindowSurface() failed");
		return false;
	}
	surface = created;
	return true;
}

// Rates each device and returns the best one; throws if there is none or if even the best score is
// 0. _initialize turns the exception into a failed start.
vk::PhysicalDevice VkRoot::pickPhysicalDevice()
{
	ASSERT(inst, "Instance is null");
	ASSERT(surface, "Surface is null");
	const auto devices = inst.enumeratePhysicalDevices();
	if (devices.empty())
		throw std::runtime_error("No physical devices with Vulkan support detected");
	// Of equal scores the device enumerated last wins.
	std::multimap<int32_t, vk::PhysicalDevice> candidates;
	for (vk::PhysicalDevice device : devices)
		candidates.emplace(rateDeviceSuitability(device, surface), device);
	// The map is sorted by score, so its last entry is the highest. It is not empty here, as an
	// empty device list has thrown above.
	const auto best = std::prev(candidates.end());
	if (best->first <= 0)
		throw std::runtime_error("Failed to find a suitable GPU!");
	return best->second;
}

// Repeats the search made during the rating and keeps the result, which the logical device, the
// queues and the frame buffering all use.
bool VkRoot::getQueueFamiliesInfo()
{
	ASSERT(physicalDevice, "Physical device is null");
	ASSERT(surface, "Surface is null");
	queueFamilyIndices = findQueueFamilies(physicalDevice, surface);
	return debugAssert(queueFamilyIndices.isComplete(), "Did not receive complete indices from findQueueFamilies");
}

// Creates the device with one queue per distinct family, the required extensions, the optional
// ones found and a minimal set of features. Problems are logged and reported as false; nothing is
// thrown for Vulkan errors.
bool VkRoot::createLogicalDevice()
{
	ASSERT(physicalDevice, "Physical device is null");
	ASSERT(surface, "Surface is null");
	if (!debugAssert(queueFamilyIndices.isComplete(), "Did not receive complete indices from findQueueFamilies"))
		return false;
	enabledDeviceExtensions = requiredDeviceExtensions;
	try
	{
		const auto found = findSupportedDeviceExtensions(physicalDevice, optionalDeviceExtensions);
		enabledDeviceExtensions.insert(enabledDeviceExtensions.end(), found.begin(), found.end());
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_ERROR, "vk::PhysicalDevice::createDevice: failed with error: %s", e.what());
		return false;
	}
	debug(LOG_3D, "Using queue family indicies: <graphics: %u>, <presentation: %u>", *queueFamilyIndices.graphicsFamily,
	      *queueFamilyIndices.presentFamily);
	std::vector<vk::DeviceQueueCreateInfo> queues;
	const float priority = 1.0f;
	// Vulkan forbids naming a family twice without special flags. The set merges equal indices:
	// graphics 0 and present 0 give one entry, 0 and 1 give two. All entries point to the same
	// local priority, which lives until the device has been created.
	for (uint32_t family : std::set<uint32_t>{*queueFamilyIndices.graphicsFamily, *queueFamilyIndices.presentFamily})
		queues.push_back(vk::DeviceQueueCreateInfo({}, family, 1, &priority));
	ASSERT(physDeviceFeatures.samplerAnisotropy, "samplerAnisotropy is required, but not available");
	// Starts with every feature off. Anisotropy was a condition of the rating, while depth bias
	// clamp is enabled just where the device has it.
	vk::PhysicalDeviceFeatures enabled;
	enabled.samplerAnisotropy = VK_TRUE;
	enabled.depthBiasClamp = physDeviceFeatures.depthBiasClamp;
	debug(LOG_3D, "With features config: samplerAnisotropy(%d), depthBiasClamp(%d)", 1,
	      static_cast<int>(enabled.depthBiasClamp));
	debug(LOG_3D, "Using layers: %s", joined(layers).c_str());
	debug(LOG_3D, "Using device extensions: %s", joined(enabledDeviceExtensions).c_str());
	// Device layers are deprecated: the instance's layers apply to the device.
	const vk::DeviceCreateInfo info({}, queues, {}, enabledDeviceExtensions, &enabled);
	try
	{
		dev = physicalDevice.createDevice(info);
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_ERROR, "vk::PhysicalDevice::createDevice: failed with error: %s", e.what());
		return false;
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "vk::PhysicalDevice::createDevice: failed with unexpected exception: %s", e.what());
		return false;
	}
	if (!dev)
	{
		debug(LOG_ERROR, "Empty device!");
		return false;
	}
	// Loaded a second time with the device, so that device functions are called directly and not
	// through the loader's dispatch. The device pointers must be loaded last, since the instance
	// step fills the same members.
	vkDynLoader.init(inst);
	vkDynLoader.init(dev);
	return true;
}

// Sets up the memory allocator on the finished device. The allocator finds its other Vulkan
// functions through the two lookup functions given here, so the dispatch loader must have been
// initialised first.
bool VkRoot::createAllocator()
{
	ASSERT(physicalDevice, "Physical device is null");
	ASSERT(dev, "Logical device is null");
	auto &d = vkDynLoader;
	VmaVulkanFunctions functions{};
	functions.vkGetInstanceProcAddr = d.vkGetInstanceProcAddr;
	functions.vkGetDeviceProcAddr = d.vkGetDeviceProcAddr;
	VmaAllocatorCreateInfo info{};
	// The allocator then takes no locks of its own; callers must make sure that no two threads use
	// it at once.
	info.flags = VMA_ALLOCATOR_CREATE_EXTERNALLY_SYNCHRONIZED_BIT;
	// The allocator's dedicated allocation path needs both extensions enabled on the device, so
	// one alone does not switch it on.
	if (contains(enabledDeviceExtensions, "VK_KHR_get_memory_requirements2") &&
	    contains(enabledDeviceExtensions, "VK_KHR_dedicated_allocation"))
		info.flags |= VMA_ALLOCATOR_CREATE_KHR_DEDICATED_ALLOCATION_BIT;
	// The allocator may use only what both sides support: a 1.3 device under an instance created
	// for 1.1 gives 1.1.
	info.vulkanApiVersion = std::min(physDeviceProperties.apiVersion, instanceCreateInfo.pApplicationInfo->apiVersion);
	debug(LOG_3D, "Using VMA allocator vulkanApiVersion: %s", vulkanVersionString(info.vulkanApiVersion).c_str());
	info.physicalDevice = physicalDevice;
	info.device = dev;
	info.instance = inst;
	info.pVulkanFunctions = &functions;
	const VkResult result = vmaCreateAllocator(&info, &allocator);
	if (result != VK_SUCCESS)
	{
		debug(LOG_ERROR, "vmaCreateAllocator failed with error: %s", vk::to_string(vk::Result(result)).c_str());
		// Keeps shutdown from destroying an allocator that was never created.
		allocator = nullptr;
		return false;
	}
	return true;
}

// Each family was created with a single queue, hence index 0. If both roles share a family, the
// two members name the same queue.
void VkRoot::getQueues()
{
	ASSERT(queueFamilyIndices.isComplete(), "Did not receive complete indices from findQueueFamilies");
	ASSERT(dev, "Logical device is null");
	graphicsQueue = dev.getQueue(*queueFamilyIndices.graphicsFamily, 0);
	presentQueue = dev.getQueue(*queueFamilyIndices.presentFamily, 0);
}

// Translates the renderer's pixel format to Vulkan's. The invalid format and ETC1 have no
// counterpart here and end the process, so callers must keep them out; a new format needs a case
// here before it joins the list in initPixelFormatsSupport.
vk::Format get_format(pixel_format format)
{
	switch (format)
	{
	case pixel_format::RGBA8_UNORM:
		return vk::Format::eR8G8B8A8Unorm;
	case pixel_format::BGRA8_UNORM:
		return vk::Format::eB8G8R8A8Unorm;
	case pixel_format::RGB8_UNORM:
		return vk::Format::eR8G8B8Unorm;
	case pixel_format::RG8_UNORM:
		return vk::Format::eR8G8Unorm;
	case pixel_format::R8_UNORM:
		return vk::Format::eR8Unorm;
	case pixel_format::RGB_BC1_UNORM:
		return vk::Format::eBc1RgbUnormBlock;
	case pixel_format::RGBA_BC2_UNORM:
		return vk::Format::eBc2UnormBlock;
	case pixel_format::RGBA_BC3_UNORM:
		return vk::Format::eBc3UnormBlock;
	case pixel_format::R_BC4_UNORM:
		return vk::Format::eBc4UnormBlock;
	case pixel_format::RG_BC5_UNORM:
		return vk::Format::eBc5UnormBlock;
	case pixel_format::RGBA_BPTC_UNORM:
		return vk::Format::eBc7UnormBlock;
	case pixel_format::RGB8_ETC2:
		return vk::Format::eEtc2R8G8B8UnormBlock;
	case pixel_format::RGBA8_ETC2_EAC:
		return vk::Format::eEtc2R8G8B8A8UnormBlock;
	case pixel_format::R11_EAC:
		return vk::Format::eEacR11UnormBlock;
	case pixel_format::RG11_EAC:
		return vk::Format::eEacR11G11UnormBlock;
	case pixel_format::ASTC_4x4_UNORM:
		return vk::Format::eAstc4x4UnormBlock;
	case pixel_format::invalid:
	case pixel_format::RGB8_ETC1:
		break;
	}
	debug(LOG_FATAL, "Unsupported format: %d", static_cast<int>(format));
	abort(); // no caller asks for a format the table has none for
}

// Asks the driver what the format can do and returns a mask of usages, 0 if none. It may be called
// only with formats that get_format knows.
uint32_t VkRoot::getPixelFormatUsageSupport(pixel_format format) const
{
	if (!debugAssert(static_cast<bool>(physicalDevice), "Physical device is null"))
		return 0;
	const vk::Format vkFormat = get_format(format);
	// A sampled texture must also be a blit source and allow linear filtering; a format that lacks
	// one of these is not reported as sampled at all.
	vk::FormatFeatureFlags sampled = vk::FormatFeatureFlagBits::eSampledImage | vk::FormatFeatureFlagBits::eBlitSrc |
	                                 vk::FormatFeatureFlagBits::eSampledImageFilterLinear;
	// The transfer bit became part of core Vulkan in 1.1. An older device does not report it, and
	// asking for it there would make every format look unsupported.
	if (coreVersion11())
		sampled |= vk::FormatFeatureFlagBits::eTransferDst;
	const vk::FormatProperties properties = physicalDevice.getFormatProperties(vkFormat);
	uint32_t usage = 0;
	if ((properties.optimalTilingFeatures & sampled) == sampled)
		usage |= pixel_format_usage::sampled_image;
	if (properties.linearTilingFeatures & vk::FormatFeatureFlagBits::eStorageImage)
		usage |= pixel_format_usage::storage_image;
	if (properties.optimalTilingFeatures & vk::FormatFeatureFlagBits::eDepthStencilAttachment)
		usage |= pixel_format_usage::depth_stencil_attachment;
	return usage;
}

// Fills the support table once, so that later questions need no driver call, and chooses the depth
// format. A missing depth format fails the start, while an unsupported texture format merely gets
// a 0 in the table.
bool VkRoot::initPixelFormatsSupport()
{
	if (!debugAssert(backend_impl != nullptr, "Backend implementation is null") ||
	    !debugAssert(static_cast<bool>(inst), "Instance is null") ||
	    !debugAssert(static_cast<bool>(physicalDevice), "Physical device is null"))
		return false;
	// The table is indexed by the enum value and starts at 0, so a format absent from the list
	// below, such as ETC1, reads as unsupported.
	texture2DFormatsSupport.assign(MAX_PIXEL_FORMAT + 1, 0);
	for (pixel_format format :
	     {pixel_format::RGBA8_UNORM, pixel_format::BGRA8_UNORM, pixel_format::RG8_UNORM, pixel_format::R8_UNORM,
	      pixel_format::RGB8_UNORM, pixel_format::RGB_BC1_UNORM, pixel_format::RGBA_BC2_UNORM,
	      pixel_format::RGBA_BC3_UNORM, pixel_format::R_BC4_UNORM, pixel_format::RG_BC5_UNORM,
	      pixel_format::RGBA_BPTC_UNORM, pixel_format::RGB8_ETC2, pixel_format::RGBA8_ETC2_EAC, pixel_format::R11_EAC,
	      pixel_format::RG11_EAC, pixel_format::ASTC_4x4_UNORM})
		texture2DFormatsSupport[static_cast<size_t>(format)] = getPixelFormatUsageSupport(format);
	try
	{
		depthBufferFormat = findDepthBufferFormat(physicalDevice);
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "Failed to get a supported depth buffer format: %s", e.what());
		return false;
	}
	return true;
}

bool VkRoot::textureFormatIsSupported(pixel_format_target, pixel_format format, pixel_format_usage::flags usage)
{
	// One table for every target.
	const size_t formatIdx = static_cast<size_t>(format);
	if (!debugAssert(formatIdx < texture2DFormatsSupport.size(), "Invalid format index: %zu", formatIdx))
		return false;
	// All the requested bits must be present. A format that can be sampled but not stored to fails
	// a request for both.
	return (texture2DFormatsSupport[formatIdx] & usage) == usage;
}

std::string VkRoot::calculateFormattedRendererInfoString() const
{
	return "Vulkan " + vulkanVersionString(physDeviceProperties.apiVersion) + " (" +
	       std::string(physDeviceProperties.deviceName.data()) + ")";
}

// Searches the memory types rather than the heaps, since the property flags tell which memory is
// local to the device. The result is a heap index, or nothing if no type qualifies. With
// device-local types in an 8 GiB heap 0 and a 256 MiB heap 1 the answer is 0; of equally large
// heaps the one met first stays.
std::optional<uint32_t> largestDeviceLocalMemoryHeap(const vk::PhysicalDeviceMemoryProperties &memory)
{
	std::optional<uint32_t> largest;
	for (uint32_t i = 0; i < memory.memoryTypeCount; ++i)
	{
		const vk::MemoryType &type = memory.memoryTypes[i];
		if (!(type.propertyFlags & vk::MemoryPropertyFlagBits::eDeviceLocal) ||
		    type.heapIndex >= memory.memoryHeapCount)
			continue;
		// Several types often share a heap; comparing a heap with itself is skipped.
		if (!largest ||
		    (type.heapIndex != *largest && memory.memoryHeaps[type.heapIndex].size > memory.memoryHeaps[*largest].size))
			largest = type.heapIndex;
	}
	return largest;
}

// Chooses the shadow map size when none is configured, from the device type and its largest local
// heap. A discrete GPU gets 4096 from 8 GiB upwards, so one with 6 GiB gets 2048. One vendor's
// other devices need 16 GiB for 4096, and everything else gets 2048.
uint32_t getVKSuggestedDefaultDepthBufferResolution(const vk::PhysicalDeviceProperties &properties,
                                                    const vk::PhysicalDeviceMemoryProperties &memory)
{
	const std::optional<uint32_t> heap = largestDeviceLocalMemoryHeap(memory);
	if (!debugAssert(heap.has_value(), "Couldn't find the largest device local memory heap?"))
		return 2048;
	const vk::DeviceSize size = memory.memoryHeaps[*heap].size;
	if (properties.deviceType == vk::PhysicalDeviceType::eDiscreteGpu)
		return size >= (vk::DeviceSize(1) << 33) ? 4096 : 2048;
	if (properties.vendorID == 0x106B)
		return size >= (vk::DeviceSize(1) << 34) ? 4096 : 2048;
	return 2048;
}

// Runs the whole start-up in the order the objects depend on each other. A required step that
// fails logs and returns false, leaving what was created in the members. The reports are wrapped
// in their own try blocks, because a failing description must not stop the start.
bool VkRoot::_initialize(const backend_Impl_Factory &impl, int32_t antialiasing, swap_interval_mode mode,
                         std::optional<float> bias, uint32_t depthMapResolution)
{
	debug(LOG_3D, "VkRoot::initialize()");
	frameNum = 1;
	swapMode = mode;
	mipLodBias = bias;
	depthBufferResolution = depthMapResolution;
	backend_impl = impl.createVulkanBackendImpl();
	if (!backend_impl)
	{
		debug(LOG_ERROR, "Failed to get Vulkan backend implementation");
		return false;
	}
	const bool allowImplicit = backend_impl->allowImplicitLayers();
	for (const auto &variable : implicitLayerDisableVariables)
	{
		// With implicit layers allowed, just the entries marked false are set; otherwise all of
		// them. An existing value is overwritten, and the change holds for the whole process and
		// the programs it starts.
		if (!allowImplicit || !variable.onlyWhenImplicitLayersDisallowed)
			setenv(variable.name, "1", 1);
	}
	PFN_vkGetInstanceProcAddr gipa = backend_impl->getVkGetInstanceProcAddr();
	if (!gipa)
	{
		debug(LOG_ERROR, "backend_impl->getVkGetInstanceProcAddr() failed\n");
		return false;
	}
	// First of three steps of loading functions: global ones here, instance ones after the
	// instance is created, device ones after the device is created.
	vkDynLoader.init(gipa);
	uint32_t instanceVersion = VK_MAKE_API_VERSION(0, 1, 0, 0);
	auto enumerateVersion =
	    reinterpret_cast<PFN_vkEnumerateInstanceVersion>(gipa(VK_NULL_HANDLE, "vkEnumerateInstanceVersion"));
	// A Vulkan 1.0 loader does not have this function, so its absence is no error and the version
	// stays at 1.0.
	if (!enumerateVersion)
		debug(LOG_3D, "Could not find symbol: vkEnumerateInstanceVersion\n");
	else if (const VkResult result = enumerateVersion(&instanceVersion); result != VK_SUCCESS)
	{
		debug(LOG_3D, "vkEnumerateInstanceVersion failed with error: %s\n", vk::to_string(vk::Result(result)).c_str());
		// The failed call may have written to the variable, so the 1.0 default is restored.
		instanceVersion = VK_MAKE_API_VERSION(0, 1, 0, 0);
	}
	else
		debug(LOG_3D, "vkEnumerateInstanceVersion: %s", vulkanVersionString(instanceVersion).c_str());
	// Clearing the low 12 bits drops the patch number, then the result is capped at 1.3. A loader
	// at 1.3.250 gives 1.3.0, one at 1.4.300 also gives 1.3.0, and one at 1.1.70 gives 1.1.0.
	const uint32_t apiVersion = std::min<uint32_t>(instanceVersion & ~0xFFFu, VK_MAKE_API_VERSION(0, 1, 3, 0));
	try
	{
		debugInfo.Output_GlobalInstanceExtensions(gipa);
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_INFO, "Output_GlobalInstanceExtensions failed: %s", e.what());
	}
	try
	{
		debugInfo.Output_InstanceLayerProperties(gipa);
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_INFO, "Output_InstanceLayerProperties failed: %s", e.what());
	}

	instanceExtensions.clear();
	// These are what the window system needs for a surface; debug and optional extensions are
	// appended behind them.
	if (!backend_impl->getRequiredInstanceExtensions(instanceExtensions))
	{
		debug(LOG_ERROR, "backend_impl->getRequiredInstanceExtensions failed");
		return false;
	}
	layers.clear();
	if (debugLayer)
	{
		// A missing validation layer turns the request off and does not fail the start.
		if (checkValidationLayerSupport(gipa))
		{
			layers = validationLayers;
			debug(LOG_INFO, "Vulkan: Enabling validation layers (--gfxdebug) for development / bug-catching "
			                "purposes (this will impact performance)");
		}
		else
		{
			debug(LOG_ERROR, "Vulkan: debug/validation layers requested, but not available - disabling");
			debugLayer = false;
		}
	}
	// The callbacks can be wanted without the validation layer; either wish brings in the debug
	// extensions.
	if (debugLayer || debugCallbacks)
	{
		std::vector<const char *> found;
		if (findSupportedInstanceExtensions(debugExtensions, found, gipa) && !found.empty())
			instanceExtensions.insert(instanceExtensions.end(), found.begin(), found.end());
		else
		{
			debug(LOG_ERROR, "Failed to retrieve any supported debug extensions");
			debugLayer = false;
			debugCallbacks = false;
		}
	}
	std::vector<const char *> candidates;
	for (const auto &[promotion, name] : optionalInstanceExtensions)
	{
		// With an API version of 1.1 or later the properties extension is part of core and
		// skipped; at 1.0 it is requested. Entries with 0 are requested in both cases.
		if (promotion == 0 || promotion > apiVersion)
			candidates.push_back(name);
		else
			debug(LOG_3D, "Vulkan instance version is sufficient for this extension to be promoted to core: %s",
			      name);
	}
	if (!candidates.empty())
	{
		debug(LOG_3D, "Checking for optional instance extensions: %s", joined(candidates).c_str());
		std::vector<const char *> found;
		// A false result means that the loader could not be asked, which is fatal here; extensions
		// that are simply not offered just shorten the list.
		if (!findSupportedInstanceExtensions(candidates, found, gipa))
		{
			debug(LOG_ERROR, "Failed to retrieve supported optional instance extensions");
			return false;
		}
		instanceExtensions.insert(instanceExtensions.end(), found.begin(), found.end());
	}
	if (!createVulkanInstance(apiVersion, instanceExtensions, layers, gipa))
	{
		debug(LOG_ERROR, "createVulkanInstance failed");
		return false;
	}
	ASSERT(vkDynLoader.vkGetInstanceProcAddr, "vkDynLoader does not appear to be initialized");
	ASSERT(!debugUtils || vkDynLoader.vkSetDebugUtilsObjectNameEXT,
	       "VK_EXT_debug_utils is enabled, but vkSetDebugUtilsObjectNameEXT is null??");
	try
	{
		debugInfo.Output_PhysicalDevices(inst, appInfo, instanceExtensions, vkDynLoader);
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_INFO, "Output_PhysicalDevices failed: %s", e.what());
	}
	if (!createSurface())
	{
		debug(LOG_ERROR, "createSurface() failed");
		return false;
	}
	try
	{
		physicalDevice = pickPhysicalDevice();
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "pickPhysicalDevice failed: %s", e.what());
		return false;
	}
	// The properties, features and memory layout are stored because later steps read them: the
	// allocator its version, the logical device its features, the shadow map size its heaps.
	physDeviceProperties = physicalDevice.getProperties();
	debug(LOG_INFO, "Picking device: %s", physDeviceProperties.deviceName.data());
	debug(LOG_INFO, "- apiVersion: %s", vulkanVersionString(physDeviceProperties.apiVersion).c_str());
	debug(LOG_INFO, "- driverVersion: %u", physDeviceProperties.driverVersion);
	debug(LOG_INFO, "- vendorID: %u", physDeviceProperties.vendorID);
	debug(LOG_INFO, "- deviceID: %u", physDeviceProperties.deviceID);
	debug(LOG_INFO, "- deviceType: %s", vk::to_string(physDeviceProperties.deviceType).c_str());
	formattedRendererInfoString = calculateFormattedRendererInfoString();
	physDeviceFeatures = physicalDevice.getFeatures();
	physDeviceMemoryProperties = physicalDevice.getMemoryProperties();
	hasPortabilitySubset = checkDeviceExtensionSupport(physicalDevice, {"VK_KHR_portability_subset"});
	mipLodBiasSupport = hasPortabilitySubset ? 1 : 2;
	// Runs before the logical device exists, as it needs only the physical device, and sets the
	// depth format that createDepthPasses receives below.
	if (!initPixelFormatsSupport())
	{
		debug(LOG_ERROR, "initPixelFormatsSupport failed");
		return false;
	}
	debug(LOG_3D, "Using depth buffer / shadow map format: %s", vk::to_string(depthBufferFormat).c_str());
	msaaSamples = sceneSampleCount(antialiasing, physDeviceProperties);
	debug(LOG_3D, "Using sample count: %u", static_cast<unsigned>(msaaSamples));
	try
	{
		debugInfo.Output_SurfaceInformation(physicalDevice, surface, vkDynLoader);
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_INFO, "Output_SurfaceInformation failed: %s", e.what());
	}
	if (!getQueueFamiliesInfo())
	{
		debug(LOG_ERROR, "getQueueFamiliesInfo() failed");
		return false;
	}
	if (!createLogicalDevice())
	{
		debug(LOG_ERROR, "createLogicalDevice() failed");
		return false;
	}
	if (!createAllocator())
	{
		debug(LOG_ERROR, "createAllocator() failed");
		return false;
	}
	getQueues();
	ASSERT(renderPasses.empty(), "Non-empty renderPasses vector?");
	renderPasses.assign(renderPassCount, RenderPassDetails{});
	// A pass is identified by its place in the vector, so id and index must stay equal.
	for (size_t i = 0; i < renderPassCount; ++i)
		renderPasses[i].id = i;
	try
	{
		// The frames in flight exist before any swapchain: a window without an area at start-up still uploads.
		buffering_mechanism::init(dev, allocator, MAX_FRAMES_IN_FLIGHT, *queueFamilyIndices.graphicsFamily,
		                          vkDynLoader);
		if (!createSwapchain(true))
			swapchainSize = vk::Extent2D(1, 1); // shouldDraw is false; the frame end builds it once there is an area
		// A requested size of 0 stands for "choose by device". It is settled before the depth
		// passes are created.
		if (depthBufferResolution == 0)
			depthBufferResolution =
			    getVKSuggestedDefaultDepthBufferResolution(physDeviceProperties, physDeviceMemoryProperties);
		createDepthPasses(depthBufferFormat);
	}
	catch (const vk::SystemError &e)
	{
		// The code of a Vulkan-Hpp exception is the Vulkan result, so the cast back gives its name
		// for the log.
		debug(LOG_ERROR, "createSwapchain() failed - unrecoverable Vulkan error: %s: %s",
		      vk::to_string(vk::Result(e.code().value())).c_str(), e.what());
		return false;
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "createSwapchain() failed with an exception: %s", e.what());
		return false;
	}
	return true;
}

// Creates two 2 by 2 textures, a plain one and an array with one layer, and fills both with zeros.
// A failed upload is logged and the start goes on.
void VkRoot::createDefaultTextures()
{
	// Bound where a texture is missing: zero-filled, not undefined memory.
	defaultTexture.reset(static_cast<VkTexture *>(create_texture(1, 2, 2, pixel_format::RGBA8_UNORM, "<default_texture>")));
	defaultArrayTexture.reset(static_cast<VkTextureArray *>(
	    create_texture_array(1, 1, 2, 2, pixel_format::RGBA8_UNORM, "<default_array_texture>")));
	iV_Image zero;
	if (!zero.allocate(2, 2, 4, true))
		return;
	std::memset(zero.bmp_w(), 0, zero.data_size());
	if (!defaultTexture || !defaultTexture->upload(0, zero))
		debug(LOG_ERROR, "Failed to upload default texture??");
	if (!defaultArrayTexture || !defaultArrayTexture->upload_layer(0, 0, zero))
		debug(LOG_ERROR, "Failed to upload default array texture??");
	// The layer upload of an array takes effect in a batch, so the flush has to follow it.
	if (defaultArrayTexture)
		defaultArrayTexture->flush();
	// These two belong to the root, which releases them itself in shutdown, so they do not stay
	// among the live textures that are checked for leaks.
	debugLiveTextures.erase(defaultTexture.get());
	liveTextureArrays.erase(defaultArrayTexture.get());
}

// Releases everything in the order of dependence: swapchain, passes and textures, deferred
// deletions, allocator, device, surface, callbacks, instance. The handle checks let it run after a
// start that stopped halfway.
void VkRoot::shutdown()
{
	try
	{
		// An error while waiting, for instance after a lost device, is logged and the teardown
		// continues, so that the remaining objects are still released.
		destroySwapchainAndSwapchainSpecificStuff(true);
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_ERROR, "waitIdle failed: %s", e.what());
	}
	if (dev)
	{
		createdPipelines.clear();
		currentPSO = nullptr;
		// Framebuffers refer to the image views and the views to the image, so they are released
		// in that order; the cascade views go last to first.
		destroyPassFramebuffers(DEPTH_RENDER_PASS_ID);
		while (!depthMapCascadeImageViews.empty())
			depthMapCascadeImageViews.pop_back();
		depthMapImage.reset();
		destroyPassRenderPass(DEPTH_RENDER_PASS_ID);
		defaultDepthMap.reset();
		defaultTexture.reset();
		defaultArrayTexture.reset();
		// Runs every deferred destruction: the device is idle.
		buffering_mechanism::destroy();
	}
	else if (!createdPipelines.empty())
	{
		debug(LOG_INFO, "No device, but createdPipelines is not empty??");
		ASSERT(createdPipelines.empty(), "No device, but createdPipelines is not empty??");
	}
	// Before the allocator goes, which cannot be destroyed with allocations left in it.
	if (!debugLiveTextures.empty())
	{
		for (const VkImageBase *texture : debugLiveTextures)
			debug(LOG_ERROR, "Texture resource not cleaned up: %p (name: %s)", static_cast<const void *>(texture),
			      texture->debugName.c_str());
		ASSERT(debugLiveTextures.empty(), "There are %zu textures that were not cleaned up.", debugLiveTextures.size());
		// Their owners still hold them: the Vulkan objects go with the device, the owners keep empty shells.
		const auto leaked = debugLiveTextures;
		for (const VkImageBase *texture : leaked)
			const_cast<VkImageBase *>(texture)->destroyNow();
		debugLiveTextures.clear();
	}
	// Arrays still held are not reported; they too become empty shells before the device goes.
	const auto arrays = liveTextureArrays;
	for (const VkImageBase *array : arrays)
		const_cast<VkImageBase *>(array)->destroyNow();
	liveTextureArrays.clear();
	if (allocator)
	{
		vmaDestroyAllocator(allocator);
		allocator = nullptr;
	}
	if (dev)
	{
		// Must follow the allocator, whose memory blocks belong to the device, and precede the
		// instance. Clearing the handle makes a second shutdown skip this block.
		dev.destroy();
		dev = nullptr;
	}
	if (surface)
	{
		// The surface is a child of the instance but is used by the swapchain, so it goes after
		// the one and before the other.
		inst.destroySurfaceKHR(surface);
		surface = nullptr;
	}
	if (inst)
	{
		// The callbacks are removed this late so that messages about the destruction of the device
		// still arrive. They belong to the instance and must be gone before it is destroyed; each
		// needs both its handle and its destroy function.
		if (debugUtilsCallback && vkDestroyDebugUtilsMessengerEXT_)
			vkDestroyDebugUtilsMessengerEXT_(inst, debugUtilsCallback, nullptr);
		debugUtilsCallback = VK_NULL_HANDLE;
		if (debugReportCallback && vkDestroyDebugReportCallbackEXT_)
			vkDestroyDebugReportCallbackEXT_(inst, debugReportCallback, nullptr);
		debugReportCallback = VK_NULL_HANDLE;
		inst.destroy();
		inst = nullptr;
	}
}
} // namespace gfx_api
