// Vulkan backend pieces that need no device: render-pass compatibility records, the instance-level
// information dumps and the instance description (through stand-in loader entry points).
#include "lib/ivis_opengl/gfx_api_vk_info.h"
#include "lib/ivis_opengl/gfx_api_vk_priv.h"
#include "lib/ivis_opengl/gfx_api_vk_rpcompat.h"
#include "tests/framework/log_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

using gfx_api::VkhInfo;
using gfx_api::VkhRenderPassCompat;

namespace
{
// A render pass description like the backend's: colour (with a resolve target when multisampled) and depth.
struct PassDescription
{
	// Order matters here, because the references below hold indexes into this vector. A
	// multisampled scene pass has colour at 0, depth at 1 and the resolve target at 2.
	std::vector<vk::AttachmentDescription> attachments;
	vk::AttachmentReference colour{0, vk::ImageLayout::eColorAttachmentOptimal};
	vk::AttachmentReference depth{1, vk::ImageLayout::eDepthStencilAttachmentOptimal};
	vk::AttachmentReference resolve{2, vk::ImageLayout::eColorAttachmentOptimal};
	// Holds raw pointers to the colour, depth and resolve members of this same object. Changing
	// those members later is therefore seen by the subpass, while a copied description would still
	// point into the original.
	vk::SubpassDescription subpass;
	vk::SubpassDependency dependency{VK_SUBPASS_EXTERNAL,
	                                 0,
	                                 vk::PipelineStageFlagBits::eColorAttachmentOutput,
	                                 vk::PipelineStageFlagBits::eColorAttachmentOutput,
	                                 {},
	                                 vk::AccessFlagBits::eColorAttachmentWrite};

	// Leaving out colour is only meant for one sample: the resolve reference stays at index 2,
	// which needs both colour and depth in front of it.
	PassDescription(vk::Format format, vk::SampleCountFlagBits samples, bool withColour = true)
	{
		const bool multisampled = samples != vk::SampleCountFlagBits::e1;
		if (withColour)
			attachments.emplace_back(vk::AttachmentDescriptionFlags(), format, samples, vk::AttachmentLoadOp::eClear,
			                         vk::AttachmentStoreOp::eStore);
		else
			depth.attachment = 0;
		// Depth lands at index 1 after a colour attachment and at 0 without one, which is why the
		// branch above moves its reference.
		attachments.emplace_back(vk::AttachmentDescriptionFlags(), vk::Format::eD24UnormS8Uint, samples,
		                         vk::AttachmentLoadOp::eClear, vk::AttachmentStoreOp::eDontCare);
		// A resolve target has a single sample by definition, whatever the sample count of the
		// pass.
		if (multisampled)
			attachments.emplace_back(vk::AttachmentDescriptionFlags(), format, vk::SampleCountFlagBits::e1,
			                         vk::AttachmentLoadOp::eDontCare, vk::AttachmentStoreOp::eStore);
		// The resolve pointer has no count of its own. Vulkan reads as many resolve references as
		// there are colour references, and null means nothing is resolved.
		subpass = vk::SubpassDescription({}, vk::PipelineBindPoint::eGraphics, 0, nullptr, withColour ? 1 : 0,
		                                 withColour ? &colour : nullptr, multisampled ? &resolve : nullptr, &depth);
	}

	// The create info only borrows this object's arrays. Callers use the result after a temporary
	// description is gone, so the record has to copy everything while it is being constructed.
	std::shared_ptr<VkhRenderPassCompat> record() const
	{
		return std::make_shared<VkhRenderPassCompat>(
		    vk::RenderPassCreateInfo({}, attachments, subpass, dependency));
	}
};

constexpr auto bgra = vk::Format::eB8G8R8A8Unorm;
constexpr auto e1 = vk::SampleCountFlagBits::e1;
} // namespace

