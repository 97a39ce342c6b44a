// The Vulkan swapchain and the frame: swapchain creation and rebuilds, the default, scene and depth render
// passes with their framebuffers, per-frame resources, and the sequence acquire - record - submit - present.
#include "lib/ivis_opengl/gfx_api_vk_priv.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/ivis_opengl/ivimage.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

namespace gfx_api
{
// A frame runs from beginRenderPass() to endRenderPass(), which submits the recorded command
// buffers, presents the image, moves to the next frame's resources and acquires the next image.
// Frames form a ring: swap() waits for the fence of the frame it enters, so what was queued for
// deletion there can be freed. imageAcquired and startedRenderPass tell whether there is an image
// to draw to and whether cmdDraw is recording. A changed window size, a lost surface or a new swap
// interval leads to a swapchain rebuild at the frame end; a rebuild that fails leaves
// swapchainSize at 1 x 1.
std::vector<std::unique_ptr<perFrameResources_t>> buffering_mechanism::perFrameResources;
// Indexed by swapchain image, not by frame: an image's semaphore is in use until that image has
// been presented, and images need not come back in frame order.
std::vector<std::unique_ptr<perSwapchainImageResources_t>> buffering_mechanism::perSwapchainImageResources;
size_t buffering_mechanism::currentFrame = 0;

namespace
{
// Runs one step of a swapchain or pass rebuild; when Vulkan fails it, the step's own failure line is logged with
// the result before the failure goes on to the caller.
template <typename Step> void logVulkanFailureOf(const char *what, Step &&step)
{
	try
	{
		step();
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_ERROR, "%s: %s: %s", what, vk::to_string(resultOf(e)).c_str(), e.what());
		throw;
	}
}

// Shared by the command buffers here: each recording is submitted at most once and then reset or
// freed.
const vk::CommandBufferBeginInfo oneTimeSubmit(vk::CommandBufferUsageFlagBits::eOneTimeSubmit);

// Milliseconds of a monotonic clock, wrapping at 32 bits: only differences are used.
uint32_t monotonicTicks()
{
	// The unsigned subtraction in the caller survives the wrap: with a last time of 4294967290 and
	// a current time of 5 the difference is 11.
	return static_cast<uint32_t>(
	    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
	        .count());
}
} // namespace

// Makes what one frame in flight needs for itself. The dispatch loader is kept by pointer and used
// until the destructor, so it has to outlive the frame.
perFrameResources_t::perFrameResources_t(vk::Device device, VmaAllocator vma, uint32_t graphicsQueueFamily,
                                         const vk::DispatchLoaderDynamic *pVkDynLoader)
    : dev(device), allocator(vma),
      stagingBufferAllocator(vma, 1024 * 1024, vk::BufferUsageFlagBits::eTransferSrc, VMA_MEMORY_USAGE_CPU_ONLY, false),
      streamedVertexBufferAllocator(vma, 128 * 1024, vk::BufferUsageFlagBits::eVertexBuffer,
                                    VMA_MEMORY_USAGE_CPU_TO_GPU, true),
      uniformBufferAllocator(vma, 1024 * 1024, vk::BufferUsageFlagBits::eUniformBuffer, VMA_MEMORY_USAGE_CPU_TO_GPU,
                             true),
      pVkDynLoader(pVkDynLoader)
{
	const vk::DispatchLoaderDynamic &d = *pVkDynLoader;
	imageSamplerDescriptorPools.poolInfos.push_back(
	    createNewDescriptorPool(vk::DescriptorType::eCombinedImageSampler, descriptorPoolSize, descriptorPoolSize));
	uniformDynamicDescriptorPools.poolInfos.push_back(
	    createNewDescriptorPool(vk::DescriptorType::eUniformBufferDynamic, descriptorPoolSize, descriptorPoolSize));
	// Reset as a whole once per frame, never buffer by buffer.
	commandPool =
	    dev.createCommandPool({vk::CommandPoolCreateFlagBits::eResetCommandBuffer, graphicsQueueFamily}, nullptr, d);
	const auto buffers = dev.allocateCommandBuffers({commandPool, vk::CommandBufferLevel::ePrimary, 4}, d);
	// Four buffers, since the uploads, the depth passes, the scene pass and the default pass are
	// recorded side by side and submitted in an order of their own.
	cmdDraw = buffers[0];
	cmdCopy = buffers[1];
	cmdDrawDepth = buffers[2];
	cmdDrawScene = buffers[3];
	// These three are open for recording from the start, as swap() leaves them for later frames.
	// cmdDraw is begun by startRenderPass(), because it needs an acquired image.
	cmdCopy.begin(oneTimeSubmit, d);
	cmdDrawDepth.begin(oneTimeSubmit, d);
	cmdDrawScene.begin(oneTimeSubmit, d);
	// Signalled from birth, so that the first wait in swap() returns at once for a frame that was
	// never submitted.
	previousSubmission = dev.createFence({vk::FenceCreateFlagBits::eSignaled}, nullptr, d);
	imageAcquireSemaphore = dev.createSemaphore({}, nullptr, d);
}

// The GPU must be done with this frame, as nothing here waits. Destroying the command pool frees
// its command buffers, and clean() then releases the objects still queued for deletion.
perFrameResources_t::~perFrameResources_t()
{
	const vk::DispatchLoaderDynamic &d = *pVkDynLoader;
	dev.destroyCommandPool(commandPool, nullptr, d);
	for (auto *container : {&imageSamplerDescriptorPools, &uniformDynamicDescriptorPools})
	{
		for (auto &info : container->poolInfos)
			dev.destroyDescriptorPool(info.pool, nullptr, d);
	}
	dev.destroyFence(previousSubmission, nullptr, d);
	dev.destroySemaphore(imageAcquireSemaphore, nullptr, d);
	clean();
}

perFrameResources_t::DescriptorPoolInfo perFrameResources_t::createNewDescriptorPool(vk::DescriptorType type,
                                                                                   uint32_t maxSets,
                                                                                   uint32_t descriptorCount)
{
	DescriptorPoolInfo info;
	info.size = vk::DescriptorPoolSize(type, descriptorCount);
	info.maxSets = maxSets;
	info.pool = dev.createDescriptorPool({{}, maxSets, info.size}, nullptr, *pVkDynLoader);
	return info;
}

// Chooses a pool with room for the request and books the request against it at once; the caller
// allocates afterwards. Pools are filled in order, and their number only grows until the
// destructor.
vk::DescriptorPool perFrameResources_t::getDescriptorPool(uint32_t requiredSets, vk::DescriptorType type,
                                                          uint32_t requiredDescriptors)
{
	DescriptorPoolsContainer *container = nullptr;
	if (type == vk::DescriptorType::eCombinedImageSampler)
		container = &imageSamplerDescriptorPools;
	else if (type == vk::DescriptorType::eUniformBufferDynamic)
		container = &uniformDynamicDescriptorPools;
	else
	{
		debug(LOG_FATAL, "Invalid descriptor type: %s", vk::to_string(type).c_str());
		return nullptr;
	}
	DescriptorPoolInfo *pool = &container->poolInfos[container->currentPool];
	// The counts are kept by hand so that a full pool is noticed before Vulkan fails: with 100
	// sets of which 99 are booked, one more fits and the next request moves on. Running out of
	// descriptors moves on in the same way.
	if (pool->maxSets - pool->setsAllocated < requiredSets ||
	    pool->size.descriptorCount - pool->descriptorsAllocated < requiredDescriptors)
	{
		if (container->currentPool + 1 < container->poolInfos.size())
			++container->currentPool; // emptied by the last reset
		else
		{
			debug(LOG_INFO, "[%p] Creating new [%zu] descriptor pool of type: %s", static_cast<void *>(this),
			      container->currentPool + 1, vk::to_string(type).c_str());
			// Happens when this frame needs more than it did in any earlier round; the new pool is
			// kept for later rounds.
			container->poolInfos.push_back(createNewDescriptorPool(type, descriptorPoolSize, descriptorPoolSize));
			container->currentPool = container->poolInfos.size() - 1;
		}
		// Looked up again, since push_back may have moved the pool records.
		pool = &container->poolInfos[container->currentPool];
	}
	pool->setsAllocated += requiredSets;
	pool->descriptorsAllocated += requiredDescriptors;
	return pool->pool;
}

// Returns the sets of every pool at once, which makes any set handed out earlier invalid. swap()
// therefore also empties the cache of uniform sets through clean().
void perFrameResources_t::DescriptorPoolsContainer::reset(vk::Device device,
                                                         const vk::DispatchLoaderDynamic &vkDynLoader)
{
	for (auto &info : poolInfos)
	{
		device.resetDescriptorPool(info.pool, {}, vkDynLoader);
		info.descriptorsAllocated = 0;
		info.setsAllocated = 0;
	}
	currentPool = 0;
}

// Frees what was queued while this frame was recorded. The GPU must have finished with it: swap()
// has waited for the fence, while the destructor relies on its caller.
void perFrameResources_t::clean()
{
	stagingBufferAllocator.clean();
	streamedVertexBufferAllocator.clean();
	uniformBufferAllocator.clean();
	const vk::DispatchLoaderDynamic &d = *pVkDynLoader;
	// The order follows what refers to what: framebuffers before the views in them, views before
	// their images, buffers and images before the memory bound to them.
	for (vk::Framebuffer fbo : framebuffer_to_delete)
		dev.destroyFramebuffer(fbo, nullptr, d);
	framebuffer_to_delete.clear();
	for (vk::Buffer buffer : buffer_to_delete)
		dev.destroyBuffer(buffer, nullptr, d);
	buffer_to_delete.clear();
	// From the last to the first, each handle destroying its view.
	while (!image_view_to_delete.empty())
		image_view_to_delete.pop_back();
	for (vk::Image image : image_to_delete)
		dev.destroyImage(image, nullptr, d);
	image_to_delete.clear();
	// These sets came from the pools that swap() has just reset, so none may be found again.
	perPSO_dynamicUniformBufferDescriptorSets.clear();
	for (VmaAllocation memory : vmamemory_to_free)
		vmaFreeMemory(allocator, memory);
	vmamemory_to_free.clear();
	// Emptying the list destroys the pipelines that retirePSO() put there.
	pso_to_delete.clear();
}

// The semaphore is signalled by the frame's submission and waited for by the present of the same
// image.
perSwapchainImageResources_t::perSwapchainImageResources_t(vk::Device device,
                                                           const vk::DispatchLoaderDynamic *pVkDynLoader)
    : dev(device), pVkDynLoader(pVkDynLoader)
{
	renderFinishedSemaphore = dev.createSemaphore({}, nullptr, *pVkDynLoader);
}

perSwapchainImageResources_t::~perSwapchainImageResources_t()
{
	dev.destroySemaphore(renderFinishedSemaphore, nullptr, *pVkDynLoader);
}

perFrameResources_t &buffering_mechanism::get_current_resources()
{
	// Callers check isInitialized(); the frames exist from start-up to shutdown.
	ASSERT(!perFrameResources.empty(), "perFrameResources are not initialized??");
	return *perFrameResources[std::min(currentFrame, perFrameResources.size() - 1)];
}

perSwapchainImageResources_t *buffering_mechanism::get_swapchain_resources(uint32_t swapchainIndex)
{
	ASSERT(!perSwapchainImageResources.empty(), "perSwapchainImageResources are not initialized??");
	// An index out of range gives null; endRenderPass() then neither signals a semaphore nor
	// presents.
	if (!debugAssert(swapchainIndex < perSwapchainImageResources.size(), "Invalid swapchainIndex (%u)",
	                 swapchainIndex))
		return nullptr;
	return perSwapchainImageResources[swapchainIndex].get();
}

// Builds the ring of frames in flight. It appends, so destroy() has to come before a second call.
// Frame 0 is used without a swap() before it, which is why its fence is reset here: a fence must
// be unsignalled when a submission takes it.
void buffering_mechanism::init(vk::Device dev, VmaAllocator allocator, size_t frames, uint32_t graphicsQueueFamily,
                               const vk::DispatchLoaderDynamic &vkDynLoader)
{
	currentFrame = 0;
	for (size_t i = 0; i < frames; ++i)
		perFrameResources.push_back(
		    std::make_unique<perFrameResources_t>(dev, allocator, graphicsQueueFamily, &vkDynLoader));
	// Only frame 0 starts unsignalled: the first swap to frame 1 does not wait.
	if (!perFrameResources.empty())
		dev.resetFences(perFrameResources[0]->previousSubmission, vkDynLoader);
}

