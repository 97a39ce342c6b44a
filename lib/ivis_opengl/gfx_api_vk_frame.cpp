// The Vulkan swapchain and the frame: swapchain creation and rebuilds, the default, scene and depth render
// passes with their framebuffers, per-frame resources, and the sequence acquire - record - submit - present.
#include "lib/ivis_opengl/gfx_api_vk_priv.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/ivis_opengl/ivimage.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace gfx_api
{
std::vector<std::unique_ptr<perFrameResources_t>> buffering_mechanism::perFrameResources;
size_t buffering_mechanism::currentFrame = 0;

perFrameResources_t::perFrameResources_t(vk::Device device, VmaAllocator allocator, uint32_t graphicsQueueFamily,
                                         const vk::PhysicalDeviceLimits &limits)
    : dev(device)
{
	pool = dev.createCommandPool({vk::CommandPoolCreateFlagBits::eTransient, graphicsQueueFamily});
	const auto buffers = dev.allocateCommandBuffers({pool, vk::CommandBufferLevel::ePrimary, 4});
	cmdCopy = buffers[0];
	cmdDrawDepth = buffers[1];
	cmdDrawScene = buffers[2];
	cmdDraw = buffers[3];
	const std::array<vk::DescriptorPoolSize, 2> sizes = {
	    vk::DescriptorPoolSize(vk::DescriptorType::eUniformBufferDynamic, 10000),
	    vk::DescriptorPoolSize(vk::DescriptorType::eCombinedImageSampler, 20000)};
	descriptorPool = dev.createDescriptorPool({{}, 20000, sizes});
	previousSubmission = dev.createFence({vk::FenceCreateFlagBits::eSignaled});
	imageAcquireSemaphore = dev.createSemaphore({});
	renderFinishedSemaphore = dev.createSemaphore({});
	const auto uniformAlignment = static_cast<uint32_t>(limits.minUniformBufferOffsetAlignment);
	(void)uniformAlignment;
	stagingBufferAllocator = std::make_unique<BlockBufferAllocator>(allocator, 4 * 1024 * 1024,
	                                                                vk::BufferUsageFlagBits::eTransferSrc);
	uniformBufferAllocator = std::make_unique<BlockBufferAllocator>(allocator, 4096,
	                                                                vk::BufferUsageFlagBits::eUniformBuffer);
	streamedVertexBufferAllocator = std::make_unique<BlockBufferAllocator>(allocator, 1024 * 1024,
	                                                                       vk::BufferUsageFlagBits::eVertexBuffer);
}

perFrameResources_t::~perFrameResources_t()
{
	runDeletions();
	stagingBufferAllocator.reset();
	uniformBufferAllocator.reset();
	streamedVertexBufferAllocator.reset();
	dev.destroySemaphore(imageAcquireSemaphore);
	dev.destroySemaphore(renderFinishedSemaphore);
	dev.destroyFence(previousSubmission);
	dev.destroyDescriptorPool(descriptorPool);
	dev.destroyCommandPool(pool);
}

void perFrameResources_t::runDeletions()
{
	auto pending = std::move(deletions);
	deletions.clear();
	for (auto &deletion : pending)
		deletion();
}

void buffering_mechanism::init(vk::Device dev, VmaAllocator allocator, uint32_t graphicsQueueFamily,
                               const vk::PhysicalDeviceLimits &limits, size_t frames)
{
	perFrameResources.clear();
	for (size_t i = 0; i < frames; ++i)
		perFrameResources.push_back(std::make_unique<perFrameResources_t>(dev, allocator, graphicsQueueFamily, limits));
	currentFrame = 0;
}

void buffering_mechanism::destroy(vk::Device dev)
{
	if (dev && !perFrameResources.empty())
		dev.waitIdle();
	perFrameResources.clear();
	currentFrame = 0;
}

// Moves to the next frame's resources: waits for their last submission, then recycles them.
void buffering_mechanism::swap(vk::Device dev)
{
	currentFrame = (currentFrame + 1) % perFrameResources.size();
	perFrameResources_t &frame = get_current_resources();
	if (frame.submitted)
	{
		const vk::Result waited = dev.waitForFences(frame.previousSubmission, VK_TRUE, UINT64_MAX);
		if (waited != vk::Result::eSuccess)
			handleUnrecoverableError(waited);
	}
	frame.runDeletions();
	dev.resetDescriptorPool(frame.descriptorPool);
	frame.uniformSets.clear();
	frame.textureSets.clear();
	dev.resetCommandPool(frame.pool);
	frame.stagingBufferAllocator->reset();
	frame.uniformBufferAllocator->reset();
	frame.streamedVertexBufferAllocator->reset();
	const vk::CommandBufferBeginInfo begin(vk::CommandBufferUsageFlagBits::eOneTimeSubmit);
	frame.cmdCopy.begin(begin);
	frame.cmdDrawDepth.begin(begin);
	frame.cmdDrawScene.begin(begin);
	frame.cmdDraw.begin(begin);
}

void VkRoot::transitionImage(vk::CommandBuffer cmd, vk::Image image, vk::ImageAspectFlags aspect,
                             vk::ImageLayout from, vk::ImageLayout to, uint32_t layerCount)
{
	vk::ImageMemoryBarrier barrier({}, {}, from, to, VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED, image,
	                               {aspect, 0, VK_REMAINING_MIP_LEVELS, 0, layerCount});
	barrier.srcAccessMask = vk::AccessFlagBits::eMemoryWrite;
	barrier.dstAccessMask = vk::AccessFlagBits::eMemoryRead | vk::AccessFlagBits::eMemoryWrite;
	cmd.pipelineBarrier(vk::PipelineStageFlagBits::eAllCommands, vk::PipelineStageFlagBits::eAllCommands, {}, {},
	                    {}, barrier);
}

void VkRoot::setViewport(vk::CommandBuffer cmd, uint32_t width, uint32_t height)
{
	cmd.setViewport(0, vk::Viewport(0.f, 0.f, static_cast<float>(width), static_cast<float>(height), depthRangeMin,
	                                depthRangeMax));
	cmd.setScissor(0, vk::Rect2D({0, 0}, {width, height}));
	cmd.setDepthBias(polygonOffsetConstant, 0.f, polygonOffsetSlope);
}

vk::SurfaceFormatKHR VkRoot::chooseSurfaceFormat(const std::vector<vk::SurfaceFormatKHR> &formats) const
{
	for (const auto &format : formats)
	{
		if (format.format == vk::Format::eB8G8R8A8Unorm && format.colorSpace == vk::ColorSpaceKHR::eSrgbNonlinear)
			return format;
	}
	for (const auto &format : formats)
	{
		if (format.format == vk::Format::eR8G8B8A8Unorm && format.colorSpace == vk::ColorSpaceKHR::eSrgbNonlinear)
			return format;
	}
	return formats.front();
}

vk::PresentModeKHR VkRoot::choosePresentMode(const std::vector<vk::PresentModeKHR> &modes) const
{
	auto has = [&](vk::PresentModeKHR mode) { return std::find(modes.begin(), modes.end(), mode) != modes.end(); };
	switch (swapMode)
	{
	case swap_interval_mode::sync_off:
		if (has(vk::PresentModeKHR::eImmediate))
			return vk::PresentModeKHR::eImmediate;
		if (has(vk::PresentModeKHR::eMailbox))
			return vk::PresentModeKHR::eMailbox;
		break;
	case swap_interval_mode::sync_adaptive:
		if (has(vk::PresentModeKHR::eFifoRelaxed))
			return vk::PresentModeKHR::eFifoRelaxed;
		debug(LOG_WARNING, "Adaptive vsync is not supported; using vsync");
		break;
	case swap_interval_mode::sync_on:
		break;
	}
	return vk::PresentModeKHR::eFifo;
}

void VkRoot::createDefaultRenderpass(vk::Format swapchainFormat, vk::Format depthFormat)
{
	const std::array<vk::AttachmentDescription, 2> attachments = {
	    vk::AttachmentDescription({}, swapchainFormat, vk::SampleCountFlagBits::e1, vk::AttachmentLoadOp::eClear,
	                              vk::AttachmentStoreOp::eStore, vk::AttachmentLoadOp::eDontCare,
	                              vk::AttachmentStoreOp::eDontCare, vk::ImageLayout::eUndefined,
	                              vk::ImageLayout::ePresentSrcKHR),
	    vk::AttachmentDescription({}, depthFormat, vk::SampleCountFlagBits::e1, vk::AttachmentLoadOp::eClear,
	                              vk::AttachmentStoreOp::eDontCare, vk::AttachmentLoadOp::eClear,
	                              vk::AttachmentStoreOp::eDontCare, vk::ImageLayout::eUndefined,
	                              vk::ImageLayout::eDepthStencilAttachmentOptimal)};
	const vk::AttachmentReference color(0, vk::ImageLayout::eColorAttachmentOptimal);
	const vk::AttachmentReference depth(1, vk::ImageLayout::eDepthStencilAttachmentOptimal);
	const vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, {}, color, {}, &depth);
	const vk::SubpassDependency dependency(
	    VK_SUBPASS_EXTERNAL, 0,
	    vk::PipelineStageFlagBits::eColorAttachmentOutput | vk::PipelineStageFlagBits::eEarlyFragmentTests,
	    vk::PipelineStageFlagBits::eColorAttachmentOutput | vk::PipelineStageFlagBits::eEarlyFragmentTests, {},
	    vk::AccessFlagBits::eColorAttachmentWrite | vk::AccessFlagBits::eDepthStencilAttachmentWrite);
	createRenderPassWithRecord(renderPasses[DEFAULT_RENDER_PASS_ID], {{}, attachments, subpass, dependency});
	setName(vk::ObjectType::eRenderPass, reinterpret_cast<uint64_t>(static_cast<VkRenderPass>(
	                                         renderPasses[DEFAULT_RENDER_PASS_ID].rp)),
	        "<default render pass>");
}

