// The one renderer context: creation for a backend type, the global pointer, and the pixel-format facts
// every backend and loader shares.
#include "lib/ivis_opengl/gfx_api.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/gfx_api_gl.h"
#include "lib/ivis_opengl/gfx_api_null.h"
#include "lib/ivis_opengl/gfx_api_vk.h"

#include <cmath>

// context::initialize chooses the class for the backend type, stores the object as the current
// context and starts it; a failed start takes it down again. Drawing code then reaches it through
// context::get, until shutdownContext makes room for another start. The format functions need no
// context: they work from the numeric value of pixel_format, which doubles as the index into one
// table.
bool gfxBackendDebugEnabled = false;
GfxPlatformHooks gfxPlatformHooks;

namespace
{
std::unique_ptr<gfx_api::context> currentContext;
std::optional<gfx_api::backend_type> currentBackendType;
// Goes up with each context stored, including one whose start then fails, and is not lowered by a
// shutdown, so no two contexts share a number.
uint64_t contextGeneration = 0;

struct FormatInfo
{
	const char *name;
	size_t bytes; // per pixel, or per 4x4 block
	bool block;
};

// Indexed by the value of pixel_format, with entry 0 for invalid. A new format needs its entry at
// the matching position and a higher MAX_PIXEL_FORMAT.
const FormatInfo formatInfo[] = {
    {"", 0, false},
    {"RGBA8_UNORM", 4, false},
    {"BGRA8_UNORM", 4, false},
    {"RGB8_UNORM", 3, false},
    {"RG8_UNORM", 2, false},
    {"R8_UNORM", 1, false},
    {"RGB_BC1_UNORM", 8, true},
    {"RGBA_BC2_UNORM", 16, true},
    {"RGBA_BC3_UNORM", 16, true},
    {"R_BC4_UNORM", 8, true},
    {"RG_BC5_UNORM", 16, true},
    {"RGBA_BPTC_UNORM", 16, true},
    {"RGB8_ETC1", 8, true},
    {"RGB8_ETC2", 8, true},
    {"RGBA8_ETC2_EAC", 16, true},
    {"R11_EAC", 8, true},
    {"RG11_EAC", 16, true},
    {"ASTC_4x4_UNORM", 16, true},
};
} // namespace

namespace gfx_api
{
const char *backend_type_display_name(backend_type type)
{
	switch (type)
	{
	case backend_type::backend_headless:
		return "Null backend";
	case backend_type::backend_gl:
		return "GL backend";
	case backend_type::backend_vk:
		return "Vulkan backend";
	}
	return "";
}

const char *format_to_str(pixel_format format)
{
	const size_t index = static_cast<size_t>(format);
	// The range check keeps the index inside the table.
	if (index == 0 || index > MAX_PIXEL_FORMAT)
	{
		debug(LOG_ERROR, "Unrecognised pixel format: %zu", index);
		return "";
	}
	return formatInfo[index].name;
}

size_t format_memory_size(pixel_format format, size_t width, size_t height)
{
	const size_t index = static_cast<size_t>(format);
	if (index == 0 || index > MAX_PIXEL_FORMAT)
		return 0;
	const FormatInfo &info = formatInfo[index];
	// Rounds each side up to whole blocks: 10 x 6 pixels in RGB_BC1_UNORM are 3 x 2 blocks of 8
	// bytes, 48 bytes in all. The same size in RGB8_UNORM takes 180.
	if (info.block)
		return ((width + 3) / 4) * ((height + 3) / 4) * info.bytes;
	return width * height * info.bytes;
}

bool is_uncompressed_format(pixel_format format)
{
	const size_t index = static_cast<size_t>(format);
	// Relies on the per-pixel formats having the values 1 to 5, ahead of all block formats.
	return index >= 1 && index <= 5;
}

size_t calcMipmapCount(texture_type textureType, size_t width, size_t height)
{
	if (textureType == texture_type::interface_image)
		return 1;
	// A size of 0 is treated as 1 and gives one level. For 300 x 100 the larger side runs 300,
	// 150, 75, 37, 18, 9, 4, 2, 1, which makes 9 levels.
	size_t largest = std::max<size_t>(std::max(width, height), 1);
	size_t levels = 1;
	while (largest > 1)
	{
		largest >>= 1;
		++levels;
	}
	return levels;
}

bool context::initialize(const backend_Impl_Factory &impl, int32_t antialiasing, swap_interval_mode mode,
                         std::optional<float> mipLodBias, uint32_t depthMapResolution, backend_type backend)
{
	// A second call changes nothing: the new settings are ignored, and the result only tells
	// whether the running backend is the one asked for.
	if (currentContext)
	{
		if (currentBackendType == backend)
		{
			debug(LOG_ERROR,
			      "Attempt to re-initialize gfx_api::context for the same backend type - ignoring (for now)");
			return true;
		}
		debug(LOG_FATAL, "Attempt to reinitialize gfx_api::context for a new backend type once initialized - "
		                 "currently unsupported");
		return false;
	}
	currentBackendType = backend;
	std::unique_ptr<context> created;
	switch (backend)
	{
	case backend_type::backend_headless:
		created = std::make_unique<null_context>();
		break;
	case backend_type::backend_gl:
		created = std::make_unique<gl_context>(gfxBackendDebugEnabled);
		break;
	case backend_type::backend_vk:
		created = createVkRoot(gfxBackendDebugEnabled);
		break;
	}
	if (!created)
	{
		ASSERT(false, "Failed to initialize gfx backend context");
		return false;
	}
	// Stored before it is started, so that context::get already returns this context to code
	// running inside _initialize.
	currentContext = std::move(created);
	++contextGeneration;
	if (!currentContext->_initialize(impl, antialiasing, mode, mipLodBias, depthMapResolution))
	{
		debug(LOG_INFO, "Failed to initialize gfx_api::context for: %s", backend_type_display_name(backend));
		// Clearing the pointer after the shutdown lets a later call try again, with the same
		// backend or another.
		currentContext->shutdown();
		currentContext.reset();
		return false;
	}
	initBestRealTimeCompressionFormats();
	initBasisTranscoder();
	return true;
}

context &context::get()
{
	if (!currentContext)
	{
		// Callers that may run first ask isInitialized(); this keeps a stray call from crashing.
		static null_context unstarted;
		static bool reported = false;
		if (!reported)
			debug(LOG_ERROR, "gfx_api::context::get() called before initialize");
		reported = true;
		return unstarted;
	}
	return *currentContext;
}

bool context::isInitialized()
{
	return currentContext != nullptr;
}

uint64_t context::generation()
{
	return contextGeneration;
}

void context::shutdownContext()
{
	if (currentContext)
		currentContext->shutdown();
	// Deleted only after its shutdown has run. Forgetting the type as well leaves nothing of the
	// old backend behind, and without a context the call has no effect.
	currentContext.reset();
	currentBackendType.reset();
}
} // namespace gfx_api