// Renews the semaphores for a new swapchain, whose image count may differ from the old one's. The
// old ones are destroyed at once, so the queues must be idle.
void buffering_mechanism::initSwapchainImages(vk::Device dev, size_t images,
                                              const vk::DispatchLoaderDynamic &vkDynLoader)
{
	perSwapchainImageResources.clear();
	for (size_t i = 0; i < images; ++i)
		perSwapchainImageResources.push_back(std::make_unique<perSwapchainImageResources_t>(dev, &vkDynLoader));
}

void buffering_mechanism::destroySwapchainImages()
{
	while (!perSwapchainImageResources.empty())
		perSwapchainImageResources.pop_back();
}

// Expects an idle device. Frames go from the last to the first, and the index returns to frame 0
// for a later init().
void buffering_mechanism::destroy()
{
	while (!perFrameResources.empty())
		perFrameResources.pop_back();
	destroySwapchainImages();
	currentFrame = 0;
}

// Moves to the next frame's resources: waits for their last submission, then recycles them and begins their copy,
// depth and scene command buffers.
void buffering_mechanism::swap(vk::Device dev, const vk::DispatchLoaderDynamic &vkDynLoader)
{
	// With two frames the index goes 0, 1, 0, 1: the frame entered is the one submitted longest
	// ago.
	currentFrame = (currentFrame + 1) % perFrameResources.size();
	perFrameResources_t &frame = *perFrameResources[currentFrame];
	// Keeps the CPU from getting more than the ring's length ahead of the GPU. Everything after
	// this line relies on the frame's commands having finished.
	const vk::Result waited = dev.waitForFences(frame.previousSubmission, VK_TRUE, UINT64_MAX, vkDynLoader);
	if (waited == vk::Result::eTimeout)
	{
		debug(LOG_ERROR, "buffering swap: waitForFences resulted in vk::Result::eTimeout");
		handleUnrecoverableError(waited);
	}
	// Reset only after the wait, so that the frame's next submission can signal it again.
	dev.resetFences(frame.previousSubmission, vkDynLoader);
	frame.imageSamplerDescriptorPools.reset(dev, vkDynLoader);
	frame.uniformDynamicDescriptorPools.reset(dev, vkDynLoader);
	// Puts the frame's command buffers back to their initial state, which begin() needs; cmdDraw
	// is left unbegun for startRenderPass().
	dev.resetCommandPool(frame.commandPool, {}, vkDynLoader);
	frame.clean();
	frame.cmdCopy.begin(oneTimeSubmit, vkDynLoader);
	frame.cmdDrawDepth.begin(oneTimeSubmit, vkDynLoader);
	frame.cmdDrawScene.begin(oneTimeSubmit, vkDynLoader);
}

// Viewport, scissor and depth bias are dynamic state and do not carry over between command
// buffers, so a pass that draws calls this right after it begins.
void VkRoot::setViewport(vk::CommandBuffer cmd, uint32_t width, uint32_t height)
{
	cmd.setViewport(0, vk::Viewport(0.f, 0.f, static_cast<float>(width), static_cast<float>(height), 0.f, 1.f));
	cmd.setScissor(0, vk::Rect2D({0, 0}, {width, height}));
	recordDepthBias(cmd);
}

vk::ImageUsageFlags swapchainImageUsage(vk::ImageUsageFlags supportedUsage)
{
	// Only colour attachment is promised by every surface; asking for more than the surface has is invalid.
	const vk::ImageUsageFlags usage = vk::ImageUsageFlagBits::eColorAttachment;
	return supportedUsage & vk::ImageUsageFlagBits::eTransferSrc ? usage | vk::ImageUsageFlagBits::eTransferSrc : usage;
}

// Tries three rounds: a preferred format in the sRGB colour space, a preferred format in any
// colour space, then the surface's first entry. The list must not be empty; createSwapchain()
// checks that.
vk::SurfaceFormatKHR chooseSwapSurfaceFormat(const std::vector<vk::SurfaceFormatKHR> &availableFormats)
{
	static const vk::Format preferredSurfaceFormats[] = {vk::Format::eA2B10G10R10UnormPack32,
	                                                     vk::Format::eA2R10G10B10UnormPack32,
	                                                     vk::Format::eB8G8R8A8Unorm, vk::Format::eR8G8B8A8Unorm};
	// A single undefined entry is the surface's way of saying that it has no preference, so a
	// common format is named instead.
	if (availableFormats.size() == 1 && availableFormats.front().format == vk::Format::eUndefined)
		return {vk::Format::eB8G8R8A8Unorm, vk::ColorSpaceKHR::eSrgbNonlinear};
	// The wish list is the outer loop, so its order wins over the surface's: a surface listing
	// eB8G8R8A8Unorm before eA2B10G10R10UnormPack32, both in sRGB, still gets the ten-bit format.
	for (vk::Format wanted : preferredSurfaceFormats)
	{
		for (const auto &format : availableFormats)
			if (format.format == wanted && format.colorSpace == vk::ColorSpaceKHR::eSrgbNonlinear)
				return format;
	}
	for (vk::Format wanted : preferredSurfaceFormats)
	{
		for (const auto &format : availableFormats)
		{
			if (format.format == wanted)
			{
				debug(LOG_3D,
				      "Desired format + colorSpace is not supported. Selecting desired format (%s) with "
				      "colorSpace: %s",
				      vk::to_string(format.format).c_str(), vk::to_string(format.colorSpace).c_str());
				return format;
			}
		}
	}
	debug(LOG_3D, "Desired format is not supported. Selecting format: %s - %s",
	      vk::to_string(availableFormats.front().format).c_str(),
	      vk::to_string(availableFormats.front().colorSpace).c_str());
	return availableFormats.front();
}

const char *to_string(context::swap_interval_mode mode)
{
	switch (mode)
	{
	case context::swap_interval_mode::sync_adaptive:
		return "adaptive vsync";
	case context::swap_interval_mode::sync_off:
		return "immediate";
	case context::swap_interval_mode::sync_on:
		return "vsync";
	}
	return "n/a";
}

// Returns true when a mode that serves the request was found, and false when presentMode had to
// fall back to FIFO. createSwapchain() accepts the fallback and changes swapMode to sync_on;
// setSwapInterval() refuses the request.
bool findBestAvailablePresentModeForSwapMode(const std::vector<vk::PresentModeKHR> &modes,
                                             context::swap_interval_mode mode, vk::PresentModeKHR &presentMode)
{
	std::vector<vk::PresentModeKHR> candidates;
	switch (mode)
	{
	case context::swap_interval_mode::sync_adaptive:
		candidates = {vk::PresentModeKHR::eFifoRelaxed};
		break;
	case context::swap_interval_mode::sync_off:
		// Neither holds the program to the refresh rate; immediate is tried first, and mailbox
		// stands in where it is lacking.
		candidates = {vk::PresentModeKHR::eImmediate, vk::PresentModeKHR::eMailbox};
		break;
	case context::swap_interval_mode::sync_on:
		candidates = {vk::PresentModeKHR::eFifo};
		break;
	}
	for (vk::PresentModeKHR candidate : candidates)
	{
		if (std::find(modes.begin(), modes.end(), candidate) != modes.end())
		{
			presentMode = candidate;
			return true;
		}
	}
	if (std::find(modes.begin(), modes.end(), vk::PresentModeKHR::eFifo) == modes.end())
	{
		// Every surface must offer it.
		debug(LOG_FATAL, "vk::PresentModeKHR::eFifo does not appear to be supported?? Aborting.");
		abort();
	}
	presentMode = vk::PresentModeKHR::eFifo;
	return false;
}

context::swap_interval_mode from_vk_presentmode(vk::PresentModeKHR mode)
{
	switch (mode)
	{
	case vk::PresentModeKHR::eImmediate:
	case vk::PresentModeKHR::eMailbox:
		return context::swap_interval_mode::sync_off;
	case vk::PresentModeKHR::eFifo:
		return context::swap_interval_mode::sync_on;
	case vk::PresentModeKHR::eFifoRelaxed:
		return context::swap_interval_mode::sync_adaptive;
	default:
		debug(LOG_ERROR, "Unhandled vk::PresentModeKHR value: %s", vk::to_string(mode).c_str());
		return context::swap_interval_mode::sync_on;
	}
}

context::swap_interval_mode VkRoot::getSwapInterval() const
{
	// The mode of the swapchain in use, not the one last asked for.
	return from_vk_presentmode(presentMode);
}

// Makes the pass that draws to the window and a framebuffer per swapchain image. Colour and depth
// are cleared at the start; only colour is kept, and it ends in the present layout. The depth
// image has to be in its attachment layout already, which setupSwapchainImages() sees to.
void VkRoot::createDefaultRenderpass(vk::Format swapchainFormat, vk::Format depthFormat)
{
	// The depth-stencil image was moved into its attachment layout once, after its creation.
	const std::array<vk::AttachmentDescription, 2> attachments = {
	    vk::AttachmentDescription({}, swapchainFormat, defaultRenderPassSamples, vk::AttachmentLoadOp::eClear,
	                              vk::AttachmentStoreOp::eStore, vk::AttachmentLoadOp::eLoad,
	                              vk::AttachmentStoreOp::eStore, vk::ImageLayout::eUndefined,
	                              vk::ImageLayout::ePresentSrcKHR),
	    vk::AttachmentDescription({}, depthFormat, defaultRenderPassSamples, vk::AttachmentLoadOp::eClear,
	                              vk::AttachmentStoreOp::eDontCare, vk::AttachmentLoadOp::eClear,
	                              vk::AttachmentStoreOp::eDontCare, vk::ImageLayout::eDepthStencilAttachmentOptimal,
	                              vk::ImageLayout::eDepthStencilAttachmentOptimal)};
	const vk::AttachmentReference color(0, vk::ImageLayout::eColorAttachmentOptimal);
	const vk::AttachmentReference depth(1, vk::ImageLayout::eDepthStencilAttachmentOptimal);
	const vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, {}, color, {}, &depth);
	// Every frame in flight clears and tests the one depth-stencil image: the clear waits for the previous frame's
	// late depth tests and writes, else it can land in the middle of them. The second dependency makes the frame's
	// pixels visible to a screenshot's copy after the pass.
	const std::array<vk::SubpassDependency, 2> dependency = {
	    vk::SubpassDependency(
	        VK_SUBPASS_EXTERNAL, 0,
	        vk::PipelineStageFlagBits::eColorAttachmentOutput | vk::PipelineStageFlagBits::eLateFragmentTests,
	        vk::PipelineStageFlagBits::eColorAttachmentOutput | vk::PipelineStageFlagBits::eEarlyFragmentTests,
	        vk::AccessFlagBits::eDepthStencilAttachmentWrite,
	        vk::AccessFlagBits::eColorAttachmentRead | vk::AccessFlagBits::eColorAttachmentWrite |
	            vk::AccessFlagBits::eDepthStencilAttachmentRead | vk::AccessFlagBits::eDepthStencilAttachmentWrite),
	    vk::SubpassDependency(0, VK_SUBPASS_EXTERNAL, vk::PipelineStageFlagBits::eColorAttachmentOutput,
	                          vk::PipelineStageFlagBits::eTransfer, vk::AccessFlagBits::eColorAttachmentWrite,
	                          vk::AccessFlagBits::eTransferRead)};
	RenderPassDetails &details = renderPasses[DEFAULT_RENDER_PASS_ID];
	createRenderPassWithRecord(details, {{}, attachments, subpass, dependency}, "default");
	details.samples = defaultRenderPassSamples;
	ASSERT(!swapchainImageView.empty(), "No swapchain image views?");
	// Framebuffer i belongs to swapchain image i, so startRenderPass() can index the list with
	// currentSwapchainIndex. The one depth view is shared by them.
	for (vk::ImageView view : swapchainImageView)
	{
		const std::array<vk::ImageView, 2> views = {view, depthStencilView};
		try
		{
			details.fbo.push_back(
			    dev.createFramebuffer({{}, details.rp, views, swapchainSize.width, swapchainSize.height, 1}));
		}
		catch (const vk::OutOfHostMemoryError &e)
		{
			debug(LOG_ERROR, "vkCreateFramebuffer: OutOfHostMemoryError: %s", e.what());
			throw;
		}
		catch (const vk::OutOfDeviceMemoryError &e)
		{
			debug(LOG_ERROR, "vkCreateFramebuffer: OutOfDeviceMemoryError: %s", e.what());
			throw;
		}
	}
}

// Makes a swapchain-sized image with its own device memory and view, and returns the three through
// the references. destroyAttachmentImage() is the counterpart.
void VkRoot::createAttachmentImage(vk::SampleCountFlagBits samples, vk::Format format, vk::ImageUsageFlags usage,
                                   vk::ImageAspectFlags aspect, const char *name, vk::Image &image,
                                   vk::DeviceMemory &memory, vk::ImageView &view)
{
	createGPUImageAndViewInternal(physDeviceMemoryProperties, dev, swapchainSize.width, swapchainSize.height, samples,
	                              format, usage, aspect, image, memory, view, name);
	setName(vk::ObjectType::eImage, reinterpret_cast<uint64_t>(static_cast<VkImage>(image)), name);
}

