// Drawing-layer state: fog, the graphics cycle, the unit-square buffer, start-up and the frame brackets.
#include "lib/ivis_opengl/piestate.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/gputiming.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/ivis_opengl/tex.h"

#include <cstdlib>

bool textureCompressionEnabled = true;

namespace
{
PieRenderState renderState;
float graphicsCycle = 0.f;
bool frameEnded = false; // a frame counts as open from process start
} // namespace

gfx_api::buffer *pie_internal::rectBuffer = nullptr;

void pie_ResetRenderState()
{
	// The fog range is left as it was; only the two switches and the colour return to their start
	// values.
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
	// Fog has to be enabled before it can become active. A request made while it is disabled
	// stores false and is not remembered, so the caller must ask again after enabling.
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
	// Folds the second into a triangle wave that never jumps: 250 ms gives 0.25, 500 ms the peak
	// of 0.5, 750 ms 0.25 again, and 1000 ms is back at 0.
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
	// Comes after the constants above are stored, because pie_setShadowMode reads them back from
	// the context, changes the shadow fields and writes them again. The mode can still drop to 0
	// there when the instancing limits are not met.
	pie_setShadowMode(pie_canUseInstancedRendering().value_or(false) ? 1 : 0);
	// A buffer from an earlier call is kept and filled again; a new one is created only after
	// pie_ReleaseRectBuffer has cleared the pointer.
	if (!pie_internal::rectBuffer)
	{
		pie_internal::rectBuffer = ctx.create_buffer_object(
		    gfx_api::buffer::usage::vertex_buffer, gfx_api::context::buffer_storage_hint::fill_once, "rectBuffer");
	}
	// As normalised bytes 255 reads as 1, so the strip runs (0,1), (0,0), (1,1), (1,0), each with
	// third component 0 and fourth 1.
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
	// Since a frame counts as open at process start, the first frame is closed by an end call
	// without a begin; a begin before that end is logged and ignored.
	if (!frameEnded)
	{
		debug(LOG_VX, "Call to pie_ScreenFrameRenderBegin when previous frame render hasn't ended yet");
		return;
	}
	frameEnded = false;
	// Latches a waiting screen dump request before drawing starts, so the matching end call knows
	// that the frame was drawn whole after the request.
	screenDumpFrameBegin();
	gfx_api::context::get().beginRenderPass();
	if (screen_IsBackdropEnabled())
		screen_DrawBackdrop();
}

void pie_ScreenFrameRenderEnd()
{
	if (frameEnded)
	{
		debug(LOG_VX, "Call to pie_ScreenFrameRenderEnd without matching pie_ScreenFrameRenderBegin");
		return;
	}
	frameEnded = true;
	// Captures are requested while the render pass is still open, so this has to stay ahead of
	// endRenderPass.
	screenDoDumpToDiskIfRequired();
	gfx_api::context::get().endRenderPass();
	vxPerfFrame();
}

bool pie_FrameOpen()
{
	return !frameEnded;
}
