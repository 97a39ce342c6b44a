// The sky box settings; the texture is loaded at once when a renderer exists.
#include "src/scene/skybox.h"

#include <cmath>

#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/skybox.h"

namespace
{
SkyBoxState sky;
}

void setSkyBox(const char *texture, float windSpeed, float scale)
{
	sky.windSpeed = windSpeed;
	sky.scale = scale;
	sky.rotation = 0.f;
	sky.texture = texture ? texture : "";
	if (gfx_api::context::isInitialized() && !sky.texture.empty())
		pie_SetSkyboxTexture(sky.texture.c_str());
}

const SkyBoxState &skyBoxState()
{
	return sky;
}

float skyBoxTurn(uint32_t elapsedMs)
{
	sky.rotation = std::remainder(sky.rotation + sky.windSpeed * float(elapsedMs) / 1000.f, 360.f);
	return sky.rotation;
}