// Null handles are skipped and the others are nulled once destroyed, so it can be called again or
// after a half-finished creation. The GPU must no longer use the image.
void VkRoot::destroyAttachmentImage(vk::ImageView &view, vk::DeviceMemory &memory, vk::Image &image)
{
	if (view)
		dev.destroyImageView(view);
	view = nullptr;
	// The image before its memory: the validation layer reports memory freed under a live image.
	if (image)
		dev.destroyImage(image);
	image = nullptr;
	if (memory)
		dev.freeMemory(memory);
	memory = nullptr;
}

// Builds the scene pass, its images and its framebuffers for the current swapchainSize, so a
// resized swapchain needs a new call. The colour result ends in the shader-read layout, where the
// default pass can sample it through getSceneTexture().
void VkRoot::createSceneRenderpass(vk::Format colorFormat, vk::Format depthFormat)
{
	RenderPassDetails &details = renderPasses[SCENE_RENDER_PASS_ID];
	const vk::SampleCountFlagBits samples = msaaSamples;
	const bool multisampled = samples != vk::SampleCountFlagBits::e1;
	// Multisampled: the scene is drawn into a multisampled image and resolved into the scene image that later
	// draws sample; single-sampled: drawn into the scene image directly.
	std::vector<vk::AttachmentDescription> attachments = {
	    vk::AttachmentDescription(
	        {}, colorFormat, samples, vk::AttachmentLoadOp::eClear, vk::AttachmentStoreOp::eStore,
	        vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare, vk::ImageLayout::eUndefined,
	        multisampled ? vk::ImageLayout::eColorAttachmentOptimal : vk::ImageLayout::eShaderReadOnlyOptimal),
	    vk::AttachmentDescription({}, depthFormat, samples, vk::AttachmentLoadOp::eClear,
	                              vk::AttachmentStoreOp::eDontCare, vk::AttachmentLoadOp::eClear,
	                              vk::AttachmentStoreOp::eDontCare, vk::ImageLayout::eUndefined,
	                              vk::ImageLayout::eDepthStencilAttachmentOptimal)};
	// Attachment 2 takes the resolved picture. Its old contents are not loaded, as the resolve
	// overwrites them.
	if (multisampled)
		attachments.emplace_back(vk::AttachmentDescriptionFlags(), colorFormat, vk::SampleCountFlagBits::e1,
		                         vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eStore,
		                         vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
		                         vk::ImageLayout::eUndefined, vk::ImageLayout::eShaderReadOnlyOptimal);
	const vk::AttachmentReference color(0, vk::ImageLayout::eColorAttachmentOptimal);
	const vk::AttachmentReference depth(1, vk::ImageLayout::eDepthStencilAttachmentOptimal);
	const vk::AttachmentReference resolve(2, vk::ImageLayout::eColorAttachmentOptimal);
	// The resolve reference has meaning only with three attachments; with a single sample its
	// index 2 would name none, so null is passed.
	const vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, 0, nullptr, 1, &color,
	                                     multisampled ? &resolve : nullptr, &depth);
	// The first dependency keeps this frame's clear behind the previous frame's writes to the same
	// images; the second lets fragment shaders read the finished colour after the pass.
	const std::array<vk::SubpassDependency, 2> dependencies = {
	    vk::SubpassDependency(
	        VK_SUBPASS_EXTERNAL, 0,
	        vk::PipelineStageFlagBits::eColorAttachmentOutput | vk::PipelineStageFlagBits::eLateFragmentTests,
	        vk::PipelineStageFlagBits::eColorAttachmentOutput | vk::PipelineStageFlagBits::eEarlyFragmentTests,
	        vk::AccessFlagBits::eColorAttachmentWrite | vk::AccessFlagBits::eDepthStencilAttachmentWrite,
	        vk::AccessFlagBits::eColorAttachmentWrite | vk::AccessFlagBits::eDepthStencilAttachmentRead |
	            vk::AccessFlagBits::eDepthStencilAttachmentWrite,
	        vk::DependencyFlagBits::eByRegion),
	    vk::SubpassDependency(0, VK_SUBPASS_EXTERNAL, vk::PipelineStageFlagBits::eColorAttachmentOutput,
	                          vk::PipelineStageFlagBits::eFragmentShader, vk::AccessFlagBits::eColorAttachmentWrite,
	                          vk::AccessFlagBits::eShaderRead, vk::DependencyFlagBits::eByRegion)};
	createRenderPassWithRecord(details, {{}, attachments, subpass, dependencies}, "scene");
	details.samples = samples;
	setName(vk::ObjectType::eRenderPass, reinterpret_cast<uint64_t>(static_cast<VkRenderPass>(details.rp)),
	        "<scene render pass>");
	sceneImage = std::make_unique<VkRenderedImage>();
	sceneImage->root = this;
	sceneImage->format = colorFormat;
	sceneImage->width = swapchainSize.width;
	sceneImage->height = swapchainSize.height;
	sceneImage->debugName = "<scene image>";
	// Defined by the first scene pass; sampled before that, the default texture stands in.
	sceneImage->createImage(vk::ImageUsageFlagBits::eColorAttachment | vk::ImageUsageFlagBits::eSampled,
	                        vk::ImageViewType::e2D, vk::ImageAspectFlagBits::eColor);
	if (multisampled)
	{
		try
		{
			createAttachmentImage(samples, colorFormat,
			                      vk::ImageUsageFlagBits::eColorAttachment |
			                          vk::ImageUsageFlagBits::eTransientAttachment,
			                      vk::ImageAspectFlagBits::eColor, "sceneMSAAColorImage", sceneMSAAColorImage,
			                      sceneMSAAColorImageMemory, sceneMSAAColorImageView);
		}
		catch (const vk::SystemError &e)
		{
			debug(LOG_ERROR, "Failed to create scene MSAA color image: %s", e.what());
			throw;
		}
	}
	try
	{
		createAttachmentImage(samples, depthFormat, vk::ImageUsageFlagBits::eDepthStencilAttachment,
		                      vk::ImageAspectFlagBits::eDepth, "sceneDepthStencilImage", sceneDepthStencilImage,
		                      sceneDepthStencilMemory, sceneDepthStencilView);
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_ERROR, "Failed to create scene depth stencil image: %s", e.what());
		throw;
	}
	// The views stand in attachment order: the drawn colour, depth, then the resolve target. With
	// one sample sceneImage is drawn to directly and stands first; with several it moves to third
	// place.
	std::vector<vk::ImageView> views = {sceneImage->view.get(), sceneDepthStencilView};
	if (multisampled)
		views = {sceneMSAAColorImageView, sceneDepthStencilView, sceneImage->view.get()};
	// One per frame in flight, all of the same images: frame f draws through entry f.
	for (size_t i = 0; i < buffering_mechanism::perFrameResources.size(); ++i)
	{
		details.fbo.push_back(
		    dev.createFramebuffer({{}, details.rp, views, swapchainSize.width, swapchainSize.height, 1}));
		setName(vk::ObjectType::eFramebuffer,
		        reinterpret_cast<uint64_t>(static_cast<VkFramebuffer>(details.fbo.back())),
		        "<scene frame buffer: " + std::to_string(i) + ">");
	}
}

// An id past the end of renderPasses is ignored, so teardown also works before the passes were set
// up. The caller makes sure that the GPU is idle.
void VkRoot::destroyPassFramebuffers(size_t id)
{
	if (renderPasses.size() <= id)
		return;
	for (vk::Framebuffer fbo : renderPasses[id].fbo)
		dev.destroyFramebuffer(fbo);
	renderPasses[id].fbo.clear();
}

void VkRoot::destroyPassRenderPass(size_t id)
{
	if (renderPasses.size() <= id || !renderPasses[id].rp)
		return;
	dev.destroyRenderPass(renderPasses[id].rp);
	renderPasses[id].rp = nullptr;
}

// Framebuffers go first, since they refer to the views destroyed after them. The device has to be
// idle, because most of these objects are destroyed at once and not queued.
void VkRoot::destroySceneRenderpass()
{
	destroyPassFramebuffers(SCENE_RENDER_PASS_ID);
	destroyAttachmentImage(sceneDepthStencilView, sceneDepthStencilMemory, sceneDepthStencilImage);
	destroyAttachmentImage(sceneMSAAColorImageView, sceneMSAAColorImageMemory, sceneMSAAColorImage);
	// Through the frame's deletion list while there are frames, at once otherwise.
	sceneImage.reset();
	destroyPassRenderPass(SCENE_RENDER_PASS_ID);
}

// Moves the two swapchain-sized attachment images out of the undefined layout with a small command
// buffer of its own, and waits until it has run. The frames in flight must exist already, as the
// buffer comes from the first one's pool.
void VkRoot::setupSwapchainImages()
{
	const vk::CommandPool pool = buffering_mechanism::perFrameResources.front()->commandPool;
	const vk::CommandBuffer cmd = dev.allocateCommandBuffers({pool, vk::CommandBufferLevel::ePrimary, 1}).front();
	cmd.begin(oneTimeSubmit);
	const vk::ImageMemoryBarrier toColor(
	    {}, vk::AccessFlagBits::eColorAttachmentRead | vk::AccessFlagBits::eColorAttachmentWrite,
	    vk::ImageLayout::eUndefined, vk::ImageLayout::eColorAttachmentOptimal, 0, 0, colorImage,
	    {vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1});
	cmd.pipelineBarrier(vk::PipelineStageFlagBits::eAllCommands, vk::PipelineStageFlagBits::eAllCommands, {}, {}, {},
	                    toColor);
	// The depth format has a stencil part, and a barrier on such an image has to name both
	// aspects.
	const vk::ImageMemoryBarrier toDepth(
	    {}, vk::AccessFlagBits::eDepthStencilAttachmentRead | vk::AccessFlagBits::eDepthStencilAttachmentWrite,
	    vk::ImageLayout::eUndefined, vk::ImageLayout::eDepthStencilAttachmentOptimal, 0, 0, depthStencilImage,
	    {vk::ImageAspectFlagBits::eDepth | vk::ImageAspectFlagBits::eStencil, 0, 1, 0, 1});
	cmd.pipelineBarrier(vk::PipelineStageFlagBits::eAllCommands, vk::PipelineStageFlagBits::eAllCommands, {}, {}, {},
	                    toDepth);
	cmd.end();
	auto logged = [](const char *call, const vk::SystemError &e)
	{
		switch (resultOf(e))
		{
		case vk::Result::eErrorOutOfHostMemory:
			debug(LOG_ERROR, "%s: OutOfHostMemoryError: %s", call, e.what());
			break;
		case vk::Result::eErrorOutOfDeviceMemory:
			debug(LOG_ERROR, "%s: OutOfDeviceMemoryError: %s", call, e.what());
			break;
		case vk::Result::eErrorDeviceLost:
			debug(LOG_ERROR, "%s: DeviceLostError: %s", call, e.what());
			break;
		default:
			debug(LOG_FATAL, "%s: unhandled error: %s", call, e.what());
			break;
		}
	};
	try
	{
		graphicsQueue.submit(vk::SubmitInfo({}, {}, cmd));
	}
	catch (const vk::SystemError &e)
	{
		logged("vk::Queue::submit", e);
		throw;
	}
	try
	{
		// The wait makes it valid to free the buffer, and the depth image is then in the layout
		// that the default pass declares as its initial one.
		graphicsQueue.waitIdle();
	}
	catch (const vk::SystemError &e)
	{
		logged("vk::Queue::waitIdle", e);
		throw;
	}
	// The pool lives as long as the frames, past many swapchains: the buffer is given back once it has run.
	dev.freeCommandBuffers(pool, cmd);
}

