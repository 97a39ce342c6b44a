// Line of fire: walk the ground line from the muzzle to the target tile by tile, keeping the steepest obstacle
// gradient (16.16 fixed point); direct weapons need the target to show above it, indirect ones lob over it.
#include "map/lineoffire.h"

#include "droid/combat.h"
#include "droid/projectile.h"
#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "objects/droid.h"
#include "objects/experience.h"
#include "stats/stats.h"
#include "structure/structuredef.h"
#include "structure/structuremuzzle.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace
{
const WEAPON_STATS *slotWeaponStats(const BASE_OBJECT *psObj, int weaponSlot)
{
	if (weaponSlot < 0 || weaponSlot >= MAX_WEAPONS || unsigned(weaponSlot) >= psObj->numWeaps)
	{
		return nullptr;
	}
	const uint32_t index = psObj->asWeaps[weaponSlot].nStat;
	return index < asWeaponStats.size() ? &asWeaponStats[index] : nullptr;
}

Vector3i fireOrigin(const BASE_OBJECT *psViewer, int weaponSlot)
{
	Vector3i origin = psViewer->pos;
	if (weaponSlot >= 0 && psViewer->type == OBJ_DROID)
	{
		calcDroidMuzzleBaseLocation(static_cast<const DROID *>(psViewer), &origin, weaponSlot);
	}
	else if (weaponSlot >= 0 && psViewer->type == OBJ_STRUCTURE)
	{
		calcStructureMuzzleBaseLocation(static_cast<const STRUCTURE *>(psViewer), &origin, weaponSlot);
	}
	return origin;
}

struct FireLine
{
	bool direct;
	int64_t distSq;
	int64_t totalDist;
	int64_t heightDiff;
	int64_t best = -65536000; // -1000 in 16.16

	// An obstacle of height h (relative to the origin) at squared distance sq, distance d.
	void evaluate(int64_t sq, int64_t h, int64_t d)
	{
		int64_t gradient;
		if (direct)
		{
			gradient = d > 0 ? h * 65536 / d : 0;
		}
		else
		{
			gradient = 0;
			// Only points above the straight line to the target, and not too close to either end, raise the arc.
			if (d > 64 && d * heightDiff / totalDist < h && d < totalDist - 64)
			{
				const int64_t den = d * distSq - sq * totalDist;
				if (den != 0)
				{
					gradient = ((h * distSq - sq * heightDiff) * 65536) / den;
				}
			}
		}
		best = std::max(best, gradient);
	}
};

int64_t squaredDistance(int64_t x, int64_t y, const Vector3i &origin)
{
	return (x - origin.x) * (x - origin.x) + (y - origin.y) * (y - origin.y);
}

// Whether a structure other than the target stands on a tile a wall walk may test at a point of the box (mapTile
// takes a point off the map to the edge tile).
bool structureInBox(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, const BASE_OBJECT *psTarget)
{
	if (!psMapTiles || mapWidth <= 0 || mapHeight <= 0)
	{
		return false;
	}
	const int32_t tx0 = std::clamp(map_coord(minX), 0, mapWidth - 1),
	              tx1 = std::clamp(map_coord(maxX), 0, mapWidth - 1);
	const int32_t ty0 = std::clamp(map_coord(minY), 0, mapHeight - 1),
	              ty1 = std::clamp(map_coord(maxY), 0, mapHeight - 1);
	for (int32_t y = ty0; y <= ty1; ++y)
	{
		const TERRAIN_TILE *row = &psMapTiles[size_t(y) * size_t(mapWidth)];
		for (int32_t x = tx0; x <= tx1; ++x)
		{
			const BASE_OBJECT *psObj = row[x].psObject;
			if (psObj != nullptr && psObj->type == OBJ_STRUCTURE && psObj != psTarget)
			{
				return true;
			}
		}
	}
	return false;
}

// A direct line judged from surface heights alone where they settle it: the target shows as its height plus the
// height difference less the steepest obstacle gradient times the distance. Ground no lower than the muzzle under a
// point the walk looks at gives that point a gradient at least that of its lowest surface at the full distance, and
// the steepest is only higher (walls heeded only add obstacles). The walk always looks at where the line leaves the
// muzzle's tile when the target lies farther than any point of that tile, so that tile's surface may settle a hidden
// target; with no surface in the line's box below the muzzle, and the line leaving the muzzle's tile, so may the
// box's. With no surface in the box above the muzzle no gradient exceeds that of the highest surface at the full
// distance, unless a wall heeded stands in the box. Empty when the walk must decide.
std::optional<bool> directLineByHeightBounds(const Vector3i &origin, const BASE_OBJECT *psTarget, bool wallsBlock,
                                             LineOfFireFrom::FirstTileFloor &firstTile)
{
	const int64_t dx = int64_t(psTarget->pos.x) - origin.x, dy = int64_t(psTarget->pos.y) - origin.y;
	const int64_t distSq = dx * dx + dy * dy;
	if (distSq == 0)
	{
		return std::nullopt;
	}
	const int64_t totalDist = i64Sqrt(uint64_t(distSq));
	const int64_t shown = establishTargetHeight(psTarget) + (int64_t(psTarget->pos.z) - origin.z);
	const auto hiddenOver = [&](int32_t floor)
	{
		if (floor < origin.z)
		{
			return false;
		}
		const int64_t steepest = (int64_t(floor) - origin.z) * 65536 / totalDist;
		return shown - steepest * totalDist / 65536 < 5;
	};
	if (distSq > 2 * TILE_UNITS * TILE_UNITS)
	{
		// map_Intersect's tile: on a tile's left (top) edge, moving left (up), the tile before it.
		const int32_t tileX = (origin.x >> TILE_SHIFT) - (dx < 0 && (origin.x & (TILE_UNITS - 1)) == 0 ? 1 : 0);
		const int32_t tileY = (origin.y >> TILE_SHIFT) - (dy < 0 && (origin.y & (TILE_UNITS - 1)) == 0 ? 1 : 0);
		if (!firstTile.known || firstTile.x != tileX || firstTile.y != tileY)
		{
			firstTile = {true, tileX, tileY, mapTileSquareLowestSurface(tileX, tileY)};
		}
		if (hiddenOver(firstTile.lowest))
		{
			return false;
		}
	}
	int32_t lowest = 0, highest = 0;
	// Two units of margin for the rounding of the points the walk computes on the line.
	const int32_t minX = std::min(origin.x, psTarget->pos.x) - 2, minY = std::min(origin.y, psTarget->pos.y) - 2;
	const int32_t maxX = std::max(origin.x, psTarget->pos.x) + 2, maxY = std::max(origin.y, psTarget->pos.y) + 2;
	mapSurfaceHeightBounds(minX, minY, maxX, maxY, &lowest, &highest);
	if (highest <= origin.z)
	{
		const int64_t steepest = std::max<int64_t>(-65536000, (int64_t(highest) - origin.z) * 65536 / totalDist);
		if (shown - steepest * totalDist / 65536 >= 5 &&
		    !(wallsBlock && structureInBox(minX, minY, maxX, maxY, psTarget)))
		{
			return true;
		}
	}
	const bool leavesTile = std::abs(map_coord(psTarget->pos.x) - map_coord(origin.x)) >= 2 ||
	                        std::abs(map_coord(psTarget->pos.y) - map_coord(origin.y)) >= 2;
	if (leavesTile && hiddenOver(lowest))
	{
		return false;
	}
	return std::nullopt;
}

// With `untilHidden` (direct only) the walk ends as soon as the target shows less than 5 above the steepest obstacle
// so far, returning what shows then: the steepest gradient only grows along the walk, so what shows only shrinks,
// and the whole walk would give less than 5 too.
int fireLineFrom(const Vector3i &origin, const BASE_OBJECT *psTarget, bool wallsBlock, bool direct,
                 bool untilHidden = false)
{
	const int64_t dx = int64_t(psTarget->pos.x) - origin.x, dy = int64_t(psTarget->pos.y) - origin.y;
	FireLine line{direct, dx * dx + dy * dy, 0, int64_t(psTarget->pos.z) - origin.z};
	if (line.distSq == 0)
	{
		return 1000; // straight above
	}
	line.totalDist = i64Sqrt(uint64_t(line.distSq));
	const int64_t targetHeight = direct ? establishTargetHeight(psTarget) : 0;
	const auto shown = [&]() { return targetHeight + line.heightDiff - line.best * line.totalDist / 65536; };

	int64_t partSq = 0;
	int32_t cx = origin.x, cy = origin.y;
	// Each step leaves a tile, so a walk longer than the map is stuck.
	const int64_t maxSteps = 4 * (int64_t(mapWidth) + mapHeight) + 8;
	for (int64_t step = 0; step < maxSteps; ++step)
	{
		if (untilHidden && shown() < 5)
		{
			return int(shown());
		}
		if (partSq > 0)
		{
			line.evaluate(partSq, map_Height(cx, cy) - origin.z, i64Sqrt(uint64_t(partSq)));
		}

		int32_t ex = cx, ey = cy, vx = int32_t(dx), vy = int32_t(dy), sx = 0, sy = 0;
		if (map_Intersect(&ex, &ey, &vx, &vy, &sx, &sy))
		{
			const int64_t sq = squaredDistance(sx, sy, origin);
			if (sq >= line.distSq)
			{
				break;
			}
			if (sq > 0)
			{
				line.evaluate(sq, map_Height(sx, sy) - origin.z, i64Sqrt(uint64_t(sq)));
			}
		}
		ex = vx; // where the line leaves the tile
		ey = vy;

		if (wallsBlock && partSq > 0)
		{
			const int32_t mx = cx + (ex - cx) / 2, my = cy + (ey - cy) / 2;
			const TERRAIN_TILE *psTile = mapTile(map_coord(mx), map_coord(my));
			const BASE_OBJECT *psBlock = psTile ? psTile->psObject : nullptr;
			if (psBlock != nullptr && psBlock->type == OBJ_STRUCTURE && psBlock != psTarget)
			{
				const int64_t sq = squaredDistance(mx, my, origin);
				if (sq >= line.distSq)
				{
					break;
				}
				if (sq > 0)
				{
					line.evaluate(sq, int64_t(psBlock->pos.z) + establishTargetHeight(psBlock) - origin.z,
					              i64Sqrt(uint64_t(partSq)));
				}
			}
		}

		cx = ex;
		cy = ey;
		const int64_t sq = squaredDistance(cx, cy, origin);
		if (sq <= partSq)
		{
			ASSERT(sq > partSq, "areaOfFire(): no progress in tile-walk! From: %i,%i to %i,%i stuck in %i,%i",
			       map_coord(origin.x), map_coord(origin.y), map_coord(psTarget->pos.x), map_coord(psTarget->pos.y),
			       map_coord(cx), map_coord(cy));
			break; // a walk that does not advance would never end
		}
		if (sq >= line.distSq)
		{
			break;
		}
		partSq = sq;
	}

	if (direct)
	{
		return int(shown());
	}
	const int32_t gradient = int32_t(std::clamp<int64_t>(line.best, INT32_MIN, INT32_MAX));
	return int16_t(iArcTan2(gradient, 65536)) + 182; // about one degree of clearance
}
} // namespace

