// The sky box settings; the texture is loaded when the scene frame draws the sky.
#include "src/scene/skybox.h"

#include "lib/framework/notbuilt.h"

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
	VX_NOT_BUILT_YET("sky box texture");
}

const SkyBoxState &skyBoxState()
{
	return sky;
}
