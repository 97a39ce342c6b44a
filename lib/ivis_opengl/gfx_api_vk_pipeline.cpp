// Vulkan pipelines: the SPIR-V program of every shader mode, shader modules, descriptor-set layouts (uniform
// block k in set k, textures in the set after them), fixed-function state, and the pipeline records that
// build_pipeline hands out and binding builds per render pass.
#include "lib/ivis_opengl/gfx_api_vk_priv.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"

#include <physfs.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

namespace gfx_api
{
namespace
{
// Built before main runs and never changed.
const std::map<SHADER_MODE, VkShaderProgramInfo> vkShaderPrograms = {
    {SHADER_COMPONENT, {"shaders/vk/tcmask.vert.spv", "shaders/vk/tcmask.frag.spv", true, false, false, false, false}},
    {SHADER_COMPONENT_INSTANCED,
     {"shaders/vk/tcmask_instanced.vert.spv", "shaders/vk/tcmask_instanced.frag.spv", true, true, true, true, true}},
    {SHADER_COMPONENT_DEPTH_INSTANCED,
     {"shaders/vk/tcmask_depth_instanced.vert.spv", "shaders/vk/tcmask_depth_instanced.frag.spv", false, false, false,
      false, false}},
    {SHADER_NOLIGHT, {"shaders/vk/nolight.vert.spv", "shaders/vk/nolight.frag.spv", true, false, false, false, false}},
    {SHADER_NOLIGHT_INSTANCED,
     {"shaders/vk/nolight_instanced.vert.spv", "shaders/vk/nolight_instanced.frag.spv", true, false, false, false,
      false}},
    {SHADER_TERRAIN_DEPTH,
     {"shaders/vk/terrain_depth.vert.spv", "shaders/vk/terraindepth.frag.spv", false, false, false, false, false}},
    {SHADER_TERRAIN_DEPTHMAP,
     {"shaders/vk/terrain_depth_only.vert.spv", "shaders/vk/terrain_depth_only.frag.spv", false, false, false, false,
      false}},
    {SHADER_WATER,
     {"shaders/vk/terrain_water.vert.spv", "shaders/vk/water.frag.spv", true, false, false, false, false}},
    {SHADER_RECT, {"shaders/vk/rect.vert.spv", "shaders/vk/rect.frag.spv", false, false, false, false, false}},
    {SHADER_RECT_INSTANCED,
     {"shaders/vk/rect_instanced.vert.spv", "shaders/vk/rect_instanced.frag.spv", false, false, false, false, false}},
    {SHADER_TEXRECT,
     {"shaders/vk/rect.vert.spv", "shaders/vk/texturedrect.frag.spv", false, false, false, false, false}},
    {SHADER_GFX_COLOUR,
     {"shaders/vk/gfx_color.vert.spv", "shaders/vk/gfx.frag.spv", false, false, false, false, false}},
    {SHADER_GFX_TEXT,
     {"shaders/vk/gfx_text.vert.spv", "shaders/vk/texturedrect.frag.spv", false, false, false, false, false}},
    {SHADER_SKYBOX, {"shaders/vk/skybox.vert.spv", "shaders/vk/skybox.frag.spv", false, false, false, false, false}},
    {SHADER_GENERIC_COLOR,
     {"shaders/vk/generic.vert.spv", "shaders/vk/rect.frag.spv", false, false, false, false, false}},
    {SHADER_LINE, {"shaders/vk/line.vert.spv", "shaders/vk/rect.frag.spv", false, false, false, false, false}},
    {SHADER_TEXT, {"shaders/vk/rect.vert.spv", "shaders/vk/text.frag.spv", false, false, false, false, false}},
    {SHADER_TERRAIN_COMBINED_CLASSIC,
     {"shaders/vk/terrain_combined.vert.spv", "shaders/vk/terrain_combined_classic.frag.spv", true, true, true, true,
      false}},
    {SHADER_TERRAIN_COMBINED_MEDIUM,
     {"shaders/vk/terrain_combined.vert.spv", "shaders/vk/terrain_combined_medium.frag.spv", true, true, true, true,
      false}},
    {SHADER_TERRAIN_COMBINED_HIGH,
     {"shaders/vk/terrain_combined.vert.spv", "shaders/vk/terrain_combined_high.frag.spv", true, true, true, true,
      true}},
    {SHADER_WATER_CLASSIC,
     {"shaders/vk/terrain_water_classic.vert.spv", "shaders/vk/terrain_water_classic.frag.spv", true, false, false,
      false, false}},
    {SHADER_WATER_HIGH,
     {"shaders/vk/terrain_water_high.vert.spv", "shaders/vk/terrain_water_high.frag.spv", true, true, true, true,
      false}},
    {SHADER_WORLD_TO_SCREEN,
     {"shaders/vk/world_to_screen.vert.spv", "shaders/vk/world_to_screen.frag.spv", false, false, false, false, false}},
    {SHADER_DEBUG_TEXTURE2D_QUAD,
     {"shaders/vk/quad_texture2d.vert.spv", "shaders/vk/quad_texture2d.frag.spv", false, false, false, false, false}},
    {SHADER_DEBUG_TEXTURE2DARRAY_QUAD,
     {"shaders/vk/quad_texture2darray.vert.spv", "shaders/vk/quad_texture2darray.frag.spv", false, false, false, false,
      false}},
};

// The shadow-map programs write no colour: they are built early for the depth pass they draw in, so that no colour
// pass ever meets a fragment stage without an output.
const VkShaderProgramInfo *rowFor(SHADER_MODE mode)
{
	const auto it = vkShaderPrograms.find(mode);
	return it == vkShaderPrograms.end() ? nullptr : &it->second;
}

vk::Format attributeFormat(vertex_attribute_type type)
{
	switch (type)
	{
	case vertex_attribute_type::floats2:
		return vk::Format::eR32G32Sfloat;
	case vertex_attribute_type::floats3:
		return vk::Format::eR32G32B32Sfloat;
	case vertex_attribute_type::floats4:
		return vk::Format::eR32G32B32A32Sfloat;
	case vertex_attribute_type::bytes4_normalised:
		return vk::Format::eR8G8B8A8Unorm;
	case vertex_attribute_type::bytes4_integer:
		return vk::Format::eR8G8B8A8Uint;
	case vertex_attribute_type::int32_single:
		return vk::Format::eR32Sint;
	}
	debug(LOG_FATAL, "Unsupported vertex_attribute_type");
	return vk::Format::eUndefined;
}

vk::PrimitiveTopology topology(primitive_type primitive)
{
	switch (primitive)
	{
	case primitive_type::line_list:
		return vk::PrimitiveTopology::eLineList;
	case primitive_type::line_chain:
		return vk::PrimitiveTopology::eLineStrip;
	case primitive_type::triangle_list:
		return vk::PrimitiveTopology::eTriangleList;
	case primitive_type::triangle_chain:
		return vk::PrimitiveTopology::eTriangleStrip;
	}
	debug(LOG_FATAL, "Unsupported primitive_type");
	return vk::PrimitiveTopology::ePointList;
}

vk::PipelineColorBlendAttachmentState blendState(REND_MODE mode, uint8_t mask)
{
	vk::PipelineColorBlendAttachmentState state;
	state.colorWriteMask = mask ? (vk::ColorComponentFlagBits::eR | vk::ColorComponentFlagBits::eG |
	                               vk::ColorComponentFlagBits::eB | vk::ColorComponentFlagBits::eA)
	                            : vk::ColorComponentFlags();
	auto set = [&state](vk::BlendFactor src, vk::BlendFactor dst) {
		state.blendEnable = VK_TRUE;
		state.srcColorBlendFactor = state.srcAlphaBlendFactor = src;
		state.dstColorBlendFactor = state.dstAlphaBlendFactor = dst;
		state.colorBlendOp = state.alphaBlendOp = vk::BlendOp::eAdd;
	};
	switch (mode)
	{
	case REND_MODE::blend_alpha:
		set(vk::BlendFactor::eSrcAlpha, vk::BlendFactor::eOneMinusSrcAlpha);
		break;
	case REND_MODE::blend_add:
		set(vk::BlendFactor::eSrcAlpha, vk::BlendFactor::eOne);
		break;
	case REND_MODE::blend_none:
		state.blendEnable = VK_FALSE;
		break;
	case REND_MODE::blend_multiply:
		set(vk::BlendFactor::eDstColor, vk::BlendFactor::eOneMinusSrcAlpha);
		state.srcAlphaBlendFactor = vk::BlendFactor::eDstAlpha;
		break;
	case REND_MODE::blend_premultiplied_alpha:
	case REND_MODE::blend_premultiplied_text:
		set(vk::BlendFactor::eOne, vk::BlendFactor::eOneMinusSrcAlpha);
		break;
	default:
		debug(LOG_FATAL, "Wrong alpha state");
		debug(LOG_FATAL, "Unsupported blend_state");
		state = vk::PipelineColorBlendAttachmentState();
		break;
	}
	return state;
}

vk::PipelineDepthStencilStateCreateInfo depthStencilState(const rasterizer_state_values &state)
{
	vk::PipelineDepthStencilStateCreateInfo info;
	switch (state.depth_mode)
	{
	case DEPTH_MODE::depth_test_write:
		info.depthTestEnable = info.depthWriteEnable = VK_TRUE;
		info.depthCompareOp = vk::CompareOp::eLessOrEqual;
		break;
	case DEPTH_MODE::depth_test_nowrite:
		info.depthTestEnable = VK_TRUE;
		info.depthCompareOp = vk::CompareOp::eLessOrEqual;
		break;
	case DEPTH_MODE::depth_notest_write:
		// Writing without testing: the test always passes.
		info.depthTestEnable = info.depthWriteEnable = VK_TRUE;
		info.depthCompareOp = vk::CompareOp::eAlways;
		break;
	case DEPTH_MODE::depth_notest_nowrite:
		info.depthCompareOp = vk::CompareOp::eNever;
		break;
	default:
		debug(LOG_FATAL, "Wrong depth mode");
		debug(LOG_FATAL, "Reached end of function");
		info.depthCompareOp = vk::CompareOp::eNever;
		break;
	}
	switch (state.stencil)
	{
	case stencil_mode::stencil_volume_count:
		info.stencilTestEnable = VK_TRUE;
		info.front = vk::StencilOpState(vk::StencilOp::eKeep, vk::StencilOp::eIncrementAndWrap, vk::StencilOp::eKeep,
		                                vk::CompareOp::eAlways, ~0u, ~0u, 0);
		info.back = vk::StencilOpState(vk::StencilOp::eKeep, vk::StencilOp::eDecrementAndWrap, vk::StencilOp::eKeep,
		                               vk::CompareOp::eAlways, ~0u, ~0u, 0);
		break;
	case stencil_mode::stencil_draw_where_set:
		info.stencilTestEnable = VK_TRUE;
		info.front = info.back = vk::StencilOpState(vk::StencilOp::eKeep, vk::StencilOp::eKeep, vk::StencilOp::eKeep,
		                                            vk::CompareOp::eLess, ~0u, ~0u, 0);
		break;
	default:
		break;
	}
	return info;
}

// Pipelines declare clockwise front faces, so culling the OpenGL front face culls the Vulkan back face. The shadow
// casters' depth pass is drawn with the same flip of y as the scene, so its OpenGL back faces are the Vulkan front
// faces: culling the Vulkan back face there would cast shadows from the faces OpenGL drops.
std::pair<vk::CullModeFlags, vk::FrontFace> cullMode(cull_mode mode)
{
	switch (mode)
	{
	case cull_mode::cull_gl_front:
		return {vk::CullModeFlagBits::eBack, vk::FrontFace::eClockwise};
	case cull_mode::cull_gl_back:
	case cull_mode::cull_shadow_back:
		return {vk::CullModeFlagBits::eFront, vk::FrontFace::eClockwise};
	case cull_mode::cull_off:
		return {vk::CullModeFlagBits::eNone, vk::FrontFace::eClockwise};
	}
	return {vk::CullModeFlagBits::eNone, vk::FrontFace::eCounterClockwise};
}

// Drivers take SPIR-V unchecked: a module must start with the magic number, its instructions must end exactly
// at the end of the file, and it must have an entry point called "main".
bool spirvLooksWhole(const std::vector<uint32_t> &words)
{
	if (words.size() < 5 || words[0] != 0x07230203u)
		return false;
	bool hasMain = false;
	size_t at = 5;
	while (at < words.size())
	{
		const uint32_t count = words[at] >> 16;
		const uint32_t opcode = words[at] & 0xFFFFu;
		if (count == 0 || count > words.size() - at)
			return false;
		if (opcode == 15 && count >= 4) // OpEntryPoint: model, function id, name
		{
			const char *name = reinterpret_cast<const char *>(&words[at + 3]);
			const size_t room = (count - 3) * sizeof(uint32_t);
			hasMain = hasMain || (strnlen(name, room) < room && std::strcmp(name, "main") == 0);
		}
		at += count;
	}
	return hasMain;
}

// The (set, binding) pairs a module's variables are decorated with.
std::vector<std::pair<uint32_t, uint32_t>> spirvDescriptorBindings(const std::vector<uint32_t> &words)
{
	std::map<uint32_t, std::pair<std::optional<uint32_t>, std::optional<uint32_t>>> byId;
	for (size_t at = 5; at < words.size();)
	{
		const uint32_t count = words[at] >> 16;
		const uint32_t opcode = words[at] & 0xFFFFu;
		if (opcode == 71 && count >= 4) // OpDecorate target decoration literal
		{
			if (words[at + 2] == 34) // DescriptorSet
				byId[words[at + 1]].first = words[at + 3];
			else if (words[at + 2] == 33) // Binding
				byId[words[at + 1]].second = words[at + 3];
		}
		at += std::max<uint32_t>(count, 1);
	}
	std::vector<std::pair<uint32_t, uint32_t>> result;
	for (const auto &[id, decoration] : byId)
	{
		if (decoration.first && decoration.second)
			result.emplace_back(*decoration.first, *decoration.second);
	}
	return result;
}

// A module that reads a descriptor the pipeline layout does not have would be undefined behaviour in the driver.
bool bindingsFitLayout(const std::vector<uint32_t> &words, const pipeline_create_info &info, const std::string &path)
{
	const size_t blocks = info.uniform_blocks.size();
	for (const auto &[set, binding] : spirvDescriptorBindings(words))
	{
		bool provided = false;
		if (set < blocks)
			provided = binding == 0;
		else if (set == blocks)
			provided = std::any_of(info.texture_desc.begin(), info.texture_desc.end(),
			                       [binding = binding](const texture_input &t) { return t.id == binding; });
		if (!provided)
		{
			debug(LOG_ERROR, "Shader %s uses set %u binding %u, which the pipeline does not provide", path.c_str(), set,
			      binding);
			return false;
		}
	}
	return true;
}
} // namespace

vk::ShaderModule VkPSO::get_module(const std::string &name, const pipeline_create_info &info,
                                   const vk::DispatchLoaderDynamic &vkDynLoader) const
{
	const std::vector<uint32_t> tmp = readShaderBuf(name);
	if (!debugAssert(tmp.size() > 0, "Failed to read shader: %s", name.c_str()))
		return nullptr;
	if (!bindingsFitLayout(tmp, info, name))
		return nullptr;
	return dev.createShaderModule({{}, tmp.size() * sizeof(uint32_t), tmp.data()}, nullptr, vkDynLoader);
}

VkShaderProgramInfo vkShaderProgramFor(SHADER_MODE mode)
{
	const VkShaderProgramInfo *row = rowFor(mode);
	return row ? *row : VkShaderProgramInfo{};
}

std::vector<uint32_t> VkPSO::readShaderBuf(const std::string &path)
{
	// Read whole through the handle that was judged: a pipe swapped in after a look at the name is never waited on.
	// An oversized file fails the loader's own assertion.
	std::vector<char> bytes;
	const VxFileRead read = vxReadWholeFile(path.c_str(), bytes);
	if (debugPartEnabled[LOG_3D])
	{
		const char *directory = PHYSFS_getRealDir(path.c_str());
		debug(LOG_3D, "Reading...[directory: %s] %s", directory ? directory : "", path.c_str());
	}
	if (read == VxFileRead::Refused || !debugAssert(read == VxFileRead::Read, "Could not open %s", path.c_str()))
		return {};
	// Whole words only: trailing bytes are not read.
	std::vector<uint32_t> words(bytes.size() / sizeof(uint32_t), 0);
	if (!words.empty())
		memcpy(words.data(), bytes.data(), words.size() * sizeof(uint32_t));
	// Drivers take SPIR-V unchecked: a broken or foreign file from the data or a mod must not reach them.
	if (!words.empty() && !spirvLooksWhole(words))
	{
		debug(LOG_ERROR, "%s is not a whole SPIR-V module", path.c_str());
		return {};
	}
	return words;
}

VkPSO::~VkPSO()
{
	if (pipeline)
		dev.destroyPipeline(pipeline, nullptr, *pVkDynLoader);
	if (vertexShader)
		dev.destroyShaderModule(vertexShader, nullptr, *pVkDynLoader);
	if (fragmentShader)
		dev.destroyShaderModule(fragmentShader, nullptr, *pVkDynLoader);
	if (layout)
		dev.destroyPipelineLayout(layout, nullptr, *pVkDynLoader);
	if (textureSetLayout)
		dev.destroyDescriptorSetLayout(textureSetLayout, nullptr, *pVkDynLoader);
	for (auto sampler : samplers)
		dev.destroySampler(sampler, nullptr, *pVkDynLoader);
	for (auto setLayout : uniformSetLayouts)
		dev.destroyDescriptorSetLayout(setLayout, nullptr, *pVkDynLoader);
	renderpass_compat.reset();
}

vk::SamplerCreateInfo VkPSO::to_vk(const sampler_type &type, const pixel_format_target &target,
                                   border_color border) const
{
	vk::SamplerCreateInfo info;
	info.unnormalizedCoordinates = VK_FALSE;
	info.borderColor = vk::BorderColor::eFloatTransparentBlack;
	info.minLod = info.maxLod = 0.f;
	info.maxAnisotropy = 1.f;
	auto plain = [&info](vk::Filter filter, vk::SamplerAddressMode address) {
		info.magFilter = info.minFilter = filter;
		info.mipmapMode = vk::SamplerMipmapMode::eNearest;
		info.addressModeU = info.addressModeV = info.addressModeW = address;
	};
	auto bordered = [&]() {
		switch (border)
		{
		case border_color::border_unset:
		case border_color::border_clear_black:
			info.borderColor = vk::BorderColor::eFloatTransparentBlack;
			break;
		case border_color::border_solid_black:
			info.borderColor = vk::BorderColor::eFloatOpaqueBlack;
			break;
		case border_color::border_solid_white:
			info.borderColor = vk::BorderColor::eFloatOpaqueWhite;
			break;
		default:
			debug(LOG_FATAL, "Unsupported border_color");
			info.borderColor = vk::BorderColor::eFloatTransparentBlack;
			break;
		}
		// Depth maps are read through shadow samplers: the comparison happens in the sampler.
		if (target == pixel_format_target::depth_map)
		{
			info.compareEnable = VK_TRUE;
			info.compareOp = vk::CompareOp::eLessOrEqual;
		}
	};
	auto trilinear = [&](vk::SamplerAddressMode address) {
		info.magFilter = info.minFilter = vk::Filter::eLinear;
		info.mipmapMode = vk::SamplerMipmapMode::eLinear;
		info.addressModeU = info.addressModeV = info.addressModeW = address;
		// Enabling anisotropy on a device without the feature is invalid: such a device filters without it.
		info.anisotropyEnable = root->physDeviceFeatures.samplerAnisotropy;
		info.maxAnisotropy =
		    info.anisotropyEnable ? std::min(root->physDeviceProperties.limits.maxSamplerAnisotropy, 16.f) : 1.f;
		info.maxLod = 1000.f;
		if (root->mipLodBiasSupport == 2)
			info.mipLodBias = root->mipLodBias.value_or(0.f);
	};
	switch (type)
	{
	case sampler_type::linear_clamp:
		plain(vk::Filter::eLinear, vk::SamplerAddressMode::eClampToEdge);
		break;
	case sampler_type::linear_repeat:
		plain(vk::Filter::eLinear, vk::SamplerAddressMode::eRepeat);
		break;
	case sampler_type::linear_border:
		plain(vk::Filter::eLinear, vk::SamplerAddressMode::eClampToBorder);
		bordered();
		break;
	case sampler_type::trilinear_clamp:
		trilinear(vk::SamplerAddressMode::eClampToEdge);
		break;
	case sampler_type::nearest_clamp:
		plain(vk::Filter::eNearest, vk::SamplerAddressMode::eClampToEdge);
		break;
	case sampler_type::nearest_border:
		plain(vk::Filter::eNearest, vk::SamplerAddressMode::eClampToBorder);
		bordered();
		break;
	case sampler_type::trilinear_repeat:
		trilinear(vk::SamplerAddressMode::eRepeat);
		break;
	default:
		debug(LOG_FATAL, "Unsupported sampler_type");
		plain(vk::Filter::eNearest, vk::SamplerAddressMode::eRepeat);
		info.maxAnisotropy = 0.f;
		break;
	}
	return info;
}

std::unique_ptr<VkPSO> VkRoot::buildPSO(const pipeline_create_info &info, size_t renderPassId, code_part failurePart)
{
	const RenderPassDetails &pass = renderPasses[renderPassId];
	const vk::RenderPass renderPass = pass.rp;
	const vk::SampleCountFlagBits rasterizationSamples = pass.samples;
	const vk::PhysicalDeviceLimits &limits = physDeviceProperties.limits;
	auto pso = std::make_unique<VkPSO>();
	pso->dev = dev;
	pso->pVkDynLoader = &vkDynLoader;
	const vk::DispatchLoaderDynamic &d = vkDynLoader;
	pso->renderpass_compat = pass.rp_compat_info;
	pso->root = this;
	pso->textures = info.texture_desc;
	pso->uniformBlockCount = info.uniform_blocks.size();
	try
	{
		std::vector<vk::DescriptorSetLayout> sets;
		const vk::ShaderStageFlags blockStages = vk::ShaderStageFlagBits::eAllGraphics;
		for (size_t i = 0; i < info.uniform_blocks.size(); ++i)
		{
			const vk::DescriptorSetLayoutBinding binding(0, vk::DescriptorType::eUniformBufferDynamic, 1, blockStages);
			pso->uniformSetLayouts.push_back(dev.createDescriptorSetLayout({{}, binding}, nullptr, d));
			sets.push_back(pso->uniformSetLayouts.back());
		}
		// The bindings point into the samplers: room for all of them first, so that none moves.
		pso->samplers.reserve(info.texture_desc.size());
		std::vector<vk::DescriptorSetLayoutBinding> bindings;
		for (const auto &texture : info.texture_desc)
		{
			pso->samplers.push_back(
			    dev.createSampler(pso->to_vk(texture.sampler, texture.target, texture.border), nullptr, d));
			bindings.emplace_back(static_cast<uint32_t>(texture.id), vk::DescriptorType::eCombinedImageSampler, 1,
			                      vk::ShaderStageFlagBits::eFragment, &pso->samplers.back());
		}
		pso->textureSetLayout = dev.createDescriptorSetLayout({{}, bindings}, nullptr, d);
		pso->textureSetIndex = static_cast<uint32_t>(pso->uniformSetLayouts.size());
		pso->hasTextureSet = !info.texture_desc.empty();
		sets.push_back(pso->textureSetLayout);
		const vk::PipelineLayoutCreateInfo layoutCreateInfo({}, sets);
		ASSERT(layoutCreateInfo.setLayoutCount <= limits.maxBoundDescriptorSets,
		       "Pipeline layout set count (%u) exceeds limits.maxBoundDescriptorSets (%u)",
		       layoutCreateInfo.setLayoutCount, limits.maxBoundDescriptorSets);
		pso->layout = dev.createPipelineLayout(layoutCreateInfo, nullptr, d);

		vk::PipelineMultisampleStateCreateInfo multisample;
		multisample.rasterizationSamples = rasterizationSamples;
		const vk::PipelineViewportStateCreateInfo viewport({}, 1, nullptr, 1, nullptr);
		ASSERT(viewport.viewportCount <= limits.maxViewports, "viewportCount (%u) exceeds limits.maxViewports (%u)",
		       viewport.viewportCount, limits.maxViewports);
		const std::array<vk::DynamicState, 3> dynamic = {vk::DynamicState::eScissor, vk::DynamicState::eViewport,
		                                                 vk::DynamicState::eDepthBias};
		const vk::PipelineDynamicStateCreateInfo dynamicState({}, dynamic);
		// Strips restart at the largest index value, as OpenGL's fixed-index restart does.
		const bool strip =
		    info.primitive == primitive_type::triangle_chain || info.primitive == primitive_type::line_chain;
		const vk::PipelineInputAssemblyStateCreateInfo assembly({}, topology(info.primitive),
		                                                        strip ? VK_TRUE : VK_FALSE);

		std::vector<vk::VertexInputBindingDescription> buffers;
		std::vector<vk::VertexInputAttributeDescription> attributes;
		for (size_t i = 0; i < info.attribute_descriptions.size(); ++i)
		{
			const auto &buffer = info.attribute_descriptions[i];
			ASSERT(buffer.stride <= limits.maxVertexInputBindingStride,
			       "buffer.stride (%zu) exceeds limits.maxVertexInputBindingStride (%u)", buffer.stride,
			       limits.maxVertexInputBindingStride);
			buffers.emplace_back(static_cast<uint32_t>(i), static_cast<uint32_t>(buffer.stride),
			                     buffer.rate == vertex_attribute_input_rate::per_instance
			                         ? vk::VertexInputRate::eInstance
			                         : vk::VertexInputRate::eVertex);
			for (const auto &attribute : buffer.attributes)
			{
				ASSERT(attribute.offset <= limits.maxVertexInputAttributeOffset,
				       "attribute.offset (%zu) exceeds limits.maxVertexInputAttributeOffset (%u)", attribute.offset,
				       limits.maxVertexInputAttributeOffset);
				attributes.emplace_back(static_cast<uint32_t>(attribute.id), static_cast<uint32_t>(i),
				                        attributeFormat(attribute.type), static_cast<uint32_t>(attribute.offset));
			}
		}
		ASSERT(buffers.size() <= limits.maxVertexInputBindings,
		       "vertexBindingDescriptionCount (%zu) exceeds limits.maxVertexInputBindings (%u)", buffers.size(),
		       limits.maxVertexInputBindings);
		ASSERT(attributes.size() <= limits.maxVertexInputAttributes,
		       "vertexAttributeDescriptionCount (%zu) exceeds limits.maxVertexInputAttributes (%u)", attributes.size(),
		       limits.maxVertexInputAttributes);
		const vk::PipelineVertexInputStateCreateInfo vertexInput({}, buffers, attributes);

		const auto attachment = blendState(info.state.blend_state, info.state.output_mask);
		// The depth pass has no colour attachment, and a blend state must have as many attachments as the subpass.
		const bool depthOnly = renderPass == renderPasses[DEPTH_RENDER_PASS_ID].rp;
		const vk::PipelineColorBlendStateCreateInfo blend({}, VK_FALSE, vk::LogicOp::eClear, depthOnly ? 0u : 1u,
		                                                  &attachment, {0.f, 0.f, 0.f, 0.f});
		const vk::PipelineDepthStencilStateCreateInfo depth = depthStencilState(info.state);
		const auto [cull, frontFace] = cullMode(info.state.cull);
		vk::PipelineRasterizationStateCreateInfo raster({}, VK_FALSE, VK_FALSE, vk::PolygonMode::eFill, cull,
		                                                frontFace);
		raster.lineWidth = 1.f;
		raster.depthBiasEnable = info.state.offset == polygon_offset::offset_on;

		const VkShaderProgramInfo *row = rowFor(info.shader);
		if (!row)
			throw std::out_of_range("map::at:  key not found");
		const std::string vertexPath = row->vertexSpv;
		const std::string fragmentPath = row->fragmentSpv;
		pso->vertexShader = pso->get_module(vertexPath, info, d);
		pso->fragmentShader = pso->get_module(fragmentPath, info, d);
		// A module that could not be made must not reach the pipeline creation.
		if (!pso->vertexShader || !pso->fragmentShader)
			throw vk::SystemError(vk::make_error_code(vk::Result::eErrorInitializationFailed),
			                      "a shader module could not be made");
		std::array<vk::PipelineShaderStageCreateInfo, 2> stages = {
		    vk::PipelineShaderStageCreateInfo({}, vk::ShaderStageFlagBits::eVertex, pso->vertexShader, "main"),
		    vk::PipelineShaderStageCreateInfo({}, vk::ShaderStageFlagBits::eFragment, pso->fragmentShader, "main")};

		std::vector<uint32_t> values;
		std::vector<vk::SpecializationMapEntry> entries;
		auto add = [&values, &entries](uint32_t id, uint32_t value) {
			entries.emplace_back(id, static_cast<uint32_t>(values.size() * sizeof(uint32_t)), sizeof(uint32_t));
			values.push_back(value);
		};
		if (mipLodBiasSupport == 1 && row->useMipLodBiasConstant)
		{
			const float bias = mipLodBias.value_or(0.f);
			uint32_t bits = 0;
			std::memcpy(&bits, &bias, sizeof(bits));
			add(0, bits);
		}
		const uint32_t shadowValues[3] = {static_cast<uint32_t>(shadowConstants.shadowMode),
		                                  static_cast<uint32_t>(shadowConstants.shadowFilterSize),
		                                  static_cast<uint32_t>(shadowConstants.shadowCascadesCount)};
		const bool shadowUsed[3] = {row->useShadowModeConstant, row->useShadowFilterSizeConstant,
		                            row->useShadowCascadesCountConstant};
		for (uint32_t i = 0; i < 3; ++i)
		{
			if (!shadowUsed[i])
				continue;
			add(i + 1, shadowValues[i]);
			pso->usesShadowConstants = true;
		}
		if (row->usePointLightsConstant)
		{
			add(4, shadowConstants.pointLightsEnabled ? 1u : 0u);
			pso->usesPointLightConstant = true;
		}
		const vk::SpecializationInfo specialization(entries, vk::ArrayProxyNoTemporaries<const uint32_t>(values));
		if (!entries.empty())
		{
			ASSERT(stages[1].pSpecializationInfo == nullptr,
			       "get_stages unexpectedly set pSpecializationInfo - this will overwrite!");
			stages[1].pSpecializationInfo = &specialization;
		}

		vk::GraphicsPipelineCreateInfo create({}, stages, &vertexInput, &assembly, nullptr, &viewport, &raster,
		                                      &multisample, &depth, &blend, &dynamicState, pso->layout);
		create.renderPass = renderPass;
		create.subpass = 0;
		const auto result = dev.createGraphicsPipeline(nullptr, create, nullptr, d);
		if (result.result == vk::Result::ePipelineCompileRequired)
			throw vk::SystemError(vk::make_error_code(result.result), "createGraphicsPipeline");
		pso->pipeline = result.value;
	}
	catch (const vk::SystemError &e)
	{
		// The objects made so far go with the pipeline record.
		debug(failurePart, "Failed to build pipeline, with error: %s: %s", vk::to_string(resultOf(e)).c_str(),
		      e.what());
		pso->broken = true;
		pso->failure = resultOf(e);
	}
	catch (const std::exception &e)
	{
		debug(failurePart, "Failed to build pipeline, with error: %s", e.what());
		pso->broken = true;
		pso->failure = vk::Result::eErrorUnknown;
	}
	return pso;
}

pipeline_state_object *VkRoot::build_pipeline(pipeline_state_object *existing, const pipeline_create_info &info)
{
	const VkPSOId *given = static_cast<const VkPSOId *>(existing);
	const size_t passId = currentRenderPassId;
	// Without the pass (no swapchain while the window has no area) the pipeline is built on its first bind.
	std::unique_ptr<VkPSO> built;
	if (dev && renderPasses.size() > passId && renderPasses[passId].rp)
		built = buildPSO(info, passId, given ? LOG_ERROR : LOG_FATAL);
	const bool failed = built && built->broken;
	if (given)
	{
		auto *id = new VkPSOId();
		// Only the current pass's pipeline is made again; a failed build leaves the one in use.
		id->psoID = given->psoID;
		id->broken = failed;
		if (built && !failed && id->psoID < createdPipelines.size())
		{
			auto &slot = createdPipelines[id->psoID].renderPassPSOs[passId];
			if (slot.get() == currentPSO)
				currentPSO = nullptr;
			retirePSO(slot);
			slot = std::move(built);
		}
		return id;
	}
	// A description that cannot be built at all (a missing or broken shader file from the data or a mod) is the end
	// of this renderer: what it should draw would never be drawn, and the next rebuild of the render passes would
	// fail on it anyway.
	if (failed)
		handleUnrecoverableError(built->failure);
	auto *id = new VkPSOId();
	id->psoID = createdPipelines.size();
	createdPipelines.emplace_back();
	createdPipelines.back().createInfo = info;
	createdPipelines.back().renderPassPSOs[passId] = std::move(built);
	return id;
}

bool VkRoot::debugRecompileAllPipelines()
{
	for (auto &created : createdPipelines)
	{
		for (size_t passId = 0; passId < renderPassCount; ++passId)
		{
			auto &pso = created.renderPassPSOs[passId];
			if (!pso)
				continue;
			ASSERT(pso->renderpass_compat, "Pipeline has no associated renderpass compat structure");
			std::unique_ptr<VkPSO> rebuilt = buildPSO(created.createInfo, passId);
			// A build that failed (a shader file being edited) is logged and keeps the pipeline in use: thrown, it
			// would leave the debug panel's button with nothing above to catch it and end the game.
			if (rebuilt->broken)
				continue;
			if (pso.get() == currentPSO)
				currentPSO = nullptr;
			retirePSO(pso);
			pso = std::move(rebuilt);
		}
	}
	return true;
}

bool VkRoot::setShadowConstants(lighting_constants values)
{
	if (values == shadowConstants)
		return true;
	shadowConstants = values;
	for (auto &created : createdPipelines)
	{
		for (size_t passId = 0; passId < renderPassCount; ++passId)
		{
			auto &pso = created.renderPassPSOs[passId];
			if (!pso)
				continue;
			ASSERT(pso->renderpass_compat, "Pipeline has no associated renderpass compat structure");
			if (!pso->usesShadowConstants && !pso->usesPointLightConstant)
				continue;
			// A build that failed keeps the pipeline in use, with the values it was built with.
			std::unique_ptr<VkPSO> rebuilt = buildPSO(created.createInfo, passId);
			if (rebuilt->broken)
				continue;
			if (pso.get() == currentPSO)
				currentPSO = nullptr;
			retirePSO(pso);
			pso = std::move(rebuilt);
		}
	}
	return true;
}

void VkRoot::rebuildPipelinesIfNecessary()
{
	ASSERT(renderPasses.size() > DEFAULT_RENDER_PASS_ID && renderPasses[DEFAULT_RENDER_PASS_ID].rp_compat_info,
	       "Called before rendering pass is set up");
	currentPSO = nullptr;
	for (auto &created : createdPipelines)
	{
		for (size_t passId = 0; passId < renderPassCount; ++passId)
		{
			auto &pso = created.renderPassPSOs[passId];
			if (!pso)
				continue;
			ASSERT(pso->renderpass_compat, "Pipeline has no associated renderpass compat structure");
			const auto &now = renderPasses[passId].rp_compat_info;
			if (pso->renderpass_compat && now && now->isCompatibleWith(*pso->renderpass_compat))
				continue;
			std::unique_ptr<VkPSO> rebuilt = buildPSO(created.createInfo, passId);
			// A build that failed keeps the old pipeline and fails the swapchain's rebuild, which the next frame
			// end tries again; a broken pipeline in its place would look fitted to the pass and never be rebuilt.
			if (rebuilt->broken)
				throw vk::SystemError(vk::make_error_code(rebuilt->failure),
				                      "A pipeline could not be built for the new render pass");
			// No submitted work uses it any more: the device was waited for before the passes were made again.
			pso = std::move(rebuilt);
		}
	}
}
} // namespace gfx_api
