// Shadow settings and their hand-over to the renderer context as shadow constants and depth passes.
#include "lib/framework/debug.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/piedraw_priv.h"

namespace
{
bool shadowsEnabled = false;
uint32_t shadowMode = 1;
// Stays false until pie_setShadowMode has carried a mode through, so the first call is applied
// even when it asks for the mode already stored here.
bool shadowModeSet = false;
uint32_t cascadeCount = 3;

size_t depthPassCount()
{
	// With shadows on, mode 1 and cascadeCount 2 this gives 2 passes; it gives 0 as soon as either
	// condition fails.
	return shadowsEnabled && shadowMode == 1 ? cascadeCount : 0;
}
} // namespace

bool pie_instancingLimitsMet()
{
	gfx_api::context &ctx = gfx_api::context::get();
	return ctx.get_context_value(gfx_api::context::context_value::MAX_VERTEX_ATTRIBS) >= 12 &&
	       ctx.get_context_value(gfx_api::context::context_value::MAX_VERTEX_OUTPUT_COMPONENTS) >= 48;
}

void pie_setShadows(bool enabled)
{
	shadowsEnabled = enabled;
	pie_refreshShadowConstants();
}

bool pie_getShadows()
{
	return shadowsEnabled;
}

void pie_refreshShadowConstants()
{
	// A setting changed before the context exists stays in the variables above, and the next
	// refresh with a live context hands it over.
	if (!gfx_api::context::isInitialized())
	{
		return;
	}
	gfx_api::context &ctx = gfx_api::context::get();
	gfx_api::lighting_constants constants = ctx.getShadowConstants();
	if (shadowsEnabled && shadowMode == 1)
	{
		constants.shadowMode = 1;
		constants.shadowCascadesCount = static_cast<int32_t>(cascadeCount);
	}
	else
	{
		constants.shadowMode = 0;
	}
	ctx.setShadowConstants(constants);
	// The pass count and the resolution are set together, so the current resolution is read back
	// and passed on unchanged.
	ctx.setDepthPassProperties(depthPassCount(), ctx.getDepthPassDimensions(0));
}

bool pie_setShadowMode(uint32_t mode)
{
	if (mode == shadowMode && shadowModeSet)
	{
		return true;
	}
	ASSERT_OR_RETURN(false, gfx_api::context::isInitialized(),
	                 "Can't set shadow mode until gfx backend is initialized");
	bool result = true;
	if (mode == 1 && !(pie_canUseInstancedRendering().value_or(false) && pie_instancingLimitsMet()))
	{
		// Mode 0 is stored and applied although the call returns false; a later request for mode 1
		// therefore differs from the stored mode and runs these checks again.
		mode = 0;
		result = false;
	}
	shadowMode = mode;
	pie_refreshShadowConstants();
	shadowModeSet = true;
	return result;
}

uint32_t pie_getShadowMode()
{
	return shadowMode;
}

bool pie_setShadowCascades(uint32_t count)
{
	if (count < 1 || count > 3)
	{
		return false;
	}
	if (count != cascadeCount)
	{
		cascadeCount = count;
		pie_refreshShadowConstants();
	}
	return true;
}

uint32_t pie_getShadowCascades()
{
	return cascadeCount;
}

bool pie_setShadowMapResolution(uint32_t resolution)
{
	// A power of two shares no bit with its predecessor: 1024 & 1023 is 0, while 1000 & 999 is
	// 992. Zero would pass that test and is excluded separately.
	ASSERT_OR_RETURN(false, resolution != 0 && (resolution & (resolution - 1)) == 0,
	                 "Expecting power-of-2 resolution, received: %u", resolution);
	return gfx_api::context::get().setDepthPassProperties(depthPassCount(), resolution);
}

uint32_t pie_getShadowMapResolution()
{
	return static_cast<uint32_t>(gfx_api::context::get().getDepthPassDimensions(0));
}

std::optional<bool> pie_canUseInstancedRendering()
{
	if (!gfx_api::context::isInitialized())
	{
		// An empty result means not known yet, as opposed to not supported; the callers here turn
		// it into false with value_or.
		return std::nullopt;
	}
	return gfx_api::context::get().supportsInstancedRendering();
}
