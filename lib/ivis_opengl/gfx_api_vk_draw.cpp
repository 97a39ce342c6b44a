// Vulkan binding and drawing into the render pass being recorded, and the limits and renderer information the
// game asks for.
#include "lib/ivis_opengl/gfx_api_vk_priv.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/ivimage.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace gfx_api
{
// Draw calls reach Vulkan here through pCurrentDrawCmd, the command buffer of whichever pass is
// open. bind_pipeline must come first in a pass: it sets currentPSO, which the uniform, texture,
// buffer and draw methods need, and which starting or ending a pass clears. Descriptor sets,
// uniforms and streamed vertices come from the current frame's resources and last until that frame
// is recycled. Two free functions pick sample counts from the device limits, and the remaining
// methods report limits and queue screenshots.
vk::SampleCountFlagBits getMaxUsableSampleCount(const vk::PhysicalDeviceProperties &properties)
{
	const auto &limits = properties.limits;
	const uint32_t counts = std::min({static_cast<uint32_t>(limits.framebufferColorSampleCounts),
	                                  static_cast<uint32_t>(limits.framebufferDepthSampleCounts),
	                                  static_cast<uint32_t>(limits.framebufferStencilSampleCounts)});
	// Sample count flags have the value of the count itself, so walking from 64 down returns the
	// largest bit set: for 15 (1, 2, 4 and 8 samples) the result is 8. With no bit above 1 set,
	// the loop ends and single sampling is returned.
	for (uint32_t bit = 64; bit > 1; bit >>= 1)
	{
		if (counts & bit)
			return static_cast<vk::SampleCountFlagBits>(bit);
	}
	return vk::SampleCountFlagBits::e1;
}

vk::SampleCountFlagBits sceneSampleCount(int32_t antialiasing, const vk::PhysicalDeviceProperties &properties)
{
	if (antialiasing < 2)
		return vk::SampleCountFlagBits::e1;
	// Rounds the request down to a power of two between 2 and 64, then caps it by the device: 6
	// becomes 4 after four halvings, and 4 stays 4 on a device whose maximum is 8 but becomes 2
	// where it is 2.
	uint32_t wanted = 64;
	while (wanted > 2 && wanted > static_cast<uint32_t>(antialiasing))
		wanted >>= 1;
	return static_cast<vk::SampleCountFlagBits>(
	    std::min(wanted, static_cast<uint32_t>(getMaxUsableSampleCount(properties))));
}

namespace
{
uint32_t checked32(size_t value, const char *what)
{
	// Too large a value is reported, then clamped to UINT32_MAX in place of being cut to its low
	// 32 bits: 4294967297 would otherwise turn into 1.
	ASSERT(value <= UINT32_MAX, "%s (%zu) exceeds uint32_t max", what, value);
	return static_cast<uint32_t>(std::min<size_t>(value, UINT32_MAX));
}
} // namespace

vk::IndexType to_vk(index_type type)
{
	switch (type)
	{
	case index_type::index16:
		return vk::IndexType::eUint16;
	case index_type::index32:
		return vk::IndexType::eUint32;
	}
	debug(LOG_FATAL, "Unsupported index_type");
	return vk::IndexType::eNoneKHR;
}

// Binds the pipeline chosen by bind_pipeline in the variant that fits the open pass. Vulkan ties a
// pipeline to compatible render passes, so one created pipeline keeps a slot per pass id, and the
// slot is filled the first time the pipeline is used there.
void VkRoot::bindCurrentPipelineForPass()
{
	currentPSO = nullptr;
	// SIZE_MAX, the index for no pipeline, fails the range test here. currentPSO stays null on the
	// early returns, so the draws that follow record nothing.
	if (currentPipelineIndex >= createdPipelines.size() || !startedRenderPass)
		return;
	CreatedPipeline &created = createdPipelines[currentPipelineIndex];
	auto &slot = created.renderPassPSOs[currentRenderPassId];
	if (!slot)
	{
		const RenderPassDetails &pass = renderPasses[currentRenderPassId];
		if (!pass.rp)
			return;
		slot = buildPSO(created.createInfo, currentRenderPassId);
	}
	if (slot->broken)
		return;
	currentPSO = slot.get();
	pCurrentDrawCmd.bindPipeline(vk::PipelineBindPoint::eGraphics, currentPSO->pipeline);
}

bool VkRoot::pipelineAlreadyBound(size_t index) const
{
	// The same pipeline in the same pass: its binding and the descriptor sets bound since stay valid.
	return currentPSO && index == currentPipelineIndex && index < createdPipelines.size() &&
	       createdPipelines[index].renderPassPSOs[currentRenderPassId].get() == currentPSO;
}

// A null pso unbinds. An index chosen while no pass is open is remembered but not bound; since
// currentPSO is then null, the next bind_pipeline call with the same pipeline does not count as
// already bound and records it.
void VkRoot::bind_pipeline(pipeline_state_object *pso, bool)
{
	if (!pso)
	{
		currentPipelineIndex = SIZE_MAX;
		currentPSO = nullptr;
		return;
	}
	const size_t index = static_cast<VkPSOId *>(pso)->psoID;
	if (pipelineAlreadyBound(index))
		return;
	currentPipelineIndex = index;
	bindCurrentPipelineForPass();
}

// Takes one set from the frame's pools. It is not freed singly: the pools are reset as a whole
// when the frame comes round again, so the set must not be kept beyond the frame.
vk::DescriptorSet VkRoot::allocateDescriptorSet(vk::DescriptorSetLayout layout, vk::DescriptorType type,
                                                uint32_t descriptors)
{
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	const vk::DescriptorPool pool = frame.getDescriptorPool(1, type, descriptors);
	try
	{
		return dev.allocateDescriptorSets({pool, layout}).front();
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_ERROR, "allocateDescriptorSets: %s: %s", vk::to_string(resultOf(e)).c_str(), e.what());
		handleUnrecoverableError(resultOf(e));
	}
}