TEST(VkRenderPassCompat, ComparesWhatPipelinesDependOn)
{
	// Load operation, final layout and reference layout are edited after construction. None of
	// them takes part in Vulkan's render pass compatibility, so this pass must still match the
	// plain one.
	PassDescription loadDiffers(bgra, e1);
	loadDiffers.attachments[0].loadOp = vk::AttachmentLoadOp::eLoad;
	loadDiffers.attachments[0].finalLayout = vk::ImageLayout::ePresentSrcKHR;
	loadDiffers.colour.layout = vk::ImageLayout::eGeneral;
	// The destination mask becomes write plus read where the plain pass has write only, and that
	// one bit is expected to make the two incompatible.
	PassDescription accessDiffers(bgra, e1);
	accessDiffers.dependency.dstAccessMask |= vk::AccessFlagBits::eColorAttachmentRead;
	const struct
	{
		const char *what;
		std::shared_ptr<VkhRenderPassCompat> a, b;
		bool compatible;
	} cases[] = {
	    {"the same description", PassDescription(bgra, e1).record(), PassDescription(bgra, e1).record(), true},
	    {"another surface format", PassDescription(bgra, e1).record(),
	     PassDescription(vk::Format::eA2B10G10R10UnormPack32, e1).record(), false},
	    {"only load operations and layouts differ", PassDescription(bgra, e1).record(), loadDiffers.record(), true},
	    {"4 samples with a resolve against 1 sample", PassDescription(bgra, vk::SampleCountFlagBits::e4).record(),
	     PassDescription(bgra, e1).record(), false},
	    {"2 samples against 4", PassDescription(bgra, vk::SampleCountFlagBits::e2).record(),
	     PassDescription(bgra, vk::SampleCountFlagBits::e4).record(), false},
	    {"a depth pass against a scene pass", PassDescription(bgra, e1, false).record(),
	     PassDescription(bgra, e1).record(), false},
	    {"one dependency's access mask", PassDescription(bgra, e1).record(), accessDiffers.record(), false},
	};
	for (const auto &c : cases)
	{
		// Compatibility has to be symmetric, so each pair is compared from both sides. A
		// comparison that only walked the left pass's attachments could pass one way and fail the
		// other.
		EXPECT_EQ(c.a->isCompatibleWith(*c.b), c.compatible) << c.what;
		EXPECT_EQ(c.b->isCompatibleWith(*c.a), c.compatible) << c.what << " (the other way)";
	}
}

TEST(VkRenderPassCompat, KeepsItsOwnCopyAndRefusesChainsAndBadReferences)
{
	// Declared outside the block so that it outlives the description it was made from.
	std::shared_ptr<VkhRenderPassCompat> copied;
	{
		// Kept on the heap so that the description's memory is really released at the end of the
		// block.
		auto caller = std::make_unique<PassDescription>(bgra, vk::SampleCountFlagBits::e4);
		copied = caller->record();
		// The caller's arrays are overwritten, then freed: the record must not look at them again.
		caller->colour.attachment = 7;
		// The vector already holds three attachments, so assigning three more reuses its storage.
		// A pointer kept by the record would now read default values instead of the old, still
		// matching ones.
		caller->attachments.assign(3, vk::AttachmentDescription());
	}
	// The comparison is against a fresh description built with the same arguments, which the
	// overwriting above did not touch.
	EXPECT_TRUE(copied->isCompatibleWith(*PassDescription(bgra, vk::SampleCountFlagBits::e4).record()));

	PassDescription plain(bgra, e1);
	vk::RenderPassMultiviewCreateInfo multiview;
	vk::RenderPassCreateInfo chained({}, plain.attachments, plain.subpass, plain.dependency);
	// The chain is attached by hand because record() builds its create info without one.
	chained.pNext = &multiview;
	const VkhRenderPassCompat withChain(chained);
	// Comparing the record with itself rules out every other difference, so the chain alone must
	// cause the refusal.
	EXPECT_FALSE(withChain.isCompatibleWith(withChain)) << "a pass with an extension chain matches nothing";

	PassDescription outside(bgra, e1);
	// VK_ATTACHMENT_UNUSED is the largest 32-bit value, far outside the two attachments of this
	// pass.
	outside.colour.attachment = VK_ATTACHMENT_UNUSED;
	// Recording and comparing sit in one statement, so the exception may come from either step.
	EXPECT_THROW(outside.record()->isCompatibleWith(*plain.record()), std::out_of_range);
}

