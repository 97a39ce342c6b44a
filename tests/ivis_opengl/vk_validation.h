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
	// Two messages are filtered: the debug extension the messages arrive through is reported as meant for
	// debugging, and the depth-only programs' fragment stages read none of their vertex stages' outputs.
	setenv("VK_LAYER_MESSAGE_ID_FILTER",
	       "UNASSIGNED-BestPractices-vkCreateInstance-specialuse-extension-debugging:"
	       "UNASSIGNED-CoreValidation-Shader-OutputNotConsumed",
	       1);
}