void VkRoot::set_constants(const void *data, const size_t &size)
{
	set_uniforms(0, {std::make_tuple(data, size)});
}

void VkRoot::set_uniforms(const size_t &first, const std::vector<std::tuple<const void *, size_t>> &blocks)
{
	// Nothing is drawn while there is no frame to draw into (a window without an area).
	if (!startedRenderPass)
		return;
	ASSERT_OR_RETURN(, currentPSO != nullptr, "currentPSO == NULL");
	// Block i goes to descriptor set first + i. Blocks past the pipeline's last uniform set are
	// dropped, and a null data pointer leaves that set as it was bound before.
	for (size_t i = 0; i < blocks.size() && first + i < currentPSO->uniformSetLayouts.size(); ++i)
	{
		const auto &[data, size] = blocks[i];
		if (data)
			set_uniforms_set(first + i, data, size);
	}
}

// Copies the data into the frame's uniform buffer and binds it at a dynamic offset, so many draws
// can share one descriptor set and differ only in the offset given at binding.
void VkRoot::set_uniforms_set(const size_t &set, const void *data, size_t size)
{
	ASSERT_OR_RETURN(, currentPSO != nullptr, "currentPSO == NULL");
	ASSERT_OR_RETURN(, size <= UINT32_MAX, "size (%zu) exceeds uint32_t max", size);
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	// Vulkan requires dynamic uniform offsets to be multiples of this limit.
	const auto alignment = static_cast<uint32_t>(physDeviceProperties.limits.minUniformBufferOffsetAlignment);
	{
		// Padded to a whole vec4 so that a shader reading its last member never reads past the range.
		const uint32_t range = checked32((size + 15) / 16 * 16, "uniform size");
		BlockBufferAllocator::AllocationResult piece;
		try
		{
			piece = frame.uniformBufferAllocator.alloc(range, alignment);
		}
		catch (const vk::SystemError &e)
		{
			handleUnrecoverableError(resultOf(e));
		}
		// Mapped blocks are written in place: for 20 bytes of data the range is 32, and the 12
		// bytes after the data are zeroed, as the memory may hold values from earlier use.
		if (piece.block && piece.block->pMappedMemory)
		{
			uint8_t *target = static_cast<uint8_t *>(piece.block->pMappedMemory) + piece.offset;
			std::memcpy(target, data, size);
			std::memset(target + size, 0, range - size);
		}
		else
		{
			// Without a mapping the padded copy is built first and handed to the allocator; if
			// that write fails, nothing is bound and the set keeps its earlier binding.
			std::vector<uint8_t> padded(range, 0);
			std::memcpy(padded.data(), data, size);
			if (!frame.uniformBufferAllocator.write(piece, padded.data(), range))
				return;
		}
		// A set already written for this pipeline and block buffer serves again with another dynamic offset.
		auto &sets = frame.perPSO_dynamicUniformBufferDescriptorSets[currentPSO];
		if (sets.size() != currentPSO->uniformSetLayouts.size())
			sets.resize(currentPSO->uniformSetLayouts.size());
		auto &cached = sets[set];
		// The buffer and range are fixed in the descriptor, so a new set is written only when
		// either differs, for example when the allocator has moved on to another block or the
		// uniform range has changed from 32 to 64 bytes.
		if (!cached || cached->buffer != piece.buffer || cached->range != range)
		{
			const vk::DescriptorSet created = allocateDescriptorSet(currentPSO->uniformSetLayouts[set],
			                                                        vk::DescriptorType::eUniformBufferDynamic, 1);
			const vk::DescriptorBufferInfo bufferInfo(piece.buffer, 0, range);
			dev.updateDescriptorSets(
			    vk::WriteDescriptorSet(created, 0, 0, vk::DescriptorType::eUniformBufferDynamic, {}, bufferInfo), {});
			cached = perFrameResources_t::UniformSet{piece.buffer, range, created};
		}
		const vk::DescriptorSet descriptor = cached->set;
		pCurrentDrawCmd.bindDescriptorSets(vk::PipelineBindPoint::eGraphics, currentPSO->layout,
		                                   static_cast<uint32_t>(set), descriptor, piece.offset);
	}
}