void VkRoot::createSceneRenderpass()
{
	RenderPassDetails &details = renderPasses[SCENE_RENDER_PASS_ID];
	const vk::SampleCountFlagBits samples = msaaSamples;
	const bool multisampled = samples != vk::SampleCountFlagBits::e1;
	// Multisampled: the scene is drawn into a multisampled image and resolved into the scene image that later
	// draws sample; single-sampled: drawn into the scene image directly.
	std::vector<vk::AttachmentDescription> attachments = {
	    vk::AttachmentDescription({}, sceneColorFormat, samples, vk::AttachmentLoadOp::eClear,
	                              vk::AttachmentStoreOp::eStore, vk::AttachmentLoadOp::eDontCare,
	                              vk::AttachmentStoreOp::eDontCare, vk::ImageLayout::eUndefined,
	                              multisampled ? vk::ImageLayout::eColorAttachmentOptimal
	                                           : vk::ImageLayout::eShaderReadOnlyOptimal),
	    vk::AttachmentDescription({}, depthBufferFormat, samples, vk::AttachmentLoadOp::eClear,
	                              vk::AttachmentStoreOp::eDontCare, vk::AttachmentLoadOp::eClear,
	                              vk::AttachmentStoreOp::eDontCare, vk::ImageLayout::eUndefined,
	                              vk::ImageLayout::eDepthStencilAttachmentOptimal)};
	if (multisampled)
		attachments.emplace_back(vk::AttachmentDescriptionFlags(), sceneColorFormat, vk::SampleCountFlagBits::e1,
		                         vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eStore,
		                         vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare,
		                         vk::ImageLayout::eUndefined, vk::ImageLayout::eShaderReadOnlyOptimal);
	const vk::AttachmentReference color(0, vk::ImageLayout::eColorAttachmentOptimal);
	const vk::AttachmentReference depth(1, vk::ImageLayout::eDepthStencilAttachmentOptimal);
	const vk::AttachmentReference resolve(2, vk::ImageLayout::eColorAttachmentOptimal);
	const vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, 0, nullptr, 1, &color,
	                                     multisampled ? &resolve : nullptr, &depth);
	const std::array<vk::SubpassDependency, 2> dependencies = {
	    vk::SubpassDependency(VK_SUBPASS_EXTERNAL, 0, vk::PipelineStageFlagBits::eFragmentShader,
	                          vk::PipelineStageFlagBits::eColorAttachmentOutput |
	                              vk::PipelineStageFlagBits::eEarlyFragmentTests,
	                          vk::AccessFlagBits::eShaderRead,
	                          vk::AccessFlagBits::eColorAttachmentWrite |
	                              vk::AccessFlagBits::eDepthStencilAttachmentWrite),
	    vk::SubpassDependency(0, VK_SUBPASS_EXTERNAL, vk::PipelineStageFlagBits::eColorAttachmentOutput,
	                          vk::PipelineStageFlagBits::eFragmentShader, vk::AccessFlagBits::eColorAttachmentWrite,
	                          vk::AccessFlagBits::eShaderRead)};
	createRenderPassWithRecord(details, {{}, attachments, subpass, dependencies});
	details.samples = samples;
	setName(vk::ObjectType::eRenderPass, reinterpret_cast<uint64_t>(static_cast<VkRenderPass>(details.rp)),
	        "<scene render pass>");
	sceneImage = std::make_unique<VkRenderedImage>();
	sceneImage->root = this;
	sceneImage->format = sceneColorFormat;
	sceneImage->width = swapchainSize.width;
	sceneImage->height = swapchainSize.height;
	sceneImage->debugName = "<scene texture>";
	sceneImage->createImage(vk::ImageUsageFlagBits::eColorAttachment | vk::ImageUsageFlagBits::eSampled,
	                        vk::ImageViewType::e2D, vk::ImageAspectFlagBits::eColor,
	                        vk::ImageLayout::eShaderReadOnlyOptimal);
	if (multisampled)
	{
		sceneMSAAColor = std::make_unique<VkImageBase>();
		sceneMSAAColor->root = this;
		sceneMSAAColor->format = sceneColorFormat;
		sceneMSAAColor->width = swapchainSize.width;
		sceneMSAAColor->height = swapchainSize.height;
		sceneMSAAColor->samples = samples;
		sceneMSAAColor->debugName = "sceneMSAAColorImage";
		sceneMSAAColor->createImage(vk::ImageUsageFlagBits::eColorAttachment |
		                                vk::ImageUsageFlagBits::eTransientAttachment,
		                            vk::ImageViewType::e2D, vk::ImageAspectFlagBits::eColor, vk::ImageLayout::eUndefined);
	}
	sceneDepthStencil = std::make_unique<VkImageBase>();
	sceneDepthStencil->root = this;
	sceneDepthStencil->format = depthBufferFormat;
	sceneDepthStencil->width = swapchainSize.width;
	sceneDepthStencil->height = swapchainSize.height;
	sceneDepthStencil->samples = samples;
	sceneDepthStencil->debugName = "<scene depth>";
	sceneDepthStencil->createImage(vk::ImageUsageFlagBits::eDepthStencilAttachment, vk::ImageViewType::e2D,
	                               vk::ImageAspectFlagBits::eDepth, vk::ImageLayout::eUndefined);
	std::vector<vk::ImageView> views = {sceneImage->view, sceneDepthStencil->view};
	if (multisampled)
		views = {sceneMSAAColor->view, sceneDepthStencil->view, sceneImage->view};
	details.fbo = {dev.createFramebuffer({{}, details.rp, views, swapchainSize.width, swapchainSize.height, 1})};
}

