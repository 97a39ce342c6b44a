// A self-contained copy of a render pass's description, and whether two such passes are compatible in the sense
// that a pipeline built for one may be used with the other.
#pragma once

#define VULKAN_HPP_DISPATCH_LOADER_DYNAMIC 1
#include <vulkan/vulkan.hpp>

#include <memory>
#include <vector>

namespace gfx_api
{
class VkhRenderPassCompat
{
public:
	// Deep copy: the record points into nothing the caller owns.
	explicit VkhRenderPassCompat(const vk::RenderPassCreateInfo &createInfo);
	VkhRenderPassCompat(const VkhRenderPassCompat &) = delete;
	VkhRenderPassCompat &operator=(const VkhRenderPassCompat &) = delete;

	// Equal flags, subpasses whose references name attachments of equal format and sample count, equal preserve
	// lists and equal dependencies; a pass with an extension chain is compatible with nothing. Throws
	// std::out_of_range for a reference outside its record's attachments.
	bool isCompatibleWith(const VkhRenderPassCompat &other) const;

private:
	bool checkSubpassCompatibility(const vk::SubpassDescription &a, const vk::SubpassDescription &b,
	                               const VkhRenderPassCompat &other) const;
	bool referencesCompatible(const vk::AttachmentReference *a, const vk::AttachmentReference *b,
	                          const VkhRenderPassCompat &other) const;

	bool hasPNext = false;
	vk::RenderPassCreateFlags flags;
	std::vector<vk::AttachmentDescription> attachments;
	std::vector<vk::SubpassDescription> subpasses;
	std::vector<vk::SubpassDependency> dependencies;
	std::vector<std::unique_ptr<std::vector<vk::AttachmentReference>>> referenceStorage;
	std::vector<std::unique_ptr<std::vector<uint32_t>>> preserveStorage;
};
} // namespace gfx_api