// Makes the depth pass, which stores depth only and ends in the read-only layout that
// bind_textures() declares for depth maps. The pass does not depend on cascade count or
// resolution, so setDepthPassProperties() can later replace the images alone.
void VkRoot::createDepthPasses(vk::Format depthFormat)
{
	const vk::AttachmentDescription attachment(
	    {}, depthFormat, vk::SampleCountFlagBits::e1, vk::AttachmentLoadOp::eClear, vk::AttachmentStoreOp::eStore,
	    vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare, vk::ImageLayout::eUndefined,
	    vk::ImageLayout::eDepthStencilReadOnlyOptimal);
	const vk::AttachmentReference depth(0, vk::ImageLayout::eDepthStencilAttachmentOptimal);
	// Counts and pointers spelt out: with empty braces for the lists the constructor taking counts is chosen, and the
	// depth reference would land in the (empty) colour list, leaving the pass without a depth attachment.
	const vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, 0, nullptr, 0, nullptr, nullptr, &depth);
	// The first dependency holds the clear until earlier shaders have stopped reading the map; the
	// second holds later shadow look-ups until the depth writes are done.
	const std::array<vk::SubpassDependency, 2> dependencies = {
	    vk::SubpassDependency(VK_SUBPASS_EXTERNAL, 0, vk::PipelineStageFlagBits::eFragmentShader,
	                          vk::PipelineStageFlagBits::eEarlyFragmentTests, vk::AccessFlagBits::eShaderRead,
	                          vk::AccessFlagBits::eDepthStencilAttachmentWrite, vk::DependencyFlagBits::eByRegion),
	    vk::SubpassDependency(0, VK_SUBPASS_EXTERNAL, vk::PipelineStageFlagBits::eLateFragmentTests,
	                          vk::PipelineStageFlagBits::eFragmentShader,
	                          vk::AccessFlagBits::eDepthStencilAttachmentWrite, vk::AccessFlagBits::eShaderRead,
	                          vk::DependencyFlagBits::eByRegion)};
	RenderPassDetails &details = renderPasses[DEPTH_RENDER_PASS_ID];
	createRenderPassWithRecord(details, {{}, attachment, subpass, dependencies});
	setName(vk::ObjectType::eRenderPass, reinterpret_cast<uint64_t>(static_cast<VkRenderPass>(details.rp)),
	        "<depth map render pass>");
	// The stand-in map sampled while there are no shadow cascades starts at the far plane (a look-up finds
	// everything lit) through the depth pass's own clear: recorded in the copy buffer, which every frame submits.
	if (!defaultDepthMap)
	{
		// Made once and kept over later calls, as the binding needs some depth map whenever
		// getDepthTexture() returns null.
		defaultDepthMap = std::make_unique<VkDepthMapImage>();
		defaultDepthMap->root = this;
		defaultDepthMap->format = depthFormat;
		defaultDepthMap->width = defaultDepthMap->height = 4;
		defaultDepthMap->debugName = "<default depth map>";
		defaultDepthMap->createImage(vk::ImageUsageFlagBits::eSampled | vk::ImageUsageFlagBits::eDepthStencilAttachment,
		                             vk::ImageViewType::e2DArray, vk::ImageAspectFlagBits::eDepth);
		const vk::Framebuffer fbo = dev.createFramebuffer({{}, details.rp, defaultDepthMap->view.get(), 4, 4, 1});
		clearDepthPass(fbo, 4);
		// The clear is only recorded so far, so the framebuffer must live until this frame's
		// submission has finished: it goes on the deletion list.
		buffering_mechanism::get_current_resources().framebuffer_to_delete.push_back(fbo);
		// True already, although the clear has not run: the copy buffer comes first in the
		// submission, ahead of any draw that samples the map.
		defaultDepthMap->layoutInitialised = true;
	}
	createDepthPassImagesAndFBOs(depthFormat);
}

// Replaces the cascade images, views and framebuffers to match numDepthPassesSetting and
// depthBufferResolution, with one array layer, view and framebuffer per cascade. With zero
// cascades the old ones go and nothing is made.
void VkRoot::createDepthPassImagesAndFBOs(vk::Format depthFormat)
{
	RenderPassDetails &details = renderPasses[DEPTH_RENDER_PASS_ID];
	// The old cascades may still be drawn or sampled by frames in flight: they go through the frame's deletion list.
	if (buffering_mechanism::isInitialized())
	{
		perFrameResources_t &frame = buffering_mechanism::get_current_resources();
		frame.framebuffer_to_delete.insert(frame.framebuffer_to_delete.end(), details.fbo.begin(), details.fbo.end());
		// Moving a view out leaves an empty handle behind, so the clear() below destroys nothing
		// that was queued.
		for (auto &view : depthMapCascadeImageViews)
			frame.image_view_to_delete.push_back(std::move(view));
	}
	else
	{
		for (auto fbo : details.fbo)
			dev.destroyFramebuffer(fbo);
	}
	details.fbo.clear();
	// Without frames in flight the views still held are destroyed here, at once.
	depthMapCascadeImageViews.clear();
	depthMapImage.reset();
	if (numDepthPassesSetting == 0)
		return;
	const uint32_t layers = static_cast<uint32_t>(numDepthPassesSetting);
	depthMapImage = std::make_unique<VkDepthMapImage>();
	depthMapImage->root = this;
	depthMapImage->format = depthFormat;
	depthMapImage->width = depthMapImage->height = depthBufferResolution;
	depthMapImage->layers = layers;
	depthMapImage->debugName = "<depth map>";
	depthMapImage->createImage(vk::ImageUsageFlagBits::eSampled | vk::ImageUsageFlagBits::eDepthStencilAttachment,
	                           vk::ImageViewType::e2DArray, vk::ImageAspectFlagBits::eDepth);
	for (uint32_t layer = 0; layer < layers; ++layer)
	{
		// A view of one layer only, to draw into cascade number layer; shaders sample the layers
		// through the image's own view.
		vk::UniqueImageView view = dev.createImageViewUnique({{},
		                                                      depthMapImage->object,
		                                                      vk::ImageViewType::e2DArray,
		                                                      depthFormat,
		                                                      {},
		                                                      {vk::ImageAspectFlagBits::eDepth, 0, 1, layer, 1}},
		                                                     nullptr, vkDynLoader);
		setName(vk::ObjectType::eImageView, reinterpret_cast<uint64_t>(static_cast<VkImageView>(view.get())),
		        "<depth cascade image view: " + std::to_string(layer) + ">");
		const vk::Framebuffer fbo =
		    dev.createFramebuffer({{}, details.rp, view.get(), depthBufferResolution, depthBufferResolution, 1});
		depthMapCascadeImageViews.push_back(std::move(view));
		setName(vk::ObjectType::eFramebuffer, reinterpret_cast<uint64_t>(static_cast<VkFramebuffer>(fbo)),
		        "<depth cascade frame buffer: " + std::to_string(layer) + ">");
		details.fbo.push_back(fbo);
	}
	// Every cascade starts at the far plane, so that a frame that draws no shadow caster into it finds all lit.
	for (vk::Framebuffer fbo : details.fbo)
		clearDepthPass(fbo, depthBufferResolution);
	depthMapImage->layoutInitialised = true;
}

// An empty pass is enough: the clear is the attachment's load operation, and the pass also moves
// the image to the read-only layout. It goes into cmdCopy because that buffer is submitted even
// when nothing is drawn. size has to be the framebuffer's own.
void VkRoot::clearDepthPass(vk::Framebuffer fbo, uint32_t size)
{
	const vk::CommandBuffer cmd = buffering_mechanism::get_current_resources().cmdCopy;
	const vk::ClearValue clear = vk::ClearDepthStencilValue(1.f, 0);
	cmd.beginRenderPass({renderPasses[DEPTH_RENDER_PASS_ID].rp, fbo, vk::Rect2D({0, 0}, {size, size}), clear},
	                    vk::SubpassContents::eInline);
	cmd.endRenderPass();
}

// Takes the pipeline out of its slot. With frames in flight it waits on the current frame's
// deletion list, as submitted command buffers may still use it; otherwise it is destroyed at once.
// A null slot is ignored.
void VkRoot::retirePSO(std::unique_ptr<VkPSO> &pso)
{
	if (!pso)
		return;
	if (buffering_mechanism::isInitialized())
	{
		buffering_mechanism::get_current_resources().pso_to_delete.push_back(std::move(pso));
	}
	else
		pso.reset();
	if (currentPSO && !currentPSO->pipeline)
		currentPSO = nullptr;
}

