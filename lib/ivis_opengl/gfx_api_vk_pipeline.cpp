// Vulkan pipelines: the SPIR-V program of every shader mode, shader modules, descriptor-set layouts (uniform
// block k in set k, textures in the set after them), fixed-function state, and the pipeline records that
// build_pipeline hands out and binding builds per render pass.
#include "lib/ivis_opengl/gfx_api_vk_priv.h"

#include "lib/framework/debug.h"

#include <physfs.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace gfx_api
{
namespace
{
struct ProgramRow
{
	SHADER_MODE mode;
	VkShaderProgram program;
};

const ProgramRow programRows[] = {
    {SHADER_COMPONENT, {"tcmask.vert", "tcmask.frag"}},
    {SHADER_COMPONENT_INSTANCED, {"tcmask_instanced.vert", "tcmask_instanced.frag"}},
    {SHADER_COMPONENT_DEPTH_INSTANCED, {"tcmask_depth_instanced.vert", "tcmask_depth_instanced.frag"}},
    {SHADER_NOLIGHT, {"nolight.vert", "nolight.frag"}},
    {SHADER_NOLIGHT_INSTANCED, {"nolight_instanced.vert", "nolight_instanced.frag"}},
    {SHADER_TERRAIN_DEPTH, {"terrain_depth.vert", "terraindepth.frag"}},
    {SHADER_TERRAIN_DEPTHMAP, {"terrain_depth_only.vert", "terrain_depth_only.frag"}},
    {SHADER_WATER, {"terrain_water.vert", "water.frag"}},
    {SHADER_RECT, {"rect.vert", "rect.frag"}},
    {SHADER_RECT_INSTANCED, {"rect_instanced.vert", "rect_instanced.frag"}},
    {SHADER_TEXRECT, {"rect.vert", "texturedrect.frag"}},
    {SHADER_GFX_COLOUR, {"gfx_color.vert", "gfx.frag"}},
    {SHADER_GFX_TEXT, {"gfx_text.vert", "texturedrect.frag"}},
    {SHADER_SKYBOX, {"skybox.vert", "skybox.frag"}},
    {SHADER_GENERIC_COLOR, {"generic.vert", "rect.frag"}},
    {SHADER_LINE, {"line.vert", "rect.frag"}},
    {SHADER_TEXT, {"rect.vert", "text.frag"}},
    {SHADER_TERRAIN_COMBINED_CLASSIC, {"terrain_combined.vert", "terrain_combined_classic.frag"}},
    {SHADER_TERRAIN_COMBINED_MEDIUM, {"terrain_combined.vert", "terrain_combined_medium.frag"}},
    {SHADER_TERRAIN_COMBINED_HIGH, {"terrain_combined.vert", "terrain_combined_high.frag"}},
    {SHADER_WATER_CLASSIC, {"terrain_water_classic.vert", "terrain_water_classic.frag"}},
    {SHADER_WATER_HIGH, {"terrain_water_high.vert", "terrain_water_high.frag"}},
    {SHADER_WORLD_TO_SCREEN, {"world_to_screen.vert", "world_to_screen.frag"}},
    {SHADER_DEBUG_TEXTURE2D_QUAD, {"quad_texture2d.vert", "quad_texture2d.frag"}},
    {SHADER_DEBUG_TEXTURE2DARRAY_QUAD, {"quad_texture2darray.vert", "quad_texture2darray.frag"}},
};

// The shadow-map programs write no colour: they are built early for the depth pass they draw in, so that no colour
// pass ever meets a fragment stage without an output.
size_t firstPassFor(SHADER_MODE mode)
{
	return mode == SHADER_COMPONENT_DEPTH_INSTANCED || mode == SHADER_TERRAIN_DEPTHMAP ? VkRoot::DEPTH_RENDER_PASS_ID
	                                                                                   : VkRoot::DEFAULT_RENDER_PASS_ID;
}

const ProgramRow *rowFor(SHADER_MODE mode)
{
	for (const auto &row : programRows)
	{
		if (row.mode == mode)
			return &row;
	}
	return nullptr;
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
	debug(LOG_FATAL, "Unsupported vertex_attribute_type: %u", static_cast<unsigned>(type));
	return vk::Format::eR32G32Sfloat;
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
	debug(LOG_FATAL, "Unsupported primitive_type: %u", static_cast<unsigned>(primitive));
	return vk::PrimitiveTopology::eTriangleList;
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
		break;
	case REND_MODE::blend_premultiplied_alpha:
	case REND_MODE::blend_premultiplied_text:
		set(vk::BlendFactor::eOne, vk::BlendFactor::eOneMinusSrcAlpha);
		break;
	}
	return state;
}

vk::PipelineDepthStencilStateCreateInfo depthStencilState(const rasterizer_state_values &state)
{
	vk::PipelineDepthStencilStateCreateInfo info;
	info.depthCompareOp = vk::CompareOp::eLessOrEqual;
	switch (state.depth_mode)
	{
	case DEPTH_MODE::depth_test_write:
		info.depthTestEnable = info.depthWriteEnable = VK_TRUE;
		break;
	case DEPTH_MODE::depth_test_nowrite:
		info.depthTestEnable = VK_TRUE;
		break;
	case DEPTH_MODE::depth_notest_write:
		// Writing without testing: the test always passes.
		info.depthTestEnable = info.depthWriteEnable = VK_TRUE;
		info.depthCompareOp = vk::CompareOp::eAlways;
		break;
	case DEPTH_MODE::depth_notest_nowrite:
		break;
	}
	switch (state.stencil)
	{
	case stencil_mode::stencil_volume_count:
		info.stencilTestEnable = VK_TRUE;
		info.front = vk::StencilOpState(vk::StencilOp::eKeep, vk::StencilOp::eDecrementAndWrap, vk::StencilOp::eKeep,
		                                vk::CompareOp::eAlways, ~0u, ~0u, 0);
		info.back = vk::StencilOpState(vk::StencilOp::eKeep, vk::StencilOp::eIncrementAndWrap, vk::StencilOp::eKeep,
		                               vk::CompareOp::eAlways, ~0u, ~0u, 0);
		break;
	case stencil_mode::stencil_draw_where_set:
		info.stencilTestEnable = VK_TRUE;
		info.front = info.back = vk::StencilOpState(vk::StencilOp::eKeep, vk::StencilOp::eKeep, vk::StencilOp::eKeep,
		                                            vk::CompareOp::eLess, ~0u, ~0u, 0);
		break;
	case stencil_mode::stencil_off:
		break;
	}
	return info;
}

vk::CullModeFlags cullMode(cull_mode mode)
{
	// Pipelines declare clockwise front faces, so culling the OpenGL front face culls the Vulkan back face.
	switch (mode)
	{
	case cull_mode::cull_gl_front:
		return vk::CullModeFlagBits::eBack;
	case cull_mode::cull_gl_back:
	case cull_mode::cull_shadow_back:
		return vk::CullModeFlagBits::eFront;
	case cull_mode::cull_off:
		return vk::CullModeFlagBits::eNone;
	}
	debug(LOG_FATAL, "Unsupported cull_mode: %u", static_cast<unsigned>(mode));
	return vk::CullModeFlagBits::eNone;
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

// The specialisation constant ids a module declares.
std::vector<uint32_t> spirvSpecConstantIds(const std::vector<uint32_t> &words)
{
	std::vector<uint32_t> ids;
	for (size_t at = 5; at < words.size();)
	{
		const uint32_t count = words[at] >> 16;
		const uint32_t opcode = words[at] & 0xFFFFu;
		if (opcode == 71 && count >= 4 && words[at + 2] == 1) // OpDecorate target SpecId literal
			ids.push_back(words[at + 3]);
		at += std::max<uint32_t>(count, 1);
	}
	return ids;
}

vk::ShaderModule createShaderModule(vk::Device dev, const std::string &path, const pipeline_create_info &info,
                                    std::vector<uint32_t> *wordsOut = nullptr)
{
	const std::vector<uint32_t> words = readSpirvFile(path);
	if (words.empty() || !bindingsFitLayout(words, info, path))
		return nullptr;
	if (wordsOut)
		*wordsOut = words;
	try
	{
		return dev.createShaderModule({{}, words.size() * sizeof(uint32_t), words.data()});
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_ERROR, "Failed to create shader module %s: %s", path.c_str(), e.what());
		return nullptr;
	}
}
} // namespace

