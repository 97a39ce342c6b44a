// Vulkan resources: the block buffer allocator behind staging, uniform and streamed vertex memory; device-local
// buffers; textures, texture arrays and the images the renderer draws into. Uploads are recorded into the
// current frame's copy command buffer and never wait for the GPU.
#include "lib/ivis_opengl/gfx_api_vk_priv.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/ivimage.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <cstring>

namespace gfx_api
{
BlockBufferAllocator::BlockBufferAllocator(VmaAllocator vma, uint32_t minimumBlockSize, vk::BufferUsageFlags usage,
                                           VmaMemoryUsage memoryUsage, bool autoMap)
    : allocator(vma), minimumBlockSize(minimumBlockSize), bufferUsage(usage), autoMap(autoMap)
{
	allocInfo.usage = memoryUsage;
}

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

BlockBufferAllocator::AllocationResult BlockBufferAllocator::alloc(uint32_t amount, uint32_t alignment)
{
	alignment = std::max<uint32_t>(alignment, 1);
	if (!blocks.empty() && amount < blocks.back().size)
	{
		const uint64_t rounded = (uint64_t(writePos) + alignment - 1) / alignment * alignment;
		// Strict: a piece that would end exactly at the end of the block goes to a new block.
		if (rounded + amount < blocks.back().size)
		{
			writePos = static_cast<uint32_t>(rounded + amount);
			return {blocks.back().buffer, static_cast<uint32_t>(rounded), &blocks.back()};
		}
	}
	allocateNewBlock(amount);
	ASSERT(amount <= blocks.back().size, "Failed to allocate new block");
	writePos = amount;
	return {blocks.back().buffer, 0, &blocks.back()};
}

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

bool BlockBufferAllocator::write(const AllocationResult &piece, const void *data, size_t size)
{
	if (!piece.block)
		return false;
	if (piece.block->pMappedMemory)
	{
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
	// Non-coherent memory needs the write flushed before the device reads it.
	const VkResult flushed = vmaFlushAllocation(allocator, piece.block->allocation, piece.offset, size);
	vmaUnmapMemory(allocator, piece.block->allocation);
	return flushed == VK_SUCCESS;
}

void BlockBufferAllocator::flushAutomappedMemory()
{
	ASSERT(autoMap, "Only useful when autoMap == true");
	for (auto &block : blocks)
	{
		ASSERT(block.pMappedMemory != nullptr, "Block must still be (auto-)mapped");
		vkCheckVma(vmaFlushAllocation(allocator, block.allocation, 0, VK_WHOLE_SIZE), "vmaFlushAllocation");
	}
}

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

void BlockBufferAllocator::clean()
{
	uint64_t total = 0;
	for (const auto &block : blocks)
		total += block.size;
	const uint64_t used = blocks.empty() ? 0 : total - (blocks.back().size - writePos);
	const uint32_t old = preferredBlockSize;
	std::optional<uint32_t> next;
	if (blocks.size() >= 2)
		next = static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
	else if (used < old / 4)
		next = old / 2;
	if (next)
	{
		preferredBlockSize = *next;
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
	if (autoMap)
	{
		for (auto &block : blocks)
		{
			if (!block.pMappedMemory && vmaMapMemory(allocator, block.allocation, &block.pMappedMemory) != VK_SUCCESS)
				block.pMappedMemory = nullptr;
		}
	}
	writePos = 0;
	totalCapacity = blocks.empty() ? 0 : blocks.back().size;
}

// ---- Buffers

VkBuf::VkBuf(VkRoot *owner, usage u, context::buffer_storage_hint hint, std::string name)
    : buffer(u, static_cast<uint32_t>(hint)), root(owner), debugName(std::move(name))
{
}

VkBuf::~VkBuf()
{
	if (!object || !buffering_mechanism::isInitialized())
		return;
	VmaAllocator allocator = root->allocator;
	vk::Buffer buffer = object;
	VmaAllocation memory = allocation;
	buffering_mechanism::get_current_resources().deletions.push_back(
	    [allocator, buffer, memory]() { vmaDestroyBuffer(allocator, buffer, memory); });
}

void VkBuf::allocateBufferObject(size_t size)
{
	if (size == buffer_size && object)
		return;
	if (object && buffering_mechanism::isInitialized())
	{
		VmaAllocator allocator = root->allocator;
		vk::Buffer old = object;
		VmaAllocation memory = allocation;
		buffering_mechanism::get_current_resources().deletions.push_back(
		    [allocator, old, memory]() { vmaDestroyBuffer(allocator, old, memory); });
	}
	object = nullptr;
	allocation = nullptr;
	buffer_size = 0;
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
	resources.cmdCopy.copyBuffer(piece.buffer, object, vk::BufferCopy(piece.offset, start, size));
	lastUploaded_FrameNum = frame;
}

// ---- Images

uint32_t VkRoot::stagingAlignment(pixel_format format) const
{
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
	return std::lcm(texel, device);
}

void VkImageBase::createImage(vk::ImageUsageFlags usage, vk::ImageViewType viewType, vk::ImageAspectFlags aspect)
{
	const vk::ImageCreateInfo info({}, vk::ImageType::e2D, format, vk::Extent3D(width, height, 1), mipLevels, layers,
	                               samples, vk::ImageTiling::eOptimal, usage);
	VmaAllocationCreateInfo allocInfo{};
	allocInfo.usage = VMA_MEMORY_USAGE_GPU_ONLY;
	VkImage image = VK_NULL_HANDLE;
	vkCheckVma(vmaCreateImage(root->allocator, reinterpret_cast<const VkImageCreateInfo *>(&info), &allocInfo, &image,
	                          &allocation, nullptr),
	           "vmaCreateImage");
	object = image;
	view = root->dev.createImageView({{}, object, viewType, format, {}, {aspect, 0, mipLevels, 0, layers}});
	root->setName(vk::ObjectType::eImage, reinterpret_cast<uint64_t>(image), debugName);
}

void VkImageBase::destroyNow()
{
	if (root && object)
	{
		root->dev.destroyImageView(view);
		vmaDestroyImage(root->allocator, object, allocation);
	}
	if (root)
		root->liveTextures.erase(this);
	object = nullptr;
	view = nullptr;
	allocation = nullptr;
	root = nullptr;
}

void VkImageBase::release()
{
	if (root)
		root->liveTextures.erase(this);
	if (!object || !root)
		return;
	vk::Device dev = root->dev;
	VmaAllocator allocator = root->allocator;
	vk::Image image = object;
	vk::ImageView imageView = view;
	VmaAllocation memory = allocation;
	auto destroy = [dev, allocator, image, imageView, memory]() {
		dev.destroyImageView(imageView);
		vmaDestroyImage(allocator, image, memory);
	};
	if (buffering_mechanism::isInitialized())
		buffering_mechanism::get_current_resources().deletions.push_back(destroy);
	else
		destroy();
	object = nullptr;
	view = nullptr;
	allocation = nullptr;
}

bool VkImageBase::uploadRegion(uint32_t mipLevel, uint32_t layer, uint32_t offsetX, uint32_t offsetY,
                               const iV_BaseImage &image, pixel_format expectedFormat)
{
	if (!debugAssert(mipLevel < mipLevels, "Mip level %u out of range (%u levels)", mipLevel, mipLevels) ||
	    !debugAssert(layer < layers, "Layer %u out of range (%u layers)", layer, layers) ||
	    !debugAssert(image.pixel_format() == expectedFormat, "Image format does not match the texture's format"))
		return false;
	const uint32_t levelWidth = std::max(width >> mipLevel, 1u);
	const uint32_t levelHeight = std::max(height >> mipLevel, 1u);
	if (!debugAssert(image.width() + offsetX <= levelWidth && image.height() + offsetY <= levelHeight,
	                 "Image of %u x %u at (%u, %u) does not fit the %u x %u level", image.width(), image.height(),
	                 offsetX, offsetY, levelWidth, levelHeight))
		return false;
	// Rows may be longer than the image (a row length in texels); the data must cover every row it names.
	const size_t rowLength = std::max<size_t>(image.bufferRowLength(), image.width());
	const size_t imageHeight = std::max<size_t>(image.bufferImageHeight(), image.height());
	const size_t expectedSize = format_memory_size(expectedFormat, rowLength, imageHeight);
	if (!image.data() || image.data_size() < expectedSize || image.data_size() > UINT32_MAX)
	{
		debug(LOG_ERROR, "Texture upload of %s without enough data (%zu of %zu bytes)", debugName.c_str(),
		      image.data_size(), expectedSize);
		return false;
	}
	if (!buffering_mechanism::isInitialized())
		return false;
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	BlockBufferAllocator::AllocationResult piece;
	try
	{
		piece = frame.stagingBufferAllocator.alloc(static_cast<uint32_t>(image.data_size()),
		                                           root->stagingAlignment(expectedFormat));
	}
	catch (const vk::SystemError &e)
	{
		handleUnrecoverableError(resultOf(e));
	}
	if (!frame.stagingBufferAllocator.write(piece, image.data(), image.data_size()))
		return false;
	// The first upload defines every level and layer (those not written yet hold undefined texels, but a valid
	// layout); later ones move only the level and layer they write.
	const vk::ImageSubresourceRange range = layoutInitialised
	                                            ? vk::ImageSubresourceRange(vk::ImageAspectFlagBits::eColor, mipLevel, 1,
	                                                                        layer, 1)
	                                            : vk::ImageSubresourceRange(vk::ImageAspectFlagBits::eColor, 0,
	                                                                        mipLevels, 0, layers);
	const vk::ImageLayout from =
	    layoutInitialised ? vk::ImageLayout::eShaderReadOnlyOptimal : vk::ImageLayout::eUndefined;
	vk::ImageMemoryBarrier toTransfer({}, vk::AccessFlagBits::eTransferWrite, from,
	                                  vk::ImageLayout::eTransferDstOptimal, VK_QUEUE_FAMILY_IGNORED,
	                                  VK_QUEUE_FAMILY_IGNORED, object, range);
	frame.cmdCopy.pipelineBarrier(layoutInitialised ? vk::PipelineStageFlagBits::eFragmentShader
	                                                : vk::PipelineStageFlagBits::eTopOfPipe,
	                              vk::PipelineStageFlagBits::eTransfer, {}, {}, {}, toTransfer);
	layoutInitialised = true;
	const vk::BufferImageCopy region(piece.offset, static_cast<uint32_t>(image.bufferRowLength()),
	                                 static_cast<uint32_t>(image.bufferImageHeight()), {vk::ImageAspectFlagBits::eColor, mipLevel, layer, 1},
	                                 vk::Offset3D(static_cast<int32_t>(offsetX), static_cast<int32_t>(offsetY), 0),
	                                 vk::Extent3D(image.width(), image.height(), 1));
	frame.cmdCopy.copyBufferToImage(piece.buffer, object, vk::ImageLayout::eTransferDstOptimal, region);
	vk::ImageMemoryBarrier toShader(vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eShaderRead,
	                                vk::ImageLayout::eTransferDstOptimal, vk::ImageLayout::eShaderReadOnlyOptimal,
	                                VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED, object, range);
	frame.cmdCopy.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer, vk::PipelineStageFlagBits::eFragmentShader,
	                              {}, {}, {}, toShader);
	return true;
}

bool VkTexture::upload(const size_t &mip_level, const iV_BaseImage &image)
{
	if (image.width() != std::max<size_t>(width >> mip_level, 1) ||
	    image.height() != std::max<size_t>(height >> mip_level, 1))
	{
		debug(LOG_ERROR, "Upload of %u x %u to level %zu of %s (%u x %u) does not match the level's size",
		      image.width(), image.height(), mip_level, debugName.c_str(), width, height);
		return false;
	}
	return uploadRegion(static_cast<uint32_t>(mip_level), 0, 0, 0, image, internalFormat);
}

bool VkTexture::upload_sub(const size_t &mip_level, const size_t &offset_x, const size_t &offset_y,
                           const iV_Image &image)
{
	return uploadRegion(static_cast<uint32_t>(mip_level), 0, static_cast<uint32_t>(offset_x),
	                    static_cast<uint32_t>(offset_y), image, internalFormat);
}

bool VkTextureArray::upload_layer(const size_t &layer, const size_t &mip_level, const iV_BaseImage &image)
{
	if (image.width() != std::max<size_t>(width >> mip_level, 1) ||
	    image.height() != std::max<size_t>(height >> mip_level, 1))
	{
		debug(LOG_ERROR, "Upload of %u x %u to level %zu of %s does not match the level's size", image.width(),
		      image.height(), mip_level, debugName.c_str());
		return false;
	}
	return uploadRegion(static_cast<uint32_t>(mip_level), static_cast<uint32_t>(layer), 0, 0, image,
	                    internalFormat);
}

texture *VkRoot::create_texture(const size_t &mipmap_count, const size_t &width, const size_t &height,
                                const pixel_format &internal_format, const std::string &filename)
{
	if (!debugAssert(mipmap_count > 0 && width > 0 && height > 0, "Empty texture requested (%zu x %zu, %zu levels)",
	                 width, height, mipmap_count) ||
	    !debugAssert(width <= physDeviceProperties.limits.maxImageDimension2D &&
	                     height <= physDeviceProperties.limits.maxImageDimension2D,
	                 "Texture of %zu x %zu exceeds the device's limit", width, height))
		return nullptr;
	if (!textureFormatIsSupported(pixel_format_target::texture_2d, internal_format, pixel_format_usage::sampled_image))
	{
		debug(LOG_ERROR, "Texture format not supported: %s", format_to_str(internal_format));
		return nullptr;
	}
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
	liveTextures.insert(result.get());
	return result.release();
}

texture_array *VkRoot::create_texture_array(const size_t &mipmap_count, const size_t &layer_count, const size_t &width,
                                            const size_t &height, const pixel_format &internal_format,
                                            const std::string &filename)
{
	if (!debugAssert(mipmap_count > 0 && layer_count > 0 && width > 0 && height > 0,
	                 "Empty texture array requested") ||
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
	liveTextures.insert(result.get());
	return result.release();
}

buffer *VkRoot::create_buffer_object(const buffer::usage &usage, const buffer_storage_hint &hint,
                                     const std::string &debugName)
{
	return new VkBuf(this, usage, hint, debugName);
}

void VkRoot::setName(vk::ObjectType type, uint64_t handle, const std::string &name)
{
	if (!debugUtils || name.empty() || !VULKAN_HPP_DEFAULT_DISPATCHER.vkSetDebugUtilsObjectNameEXT)
		return;
	dev.setDebugUtilsObjectNameEXT(vk::DebugUtilsObjectNameInfoEXT(type, handle, name.c_str()));
}
} // namespace gfx_api
