// Renderer test helpers: a headless platform object that records what the renderer asks of it, a factory
// around it, and a small image type for upload checks.
#pragma once

#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/ivimage.h"

#include <memory>
#include <vector>

// Swaps and swap-interval changes land in a Record that the platform object shares with its
// factory, so a test can read or steer them through the factory after the renderer has taken the
// object. The factory builds only this headless object and answers null for the OpenGL and Vulkan
// backends. RawImage reports size, format and bytes independently of each other, so an upload can
// be given contradictory data, while solidImage builds a consistent image.
struct FakeNullImpl final : gfx_api::backend_Null_Impl
{
	struct Record
	{
		int swaps = 0;
		bool acceptSwapInterval = true;
		gfx_api::context::swap_interval_mode mode = gfx_api::context::swap_interval_mode::sync_on;
	};
	std::shared_ptr<Record> record;
	explicit FakeNullImpl(std::shared_ptr<Record> record) : record(std::move(record)) {}
	void swapWindow() override { ++record->swaps; }
	bool setSwapInterval(gfx_api::context::swap_interval_mode mode) override
	{
		// A refused change leaves mode alone, so getSwapInterval keeps reporting the last accepted
		// one.
		if (record->acceptSwapInterval)
			record->mode = mode;
		return record->acceptSwapInterval;
	}
	gfx_api::context::swap_interval_mode getSwapInterval() const override { return record->mode; }
};

struct FakeFactory final : gfx_api::backend_Impl_Factory
{
	std::shared_ptr<FakeNullImpl::Record> record = std::make_shared<FakeNullImpl::Record>();
	// Setting this to false makes backend creation return null, which drives the failure path of
	// context::initialize.
	bool giveNull = true;
	std::unique_ptr<gfx_api::backend_Null_Impl> createNullBackendImpl() const override
	{
		return giveNull ? std::make_unique<FakeNullImpl>(record) : nullptr;
	}
	std::unique_ptr<gfx_api::backend_OpenGL_Impl> createOpenGLBackendImpl() const override { return nullptr; }
	std::unique_ptr<gfx_api::backend_Vulkan_Impl> createVulkanBackendImpl() const override { return nullptr; }
};

// An image of any claimed size and format over a byte vector.
struct RawImage final : iV_BaseImage
{
	unsigned w = 0, h = 0;
	gfx_api::pixel_format format = gfx_api::pixel_format::RGBA8_UNORM;
	std::vector<unsigned char> bytes;
	unsigned int width() const override { return w; }
	unsigned int height() const override { return h; }
	gfx_api::pixel_format pixel_format() const override { return format; }
	// An empty vector may return any pointer from data(), so emptiness is turned into an explicit
	// null.
	const unsigned char *data() const override { return bytes.empty() ? nullptr : bytes.data(); }
	size_t data_size() const override { return bytes.size(); }
};

inline iV_Image solidImage(unsigned w, unsigned h, unsigned channels, unsigned char value = 200)
{
	iV_Image image;
	image.allocate(w, h, channels, false);
	for (size_t i = 0; i < image.data_size(); ++i)
		image.bmp_w()[i] = value;
	return image;
}