VkShaderProgram vkShaderProgramFor(SHADER_MODE mode)
{
	const ProgramRow *row = rowFor(mode);
	return row ? row->program : VkShaderProgram{};
}

std::vector<uint32_t> readSpirvFile(const std::string &path)
{
	PHYSFS_File *file = PHYSFS_openRead(path.c_str());
	if (!file)
	{
		debug(LOG_ERROR, "Could not open %s", path.c_str());
		return {};
	}
	const PHYSFS_sint64 length = PHYSFS_fileLength(file);
	std::vector<uint32_t> words;
	if (length > 0 && length % 4 == 0)
	{
		words.resize(static_cast<size_t>(length) / 4);
		if (PHYSFS_readBytes(file, words.data(), static_cast<PHYSFS_uint64>(length)) != length)
			words.clear();
	}
	PHYSFS_close(file);
	if (!spirvLooksWhole(words))
	{
		debug(LOG_ERROR, "Failed to read shader: %s", path.c_str());
		return {};
	}
	return words;
}

VkPSO::~VkPSO()
{
	if (pipeline)
		dev.destroyPipeline(pipeline);
	if (layout)
		dev.destroyPipelineLayout(layout);
	for (auto setLayout : setLayouts)
		dev.destroyDescriptorSetLayout(setLayout);
}

