// Render-pass compatibility records: what a pipeline's render pass must keep for the pipeline to stay usable.
#include "lib/ivis_opengl/gfx_api_vk_rpcompat.h"

#include <algorithm>

namespace gfx_api
{
namespace
{
// Copies a render pass description into memory the record owns, then compares two such records.
// The constructor stores each subpass with its array pointers redirected to owned copies.
// isCompatibleWith() walks the subpasses in pairs through checkSubpassCompatibility(), which lines
// references up by position and hands them to referencesCompatible(). Each index is resolved in
// its own record's attachment list, so two passes may number their attachments differently and
// still match.
template <typename T>
const T *ownedCopy(std::vector<std::unique_ptr<std::vector<T>>> &storage, const T *source, uint32_t count)
{
	// An absent array stays null, so no pointer into the caller's memory survives in the copy.
	if (!source || count == 0)
		return nullptr;
	// Each array gets its own heap vector: when storage grows, only the unique_ptrs move, and
	// addresses returned earlier stay valid.
	storage.push_back(std::make_unique<std::vector<T>>(source, source + count));
	return storage.back()->data();
}

bool sameDependency(const vk::SubpassDependency &a, const vk::SubpassDependency &b)
{
	return a.srcSubpass == b.srcSubpass && a.dstSubpass == b.dstSubpass && a.srcStageMask == b.srcStageMask &&
	       a.dstStageMask == b.dstStageMask && a.srcAccessMask == b.srcAccessMask &&
	       a.dstAccessMask == b.dstAccessMask && a.dependencyFlags == b.dependencyFlags;
}

// Past the end counts as absent: with a count of 2, index 2 gives null.
const vk::AttachmentReference *at(const vk::AttachmentReference *list, uint32_t count, uint32_t index)
{
	return list && index < count ? &list[index] : nullptr;
}
} // namespace

VkhRenderPassCompat::VkhRenderPassCompat(const vk::RenderPassCreateInfo &createInfo)
    : hasPNext(createInfo.pNext != nullptr), flags(createInfo.flags)
{
	if (createInfo.pAttachments)
		attachments.assign(createInfo.pAttachments, createInfo.pAttachments + createInfo.attachmentCount);
	for (uint32_t i = 0; createInfo.pSubpasses && i < createInfo.subpassCount; ++i)
	{
		vk::SubpassDescription copy = createInfo.pSubpasses[i];
		copy.pInputAttachments = ownedCopy(referenceStorage, copy.pInputAttachments, copy.inputAttachmentCount);
		copy.pColorAttachments = ownedCopy(referenceStorage, copy.pColorAttachments, copy.colorAttachmentCount);
		// Vulkan gives resolve references no count of their own; a non-null array has one per
		// colour attachment.
		copy.pResolveAttachments = ownedCopy(referenceStorage, copy.pResolveAttachments, copy.colorAttachmentCount);
		copy.pDepthStencilAttachment = ownedCopy(referenceStorage, copy.pDepthStencilAttachment, 1u);
		copy.pPreserveAttachments = ownedCopy(preserveStorage, copy.pPreserveAttachments, copy.preserveAttachmentCount);
		subpasses.push_back(copy);
	}
	if (createInfo.pDependencies)
		dependencies.assign(createInfo.pDependencies, createInfo.pDependencies + createInfo.dependencyCount);
}

bool VkhRenderPassCompat::isCompatibleWith(const VkhRenderPassCompat &other) const
{
	// Only the presence of a chain was recorded, not its contents, so there is nothing to compare;
	// such a record does not even match itself.
	if (hasPNext || other.hasPNext)
		return false;
	if (flags != other.flags || subpasses.size() != other.subpasses.size())
		return false;
	for (size_t i = 0; i < subpasses.size(); ++i)
	{
		if (!checkSubpassCompatibility(subpasses[i], other.subpasses[i], other))
			return false;
	}
	// Equal sizes make the indexing below valid. Dependencies are paired by position, so the same
	// set in another order fails.
	if (dependencies.size() != other.dependencies.size())
		return false;
	for (size_t i = 0; i < dependencies.size(); ++i)
	{
		if (!sameDependency(dependencies[i], other.dependencies[i]))
			return false;
	}
	return true;
}

bool VkhRenderPassCompat::referencesCompatible(const vk::AttachmentReference *a, const vk::AttachmentReference *b,
                                               const VkhRenderPassCompat &other) const
{
	// Two absent references match; one absent and one present do not.
	if (!a || !b)
		return !a && !b;
	const vk::AttachmentDescription &mine = attachments.at(a->attachment);
	const vk::AttachmentDescription &theirs = other.attachments.at(b->attachment);
	return mine.format == theirs.format && mine.samples == theirs.samples;
}

bool VkhRenderPassCompat::checkSubpassCompatibility(const vk::SubpassDescription &a, const vk::SubpassDescription &b,
                                                    const VkhRenderPassCompat &other) const
{
	if (a.flags != b.flags || a.pipelineBindPoint != b.pipelineBindPoint)
		return false;
	// Running to the larger count makes an extra reference on either side meet null and fail.
	for (uint32_t i = 0; i < std::max(a.inputAttachmentCount, b.inputAttachmentCount); ++i)
	{
		if (!referencesCompatible(at(a.pInputAttachments, a.inputAttachmentCount, i),
		                          at(b.pInputAttachments, b.inputAttachmentCount, i), other))
			return false;
	}
	const uint32_t colours = std::max(a.colorAttachmentCount, b.colorAttachmentCount);
	for (uint32_t i = 0; i < colours; ++i)
	{
		if (!referencesCompatible(at(a.pColorAttachments, a.colorAttachmentCount, i),
		                          at(b.pColorAttachments, b.colorAttachmentCount, i), other))
			return false;
	}
	for (uint32_t i = 0; i < colours; ++i)
	{
		if (!referencesCompatible(at(a.pResolveAttachments, a.colorAttachmentCount, i),
		                          at(b.pResolveAttachments, b.colorAttachmentCount, i), other))
			return false;
	}
	if (!referencesCompatible(a.pDepthStencilAttachment, b.pDepthStencilAttachment, other))
		return false;
	// Preserve entries are compared as raw indices, so {1} and {2} differ even if both attachments
	// have the same format.
	if (a.preserveAttachmentCount != b.preserveAttachmentCount)
		return false;
	for (uint32_t i = 0; i < a.preserveAttachmentCount; ++i)
	{
		if (a.pPreserveAttachments[i] != b.pPreserveAttachments[i])
			return false;
	}
	return true;
}
} // namespace gfx_api
