// Tile ray cast: the crossings of a line with the tile grid, visited in order from the start.
#include "map/raycast.h"

#include "lib/framework/trig.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"

#include <algorithm>
#include <cstdlib>

namespace
{
bool offMap(Vector2i p)
{
	return p.x < 0 || p.y < 0 || p.x >= world_coord(mapWidth) || p.y >= world_coord(mapHeight);
}

// The crossing of the line with the grid line at `at` of the given axis (x when vertical).
Vector2i crossing(Vector2i src, Vector2i dst, int32_t at, bool vertical)
{
	if (vertical)
	{
		return {at, src.y + int32_t(int64_t(at - src.x) * (dst.y - src.y) / (dst.x - src.x))};
	}
	return {src.x + int32_t(int64_t(at - src.y) * (dst.x - src.x) / (dst.y - src.y)), at};
}

// The walk, handing each point to visit(point), which returns false to stop it.
template <typename Visit> void walkRay(Vector2i src, Vector2i dst, Visit visit)
{
	if (!visit(src) || src == dst)
	{
		return;
	}
	const int32_t stepX = dst.x > src.x ? 1 : -1, stepY = dst.y > src.y ? 1 : -1;
	// Next grid line to cross on each axis, and how many remain.
	int32_t nextX = stepX > 0 ? map_coord(src.x) + 1 : map_coord(src.x);
	int32_t nextY = stepY > 0 ? map_coord(src.y) + 1 : map_coord(src.y);
	int32_t remainX = std::abs(map_coord(dst.x) - map_coord(src.x));
	int32_t remainY = std::abs(map_coord(dst.y) - map_coord(src.y));
	Vector2i current = src;
	int32_t tx = map_coord(src.x), ty = map_coord(src.y);
	while (remainX > 0 || remainY > 0)
	{
		bool vertical;
		Vector2i cross;
		if (remainX > 0 && remainY > 0)
		{
			const Vector2i cx = crossing(src, dst, world_coord(nextX), true);
			const Vector2i cy = crossing(src, dst, world_coord(nextY), false);
			const int64_t dx = std::abs(int64_t(cx.x) - src.x) + std::abs(int64_t(cx.y) - src.y);
			const int64_t dy = std::abs(int64_t(cy.x) - src.x) + std::abs(int64_t(cy.y) - src.y);
			vertical = dx < dy;
			cross = vertical ? cx : cy;
		}
		else
		{
			vertical = remainX > 0;
			cross = crossing(src, dst, world_coord(vertical ? nextX : nextY), vertical);
		}
		Vector2i mid{(current.x + cross.x) / 2, (current.y + cross.y) / 2};
		mid.x = std::clamp(mid.x, world_coord(tx), world_coord(tx) + TILE_UNITS - 1);
		mid.y = std::clamp(mid.y, world_coord(ty), world_coord(ty) + TILE_UNITS - 1);
		if (offMap(mid) || !visit(mid))
		{
			return;
		}
		current = cross;
		if (vertical)
		{
			tx += stepX;
			nextX += stepX;
			--remainX;
		}
		else
		{
			ty += stepY;
			nextY += stepY;
			--remainY;
		}
	}
	if (!offMap(dst))
	{
		visit(dst);
	}
}
} // namespace

void rayCast(Vector2i src, Vector2i dst, RayCallback callback, void *data)
{
	walkRay(src, dst, [&](Vector2i p) { return callback(p, iHypotenuse(p.x - src.x, p.y - src.y), data); });
}

void rayCast(Vector2i src, Vector2i dst, RayTileCallback callback, void *data)
{
	walkRay(src, dst, [&](Vector2i p) { return callback(p, data); });
}
