// Tile lighting. Visual only: floats are fine here, nothing synchronised reads these values.
#include "map/lighting.h"

#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/settings/vexmoorconfig.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "objects/droid.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
glm::vec3 theSun{0.f, 0.f, 0.f};
glm::vec3 lightVector{0.f, 0.f, 0.f};

TERRAIN_TILE *lightingTileAt(int32_t x, int32_t y)
{
	return &psMapTiles[size_t(x) + size_t(y) * size_t(mapWidth)];
}

// The unit normal of a triangle from its height change per tile along x and along y. Heights and tile sides are
// both in world units, so the change is taken per world unit: taken per tile against the -1, a rise of a tenth of
// a tile's side would be lit as a slope of 85 degrees, and gentle hills would show black patches.
glm::vec3 triangleNormal(float riseX, float riseY)
{
	const glm::vec3 n(riseX / float(TILE_UNITS), riseY / float(TILE_UNITS), -1.f);
	return glm::normalize(n);
}

// Corner heights of the lit ground are the beds: under water the bed is what is drawn and tinted, so it is lit by
// its own slopes.
float bedHeight(int32_t x, int32_t y)
{
	return float(lightingTileAt(x, y)->height);
}

// Sum of the unit normals of the triangles around vertex (x, y), normalised.
glm::vec3 vertexNormal(int32_t x, int32_t y)
{
	glm::vec3 sum(0.f);
	// Tile (i, j) and which of its corners the vertex is: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
	const struct
	{
		int32_t i, j, corner;
	} around[4] = {{x - 1, y - 1, 2}, {x, y - 1, 3}, {x, y, 0}, {x - 1, y, 1}};
	for (const auto &a : around)
	{
		const TERRAIN_TILE *psTile = lightingTileAt(a.i, a.j);
		const float tl = bedHeight(a.i, a.j), tr = bedHeight(a.i + 1, a.j);
		const float bl = bedHeight(a.i, a.j + 1), br = bedHeight(a.i + 1, a.j + 1);
		if (psTile->texture & TILE_DIAGONAL_FLIP)
		{
			// Split from top-right to bottom-left.
			if (a.corner != 2)
			{
				sum += triangleNormal(tr - tl, bl - tl); // top-left triangle
			}
			if (a.corner != 0)
			{
				sum += triangleNormal(br - bl, br - tr); // bottom-right triangle
			}
		}
		else
		{
			// Split from top-left to bottom-right.
			if (a.corner != 3)
			{
				sum += triangleNormal(tr - tl, br - tr); // top-right triangle
			}
			if (a.corner != 1)
			{
				sum += triangleNormal(br - bl, bl - tl); // bottom-left triangle
			}
		}
	}
	return glm::length(sum) > 0.f ? glm::normalize(sum) : sum;
}

int32_t clampedHeight(float x, float y)
{
	const int32_t ix = std::clamp(int32_t(x), 0, world_coord(mapWidth));
	const int32_t iy = std::clamp(int32_t(y), 0, world_coord(mapHeight));
	return map_Height(ix, iy);
}

// How open the sky is above a vertex: 1 on flat ground, down to 0.25 at the bottom of a pit.
float ambientOcclusionAt(int32_t x, int32_t y)
{
	static const float directions[8][2] = {
	    {0.f, 100.f},  {70.71068f, 70.71068f},   {100.f, 0.f},  {70.71068f, -70.71068f},
	    {0.f, -100.f}, {-70.71068f, -70.71068f}, {-100.f, 0.f}, {-70.71068f, 70.71068f}};
	const float vx = float(world_coord(x)), vy = float(world_coord(y));
	const int32_t h0 = clampedHeight(vx, vy);
	float sum = 0.f;
	for (const auto &d : directions)
	{
		float s = 0.f;
		for (int k = 1; k <= 8; ++k)
		{
			const int32_t h = clampedHeight(vx + float(k) * d[0], vy + float(k) * d[1]);
			s = std::max(s, float(h - h0) / (100.f * float(k)));
		}
		sum += 1.f - s / std::sqrt(s * s + 1.f);
	}
	return std::clamp(sum * 0.125f, 0.25f, 1.f);
}

bool nearScrollEdge(int32_t x, int32_t y)
{
	return x < scrollMinX + 4 || x > scrollMaxX - 4 || y < scrollMinY + 4 || y > scrollMaxY - 4;
}
} // namespace

