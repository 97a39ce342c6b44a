// The Vulkan renderer context, as the rest of the renderer sees it: one factory. Its declaration and every
// Vulkan type stay in the backend's own files (gfx_api_vk_priv.h).
#pragma once

#include "lib/ivis_opengl/gfx_api.h"

#include <cstddef>
#include <memory>
#include <string>

namespace gfx_api
{
std::unique_ptr<context> createVkRoot(bool debugLayer);

// Set by the platform layer: offers the player a switch to another graphics backend after the device failed
// beyond recovery; false when there is none to offer (the fatal-error dialog follows).
extern bool (*vkPromptToChangeBackend)(const std::string &details);

// Messages the validation layers reported as errors since start (tests fail on any).
size_t vkValidationErrorCount();
// Warnings and errors of any kind the debug callbacks received since start (validation, best practice, performance).
size_t vkDebugMessageCount();
} // namespace gfx_api