void VkRoot::createDepthPasses(vk::Format depthFormat)
{
	if (!defaultDepthMap)
	{
		defaultDepthMap = std::make_unique<VkDepthMapImage>();
		defaultDepthMap->root = this;
		defaultDepthMap->format = depthBufferFormat;
		defaultDepthMap->width = defaultDepthMap->height = 4;
		defaultDepthMap->debugName = "<default depth map>";
		defaultDepthMap->createImage(vk::ImageUsageFlagBits::eSampled | vk::ImageUsageFlagBits::eDepthStencilAttachment |
		                                 vk::ImageUsageFlagBits::eTransferDst,
		                             vk::ImageViewType::e2DArray, vk::ImageAspectFlagBits::eDepth,
		                             vk::ImageLayout::eUndefined);
		// Cleared to the far plane: shadow look-ups on it find everything lit.
		vk::ImageAspectFlags aspect = vk::ImageAspectFlagBits::eDepth;
		if (depthBufferFormat != vk::Format::eD32Sfloat)
			aspect |= vk::ImageAspectFlagBits::eStencil;
		const vk::CommandBuffer cmd = buffering_mechanism::get_current_resources().cmdCopy;
		transitionImage(cmd, defaultDepthMap->object, aspect, vk::ImageLayout::eUndefined,
		                vk::ImageLayout::eTransferDstOptimal);
		cmd.clearDepthStencilImage(defaultDepthMap->object, vk::ImageLayout::eTransferDstOptimal,
		                           vk::ClearDepthStencilValue(1.f, 0), vk::ImageSubresourceRange(aspect, 0, 1, 0, 1));
		transitionImage(cmd, defaultDepthMap->object, aspect, vk::ImageLayout::eTransferDstOptimal,
		                vk::ImageLayout::eDepthStencilReadOnlyOptimal);
	}
	destroyDepthPasses();
	const uint32_t layers = static_cast<uint32_t>(std::max<size_t>(numDepthPassesSetting, 1));
	vk::ImageAspectFlags attachmentAspect = vk::ImageAspectFlagBits::eDepth;
	if (depthFormat != vk::Format::eD32Sfloat)
		attachmentAspect |= vk::ImageAspectFlagBits::eStencil;
	depthMapImage = std::make_unique<VkDepthMapImage>();
	depthMapImage->root = this;
	depthMapImage->format = depthFormat;
	depthMapImage->width = depthMapImage->height = depthBufferResolution;
	depthMapImage->layers = layers;
	depthMapImage->debugName = "<depth map>";
	depthMapImage->createImage(vk::ImageUsageFlagBits::eSampled | vk::ImageUsageFlagBits::eDepthStencilAttachment,
	                           vk::ImageViewType::e2DArray, vk::ImageAspectFlagBits::eDepth,
	                           vk::ImageLayout::eDepthStencilReadOnlyOptimal);
	const vk::AttachmentDescription attachment(
	    {}, depthFormat, vk::SampleCountFlagBits::e1, vk::AttachmentLoadOp::eClear, vk::AttachmentStoreOp::eStore,
	    vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eDontCare, vk::ImageLayout::eUndefined,
	    vk::ImageLayout::eDepthStencilReadOnlyOptimal);
	const vk::AttachmentReference depth(0, vk::ImageLayout::eDepthStencilAttachmentOptimal);
	// Counts and pointers spelt out: with empty braces for the lists the constructor taking counts is chosen, and the
	// depth reference would land in the (empty) colour list, leaving the pass without a depth attachment.
	const vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, 0, nullptr, 0, nullptr, nullptr, &depth);
	const std::array<vk::SubpassDependency, 2> dependencies = {
	    vk::SubpassDependency(VK_SUBPASS_EXTERNAL, 0, vk::PipelineStageFlagBits::eFragmentShader,
	                          vk::PipelineStageFlagBits::eEarlyFragmentTests, vk::AccessFlagBits::eShaderRead,
	                          vk::AccessFlagBits::eDepthStencilAttachmentWrite),
	    vk::SubpassDependency(0, VK_SUBPASS_EXTERNAL, vk::PipelineStageFlagBits::eLateFragmentTests,
	                          vk::PipelineStageFlagBits::eFragmentShader,
	                          vk::AccessFlagBits::eDepthStencilAttachmentWrite, vk::AccessFlagBits::eShaderRead)};
	RenderPassDetails &details = renderPasses[DEPTH_RENDER_PASS_ID];
	createRenderPassWithRecord(details, {{}, attachment, subpass, dependencies});
	for (uint32_t layer = 0; layer < layers; ++layer)
	{
		depthMapCascadeImageViews.push_back(dev.createImageView({{},
		                                                          depthMapImage->object,
		                                                          vk::ImageViewType::e2DArray,
		                                                          depthFormat,
		                                                          {},
		                                                          {vk::ImageAspectFlagBits::eDepth, 0, 1, layer, 1}}));
		details.fbo.push_back(dev.createFramebuffer(
		    {{}, details.rp, depthMapCascadeImageViews.back(), depthBufferResolution, depthBufferResolution, 1}));
	}
}