void setTheSun(glm::vec3 direction)
{
	const glm::vec3 old = theSun;
	theSun = glm::length(direction) > 0.f ? glm::normalize(direction) * 4096.f : direction * 4096.f;
	lightVector = glm::vec3(-theSun.x, -theSun.y, theSun.z);
	if (theSun != old)
	{
		initLighting(0, 0, uint32_t(mapWidth), uint32_t(mapHeight));
	}
}

glm::vec3 getTheSun()
{
	return theSun;
}

void initLighting(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
	if (x1 > uint32_t(mapWidth) || x2 > uint32_t(mapWidth) || y1 > uint32_t(mapHeight) || y2 > uint32_t(mapHeight))
	{
		ASSERT(false, "initLighting: coords off edge of map");
		return;
	}
	if (!psMapTiles)
	{
		return;
	}
	for (uint32_t uy = y1; uy < y2; ++uy)
	{
		for (uint32_t ux = x1; ux < x2; ++ux)
		{
			const int32_t x = int32_t(ux), y = int32_t(uy);
			TERRAIN_TILE *psTile = lightingTileAt(x, y);
			if (y == 0)
			{
				const bool dim = x < scrollMinX + 4 || x > scrollMaxX - 4 || scrollMinY > -4 || scrollMaxY < 4;
				psTile->illumination = psTile->ambientOcclusion = dim ? 5 : 16;
				continue;
			}
			if (x == 0 || x >= mapWidth - 1 || y >= mapHeight - 1)
			{
				psTile->illumination = psTile->ambientOcclusion = 16;
			}
			else
			{
				const glm::vec3 n = vertexNormal(x, y);
				const float d = glm::dot(n, lightVector) / 16.f;
				const float ao = ambientOcclusionAt(x, y);
				const int illumination = std::min(int(std::fabs(d * ao)), 254);
				psTile->illumination = uint8_t(illumination < 25 ? 24 : illumination);
				psTile->ambientOcclusion = uint8_t(std::clamp(ao * 254.f, 60.f, 254.f));
			}
			if (nearScrollEdge(x, y))
			{
				psTile->illumination /= 3;
				psTile->ambientOcclusion /= 3;
			}
		}
	}
}

void droidUpdateIllumination(DROID *psDroid)
{
	if (psDroid == nullptr)
	{
		return;
	}
	const int32_t x = map_coord(psDroid->pos.x), y = map_coord(psDroid->pos.y);
	if (!psMapTiles || !tileOnMap(x, y))
	{
		psDroid->illumination = 255;
		return;
	}
	int32_t ground;
	if (x >= 2 && x < mapWidth - 2 && y >= 2 && y < mapHeight - 2)
	{
		const int32_t sum = lightingTileAt(x, y)->illumination + lightingTileAt(x - 1, y)->illumination +
		                    lightingTileAt(x, y - 1)->illumination + lightingTileAt(x + 1, y)->illumination +
		                    lightingTileAt(x + 1, y + 1)->illumination;
		ground = sum * 13108 / 65536; // the mean of five
	}
	else
	{
		ground = lightingTileAt(x, y)->illumination;
	}
	const float target = float(std::min(ground, 159) + 96);
	const float old = psDroid->illumination;
	// Half a second or more of graphics time (a slow frame, the catch-up after a save or a stall) reaches the
	// target and stops there: a larger share would overshoot it, and a unit in the shade went black, or flickered
	// between black and white, and stayed so while the game was paused.
	const float share = std::min(1.f, 2.f * float(deltaGraphicsTime) / 1000.f);
	psDroid->illumination = uint8_t(std::clamp(old + share * (target - old), 0.f, 255.f));
}

void setDefaultFogColour()
{
	ASSERT(tilesetDir != nullptr, "Uninitialized tilesetDir");
	// A warm haze over desert, a grey one over towns, a cold blue-white one over mountains.
	static const PIELIGHT tilesetFog[3] = {pal_RGBA(176, 143, 95, 255), pal_RGBA(132, 140, 150, 255),
	                                       pal_RGBA(196, 206, 222, 255)};
	if (mapTileset >= 0 && mapTileset < 3)
	{
		pie_AssignFogColour(tilesetFog[mapTileset]);
	}
}

void fogDistanceSetting(float distance)
{
	const float zoom = float(vex_getMapZoom());
	pie_AssignFogRange((distance - zoom) * 1.3f + float(vex_getFogStart()),
	                   (distance - zoom) * 1.3f + float(vex_getFogEnd()));
}
