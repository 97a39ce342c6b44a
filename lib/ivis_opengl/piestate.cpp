// Screen-level renderer state: render size, the open frame, fog and backdrop switches.
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/pieglue.h"

#include "lib/framework/debug.h"

#include <cstdlib>

bool textureCompressionEnabled = true;

namespace
{
unsigned renderWidth = 0;
unsigned renderHeight = 0;
bool frameOpen = false;
bool fogEnabled = false;
bool fogActive = false;
bool backdropEnabled = false;
bool backdropAppliedState = false;
int currentBackdrop = -1;
int textureSize = 1024;
bool screenInitialised = false;
bool pendingDump = false;
}

void pie_SetRenderWidth(unsigned width)
{
	renderWidth = width;
}

void pie_SetRenderHeight(unsigned height)
{
	renderHeight = height;
}

unsigned pie_GetRenderWidth()
{
	return renderWidth;
}

unsigned pie_GetRenderHeight()
{
	return renderHeight;
}

void pie_UpdateScreenGeometry()
{
}

void pie_ScreenFrameRenderBegin()
{
	if (frameOpen)
	{
		debug(LOG_VX, "Call to pie_ScreenFrameRenderBegin when previous frame render hasn't ended yet");
		return;
	}
	frameOpen = true;
	gfx_api::context::get().beginRenderPass();
	if (backdropEnabled)
		screenDrawBackdrop();
}

void pie_ScreenFrameRenderEnd()
{
	if (!frameOpen)
	{
		debug(LOG_VX, "Call to pie_ScreenFrameRenderEnd without matching pie_ScreenFrameRenderBegin");
		return;
	}
	frameOpen = false;
	gfx_api::context::get().endRenderPass();
}

bool pie_FrameOpen()
{
	return frameOpen;
}

void pie_ApplyScreenChange()
{
	if (backdropAppliedState == backdropEnabled)
		return;
	backdropAppliedState = backdropEnabled;
	pie_ScreenFrameRenderEnd();
	pie_ScreenFrameRenderBegin();
}

void pie_TakeFrameCounts(unsigned &first, unsigned &second)
{
	first = 0;
	second = 0;
}

bool pie_IsFogEnabled()
{
	return fogEnabled;
}

void pie_EnableFog(bool enabled)
{
	fogEnabled = enabled;
}

void pie_SetFogActive(bool active)
{
	fogActive = fogEnabled && active;
}

bool pie_LoadShaders(unsigned, bool)
{
	return true;
}

void pie_SetDefaultLightColours()
{
}

bool pal_Init()
{
	return true;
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

void screenDrawBackdrop()
{
}

bool screenInitialise()
{
	screenInitialised = true;
	return true;
}

void screenClearMapPreview()
{
}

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
