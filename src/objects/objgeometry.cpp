// Sound positions of objects and screen-area geometry.
#include "objgeometry.h"

#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/sdl/frame.h"
#include "src/droid/projectile.h"
#include "src/map/mapgrid.h"
#include "src/objects/droid.h"
#include "src/objects/objexternal.h"
#include "src/objects/objmem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Answers where things are for positional sound and for the screen, reading the map, the unit
// lists and each object's last drawn position without changing them. An object's sound position
// goes through the same conversion as a fixed point, so both end up in mirrored coordinates at
// ground height. For a four-cornered screen area, one test tells whether a point lies inside and a
// companion turns the point into fractions across the area; both take the corners in the same
// order around it. A null object counts as dead for sound.
bool audio_ObjectDead(const SIMPLE_OBJECT *psSimpleObj)
{
	if (psSimpleObj == nullptr)
	{
		debug(LOG_NEVER, "audio_ObjectDead: simple object pointer invalid");
		return true;
	}
	if (psSimpleObj->type == OBJ_PROJECTILE)
	{
		return static_cast<const PROJECTILE *>(psSimpleObj)->state == PROJ_POSTIMPACT;
	}
	return psSimpleObj->died != 0;
}

void audioStaticPosition(int32_t x, int32_t y, int32_t *piX, int32_t *piY, int32_t *piZ)
{
	*piX = x;
	*piY = mapHeight * TILE_UNITS - y;
	// The shift rounds towards minus infinity, so a point just off the map, such as x = -1, gives
	// tile -1 and fails tileOnMap; a division would round it to tile 0.
	const int32_t tileX = x >> TILE_SHIFT, tileY = y >> TILE_SHIFT;
	*piZ = tileOnMap(tileX, tileY) ? mapTile(tileX, tileY)->height : 0;
}

// The height reported is that of the ground tile, not the object's own pos.z, so a flying unit
// sounds from the ground. On a null object the outputs stay unwritten.
void audio_GetObjectPos(const SIMPLE_OBJECT *psBaseObj, int32_t *piX, int32_t *piY, int32_t *piZ)
{
	ASSERT_OR_RETURN(, psBaseObj != nullptr, "Game object pointer invalid");
	audioStaticPosition(psBaseObj->pos.x, psBaseObj->pos.y, piX, piY, piZ);
}

uint32_t audioGameTime()
{
	return gameTime;
}

DROID *getNearestDroid(int32_t x, int32_t y, bool selectedOnly)
{
	ASSERT_OR_RETURN(nullptr, selectedPlayer < MAX_PLAYERS, "Not supported selectedPlayer: %u", selectedPlayer);
	DROID *nearest = nullptr;
	int32_t best = 0;
	for (DROID *psDroid : apsDroidLists[selectedPlayer])
	{
		if (psDroid->isVtol() || (selectedOnly && !psDroid->selected))
		{
			continue;
		}
		const int32_t distance = iHypotenuse(psDroid->pos.x - x, psDroid->pos.y - y);
		// best starts at 0, so the first candidate has to be accepted through the null test; a
		// distance test alone would refuse it.
		if (!nearest || distance < best)
		{
			nearest = psDroid;
			best = distance;
		}
	}
	return nearest;
}

bool pointInQuadrilateral(const Vector2i &p, const Vector2i quad[4])
{
	int32_t minX = quad[0].x, maxX = quad[0].x, minY = quad[0].y, maxY = quad[0].y;
	for (int i = 1; i < 4; ++i)
	{
		minX = std::min(minX, quad[i].x);
		maxX = std::max(maxX, quad[i].x);
		minY = std::min(minY, quad[i].y);
		maxY = std::max(maxY, quad[i].y);
	}
	// Cheap rejection by bounding box, so most far points never reach the edge products.
	if (p.x < minX || p.x > maxX || p.y < minY || p.y > maxY)
	{
		return false;
	}
	bool inside = false;
	const int edges[4][2] = {{0, 3}, {1, 0}, {2, 1}, {3, 2}};
	for (const auto &edge : edges)
	{
		const Vector2i &a = quad[edge[0]];
		const Vector2i &b = quad[edge[1]];
		const int64_t lhs = int64_t(p.x - a.x) * (b.y - a.y);
		const int64_t rhs = int64_t(b.x - a.x) * (p.y - a.y);
		// Each edge covers its lower y but not its upper one, so a corner shared by two edges is
		// crossed once and a level edge never. For the square (0,0), (10,0), (10,10), (0,10) and
		// the point (5,5), only edge {2, 1} flips the flag: lhs is 50 and rhs 0.
		if ((p.y >= a.y && p.y < b.y && lhs < rhs) || (p.y >= b.y && p.y < a.y && lhs > rhs))
		{
			inside = !inside;
		}
	}
	return inside;
}

