// Arbitrary bytes through the video player's input path: stream discovery, the codec headers, packet decoding and
// the frame's colour conversion, from a memory buffer and from a file, on the headless renderer without sound.
#include "lib/framework/file.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/sequence/video.h"
#include "fuzz/fuzzsetup.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace
{
struct HeadlessWindow final : gfx_api::backend_Null_Impl
{
	void swapWindow() override {}
	bool setSwapInterval(gfx_api::context::swap_interval_mode) override { return true; }
	gfx_api::context::swap_interval_mode getSwapInterval() const override
	{
		return gfx_api::context::swap_interval_mode::sync_off;
	}
};

struct HeadlessFactory final : gfx_api::backend_Impl_Factory
{
	std::unique_ptr<gfx_api::backend_Null_Impl> createNullBackendImpl() const override
	{
		return std::make_unique<HeadlessWindow>();
	}
	std::unique_ptr<gfx_api::backend_OpenGL_Impl> createOpenGLBackendImpl() const override { return nullptr; }
	std::unique_ptr<gfx_api::backend_Vulkan_Impl> createVulkanBackendImpl() const override { return nullptr; }
};

// Frames are paced by the wall clock, so a later frame may wait; a bounded number of updates reads the data,
// decodes what is due and converts the first picture, then the player is shut down.
void play(std::shared_ptr<VideoProvider> provider)
{
	if (!seq_Play(std::move(provider)))
	{
		return;
	}
	for (int i = 0; i < 64 && seq_Update(); ++i)
	{
	}
	seq_Shutdown();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const bool ready = []
	{
		fuzzQuietLog();
		static HeadlessFactory factory;
		if (!gfx_api::context::initialize(factory, 0, gfx_api::context::swap_interval_mode::sync_off, std::nullopt, 0,
		                                  gfx_api::backend_type::backend_headless))
		{
			return false;
		}
		seq_SetDisplayArea(640, 480, 0, 0);
		return !fuzzScratchFolder("vxvideofuzz").empty();
	}();
	if (!ready)
	{
		return 0;
	}
	auto bytes = std::make_shared<std::vector<char>>(data, data + size);
	play(std::make_shared<MemoryBufferVideoProvider>("fuzz.ogv", bytes));

	PHYSFS_File *out = PHYSFS_openWrite("input.ogv");
	if (out == nullptr)
	{
		return 0;
	}
	PHYSFS_writeBytes(out, data, size);
	PHYSFS_close(out);
	if (PHYSFS_Io *in = vxOpenReadStream("input.ogv"))
	{
		play(std::make_shared<PhysFSVideoProvider>("input.ogv", in));
	}
	return 0;
}
