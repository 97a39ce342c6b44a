// Vulkan resources: the block buffer allocator behind staging, uniform and streamed vertex memory; device-local
// buffers; textures, texture arrays and the images the renderer draws into. Uploads are recorded into the
// current frame's copy command buffer and never wait for the GPU.
#include "lib/ivis_opengl/gfx_api_vk_priv.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/ivimage.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <cstring>

namespace gfx_api
{
// Only stores settings. No Vulkan buffer exists until the first alloc(), so an allocator that goes
// unused costs no GPU memory.
BlockBufferAllocator::BlockBufferAllocator(VmaAllocator vma, uint32_t minimumBlockSize, vk::BufferUsageFlags usage,
                                           VmaMemoryUsage memoryUsage, bool autoMap)
    : allocator(vma), minimumBlockSize(minimumBlockSize), bufferUsage(usage), autoMap(autoMap)
{
	allocInfo.usage = memoryUsage;
}

// Destroys the blocks at once instead of queueing them, so the GPU must have finished with them by
// now. Each mapping is undone first because destroyBlock() asserts that the block is no longer
// mapped.
BlockBufferAllocator::~BlockBufferAllocator()
{
	for (auto &block : blocks)
	{
		if (autoMap && block.pMappedMemory)
		{
			vmaUnmapMemory(allocator, block.allocation);
			block.pMappedMemory = nullptr;
		}
		destroyBlock(block);
	}
}

void BlockBufferAllocator::destroyBlock(Block &block)
{
	ASSERT(block.pMappedMemory == nullptr, "Likely missing a call to unmapAutomappedMemory");
	vmaDestroyBuffer(allocator, block.buffer, block.allocation);
}

// Bump allocation out of the newest block: writePos is the first free byte there, and single
// pieces are not given back. The result points into blocks, so it must not be used after clean(),
// which may destroy the block or hand the same bytes out again.
BlockBufferAllocator::AllocationResult BlockBufferAllocator::alloc(uint32_t amount, uint32_t alignment)
{
	// An alignment of 0 counts as 1, which keeps the division below from dividing by zero.
	alignment = std::max<uint32_t>(alignment, 1);
	if (!blocks.empty() && amount < blocks.back().size)
	{
		// Rounds up by division, not by a bit mask, because alignments need not be powers of two:
		// with writePos 200 and alignment 192 this gives (200 + 191) / 192 * 192 = 384. The 64-bit
		// arithmetic keeps the sum from wrapping near the end of a very large block.
		const uint64_t rounded = (uint64_t(writePos) + alignment - 1) / alignment * alignment;
		// Strict: a piece that would end exactly at the end of the block goes to a new block.
		if (rounded + amount < blocks.back().size)
		{
			// The cast loses nothing, since the sum has just been found smaller than a 32-bit
			// block size.
			writePos = static_cast<uint32_t>(rounded + amount);
			return {blocks.back().buffer, static_cast<uint32_t>(rounded), &blocks.back()};
		}
	}
	// What is left of the previous block stays unused until clean(). The new piece starts at
	// offset 0, which satisfies any alignment.
	allocateNewBlock(amount);
	ASSERT(amount <= blocks.back().size, "Failed to allocate new block");
	writePos = amount;
	return {blocks.back().buffer, 0, &blocks.back()};
}

// Appends a block and makes it the current one. The preferred size counts only for the first
// block; later ones follow totalCapacity. With a minimum and a preferred size of 1024 and small
// requests, the blocks are 1024, 1024, 2048 and 4096 bytes, as the total runs through 1024, 2048
// and 4096.
void BlockBufferAllocator::allocateNewBlock(uint32_t amount)
{
	// At least as large as everything made since the last clean: a frame that keeps overflowing doubles it.
	const uint32_t size =
	    std::max({amount, minimumBlockSize, blocks.empty() ? preferredBlockSize : 0u,
	              static_cast<uint32_t>(std::min<uint64_t>(totalCapacity, UINT32_MAX))});
	totalCapacity += size;
	const vk::BufferCreateInfo info({}, size, bufferUsage, vk::SharingMode::eExclusive);
	Block block;
	block.size = size;
	VkBuffer buffer = VK_NULL_HANDLE;
	vkCheckVma(vmaCreateBuffer(allocator, reinterpret_cast<const VkBufferCreateInfo *>(&info), &allocInfo, &buffer,
	                           &block.allocation, nullptr),
	           "vmaCreateBuffer");
	block.buffer = buffer;
	if (autoMap && vmaMapMemory(allocator, block.allocation, &block.pMappedMemory) != VK_SUCCESS)
		block.pMappedMemory = nullptr; // its users map it themselves
	blocks.push_back(block);
	writePos = 0;
}

// Copies data into a piece through the block's standing mapping, or through a temporary one if
// there is none. There is no bounds check: size must not exceed the amount the piece was allocated
// with. On false nothing was copied, and the callers here then record no GPU copy from the piece.
bool BlockBufferAllocator::write(const AllocationResult &piece, const void *data, size_t size)
{
	if (!piece.block)
		return false;
	if (piece.block->pMappedMemory)
	{
		// Nothing is flushed here; for blocks with a standing mapping that is left to
		// flushAutomappedMemory(), once for all writes.
		std::memcpy(static_cast<uint8_t *>(piece.block->pMappedMemory) + piece.offset, data, size);
		return true;
	}
	void *mapped = nullptr;
	if (vmaMapMemory(allocator, piece.block->allocation, &mapped) != VK_SUCCESS || !mapped)
	{
		ASSERT(false, "Failed to map memory");
		return false;
	}
	std::memcpy(static_cast<uint8_t *>(mapped) + piece.offset, data, size);
	vmaUnmapMemory(allocator, piece.block->allocation);
	return true;
}

// Makes the CPU's writes visible to the GPU on memory that is not host-coherent. It covers every
// block, not just the current one, because a frame that overflowed has data in several. Call it
// after the last write and before unmapAutomappedMemory(), which clears the pointers asserted
// here.
void BlockBufferAllocator::flushAutomappedMemory()
{
	ASSERT(autoMap, "Only useful when autoMap == true");
	for (auto &block : blocks)
	{
		ASSERT(block.pMappedMemory != nullptr, "Block must still be (auto-)mapped");
		vkCheckVma(vmaFlushAllocation(allocator, block.allocation, 0, VK_WHOLE_SIZE), "vmaFlushAllocation");
	}
}

// Ends the standing mappings; clean() sets them up again for the blocks it keeps. Blocks that are
// already unmapped are skipped, so a second call does nothing.
void BlockBufferAllocator::unmapAutomappedMemory()
{
	ASSERT(autoMap, "Only useful when autoMap == true");
	for (auto &block : blocks)
	{
		if (!block.pMappedMemory)
			continue;
		vmaUnmapMemory(allocator, block.allocation);
		block.pMappedMemory = nullptr;
	}
}

// Starts the allocator over and adapts the block size to what was used since the last call. The
// GPU must be done with all earlier pieces, since their blocks are destroyed or refilled from
// offset 0. Two blocks of 1024 become a preferred size of 2048, so the same load next fits a
// single block; a lone block with a preferred size of 4096 and 500 bytes used drops it to 2048.
void BlockBufferAllocator::clean()
{
	uint64_t total = 0;
	for (const auto &block : blocks)
		total += block.size;
	// Earlier blocks count in full and the last one up to writePos. The figure matters only with
	// at most one block, where it is simply writePos, or 0 without a block.
	const uint64_t used = blocks.empty() ? 0 : total - (blocks.back().size - writePos);
	const uint32_t old = preferredBlockSize;
	std::optional<uint32_t> next;
	// Growth is tested first: having needed a second block is proof enough that one of the
	// preferred size was too small, however full the last one is.
	if (blocks.size() >= 2)
		next = static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
	else if (used < old / 4)
		next = old / 2;
	if (next)
	{
		preferredBlockSize = *next;
		// Blocks are dropped only if a different size above the minimum is wanted; the next
		// alloc() then makes one of that size. Otherwise the existing block is kept, which saves
		// creating it again, since no block is smaller than the minimum.
		if (*next != old && *next > minimumBlockSize)
		{
			for (auto &block : blocks)
			{
				if (autoMap && block.pMappedMemory)
				{
					// Still mapped when nothing was submitted from it; unmapping first is harmless.
					vmaUnmapMemory(allocator, block.allocation);
					block.pMappedMemory = nullptr;
				}
				destroyBlock(block);
			}
			blocks.clear();
		}
		else
			ASSERT(blocks.size() <= 1, "Should either be 0 or 1 retained block");
	}
	// A kept block was normally unmapped by unmapAutomappedMemory() and is mapped again for the
	// next round. If that fails the pointer stays null and write() maps the block for each call.
	if (autoMap)
	{
		for (auto &block : blocks)
		{
			if (!block.pMappedMemory && vmaMapMemory(allocator, block.allocation, &block.pMappedMemory) != VK_SUCCESS)
				block.pMappedMemory = nullptr;
		}
	}
	writePos = 0;
	// Growth in allocateNewBlock() restarts from what was kept, not from the sum of the blocks
	// just destroyed.
	totalCapacity = blocks.empty() ? 0 : blocks.back().size;
}

// ---- Buffers

VkBuf::VkBuf(VkRoot *owner, usage u, context::buffer_storage_hint hint, std::string name)
    : buffer(u, static_cast<uint32_t>(hint)), root(owner), debugName(std::move(name))
{
}

// Command buffers already recorded may still refer to the buffer, so its handle and memory go to
// the current frame's deletion lists instead of being destroyed here.
VkBuf::~VkBuf()
{
	if (!object || !buffering_mechanism::isInitialized())
		return;
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	frame.buffer_to_delete.push_back(object);
	frame.vmamemory_to_free.push_back(allocation);
}

// Makes sure a buffer of exactly this size exists. An equal size keeps the present one; any other
// size, smaller ones included, retires it through the frame's deletion lists and creates a new one
// with undefined contents.
void VkBuf::allocateBufferObject(size_t size)
{
	if (size == buffer_size && object)
		return;
	if (object && buffering_mechanism::isInitialized())
	{
		perFrameResources_t &frame = buffering_mechanism::get_current_resources();
		frame.buffer_to_delete.push_back(object);
		frame.vmamemory_to_free.push_back(allocation);
	}
	// Cleared before the new buffer is created: if creation throws, the members no longer name the
	// retired buffer, and the destructor cannot queue it a second time.
	object = nullptr;
	allocation = nullptr;
	buffer_size = 0;
	// The memory is not mapped by the CPU; update() fills it by a GPU copy, so every buffer needs
	// the transfer destination flag whatever its usage.
	vk::BufferUsageFlags flags = vk::BufferUsageFlagBits::eTransferDst;
	if (bufferUsage == usage::vertex_buffer)
		flags |= vk::BufferUsageFlagBits::eVertexBuffer;
	else if (bufferUsage == usage::index_buffer)
		flags |= vk::BufferUsageFlagBits::eIndexBuffer;
	const vk::BufferCreateInfo info({}, size, flags, vk::SharingMode::eExclusive);
	VmaAllocationCreateInfo allocInfo{};
	allocInfo.usage = VMA_MEMORY_USAGE_GPU_ONLY;
	VkBuffer created = VK_NULL_HANDLE;
	vkCheckVma(vmaCreateBuffer(root->allocator, reinterpret_cast<const VkBufferCreateInfo *>(&info), &allocInfo,
	                           &created, &allocation, nullptr),
	           "vmaCreateBuffer");
	object = created;
	buffer_size = size;
	root->setName(vk::ObjectType::eBuffer, reinterpret_cast<uint64_t>(created), debugName);
}

// Sets the buffer's size and, if data is given, its whole contents. Null data only reserves the
// storage, to be filled later through update(). Size 0 is refused because Vulkan has no empty
// buffers.
void VkBuf::upload(const size_t &size, const void *data)
{
	if (!debugAssert(size > 0, "Attempt to upload buffer of size 0"))
		return;
	try
	{
		allocateBufferObject(size);
	}
	catch (const vk::SystemError &e)
	{
		handleUnrecoverableError(resultOf(e));
	}
	if (data)
		update(0, size, data, update_flag::none);
}

// Stages the data and records a copy into this frame's copy command buffer, so the buffer changes
// only when that command buffer runs. The range must lie inside the size set by upload(), as the
// buffer does not grow here: with 100 bytes, start 96 and size 4 is accepted, size 5 is not. The
// update flag is ignored.
void VkBuf::update(const size_t &start, const size_t &size, const void *data, update_flag)
{
	const uint64_t frame = root->frameNum;
	if (!debugAssert(start < buffer_size, "Starting offset (%zu) is past end of buffer (length: %zu)", start,
	                 buffer_size) ||
	    !debugAssert(start + size <= buffer_size, "Attempt to write past end of buffer"))
		return;
	if (size == 0)
	{
		debug(LOG_WARNING, "Attempt to update buffer with 0 bytes of new data");
		return;
	}
	if (!data || !buffering_mechanism::isInitialized())
		return;
	perFrameResources_t &resources = buffering_mechanism::get_current_resources();
	{
		// Every update: after this frame's earlier copies to the buffer too, not only earlier frames' reads, so
		// that two updates of one range in a frame leave the later data.
		const vk::BufferMemoryBarrier barrier(
		    vk::AccessFlagBits::eVertexAttributeRead | vk::AccessFlagBits::eTransferWrite,
		    vk::AccessFlagBits::eTransferWrite, VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED, object, 0,
		    VK_WHOLE_SIZE);
		// The barrier has to be recorded before the copy it protects, since it orders only what
		// comes later in the command buffer against what came earlier.
		resources.cmdCopy.pipelineBarrier(vk::PipelineStageFlagBits::eVertexInput |
		                                      vk::PipelineStageFlagBits::eTransfer,
		                                  vk::PipelineStageFlagBits::eTransfer, {}, {}, barrier, {});
	}
	BlockBufferAllocator::AllocationResult piece;
	try
	{
		piece = resources.stagingBufferAllocator.alloc(static_cast<uint32_t>(size), 2);
	}
	catch (const vk::SystemError &e)
	{
		handleUnrecoverableError(resultOf(e));
	}
	if (!resources.stagingBufferAllocator.write(piece, data, size))
		return;
	// The staging bytes are read when the GPU runs the command, not now, so the piece must stay
	// untouched until the frame has completed.
	resources.cmdCopy.copyBuffer(piece.buffer, object, vk::BufferCopy(piece.offset, start, size));
	// Set only once a copy is recorded; the early returns above leave the previous frame number in
	// place.
	lastUploaded_FrameNum = frame;
}

// ---- Images

uint32_t VkRoot::stagingAlignment(pixel_format format) const
{
	// The default of 16 suits texels or compressed blocks of 4, 8 or 16 bytes. The cases below are
	// smaller texels, and each value is a multiple of both the texel size and 4: 12 for three
	// bytes, 8 for two, 4 for one.
	uint32_t texel = 16;
	switch (format)
	{
	case pixel_format::RGB8_UNORM:
		texel = 12;
		break;
	case pixel_format::RG8_UNORM:
		texel = 8;
		break;
	case pixel_format::R8_UNORM:
		texel = 4;
		break;
	default:
		break;
	}
	// A copy's buffer offset must be a multiple of the texel size and should be one of the device's preferred
	// alignment: a multiple of both (the larger of 12 and 64 would break the first rule).
	const auto device = static_cast<uint32_t>(
	    std::max<vk::DeviceSize>(physDeviceProperties.limits.optimalBufferCopyOffsetAlignment, 1));
	// With a preferred alignment of 64, RGB8 gets 192, whereas 64 itself is not a multiple of 3. A
	// device value of 0 was raised to 1 above, because the least common multiple with 0 would be
	// 0.
	return std::lcm(texel, device);
}

namespace
{
// The first memory type the requirements allow with the wanted property, on a heap that has memory.
std::optional<uint32_t> findProperties(const vk::PhysicalDeviceMemoryProperties &memprops, uint32_t memoryTypeBits,
                                       vk::MemoryPropertyFlags wanted)
{
	for (uint32_t i = 0; i < memprops.memoryTypeCount; ++i)
	{
		const vk::MemoryType &type = memprops.memoryTypes[i];
		// Bit i of memoryTypeBits says whether type i is allowed: a mask of binary 0110 rules out
		// type 0 and permits types 1 and 2. All wanted flags must be present, not just one of
		// them.
		if (!(memoryTypeBits & (1u << i)) || (type.propertyFlags & wanted) != wanted ||
		    type.heapIndex >= memprops.memoryHeapCount)
			continue;
		if (memprops.memoryHeaps[type.heapIndex].size == 0)
		{
			debug(LOG_INFO, "Ignoring memoryType[%u] pointing to memoryHeap[%u] with size 0", i, type.heapIndex);
			continue;
		}
		return i;
	}
	return std::nullopt;
}

// Runs one creation step and logs which call and which image ran out of memory. The exception is
// rethrown unchanged, so the caller still has to handle it; other exceptions pass through without
// a log line.
template <typename Step>
void logMemoryErrors(const char *call, const char *name, Step step)
{
	try
	{
		step();
	}
	catch (const vk::OutOfHostMemoryError &e)
	{
		debug(LOG_ERROR, "%s (%s): OutOfHostMemoryError: %s", call, name, e.what());
		throw;
	}
	catch (const vk::OutOfDeviceMemoryError &e)
	{
		debug(LOG_ERROR, "%s (%s): OutOfDeviceMemoryError: %s", call, name, e.what());
		throw;
	}
}
} // namespace

// Creates an image with one level and one layer, with its own memory allocation instead of a VMA
// one, and a view of it. The handles belong to the caller. Each is stored as soon as it exists, so
// after an exception the references show what was already made and has to be destroyed.
void createGPUImageAndViewInternal(const vk::PhysicalDeviceMemoryProperties &memprops, vk::Device dev, uint32_t width,
                                   uint32_t height, vk::SampleCountFlagBits samples, vk::Format format,
                                   vk::ImageUsageFlags usage, const vk::ImageAspectFlags &aspect, vk::Image &image,
                                   vk::DeviceMemory &memory, vk::ImageView &view, const char *debugName)
{
	const char *name = debugName ? debugName : "n/a";
	logMemoryErrors("vkCreateImage", name, [&]() {
		image = dev.createImage({{}, vk::ImageType::e2D, format, vk::Extent3D(width, height, 1), 1, 1, samples,
		                         vk::ImageTiling::eOptimal, usage, vk::SharingMode::eExclusive, {},
		                         vk::ImageLayout::eUndefined});
	});
	const vk::MemoryRequirements memreq = dev.getImageMemoryRequirements(image);
	ASSERT(memreq.size > 0, "Attempting to allocate memory of size 0 will fail");
	// Transient attachments may live in lazily allocated memory, which tiled GPUs never back with real memory.
	std::optional<uint32_t> typeIndex =
	    findProperties(memprops, memreq.memoryTypeBits, vk::MemoryPropertyFlagBits::eLazilyAllocated);
	// Lazily allocated memory may be bound only to images with transient usage, so the find is
	// discarded for all others and they take device-local memory. A transient image falls back to
	// that as well if the device has no lazy type.
	if (!(usage & vk::ImageUsageFlagBits::eTransientAttachment))
		typeIndex.reset();
	if (!typeIndex)
		typeIndex = findProperties(memprops, memreq.memoryTypeBits, vk::MemoryPropertyFlagBits::eDeviceLocal);
	if (!typeIndex)
	{
		debug(LOG_ERROR, "Unable to find memory type index that matches: (memoryTypeBits: %u)", memreq.memoryTypeBits);
		// Uses the same exception type as a failed allocation, so callers need a single path for
		// both. It is logged here because it is thrown outside logMemoryErrors().
		throw vk::OutOfDeviceMemoryError("Unable to find memory type index that matches");
	}
	logMemoryErrors("vkAllocateMemory / vkBindImageMemory", name, [&]() {
		memory = dev.allocateMemory({memreq.size, *typeIndex});
		// The memory must be bound before the view is created below; Vulkan does not allow a view
		// of an image without memory.
		dev.bindImageMemory(image, memory, 0);
	});
	logMemoryErrors("vkCreateImageView", name, [&]() {
		view = dev.createImageView({{}, image, vk::ImageViewType::e2D, format, {}, {aspect, 0, 1, 0, 1}});
	});
}

// Creates the image, its memory and a view of all levels and layers from the members, so root,
// format, width, height, mipLevels, layers and samples must be set beforehand. The image starts in
// the undefined layout, and for textures the first uploadRegion() moves it out of that.
void VkImageBase::createImage(vk::ImageUsageFlags usage, vk::ImageViewType viewType, vk::ImageAspectFlags aspect)
{
	// Textures refuse empty sizes before they get here; the depth maps and the scene image report them.
	ASSERT(width > 0 && height > 0, "0 width/height textures are unsupported");
	const vk::ImageCreateInfo info({}, vk::ImageType::e2D, format, vk::Extent3D(width, height, 1), mipLevels, layers,
	                               samples, vk::ImageTiling::eOptimal, usage);
	VmaAllocationCreateInfo allocInfo{};
	allocInfo.usage = VMA_MEMORY_USAGE_GPU_ONLY;
	VkImage image = VK_NULL_HANDLE;
	vkCheckVma(vmaCreateImage(root->allocator, reinterpret_cast<const VkImageCreateInfo *>(&info), &allocInfo, &image,
	                          &allocation, nullptr),
	           "vmaCreateImage");
	object = image;
	root->setName(vk::ObjectType::eImage, reinterpret_cast<uint64_t>(image), debugName);
	vmaSetAllocationName(root->allocator, allocation, debugName.c_str());
	view = root->dev.createImageViewUnique({{}, object, viewType, format, {}, {aspect, 0, mipLevels, 0, layers}},
	                                       nullptr, root->vkDynLoader);
}

// Destroys the image without waiting or queueing, so the GPU must no longer be using it. The view
// goes before the image it refers to. Clearing root at the end makes a later release() a no-op.
void VkImageBase::destroyNow()
{
	if (root && object)
	{
		view.reset();
		vmaDestroyImage(root->allocator, object, allocation);
	}
	if (root)
	{
		root->debugLiveTextures.erase(this);
		root->liveTextureArrays.erase(this);
	}
	object = nullptr;
	// Gives up whatever handle is left without destroying it. After the reset above there is none,
	// so this matters only when the first branch was skipped.
	view.release();
	allocation = nullptr;
	root = nullptr;
}

// The deferred counterpart of destroyNow(): view, image and memory go to the current frame's
// deletion lists, because commands already recorded may use them. Without the buffering mechanism
// there are no such lists and they are destroyed directly. The object is cleared afterwards, so a
// second call does nothing more.
void VkImageBase::release()
{
	// Done even if no image was created, so that the live lists do not keep a pointer to an object
	// that is going away.
	if (root)
	{
		root->debugLiveTextures.erase(this);
		root->liveTextureArrays.erase(this);
	}
	if (!object || !root)
		return;
	if (buffering_mechanism::isInitialized())
	{
		perFrameResources_t &frame = buffering_mechanism::get_current_resources();
		frame.image_view_to_delete.push_back(std::move(view));
		frame.image_to_delete.push_back(object);
		frame.vmamemory_to_free.push_back(allocation);
	}
	else
	{
		view.reset();
		vmaDestroyImage(root->allocator, object, allocation);
	}
	object = nullptr;
	allocation = nullptr;
}

// Checks the request, copies the pixels to staging memory and records the barriers and the copy.
// Without batch, the image is back in the shader-read layout after each call. With batch, it stays
// in the transfer layout so that many layers share one pair of barriers, and flushBatch() must
// follow before it is sampled. False means that no copy was recorded.
bool VkImageBase::uploadRegion(size_t mipLevel, size_t layer, size_t offsetX, size_t offsetY,
                               const iV_BaseImage &image, pixel_format expectedFormat, bool batch)
{
	if (!debugAssert(image.data() != nullptr, "Attempt to upload image without data") ||
	    !debugAssert(image.pixel_format() == expectedFormat, "Uploading image to texture with different format"))
		return false;
	const size_t w = image.width(), h = image.height();
	// A copy of no texels is invalid in Vulkan: refused after the assertion.
	if (!debugAssert(w > 0 && h > 0, "Attempt to upload texture with width or height of 0 (width: %zu, height: %zu)",
	                 w, h))
		return false;
	ASSERT(mipLevel <= static_cast<size_t>(std::numeric_limits<uint32_t>::max()), "mip_level (%zu) exceeds uint32_t max",
	       mipLevel);
	if (!batch)
	{
		ASSERT(offsetX <= static_cast<size_t>(std::numeric_limits<uint32_t>::max()),
		       "offset_x (%zu) exceeds uint32_t max", offsetX);
		ASSERT(offsetY <= static_cast<size_t>(std::numeric_limits<uint32_t>::max()),
		       "offset_y (%zu) exceeds uint32_t max", offsetY);
	}
	// Writing outside the image or reading past the image's data would be undefined behaviour on the device.
	if (!debugAssert(mipLevel < mipLevels, "Mip level %zu out of range (%u levels)", mipLevel, mipLevels) ||
	    !debugAssert(layer < layers, "Layer %zu out of range (%u layers)", layer, layers))
		return false;
	// Each level halves the size but stops at 1: a width of 256 has 32 texels at level 3, and a
	// width of 4 has 1 at level 3, where the shift alone would give 0.
	const size_t levelWidth = std::max(width >> mipLevel, 1u);
	const size_t levelHeight = std::max(height >> mipLevel, 1u);
	if (!debugAssert(w + offsetX <= levelWidth && h + offsetY <= levelHeight,
	                 "Image of %zu x %zu at (%zu, %zu) does not fit the %zu x %zu level", w, h, offsetX, offsetY,
	                 levelWidth, levelHeight))
		return false;
	// Rows may be longer than the image (a row length in texels); the data must cover every row it names.
	const size_t rowLength = std::max<size_t>(image.bufferRowLength(), w);
	const size_t imageHeight = std::max<size_t>(image.bufferImageHeight(), h);
	// A row length or image height of 0 means tightly packed, hence the maximum with the real size
	// above. An image of 10 x 4 texels with a row length of 16 is measured as 16 x 4.
	const size_t expectedSize = format_memory_size(expectedFormat, rowLength, imageHeight);
	if (image.data_size() < expectedSize)
	{
		debug(LOG_ERROR, "Texture upload of %s without enough data (%zu of %zu bytes)", debugName.c_str(),
		      image.data_size(), expectedSize);
		return false;
	}
	const size_t stagingBufferSize = image.data_size();
	if (!debugAssert(stagingBufferSize <= static_cast<size_t>(std::numeric_limits<uint32_t>::max()),
	                 "stagingBufferSize (%zu) exceeds uint32_t max", stagingBufferSize) ||
	    !buffering_mechanism::isInitialized())
		return false;
	const uint32_t alignment = root->stagingAlignment(expectedFormat);
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	BlockBufferAllocator::AllocationResult piece;
	try
	{
		piece = frame.stagingBufferAllocator.alloc(static_cast<uint32_t>(stagingBufferSize), alignment);
	}
	catch (const vk::SystemError &e)
	{
		handleUnrecoverableError(resultOf(e));
	}
	// Must come before any barrier is recorded: returning later would leave the image in the
	// transfer layout, with the flags below already changed.
	if (!frame.stagingBufferAllocator.write(piece, image.data(), stagingBufferSize))
		return false;
	const vk::ImageSubresourceRange whole(vk::ImageAspectFlagBits::eColor, 0, mipLevels, 0, layers);
	// The first upload defines every level and layer (those not written yet hold undefined texels, but a valid
	// layout); later ones start from the layout the image is in, so that what was uploaded before stays.
	const vk::ImageLayout from =
	    layoutInitialised ? vk::ImageLayout::eShaderReadOnlyOptimal : vk::ImageLayout::eUndefined;
	const vk::PipelineStageFlags fromStage =
	    layoutInitialised ? vk::PipelineStageFlagBits::eFragmentShader : vk::PipelineStageFlagBits::eTopOfPipe;
	const vk::AccessFlags fromAccess = layoutInitialised ? vk::AccessFlagBits::eShaderRead : vk::AccessFlags();
	// A batch moves the whole image because it is not yet known which layers will follow. A single
	// upload to an initialised image moves only its own level, leaving the others readable; it
	// names layer 0 because the unbatched callers are plain 2D textures.
	const vk::ImageSubresourceRange range =
	    batch || !layoutInitialised ? whole
	                                : vk::ImageSubresourceRange(vk::ImageAspectFlagBits::eColor,
	                                                            static_cast<uint32_t>(mipLevel), 1, 0, 1);
	// Equal queue family indices: no ownership changes hands (the image is exclusive to the graphics family).
	if (!batch || !uploadsPending)
	{
		const vk::ImageMemoryBarrier toTransfer(fromAccess, vk::AccessFlagBits::eTransferWrite, from,
		                                        vk::ImageLayout::eTransferDstOptimal, 0, 0, object, range);
		frame.cmdCopy.pipelineBarrier(fromStage, vk::PipelineStageFlagBits::eTransfer, {}, {}, {}, toTransfer);
		// For a batch this makes the following uploads skip the barrier, as the image is then
		// already in the transfer layout. The flags describe what has been recorded, not what the
		// GPU has executed.
		uploadsPending = batch;
		layoutInitialised = true;
	}
	const vk::BufferImageCopy region(
	    piece.offset, image.bufferRowLength(), image.bufferImageHeight(),
	    {vk::ImageAspectFlagBits::eColor, static_cast<uint32_t>(mipLevel), static_cast<uint32_t>(layer), 1},
	    vk::Offset3D(static_cast<int32_t>(offsetX), static_cast<int32_t>(offsetY), 0),
	    vk::Extent3D(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 1));
	frame.cmdCopy.copyBufferToImage(piece.buffer, object, vk::ImageLayout::eTransferDstOptimal, region);
	// Uses the same range as the first barrier. After a first upload that is the whole image, so
	// levels not yet written reach the shader-read layout too, which the next upload takes as its
	// starting point.
	if (!batch)
	{
		const vk::ImageMemoryBarrier toShader(vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eShaderRead,
		                                      vk::ImageLayout::eTransferDstOptimal,
		                                      vk::ImageLayout::eShaderReadOnlyOptimal, 0, 0, object, range);
		frame.cmdCopy.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer,
		                              vk::PipelineStageFlagBits::eFragmentShader, {}, {}, {}, toShader);
	}
	return true;
}

