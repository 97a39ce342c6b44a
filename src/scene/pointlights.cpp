// The classic point-light pass of the drawn frame: each light on the drawn tiles brightens the light map around it.
#include "src/scene/pointlights.h"

#include "lib/framework/trig.h"
#include "src/map/mapgrid.h"
#include "src/scene/viewgrid.h"

#include <algorithm>
#include <cmath>

// Adds light to the tiles around each frame light, falling off linearly with distance in three
// dimensions. Lights outside the view grid or without range are skipped. Results build up in
// lightMap, so overlapping lights sum, up to 255 a channel.
void rendering1999::LightingManager::ComputeFrameData(const LightingData &lights, LightMap &lightMap, const glm::mat4 &)
{
	if (!psMapTiles)
	{
		return;
	}
	for (const FrameLight &light : lights.lights)
	{
		// The light's position is (x, height, y).
		const int32_t x = light.position.x, height = light.position.y, y = light.position.z;
		const int64_t range = light.range;
		if (range <= 0 || !worldPosInViewGrid(x, y))
		{
			continue;
		}
		// Half the side of the tile square to search, rounded generously: range 512 gives 724 /
		// 128 + 1, cut to 6 tiles. The distance test below trims the corners.
		const int32_t r = int32_t(std::sqrt(2.0 * double(range) * double(range)) / 128.0 + 1.0);
		const int32_t tx = x / 128, ty = y / 128;
		const int32_t x0 = std::clamp(tx - r, 0, mapWidth - 1), x1 = std::clamp(tx + r, 0, mapWidth - 1);
		const int32_t y0 = std::clamp(ty - r, 0, mapHeight - 1), y1 = std::clamp(ty + r, 0, mapHeight - 1);
		for (int32_t j = y0; j <= y1; ++j)
		{
			for (int32_t i = x0; i <= x1; ++i)
			{
				const int64_t distance = iHypotenuse3D(128 * i - x, mapTile(i, j)->height - height, 128 * j - y);
				if (distance >= range)
				{
					continue;
				}
				// At distance 128 of range 512 this is 75, so a colour of 200 adds 150.
				const int32_t percent = 100 - int32_t(distance * 100 / range);
				PIELIGHT value;
				value.rgba = uint32_t(lightMap(i, j));
				value.r = uint8_t(std::min(255, value.r + percent * light.colour.r / 100));
				value.g = uint8_t(std::min(255, value.g + percent * light.colour.g / 100));
				value.b = uint8_t(std::min(255, value.b + percent * light.colour.b / 100));
				lightMap(i, j) = int32_t(value.rgba);
			}
		}
	}
}