void VkRoot::bind_textures(const std::vector<texture_input> &texture_descriptions,
                           const std::vector<abstract_texture *> &textures)
{
	if (!startedRenderPass)
		return;
	ASSERT_OR_RETURN(, currentPSO != nullptr, "currentPSO == NULL");
	ASSERT(textures.size() <= texture_descriptions.size(), "Received more textures than expected");
	ASSERT(textures.size() <= UINT32_MAX, "Too many textures: %zu", textures.size());
	// The set has one binding per texture input of the pipeline, at the input's slot; each is written (an input
	// without a texture takes the default one), since the shader may read any of them.
	const size_t count = currentPSO->textures.size();
	const vk::DescriptorSet set = allocateDescriptorSet(
	    currentPSO->textureSetLayout, vk::DescriptorType::eCombinedImageSampler, static_cast<uint32_t>(count));
	// Sized once before the loop: the writes keep pointers into this vector, which a reallocation
	// would break.
	std::vector<vk::DescriptorImageInfo> images(count);
	std::vector<vk::WriteDescriptorSet> writes;
	for (size_t i = 0; i < count; ++i)
	{
		const pixel_format_target target =
		    i < texture_descriptions.size() ? texture_descriptions[i].target : currentPSO->textures[i].target;
		abstract_texture *texture = i < textures.size() ? textures[i] : nullptr;
		VkImageBase *image = nullptr;
		if (texture)
		{
			// The number names the concrete class, which the static_cast needs to reach the right
			// VkImageBase part of the object. The asserts then check the texture against the
			// target the input expects.
			switch (texture->backend_internal_value())
			{
			case 1:
				image = static_cast<VkTexture *>(texture);
				ASSERT(target == pixel_format_target::texture_2d, "Unexpected target type: (%d)", int(target));
				break;
			case 2:
				image = static_cast<VkTextureArray *>(texture);
				ASSERT(target == pixel_format_target::texture_2d_array, "Unexpected target type: (%d)", int(target));
				break;
			case 3:
				image = static_cast<VkDepthMapImage *>(texture);
				ASSERT(target == pixel_format_target::depth_map, "Unexpected target type: (%d)", int(target));
				break;
			case 4:
				image = static_cast<VkRenderedImage *>(texture);
				ASSERT(target == pixel_format_target::texture_2d, "Unexpected target type: (%d)", int(target));
				break;
			case 0:
				if (debugPartEnabled[LOG_FATAL])
					debug(LOG_FATAL, "Invalid internal texture type??");
				break;
			default:
				break;
			}
		}
		// An empty slot, or an image nothing has defined yet (sampling it would read an undefined layout), samples
		// the default texture of its kind.
		if (!image || !image->view || !image->layoutInitialised)
		{
			if (target == pixel_format_target::texture_2d)
				image = defaultTexture.get();
			else if (target == pixel_format_target::texture_2d_array)
				image = defaultArrayTexture.get();
			else if (target == pixel_format_target::depth_map)
				image = defaultDepthMap.get();
			else
				image = nullptr;
		}
		// Must be the layout the image is really in when sampled. The depth passes end in the
		// read-only depth layout, the scene pass in the shader-read one.
		const vk::ImageLayout layout = target == pixel_format_target::depth_map
		                                   ? vk::ImageLayout::eDepthStencilReadOnlyOptimal
		                                   : vk::ImageLayout::eShaderReadOnlyOptimal;
		images[i] = vk::DescriptorImageInfo(nullptr, image ? image->view.get() : vk::ImageView(), layout);
		writes.emplace_back(set, static_cast<uint32_t>(currentPSO->textures[i].id), 0, 1,
		                    vk::DescriptorType::eCombinedImageSampler, &images[i]);
	}
	if (!writes.empty())
		dev.updateDescriptorSets(writes, {});
	pCurrentDrawCmd.bindDescriptorSets(vk::PipelineBindPoint::eGraphics, currentPSO->layout,
	                                   currentPSO->textureSetIndex, set, {});
}