void VkRoot::destroyDepthPasses()
{
	if (!dev || renderPasses.size() <= DEPTH_RENDER_PASS_ID)
		return;
	RenderPassDetails &details = renderPasses[DEPTH_RENDER_PASS_ID];
	// Pipelines, framebuffers and views the GPU may still use go through the frame's deletion list.
	for (auto &created : createdPipelines)
		retirePSO(created.perRenderPass[DEPTH_RENDER_PASS_ID]);
	vk::Device device = dev;
	auto fbos = std::move(details.fbo);
	auto views = std::move(depthMapCascadeImageViews);
	vk::RenderPass rp = details.rp;
	details.fbo.clear();
	depthMapCascadeImageViews.clear();
	details.rp = nullptr;
	auto destroy = [device, fbos, views, rp]() {
		for (auto fbo : fbos)
			device.destroyFramebuffer(fbo);
		for (auto view : views)
			device.destroyImageView(view);
		if (rp)
			device.destroyRenderPass(rp);
	};
	if (buffering_mechanism::isInitialized())
		buffering_mechanism::get_current_resources().deletions.push_back(destroy);
	else
		destroy();
	depthMapImage.reset();
}

void VkRoot::retirePSO(std::unique_ptr<VkPSO> &pso)
{
	if (!pso)
		return;
	if (buffering_mechanism::isInitialized())
	{
		std::shared_ptr<VkPSO> retired(pso.release());
		buffering_mechanism::get_current_resources().deletions.push_back([retired]() mutable { retired.reset(); });
	}
	else
		pso.reset();
	if (currentPSO && !currentPSO->pipeline)
		currentPSO = nullptr;
}

