// The Vulkan information dumps: instance extensions and layers, physical devices, and a surface.
#include "lib/ivis_opengl/gfx_api_vk_info.h"

#include <sstream>

namespace gfx_api
{
// Turns Vulkan query results into plain text reports. Each report method fills one local string
// stream and passes the whole text to output at its end, which forwards it to the installed
// handler or drops it. The two loader reports work before an instance exists, through functions
// looked up with a null instance, and share the enumerate template; the device and surface reports
// call Vulkan-Hpp with the caller's dispatcher. The writers for limits and features append to the
// stream they are given and hand over nothing themselves.
std::string vulkanVersionString(uint32_t version);

namespace
{
// Vulkan's two-call enumeration of an instance-level list, asked again while the answer is incomplete; an error
// leaves the list as the calls left it.
template <typename T, typename Call>
std::vector<T> enumerate(Call call)
{
	std::vector<T> list;
	// Starting as "incomplete" lets the loop run its first round; after that the driver's own
	// answer decides whether to ask again.
	VkResult result = VK_INCOMPLETE;
	uint32_t count = 0;
	while (result == VK_INCOMPLETE)
	{
		// With a null list the call writes just the number of entries available, which sizes the
		// list for the second call.
		result = call(&count, nullptr);
		if (result != VK_SUCCESS || count == 0)
			return list;
		// Assign rather than resize, so that entries of an earlier incomplete round are
		// overwritten with zeroed ones before the driver fills them.
		list.assign(count, T{});
		// The count goes in as the capacity and comes back as the number written. If an entry was
		// added between the two calls, the answer is VK_INCOMPLETE and the next round asks for the
		// new count.
		result = call(&count, list.data());
	}
	// The list may have shrunk between the calls: with 12 entries announced and 11 written, this
	// cuts the zeroed twelfth off.
	if (result == VK_SUCCESS)
		list.resize(count);
	return list;
}

// Adapts the three-argument Vulkan function to the (count, list) form that enumerate calls. A null
// layer asks for what the loader itself and its implicit layers offer, a layer name for the
// extensions of that layer alone.
std::vector<VkExtensionProperties> instanceExtensions(PFN_vkEnumerateInstanceExtensionProperties function,
                                                      const char *layer)
{
	return enumerate<VkExtensionProperties>([function, layer](uint32_t *count, VkExtensionProperties *list)
	                                        { return function(layer, count, list); });
}

// Wraps the C flags in the C++ flag type so that bit names are printed instead of a number: the
// value 5, bits 1 and 4, reads "{ e1 | e4 }".
std::string sampleCounts(VkSampleCountFlags flags)
{
	return vk::to_string(vk::SampleCountFlags(flags));
}

// Appends one line per limit. The members are listed by hand, so a limit missing from the list is
// silently missing from the report.
void writeLimits(std::ostringstream &out, const VkPhysicalDeviceLimits &limits)
{
	out << "  VkPhysicalDeviceLimits:\n"
	    << "  -----------------------\n";
// The stringized member is both label and field access, so a printed name cannot drift from the
// value beside it. An index is part of the argument, hence a label such as "maxViewports" stands
// alone while "maxViewportDimensions[0]" keeps its brackets.
#define VX_LIMIT_V(member) out << "  - " #member ": " << limits.member << "\n"
// For VkBool32 members, printed as 0 or 1.
#define VX_LIMIT_B(member) out << "  - " #member ": " << static_cast<uint32_t>(limits.member) << "\n"
// For sample count masks, which would be hard to read as bare numbers.
#define VX_LIMIT_S(member) out << "  - " #member ": " << sampleCounts(limits.member) << "\n"
	VX_LIMIT_V(maxImageDimension1D);
	VX_LIMIT_V(maxImageDimension2D);
	VX_LIMIT_V(maxImageDimension3D);
	VX_LIMIT_V(maxImageDimensionCube);
	VX_LIMIT_V(maxImageArrayLayers);
	VX_LIMIT_V(maxTexelBufferElements);
	VX_LIMIT_V(maxUniformBufferRange);
	VX_LIMIT_V(maxStorageBufferRange);
	VX_LIMIT_V(maxPushConstantsSize);
	VX_LIMIT_V(maxMemoryAllocationCount);
	VX_LIMIT_V(maxSamplerAllocationCount);
	VX_LIMIT_V(bufferImageGranularity);
	VX_LIMIT_V(sparseAddressSpaceSize);
	VX_LIMIT_V(maxBoundDescriptorSets);
	VX_LIMIT_V(maxPerStageDescriptorSamplers);
	VX_LIMIT_V(maxPerStageDescriptorUniformBuffers);
	VX_LIMIT_V(maxPerStageDescriptorStorageBuffers);
	VX_LIMIT_V(maxPerStageDescriptorSampledImages);
	VX_LIMIT_V(maxPerStageDescriptorStorageImages);
	VX_LIMIT_V(maxPerStageDescriptorInputAttachments);
	VX_LIMIT_V(maxPerStageResources);
	VX_LIMIT_V(maxDescriptorSetSamplers);
	VX_LIMIT_V(maxDescriptorSetUniformBuffers);
	VX_LIMIT_V(maxDescriptorSetUniformBuffersDynamic);
	VX_LIMIT_V(maxDescriptorSetStorageBuffers);
	VX_LIMIT_V(maxDescriptorSetStorageBuffersDynamic);
	VX_LIMIT_V(maxDescriptorSetSampledImages);
	VX_LIMIT_V(maxDescriptorSetStorageImages);
	VX_LIMIT_V(maxDescriptorSetInputAttachments);
	VX_LIMIT_V(maxVertexInputAttributes);
	VX_LIMIT_V(maxVertexInputBindings);
	VX_LIMIT_V(maxVertexInputAttributeOffset);
	VX_LIMIT_V(maxVertexInputBindingStride);
	VX_LIMIT_V(maxVertexOutputComponents);
	VX_LIMIT_V(maxTessellationGenerationLevel);
	VX_LIMIT_V(maxTessellationPatchSize);
	VX_LIMIT_V(maxTessellationControlPerVertexInputComponents);
	VX_LIMIT_V(maxTessellationControlPerVertexOutputComponents);
	VX_LIMIT_V(maxTessellationControlPerPatchOutputComponents);
	VX_LIMIT_V(maxTessellationControlTotalOutputComponents);
	VX_LIMIT_V(maxTessellationEvaluationInputComponents);
	VX_LIMIT_V(maxTessellationEvaluationOutputComponents);
	VX_LIMIT_V(maxGeometryShaderInvocations);
	VX_LIMIT_V(maxGeometryInputComponents);
	VX_LIMIT_V(maxGeometryOutputComponents);
	VX_LIMIT_V(maxGeometryOutputVertices);
	VX_LIMIT_V(maxGeometryTotalOutputComponents);
	VX_LIMIT_V(maxFragmentInputComponents);
	VX_LIMIT_V(maxFragmentOutputAttachments);
	VX_LIMIT_V(maxFragmentDualSrcAttachments);
	VX_LIMIT_V(maxFragmentCombinedOutputResources);
	VX_LIMIT_V(maxComputeSharedMemorySize);
	// Array limits need one line per element: streaming the array itself would print its address.
	VX_LIMIT_V(maxComputeWorkGroupCount[0]);
	VX_LIMIT_V(maxComputeWorkGroupCount[1]);
	VX_LIMIT_V(maxComputeWorkGroupCount[2]);
	VX_LIMIT_V(maxComputeWorkGroupInvocations);
	VX_LIMIT_V(maxComputeWorkGroupSize[0]);
	VX_LIMIT_V(maxComputeWorkGroupSize[1]);
	VX_LIMIT_V(maxComputeWorkGroupSize[2]);
	VX_LIMIT_V(subPixelPrecisionBits);
	VX_LIMIT_V(subTexelPrecisionBits);
	VX_LIMIT_V(mipmapPrecisionBits);
	VX_LIMIT_V(maxDrawIndexedIndexValue);
	VX_LIMIT_V(maxDrawIndirectCount);
	VX_LIMIT_V(maxSamplerLodBias);
	VX_LIMIT_V(maxSamplerAnisotropy);
	VX_LIMIT_V(maxViewports);
	VX_LIMIT_V(maxViewportDimensions[0]);
	VX_LIMIT_V(maxViewportDimensions[1]);
	VX_LIMIT_V(viewportBoundsRange[0]);
	VX_LIMIT_V(viewportBoundsRange[1]);
	VX_LIMIT_V(viewportSubPixelBits);
	VX_LIMIT_V(minMemoryMapAlignment);
	VX_LIMIT_V(minTexelBufferOffsetAlignment);
	VX_LIMIT_V(minUniformBufferOffsetAlignment);
	VX_LIMIT_V(minStorageBufferOffsetAlignment);
	VX_LIMIT_V(minTexelOffset);
	VX_LIMIT_V(maxTexelOffset);
	VX_LIMIT_V(minTexelGatherOffset);
	VX_LIMIT_V(maxTexelGatherOffset);
	VX_LIMIT_V(minInterpolationOffset);
	VX_LIMIT_V(maxInterpolationOffset);
	VX_LIMIT_V(subPixelInterpolationOffsetBits);
	VX_LIMIT_V(maxFramebufferWidth);
	VX_LIMIT_V(maxFramebufferHeight);
	VX_LIMIT_V(maxFramebufferLayers);
	VX_LIMIT_S(framebufferColorSampleCounts);
	VX_LIMIT_S(framebufferDepthSampleCounts);
	VX_LIMIT_S(framebufferStencilSampleCounts);
	VX_LIMIT_S(framebufferNoAttachmentsSampleCounts);
	VX_LIMIT_V(maxColorAttachments);
	VX_LIMIT_S(sampledImageColorSampleCounts);
	VX_LIMIT_S(sampledImageIntegerSampleCounts);
	VX_LIMIT_S(sampledImageDepthSampleCounts);
	VX_LIMIT_S(sampledImageStencilSampleCounts);
	VX_LIMIT_S(storageImageSampleCounts);
	VX_LIMIT_V(maxSampleMaskWords);
	VX_LIMIT_B(timestampComputeAndGraphics);
	VX_LIMIT_V(timestampPeriod);
	VX_LIMIT_V(maxClipDistances);
	VX_LIMIT_V(maxCullDistances);
	VX_LIMIT_V(maxCombinedClipAndCullDistances);
	VX_LIMIT_V(discreteQueuePriorities);
	VX_LIMIT_V(pointSizeRange[0]);
	VX_LIMIT_V(pointSizeRange[1]);
	VX_LIMIT_V(lineWidthRange[0]);
	VX_LIMIT_V(lineWidthRange[1]);
	VX_LIMIT_V(pointSizeGranularity);
	VX_LIMIT_V(lineWidthGranularity);
	VX_LIMIT_B(strictLines);
	VX_LIMIT_B(standardSampleLocations);
	VX_LIMIT_V(optimalBufferCopyOffsetAlignment);
	VX_LIMIT_V(optimalBufferCopyRowPitchAlignment);
	VX_LIMIT_V(nonCoherentAtomSize);
#undef VX_LIMIT_V
#undef VX_LIMIT_B
#undef VX_LIMIT_S
	out << "\n";
}

// Same technique as writeLimits, without the indentation. The values are what the device can do,
// not what the renderer switches on; createLogicalDevice enables a much smaller set.
void writeFeatures(std::ostringstream &out, const VkPhysicalDeviceFeatures &features)
{
	out << "VkPhysicalDeviceFeatures:\n"
	    << "-------------------------\n";
#define VX_FEATURE(member) out << "- " #member " = " << static_cast<uint32_t>(features.member) << "\n"
	VX_FEATURE(robustBufferAccess);
	VX_FEATURE(fullDrawIndexUint32);
	VX_FEATURE(imageCubeArray);
	VX_FEATURE(independentBlend);
	VX_FEATURE(geometryShader);
	VX_FEATURE(tessellationShader);
	VX_FEATURE(sampleRateShading);
	VX_FEATURE(dualSrcBlend);
	VX_FEATURE(logicOp);
	VX_FEATURE(multiDrawIndirect);
	VX_FEATURE(drawIndirectFirstInstance);
	VX_FEATURE(depthClamp);
	VX_FEATURE(depthBiasClamp);
	VX_FEATURE(fillModeNonSolid);
	VX_FEATURE(depthBounds);
	VX_FEATURE(wideLines);
	VX_FEATURE(largePoints);
	VX_FEATURE(alphaToOne);
	VX_FEATURE(multiViewport);
	VX_FEATURE(samplerAnisotropy);
	VX_FEATURE(textureCompressionETC2);
	VX_FEATURE(textureCompressionASTC_LDR);
	VX_FEATURE(textureCompressionBC);
	VX_FEATURE(occlusionQueryPrecise);
	VX_FEATURE(pipelineStatisticsQuery);
	VX_FEATURE(vertexPipelineStoresAndAtomics);
	VX_FEATURE(fragmentStoresAndAtomics);
	VX_FEATURE(shaderTessellationAndGeometryPointSize);
	VX_FEATURE(shaderImageGatherExtended);
	VX_FEATURE(shaderStorageImageExtendedFormats);
	VX_FEATURE(shaderStorageImageMultisample);
	VX_FEATURE(shaderStorageImageReadWithoutFormat);
	VX_FEATURE(shaderStorageImageWriteWithoutFormat);
	VX_FEATURE(shaderUniformBufferArrayDynamicIndexing);
	VX_FEATURE(shaderSampledImageArrayDynamicIndexing);
	VX_FEATURE(shaderStorageBufferArrayDynamicIndexing);
	VX_FEATURE(shaderStorageImageArrayDynamicIndexing);
	VX_FEATURE(shaderClipDistance);
	VX_FEATURE(shaderCullDistance);
	VX_FEATURE(shaderFloat64);
	VX_FEATURE(shaderInt64);
	VX_FEATURE(shaderInt16);
	VX_FEATURE(shaderResourceResidency);
	VX_FEATURE(shaderResourceMinLod);
	VX_FEATURE(sparseBinding);
	VX_FEATURE(sparseResidencyBuffer);
	VX_FEATURE(sparseResidencyImage2D);
	VX_FEATURE(sparseResidencyImage3D);
	VX_FEATURE(sparseResidency2Samples);
	VX_FEATURE(sparseResidency4Samples);
	VX_FEATURE(sparseResidency8Samples);
	VX_FEATURE(sparseResidency16Samples);
	VX_FEATURE(sparseResidencyAliased);
	VX_FEATURE(variableMultisampleRate);
	VX_FEATURE(inheritedQueries);
#undef VX_FEATURE
	out << "\n";
}
} // namespace

// Replaces the previous handler. Passing an empty function turns the reports off, since output
// tests for it.
void VkhInfo::setOutputHandler(const std::function<void(const std::string &)> &handler)
{
	outputHandler = handler;
}

void VkhInfo::output(const std::string &text) const
{
	// Calling an empty std::function throws, so without a handler the finished text is discarded
	// here.
	if (outputHandler)
		outputHandler(text);
}

// Lists the extensions that are available without naming a layer. It can run before an instance is
// created; a missing entry point yields a one-line failure text in place of the report.
void VkhInfo::Output_GlobalInstanceExtensions(PFN_vkGetInstanceProcAddr getInstanceProcAddr)
{
	// Vulkan allows a null instance for the few global functions, this one among them. A null
	// loader function skips the lookup and ends in the same failure branch as an unknown symbol.
	auto function = getInstanceProcAddr ? reinterpret_cast<PFN_vkEnumerateInstanceExtensionProperties>(
	                                          getInstanceProcAddr(VK_NULL_HANDLE, "vkEnumerateInstanceExtensionProperties"))
	                                    : nullptr;
	if (!function)
	{
		output("Failed to retrieve supported instance extensions\n");
		return;
	}
	const auto extensions = instanceExtensions(function, nullptr);
	std::ostringstream out;
	out << "Global Instance Extensions:\n"
	    << "===========================\n"
	    << "Count: " << extensions.size() << "\n";
	for (const auto &extension : extensions)
		out << "  - " << extension.extensionName << " (version: " << extension.specVersion << ")\n";
	out << "\n";
	output(out.str());
}

// Reports the layers and, nested under each, the extensions that layer brings. The text is
// collected for all layers and handed over in one piece.
void VkhInfo::Output_InstanceLayerProperties(PFN_vkGetInstanceProcAddr getInstanceProcAddr)
{
	auto function = getInstanceProcAddr ? reinterpret_cast<PFN_vkEnumerateInstanceLayerProperties>(
	                                          getInstanceProcAddr(VK_NULL_HANDLE, "vkEnumerateInstanceLayerProperties"))
	                                    : nullptr;
	if (!function)
	{
		output("Failed to retrieve instance layer properties\n");
		return;
	}
	// The layer enumeration takes just count and list, so the function pointer fits enumerate
	// without an adapter.
	const auto layers = enumerate<VkLayerProperties>(function);
	std::ostringstream out;
	out << "Instance Layers:\n"
	    << "====================\n"
	    << "Count: " << layers.size() << "\n";
	for (size_t i = 0; i < layers.size(); ++i)
	{
		const VkLayerProperties &layer = layers[i];
		// The two version fields differ: specVersion is a packed Vulkan version and is decoded,
		// implementationVersion is a plain integer counted by the layer's maker.
		out << "[Layer " << i << "]\n"
		    << "- layerName: " << layer.layerName << "\n"
		    << "- description: " << layer.description << "\n"
		    << "- specVersion: " << vulkanVersionString(layer.specVersion) << "\n"
		    << "- implementationVersion: " << layer.implementationVersion << "\n";
		auto extensionsOf = reinterpret_cast<PFN_vkEnumerateInstanceExtensionProperties>(
		    getInstanceProcAddr(VK_NULL_HANDLE, "vkEnumerateInstanceExtensionProperties"));
		// A failed lookup costs this layer its extension list but not its place in the report; the
		// loop goes on with the next layer.
		if (!extensionsOf)
		{
			out << "  Failed to retrieve supported layer instance extensions\n";
			continue;
		}
		const auto extensions = instanceExtensions(extensionsOf, layer.layerName);
		out << "- Instance Extensions:\n"
		    << "  --------------------\n"
		    << "  Count: " << extensions.size() << "\n";
		for (const auto &extension : extensions)
			out << "  - " << extension.extensionName << " (version: " << extension.specVersion << ")\n";
		out << "\n";
	}
	output(out.str());
}

// Writes properties, limits, extensions, memory, extended properties, features and queue families
// of each device into one text. A failure to enumerate the devices is written into the report
// itself, while an exception from a later query leaves before output is reached.
void VkhInfo::Output_PhysicalDevices(const vk::Instance &instance, const vk::ApplicationInfo &appInfo,
                                     std::vector<const char *> enabledInstanceExtensions,
                                     const vk::DispatchLoaderDynamic &dispatcher)
{
	// Notes whether the extended query may be used through its extension; this matters when either
	// the instance or the device is below version 1.1. Names are compared as text, not as
	// pointers.
	bool properties2Extension = false;
	for (const char *name : enabledInstanceExtensions)
		properties2Extension = properties2Extension || std::string(name) == "VK_KHR_get_physical_device_properties2";
	std::ostringstream out;
	std::vector<vk::PhysicalDevice> devices;
	try
	{
		devices = instance.enumeratePhysicalDevices(dispatcher);
	}
	catch (const vk::SystemError &e)
	{
		out << "enumeratePhysicalDevices failed: " << e.what() << "\n";
	}
	// Also reached after a failed enumeration, so the report then holds both the error line and
	// this one.
	if (devices.empty())
		out << "No physical devices with Vulkan support detected\n";
	for (size_t i = 0; i < devices.size(); ++i)
	{
		const vk::PhysicalDevice &device = devices[i];
		out << "Device Properties and Extensions:\n"
		    << "=================================\n"
		    << "[Device " << i << "]\n";
		const vk::PhysicalDeviceProperties properties = device.getProperties(dispatcher);
		// driverVersion is printed undecoded because its packing is up to the vendor, unlike
		// apiVersion, which follows the Vulkan layout.
		out << "VkPhysicalDeviceProperties:\n"
		    << "---------------------------\n"
		    << "- apiVersion: " << vulkanVersionString(properties.apiVersion) << "\n"
		    << "- driverVersion: " << properties.driverVersion << "\n"
		    << "- vendorID: " << properties.vendorID << "\n"
		    << "- deviceID: " << properties.deviceID << "\n"
		    << "- deviceType: " << vk::to_string(properties.deviceType) << "\n"
		    << "- deviceName: " << properties.deviceName.data() << "\n";
		writeLimits(out, properties.limits);

		const auto extensions = device.enumerateDeviceExtensionProperties(nullptr, dispatcher);
		out << "Device Extensions:\n"
		    << "------------------\n"
		    << "Count: " << extensions.size() << "\n";
		for (const auto &extension : extensions)
			out << "- " << extension.extensionName.data() << " (version: " << extension.specVersion << ")\n";
		out << "\n";

		const vk::PhysicalDeviceMemoryProperties memory = device.getMemoryProperties(dispatcher);
		out << "VkPhysicalDeviceMemoryProperties:\n"
		    << "---------------------------------\n"
		    << "- memoryHeapCount = " << memory.memoryHeapCount << "\n";
		// The heap and type arrays have a fixed size in Vulkan; entries beyond the reported counts
		// carry no meaning, so the counts bound the loops.
		for (uint32_t j = 0; j < memory.memoryHeapCount; ++j)
			out << "- memoryHeaps[" << j << "]:\n"
			    << "  - size = " << memory.memoryHeaps[j].size << "\n"
			    << "  - flags = " << vk::to_string(memory.memoryHeaps[j].flags) << "\n";
		out << "- memoryTypeCount = " << memory.memoryTypeCount << "\n";
		for (uint32_t j = 0; j < memory.memoryTypeCount; ++j)
			out << "- memoryTypes[" << j << "]:\n"
			    << "  - heapIndex = " << memory.memoryTypes[j].heapIndex << "\n"
			    << "  - propertyFlags = " << vk::to_string(memory.memoryTypes[j].propertyFlags) << "\n";
		out << "\n";

		// Extended properties through the core 1.1 query or its extension form.
		PFN_vkGetPhysicalDeviceProperties2 properties2 = nullptr;
		// The core function needs both sides at 1.1 or later. With an instance asked for as 1.3
		// and a device at 1.0, the first test fails and the extension form is used if it was
		// enabled; otherwise the pointer stays null.
		if (appInfo.apiVersion >= VK_API_VERSION_1_1 && properties.apiVersion >= VK_API_VERSION_1_1)
			properties2 = dispatcher.vkGetPhysicalDeviceProperties2;
		else if (properties2Extension)
			properties2 = dispatcher.vkGetPhysicalDeviceProperties2KHR;
		// Without either form of the query, this section is left out and the report continues.
		if (properties2)
		{
			// The query fills a chain of structures: the general properties point to the push
			// descriptor part, which points to the maintenance part. Each sType must be set, as
			// the driver recognises a structure by it. All are zeroed first, so a structure the
			// driver skips prints as 0.
			VkPhysicalDeviceMaintenance3Properties maintenance3{};
			maintenance3.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MAINTENANCE_3_PROPERTIES;
			VkPhysicalDevicePushDescriptorPropertiesKHR pushDescriptor{};
			pushDescriptor.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PUSH_DESCRIPTOR_PROPERTIES_KHR;
			pushDescriptor.pNext = &maintenance3;
			VkPhysicalDeviceProperties2 all{};
			all.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2;
			all.pNext = &pushDescriptor;
			// The raw C function is called with the C handle; one call fills all three linked
			// structures.
			properties2(static_cast<VkPhysicalDevice>(device), &all);
			out << "VkPhysicalDevicePushDescriptorProperties:\n"
			    << "-----------------------------------------\n"
			    << "- maxPushDescriptors = " << pushDescriptor.maxPushDescriptors << "\n"
			    << "\n"
			    << "VkPhysicalDeviceMaintenance3Properties:\n"
			    << "---------------------------------------\n"
			    << "- maxPerSetDescriptors = " << maintenance3.maxPerSetDescriptors << "\n"
			    << "- maxMemoryAllocationSize = " << maintenance3.maxMemoryAllocationSize << "\n"
			    << "\n";
		}

		writeFeatures(out, device.getFeatures(dispatcher));

		const auto families = device.getQueueFamilyProperties(dispatcher);
		out << "VkQueueFamilyProperties:\n"
		    << "------------------------\n";
		// The printed index is the queue family index that Vulkan expects when queues are created,
		// so it can be matched with the indices in the start-up log.
		for (size_t k = 0; k < families.size(); ++k)
		{
			const auto &family = families[k];
			out << "[Queue Family " << k << "]\n"
			    << "- queueFlags = " << vk::to_string(family.queueFlags) << "\n"
			    << "- queueCount = " << family.queueCount << "\n"
			    << "- timestampValidBits = " << family.timestampValidBits << "\n"
			    << "- minImageTransferGranularity = " << family.minImageTransferGranularity.width << " x "
			    << family.minImageTransferGranularity.height << " x " << family.minImageTransferGranularity.depth
			    << "\n";
		}
		out << "\n";
	}
	output(out.str());
}

// Describes what a swapchain on this surface could use. The three queries run one after another
// into the same stream, and an exception from one of them discards the text gathered so far.
void VkhInfo::Output_SurfaceInformation(const vk::PhysicalDevice &physicalDevice, const vk::SurfaceKHR &surface,
                                        const vk::DispatchLoaderDynamic &dispatcher)
{
	std::ostringstream out;
	out << "Surface Information:\n"
	    << "====================\n";
	const vk::SurfaceCapabilitiesKHR capabilities = physicalDevice.getSurfaceCapabilitiesKHR(surface, dispatcher);
	auto extent = [](const vk::Extent2D &e) { return std::to_string(e.width) + " x " + std::to_string(e.height); };
	// Two values have special meanings in Vulkan: a maxImageCount of 0 stands for no upper limit,
	// and a currentExtent of 4294967295 x 4294967295 means that the swapchain decides the size.
	out << "VkSurfaceCapabilitiesKHR:\n"
	    << "-------------------------\n"
	    << "- minImageCount: " << capabilities.minImageCount << "\n"
	    << "- maxImageCount: " << capabilities.maxImageCount << "\n"
	    << "- currentExtent: " << extent(capabilities.currentExtent) << "\n"
	    << "- minImageExtent: " << extent(capabilities.minImageExtent) << "\n"
	    << "- maxImageExtent: " << extent(capabilities.maxImageExtent) << "\n"
	    << "- maxImageArrayLayers: " << capabilities.maxImageArrayLayers << "\n"
	    << "- supportedTransforms: " << vk::to_string(capabilities.supportedTransforms) << "\n"
	    << "- currentTransform: " << vk::to_string(capabilities.currentTransform) << "\n"
	    << "- supportedCompositeAlpha: " << vk::to_string(capabilities.supportedCompositeAlpha) << "\n"
	    << "- supportedUsageFlags: " << vk::to_string(capabilities.supportedUsageFlags) << "\n"
	    << "\n";
	const auto formats = physicalDevice.getSurfaceFormatsKHR(surface, dispatcher);
	out << "Surface Formats:\n"
	    << "-------------------------\n";
	// Formats and present modes appear in the order the driver returned them.
	for (size_t k = 0; k < formats.size(); ++k)
		out << " - [" << k << "]: " << vk::to_string(formats[k].format) << " - "
		    << vk::to_string(formats[k].colorSpace) << "\n";
	out << "\n";
	const auto modes = physicalDevice.getSurfacePresentModesKHR(surface, dispatcher);
	out << "Surface Present Modes:\n"
	    << "-------------------------\n";
	for (size_t k = 0; k < modes.size(); ++k)
		out << " - [" << k << "]: " << vk::to_string(modes[k]) << "\n";
	out << "\n";
	output(out.str());
}
} // namespace gfx_api
