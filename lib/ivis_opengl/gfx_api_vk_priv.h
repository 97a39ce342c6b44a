// The Vulkan renderer context and its resources (private to the backend's files). Sections:
//   gfx_api_vk_init.cpp       instance, layers, debug messengers, device choice, logical device, allocator, formats
//   gfx_api_vk_frame.cpp      surface, swapchain, render passes, framebuffers, frame sequence, per-frame resources
//   gfx_api_vk_resources.cpp  block buffer allocator, buffers, textures, texture arrays, depth and rendered images
//   gfx_api_vk_pipeline.cpp   shader modules, the program table, pipelines
//   gfx_api_vk_draw.cpp       binding and drawing, limits and renderer information
//   gfx_api_vk_vma.cpp        the memory allocator's implementation unit
// Every Vulkan call goes through Vulkan-Hpp's default dynamic dispatcher, filled from the platform's loader.
#pragma once

#define VULKAN_HPP_DISPATCH_LOADER_DYNAMIC 1
#include <vulkan/vulkan.hpp>

#include <vk_mem_alloc.h>

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/gfx_api_vk.h"
#include "lib/ivis_opengl/gfx_api_vk_info.h"
#include "lib/ivis_opengl/gfx_api_vk_rpcompat.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gfx_api
{
class VkRoot;
struct VkPSO;

// One setting for a layer, and the instance-creation structure that hands a list of them to the layers
// (VK_EXT_layer_settings). Headers older than the extension lack both: they are then laid out here as the
// extension defines them.
#ifdef VK_EXT_layer_settings
using LayerSettingEXT = vk::LayerSettingEXT;
using LayerSettingsCreateInfoEXT = vk::LayerSettingsCreateInfoEXT;
#else
struct LayerSettingEXT
{
	const char *pLayerName = nullptr;
	const char *pSettingName = nullptr;
	uint32_t type = 0; // VK_LAYER_SETTING_TYPE_BOOL32_EXT
	uint32_t valueCount = 0;
	const void *pValues = nullptr;
};
struct LayerSettingsCreateInfoEXT
{
	VkStructureType sType = static_cast<VkStructureType>(1000496000); // VK_STRUCTURE_TYPE_LAYER_SETTINGS_CREATE_INFO_EXT
	const void *pNext = nullptr;
	uint32_t settingCount = 0;
	const LayerSettingEXT *pSettings = nullptr;
};
#endif
// "major.minor.patch" of a packed Vulkan version (the top bits are not masked).
std::string vulkanVersionString(uint32_t version);
// Logs the error, offers the user the way out and ends the process: the device cannot be used any more.
[[noreturn]] void handleUnrecoverableError(vk::Result result);
// The largest sample count every framebuffer attachment kind supports: the highest bit of the numerically
// smallest of the colour, depth and stencil sample-count masks.
vk::SampleCountFlagBits getMaxUsableSampleCount(const vk::PhysicalDeviceProperties &properties);
// The scene pass's sample count for an anti-aliasing setting: 1 below 2, else the largest power of two up to the
// setting, lowered to what the device supports.
vk::SampleCountFlagBits sceneSampleCount(int32_t antialiasing, const vk::PhysicalDeviceProperties &properties);
// The result a Vulkan-Hpp or allocator exception stands for.
inline vk::Result resultOf(const vk::SystemError &e)
{
	return vk::Result(e.code().value());
}
// Depth-stencil formats of the default pass, in order of preference.
extern const std::vector<vk::Format> depthFormatCandidates;
// The first candidate whose features for that tiling hold all of them; throws std::runtime_error otherwise.
vk::Format findSupportedFormat(vk::PhysicalDevice device, const std::vector<vk::Format> &candidates,
                               vk::ImageTiling tiling, vk::FormatFeatureFlags features);
// The depth-map format and the scene's colour format; both throw std::runtime_error when none fits.
vk::Format findDepthBufferFormat(vk::PhysicalDevice device);
vk::Format findSceneColorFormat(vk::PhysicalDevice device);
// The index of the largest device-local memory heap; none when no memory type is device-local.
std::optional<uint32_t> largestDeviceLocalMemoryHeap(const vk::PhysicalDeviceMemoryProperties &memory);
// The shadow-map size for a device: 4096 on GPUs with much memory of their own, else 2048.
uint32_t getVKSuggestedDefaultDepthBufferResolution(const vk::PhysicalDeviceProperties &properties,
                                                    const vk::PhysicalDeviceMemoryProperties &memory);
// Throws the vk::SystemError of a failed allocator call.
void vkCheckVma(VkResult result, const char *what);

// ---- Block buffer allocator: short-lived pieces of large buffers, handed out in order within a frame. Once the GPU
// has finished the frame, clean() rewinds it, keeping one block of a learned size: a frame that needed several
// blocks is followed by one as large as all of them, and a block that stays mostly unused shrinks over time.
class BlockBufferAllocator
{
public:
	struct Block
	{
		vk::Buffer buffer;
		VmaAllocation allocation = nullptr;
		uint32_t size = 0;
		void *pMappedMemory = nullptr;
	};
	struct AllocationResult
	{
		vk::Buffer buffer;
		uint32_t offset = 0;
		Block *block = nullptr; // valid until the next alloc that makes a block, or the next clean
	};
	BlockBufferAllocator(VmaAllocator allocator, uint32_t minimumBlockSize, vk::BufferUsageFlags usage,
	                     VmaMemoryUsage memoryUsage, bool autoMap);
	~BlockBufferAllocator();
	BlockBufferAllocator(const BlockBufferAllocator &) = delete;
	BlockBufferAllocator &operator=(const BlockBufferAllocator &) = delete;
	// Throws the vk::SystemError of a failed block creation ("vmaCreateBuffer").
	AllocationResult alloc(uint32_t amount, uint32_t alignment);
	// Copies the bytes into a piece, mapping its block for the copy when it is not kept mapped.
	bool write(const AllocationResult &piece, const void *data, size_t size);
	// Automapped blocks: written memory made visible to the device (non-coherent memory needs it), then unmapped
	// for the submission; clean() maps them again.
	void flushAutomappedMemory();
	void unmapAutomappedMemory();
	// Only once the GPU has finished with every piece handed out since the last clean.
	void clean();

	size_t blockCount() const { return blocks.size(); }
	uint32_t blockSize(size_t index) const { return blocks[index].size; }
	uint32_t preferredSize() const { return preferredBlockSize; }

private:
	void allocateNewBlock(uint32_t amount);
	void destroyBlock(Block &block);

	VmaAllocator allocator;
	uint32_t minimumBlockSize;
	vk::BufferUsageFlags bufferUsage;
	VmaAllocationCreateInfo allocInfo{};
	std::vector<Block> blocks;
	uint64_t totalCapacity = 0;
	uint32_t writePos = 0;
	uint32_t preferredBlockSize = 0;
	bool autoMap;
};

// ---- Per-frame resources (two frames in flight) and per-swapchain-image resources.
struct perFrameResources_t
{
	// Descriptor pools of one descriptor type that grow by whole pools and are reset once per frame.
	struct DescriptorPoolInfo
	{
		vk::DescriptorPool pool;
		vk::DescriptorPoolSize size;
		uint64_t maxSets = 0;
		uint64_t descriptorsAllocated = 0;
		uint64_t setsAllocated = 0;
	};
	struct DescriptorPoolsContainer
	{
		std::vector<DescriptorPoolInfo> poolInfos;
		size_t currentPool = 0;
		void reset(vk::Device dev, const vk::DispatchLoaderDynamic &vkDynLoader);
	};
	static constexpr uint32_t descriptorPoolSize = 10000;

	vk::Device dev;
	VmaAllocator allocator;
	DescriptorPoolsContainer imageSamplerDescriptorPools;
	DescriptorPoolsContainer uniformDynamicDescriptorPools;
	vk::CommandPool commandPool;
	vk::Fence previousSubmission;
	vk::Semaphore imageAcquireSemaphore;
	// Objects the GPU may still use, destroyed when this frame's resources come round again (clean()).
	std::vector<vk::Buffer> buffer_to_delete;
	std::vector<vk::Image> image_to_delete;
	// Owning handles: releasing one destroys its view (through the device and dispatch table it was made with).
	std::vector<vk::UniqueImageView> image_view_to_delete;
	std::vector<VmaAllocation> vmamemory_to_free;
	std::vector<std::unique_ptr<VkPSO>> pso_to_delete;
	std::vector<vk::Framebuffer> framebuffer_to_delete;
	BlockBufferAllocator stagingBufferAllocator;
	BlockBufferAllocator streamedVertexBufferAllocator;
	BlockBufferAllocator uniformBufferAllocator;
	// Uniform descriptor sets written in this frame, per pipeline and set number: a draw that writes its block
	// into the same buffer changes only the dynamic offset.
	struct UniformSet
	{
		vk::Buffer buffer;
		uint32_t range = 0;
		vk::DescriptorSet set;
	};
	std::unordered_map<const VkPSO *, std::vector<std::optional<UniformSet>>> perPSO_dynamicUniformBufferDescriptorSets;
	vk::CommandBuffer cmdCopy, cmdDrawDepth, cmdDrawScene, cmdDraw;
	// The device-level dispatch every call of this object goes through.
	const vk::DispatchLoaderDynamic *pVkDynLoader;

	perFrameResources_t(vk::Device dev, VmaAllocator allocator, uint32_t graphicsQueueFamily,
	                    const vk::DispatchLoaderDynamic *pVkDynLoader);
	~perFrameResources_t();
	perFrameResources_t(const perFrameResources_t &) = delete;
	perFrameResources_t &operator=(const perFrameResources_t &) = delete;
	DescriptorPoolInfo createNewDescriptorPool(vk::DescriptorType type, uint32_t maxSets, uint32_t descriptorCount);
	// The pool to allocate from, with the request counted against it; a new pool when every pool is full.
	vk::DescriptorPool getDescriptorPool(uint32_t requiredSets, vk::DescriptorType type, uint32_t requiredDescriptors);
	// Deferred destructions, caches and the allocators' rewind: the GPU has finished the frame.
	void clean();
};

struct perSwapchainImageResources_t
{
	vk::Device dev;
	// Signalled by the submission that draws into the image, waited on by its presentation.
	vk::Semaphore renderFinishedSemaphore;
	const vk::DispatchLoaderDynamic *pVkDynLoader;
	perSwapchainImageResources_t(vk::Device dev, const vk::DispatchLoaderDynamic *pVkDynLoader);
	~perSwapchainImageResources_t();
	perSwapchainImageResources_t(const perSwapchainImageResources_t &) = delete;
	perSwapchainImageResources_t &operator=(const perSwapchainImageResources_t &) = delete;
};

// The frames in flight live from start-up to shutdown, so that uploads and deferred destructions keep flowing
// while the window has no swapchain; the per-image resources follow the swapchain.
struct buffering_mechanism
{
	static std::vector<std::unique_ptr<perFrameResources_t>> perFrameResources;
	static std::vector<std::unique_ptr<perSwapchainImageResources_t>> perSwapchainImageResources;
	static size_t currentFrame;
	static perFrameResources_t &get_current_resources();
	static perSwapchainImageResources_t *get_swapchain_resources(uint32_t swapchainIndex);
	static void init(vk::Device dev, VmaAllocator allocator, size_t frames, uint32_t graphicsQueueFamily,
	                 const vk::DispatchLoaderDynamic &vkDynLoader);
	static void initSwapchainImages(vk::Device dev, size_t images, const vk::DispatchLoaderDynamic &vkDynLoader);
	static void destroySwapchainImages();
	static void destroy();
	static void swap(vk::Device dev, const vk::DispatchLoaderDynamic &vkDynLoader);
	static bool isInitialized() { return !perFrameResources.empty(); }
};

// Makes an attachment image that is not a texture (multisampled colour, depth-stencil) with plain device memory:
// lazily allocated memory for transient attachments where the device has it. Each out-reference is written as soon
// as its object exists, for the caller to destroy (also after a throw).
void createGPUImageAndViewInternal(const vk::PhysicalDeviceMemoryProperties &memprops, vk::Device dev, uint32_t width,
                                   uint32_t height, vk::SampleCountFlagBits samples, vk::Format format,
                                   vk::ImageUsageFlags usage, const vk::ImageAspectFlags &aspect, vk::Image &image,
                                   vk::DeviceMemory &memory, vk::ImageView &view, const char *debugName);

// ---- Textures and images. Each keeps its image in SHADER_READ_ONLY_OPTIMAL between uploads.
struct VkImageBase
{
	VkRoot *root = nullptr;
	vk::Image object;
	// Bound to the device and the root's dispatch table: releasing a handle that holds a view destroys it.
	vk::UniqueHandle<vk::ImageView, vk::DispatchLoaderDynamic> view;
	VmaAllocation allocation = nullptr;
	vk::Format format = vk::Format::eUndefined;
	uint32_t width = 0, height = 0, mipLevels = 1, layers = 1;
	vk::SampleCountFlagBits samples = vk::SampleCountFlagBits::e1;
	std::string debugName;
	bool layoutInitialised = false; // every subresource has left the undefined layout

	virtual ~VkImageBase() { release(); }
	// In the undefined layout: uploads, render passes or clears define it (layoutInitialised).
	void createImage(vk::ImageUsageFlags usage, vk::ImageViewType viewType, vk::ImageAspectFlags aspect);
	// Hands the image to the current frame's deletion list (or destroys it at once without frames).
	void release();
	// At once, on an idle device; the object stays as an empty shell that no longer refers to the context.
	void destroyNow();
	// Staging copy of one level of one layer. A batch upload (texture arrays) moves the whole image to the
	// transfer layout once and leaves it there until flushBatch.
	bool uploadRegion(size_t mipLevel, size_t layer, size_t offsetX, size_t offsetY, const iV_BaseImage &image,
	                  pixel_format expectedFormat, bool batch);
	bool uploadsPending = false; // a batch upload has left the image in the transfer layout
	void flushBatch();
};

struct VkTexture final : public texture, VkImageBase
{
	pixel_format internalFormat = pixel_format::invalid;

	void bind() override {}
	bool isArray() const override { return false; }
	void flush() override {}
	size_t backend_internal_value() const override { return 1; }
	bool upload(const size_t &mip_level, const iV_BaseImage &image) override;
	bool upload_sub(const size_t &mip_level, const size_t &offset_x, const size_t &offset_y,
	                const iV_Image &image) override;
	unsigned id() override { return 0; }
	std::pair<size_t, size_t> get_dimensions() const override { return {width, height}; }
};

struct VkTextureArray final : public texture_array, VkImageBase
{
	pixel_format internalFormat = pixel_format::invalid;

	void bind() override {}
	bool isArray() const override { return true; }
	void flush() override { flushBatch(); }
	size_t backend_internal_value() const override { return 2; }
	bool upload_layer(const size_t &layer, const size_t &mip_level, const iV_BaseImage &image) override;
	unsigned id() override { return 0; }
};

struct VkDepthMapImage final : public abstract_texture, VkImageBase
{

	void bind() override {}
	bool isArray() const override { return layers >= 2; }
	void flush() override {}
	size_t backend_internal_value() const override { return 3; }
};

struct VkRenderedImage final : public abstract_texture, VkImageBase
{

	void bind() override {}
	bool isArray() const override { return false; }
	void flush() override {}
	size_t backend_internal_value() const override { return 4; }
};

// ---- Buffers: device-local, filled through the frame's staging memory.
struct VkBuf final : public buffer
{
	VkRoot *root;
	vk::Buffer object;
	VmaAllocation allocation = nullptr;
	size_t buffer_size = 0;
	uint64_t lastUploaded_FrameNum = 0;
	std::string debugName;

	VkBuf(VkRoot *root, usage u, context::buffer_storage_hint hint, std::string name);
	~VkBuf() override;
	void upload(const size_t &size, const void *data) override;
	void update(const size_t &start, const size_t &size, const void *data, update_flag flag) override;
	size_t current_buffer_size() override { return buffer_size; }
	void bind() override {}
	void allocateBufferObject(size_t size);
};

// ---- Pipelines: one graphics pipeline with what it owns, for one render pass and sample count.
struct VkPSO
{
	vk::Pipeline pipeline;
	std::vector<vk::DescriptorSetLayout> uniformSetLayouts; // set i: uniform block i
	uint32_t textureSetIndex = 0;                           // the number of uniform blocks
	vk::DescriptorSetLayout textureSetLayout;               // the last set, possibly without bindings
	vk::PipelineLayout layout;
	vk::ShaderModule vertexShader, fragmentShader;
	vk::Device dev;
	const vk::DispatchLoaderDynamic *pVkDynLoader = nullptr; // every call on the objects above goes through it
	std::vector<vk::Sampler> samplers; // one immutable sampler per texture input, in order
	// The description of the render pass it was built for: it stays usable with any compatible pass.
	std::shared_ptr<VkhRenderPassCompat> renderpass_compat;
	// Built with the shadow or point-light specialisation constants: a change of them rebuilds this pipeline.
	bool usesShadowConstants = false;
	bool usesPointLightConstant = false;
	const VkRoot *root = nullptr;
	std::vector<texture_input> textures;
	size_t uniformBlockCount = 0;
	bool hasTextureSet = false; // the texture set has bindings
	bool broken = false;
	// Why a broken build failed: the Vulkan result, or initialization failed for a shader it could not have.
	vk::Result failure = vk::Result::eSuccess;
	~VkPSO();
	// SPIR-V words of a file under the data directory; empty (after a log line) when missing, empty or not whole
	// words.
	static std::vector<uint32_t> readShaderBuf(const std::string &name);
	// A module on dev; null, after the assertion, when the file gives no words, and refused as well when it reads a
	// descriptor the pipeline layout of the description lacks. Creation failures throw.
	vk::ShaderModule get_module(const std::string &name, const pipeline_create_info &info,
	                            const vk::DispatchLoaderDynamic &vkDynLoader) const;
	// Sampler settings of one texture input.
	vk::SamplerCreateInfo to_vk(const sampler_type &type, const pixel_format_target &target,
	                            border_color border) const;
};

// What build_pipeline hands out: the description, built per render pass on first bind.
struct VkPSOId final : public pipeline_state_object
{
	size_t psoID = 0; // the entry in createdPipelines
};

struct RenderPassDetails
{
	vk::RenderPass rp;
	std::shared_ptr<VkhRenderPassCompat> rp_compat_info;
	std::vector<vk::Framebuffer> fbo;
	vk::SampleCountFlagBits samples = vk::SampleCountFlagBits::e1;
	size_t id = 0;
};

struct QueueFamilyIndices
{
	std::optional<uint32_t> graphicsFamily;
	std::optional<uint32_t> presentFamily;
	bool isComplete() const { return graphicsFamily.has_value() && presentFamily.has_value(); }
};
// The first families, in index order, that draw and that present to the surface.
QueueFamilyIndices findQueueFamilies(vk::PhysicalDevice device, vk::SurfaceKHR surface);
// What a surface offers a device for its swapchains, each list in the driver's order.
struct SwapChainSupportDetails
{
	vk::SurfaceCapabilitiesKHR capabilities;
	std::vector<vk::SurfaceFormatKHR> formats;
	std::vector<vk::PresentModeKHR> presentModes;
};
// Throws when any of the three queries fails.
SwapChainSupportDetails querySwapChainSupport(vk::PhysicalDevice device, vk::SurfaceKHR surface);

// Which shader files a shader mode's Vulkan program is built from.
struct VkShaderProgramInfo
{
	const char *vertexSpv = nullptr; // paths in the data directory
	const char *fragmentSpv = nullptr;
	// Which of the fragment stage's specialisation constants 0 to 4 the program takes.
	bool useMipLodBiasConstant = false;
	bool useShadowModeConstant = false;
	bool useShadowFilterSizeConstant = false;
	bool useShadowCascadesCountConstant = false;
	bool usePointLightsConstant = false;
};
// The program of a mode; both paths null for a mode without one.
VkShaderProgramInfo vkShaderProgramFor(SHADER_MODE mode);

class VkRoot final : public context
{
public:
	explicit VkRoot(bool debugLayer);
	~VkRoot() override;

	texture *create_texture(const size_t &mipmap_count, const size_t &width, const size_t &height,
	                        const pixel_format &internal_format, const std::string &filename) override;
	texture_array *create_texture_array(const size_t &mipmap_count, const size_t &layer_count, const size_t &width,
	                                    const size_t &height, const pixel_format &internal_format,
	                                    const std::string &filename) override;
	buffer *create_buffer_object(const buffer::usage &usage, const buffer_storage_hint &hint,
	                             const std::string &debugName) override;
	pipeline_state_object *build_pipeline(pipeline_state_object *existing, const pipeline_create_info &info) override;
	void bind_pipeline(pipeline_state_object *pso, bool notextures) override;
	void bind_index_buffer(buffer &buf, const index_type &type) override;
	void unbind_index_buffer(buffer &buf) override;
	void bind_vertex_buffers(const size_t &first,
	                         const std::vector<std::tuple<buffer *, size_t>> &buffers_and_offsets) override;
	void unbind_vertex_buffers(const size_t &first,
	                           const std::vector<std::tuple<buffer *, size_t>> &buffers_and_offsets) override;
	void disable_all_vertex_buffers() override;
	void bind_streamed_vertex_buffers(const void *data, const size_t size) override;
	void bind_textures(const std::vector<texture_input> &texture_descriptions,
	                   const std::vector<abstract_texture *> &textures) override;
	void set_constants(const void *data, const size_t &size) override;
	void set_uniforms(const size_t &first, const std::vector<std::tuple<const void *, size_t>> &blocks) override;
	// One uniform block into the frame's uniform memory, bound at its set with a dynamic offset.
	void set_uniforms_set(const size_t &set, const void *data, size_t size);
	void draw(const size_t &offset, const size_t &count, const primitive_type &primitive) override;
	void draw_elements(const size_t &offset, const size_t &count, const primitive_type &primitive,
	                   const index_type &index) override;
	void set_polygon_offset(const float &offset, const float &slope) override;
	void set_depth_range(const float &min, const float &max) override;
	int32_t get_context_value(const context_value property) override;
	uint32_t get_estimated_vram_mb(bool dedicatedOnly) override;
	size_t numDepthPasses() override { return numDepthPassesSetting; }
	bool setDepthPassProperties(size_t numDepthPasses, size_t depthBufferResolution) override;
	void beginDepthPass(size_t idx) override;
	size_t getDepthPassDimensions(size_t idx) override;
	void endCurrentDepthPass() override;
	abstract_texture *getDepthTexture() override;
	void beginSceneRenderPass() override;
	void endSceneRenderPass() override;
	abstract_texture *getSceneTexture() override;
	void beginRenderPass() override;
	void endRenderPass() override;
	void debugStringMarker(const char *) override {}
	void debugSceneBegin(const char *) override {}
	void debugSceneEnd(const char *) override {}
	bool debugPerfAvailable() override { return false; }
	bool debugPerfStart(size_t) override { return false; }
	void debugPerfStop() override {}
	void debugPerfBegin(PERF_POINT, const char *) override {}
	void debugPerfEnd(PERF_POINT) override {}
	uint64_t debugGetPerfValue(PERF_POINT) override { return 0; }
	std::map<std::string, std::string> getBackendGameInfo() override;
	const std::string &getFormattedRendererInfoString() const override { return formattedRendererInfoString; }
	bool getScreenshot(std::function<void(std::unique_ptr<iV_Image>)> callback) override;
	void handleWindowSizeChange(uint32_t oldWidth, uint32_t oldHeight, uint32_t newWidth,
	                            uint32_t newHeight) override;
	std::pair<uint32_t, uint32_t> getDrawableDimensions() override;
	bool clipSpaceYInverted() override { return true; }
	bool shouldDraw() override;
	void shutdown() override;
	const uint64_t &current_FrameNum() const override { return frameNum; }
	bool setSwapInterval(swap_interval_mode mode, const std::function<void()> &onSuccess) override;
	swap_interval_mode getSwapInterval() const override;
	bool textureFormatIsSupported(pixel_format_target target, pixel_format format,
	                              pixel_format_usage::flags usage) override;
	bool supportsMipLodBias() const override { return mipLodBiasSupport != 0; }
	bool supports2DTextureArrays() const override { return true; }
	bool supportsIntVertexAttributes() const override { return true; }
	size_t maxFramesInFlight() const override { return MAX_FRAMES_IN_FLIGHT; }
	lighting_constants getShadowConstants() override { return shadowConstants; }
	bool setShadowConstants(lighting_constants values) override;
	bool supportsInstancedRendering() override { return true; }
	void draw_instanced(const size_t &offset, const size_t &count, const primitive_type &primitive,
	                    size_t instance_count) override;
	void draw_elements_instanced(const size_t &offset, const size_t &count, const primitive_type &primitive,
	                             const index_type &index, size_t instance_count) override;
	bool debugRecompileAllPipelines() override;
	bool _initialize(const backend_Impl_Factory &impl, int32_t antialiasing, swap_interval_mode mode,
	                 std::optional<float> mipLodBias, uint32_t depthMapResolution) override;

	// ---- Shared with the resource files.
	static constexpr size_t MAX_FRAMES_IN_FLIGHT = 2;
	static constexpr size_t DEFAULT_RENDER_PASS_ID = 0;
	static constexpr size_t DEPTH_RENDER_PASS_ID = 1;
	static constexpr size_t SCENE_RENDER_PASS_ID = 2;
	static constexpr size_t renderPassCount = 3;

	std::unique_ptr<backend_Vulkan_Impl> backend_impl;
	VkhInfo debugInfo;
	swap_interval_mode swapMode = swap_interval_mode::sync_on;
	std::optional<float> mipLodBias;
	lighting_constants shadowConstants;
	std::vector<VkExtensionProperties> supportedInstanceExtensionProperties;
	std::vector<const char *> instanceExtensions;
	// The dispatch table every Vulkan call of the backend goes through (the wrapper's default one).
	vk::DispatchLoaderDynamic &vkDynLoader = VULKAN_HPP_DEFAULT_DISPATCHER;
	vk::ApplicationInfo appInfo;
	vk::InstanceCreateInfo instanceCreateInfo;
	VkDebugUtilsMessengerCreateInfoEXT debugUtilsMessengerCreateInfo{};
	// The layer settings chained into instanceCreateInfo; kept as long as the description that points at them.
	std::vector<LayerSettingEXT> layerSettingsInUse;
	LayerSettingsCreateInfoEXT layerSettingsCreateInfo{};
	vk::Instance inst;
	std::vector<const char *> layers;
	vk::PhysicalDevice physicalDevice;
	vk::PhysicalDeviceProperties physDeviceProperties;
	vk::PhysicalDeviceFeatures physDeviceFeatures;
	vk::PhysicalDeviceMemoryProperties physDeviceMemoryProperties;
	bool hasPortabilitySubset = false;
	uint32_t mipLodBiasSupport = 0;
	QueueFamilyIndices queueFamilyIndices;
	std::vector<const char *> enabledDeviceExtensions;
	vk::Device dev;
	vk::SurfaceKHR surface;
	vk::Queue graphicsQueue;
	vk::Queue presentQueue;
	VmaAllocator allocator = nullptr;
	vk::PresentModeKHR presentMode = vk::PresentModeKHR::eFifo;
	vk::Extent2D swapchainSize;
	vk::SurfaceFormatKHR surfaceFormat;
	vk::SwapchainKHR swapchain;
	vk::ImageUsageFlags swapchainUsage;
	uint32_t currentSwapchainIndex = 0;
	std::vector<vk::Image> swapchainImages;
	std::vector<vk::ImageView> swapchainImageView;
	vk::SampleCountFlagBits msaaSamples = vk::SampleCountFlagBits::e1;
	const vk::SampleCountFlagBits defaultRenderPassSamples = vk::SampleCountFlagBits::e1;
	// A colour attachment of the swapchain's size that no framebuffer uses: the default pass draws into the
	// swapchain image itself.
	vk::Image colorImage;
	vk::DeviceMemory colorImageMemory;
	vk::ImageView colorImageView;
	vk::Image depthStencilImage;
	vk::DeviceMemory depthStencilMemory;
	vk::ImageView depthStencilView;
	std::vector<RenderPassDetails> renderPasses;
	vk::Format depthBufferFormat = vk::Format::eUndefined;
	uint32_t depthBufferResolution = 4096;
	std::unique_ptr<VkDepthMapImage> depthMapImage;
	std::vector<vk::UniqueImageView> depthMapCascadeImageViews;
	std::unique_ptr<VkRenderedImage> sceneImage;
	// Only when the scene pass is multisampled.
	vk::Image sceneMSAAColorImage;
	vk::DeviceMemory sceneMSAAColorImageMemory;
	vk::ImageView sceneMSAAColorImageView;
	vk::Image sceneDepthStencilImage;
	vk::DeviceMemory sceneDepthStencilMemory;
	vk::ImageView sceneDepthStencilView;
	// Textures alive now (the default ones excepted): any left at shutdown are reported.
	std::unordered_set<const VkImageBase *> debugLiveTextures;
	// Texture arrays alive now: counted, never reported.
	std::unordered_set<const VkImageBase *> liveTextureArrays;
	std::unique_ptr<VkTexture> defaultTexture;
	std::unique_ptr<VkTextureArray> defaultArrayTexture;
	std::unique_ptr<VkDepthMapImage> defaultDepthMap;
	PFN_vkCreateDebugUtilsMessengerEXT vkCreateDebugUtilsMessengerEXT_ = nullptr;
	PFN_vkDestroyDebugUtilsMessengerEXT vkDestroyDebugUtilsMessengerEXT_ = nullptr;
	VkDebugUtilsMessengerEXT debugUtilsCallback = VK_NULL_HANDLE;
	PFN_vkCreateDebugReportCallbackEXT vkCreateDebugReportCallbackEXT_ = nullptr;
	PFN_vkDestroyDebugReportCallbackEXT vkDestroyDebugReportCallbackEXT_ = nullptr;
	PFN_vkDebugReportMessageEXT vkDebugReportMessageEXT_ = nullptr;
	VkDebugReportCallbackEXT debugReportCallback = VK_NULL_HANDLE;
	// Pipeline descriptions and their built form per render pass.
	struct CreatedPipeline
	{
		pipeline_create_info createInfo;
		std::array<std::unique_ptr<VkPSO>, renderPassCount> renderPassPSOs;
	};
	std::vector<CreatedPipeline> createdPipelines;
	VkPSO *currentPSO = nullptr;
	size_t currentPipelineIndex = SIZE_MAX;
	bool debugLayer;
	bool debugCallbacks = true;
	bool debugUtils = false;
	bool startedRenderPass = false;
	bool imageAcquired = false; // currentSwapchainIndex holds an image whose acquisition the next submission waits for
	uint32_t lastFrameEndTicks = 0; // when the last frame that was not presented ended, in ms
	size_t recreateSwapchainRecursionLimit = 10;
	std::vector<vk::Result> recreateSwapchainReasons;
	uint64_t frameNum = 0;
	size_t numDepthPassesSetting = 3;
	std::string formattedRendererInfoString;
	std::vector<uint32_t> texture2DFormatsSupport;
	size_t currentRenderPassId = DEFAULT_RENDER_PASS_ID;
	vk::CommandBuffer pCurrentDrawCmd;
	struct PendingSwapInterval
	{
		swap_interval_mode mode;
		std::function<void()> callback;
	};
	std::optional<PendingSwapInterval> pendingSwapIntervalChange;
	float polygonOffsetFactor = 0.f, polygonOffsetUnits = 0.f; // set_polygon_offset's values, OpenGL's meaning
	// Screenshots asked for during the frame: the presented image is copied back when the frame ends.
	std::vector<std::function<void(std::unique_ptr<iV_Image>)>> pendingScreenshots;
	struct ScreenshotCopy
	{
		vk::Buffer buffer;
		VmaAllocation allocation = nullptr;
		vk::Extent2D size;
		vk::Format format = vk::Format::eUndefined;
	};

	// ---- Start-up (gfx_api_vk_init.cpp).
	bool getSupportedInstanceExtensions(std::vector<VkExtensionProperties> &out, PFN_vkGetInstanceProcAddr gipa);
	bool findSupportedInstanceExtensions(std::vector<const char *> wanted, std::vector<const char *> &out,
	                                     PFN_vkGetInstanceProcAddr gipa);
	bool createVulkanInstance(uint32_t apiVersion, const std::vector<const char *> &extensions,
	                          const std::vector<const char *> &layers, PFN_vkGetInstanceProcAddr gipa);
	// The entries of the static layer settings whose setting the environment does not already give.
	static std::vector<LayerSettingEXT> initLayerSettings();
	bool setupDebugUtilsCallbacks(const std::vector<const char *> &extensions, PFN_vkGetInstanceProcAddr gipa);
	bool setupDebugReportCallbacks(const std::vector<const char *> &extensions, PFN_vkGetInstanceProcAddr gipa);
	bool createSurface();
	vk::PhysicalDevice pickPhysicalDevice();
	bool getQueueFamiliesInfo();
	bool createLogicalDevice();
	bool createAllocator();
	void getQueues();
	bool initPixelFormatsSupport();
	// The pixel_format_usage flags the device allows for a format.
	uint32_t getPixelFormatUsageSupport(pixel_format format) const;
	std::string calculateFormattedRendererInfoString() const;
	void createDefaultTextures();
	// Instance and device both at Vulkan 1.1 or later.
	bool coreVersion11() const
	{
		return appInfo.apiVersion >= VK_API_VERSION_1_1 && physDeviceProperties.apiVersion >= VK_API_VERSION_1_1;
	}

	// ---- Swapchain and frame (gfx_api_vk_frame.cpp).
	// Builds the swapchain and what follows from it, acquires the first image and starts its render pass. False
	// (nothing built) while the window has no area; failures throw vk::SystemError.
	bool createSwapchain(bool allowHandleSurfaceLost);
	void waitForAllIdle();
	void destroySwapchainAndSwapchainSpecificStuff(bool destroySwapchain);
	// A rebuild for a reason (out of date, suboptimal, new size or swap interval); bounded nesting. Throws.
	bool createNewSwapchainAndSwapchainSpecificStuff(vk::Result reason);
	// A new surface on the same device, then a new swapchain. Throws.
	void handleSurfaceLost();
	// The frame end's rebuild: false after a failure a later frame may get past (the size is then 1 x 1).
	bool endRenderPass_RecreateSwapchain(vk::Result reason);
	// 0: an image of the current swapchain is acquired; 1: the swapchain or surface was rebuilt instead.
	int acquireNextSwapchainImage(bool allowHandleSurfaceLost, bool throwOnSuboptimal);
	void createDefaultRenderpass(vk::Format swapchainFormat, vk::Format depthFormat);
	void createSceneRenderpass(vk::Format colorFormat, vk::Format depthFormat);
	// At once: the caller has waited for the device (the scene image excepted, which follows its own rule).
	void destroySceneRenderpass();
	// The framebuffers, or the render pass, of a pass record, at once; nothing when the record does not exist.
	void destroyPassFramebuffers(size_t id);
	void destroyPassRenderPass(size_t id);
	// Moves the two attachment images of a new swapchain into their attachment layouts, once.
	void setupSwapchainImages();
	// An attachment image of the swapchain's size with its memory and a view of the aspect, named. Throws.
	void createAttachmentImage(vk::SampleCountFlagBits samples, vk::Format format, vk::ImageUsageFlags usage,
	                           vk::ImageAspectFlags aspect, const char *name, vk::Image &image,
	                           vk::DeviceMemory &memory, vk::ImageView &view);
	// Destroys the three handles of an attachment image, each when set, and nulls them.
	void destroyAttachmentImage(vk::ImageView &view, vk::DeviceMemory &memory, vk::Image &image);
	void createDepthPasses(vk::Format depthFormat);
	void createDepthPassImagesAndFBOs(vk::Format depthFormat);
	// Clears a depth-pass framebuffer to the far plane, leaving it ready for sampling.
	void clearDepthPass(vk::Framebuffer fbo, uint32_t size);
	// Hands a pipeline the GPU may still use to the frame's deletion list.
	void retirePSO(std::unique_ptr<VkPSO> &pso);
	void startRenderPass();
	// The depth bias of set_polygon_offset, with OpenGL's meaning of its two values.
	void recordDepthBias(vk::CommandBuffer cmd);
	void setViewport(vk::CommandBuffer cmd, uint32_t width, uint32_t height);
	// Records the copy of the frame's swapchain image into a buffer the host can read (after the default pass).
	ScreenshotCopy recordScreenshotCopy(vk::CommandBuffer cmd);
	// Waits for the frame's submission, hands the pixels (RGB, rows from the bottom) to the pending callbacks.
	void deliverScreenshots(const ScreenshotCopy &copy, vk::Fence submitted);

	// ---- Pipelines and drawing (gfx_api_vk_pipeline.cpp, gfx_api_vk_draw.cpp).
	// A pipeline of the description for one render pass (built for its current form); a build that fails is marked
	// broken and logged on the given part.
	std::unique_ptr<VkPSO> buildPSO(const pipeline_create_info &info, size_t renderPassId,
	                                code_part failurePart = LOG_ERROR);
	// After the render passes were made again: pipelines whose pass changed incompatibly are rebuilt on next bind.
	void rebuildPipelinesIfNecessary();
	// Creates a render pass and keeps the record of its description; a failure is logged under the name, if any.
	vk::RenderPass createRenderPassWithRecord(RenderPassDetails &details, const vk::RenderPassCreateInfo &info,
	                                          const char *failureName = nullptr);
	void bindCurrentPipelineForPass();
	bool pipelineAlreadyBound(size_t index) const;
	void setName(vk::ObjectType type, uint64_t handle, const std::string &name);
	// From the frame's pools of that type, which grow when full.
	vk::DescriptorSet allocateDescriptorSet(vk::DescriptorSetLayout layout, vk::DescriptorType type,
	                                        uint32_t descriptors);
	// Staging offset alignment of a texture upload of that format.
	uint32_t stagingAlignment(pixel_format format) const;
};

VkRoot &vkRoot();
// The swapchain's format: the first preferred format in the standard colour space, else the first preferred format
// in any colour space, else the surface's first format.
vk::SurfaceFormatKHR chooseSwapSurfaceFormat(const std::vector<vk::SurfaceFormatKHR> &availableFormats);
// What the swapchain's images are made for: colour attachment, and reading frames back where the surface allows it.
vk::ImageUsageFlags swapchainImageUsage(vk::ImageUsageFlags supportedUsage);
// The surface's present mode for a swap interval; false (FIFO written) when it has none for it.
bool findBestAvailablePresentModeForSwapMode(const std::vector<vk::PresentModeKHR> &modes,
                                             context::swap_interval_mode mode, vk::PresentModeKHR &presentMode);
context::swap_interval_mode from_vk_presentmode(vk::PresentModeKHR mode);
// "adaptive vsync", "immediate", "vsync" or "n/a".
const char *to_string(context::swap_interval_mode mode);
vk::Format get_format(pixel_format format);
// The index type a buffer is bound with; none (after a fatal log line) for a value without one.
vk::IndexType to_vk(index_type type);
} // namespace gfx_api