void VkRoot::bind_index_buffer(buffer &buf, const index_type &type)
{
	if (!startedRenderPass)
		return;
	ASSERT_OR_RETURN(, currentPSO != nullptr, "currentPSO == NULL");
	auto &casted_buf = static_cast<VkBuf &>(buf);
	ASSERT(casted_buf.bufferUsage == buffer::usage::index_buffer, "Passed gfx_api::buffer is not an index buffer");
	// A buffer never uploaded to has no Vulkan object to bind.
	if (!casted_buf.object)
		return;
	pCurrentDrawCmd.bindIndexBuffer(casted_buf.object, 0, to_vk(type));
}

void VkRoot::unbind_index_buffer(buffer &) {}

// Binds the buffers to consecutive bindings from first, all or none: with the middle one of three
// missing, leaving it out would move the third into the second's binding, so the whole call is
// dropped.
void VkRoot::bind_vertex_buffers(const size_t &first,
                                 const std::vector<std::tuple<buffer *, size_t>> &buffers_and_offsets)
{
	if (!startedRenderPass)
		return;
	ASSERT_OR_RETURN(, currentPSO != nullptr, "currentPSO == NULL");
	std::vector<vk::Buffer> buffers;
	std::vector<vk::DeviceSize> offsets;
	bool complete = true;
	for (const auto &input : buffers_and_offsets)
	{
		auto *buf = static_cast<VkBuf *>(std::get<0>(input));
		ASSERT(std::get<0>(input) != nullptr, "bind_vertex_buffers called with null vertex buffer");
		if (!buf || !buf->object)
		{
			// Nothing to bind in its place: the binding is skipped.
			complete = false;
			continue;
		}
		ASSERT(buf->bufferUsage == buffer::usage::vertex_buffer, "bind_vertex_buffers called with non-vertex-buffer");
		buffers.push_back(buf->object);
		offsets.push_back(vk::DeviceSize(std::get<1>(input)));
	}
	ASSERT(first <= UINT32_MAX, "first (%zu) exceeds uint32_t max", first);
	if (!complete || buffers.empty())
		return;
	pCurrentDrawCmd.bindVertexBuffers(static_cast<uint32_t>(first), buffers, offsets);
}

void VkRoot::unbind_vertex_buffers(const size_t &, const std::vector<std::tuple<buffer *, size_t>> &) {}

void VkRoot::disable_all_vertex_buffers() {}