bool VkRoot::createSwapchain(bool firstTime)
{
	int w = 0, h = 0;
	backend_impl->getDrawableSize(&w, &h);
	if (w <= 0 || h <= 0)
	{
		debug(LOG_3D, "Drawable size is %d x %d: no swapchain until the window has a size", w, h);
		return false;
	}
	const auto capabilities = physicalDevice.getSurfaceCapabilitiesKHR(surface);
	const auto formats = physicalDevice.getSurfaceFormatsKHR(surface);
	const auto modes = physicalDevice.getSurfacePresentModesKHR(surface);
	if (formats.empty() || modes.empty())
		throw std::runtime_error("Surface has no formats or present modes");
	surfaceFormat = chooseSurfaceFormat(formats);
	presentMode = choosePresentMode(modes);
	if (capabilities.currentExtent.width != UINT32_MAX)
		swapchainSize = capabilities.currentExtent;
	else
		swapchainSize = vk::Extent2D(
		    std::clamp(static_cast<uint32_t>(w), capabilities.minImageExtent.width, capabilities.maxImageExtent.width),
		    std::clamp(static_cast<uint32_t>(h), capabilities.minImageExtent.height,
		               capabilities.maxImageExtent.height));
	if (swapchainSize.width == 0 || swapchainSize.height == 0)
		return false;
	uint32_t imageCount = capabilities.minImageCount + 1;
	if (capabilities.maxImageCount > 0)
		imageCount = std::min(imageCount, capabilities.maxImageCount);
	vk::SwapchainCreateInfoKHR info({}, surface, imageCount, surfaceFormat.format, surfaceFormat.colorSpace,
	                                swapchainSize, 1,
	                                vk::ImageUsageFlagBits::eColorAttachment | vk::ImageUsageFlagBits::eTransferSrc);
	const std::array<uint32_t, 2> families = {*queueFamilyIndices.graphicsFamily, *queueFamilyIndices.presentFamily};
	if (families[0] != families[1])
	{
		info.imageSharingMode = vk::SharingMode::eConcurrent;
		info.setQueueFamilyIndices(families);
	}
	info.preTransform = capabilities.currentTransform;
	info.compositeAlpha = vk::CompositeAlphaFlagBitsKHR::eOpaque;
	if (!(capabilities.supportedCompositeAlpha & vk::CompositeAlphaFlagBitsKHR::eOpaque))
		info.compositeAlpha = vk::CompositeAlphaFlagBitsKHR::eInherit;
	info.presentMode = presentMode;
	info.clipped = VK_TRUE;
	info.oldSwapchain = swapchain;
	const vk::SwapchainKHR created = dev.createSwapchainKHR(info);
	if (swapchain)
		dev.destroySwapchainKHR(swapchain);
	swapchain = created;
	debug(LOG_3D, "Swapchain: %u x %u, %s, %s", swapchainSize.width, swapchainSize.height,
	      vk::to_string(surfaceFormat.format).c_str(), vk::to_string(presentMode).c_str());

	if (!buffering_mechanism::isInitialized())
	{
		buffering_mechanism::init(dev, allocator, *queueFamilyIndices.graphicsFamily, physDeviceProperties.limits,
		                          MAX_FRAMES_IN_FLIGHT);
		perFrameResources_t &frame = buffering_mechanism::get_current_resources();
		const vk::CommandBufferBeginInfo begin(vk::CommandBufferUsageFlagBits::eOneTimeSubmit);
		frame.cmdCopy.begin(begin);
		frame.cmdDrawDepth.begin(begin);
		frame.cmdDrawScene.begin(begin);
		frame.cmdDraw.begin(begin);
	}
	swapchainImages = dev.getSwapchainImagesKHR(swapchain);
	for (vk::Image image : swapchainImages)
		swapchainImageView.push_back(dev.createImageView(
		    {{}, image, vk::ImageViewType::e2D, surfaceFormat.format, {}, {vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1}}));
	VmaAllocationCreateInfo allocInfo{};
	allocInfo.usage = VMA_MEMORY_USAGE_GPU_ONLY;
	const vk::ImageCreateInfo depthInfo({}, vk::ImageType::e2D, depthBufferFormat,
	                                    vk::Extent3D(swapchainSize.width, swapchainSize.height, 1), 1, 1,
	                                    vk::SampleCountFlagBits::e1, vk::ImageTiling::eOptimal,
	                                    vk::ImageUsageFlagBits::eDepthStencilAttachment);
	VkImage depthImage = VK_NULL_HANDLE;
	vkCheckVma(vmaCreateImage(allocator, reinterpret_cast<const VkImageCreateInfo *>(&depthInfo), &allocInfo,
	                          &depthImage, &depthStencilMemory, nullptr),
	           "vmaCreateImage");
	depthStencilImage = depthImage;
	vk::ImageAspectFlags depthAspect = vk::ImageAspectFlagBits::eDepth;
	if (depthBufferFormat != vk::Format::eD32Sfloat)
		depthAspect |= vk::ImageAspectFlagBits::eStencil;
	depthStencilView = dev.createImageView(
	    {{}, depthStencilImage, vk::ImageViewType::e2D, depthBufferFormat, {}, {depthAspect, 0, 1, 0, 1}});

	createDefaultRenderpass(surfaceFormat.format, depthBufferFormat);
	for (vk::ImageView view : swapchainImageView)
	{
		const std::array<vk::ImageView, 2> attachments = {view, depthStencilView};
		renderPasses[DEFAULT_RENDER_PASS_ID].fbo.push_back(dev.createFramebuffer(
		    {{}, renderPasses[DEFAULT_RENDER_PASS_ID].rp, attachments, swapchainSize.width, swapchainSize.height, 1}));
	}
	createSceneRenderpass();
	if (firstTime)
	{
		defaultTexture.reset(static_cast<VkTexture *>(
		    create_texture(1, 2, 2, pixel_format::RGBA8_UNORM, "<default texture>")));
		defaultArrayTexture.reset(static_cast<VkTextureArray *>(
		    create_texture_array(1, 1, 2, 2, pixel_format::RGBA8_UNORM, "<default array texture>")));
	}
	// Pipelines built for passes that changed incompatibly are rebuilt on their next bind.
	rebuildPipelinesIfNecessary();
	if (!acquireNextSwapchainImage())
		return false;
	startRenderPass();
	return true;
}