// Builds the swapchain and what depends on its size or format, acquires the first image and opens
// the default pass. A window without an area gives false at once, with nothing built. The earlier
// size-dependent objects must be gone already, as the lists of views and framebuffers are only
// appended to. allowHandleSurfaceLost is false when handleSurfaceLost() itself is the caller, so
// that recovery does not call itself without end.
bool VkRoot::createSwapchain(bool allowHandleSurfaceLost)
{
	ASSERT(backend_impl, "Backend implementation is null");
	ASSERT(physicalDevice, "Physical device is null");
	ASSERT(surface, "Surface is null");
	ASSERT(dev, "Logical device is null");
	ASSERT(allocator != nullptr, "Allocator is null");
	ASSERT(graphicsQueue, "Graphics queue not initialized");
	ASSERT(presentQueue, "Presentation queue not initialized");
	ASSERT(queueFamilyIndices.isComplete(), "Did not receive complete indices from findQueueFamilies");
	debug(LOG_3D, "createSwapchain()");
	currentSwapchainIndex = 0;
	int w = 0, h = 0;
	backend_impl->getDrawableSize(&w, &h);
	if (w <= 0 || h <= 0)
	{
		// Minimised or not yet shown: a swapchain without an area cannot be made. The frame end builds it once
		// the window has one.
		debug(LOG_3D, "Drawable size is %d x %d: no swapchain until the window has an area", w, h);
		return false;
	}
	vk::SurfaceCapabilitiesKHR capabilities;
	std::vector<vk::SurfaceFormatKHR> formats;
	std::vector<vk::PresentModeKHR> modes;
	try
	{
		SwapChainSupportDetails support = querySwapChainSupport(physicalDevice, surface);
		capabilities = support.capabilities;
		formats = std::move(support.formats);
		modes = std::move(support.presentModes);
	}
	catch (const vk::SurfaceLostKHRError &e)
	{
		if (!allowHandleSurfaceLost)
		{
			debug(LOG_ERROR, "Querying swapchain support failed with error: %s", e.what());
			throw;
		}
		debug(LOG_INFO, "Querying swapchain support failed with ErrorSurfaceLostKHR - must recreate surface + "
		                "swapchain: %s",
		      e.what());
		// The recovery replaces the surface and calls createSwapchain(false) itself, so the work
		// of this call is already done, or not possible, when it returns.
		handleSurfaceLost();
		return static_cast<bool>(swapchain);
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_ERROR, "Querying swapchain support failed with error: %s: %s", vk::to_string(resultOf(e)).c_str(),
		      e.what());
		throw;
	}
	// Not a Vulkan error, so it takes the std::exception path in the callers, where
	// endRenderPass_RecreateSwapchain() logs it and leaves a later frame to try again.
	if (formats.empty() || modes.empty())
		throw std::runtime_error("Surface has no formats or present modes");
	if (!findBestAvailablePresentModeForSwapMode(modes, swapMode, presentMode))
	{
		debug(LOG_WARNING, "Unable to find best available presentation mode for swapmode: %s", to_string(swapMode));
		// swapMode follows the fallback, so the next rebuild asks for what the surface can do and
		// does not warn again.
		swapMode = swap_interval_mode::sync_on;
	}
	debug(LOG_3D, "Using present mode: %s", vk::to_string(presentMode).c_str());
	// The drawable size is clamped to the surface's limits: 2560 wide with a maximum of 1920 gives
	// 1920.
	swapchainSize = vk::Extent2D(std::max(capabilities.minImageExtent.width,
	                                      std::min(capabilities.maxImageExtent.width, static_cast<uint32_t>(w))),
	                             std::max(capabilities.minImageExtent.height,
	                                      std::min(capabilities.maxImageExtent.height, static_cast<uint32_t>(h))));
	// A surface that reports a maximum of 0 clamps the size to 0, which no swapchain may have; the
	// drawable size is then used, known to be above 0 from the check at the top.
	if (swapchainSize.width == 0 || swapchainSize.height == 0)
	{
		debug(LOG_3D, "swapchain dimensions: %u x %u", swapchainSize.width, swapchainSize.height);
		if (swapchainSize.width == 0)
			swapchainSize.width = static_cast<uint32_t>(w);
		if (swapchainSize.height == 0)
			swapchainSize.height = static_cast<uint32_t>(h);
	}
	if (swapchainSize.width != static_cast<uint32_t>(w) || swapchainSize.height != static_cast<uint32_t>(h))
		debug(LOG_3D,
		      "Clamped drawableSize (%u x %u) to minImageExtent (%u x %u) & maxImageExtent (%u x %u): swapchainSize "
		      "(%u x %u)",
		      static_cast<uint32_t>(w), static_cast<uint32_t>(h), capabilities.minImageExtent.width,
		      capabilities.minImageExtent.height, capabilities.maxImageExtent.width, capabilities.maxImageExtent.height,
		      swapchainSize.width, swapchainSize.height);
	// Three images: one presented, one queued and one being drawn, so the CPU rarely waits for an image.
	uint32_t imageCount = std::max<uint32_t>(3, capabilities.minImageCount);
	// A maximum of 0 means no limit. With a minimum of 2 and a maximum of 2 the count is 2; with a
	// minimum of 4 and no limit it is 4.
	if (capabilities.maxImageCount > 0 && capabilities.maxImageCount < imageCount)
	{
		imageCount = capabilities.maxImageCount;
		ASSERT(imageCount >= 2, "swapchainDesiredImageCount: %u", capabilities.maxImageCount);
	}
	if (imageCount != 3)
		debug(LOG_3D, "Clamped swapchainDesiredImageCount: %u (minImageCount: %u, maxImageCount: %u)", imageCount,
		      capabilities.minImageCount, capabilities.maxImageCount);
	surfaceFormat = chooseSwapSurfaceFormat(formats);
	debug(LOG_3D, "Using surface format: %s - %s", vk::to_string(surfaceFormat.format).c_str(),
	      vk::to_string(surfaceFormat.colorSpace).c_str());
	vk::CompositeAlphaFlagBitsKHR compositeAlpha = vk::CompositeAlphaFlagBitsKHR::eOpaque;
	// Where opaque is not offered, inherit leaves the blending with the desktop to the window
	// system; with neither on offer, opaque is still tried.
	if (!(capabilities.supportedCompositeAlpha & vk::CompositeAlphaFlagBitsKHR::eOpaque))
	{
		if (capabilities.supportedCompositeAlpha & vk::CompositeAlphaFlagBitsKHR::eInherit)
			compositeAlpha = vk::CompositeAlphaFlagBitsKHR::eInherit;
		else
			debug(LOG_INFO,
			      "Unable to find expected supportedCompositeAlpha option (value is: %s) - will attempt opaque",
			      vk::to_string(capabilities.supportedCompositeAlpha).c_str());
	}
	debug(LOG_3D, "Using supportedCompositeAlpha: %s", vk::to_string(compositeAlpha).c_str());
	// Transfers out of the images serve the screenshots, where the surface allows them.
	swapchainUsage = swapchainImageUsage(capabilities.supportedUsageFlags);
	vk::SwapchainCreateInfoKHR info({}, surface, imageCount, surfaceFormat.format, surfaceFormat.colorSpace,
	                                swapchainSize, 1, swapchainUsage);
	const std::array<uint32_t, 2> families = {*queueFamilyIndices.graphicsFamily, *queueFamilyIndices.presentFamily};
	// Images used by two queue families would need ownership transfers in exclusive mode;
	// concurrent sharing spares them, and with one family the default exclusive mode is enough.
	if (families[0] != families[1])
	{
		debug(LOG_3D, "Using separate graphics (%u) and presentation (%u) queue families", families[0], families[1]);
		info.imageSharingMode = vk::SharingMode::eConcurrent;
		info.setQueueFamilyIndices(families);
	}
	info.preTransform = vk::SurfaceTransformFlagBitsKHR::eIdentity;
	info.compositeAlpha = compositeAlpha;
	info.presentMode = presentMode;
	info.clipped = VK_TRUE;
	// Handing over the old swapchain lets the driver reuse its resources. It is null at first
	// start and after a lost surface.
	info.oldSwapchain = swapchain;
	vk::SwapchainKHR created;
	logVulkanFailureOf("vk::Device::createSwapchainKHR: failed with error", [&] {
		created = dev.createSwapchainKHR(info);
	});
	// The old one is destroyed only when the new one exists; if the creation throws, the member
	// still holds the old handle for a later teardown.
	if (swapchain)
		dev.destroySwapchainKHR(swapchain);
	swapchain = created;

	// The driver may create more images than asked for, so the sizes below follow this list and
	// not imageCount.
	swapchainImages = dev.getSwapchainImagesKHR(swapchain);
	debug(LOG_3D, "Requested swapchain minImageCount: %u, received: %zu", imageCount, swapchainImages.size());
	logVulkanFailureOf("vkCreateImageView(swapchainImages)", [&] {
		for (vk::Image image : swapchainImages)
			swapchainImageView.push_back(dev.createImageView({{},
			                                                  image,
			                                                  vk::ImageViewType::e2D,
			                                                  surfaceFormat.format,
			                                                  {},
			                                                  {vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1}}));
	});
	logVulkanFailureOf("buffering_mechanism init", [&] {
		buffering_mechanism::initSwapchainImages(dev, swapchainImages.size(), vkDynLoader);
	});
	logVulkanFailureOf("Failed to create MSAA color attachment image", [&] {
		createAttachmentImage(defaultRenderPassSamples, surfaceFormat.format,
		                      vk::ImageUsageFlagBits::eColorAttachment | vk::ImageUsageFlagBits::eTransientAttachment,
		                      vk::ImageAspectFlagBits::eColor, "colorImage", colorImage, colorImageMemory,
		                      colorImageView);
	});
	// The default pass needs a stencil for the shadow volumes, whatever format the depth maps use.
	const vk::Format depthFormat = findSupportedFormat(physicalDevice, depthFormatCandidates, vk::ImageTiling::eOptimal,
	                                                   vk::FormatFeatureFlagBits::eDepthStencilAttachment);
	debug(LOG_3D, "Using depth buffer format: %s", vk::to_string(depthFormat).c_str());
	logVulkanFailureOf("Failed to create depth stencil image", [&] {
		createAttachmentImage(defaultRenderPassSamples, depthFormat, vk::ImageUsageFlagBits::eDepthStencilAttachment,
		                      vk::ImageAspectFlagBits::eDepth | vk::ImageAspectFlagBits::eStencil, "depthStencilImage",
		                      depthStencilImage, depthStencilMemory, depthStencilView);
	});
	logVulkanFailureOf("Failed to setup swapchain images", [&] {
		setupSwapchainImages();
	});
	createDefaultRenderpass(surfaceFormat.format, depthFormat);
	const vk::Format sceneColorFormat = findSceneColorFormat(physicalDevice);
	debug(LOG_3D, "Using scene color format: %s", vk::to_string(sceneColorFormat).c_str());
	createSceneRenderpass(sceneColorFormat, depthFormat);
	int acquired = 0;
	try
	{
		// Suboptimal throws here: a swapchain made a moment ago that already does not fit would
		// otherwise be rebuilt again and again inside this call.
		acquired = acquireNextSwapchainImage(allowHandleSurfaceLost, true);
	}
	catch (const vk::SystemError &e)
	{
		debug(resultOf(e) == vk::Result::eSuboptimalKHR ? LOG_3D : LOG_ERROR, "acquireNextSwapchainImage failed: %s",
		      vk::to_string(resultOf(e)).c_str());
		throw;
	}
	if (acquired != 0)
		return static_cast<bool>(swapchain); // a nested rebuild made the swapchain and started its frame
	// The teardown before a rebuild dropped the default textures, so they are made anew with the
	// swapchain.
	createDefaultTextures();
	startRenderPass();
	return true;
}

// Must come before any immediate destruction of objects that submitted work may use. Does nothing
// before the device exists.
void VkRoot::waitForAllIdle()
{
	if (!dev)
		return;
	if (graphicsQueue)
		graphicsQueue.waitIdle();
	if (presentQueue && presentQueue != graphicsQueue)
		presentQueue.waitIdle();
	dev.waitIdle();
}

// Undoes what createSwapchain() built. With destroySwapchain false the swapchain handle survives,
// to be passed as oldSwapchain. The frames in flight, the pipelines, the depth pass and its maps
// stay.
void VkRoot::destroySwapchainAndSwapchainSpecificStuff(bool destroySwapchain)
{
	if (!dev)
		return;
	waitForAllIdle();
	defaultTexture.reset();
	defaultArrayTexture.reset();
	if (startedRenderPass && buffering_mechanism::isInitialized())
	{
		// The open frame's drawing names framebuffers that go now: it is dropped (a new buffer takes its place),
		// and its uploads stay.
		perFrameResources_t &frame = buffering_mechanism::get_current_resources();
		// A buffer still inside a render pass cannot be ended, so the pass is closed first even
		// though the recording is thrown away.
		frame.cmdDraw.endRenderPass();
		frame.cmdDraw.end();
		dev.freeCommandBuffers(frame.commandPool, frame.cmdDraw);
		frame.cmdDraw = dev.allocateCommandBuffers({frame.commandPool, vk::CommandBufferLevel::ePrimary, 1}).front();
		startedRenderPass = false;
	}
	// Remembered before the flag is cleared: the semaphore at the end is replaced only if an
	// acquisition has signalled it.
	const bool heldImage = imageAcquired;
	imageAcquired = false;
	currentRenderPassId = DEFAULT_RENDER_PASS_ID;
	// Pipelines stay: they remain usable with a new pass that is compatible with the old one.
	currentPSO = nullptr;
	destroySceneRenderpass();
	destroyPassFramebuffers(DEFAULT_RENDER_PASS_ID);
	destroyAttachmentImage(depthStencilView, depthStencilMemory, depthStencilImage);
	destroyAttachmentImage(colorImageView, colorImageMemory, colorImage);
	destroyPassRenderPass(DEFAULT_RENDER_PASS_ID);
	for (auto view : swapchainImageView)
		dev.destroyImageView(view);
	swapchainImageView.clear();
	swapchainImages.clear();
	buffering_mechanism::destroySwapchainImages();
	if (destroySwapchain && swapchain)
	{
		dev.destroySwapchainKHR(swapchain);
		swapchain = nullptr;
	}
	if (heldImage && buffering_mechanism::isInitialized())
	{
		// The acquisition of the image given up signalled a semaphore no submission will wait for: a new one.
		perFrameResources_t &frame = buffering_mechanism::get_current_resources();
		dev.destroySemaphore(frame.imageAcquireSemaphore);
		frame.imageAcquireSemaphore = dev.createSemaphore({});
	}
}

// Returns 0 when an image was acquired into currentSwapchainIndex, and 1 when a rebuild was run in
// place of that; the rebuild then acquired its own image if it could. Failures that a rebuild
// cannot help are thrown.
int VkRoot::acquireNextSwapchainImage(bool allowHandleSurfaceLost, bool throwOnSuboptimal)
{
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	vk::Result result = vk::Result::eSuccess;
	try
	{
		// No timeout: the call blocks until an image is free. The semaphore belongs to the current
		// frame, whose submission waits for it, so the frame must already be the one that will
		// draw.
		const auto acquired = dev.acquireNextImageKHR(swapchain, UINT64_MAX, frame.imageAcquireSemaphore, nullptr);
		result = acquired.result;
		currentSwapchainIndex = acquired.value;
	}
	catch (const vk::OutOfDateKHRError &)
	{
		// Errors that a rebuild can cure are turned back into result codes, to be handled with
		// suboptimal in the switch.
		result = vk::Result::eErrorOutOfDateKHR;
	}
	catch (const vk::SurfaceLostKHRError &)
	{
		debug(LOG_3D, "vk::Device::acquireNextImageKHR: ErrorSurfaceLostKHR - must recreate surface + swapchain");
		if (!allowHandleSurfaceLost)
			throw;
		result = vk::Result::eErrorSurfaceLostKHR;
	}
	catch (const vk::DeviceLostError &e)
	{
		debug(LOG_ERROR, "vk::Device::acquireNextImageKHR: DeviceLostError: %s", e.what());
		throw;
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_ERROR, "vk::Device::acquireNextImageKHR: unhandled error: %s", e.what());
		throw;
	}
	switch (result)
	{
	case vk::Result::eSuccess:
		imageAcquired = true;
		return 0;
	case vk::Result::eSuboptimalKHR:
		// The acquisition signals its semaphore all the same: the teardown of the rebuild makes a fresh one.
		imageAcquired = true;
		debug(LOG_3D, "vk::Device::acquireNextImageKHR returned eSuboptimalKHR - should probably recreate swapchain "
		              "(in the future)");
		if (throwOnSuboptimal)
			vk::throwResultException(vk::Result::eSuboptimalKHR, "acquireNextImageKHR failed");
		debug(LOG_INFO, "vk::Device::acquireNextImageKHR returned eSuboptimalKHR - immediately recreate");
		try
		{
			createNewSwapchainAndSwapchainSpecificStuff(vk::Result::eSuboptimalKHR);
		}
		catch (const vk::SystemError &e)
		{
			debug(resultOf(e) == vk::Result::eSuboptimalKHR ? LOG_3D : LOG_ERROR,
			      "Failed to recreate out-of-date swapchain: %s: %s", vk::to_string(resultOf(e)).c_str(), e.what());
			throw;
		}
		return 1;
	case vk::Result::eErrorOutOfDateKHR:
		debug(LOG_3D, "vk::Device::acquireNextImageKHR: ErrorOutOfDateKHR - must recreate swapchain");
		logVulkanFailureOf("Failed to recreate out-of-date swapchain", [&] {
			createNewSwapchainAndSwapchainSpecificStuff(vk::Result::eErrorOutOfDateKHR);
		});
		return 1;
	// A lost surface arrives here, and only if allowHandleSurfaceLost let it pass.
	default:
		logVulkanFailureOf("handleSurfaceLost failed", [&] {
			handleSurfaceLost();
		});
		return 1;
	}
}