// Copies the vertices into the frame's streaming buffer and binds them at binding 0. The memory is
// recycled with the frame, so the data needs no life beyond this call, but must be supplied again
// for the next frame.
void VkRoot::bind_streamed_vertex_buffers(const void *data, const size_t size)
{
	if (!startedRenderPass)
		return;
	ASSERT_OR_RETURN(, currentPSO != nullptr, "currentPSO == NULL");
	ASSERT_OR_RETURN(, size > 0, "bind_streamed_vertex_buffers called with size 0");
	ASSERT_OR_RETURN(, size <= UINT32_MAX, "size (%zu) exceeds uint32_t max", size);
	perFrameResources_t &frame = buffering_mechanism::get_current_resources();
	BlockBufferAllocator::AllocationResult piece;
	try
	{
		piece = frame.streamedVertexBufferAllocator.alloc(static_cast<uint32_t>(size), 16);
	}
	catch (const vk::SystemError &e)
	{
		handleUnrecoverableError(resultOf(e));
	}
	if (!data || !frame.streamedVertexBufferAllocator.write(piece, data, size))
		return;
	pCurrentDrawCmd.bindVertexBuffers(0, piece.buffer, vk::DeviceSize(piece.offset));
}

// The pipeline already fixes the topology, so the primitive type is not used. currentPSO is set
// only inside a started pass, which makes it the one check needed.
void VkRoot::draw(const size_t &offset, const size_t &count, const primitive_type &)
{
	if (currentPSO)
		pCurrentDrawCmd.draw(checked32(count, "count"), 1, checked32(offset, "offset"), 0);
}

void VkRoot::draw_elements(const size_t &offset, const size_t &count, const primitive_type &, const index_type &index)
{
	if (!startedRenderPass)
		return;
	ASSERT_OR_RETURN(, currentPSO != nullptr, "currentPSO == NULL");
	// The byte offset in indices of the buffer's own size: the 16-bit index at byte 8 is index 4, not 2.
	pCurrentDrawCmd.drawIndexed(checked32(count, "count"), 1,
	                            checked32(offset / (index == index_type::index32 ? 4 : 2), "offset"), 0, 0);
}

void VkRoot::draw_instanced(const size_t &offset, const size_t &count, const primitive_type &, size_t instance_count)
{
	if (currentPSO)
		pCurrentDrawCmd.draw(checked32(count, "count"), static_cast<uint32_t>(instance_count),
		                     checked32(offset, "offset"), 0);
}

// As draw_elements, with the byte offset turned into an index number: 24 bytes is index 6 for
// 32-bit indices and 12 for 16-bit ones.
void VkRoot::draw_elements_instanced(const size_t &offset, const size_t &count, const primitive_type &,
                                     const index_type &index, size_t instance_count)
{
	if (!startedRenderPass)
		return;
	ASSERT_OR_RETURN(, currentPSO != nullptr, "currentPSO == NULL");
	pCurrentDrawCmd.drawIndexed(checked32(count, "count"), static_cast<uint32_t>(instance_count),
	                            checked32(offset / (index == index_type::index32 ? 4 : 2), "offset"), 0, 0);
}

// The first value is the slope factor and the second the constant units, whatever the parameter
// names suggest. Both are kept because depth bias is command buffer state: setViewport() records
// them again when a pass for drawing starts, while an open pass takes them at once.
void VkRoot::set_polygon_offset(const float &offset, const float &slope)
{
	polygonOffsetFactor = offset;
	polygonOffsetUnits = slope;
	if (startedRenderPass)
		recordDepthBias(pCurrentDrawCmd);
}

void VkRoot::recordDepthBias(vk::CommandBuffer cmd)
{
	// As OpenGL's glPolygonOffset(factor, units), which the OpenGL backend passes the two values to: the first
	// scales with the polygon's depth slope, the second is the constant in units of the depth resolution.
	// A clamp of 0 would mean no clamp; with the feature the bias is kept within the depth range.
	cmd.setDepthBias(polygonOffsetUnits, physDeviceFeatures.depthBiasClamp ? 1.f : 0.f, polygonOffsetFactor);
}

void VkRoot::set_depth_range(const float &min, const float &max)
{
	if (!startedRenderPass)
		return;
	// A viewport carries its size along with the depth range, so the size of the current target
	// has to be repeated: the square depth map in a depth pass, the swapchain size otherwise.
	const vk::Extent2D size = currentRenderPassId == DEPTH_RENDER_PASS_ID
	                              ? vk::Extent2D(depthBufferResolution, depthBufferResolution)
	                              : swapchainSize;
	pCurrentDrawCmd.setViewport(0, vk::Viewport(0.f, 0.f, static_cast<float>(size.width),
	                                            static_cast<float>(size.height), min, max));
}