void VkRoot::destroySwapchainAndSwapchainSpecificStuff(bool doDestroySwapchain)
{
	if (!dev)
		return;
	dev.waitIdle();
	if (startedRenderPass && buffering_mechanism::isInitialized())
	{
		// The open frame is abandoned: its command buffers are recorded again after the rebuild.
		perFrameResources_t &frame = buffering_mechanism::get_current_resources();
		frame.cmdDraw.endRenderPass();
		startedRenderPass = false;
	}
	for (size_t id : {DEFAULT_RENDER_PASS_ID, SCENE_RENDER_PASS_ID})
	{
		if (renderPasses.size() <= id)
			continue;
		for (auto fbo : renderPasses[id].fbo)
			dev.destroyFramebuffer(fbo);
		renderPasses[id].fbo.clear();
		if (renderPasses[id].rp)
			dev.destroyRenderPass(renderPasses[id].rp);
		renderPasses[id].rp = nullptr;
	}
	// Pipelines stay: they remain usable with a new pass that is compatible with the old one.
	currentPSO = nullptr;
	sceneImage.reset();
	sceneDepthStencil.reset();
	sceneMSAAColor.reset();
	if (buffering_mechanism::isInitialized())
	{
		for (auto &frame : buffering_mechanism::perFrameResources)
			frame->runDeletions();
	}
	if (depthStencilView)
		dev.destroyImageView(depthStencilView);
	depthStencilView = nullptr;
	if (depthStencilImage)
		vmaDestroyImage(allocator, depthStencilImage, depthStencilMemory);
	depthStencilImage = nullptr;
	depthStencilMemory = nullptr;
	for (auto view : swapchainImageView)
		dev.destroyImageView(view);
	swapchainImageView.clear();
	swapchainImages.clear();
	if (doDestroySwapchain)
	{
		if (swapchain)
			dev.destroySwapchainKHR(swapchain);
		swapchain = nullptr;
		if (buffering_mechanism::isInitialized())
		{
			// Semaphores may be left signalled by an abandoned acquire: make them new.
			for (auto &frame : buffering_mechanism::perFrameResources)
			{
				dev.destroySemaphore(frame->imageAcquireSemaphore);
				frame->imageAcquireSemaphore = dev.createSemaphore({});
			}
		}
	}
}

bool VkRoot::acquireNextSwapchainImage()
{
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	try
	{
		const auto result = dev.acquireNextImageKHR(swapchain, UINT64_MAX, frame.imageAcquireSemaphore, nullptr);
		currentSwapchainIndex = result.value;
		if (result.result == vk::Result::eSuboptimalKHR)
			debug(LOG_3D, "acquireNextImageKHR: suboptimal swapchain");
		return true;
	}
	catch (const vk::OutOfDateKHRError &)
	{
		return recreateSwapchain(vk::Result::eErrorOutOfDateKHR);
	}
	catch (const vk::SurfaceLostKHRError &)
	{
		return recreateSwapchain(vk::Result::eErrorSurfaceLostKHR);
	}
	catch (const vk::SystemError &e)
	{
		handleUnrecoverableError(resultOf(e));
	}
}

void VkRoot::startRenderPass()
{
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	const std::array<vk::ClearValue, 2> clear = {vk::ClearColorValue(std::array<float, 4>{0.f, 0.f, 0.f, 0.f}),
	                                             vk::ClearDepthStencilValue(1.f, 0)};
	frame.cmdDraw.beginRenderPass({renderPasses[DEFAULT_RENDER_PASS_ID].rp,
	                               renderPasses[DEFAULT_RENDER_PASS_ID].fbo[currentSwapchainIndex],
	                               vk::Rect2D({0, 0}, swapchainSize), clear},
	                              vk::SubpassContents::eInline);
	setViewport(frame.cmdDraw, swapchainSize.width, swapchainSize.height);
	startedRenderPass = true;
	currentRenderPassId = DEFAULT_RENDER_PASS_ID;
	pCurrentDrawCmd = frame.cmdDraw;
	currentPSO = nullptr;
}

bool VkRoot::recreateSwapchain(vk::Result reason)
{
	if (recreateSwapchainReasons.size() >= recreateSwapchainRecursionLimit)
	{
		debug(LOG_ERROR, "Swapchain rebuilds nest too deeply (%zu); giving up for this frame",
		      recreateSwapchainReasons.size());
		return false;
	}
	recreateSwapchainReasons.push_back(reason);
	debug(LOG_INFO, "Recreating swapchain: %s", vk::to_string(reason).c_str());
	destroySwapchainAndSwapchainSpecificStuff(reason == vk::Result::eErrorSurfaceLostKHR);
	bool created = false;
	try
	{
		if (reason == vk::Result::eErrorSurfaceLostKHR)
		{
			if (surface)
				inst.destroySurfaceKHR(surface);
			surface = nullptr;
			if (!createSurface() || !physicalDevice.getSurfaceSupportKHR(*queueFamilyIndices.presentFamily, surface))
			{
				debug(LOG_ERROR, "The window surface could not be made again");
				recreateSwapchainReasons.pop_back();
				return false;
			}
			debugInfo.Output_SurfaceInformation(physicalDevice, surface, VULKAN_HPP_DEFAULT_DISPATCHER);
		}
		// A swapchain that is kept as the old one is retired by the new one, then destroyed.
		created = createSwapchain(false);
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_ERROR, "createSwapchain() failed - unrecoverable Vulkan error: %s: %s",
		      vk::to_string(vk::Result(e.code().value())).c_str(), e.what());
	}
	recreateSwapchainReasons.pop_back();
	if (created && pendingSwapIntervalChange)
	{
		auto callback = std::move(pendingSwapIntervalChange->callback);
		pendingSwapIntervalChange.reset();
		if (callback)
			callback();
	}
	return created;
}

