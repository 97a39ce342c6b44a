// The terrain lightmap: one texel per tile carrying the tile's light colour and displayed light level to the
// terrain, water and model shaders, refreshed at most every 80 ms of real time.
#include "src/scene/terrain_local.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/ivis_opengl/pielighting.h"
#include "lib/ivis_opengl/piestate.h"
#include "src/map/mapgrid.h"
#include "src/scene/camera.h"
#include "src/scene/sceneswitches.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Keeps the lightmap twice, as an image that is rewritten in memory and as the texture it is
// uploaded to. Creation fixes the size and the world-to-texture matrix, each refresh recomputes
// the map's tiles and uploads the whole image, and release drops both copies.
constexpr uint8_t TILEINFO_HIGHLIGHT = 0x01;

iV_Image lightmapImage;
std::unique_ptr<gfx_api::texture> lightmapTexture;
// Zero means not refreshed since creation and lets the next refresh through at once.
uint32_t lastRefresh = 0;
size_t lightmapWidth = 0, lightmapHeight = 0;
glm::mat4 lightmapMatrix(1.f);

size_t powerOfTwoAtLeast(int32_t n)
{
	// The result is at least 2, even for zero or negative input: 64 stays 64, 65 becomes 128.
	size_t size = 1;
	while (size < size_t(std::max(n, 0)) || size < 2)
		size *= 2;
	return size;
}
} // namespace

void terrainLightmapCreate()
{
	lightmapWidth = powerOfTwoAtLeast(mapWidth);
	lightmapHeight = powerOfTwoAtLeast(mapHeight);
	debug(LOG_TERRAIN, "the size of the map is %ix%i", mapWidth, mapHeight);
	debug(LOG_TERRAIN, "lightmap texture size is %zu x %zu", lightmapWidth, lightmapHeight);
	const float w = float(lightmapWidth), h = float(lightmapHeight);
	// Maps world x and negated z to the middle of a texel, ignoring height. On a 64 x 64 lightmap,
	// x = 1280 and z = -2560 give (10.5 / 64, 20.5 / 64).
	lightmapMatrix = glm::mat4(glm::vec4(1.f / (128.f * w), 0.f, 0.f, 0.f), glm::vec4(0.f),
	                           glm::vec4(0.f, -1.f / (128.f * h), 1.f, 0.f), glm::vec4(0.5f / w, 0.5f / h, 0.f, 1.f));
	if (!lightmapImage.allocate(uint32_t(lightmapWidth), uint32_t(lightmapHeight), 4, true))
	{
		debug(LOG_FATAL, "Out of memory!");
		abort();
	}
	lightmapTexture.reset(gfx_api::context::get().create_texture(1, lightmapWidth, lightmapHeight,
	                                                              lightmapImage.pixel_format(), "mem::lightmap"));
	if (lightmapTexture)
		lightmapTexture->upload(0, lightmapImage);
	lastRefresh = 0;
}

void terrainLightmapRelease()
{
	lightmapTexture.reset();
	lightmapImage.clear();
	lightmapWidth = lightmapHeight = 0;
}

glm::vec4 terrainLightmapParamX()
{
	return {lightmapWidth ? 1.f / (128.f * lightmapWidth) : 0.f, 0.f, 0.f, 0.f};
}

glm::vec4 terrainLightmapParamY()
{
	return {0.f, 0.f, lightmapHeight ? -1.f / (128.f * lightmapHeight) : 0.f, 0.f};
}

gfx_api::texture *getTerrainLightmapTexture()
{
	// The pointer stays owned here and is null before creation and after release.
	return lightmapTexture.get();
}

const glm::mat4 &getTerrainLightmapMatrix()
{
	return lightmapMatrix;
}

void terrainLightmapRefresh(LightMap &lightMap)
{
	if (lastRefresh != 0 && realTime - lastRefresh < 80)
		return;
	lastRefresh = realTime == 0 ? 1 : realTime;
	if (!psMapTiles || !lightmapImage.bmp_w())
		return;
	const bool fade = !pie_IsFogActive();
	const float cx = float(playerCamera.p.x) / 128.f, cz = float(playerCamera.p.z) / 128.f;
	uint8_t *pixels = lightmapImage.bmp_w();
	for (int32_t y = 0; y < mapHeight; ++y)
	{
		for (int32_t x = 0; x < mapWidth; ++x)
		{
			const TERRAIN_TILE &tile = psMapTiles[size_t(y) * mapWidth + x];
			PIELIGHT colour;
			colour.rgba = lightMap.width() > 0 ? uint32_t(lightMap(x, y)) : 0u;
			uint8_t rgba[4] = {colour.r, colour.g, colour.b, uint8_t(int32_t(tile.level) % 256)};
			if (tile.tileInfoBits & TILEINFO_HIGHLIGHT)
			{
				// Red swings from 255 down to 128 and back every 2048 ms.
				const int v = int(255 * (graphicsTime % 2048) / 2048);
				rgba[0] = uint8_t(std::max(v, 255 - v));
				rgba[3] = std::max<uint8_t>(rgba[3], uint8_t(rgba[0] / 2));
			}
			if ((tile.tileInfoBits & TILEINFO_GATEWAY) && showGateways)
				rgba[1] = 255;
			if (fade)
			{
				// Fades to black at the edge of a window reaching 32 tiles around the camera. With
				// the camera at tile 50, x = 18 gives 0, x = 19 half brightness and x = 20 full.
				const float d = 0.5f * std::min({32.f - cx + x, cx + 32.f - x, 32.f - cz + y, cz + 32.f - y});
				for (uint8_t &c : rgba)
					c = d <= 0.f ? 0 : (d < 1.f ? uint8_t(std::clamp(int(c * d), 0, 255)) : c);
			}
			// Rows are lightmapWidth texels apart, not mapWidth; texels beyond the map are left
			// alone.
			std::copy(rgba, rgba + 4, pixels + (size_t(y) * lightmapWidth + x) * 4);
		}
	}
	if (lightmapTexture)
		lightmapTexture->upload(0, lightmapImage);
}