int checkFireLine(const BASE_OBJECT *psViewer, const BASE_OBJECT *psTarget, int weaponSlot, bool wallsBlock,
                  bool direct)
{
	ASSERT_OR_RETURN(-1, psViewer != nullptr, "Invalid shooter pointer!");
	ASSERT_OR_RETURN(-1, psTarget != nullptr, "Invalid target pointer!");
	return fireLineFrom(fireOrigin(psViewer, weaponSlot), psTarget, wallsBlock, direct);
}

int areaOfFire(const BASE_OBJECT *psViewer, const BASE_OBJECT *psTarget, int weaponSlot, bool wallsBlock)
{
	if (psViewer == nullptr)
	{
		return 0;
	}
	return checkFireLine(psViewer, psTarget, weaponSlot, wallsBlock, true);
}

int arcOfFire(const BASE_OBJECT *psViewer, const BASE_OBJECT *psTarget, int weaponSlot, bool wallsBlock)
{
	return checkFireLine(psViewer, psTarget, weaponSlot, wallsBlock, false);
}

LineOfFireFrom::LineOfFireFrom(const BASE_OBJECT *psViewer, int weaponSlot, bool wallsBlock)
    : psViewer(psViewer), weaponSlot(weaponSlot), wallsBlock(wallsBlock)
{
	ASSERT_OR_RETURN(, psViewer != nullptr, "Invalid shooter pointer!");
	ASSERT_OR_RETURN(, psViewer->type == OBJ_DROID || psViewer->type == OBJ_STRUCTURE, "Bad viewer type");
	psStats = slotWeaponStats(psViewer, weaponSlot);
	ASSERT_OR_RETURN(, psStats != nullptr, "Invalid weapon slot %d", weaponSlot);
	range = proj_GetLongRange(*psStats, psViewer->player);
	direct = proj_Direct(psStats);
}