void VkRoot::beginRenderPass()
{
	// The default pass was opened when the frame's image was acquired.
}

void VkRoot::endRenderPass()
{
	if (!swapchain || !startedRenderPass)
	{
		// Nothing to present (no drawable): the frame's uploads still run, then a rebuild is tried.
		++frameNum;
		int w = 0, h = 0;
		backend_impl->getDrawableSize(&w, &h);
		if (w > 0 && h > 0 && dev)
		{
			try
			{
				if (!swapchain)
					recreateSwapchain(vk::Result::eErrorOutOfDateKHR);
			}
			catch (const vk::SystemError &e)
			{
				debug(LOG_ERROR, "Swapchain rebuild failed: %s", e.what());
			}
		}
		return;
	}
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	frame.cmdDraw.endRenderPass();
	startedRenderPass = false;
	std::optional<ScreenshotCopy> screenshot;
	if (!pendingScreenshots.empty())
	{
		try
		{
			screenshot = recordScreenshotCopy(frame.cmdDraw);
		}
		catch (const vk::SystemError &e)
		{
			debug(LOG_ERROR, "Screenshot copy: %s: %s", vk::to_string(resultOf(e)).c_str(), e.what());
			pendingScreenshots.clear();
		}
	}
	frame.cmdCopy.end();
	frame.cmdDrawDepth.end();
	frame.cmdDrawScene.end();
	frame.cmdDraw.end();
	const std::array<vk::CommandBuffer, 4> buffers = {frame.cmdCopy, frame.cmdDrawDepth, frame.cmdDrawScene,
	                                                  frame.cmdDraw};
	const vk::PipelineStageFlags waitStage = vk::PipelineStageFlagBits::eColorAttachmentOutput;
	try
	{
		dev.resetFences(frame.previousSubmission);
		graphicsQueue.submit(vk::SubmitInfo(frame.imageAcquireSemaphore, waitStage, buffers,
		                                    frame.renderFinishedSemaphore),
		                     frame.previousSubmission);
	}
	catch (const vk::SystemError &e)
	{
		handleUnrecoverableError(resultOf(e));
	}
	frame.submitted = true;
	if (screenshot)
		deliverScreenshots(*screenshot, frame.previousSubmission);
	vk::Result presented = vk::Result::eSuccess;
	try
	{
		presented = presentQueue.presentKHR(vk::PresentInfoKHR(frame.renderFinishedSemaphore, swapchain,
		                                                       currentSwapchainIndex));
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
		handleUnrecoverableError(resultOf(e));
	}
	++frameNum;
	try
	{
		buffering_mechanism::swap(dev);
	}
	catch (const vk::SystemError &e)
	{
		handleUnrecoverableError(resultOf(e));
	}
	int w = 0, h = 0;
	backend_impl->getDrawableSize(&w, &h);
	const bool resized = static_cast<uint32_t>(w) != swapchainSize.width ||
	                     static_cast<uint32_t>(h) != swapchainSize.height;
	if (presented != vk::Result::eSuccess || resized || pendingSwapIntervalChange)
	{
		recreateSwapchain(resized || presented == vk::Result::eSuccess ? vk::Result::eSuboptimalKHR : presented);
		return;
	}
	if (acquireNextSwapchainImage() && swapchain && !startedRenderPass)
		startRenderPass();
}

vk::RenderPass VkRoot::createRenderPassWithRecord(RenderPassDetails &details, const vk::RenderPassCreateInfo &info)
{
	details.rp_compat_info = std::make_shared<VkhRenderPassCompat>(info);
	details.rp = dev.createRenderPass(info);
	return details.rp;
}

VkRoot::ScreenshotCopy VkRoot::recordScreenshotCopy(vk::CommandBuffer cmd)
{
	ScreenshotCopy copy;
	copy.size = swapchainSize;
	copy.format = surfaceFormat.format;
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
	const vk::ImageMemoryBarrier toTransfer(vk::AccessFlagBits::eColorAttachmentWrite, vk::AccessFlagBits::eTransferRead,
	                                        vk::ImageLayout::ePresentSrcKHR, vk::ImageLayout::eTransferSrcOptimal,
	                                        VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED, image, colour);
	cmd.pipelineBarrier(vk::PipelineStageFlagBits::eColorAttachmentOutput, vk::PipelineStageFlagBits::eTransfer, {},
	                    {}, {}, toTransfer);
	cmd.copyImageToBuffer(image, vk::ImageLayout::eTransferSrcOptimal, copy.buffer,
	                      vk::BufferImageCopy(0, 0, 0, {vk::ImageAspectFlagBits::eColor, 0, 0, 1}, {0, 0, 0},
	                                          {swapchainSize.width, swapchainSize.height, 1}));
	const vk::ImageMemoryBarrier toPresent(vk::AccessFlagBits::eTransferRead, {}, vk::ImageLayout::eTransferSrcOptimal,
	                                       vk::ImageLayout::ePresentSrcKHR, VK_QUEUE_FAMILY_IGNORED,
	                                       VK_QUEUE_FAMILY_IGNORED, image, colour);
	const vk::BufferMemoryBarrier toHost(vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eHostRead,
	                                     VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED, copy.buffer, 0, bytes);
	cmd.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer,
	                    vk::PipelineStageFlagBits::eBottomOfPipe | vk::PipelineStageFlagBits::eHost, {}, {}, toHost,
	                    toPresent);
	return copy;
}

