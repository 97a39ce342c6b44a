// Radar textures: each new radar image goes into the texture that was not drawn last, so the texture in use
// is never written while it may still be drawn.
#include "lib/ivis_opengl/radartexture.h"
#include "lib/ivis_opengl/skybox.h"

#include "lib/ivis_opengl/gfxdrawable.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/screen.h"

#include <array>
#include <string>

namespace
{
std::array<GFX *, 2> radarGfx{};
// Index of the texture being drawn, kept at 0 or 1 so that 1 minus it names the other.
int currentRadarGfx = 0;
} // namespace

void pie_InitRadarTextures()
{
	for (GFX *&gfx : radarGfx)
		gfx = new GFX(GFX_TEXTURE, 2);
	currentRadarGfx = 0;
}

void pie_ShutdownRadarTextures()
{
	for (GFX *&gfx : radarGfx)
	{
		delete gfx;
		gfx = nullptr;
	}
	currentRadarGfx = 0;
	pie_ReleaseRadarViewWindow();
}

void pie_SetRadarRect(uint64_t width, uint64_t height, float x, float y, float w, float h)
{
	const float vertices[] = {x, y, x + w, y, x, y + h, x + w, y + h};
	const float texcoords[] = {0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 1.f};
	for (size_t i = 0; i < radarGfx.size(); ++i)
	{
		// Before pie_InitRadarTextures and after shutdown the entries are null and are passed
		// over.
		if (!radarGfx[i])
			continue;
		// Both textures get the new size, because uploads alternate and the next one goes to the
		// texture not in use.
		radarGfx[i]->makeTexture(width, height, gfx_api::pixel_format::RGBA8_UNORM,
		                         "mem::radarTexture[" + std::to_string(i) + "]");
		radarGfx[i]->buffers(4, vertices, texcoords);
	}
}

void pie_UploadRadarImage(const iV_Image &image)
{
	// After initialisation the first image goes to texture 1, the second to 0, and so on. Drawing
	// follows the new index at once. Both drawables must exist, so this belongs between init and
	// shutdown.
	currentRadarGfx = 1 - currentRadarGfx;
	radarGfx[static_cast<size_t>(currentRadarGfx)]->updateTexture(image);
}

void pie_DrawRadarTexture(const glm::mat4 &transform)
{
	auto &pipeline = gfx_api::GfxTexturePSO::instance();
	// The pipeline has to be bound before its constants are set and the quad is drawn.
	pipeline.use();
	gfx_api::constant_buffer_type<SHADER_GFX_TEXT> block{};
	block.transform_matrix = transform;
	block.colour = glm::vec4(1.f);
	pipeline.set_constants(block);
	radarGfx[static_cast<size_t>(currentRadarGfx)]->draw();
}

int pie_CurrentRadarTexture()
{
	return currentRadarGfx;
}

GFX *pie_RadarDrawable(int index)
{
	// Keeping just the lowest bit holds any index in range: 2 gives 0, 3 gives 1.
	return radarGfx[static_cast<size_t>(index & 1)];
}

void pie_ChooseBackdrop(int32_t which)
{
	if (which == 0)
		screen_SetRandomBackdrop("texpages/bdrops/", "backdrop");
	else if (which == 1)
		screen_SetRandomBackdrop("texpages/bdrops/", "missionend");
}