// Closes a batch of upload_layer() calls by moving the whole image, the same range the batch
// opened with, back to the shader-read layout. The next upload_layer() then starts a new batch.
void VkImageBase::flushBatch()
{
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	// Nothing uploaded since the last flush: the image is not in the transfer layout, and a barrier from it would
	// be wrong.
	if (!uploadsPending || !object)
		return;
	const vk::ImageMemoryBarrier toShader(
	    vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eShaderRead, vk::ImageLayout::eTransferDstOptimal,
	    vk::ImageLayout::eShaderReadOnlyOptimal, 0, 0, object,
	    vk::ImageSubresourceRange(vk::ImageAspectFlagBits::eColor, 0, mipLevels, 0, layers));
	frame.cmdCopy.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer, vk::PipelineStageFlagBits::eFragmentShader, {},
	                              {}, {}, toShader);
	uploadsPending = false;
}

// Writes from the level's top left corner. An image smaller than the level is accepted and leaves
// the remaining texels as they were.
bool VkTexture::upload(const size_t &mip_level, const iV_BaseImage &image)
{
	return uploadRegion(mip_level, 0, 0, 0, image, internalFormat, false);
}

bool VkTexture::upload_sub(const size_t &mip_level, const size_t &offset_x, const size_t &offset_y,
                           const iV_Image &image)
{
	return uploadRegion(mip_level, 0, offset_x, offset_y, image, internalFormat, false);
}