namespace
{
// A stand-in loader: two instance extensions, one layer without extensions of its own.
VKAPI_ATTR VkResult VKAPI_CALL fakeExtensions(const char *layer, uint32_t *count, VkExtensionProperties *list)
{
	// A null layer name asks for the instance's own extensions, as in Vulkan. Any named layer
	// reports zero.
	const uint32_t available = layer ? 0 : 2;
	// Vulkan enumerations are called twice: first with a null list to learn the count, then with
	// an array of that size.
	if (!list)
	{
		*count = available;
		return VK_SUCCESS;
	}
	// On the second call the count is the capacity of the caller's array, so no more than that
	// many entries are written.
	for (uint32_t i = 0; i < std::min(*count, available); ++i)
	{
		std::strcpy(list[i].extensionName, i == 0 ? "VK_KHR_surface" : "VK_EXT_debug_utils");
		// Gives versions 25 and 26, so the expected text also shows that each version stays with
		// its name.
		list[i].specVersion = 25 + i;
	}
	// With room for one entry, the first is written and VK_INCOMPLETE tells the caller that more
	// exist. With room for two the call succeeds.
	return *count < available ? VK_INCOMPLETE : VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL fakeLayers(uint32_t *count, VkLayerProperties *list)
{
	if (!list)
	{
		*count = 1;
		return VK_SUCCESS;
	}
	// Writes the first entry without looking at the count, so the caller must pass room for at
	// least one layer.
	std::strcpy(list[0].layerName, "VK_LAYER_TEST_one");
	std::strcpy(list[0].description, "a test layer");
	// Packed into one integer here; the dump has to unpack it again to print 1.3.239.
	list[0].specVersion = VK_MAKE_API_VERSION(0, 1, 3, 239);
	list[0].implementationVersion = 4;
	return VK_SUCCESS;
}

VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL fakeLoader(VkInstance, const char *name)
{
	// Lookup is by name, as with vkGetInstanceProcAddr, and a name not handled here gives null.
	if (std::strcmp(name, "vkEnumerateInstanceExtensionProperties") == 0)
		return reinterpret_cast<PFN_vkVoidFunction>(fakeExtensions);
	if (std::strcmp(name, "vkEnumerateInstanceLayerProperties") == 0)
		return reinterpret_cast<PFN_vkVoidFunction>(fakeLayers);
	return nullptr;
}

VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL emptyLoader(VkInstance, const char *)
{
	// A loader that exists but resolves nothing, which is a different failure from passing no
	// loader at all.
	return nullptr;
}
} // namespace

TEST(VkInformationDumps, InstanceExtensionsAndLayersAreWrittenWhole)
{
	VkhInfo info;
	std::vector<std::string> texts;
	// Each call of the handler appends one element, so the vector's size counts the hand-overs as
	// well as keeping the texts.
	info.setOutputHandler([&](const std::string &text) { texts.push_back(text); });
	info.Output_GlobalInstanceExtensions(fakeLoader);
	info.Output_InstanceLayerProperties(fakeLoader);
	// Stops the test here on a wrong count, because the checks below index both elements.
	ASSERT_EQ(texts.size(), 2u) << "one hand-over per dump";
	EXPECT_EQ(texts[0], "Global Instance Extensions:\n===========================\nCount: 2\n"
	                    "  - VK_KHR_surface (version: 25)\n  - VK_EXT_debug_utils (version: 26)\n\n");
	// The zero at the end comes from fakeExtensions being asked again with the layer's name.
	EXPECT_EQ(texts[1], "Instance Layers:\n====================\nCount: 1\n[Layer 0]\n- layerName: VK_LAYER_TEST_one\n"
	                    "- description: a test layer\n- specVersion: 1.3.239\n- implementationVersion: 4\n"
	                    "- Instance Extensions:\n  --------------------\n  Count: 0\n\n");

	// Without a loader entry point each dump is one line; without a handler nothing is written anywhere.
	texts.clear();
	// The two failures are reached differently: the first dump gets no loader, the second a loader
	// that returns null for the function.
	info.Output_GlobalInstanceExtensions(nullptr);
	info.Output_InstanceLayerProperties(emptyLoader);
	EXPECT_EQ(texts, (std::vector<std::string>{"Failed to retrieve supported instance extensions\n",
	                                           "Failed to retrieve instance layer properties\n"}));
	// There is no text to compare in this case. The check is that the dump gets through without a
	// handler.
	VkhInfo silent;
	silent.Output_GlobalInstanceExtensions(fakeLoader);
}

namespace
{
// What the stand-in vkCreateInstance was handed: the structure types of the chain, and the layer settings.
struct SeenInstanceChain
{
	// Filled in chain order, so comparing this list checks both which structures are present and
	// which comes first.
	std::vector<int> types;
	std::vector<std::string> settingNames;
	uint32_t settingCount = 0;
} seenChain;

VKAPI_ATTR VkResult VKAPI_CALL refusingCreateInstance(const VkInstanceCreateInfo *info, const VkAllocationCallbacks *,
                                                      VkInstance *)
{
	// The record is a global shared by all cases, so it is cleared before each chain is read.
	seenChain = {};
	// Structures in a pNext chain begin with sType and pNext, so the chain can be walked through
	// the base type before the real type of a link is known.
	for (auto *next = static_cast<const VkBaseInStructure *>(info->pNext); next; next = next->pNext)
	{
		seenChain.types.push_back(int(next->sType));
		// The same value as layerSettingsType in the test below; only a link of this type may be
		// cast to the settings structure.
		if (int(next->sType) == 1000496000)
		{
			const auto *settings = reinterpret_cast<const gfx_api::LayerSettingsCreateInfoEXT *>(next);
			seenChain.settingCount = settings->settingCount;
			for (uint32_t i = 0; i < settings->settingCount; ++i)
				seenChain.settingNames.push_back(std::string(settings->pSettings[i].pLayerName) + ":" +
				                                 settings->pSettings[i].pSettingName);
		}
	}
	return VK_ERROR_INITIALIZATION_FAILED; // nothing past the description is under test
}

VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL instanceLoader(VkInstance, const char *name)
{
	// Instance creation is the only function that resolves, and it fails on purpose after noting
	// the chain.
	return std::strcmp(name, "vkCreateInstance") == 0 ? reinterpret_cast<PFN_vkVoidFunction>(refusingCreateInstance)
	                                                    : nullptr;
}
} // namespace

TEST(VkInstanceDescription, LayerSettingsLeadTheChainUnlessTheEnvironmentGivesThem)
{
	constexpr int layerSettingsType = 1000496000;
	constexpr int messengerType = int(VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT);
	const char *variable = "MVK_CONFIG_USE_METAL_ARGUMENT_BUFFERS";
	struct Case
	{
		const char *name;
		std::vector<const char *> extensions;
		bool environmentSet;
		std::vector<int> chain;
		std::vector<std::string> settings;
		// Null means that the case expects no particular log line.
		const char *line;
	};
	// In the second case the settings structure is still chained but carries no settings, so type
	// and contents are checked separately.
	const Case cases[] = {
	    {"settings ahead of the messenger", {"VK_EXT_debug_utils", "VK_EXT_layer_settings"}, false,
	     {layerSettingsType, messengerType}, {"MoltenVK:MVK_CONFIG_USE_METAL_ARGUMENT_BUFFERS"},
	     "Setting [MoltenVK]:MVK_CONFIG_USE_METAL_ARGUMENT_BUFFERS"},
	    {"the user's own setting stands", {"VK_EXT_layer_settings"}, true, {layerSettingsType}, {},
	     "Warning: Environment variable MVK_CONFIG_USE_METAL_ARGUMENT_BUFFERS is already set, and will *not* be "
	     "overridden"},
	    {"no extension, no settings", {"VK_EXT_debug_utils"}, false, {messengerType}, {}, nullptr},
	};
	for (const Case &c : cases)
	{
		// The variable is set or removed in every case before the instance is described, so
		// neither the shell's value nor the previous case's can decide the result.
		if (c.environmentSet)
		{
			setenv(variable, "1", 1);
		}
		else
		{
			unsetenv(variable);
		}
		// A new capture for each case keeps a line logged by one case from satisfying the next.
		LogCapture log;
		debugPartEnabled[LOG_3D] = true;
		gfx_api::VkRoot root(false);
		EXPECT_FALSE(root.createVulkanInstance(VK_API_VERSION_1_1, c.extensions, {}, instanceLoader)) << c.name;
		EXPECT_EQ(seenChain.types, c.chain) << c.name;
		EXPECT_EQ(seenChain.settingNames, c.settings) << c.name;
		EXPECT_EQ(seenChain.settingCount, c.settings.size()) << c.name;
		if (c.line)
		{
			EXPECT_TRUE(log.contains(c.line)) << c.name;
		}
		// The line must appear exactly when the chain starts with the settings structure, even
		// with zero settings. Calling front() needs a non-empty chain, which each case has.
		EXPECT_EQ(log.contains("Using layer settings, settingCount: "), c.chain.front() == layerSettingsType) << c.name;
	}
	// The environment and the debug switch belong to the whole process, so both are turned off
	// again for the tests that follow.
	unsetenv(variable);
	debugPartEnabled[LOG_3D] = false;
}
