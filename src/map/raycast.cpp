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

// The walk, handing each point to visit(point), or with TILES only each point's tile to visit(tx, ty); visit returns
// false to stop it. Every point but the start and the end lies inside the tile the walk is in (see mid), so its tile
// is that tile, and it is off the map exactly when that tile is: a tile-only walk needs no crossing but to choose
// the axis to step along.
template <bool TILES, typename Visit> void walkRay(Vector2i src, Vector2i dst, Visit visit)
{
	const auto visitPoint = [&visit](Vector2i p)
	{
		if constexpr (TILES)
		{
			return visit(map_coord(p.x), map_coord(p.y));
		}
		else
		{
			return visit(p);
		}
	};
	if (!visitPoint(src) || src == dst)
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
	// The crossing with the next grid line of each axis, kept until that line is crossed: it depends on nothing else.
	Vector2i crossX{}, crossY{};
	bool haveX = false, haveY = false;
	const auto nextCrossX = [&]
	{
		if (!haveX)
		{
			crossX = crossing(src, dst, world_coord(nextX), true);
			haveX = true;
		}
		return crossX;
	};
	const auto nextCrossY = [&]
	{
		if (!haveY)
		{
			crossY = crossing(src, dst, world_coord(nextY), false);
			haveY = true;
		}
		return crossY;
	};
	while (remainX > 0 || remainY > 0)
	{
		bool vertical;
		if (remainX > 0 && remainY > 0)
		{
			const Vector2i cx = nextCrossX();
			const Vector2i cy = nextCrossY();
			const int64_t dx = std::abs(int64_t(cx.x) - src.x) + std::abs(int64_t(cx.y) - src.y);
			const int64_t dy = std::abs(int64_t(cy.x) - src.x) + std::abs(int64_t(cy.y) - src.y);
			vertical = dx < dy;
		}
		else
		{
			vertical = remainX > 0;
		}
		if constexpr (TILES)
		{
			if (tx < 0 || ty < 0 || tx >= mapWidth || ty >= mapHeight || !visit(tx, ty))
			{
				return;
			}
		}
		else
		{
			const Vector2i cross = vertical ? nextCrossX() : nextCrossY();
			Vector2i mid{(current.x + cross.x) / 2, (current.y + cross.y) / 2};
			mid.x = std::clamp(mid.x, world_coord(tx), world_coord(tx) + TILE_UNITS - 1);
			mid.y = std::clamp(mid.y, world_coord(ty), world_coord(ty) + TILE_UNITS - 1);
			if (offMap(mid) || !visit(mid))
			{
				return;
			}
			current = cross;
		}
		if (vertical)
		{
			tx += stepX;
			nextX += stepX;
			--remainX;
			haveX = false;
		}
		else
		{
			ty += stepY;
			nextY += stepY;
			--remainY;
			haveY = false;
		}
	}
	if (!offMap(dst))
	{
		visitPoint(dst);
	}
}
} // namespace

void rayCast(Vector2i src, Vector2i dst, RayCallback callback, void *data)
{
	walkRay<false>(src, dst, [&](Vector2i p) { return callback(p, iHypotenuse(p.x - src.x, p.y - src.y), data); });
}

void rayCast(Vector2i src, Vector2i dst, RayTileCallback callback, void *data)
{
	walkRay<false>(src, dst, [&](Vector2i p) { return callback(p, data); });
}

void rayCastTiles(Vector2i src, Vector2i dst, RayTilesCallback callback, void *data)
{
	walkRay<true>(src, dst, [&](int32_t tx, int32_t ty) { return callback(tx, ty, data); });
}