// Batched: the array may not be sampled until flushBatch() has been called after the last layer.
bool VkTextureArray::upload_layer(const size_t &layer, const size_t &mip_level, const iV_BaseImage &image)
{
	return uploadRegion(mip_level, layer, 0, 0, image, internalFormat, true);
}

namespace
{
// The 32-bit checks of a texture's sizes and level count (the zero sizes are checked by the caller, whose message
// names what it makes).
bool sizesFitVulkan(size_t width, size_t height, size_t mipmap_count)
{
	// The checks stop at the first failure, so at most one assertion is reported. They must pass
	// before the callers narrow these values to 32 bits.
	return debugAssert(width <= static_cast<size_t>(std::numeric_limits<uint32_t>::max()),
	                   "width (%zu) exceeds uint32_t max", width) &&
	       debugAssert(height <= static_cast<size_t>(std::numeric_limits<uint32_t>::max()),
	                   "height (%zu) exceeds uint32_t max", height) &&
	       debugAssert(mipmap_count <= static_cast<size_t>(std::numeric_limits<uint32_t>::max()),
	                   "mipmap_count (%zu) exceeds uint32_t max", mipmap_count) &&
	       debugAssert(mipmap_count > 0, "mipmap_count must be > 0");
}
} // namespace

// Returns null if the request is refused or creation fails, so callers must check. On success the
// caller owns the texture, whose texels are undefined until the first upload.
texture *VkRoot::create_texture(const size_t &mipmap_count, const size_t &width, const size_t &height,
                                const pixel_format &internal_format, const std::string &filename)
{
	// An image without texels or levels, or beyond 32 bits, cannot be made: refused after the assertion.
	if (!debugAssert(width > 0 && height > 0, "0 width/height textures are unsupported") ||
	    !sizesFitVulkan(width, height, mipmap_count) ||
	    !debugAssert(width <= physDeviceProperties.limits.maxImageDimension2D &&
	                     height <= physDeviceProperties.limits.maxImageDimension2D,
	                 "Texture of %zu x %zu exceeds the device's limit", width, height))
		return nullptr;
	if (!textureFormatIsSupported(pixel_format_target::texture_2d, internal_format, pixel_format_usage::sampled_image))
	{
		debug(LOG_ERROR, "Texture format not supported: %s", format_to_str(internal_format));
		return nullptr;
	}
	// Held by a unique pointer until the end, so that the early return after a failed creation
	// frees the object.
	auto result = std::make_unique<VkTexture>();
	result->root = this;
	result->internalFormat = internal_format;
	result->format = get_format(internal_format);
	result->width = static_cast<uint32_t>(width);
	result->height = static_cast<uint32_t>(height);
	result->mipLevels = static_cast<uint32_t>(mipmap_count);
	result->debugName = filename;
	try
	{
		result->createImage(vk::ImageUsageFlagBits::eSampled | vk::ImageUsageFlagBits::eTransferDst,
		                    vk::ImageViewType::e2D, vk::ImageAspectFlagBits::eColor);
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_ERROR, "Failed to create texture %s: %s", filename.c_str(), e.what());
		return nullptr;
	}
	// Registered only after creation succeeded. The set holds plain pointers, and release() or
	// destroyNow() takes them out again.
	debugLiveTextures.insert(result.get());
	return result.release();
}