vk::Sampler VkRoot::samplerFor(sampler_type type, border_color border, pixel_format_target target)
{
	const uint64_t key = (static_cast<uint64_t>(target) << 16) | (static_cast<uint64_t>(type) << 8) |
	                     static_cast<uint64_t>(border);
	auto found = samplerCache.find(key);
	if (found != samplerCache.end())
		return found->second;
	vk::SamplerCreateInfo info;
	info.maxLod = VK_LOD_CLAMP_NONE;
	const bool nearest = type == sampler_type::nearest_clamp || type == sampler_type::nearest_border;
	info.magFilter = info.minFilter = nearest ? vk::Filter::eNearest : vk::Filter::eLinear;
	const bool trilinear = type == sampler_type::trilinear_clamp || type == sampler_type::trilinear_repeat;
	info.mipmapMode = trilinear ? vk::SamplerMipmapMode::eLinear : vk::SamplerMipmapMode::eNearest;
	if (!trilinear)
		info.maxLod = 0.25f; // the first level only, as OpenGL's non-mipmapped filters sample
	else
	{
		// Mipmapped textures (terrain, models) seen at a slant stay sharp.
		info.anisotropyEnable = physDeviceFeatures.samplerAnisotropy;
		info.maxAnisotropy = info.anisotropyEnable ? std::min(physDeviceProperties.limits.maxSamplerAnisotropy, 16.f) : 1.f;
	}
	vk::SamplerAddressMode address = vk::SamplerAddressMode::eClampToEdge;
	if (type == sampler_type::linear_repeat || type == sampler_type::trilinear_repeat)
		address = vk::SamplerAddressMode::eRepeat;
	if (type == sampler_type::linear_border || type == sampler_type::nearest_border)
		address = vk::SamplerAddressMode::eClampToBorder;
	info.addressModeU = info.addressModeV = info.addressModeW = address;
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
	}
	if (target == pixel_format_target::depth_map)
	{
		// Depth maps are read through shadow samplers: the comparison happens in the sampler.
		info.compareEnable = VK_TRUE;
		info.compareOp = vk::CompareOp::eLessOrEqual;
	}
	if (mipLodBiasSupport == 2 && mipLodBias)
		info.mipLodBias = *mipLodBias;
	const vk::Sampler sampler = dev.createSampler(info);
	samplerCache[key] = sampler;
	return sampler;
}