void VkRoot::deliverScreenshots(const ScreenshotCopy &copy, vk::Fence submitted)
{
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
		vkCheckVma(vmaInvalidateAllocation(allocator, copy.allocation, 0, VK_WHOLE_SIZE), "vmaInvalidateAllocation");
		image = std::make_unique<iV_Image>();
		if (image->allocate(copy.size.width, copy.size.height, 3, false))
		{
			const bool bgr = copy.format == vk::Format::eB8G8R8A8Unorm || copy.format == vk::Format::eB8G8R8A8Srgb;
			const auto *source = static_cast<const uint8_t *>(mapped);
			uint8_t *target = image->bmp_w();
			for (uint32_t y = 0; y < copy.size.height; ++y)
			{
				// Rows from the bottom, as the OpenGL backend reads them.
				const uint8_t *row = source + size_t(copy.size.height - 1 - y) * copy.size.width * 4;
				uint8_t *out = target + size_t(y) * copy.size.width * 3;
				for (uint32_t x = 0; x < copy.size.width; ++x, row += 4, out += 3)
				{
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
	vmaDestroyBuffer(allocator, copy.buffer, copy.allocation);
	for (size_t i = 0; i < callbacks.size(); ++i)
	{
		// Every caller gets its own image; the last one takes the read one itself.
		std::unique_ptr<iV_Image> own;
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

void VkRoot::beginSceneRenderPass()
{
	if (!swapchain || renderPasses[SCENE_RENDER_PASS_ID].fbo.empty())
		return;
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	const std::array<vk::ClearValue, 2> clear = {vk::ClearColorValue(std::array<float, 4>{0.f, 0.f, 0.f, 0.f}),
	                                             vk::ClearDepthStencilValue(1.f, 0)};
	frame.cmdDrawScene.beginRenderPass({renderPasses[SCENE_RENDER_PASS_ID].rp, renderPasses[SCENE_RENDER_PASS_ID].fbo[0],
	                                    vk::Rect2D({0, 0}, swapchainSize), clear},
	                                   vk::SubpassContents::eInline);
	setViewport(frame.cmdDrawScene, swapchainSize.width, swapchainSize.height);
	currentRenderPassId = SCENE_RENDER_PASS_ID;
	pCurrentDrawCmd = frame.cmdDrawScene;
	currentPSO = nullptr;
}

void VkRoot::endSceneRenderPass()
{
	if (currentRenderPassId != SCENE_RENDER_PASS_ID)
		return;
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	frame.cmdDrawScene.endRenderPass();
	currentRenderPassId = DEFAULT_RENDER_PASS_ID;
	pCurrentDrawCmd = frame.cmdDraw;
	currentPSO = nullptr;
}

abstract_texture *VkRoot::getSceneTexture()
{
	return sceneImage.get();
}

bool VkRoot::setDepthPassProperties(size_t numDepthPasses, size_t resolution)
{
	numDepthPasses = std::min<size_t>(numDepthPasses, 6);
	if (numDepthPasses == numDepthPassesSetting && resolution == depthBufferResolution && depthMapImage)
		return true;
	numDepthPassesSetting = numDepthPasses;
	depthBufferResolution = static_cast<uint32_t>(std::clamp<size_t>(
	    resolution, 1, physDeviceProperties.limits.maxImageDimension2D ? physDeviceProperties.limits.maxImageDimension2D
	                                                                   : 4096));
	if (!dev)
		return true;
	try
	{
		createDepthPasses(depthBufferFormat);
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_ERROR, "Failed to make the depth passes: %s", e.what());
		return false;
	}
	return true;
}

void VkRoot::beginDepthPass(size_t idx)
{
	if (!startedRenderPass || idx >= renderPasses[DEPTH_RENDER_PASS_ID].fbo.size())
		return;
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

size_t VkRoot::getDepthPassDimensions(size_t)
{
	return depthBufferResolution;
}

void VkRoot::endCurrentDepthPass()
{
	if (currentRenderPassId != DEPTH_RENDER_PASS_ID)
		return;
	buffering_mechanism::get_current_resources().cmdDrawDepth.endRenderPass();
	currentRenderPassId = DEFAULT_RENDER_PASS_ID;
	pCurrentDrawCmd = buffering_mechanism::get_current_resources().cmdDraw;
	currentPSO = nullptr;
}

abstract_texture *VkRoot::getDepthTexture()
{
	return depthMapImage ? static_cast<abstract_texture *>(depthMapImage.get()) : defaultDepthMap.get();
}

void VkRoot::handleWindowSizeChange(uint32_t, uint32_t, uint32_t, uint32_t)
{
	// The frame end compares the drawable size with the swapchain and rebuilds it.
}

std::pair<uint32_t, uint32_t> VkRoot::getDrawableDimensions()
{
	return {swapchainSize.width, swapchainSize.height};
}

bool VkRoot::shouldDraw()
{
	if (!backend_impl)
		return false;
	int w = 0, h = 0;
	backend_impl->getDrawableSize(&w, &h);
	return w >= 2 && h >= 2;
}

bool VkRoot::setSwapInterval(swap_interval_mode mode, const std::function<void()> &onSuccess)
{
	swapMode = mode;
	pendingSwapIntervalChange = PendingSwapInterval{mode, onSuccess};
	return true;
}
} // namespace gfx_api