// Works like create_texture(), with the number of layers checked against the device limit and a
// view of array type, which is used even for a single layer. Fill it with upload_layer() and
// finish with flushBatch().
texture_array *VkRoot::create_texture_array(const size_t &mipmap_count, const size_t &layer_count, const size_t &width,
                                            const size_t &height, const pixel_format &internal_format,
                                            const std::string &filename)
{
	if (!debugAssert(layer_count > 0 && width > 0 && height > 0, "0 layers/width/height textures are unsupported") ||
	    !sizesFitVulkan(width, height, mipmap_count) ||
	    !debugAssert(layer_count <= physDeviceProperties.limits.maxImageArrayLayers,
	                 "Texture array of %zu layers exceeds the device's limit", layer_count))
		return nullptr;
	if (!textureFormatIsSupported(pixel_format_target::texture_2d_array, internal_format,
	                              pixel_format_usage::sampled_image))
	{
		debug(LOG_ERROR, "Texture array format not supported: %s", format_to_str(internal_format));
		return nullptr;
	}
	auto result = std::make_unique<VkTextureArray>();
	result->root = this;
	result->internalFormat = internal_format;
	result->format = get_format(internal_format);
	result->width = static_cast<uint32_t>(width);
	result->height = static_cast<uint32_t>(height);
	result->mipLevels = static_cast<uint32_t>(mipmap_count);
	result->layers = static_cast<uint32_t>(layer_count);
	result->debugName = filename;
	try
	{
		result->createImage(vk::ImageUsageFlagBits::eSampled | vk::ImageUsageFlagBits::eTransferDst,
		                    vk::ImageViewType::e2DArray, vk::ImageAspectFlagBits::eColor);
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_ERROR, "Failed to create texture array %s: %s", filename.c_str(), e.what());
		return nullptr;
	}
	// Only 2D textures are in the shutdown report.
	liveTextureArrays.insert(result.get());
	return result.release();
}

// Creates only the C++ object, owned by the caller. The Vulkan buffer follows with the first
// upload(), which is when its size is known.
buffer *VkRoot::create_buffer_object(const buffer::usage &usage, const buffer_storage_hint &hint,
                                     const std::string &debugName)
{
	return new VkBuf(this, usage, hint, debugName);
}

// Attaches a name for debugging tools. It does nothing if debug utils are off, the name is empty
// or the extension function was not loaded, so callers need not check.
void VkRoot::setName(vk::ObjectType type, uint64_t handle, const std::string &name)
{
	if (!debugUtils || name.empty() || !vkDynLoader.vkSetDebugUtilsObjectNameEXT)
		return;
	dev.setDebugUtilsObjectNameEXT(vk::DebugUtilsObjectNameInfoEXT(type, handle, name.c_str()));
}
} // namespace gfx_api
