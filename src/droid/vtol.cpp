// VTOL attack runs, rearming and landing places.
#include "droid/action.h"

#include "droid/order.h"
#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "map/mapgrid.h"
#include "objects/droid.h"
#include "objects/objmem.h"

namespace
{
constexpr uint8_t TILEINFO_RESERVED = 0x10; // only ever set inside one landing search

TERRAIN_TILE *reservationTile(const DROID *psOther)
{
	const bool stopped = psOther->sMove.Status == MOVEINACTIVE;
	const int32_t x = stopped ? psOther->pos.x : psOther->sMove.destination.x;
	const int32_t y = stopped ? psOther->pos.y : psOther->sMove.destination.y;
	return tileOnMap(map_coord(x), map_coord(y)) ? mapTile(map_coord(x), map_coord(y)) : nullptr;
}

void markReservations(const DROID *psDroid, bool set)
{
	if (psDroid->player >= MAX_PLAYERS)
	{
		return;
	}
	for (const DROID *psOther : apsDroidLists[psDroid->player])
	{
		if (psOther == psDroid)
		{
			continue;
		}
		if (TERRAIN_TILE *psTile = reservationTile(psOther))
		{
			psTile->tileInfoBits = set ? uint8_t(psTile->tileInfoBits | TILEINFO_RESERVED)
			                           : uint8_t(psTile->tileInfoBits & ~TILEINFO_RESERVED);
		}
	}
}

bool freeLandingTile(int32_t x, int32_t y)
{
	if (!tileOnMap(x, y))
	{
		return false;
	}
	const TERRAIN_TILE *psTile = mapTile(x, y);
	const uint8_t terrain = terrainType(psTile);
	return (psTile->tileInfoBits & TILEINFO_RESERVED) == 0 && psTile->psObject == nullptr && terrain != TER_WATER &&
	       terrain != TER_CLIFFFACE;
}

bool findLandingTile(int32_t sx, int32_t sy, int32_t &outX, int32_t &outY)
{
	if (freeLandingTile(sx, sy))
	{
		outX = sx, outY = sy;
		return true;
	}
	for (int32_t r = 1; r <= 23; ++r)
	{
		for (int32_t j = 1; j <= 23; ++j)
		{
			for (int32_t i = 0; i <= 23; ++i)
			{
				const int32_t d2 = i * i + j * j;
				if (d2 < r * r || d2 > r * r + 2 * r)
				{
					continue;
				}
				const int32_t cand[4][2] = {{sx + j, sy + i}, {sx - j, sy - i}, {sx + i, sy - j}, {sx - i, sy + j}};
				for (const auto &c : cand)
				{
					if (freeLandingTile(c[0], c[1]))
					{
						outX = c[0], outY = c[1];
						return true;
					}
				}
			}
		}
	}
	return false;
}
} // namespace

bool actionVTOLLandingPos(const DROID *psDroid, Vector2i *pos)
{
	CHECK_DROID(psDroid);
	markReservations(psDroid, true);
	int32_t tx = 0, ty = 0;
	const bool found = findLandingTile(map_coord(pos->x), map_coord(pos->y), tx, ty);
	if (found)
	{
		debug_logWithId(int(psDroid->id), __func__, "Unit %d landing pos (%d,%d)", int(psDroid->id), tx, ty);
		*pos = {world_coord(tx) + TILE_UNITS / 2, world_coord(ty) + TILE_UNITS / 2};
	}
	markReservations(psDroid, false);
	return found;
}

void moveToRearm(DROID *psDroid)
{
	CHECK_DROID(psDroid);
	if (!psDroid->isVtol() || psDroid->isVtolRearming())
	{
		return;
	}
	// Rearm pads cannot be searched yet, so every VTOL is treated as finding none.
	VX_NOT_BUILT_YET("findNearestReArmPad");
	debug_logWithId(int(psDroid->id), __func__, "Did not find an available rearm pad - RTB instead");
	orderDroid(psDroid, DORDER_RTB, ModeImmediate);
}
