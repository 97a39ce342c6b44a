// Drawing-layer state: fog, the graphics cycle, the unit-square buffer, start-up and the frame brackets;
// and the screen switches (backdrop, texture size) that the screen services read.
#include "lib/ivis_opengl/piestate.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/ivis_opengl/tex.h"

#include <cstdlib>

bool textureCompressionEnabled = true;

namespace
{
PieRenderState renderState;
float graphicsCycle = 0.f;
bool frameEnded = false; // a frame counts as open from process start
bool backdropEnabled = false;
bool backdropAppliedState = false;
int currentBackdrop = -1;
int textureSize = 1024;
bool screenInitialised = false;
bool pendingDump = false;
} // namespace

gfx_api::buffer *pie_internal::rectBuffer = nullptr;

void pie_ResetRenderState()
{
	renderState.fogEnabled = false;
	renderState.fogActive = false;
	renderState.fogColour = pal_RGBA(0, 0, 0, 255);
}

void pie_EnableFog(bool enabled)
{
	if (enabled == renderState.fogEnabled)
	{
		return;
	}
	debug(LOG_FOG, "pie_EnableFog: Setting fog to %s", enabled ? "ON" : "OFF");
	renderState.fogEnabled = enabled;
}

bool pie_IsFogEnabled()
{
	return renderState.fogEnabled;
}

void pie_SetFogActive(bool active)
{
	renderState.fogActive = active && renderState.fogEnabled;
}

bool pie_IsFogActive()
{
	return renderState.fogActive;
}

void pie_AssignFogColour(PIELIGHT colour)
{
	renderState.fogColour = colour;
}

void pie_AssignFogRange(float begin, float end)
{
	renderState.fogBegin = begin;
	renderState.fogEnd = end;
}

PieRenderState pie_CopyRenderState()
{
	return renderState;
}

void pie_UpdateGraphicsCycle(uint32_t timeMs)
{
	const uint32_t r = timeMs % 1000;
	const uint32_t v = r <= 500 ? r : 1000 - r;
	graphicsCycle = static_cast<float>(v) / 1000.f;
}

float pie_GraphicsCycle()
{
	return graphicsCycle;
}

const glm::vec3 &pie_DefaultLightPosition()
{
	static const glm::vec3 position(225.f, -600.f, 450.f);
	return position;
}

bool pie_LoadShaders(uint32_t shadowFilterSize, bool perPixelPointLights)
{
	ASSERT_OR_RETURN(false, gfx_api::context::isInitialized(), "gfx context isn't initialized?");
	gfx_api::context &ctx = gfx_api::context::get();
	gfx_api::lighting_constants constants = ctx.getShadowConstants();
	constants.shadowFilterSize = static_cast<int32_t>(shadowFilterSize);
	constants.pointLightsEnabled = perPixelPointLights;
	ctx.setShadowConstants(constants);
	pie_setShadowMode(pie_canUseInstancedRendering().value_or(false) ? 1 : 0);
	if (!pie_internal::rectBuffer)
	{
		pie_internal::rectBuffer = ctx.create_buffer_object(
		    gfx_api::buffer::usage::vertex_buffer, gfx_api::context::buffer_storage_hint::fill_once, "rectBuffer");
	}
	static const uint8_t unitSquare[16] = {0, 255, 0, 255, 0, 0, 0, 255, 255, 255, 0, 255, 255, 0, 0, 255};
	pie_internal::rectBuffer->upload(sizeof(unitSquare), unitSquare);
	return true;
}

void pie_ReleaseRectBuffer()
{
	delete pie_internal::rectBuffer;
	pie_internal::rectBuffer = nullptr;
}

bool pie_Initialise()
{
	pie_TexInit();
	debug(LOG_TEXTURE, "Texture compression: %s", textureCompressionEnabled ? "Yes" : "No");
	pie_ResetRenderSurface();
	pie_ResetRenderState();
	debug(LOG_3D, "xcentre %d; ycentre %d", pie_GetRenderWidth() / 2, pie_GetRenderHeight() / 2);
	pie_InitialiseMeshRenderer();
	return true;
}

void pie_ScreenFrameRenderBegin()
{
	if (!frameEnded)
	{
		debug(LOG_VX, "Call to pie_ScreenFrameRenderBegin when previous frame render hasn't ended yet");
		return;
	}
	frameEnded = false;
	gfx_api::context::get().beginRenderPass();
	if (backdropEnabled)
		screenDrawBackdrop();
}

void pie_ScreenFrameRenderEnd()
{
	if (frameEnded)
	{
		debug(LOG_VX, "Call to pie_ScreenFrameRenderEnd without matching pie_ScreenFrameRenderBegin");
		return;
	}
	frameEnded = true;
	gfx_api::context::get().endRenderPass();
}

bool pie_FrameOpen()
{
	return !frameEnded;
}

void pie_ApplyScreenChange()
{
	if (backdropAppliedState == backdropEnabled)
		return;
	backdropAppliedState = backdropEnabled;
	pie_ScreenFrameRenderEnd();
	pie_ScreenFrameRenderBegin();
}

void pie_ChooseBackdrop(int family)
{
	currentBackdrop = family * 100 + rand() % 10;
}

bool screenEnableBackdrop()
{
	bool wasOff = !backdropEnabled;
	backdropEnabled = true;
	return wasOff;
}

void screenDisableBackdrop()
{
	backdropEnabled = false;
}

bool screenBackdropEnabled()
{
	return backdropEnabled;
}

void screenDrawBackdrop() {}

bool screenInitialise()
{
	screenInitialised = true;
	return true;
}

void screenClearMapPreview() {}

void screenCancelPendingDump()
{
	if (screenInitialised)
		pendingDump = false;
}

void setTextureSize(int size)
{
	if (size < 16 || size % 16 != 0)
	{
		debug(LOG_ERROR, "Attempted to set bad texture size %d! Ignored.", size);
		return;
	}
	textureSize = size;
}

int getTextureSizeSetting()
{
	return textureSize;
}