// Opens the default pass on the acquired image. Without an image, without a swapchain or with the
// pass already open it does nothing, so beginRenderPass(), createSwapchain() and endRenderPass()
// can call it without checking first.
void VkRoot::startRenderPass()
{
	ASSERT(currentRenderPassId == DEFAULT_RENDER_PASS_ID, "A previous depth pass wasn't properly ended?");
	if (!imageAcquired || !swapchain || startedRenderPass)
		return;
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	frame.cmdDraw.begin(oneTimeSubmit);
	const std::array<vk::ClearValue, 2> clear = {vk::ClearColorValue(std::array<float, 4>{0.f, 0.f, 0.f, 0.f}),
	                                             vk::ClearDepthStencilValue(1.f, 0)};
	frame.cmdDraw.beginRenderPass({renderPasses[DEFAULT_RENDER_PASS_ID].rp,
	                               renderPasses[DEFAULT_RENDER_PASS_ID].fbo[currentSwapchainIndex],
	                               vk::Rect2D({0, 0}, swapchainSize), clear},
	                              vk::SubpassContents::eInline);
	setViewport(frame.cmdDraw, swapchainSize.width, swapchainSize.height);
	startedRenderPass = true;
	currentRenderPassId = DEFAULT_RENDER_PASS_ID;
	// Draws go to cmdDraw until a scene or depth pass redirects them, and a pipeline has to be
	// bound again because a new command buffer starts with none.
	pCurrentDrawCmd = frame.cmdDraw;
	currentPSO = nullptr;
}

// Tears down and rebuilds for the same surface. It can call itself: createSwapchain() acquires an
// image, and that acquisition can find the new swapchain out of date. Returns false when the
// window has no area.
bool VkRoot::createNewSwapchainAndSwapchainSpecificStuff(vk::Result reason)
{
	// The list holds the reasons of the rebuilds now in progress, so its size is the nesting
	// depth. The test comes before the push, which allows one more level than the limit: with a
	// limit of 3, the fifth nested call throws.
	if (recreateSwapchainReasons.size() > recreateSwapchainRecursionLimit)
	{
		std::string reasons;
		for (vk::Result r : recreateSwapchainReasons)
			reasons += vk::to_string(r) + ";";
		debug(LOG_FATAL, "createNewSwapchainAndSwapchainSpecificStuff failed with recursive depth: %zu; [%s]",
		      recreateSwapchainReasons.size(), reasons.c_str());
		throw vk::UnknownError("Recursion limit");
	}
	recreateSwapchainReasons.push_back(reason);
	// Takes the reason off again on each way out, exceptions included, so a failed rebuild does
	// not count against the next.
	struct PopReason
	{
		std::vector<vk::Result> &reasons;
		~PopReason() { reasons.pop_back(); }
	} popReason{recreateSwapchainReasons};
	// The old swapchain is kept so that the new one can take over from it.
	try
	{
		destroySwapchainAndSwapchainSpecificStuff(false);
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_ERROR, "destroySwapchainAndSwapchainSpecificStuff() failed - unrecoverable Vulkan error: %s - %s",
		      vk::to_string(resultOf(e)).c_str(), e.what());
		throw;
	}
	try
	{
		if (!createSwapchain(true))
			return false;
	}
	catch (const vk::SystemError &e)
	{
		// Suboptimal is logged quietly, because endRenderPass_RecreateSwapchain() keeps such a
		// swapchain and has it rebuilt later.
		if (resultOf(e) == vk::Result::eSuboptimalKHR)
			debug(LOG_3D, "createSwapchain() failed with error: %s: %s", vk::to_string(resultOf(e)).c_str(), e.what());
		else
			debug(LOG_ERROR, "createSwapchain() failed - unrecoverable Vulkan error: %s: %s",
			      vk::to_string(resultOf(e)).c_str(), e.what());
		throw;
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "createSwapchain() failed with an exception: %s", e.what());
		throw;
	}
	// A new surface format or sample count can make the kept pipelines incompatible with the new
	// passes.
	logVulkanFailureOf("rebuildPipelinesIfNecessary() failed", [&] {
		rebuildPipelinesIfNecessary();
	});
	return true;
}

// Replaces the surface and the swapchain on it. The swapchain goes first, since it must not
// outlive its surface.
void VkRoot::handleSurfaceLost()
{
	debug(LOG_3D, "handleSurfaceLost()");
	destroySwapchainAndSwapchainSpecificStuff(true);
	if (surface)
		inst.destroySurfaceKHR(surface);
	surface = nullptr;
	if (!createSurface())
	{
		debug(LOG_FATAL, "createSurface() failed");
		throw vk::InitializationFailedError("createSurface() failed");
	}
	debugInfo.Output_SurfaceInformation(physicalDevice, surface, vkDynLoader);
	// The device's queues were fixed when it was created, so the new surface must work with the
	// same families; a different answer cannot be served and throws.
	const QueueFamilyIndices indices = findQueueFamilies(physicalDevice, surface);
	if (!indices.isComplete())
	{
		debug(LOG_FATAL, "Failed to get new graphics and presentation queue indices");
		vk::throwResultException(vk::Result::eIncomplete, "Failed to get new graphics and presentation queue indices");
	}
	if (indices.graphicsFamily != queueFamilyIndices.graphicsFamily ||
	    indices.presentFamily != queueFamilyIndices.presentFamily)
	{
		debug(LOG_FATAL, "New graphics and presentation queue indices do not match those used to create the logical "
		                 "device");
		throw vk::UnknownError("New graphics and presentation queue indices do not match those used to create the "
		                       "logical device");
	}
	bool created = false;
	try
	{
		// False keeps a surface lost for the second time from starting another recovery; the error
		// goes to the caller.
		created = createSwapchain(false);
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_ERROR, "createSwapchain() failed - unrecoverable Vulkan error: %s: %s",
		      vk::to_string(resultOf(e)).c_str(), e.what());
		throw;
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "createSwapchain() failed with an exception: %s", e.what());
		throw;
	}
	// No swapchain but no error either: the window has no area, and the frame end builds one
	// later.
	if (!created)
		return;
	logVulkanFailureOf("rebuildPipelinesIfNecessary() failed", [&] {
		rebuildPipelinesIfNecessary();
	});
}

// Runs the rebuild that the frame end asked for and turns its failures into a state the next frame
// can start from, or into handleUnrecoverableError(). True means that a swapchain with its images
// exists.
bool VkRoot::endRenderPass_RecreateSwapchain(vk::Result reason)
{
	bool created = false;
	const bool recoverSurface = reason == vk::Result::eErrorSurfaceLostKHR || !surface;
	try
	{
		if (recoverSurface)
			handleSurfaceLost();
		else
			createNewSwapchainAndSwapchainSpecificStuff(reason);
		// The old swapchain is kept through a rebuild: only its images say whether a new one was made.
		created = swapchain && !swapchainImageView.empty();
	}
	catch (const vk::SystemError &e)
	{
		const vk::Result code = resultOf(e);
		if (recoverSurface)
		{
			debug(LOG_ERROR, "handleSurfaceLost failed: %s: %s", vk::to_string(code).c_str(), e.what());
			// The request is dropped first, so that its callback cannot fire for a change that
			// never happened.
			pendingSwapIntervalChange.reset();
			handleUnrecoverableError(code);
		}
		debug(code == vk::Result::eSuboptimalKHR ? LOG_3D : LOG_INFO,
		      "createNewSwapchainAndSwapchainSpecificStuff failed: %s", vk::to_string(code).c_str());
		// Only a new swapchain whose first image came back suboptimal may fit on a later frame: it stays as it is,
		// and the 1 x 1 size makes shouldDraw false and the next frame end rebuild it.
		if (code != vk::Result::eSuboptimalKHR)
		{
			pendingSwapIntervalChange.reset();
			handleUnrecoverableError(code);
		}
		swapchainSize = vk::Extent2D(1, 1);
		return false;
	}
	catch (const std::exception &e)
	{
		// Not a Vulkan error (a surface that offers no formats, say): left to escape, it would end the game
		// without a word. Nothing is built, and a later frame tries again.
		debug(LOG_ERROR, "createSwapchain() failed with an exception: %s", e.what());
	}
	if (!created)
	{
		// Nothing half-built stays; a 1 x 1 size makes shouldDraw false and the frame end try again once the
		// window has an area.
		try
		{
			destroySwapchainAndSwapchainSpecificStuff(true);
		}
		catch (const vk::SystemError &e)
		{
			handleUnrecoverableError(resultOf(e));
		}
		swapchainSize = vk::Extent2D(1, 1);
		return false;
	}
	if (pendingSwapIntervalChange)
	{
		// The mode counts as changed only now that a swapchain using it exists. The request is
		// cleared before the call, so a callback that asks for another swap interval does not have
		// its new request wiped.
		auto callback = std::move(pendingSwapIntervalChange->callback);
		pendingSwapIntervalChange.reset();
		if (callback)
			callback();
	}
	return true;
}

// Usually the pass is opened here for the image acquired at the previous frame end; after a
// rebuild createSwapchain() has opened it already.
void VkRoot::beginRenderPass()
{
	if (!startedRenderPass)
		startRenderPass();
}