int32_t VkRoot::get_context_value(const context_value property)
{
	const auto &limits = physDeviceProperties.limits;
	switch (property)
	{
	case context_value::MAX_ELEMENTS_VERTICES:
	case context_value::MAX_ELEMENTS_INDICES:
		return 32000;
	case context_value::MAX_TEXTURE_SIZE:
		return static_cast<int32_t>(limits.maxImageDimension2D);
	case context_value::MAX_SAMPLES:
		return static_cast<int32_t>(getMaxUsableSampleCount(physDeviceProperties));
	case context_value::MAX_ARRAY_TEXTURE_LAYERS:
		return static_cast<int32_t>(limits.maxImageArrayLayers);
	case context_value::MAX_VERTEX_ATTRIBS:
		return static_cast<int32_t>(limits.maxVertexInputAttributes);
	case context_value::MAX_VERTEX_OUTPUT_COMPONENTS:
		// A value passed between the stages has to fit both: 128 outputs and 64 fragment inputs
		// give 64.
		return static_cast<int32_t>(std::min(limits.maxVertexOutputComponents, limits.maxFragmentInputComponents));
	}
	debug(LOG_FATAL, "Unsupported property");
	return 0;
}

// Size of the largest device-local heap in MiB; the shift by 20 turns 8589934592 bytes into 8192.
// With dedicatedOnly, a device that is not discrete reports 0 unless its vendorID is the one
// tested for.
uint32_t VkRoot::get_estimated_vram_mb(bool dedicatedOnly)
{
	const std::optional<uint32_t> largest = largestDeviceLocalMemoryHeap(physDeviceMemoryProperties);
	if (!debugAssert(largest.has_value(), "Couldn't find the largest device local memory heap?"))
		return 0;
	if (dedicatedOnly && physDeviceProperties.deviceType != vk::PhysicalDeviceType::eDiscreteGpu &&
	    physDeviceProperties.vendorID != 0x106B)
		return 0;
	return static_cast<uint32_t>(physDeviceMemoryProperties.memoryHeaps[*largest].size >> 20);
}

std::map<std::string, std::string> VkRoot::getBackendGameInfo()
{
	return {{"vulkan_vendor", std::to_string(physDeviceProperties.vendorID)},
	        {"vulkan_deviceID", std::to_string(physDeviceProperties.deviceID)},
	        {"vulkan_deviceType", vk::to_string(physDeviceProperties.deviceType)},
	        {"vulkan_deviceName", physDeviceProperties.deviceName.data()},
	        {"vulkan_apiversion", vulkanVersionString(physDeviceProperties.apiVersion)},
	        {"vulkan_driverversion", std::to_string(physDeviceProperties.driverVersion)}};
}

// True means the callback waits in pendingScreenshots for endRenderPass(), which may hand it a
// null image when the frame is not shown. On false it is not kept and will not be called.
bool VkRoot::getScreenshot(std::function<void(std::unique_ptr<iV_Image>)> callback)
{
	ASSERT_OR_RETURN(false, static_cast<bool>(callback), "Must provide a valid callback");
	// The copy is made when the frame ends; only formats of four bytes a pixel are read back.
	const vk::Format format = surfaceFormat.format;
	const bool readable = format == vk::Format::eB8G8R8A8Unorm || format == vk::Format::eB8G8R8A8Srgb ||
	                      format == vk::Format::eR8G8B8A8Unorm || format == vk::Format::eR8G8B8A8Srgb ||
	                      format == vk::Format::eA2B10G10R10UnormPack32 ||
	                      format == vk::Format::eA2R10G10B10UnormPack32;
	if (!swapchain || !startedRenderPass || !readable || !(swapchainUsage & vk::ImageUsageFlagBits::eTransferSrc))
	{
		debug(LOG_3D, "No frame to read back (swapchain format %s, usage %s)", vk::to_string(format).c_str(),
		      vk::to_string(swapchainUsage).c_str());
		return false;
	}
	pendingScreenshots.push_back(std::move(callback));
	return true;
}
} // namespace gfx_api