uint64_t objPlaneDistanceSquared(int32_t ax, int32_t ay, int32_t bx, int32_t by)
{
	const uint64_t dx = uint64_t(std::llabs(int64_t(ax) - bx));
	const uint64_t dy = uint64_t(std::llabs(int64_t(ay) - by));
	const uint64_t sum = dx * dx + dy * dy; // each square is below 2^64; only their sum can wrap
	// An unsigned sum smaller than one of its terms has wrapped, so it is replaced by the largest
	// value.
	return sum < dx * dx ? UINT64_MAX : sum;
}

// Each fraction weighs the point's cross products with two opposite sides, each scaled by the
// other side's squared length. For the square (0,0), (100,0), (100,100), (0,100) and the point
// (25,50), x03 is 2500 and x21 is 7500, so x is 128 * 2500 / 10000 = 32, and y is 64.
Vector2i quadrilateralCoordinates(const Vector2i &p, const Vector2i quad[4])
{
	const Vector2i &p0 = quad[0], &p1 = quad[1], &p2 = quad[2], &p3 = quad[3];
	// Corners projected far off the screen give squared lengths past 32 bits and products past 64.
	using Wide = __int128;
	auto squared = [](const Vector2i &a, const Vector2i &b) {
		return Wide(objPlaneDistanceSquared(a.x, a.y, b.x, b.y));
	};
	auto cross = [](int64_t a, int64_t b, int64_t c, int64_t d) { return Wide(a) * b + Wide(c) * d; };
	const Wide x03 = cross(int64_t(p3.y) - p.y, int64_t(p3.x) - p0.x, int64_t(p3.y) - p0.y, int64_t(p.x) - p3.x);
	const Wide x32 = cross(int64_t(p2.y) - p.y, int64_t(p2.x) - p3.x, int64_t(p2.y) - p3.y, int64_t(p.x) - p2.x);
	const Wide x21 = cross(int64_t(p1.y) - p.y, int64_t(p1.x) - p2.x, int64_t(p1.y) - p2.y, int64_t(p.x) - p1.x);
	const Wide x10 = cross(int64_t(p0.y) - p.y, int64_t(p0.x) - p1.x, int64_t(p.x) - p0.x, int64_t(p0.y) - p1.y);
	const Wide l03 = squared(p0, p3), l32 = squared(p3, p2), l21 = squared(p2, p1), l10 = squared(p1, p0);
	const Wide uDen = l21 * x03 + l03 * x21;
	const Wide vDen = l32 * x10 + l10 * x32;
	Vector2i result;
	// A zero denominator, as when all corners coincide, yields the middle, 64, instead of a
	// division by zero.
	result.x = static_cast<int32_t>(static_cast<uint32_t>(uDen == 0 ? 64 : 128 * l21 * x03 / uDen));
	result.y = static_cast<int32_t>(static_cast<uint32_t>(vDen == 0 ? 64 : 128 * l32 * x10 / vDen));
	return result;
}

bool objVisibleOnScreen(const BASE_OBJECT *psObj, int32_t margin)
{
	const uint32_t frame = frameGetFrameNumber();
	const uint32_t drawn = psObj->sDisplay.frameNumber;
	if (drawn != frame && drawn + 1 != frame)
	{
		return false;
	}
	const int32_t x = psObj->sDisplay.screenX;
	const int32_t y = psObj->sDisplay.screenY;
	const int32_t width = static_cast<int32_t>(pie_GetRenderWidth());
	const int32_t height = static_cast<int32_t>(pie_GetRenderHeight());
	// The bounds are strict at both ends: with a width of 1024 and a margin of 10, x passes from
	// -9 to 1033.
	return -margin < x && x < width + margin && -margin < y && y < height + margin;
}