// Ends the frame in a fixed order: finish the command buffers, submit, read back a screenshot,
// present, swap to the next frame, then rebuild the swapchain or acquire the next image. The
// submission with its fence is needed also when nothing is shown, as swap() will wait for that
// fence later.
void VkRoot::endRenderPass()
{
	// Wraps from UINT64_MAX to 1, so a counted frame is never numbered 0.
	frameNum = frameNum == UINT64_MAX ? 1 : frameNum + 1;
	currentPSO = nullptr;
	// A depth or scene pass left open is closed first, since its command buffer is ended below.
	if (currentRenderPassId == DEPTH_RENDER_PASS_ID)
		endCurrentDepthPass();
	else if (currentRenderPassId == SCENE_RENDER_PASS_ID)
		endSceneRenderPass();
	// A frame nobody began still shows its image (cleared), so that the acquired image goes back to the window.
	startRenderPass();
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	int w = 0, h = 0;
	backend_impl->getDrawableSize(&w, &h);
	const bool sizeMatches =
	    static_cast<uint32_t>(w) == swapchainSize.width && static_cast<uint32_t>(h) == swapchainSize.height;
	const bool holdsImage = imageAcquired;
	// A frame drawn for a swapchain that a swap-interval change replaces now is submitted, but not shown.
	const bool drawn = holdsImage && sizeMatches;
	const bool present = drawn && !pendingSwapIntervalChange;
	std::optional<ScreenshotCopy> screenshot;
	if (!present && !pendingScreenshots.empty())
	{
		// Nothing of this frame reaches the window: there is no picture to give.
		auto callbacks = std::move(pendingScreenshots);
		pendingScreenshots.clear();
		for (auto &callback : callbacks)
			callback(nullptr);
	}
	if (startedRenderPass)
	{
		frame.cmdDraw.endRenderPass();
		if (!pendingScreenshots.empty())
		{
			try
			{
				// Recorded after the pass has ended, as copies are not allowed inside one, and
				// into the same buffer, so the image is read before it is presented.
				screenshot = recordScreenshotCopy(frame.cmdDraw);
			}
			catch (const vk::SystemError &e)
			{
				debug(LOG_ERROR, "Screenshot copy: %s: %s", vk::to_string(resultOf(e)).c_str(), e.what());
				pendingScreenshots.clear();
			}
		}
		frame.cmdDraw.end();
		startedRenderPass = false;
	}
	frame.cmdDrawDepth.end();
	frame.cmdDrawScene.end();
	// Buffer copies must land before any later vertex, index or uniform read.
	const vk::MemoryBarrier copied(vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eIndexRead |
	                                                                       vk::AccessFlagBits::eVertexAttributeRead |
	                                                                       vk::AccessFlagBits::eUniformRead);
	// Recorded last in the copy buffer, so it covers the uploads of this frame; the drawing
	// buffers follow in the same submission and are ordered by it.
	frame.cmdCopy.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer,
	                              vk::PipelineStageFlagBits::eDrawIndirect | vk::PipelineStageFlagBits::eVertexInput |
	                                  vk::PipelineStageFlagBits::eVertexShader,
	                              {}, copied, {}, {});
	frame.cmdCopy.end();
	try
	{
		// Writes through mapped memory must be flushed before the submission for the GPU to see
		// them in memory that is not coherent.
		frame.uniformBufferAllocator.flushAutomappedMemory();
		frame.uniformBufferAllocator.unmapAutomappedMemory();
		frame.streamedVertexBufferAllocator.flushAutomappedMemory();
		frame.streamedVertexBufferAllocator.unmapAutomappedMemory();
	}
	catch (const vk::SystemError &e)
	{
		handleUnrecoverableError(resultOf(e));
	}

	std::optional<vk::Result> rebuild;
	// A 1 x 1 swapchain size with a 0 x 0 window asks for no rebuild, or a minimised window would
	// cause one at each frame end. From 1 x 1 to 1280 x 720 it does, and so does 1280 x 720 to 0 x
	// 0.
	if (!sizeMatches && (swapchainSize.width > 1 || swapchainSize.height > 1 || w > 0 || h > 0))
	{
		debug(LOG_3D, "[1] Drawable size (%d x %d) does not match swapchainSize (%d x %d) - must re-create swapchain",
		      w, h, static_cast<int>(swapchainSize.width), static_cast<int>(swapchainSize.height));
		rebuild = vk::Result::eErrorOutOfDateKHR;
	}
	perSwapchainImageResources_t *image =
	    holdsImage ? buffering_mechanism::get_swapchain_resources(currentSwapchainIndex) : nullptr;
	try
	{
		// Buffers start in this order: uploads, depth passes, scene pass, default pass. A later
		// one can therefore sample what an earlier one drew.
		const std::array<vk::CommandBuffer, 4> buffers = {frame.cmdCopy, frame.cmdDrawDepth, frame.cmdDrawScene,
		                                                  frame.cmdDraw};
		// The wait is at the colour output stage, where the swapchain image is first written, so
		// uploads and vertex work can start before the image is ready.
		const vk::PipelineStageFlags drawWait = vk::PipelineStageFlagBits::eColorAttachmentOutput;
		const vk::PipelineStageFlags copyWait = vk::PipelineStageFlagBits::eTransfer;
		// The three cases signal the same fence, which swap() waits for when this frame comes
		// round again. Only the first runs the drawing and signals renderFinishedSemaphore for the
		// present. When a drawn frame is not presented because of a new swap interval, the rebuild
		// that follows replaces that semaphore.
		if (drawn && image)
			graphicsQueue.submit(vk::SubmitInfo(frame.imageAcquireSemaphore, drawWait, buffers,
			                                    image->renderFinishedSemaphore),
			                     frame.previousSubmission);
		else if (holdsImage)
			// An image that is not shown: the uploads still run, and they take the acquisition's signal.
			graphicsQueue.submit(vk::SubmitInfo(frame.imageAcquireSemaphore, copyWait, frame.cmdCopy),
			                     frame.previousSubmission);
		else
			graphicsQueue.submit(vk::SubmitInfo({}, {}, frame.cmdCopy), frame.previousSubmission);
	}
	catch (const vk::SystemError &e)
	{
		const vk::Result code = resultOf(e);
		if (code == vk::Result::eErrorOutOfHostMemory)
			debug(LOG_ERROR, "vk::Queue::submit: OutOfHostMemoryError: %s", e.what());
		else if (code == vk::Result::eErrorOutOfDeviceMemory)
			debug(LOG_ERROR, "vk::Queue::submit: OutOfDeviceMemoryError: %s", e.what());
		else if (code == vk::Result::eErrorDeviceLost)
			debug(LOG_ERROR, "vk::Queue::submit: DeviceLostError: %s", e.what());
		else
			debug(LOG_FATAL, "vk::Queue::submit: %s: %s", vk::to_string(code).c_str(), e.what());
		handleUnrecoverableError(code);
	}
	imageAcquired = false;
	if (screenshot)
		deliverScreenshots(*screenshot, frame.previousSubmission);
	if (present && image)
	{
		vk::Result presented = vk::Result::eSuccess;
		try
		{
			presented = presentQueue.presentKHR(
			    vk::PresentInfoKHR(image->renderFinishedSemaphore, swapchain, currentSwapchainIndex));
		}
		catch (const vk::OutOfDateKHRError &)
		{
			presented = vk::Result::eErrorOutOfDateKHR;
		}
		catch (const vk::SurfaceLostKHRError &)
		{
			presented = vk::Result::eErrorSurfaceLostKHR;
		}
		catch (const vk::SystemError &e)
		{
			debug(LOG_FATAL, "vk::Queue::presentKHR: unhandled error: %s", e.what());
		}
		if (presented == vk::Result::eSuboptimalKHR)
			debug(LOG_3D, "presentKHR returned eSuboptimalKHR (%d) - recreate swapchain", static_cast<int>(presented));
		else if (presented == vk::Result::eErrorOutOfDateKHR)
			debug(LOG_3D, "vk::Queue::presentKHR: ErrorOutOfDateKHR - must recreate swapchain");
		else if (presented == vk::Result::eErrorSurfaceLostKHR)
			debug(LOG_3D, "vk::Queue::presentKHR: ErrorSurfaceLostKHR - must recreate surface + swapchain");
		if (presented == vk::Result::eSuboptimalKHR || presented == vk::Result::eErrorOutOfDateKHR ||
		    presented == vk::Result::eErrorSurfaceLostKHR)
		{
			// A lost surface outranks a reason found earlier, because it needs the surface
			// replaced as well.
			if (!rebuild || presented == vk::Result::eErrorSurfaceLostKHR)
				rebuild = presented;
		}
	}
	else if (holdsImage)
		rebuild = rebuild.value_or(vk::Result::eErrorOutOfDateKHR); // the held image goes back with the rebuild
	// The frames in flight outlive the swapchain (they exist before any, for a window without an area), so a
	// rebuild does not give fresh ones with their command buffers begun: the move to the next frame comes first,
	// also when the swapchain is rebuilt, and the rebuild's uploads go into that frame's copies.
	try
	{
		buffering_mechanism::swap(dev, vkDynLoader);
	}
	catch (const vk::SystemError &e)
	{
		const vk::Result code = resultOf(e);
		if (code == vk::Result::eErrorOutOfHostMemory)
			debug(LOG_ERROR, "buffering swap: OutOfHostMemoryError: %s", e.what());
		else if (code == vk::Result::eErrorOutOfDeviceMemory)
			debug(LOG_ERROR, "buffering swap: OutOfDeviceMemoryError: %s", e.what());
		else if (code == vk::Result::eErrorDeviceLost)
			debug(LOG_ERROR, "buffering swap: DeviceLostError: %s", e.what());
		else
			debug(LOG_FATAL, "buffering swap: unhandled error: %s", e.what());
		handleUnrecoverableError(code);
	}
	// createSwapchain() reads swapMode, so the requested mode is put there before the rebuild. The
	// request itself stays pending until endRenderPass_RecreateSwapchain() has dealt with it.
	if (pendingSwapIntervalChange)
	{
		swapMode = pendingSwapIntervalChange->mode;
		rebuild = rebuild.value_or(vk::Result::eErrorOutOfDateKHR);
	}
	if (rebuild)
		endRenderPass_RecreateSwapchain(*rebuild);
	else if (swapchain)
	{
		int acquired = 1;
		try
		{
			// Acquired now for the next frame, after swap(), so that the semaphore of that frame
			// is the one signalled.
			acquired = acquireNextSwapchainImage(true, false);
		}
		catch (const vk::SystemError &e)
		{
			const vk::Result code = resultOf(e);
			debug(code == vk::Result::eSuboptimalKHR ? LOG_3D : LOG_ERROR, "acquireNextSwapchainImage failed: %s",
			      vk::to_string(code).c_str());
			if (code != vk::Result::eSuboptimalKHR)
				handleUnrecoverableError(code);
			// The rebuild it started came back suboptimal: nothing is drawn until the size check below builds it
			// again.
			swapchainSize = vk::Extent2D(1, 1);
			// 0 leads into the size check below, where 1 x 1 differs from any window of a usable
			// size.
			acquired = 0;
		}
		if (acquired == 0)
		{
			// The window may have been resized since the check at the top; a whole frame drawn at
			// the old size is avoided.
			backend_impl->getDrawableSize(&w, &h);
			if ((static_cast<uint32_t>(w) != swapchainSize.width || static_cast<uint32_t>(h) != swapchainSize.height) &&
			    (swapchainSize.width > 1 || swapchainSize.height > 1 || w > 0 || h > 0))
			{
				debug(LOG_3D,
				      "[3] Drawable size (%d x %d) does not match swapchainSize (%d x %d) - re-create swapchain", w, h,
				      static_cast<int>(swapchainSize.width), static_cast<int>(swapchainSize.height));
				endRenderPass_RecreateSwapchain(vk::Result::eErrorOutOfDateKHR);
			}
		}
	}
	if (!drawn)
	{
		// Frames that show nothing (a minimised window) end at most once every 8 ms instead of spinning.
		uint32_t now = monotonicTicks();
		// With the last end at 100 and now 103 the difference is 3, so the thread sleeps 5 ms, up
		// to 108; from a difference of 8 on it does not sleep.
		if (now - lastFrameEndTicks <= 7)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(8 - (now - lastFrameEndTicks)));
			now = monotonicTicks();
		}
		lastFrameEndTicks = now;
	}
}

// failureName may be null, in which case a failure is thrown without a log line of its own.
vk::RenderPass VkRoot::createRenderPassWithRecord(RenderPassDetails &details, const vk::RenderPassCreateInfo &info,
                                                  const char *failureName)
{
	// The record is replaced even when the creation then fails.
	details.rp_compat_info = std::make_shared<VkhRenderPassCompat>(info);
	try
	{
		details.rp = dev.createRenderPass(info);
	}
	catch (const vk::SystemError &e)
	{
		if (failureName)
			debug(LOG_ERROR, "vkCreateRenderPass (%s): %s: %s", failureName, vk::to_string(resultOf(e)).c_str(),
			      e.what());
		throw;
	}
	return details.rp;
}

// Records a copy of the finished image into a new host-readable buffer. Buffer and allocation pass
// to the caller, and deliverScreenshots() destroys them once the pixels are read.
VkRoot::ScreenshotCopy VkRoot::recordScreenshotCopy(vk::CommandBuffer cmd)
{
	ScreenshotCopy copy;
	copy.size = swapchainSize;
	copy.format = surfaceFormat.format;
	// Four bytes a pixel, which getScreenshot() has checked: 1920 x 1080 needs 8294400 bytes.
	const vk::DeviceSize bytes = vk::DeviceSize(swapchainSize.width) * swapchainSize.height * 4;
	const vk::BufferCreateInfo info({}, bytes, vk::BufferUsageFlagBits::eTransferDst);
	VmaAllocationCreateInfo allocInfo{};
	allocInfo.usage = VMA_MEMORY_USAGE_GPU_TO_CPU;
	VkBuffer buffer = VK_NULL_HANDLE;
	vkCheckVma(vmaCreateBuffer(allocator, reinterpret_cast<const VkBufferCreateInfo *>(&info), &allocInfo, &buffer,
	                           &copy.allocation, nullptr),
	           "vmaCreateBuffer");
	copy.buffer = buffer;
	const vk::Image image = swapchainImages[currentSwapchainIndex];
	const vk::ImageSubresourceRange colour(vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1);
	// The render pass's outgoing dependency already made the writes visible to transfers.
	const vk::ImageMemoryBarrier toTransfer({}, vk::AccessFlagBits::eTransferRead, vk::ImageLayout::ePresentSrcKHR,
	                                        vk::ImageLayout::eTransferSrcOptimal, VK_QUEUE_FAMILY_IGNORED,
	                                        VK_QUEUE_FAMILY_IGNORED, image, colour);
	cmd.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer, vk::PipelineStageFlagBits::eTransfer, {}, {}, {},
	                    toTransfer);
	// Row length and height of 0 mean tightly packed rows, which the read-back relies on when it
	// steps width * 4 bytes per row.
	cmd.copyImageToBuffer(image, vk::ImageLayout::eTransferSrcOptimal, copy.buffer,
	                      vk::BufferImageCopy(0, 0, 0, {vk::ImageAspectFlagBits::eColor, 0, 0, 1}, {0, 0, 0},
	                                          {swapchainSize.width, swapchainSize.height, 1}));
	const vk::ImageMemoryBarrier toPresent(vk::AccessFlagBits::eTransferRead, {}, vk::ImageLayout::eTransferSrcOptimal,
	                                       vk::ImageLayout::ePresentSrcKHR, VK_QUEUE_FAMILY_IGNORED,
	                                       VK_QUEUE_FAMILY_IGNORED, image, colour);
	// Makes the copied bytes visible to the CPU; waiting for the fence alone does not do that.
	const vk::BufferMemoryBarrier toHost(vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eHostRead,
	                                     VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED, copy.buffer, 0, bytes);
	cmd.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer,
	                    vk::PipelineStageFlagBits::eBottomOfPipe | vk::PipelineStageFlagBits::eHost, {}, {}, toHost,
	                    toPresent);
	return copy;
}

