// The validation settings every Vulkan test runs with: synchronisation validation and the best-practice checks on
// top of the standard ones. Set before a Vulkan instance is made (the layers read them when they load).
#pragma once

#include <cstdlib>

inline void enableVulkanSyncAndBestPracticeChecks()
{
	setenv("VK_LAYER_ENABLES",
	       "VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT:"
	       "VK_VALIDATION_FEATURE_ENABLE_BEST_PRACTICES_EXT",
	       1);
	// Filtered advice: the debug extension the messages arrive through is reported as meant for debugging; the
	// depth-only programs' fragment stages read none of their vertex stages' outputs; the frames' command pools
	// allow resetting single buffers although the frames reset whole pools; the window-sized attachment images have
	// memory of their own (lazily allocated where the device has it), which a small test window makes a "small
	// allocation"; both debug extensions and the optional device extensions are asked for even where newer ones or
	// the core version replace them; the one-time layout set-up of a new swapchain's attachments waits for all
	// commands.
	setenv("VK_LAYER_MESSAGE_ID_FILTER",
	       "UNASSIGNED-BestPractices-vkCreateInstance-specialuse-extension-debugging:"
	       "UNASSIGNED-CoreValidation-Shader-OutputNotConsumed:"
	       "UNASSIGNED-BestPractices-vkCreateCommandPool-command-buffer-reset:"
	       "UNASSIGNED-BestPractices-vkAllocateMemory-small-allocation:"
	       "UNASSIGNED-BestPractices-vkBindMemory-small-dedicated-allocation:"
	       "UNASSIGNED-BestPractices-vkCreateInstance-deprecated-extension:"
	       "UNASSIGNED-BestPractices-vkCreateDevice-deprecated-extension:"
	       "UNASSIGNED-BestPractices-pipeline-stage-flags",
	       1);
}
