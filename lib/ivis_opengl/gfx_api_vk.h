// The Vulkan renderer context. Only the first steps of its start-up exist so far, and its start fails: with no
// drawing it would show an empty window, so the platform layer goes on to the next backend.
#pragma once

#include "lib/ivis_opengl/gfx_api_null.h"

namespace gfx_api
{
class VkRoot final : public null_context
{
public:
	explicit VkRoot(bool debug);
	~VkRoot() override;

	bool _initialize(const backend_Impl_Factory &impl, int32_t antialiasing, swap_interval_mode mode,
	                 std::optional<float> mipLodBias, uint32_t depthMapResolution) override;
	void shutdown() override;
	void endRenderPass() override;
	void handleWindowSizeChange(uint32_t, uint32_t, uint32_t, uint32_t) override;
	std::pair<uint32_t, uint32_t> getDrawableDimensions() override { return drawable; }
	bool shouldDraw() override { return drawable.first > 0 && drawable.second > 0; }
	bool clipSpaceYInverted() override { return true; }
	std::map<std::string, std::string> getBackendGameInfo() override { return info; }
	bool setSwapInterval(swap_interval_mode mode, const std::function<void()> &onSuccess) override;
	swap_interval_mode getSwapInterval() const override { return swapMode; }

private:
	bool debugLayers;
	std::unique_ptr<backend_Vulkan_Impl> vk_impl;
	VkInstance instance = VK_NULL_HANDLE;
	VkSurfaceKHR surface = VK_NULL_HANDLE;
	PFN_vkDestroyInstance destroyInstance = nullptr;
	PFN_vkDestroySurfaceKHR destroySurface = nullptr;
	std::pair<uint32_t, uint32_t> drawable = {0, 0};
	std::map<std::string, std::string> info;
	swap_interval_mode swapMode = swap_interval_mode::sync_on;
};
} // namespace gfx_api