// Waits for the frame, turns its pixels into an RGB image and answers the queued callbacks in
// order; a caught Vulkan failure or a failed image allocation gives them null.
void VkRoot::deliverScreenshots(const ScreenshotCopy &copy, vk::Fence submitted)
{
	// Taken out first, so a callback that asks for another screenshot adds to a fresh list.
	auto callbacks = std::move(pendingScreenshots);
	pendingScreenshots.clear();
	std::unique_ptr<iV_Image> image;
	try
	{
		// The one wait outside the frame sequence: the player asked for this frame's pixels.
		const vk::Result waited = dev.waitForFences(submitted, VK_TRUE, UINT64_MAX);
		if (waited != vk::Result::eSuccess)
			handleUnrecoverableError(waited);
		void *mapped = nullptr;
		vkCheckVma(vmaMapMemory(allocator, copy.allocation, &mapped), "vmaMapMemory");
		// Needed where the memory is not coherent, or the CPU could read stale cache contents.
		vkCheckVma(vmaInvalidateAllocation(allocator, copy.allocation, 0, VK_WHOLE_SIZE), "vmaInvalidateAllocation");
		image = std::make_unique<iV_Image>();
		if (image->allocate(copy.size.width, copy.size.height, 3, false))
		{
			const bool bgr = copy.format == vk::Format::eB8G8R8A8Unorm || copy.format == vk::Format::eB8G8R8A8Srgb;
			const bool packed10 = copy.format == vk::Format::eA2B10G10R10UnormPack32 ||
			                      copy.format == vk::Format::eA2R10G10B10UnormPack32;
			// Of the packed formats, the one whose lowest ten bits hold red.
			const bool packedRedLow = copy.format == vk::Format::eA2B10G10R10UnormPack32;
			const auto *source = static_cast<const uint8_t *>(mapped);
			uint8_t *target = image->bmp_w();
			for (uint32_t y = 0; y < copy.size.height; ++y)
			{
				// Rows from the bottom, as the OpenGL backend reads them.
				const uint8_t *row = source + size_t(copy.size.height - 1 - y) * copy.size.width * 4;
				// For a height of 1080, output row 0 is read from source row 1079.
				uint8_t *out = target + size_t(y) * copy.size.width * 3;
				for (uint32_t x = 0; x < copy.size.width; ++x, row += 4, out += 3)
				{
					if (packed10)
					{
						uint32_t texel = 0;
						std::memcpy(&texel, row, 4);
						// Ten bits become eight by dropping the lowest two: 1023 gives 255 and 514
						// gives 128. The fields start at bits 0, 10 and 20, hence shifts of 2, 12
						// and 22; the two alpha bits on top are ignored.
						const uint8_t low = static_cast<uint8_t>((texel >> 2) & 0xFF);
						const uint8_t mid = static_cast<uint8_t>((texel >> 12) & 0xFF);
						const uint8_t high = static_cast<uint8_t>((texel >> 22) & 0xFF);
						out[0] = packedRedLow ? low : high;
						out[1] = mid;
						out[2] = packedRedLow ? high : low;
						continue;
					}
					// For BGR formats red is the third byte, so the outer two are swapped; the
					// fourth byte is not used.
					out[0] = row[bgr ? 2 : 0];
					out[1] = row[1];
					out[2] = row[bgr ? 0 : 2];
				}
			}
		}
		else
			image.reset();
		vmaUnmapMemory(allocator, copy.allocation);
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_ERROR, "Screenshot read-back: %s: %s", vk::to_string(resultOf(e)).c_str(), e.what());
		image.reset();
	}
	// Reached after success and after a caught failure alike, so the buffer is not left behind.
	vmaDestroyBuffer(allocator, copy.buffer, copy.allocation);
	for (size_t i = 0; i < callbacks.size(); ++i)
	{
		// Every caller gets its own image; the last one takes the read one itself.
		std::unique_ptr<iV_Image> own;
		// With three callers the first two get copies and the third gets the original; with a null
		// image they all get null.
		if (i + 1 < callbacks.size() && image)
		{
			own = std::make_unique<iV_Image>();
			if (own->allocate(image->width(), image->height(), 3, false))
				std::memcpy(own->bmp_w(), image->bmp(), image->data_size());
			else
				own.reset();
		}
		else
			own = std::move(image);
		callbacks[i](std::move(own));
	}
}

// Redirects the draws into cmdDrawScene. The default pass may stay open in cmdDraw meanwhile,
// because they are separate buffers, and the submission runs the scene first. Without a swapchain
// nothing happens.
void VkRoot::beginSceneRenderPass()
{
	if (!swapchain || renderPasses[SCENE_RENDER_PASS_ID].fbo.empty())
		return;
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	// Two values also when multisampled: the resolve attachment is not cleared on load and needs
	// none.
	const std::array<vk::ClearValue, 2> clear = {vk::ClearColorValue(std::array<float, 4>{0.f, 0.f, 0.f, 0.f}),
	                                             vk::ClearDepthStencilValue(1.f, 0)};
	frame.cmdDrawScene.beginRenderPass({renderPasses[SCENE_RENDER_PASS_ID].rp,
	                                    renderPasses[SCENE_RENDER_PASS_ID].fbo[buffering_mechanism::currentFrame],
	                                    vk::Rect2D({0, 0}, swapchainSize), clear},
	                                   vk::SubpassContents::eInline);
	setViewport(frame.cmdDrawScene, swapchainSize.width, swapchainSize.height);
	currentRenderPassId = SCENE_RENDER_PASS_ID;
	pCurrentDrawCmd = frame.cmdDrawScene;
	currentPSO = nullptr;
}

// Only valid while the scene pass is current. Draws go back to cmdDraw, but currentPSO is cleared,
// so the caller has to bind its pipeline again before drawing there.
void VkRoot::endSceneRenderPass()
{
	ASSERT_OR_RETURN(, currentRenderPassId == SCENE_RENDER_PASS_ID,
	                 "Current render pass is not a scene pass! (Mismatched beginSceneRenderPass/endSceneRenderPass "
	                 "calls.)");
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	frame.cmdDrawScene.endRenderPass();
	if (sceneImage)
		sceneImage->layoutInitialised = true; // the pass leaves it ready for sampling
	currentRenderPassId = DEFAULT_RENDER_PASS_ID;
	pCurrentDrawCmd = frame.cmdDraw;
	currentPSO = nullptr;
}

// Owned by the context and replaced at a swapchain rebuild, so the pointer should not be kept from
// frame to frame. Null after a teardown that was not followed by a new swapchain.
abstract_texture *VkRoot::getSceneTexture()
{
	return sceneImage.get();
}

bool VkRoot::setDepthPassProperties(size_t numDepthPasses, size_t resolution)
{
	// Nothing is rebuilt when the values are unchanged. Before the device exists they are only
	// stored, for createDepthPasses() to use.
	if (numDepthPasses == numDepthPassesSetting && resolution == depthBufferResolution)
		return true;
	numDepthPassesSetting = numDepthPasses;
	depthBufferResolution = static_cast<uint32_t>(resolution);
	if (!dev)
		return true;
	try
	{
		// The depth pass itself stays, and with it every pipeline built for it.
		createDepthPassImagesAndFBOs(depthBufferFormat);
	}
	catch (const vk::SystemError &e)
	{
		// The shadow settings of the options screen and of the debug panel change this from a widget handler,
		// which catches nothing: passed on, the error would end the program. Refused, the setting is not kept.
		debug(LOG_ERROR, "Failed to make the depth passes: %s", e.what());
		return false;
	}
	return true;
}

// Opens cascade idx, one array layer of the depth map, and redirects the draws into cmdDrawDepth.
// An index without a cascade is refused, and with cascades off that is any index.
void VkRoot::beginDepthPass(size_t idx)
{
	const size_t count = renderPasses[DEPTH_RENDER_PASS_ID].fbo.size();
	ASSERT_OR_RETURN(, idx < count, "Invalid depth pass #: %zu (exceeds depthPass FBOs count: %zu)", idx, count);
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	const vk::ClearValue clear = vk::ClearDepthStencilValue(1.f, 0);
	frame.cmdDrawDepth.beginRenderPass({renderPasses[DEPTH_RENDER_PASS_ID].rp,
	                                    renderPasses[DEPTH_RENDER_PASS_ID].fbo[idx],
	                                    vk::Rect2D({0, 0}, {depthBufferResolution, depthBufferResolution}), clear},
	                                   vk::SubpassContents::eInline);
	setViewport(frame.cmdDrawDepth, depthBufferResolution, depthBufferResolution);
	currentRenderPassId = DEPTH_RENDER_PASS_ID;
	pCurrentDrawCmd = frame.cmdDrawDepth;
	currentPSO = nullptr;
}

// The index is ignored, as the cascades share one square size.
size_t VkRoot::getDepthPassDimensions(size_t)
{
	return depthBufferResolution;
}

// Returns the draws to cmdDraw. The pass leaves the cascade in the layout in which later passes
// sample it.
void VkRoot::endCurrentDepthPass()
{
	ASSERT_OR_RETURN(, currentRenderPassId == DEPTH_RENDER_PASS_ID,
	                 "Current render pass is not a depth pass! (Mismatched beginDepthPass/endCurrentDepthPass calls.)");
	buffering_mechanism::get_current_resources().cmdDrawDepth.endRenderPass();
	currentRenderPassId = DEFAULT_RENDER_PASS_ID;
	pCurrentDrawCmd = buffering_mechanism::get_current_resources().cmdDraw;
	currentPSO = nullptr;
}

abstract_texture *VkRoot::getDepthTexture()
{
	// Null without shadow cascades: the binding then samples the small stand-in map.
	return depthMapImage.get();
}

void VkRoot::handleWindowSizeChange(uint32_t, uint32_t, uint32_t, uint32_t)
{
	// The frame end compares the drawable size with the swapchain and rebuilds it.
	ASSERT(!swapchainImageView.empty(), "Swapchain does not appear to be set up yet?");
}

// The size drawn at, which can differ from the window's after clamping, and is 1 x 1 after a
// failed rebuild.
std::pair<uint32_t, uint32_t> VkRoot::getDrawableDimensions()
{
	return {swapchainSize.width, swapchainSize.height};
}

bool VkRoot::shouldDraw()
{
	// The swapchain's size, not the window's: after a failed rebuild it is 1 x 1 until a rebuild succeeds.
	return swapchainSize.width >= 2 && swapchainSize.height >= 2;
}

// Only checks the request and stores it. False means that the surface has no fitting mode or could
// not be asked. onSuccess is not called here: it runs once a frame end has rebuilt the swapchain
// with the new mode.
bool VkRoot::setSwapInterval(swap_interval_mode mode, const std::function<void()> &onSuccess)
{
	ASSERT(physicalDevice, "Physical device is null");
	ASSERT(surface, "Surface is null");
	std::vector<vk::PresentModeKHR> modes;
	try
	{
		modes = querySwapChainSupport(physicalDevice, surface).presentModes;
	}
	catch (const vk::SystemError &e)
	{
		// The options screen asks for a new mode from a widget handler, which catches nothing: passed on, the
		// error would end the program. It is refused like a mode the surface cannot serve.
		debug(LOG_ERROR, "Querying the surface's present modes failed: %s", e.what());
		return false;
	}
	// A local, so that presentMode keeps describing the swapchain in use until the rebuild.
	vk::PresentModeKHR chosen = vk::PresentModeKHR::eFifo;
	if (!findBestAvailablePresentModeForSwapMode(modes, mode, chosen))
	{
		debug(LOG_WARNING, "Unable to find best available presentation mode for swapmode: %s", to_string(mode));
		return false;
	}
	if (swapchain && chosen == presentMode)
	{
		debug(LOG_3D, "Ignoring request to set presentation mode to current presentation mode: %s",
		      vk::to_string(chosen).c_str());
		return true;
	}
	// Applied by the next frame end, which rebuilds the swapchain; a newer request replaces this one.
	pendingSwapIntervalChange = PendingSwapInterval{mode, onSuccess};
	return true;
}
} // namespace gfx_api