std::unique_ptr<VkPSO> VkRoot::buildPSO(const pipeline_create_info &info, size_t renderPassId)
{
	const RenderPassDetails &pass = renderPasses[renderPassId];
	const vk::RenderPass rp = pass.rp;
	const vk::SampleCountFlagBits samples = pass.samples;
	auto pso = std::make_unique<VkPSO>();
	pso->dev = dev;
	pso->renderpass_compat = pass.rp_compat_info;
	pso->textures = info.texture_desc;
	pso->uniformBlockCount = info.uniform_blocks.size();
	const ProgramRow *row = rowFor(info.shader);
	if (!row)
	{
		debug(LOG_ERROR, "No Vulkan program for shader mode %u", static_cast<unsigned>(info.shader));
		pso->broken = true;
		return pso;
	}
	const vk::ShaderStageFlags blockStages = vk::ShaderStageFlagBits::eVertex | vk::ShaderStageFlagBits::eFragment;
	for (size_t i = 0; i < info.uniform_blocks.size(); ++i)
	{
		const vk::DescriptorSetLayoutBinding binding(0, vk::DescriptorType::eUniformBufferDynamic, 1, blockStages);
		pso->setLayouts.push_back(dev.createDescriptorSetLayout({{}, binding}));
	}
	if (!info.texture_desc.empty())
	{
		std::vector<vk::DescriptorSetLayoutBinding> bindings;
		for (const auto &texture : info.texture_desc)
		{
			pso->samplers.push_back(samplerFor(texture.sampler, texture.border, texture.target));
			bindings.emplace_back(static_cast<uint32_t>(texture.id), vk::DescriptorType::eCombinedImageSampler, 1,
			                      vk::ShaderStageFlagBits::eFragment, &pso->samplers.back());
		}
		// The sampler pointers above stay valid: the vector was filled before any binding took an address.
		for (size_t i = 0; i < bindings.size(); ++i)
			bindings[i].pImmutableSamplers = &pso->samplers[i];
		pso->setLayouts.push_back(dev.createDescriptorSetLayout({{}, bindings}));
		pso->hasTextureSet = true;
	}
	pso->layout = dev.createPipelineLayout({{}, pso->setLayouts});

	const vk::ShaderModule vertex =
	    createShaderModule(dev, std::string("shaders/vk/") + row->program.vertex + ".spv", info);
	std::vector<uint32_t> fragmentWords;
	const vk::ShaderModule fragment =
	    createShaderModule(dev, std::string("shaders/vk/") + row->program.fragment + ".spv", info, &fragmentWords);
	if (!vertex || !fragment)
	{
		if (vertex)
			dev.destroyShaderModule(vertex);
		if (fragment)
			dev.destroyShaderModule(fragment);
		pso->broken = true;
		return pso;
	}
	const float bias = mipLodBias.value_or(0.f);
	const std::array<uint32_t, 4> lighting = {static_cast<uint32_t>(shadowConstants.shadowMode),
	                                          static_cast<uint32_t>(shadowConstants.shadowFilterSize),
	                                          static_cast<uint32_t>(shadowConstants.shadowCascadesCount),
	                                          shadowConstants.pointLightsEnabled ? 1u : 0u};
	struct SpecData
	{
		float bias;
		uint32_t values[4];
	} specData{bias, {lighting[0], lighting[1], lighting[2], lighting[3]}};
	// Only the constants the fragment program declares: a pipeline without shadow or point-light constants is not
	// rebuilt when they change.
	const std::vector<uint32_t> declared = spirvSpecConstantIds(fragmentWords);
	auto declares = [&declared](uint32_t id) { return std::find(declared.begin(), declared.end(), id) != declared.end(); };
	std::vector<vk::SpecializationMapEntry> entries;
	if (mipLodBiasSupport == 1 && declares(0))
		entries.emplace_back(0, offsetof(SpecData, bias), sizeof(float));
	for (uint32_t i = 0; i < 4; ++i)
	{
		if (!declares(i + 1))
			continue;
		entries.emplace_back(i + 1, static_cast<uint32_t>(offsetof(SpecData, values) + i * sizeof(uint32_t)),
		                     sizeof(uint32_t));
		if (i < 3)
			pso->usesShadowConstants = true;
		else
			pso->usesPointLightConstant = true;
	}
	const vk::SpecializationInfo specialization(entries, vk::ArrayProxyNoTemporaries<const SpecData>(specData));
	const std::array<vk::PipelineShaderStageCreateInfo, 2> stages = {
	    vk::PipelineShaderStageCreateInfo({}, vk::ShaderStageFlagBits::eVertex, vertex, "main"),
	    vk::PipelineShaderStageCreateInfo({}, vk::ShaderStageFlagBits::eFragment, fragment, "main", &specialization)};

	std::vector<vk::VertexInputBindingDescription> bindings;
	std::vector<vk::VertexInputAttributeDescription> attributes;
	for (size_t i = 0; i < info.attribute_descriptions.size(); ++i)
	{
		const auto &buffer = info.attribute_descriptions[i];
		bindings.emplace_back(static_cast<uint32_t>(i), static_cast<uint32_t>(buffer.stride),
		                      buffer.rate == vertex_attribute_input_rate::per_instance ? vk::VertexInputRate::eInstance
		                                                                              : vk::VertexInputRate::eVertex);
		for (const auto &attribute : buffer.attributes)
			attributes.emplace_back(static_cast<uint32_t>(attribute.id), static_cast<uint32_t>(i),
			                        attributeFormat(attribute.type), static_cast<uint32_t>(attribute.offset));
	}
	const vk::PipelineVertexInputStateCreateInfo vertexInput({}, bindings, attributes);
	// Strips restart at the largest index value, as OpenGL's fixed-index restart does.
	const bool strip =
	    info.primitive == primitive_type::triangle_chain || info.primitive == primitive_type::line_chain;
	const vk::PipelineInputAssemblyStateCreateInfo assembly({}, topology(info.primitive), strip ? VK_TRUE : VK_FALSE);
	const vk::PipelineViewportStateCreateInfo viewport({}, 1, nullptr, 1, nullptr);
	vk::PipelineRasterizationStateCreateInfo raster({}, VK_FALSE, VK_FALSE, vk::PolygonMode::eFill,
	                                                cullMode(info.state.cull), vk::FrontFace::eClockwise);
	raster.lineWidth = 1.f;
	raster.depthBiasEnable = info.state.offset == polygon_offset::offset_on;
	const vk::PipelineMultisampleStateCreateInfo multisample({}, samples);
	const vk::PipelineDepthStencilStateCreateInfo depth = depthStencilState(info.state);
	const auto attachment = blendState(info.state.blend_state, info.state.output_mask);
	// The depth pass has no colour attachment.
	const bool depthOnly = rp == renderPasses[DEPTH_RENDER_PASS_ID].rp;
	const vk::PipelineColorBlendStateCreateInfo blend({}, VK_FALSE, vk::LogicOp::eCopy, depthOnly ? 0u : 1u,
	                                                  &attachment);
	const std::array<vk::DynamicState, 3> dynamic = {vk::DynamicState::eViewport, vk::DynamicState::eScissor,
	                                                 vk::DynamicState::eDepthBias};
	const vk::PipelineDynamicStateCreateInfo dynamicState({}, dynamic);
	const vk::GraphicsPipelineCreateInfo create({}, stages, &vertexInput, &assembly, nullptr, &viewport, &raster,
	                                            &multisample, &depth, &blend, &dynamicState, pso->layout, rp, 0);
	try
	{
		const auto result = dev.createGraphicsPipeline(nullptr, create);
		pso->pipeline = result.value;
	}
	catch (const vk::SystemError &e)
	{
		debug(LOG_ERROR, "Failed to build pipeline, with error: %s", e.what());
		pso->broken = true;
	}
	dev.destroyShaderModule(vertex);
	dev.destroyShaderModule(fragment);
	return pso;
}