const Vector3i &LineOfFireFrom::muzzle()
{
	if (!haveMuzzle)
	{
		origin = fireOrigin(psViewer, weaponSlot);
		haveMuzzle = true;
	}
	return origin;
}

bool LineOfFireFrom::operator()(const BASE_OBJECT *psTarget)
{
	if (psStats == nullptr)
	{
		return false; // told when made
	}
	ASSERT_OR_RETURN(false, psTarget != nullptr, "Invalid target pointer!");
	return (*this)(psTarget, iHypotenuse(psTarget->pos.x - psViewer->pos.x, psTarget->pos.y - psViewer->pos.y));
}

bool LineOfFireFrom::operator()(const BASE_OBJECT *psTarget, int64_t dist)
{
	if (psStats == nullptr)
	{
		return false; // told when made
	}
	ASSERT_OR_RETURN(false, psTarget != nullptr, "Invalid target pointer!");
	if (direct)
	{
		if (range < dist)
		{
			return false;
		}
		const Vector3i &from = muzzle();
		if (const std::optional<bool> settled = directLineByHeightBounds(from, psTarget, wallsBlock, firstTile))
		{
			return *settled;
		}
		return fireLineFrom(from, psTarget, wallsBlock, true, true) >= 5;
	}
	const int angle = fireLineFrom(muzzle(), psTarget, wallsBlock, false);
	// Ballistic reach falls with sin 2θ past 45 degrees.
	int64_t reach = range;
	if (angle >= 8193 && iSine(uint16_t(2 * angle)) < iSine(16384))
	{
		reach = reach * iSine(uint16_t(2 * angle)) / iSine(16384);
	}
	return reach >= dist;
}

bool lineOfFire(const BASE_OBJECT *psViewer, const BASE_OBJECT *psTarget, int weaponSlot, bool wallsBlock)
{
	return LineOfFireFrom(psViewer, weaponSlot, wallsBlock)(psTarget);
}