pipeline_state_object *VkRoot::build_pipeline(pipeline_state_object *existing, const pipeline_create_info &info)
{
	VkPSOId *id = static_cast<VkPSOId *>(existing);
	if (!id)
	{
		id = new VkPSOId();
		id->index = createdPipelines.size();
		createdPipelines.emplace_back();
	}
	CreatedPipeline &created = createdPipelines[id->index];
	created.info = info;
	for (auto &pso : created.perRenderPass)
		retirePSO(pso);
	// Built at once so that a broken program shows now, not at the first draw.
	const size_t first = firstPassFor(info.shader);
	if (dev && renderPasses[first].rp)
	{
		created.perRenderPass[first] = buildPSO(info, first);
		created.broken = created.perRenderPass[first]->broken;
	}
	id->broken = created.broken;
	return id;
}

bool VkRoot::debugRecompileAllPipelines()
{
	bool allBuilt = true;
	for (auto &created : createdPipelines)
	{
		for (auto &pso : created.perRenderPass)
			retirePSO(pso);
		const size_t first = firstPassFor(created.info.shader);
		if (renderPasses[first].rp)
		{
			created.perRenderPass[first] = buildPSO(created.info, first);
			created.broken = created.perRenderPass[first]->broken;
			allBuilt = allBuilt && !created.broken;
		}
	}
	currentPSO = nullptr;
	return allBuilt;
}

bool VkRoot::setShadowConstants(lighting_constants values)
{
	if (values == shadowConstants)
		return true;
	shadowConstants = values;
	// Pipelines take the constants when they are built: those built with them are built again on next bind.
	for (auto &created : createdPipelines)
	{
		for (auto &pso : created.perRenderPass)
		{
			if (pso && (pso->usesShadowConstants || pso->usesPointLightConstant))
			{
				if (pso.get() == currentPSO)
					currentPSO = nullptr;
				retirePSO(pso);
			}
		}
	}
	return true;
}
void VkRoot::rebuildPipelinesIfNecessary()
{
	for (auto &created : createdPipelines)
	{
		for (size_t id = 0; id < renderPassCount; ++id)
		{
			auto &pso = created.perRenderPass[id];
			const auto &now = renderPasses[id].rp_compat_info;
			if (!pso)
				continue;
			if (!pso->renderpass_compat || !now || !pso->renderpass_compat->isCompatibleWith(*now))
				retirePSO(pso);
		}
	}
	currentPSO = nullptr;
}
} // namespace gfx_api
