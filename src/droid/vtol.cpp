// VTOL attack runs, rearming and landing places.
#include "droid/action.h"

#include "droid/ai.h"
#include "droid/combat.h"
#include "droid/move.h"
#include "droid/order.h"
#include "droid/projectile.h"
#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/sound/audio.h"
#include "map/mapgrid.h"
#include "map/visibility.h"
#include "objects/droid.h"
#include "objects/experience.h"
#include "objects/objmem.h"
#include "structure/rearmpad.h"
#include "structure/structuredef.h"

namespace
{
// "v-atkrn2.ogg" of the built-in sound table.
constexpr int SOUND_VTOL_ATTACK_RUN = 223;
// This bit is set and cleared within a single actionVTOLLandingPos call, so other code that reads
// tileInfoBits between searches does not find it.
constexpr uint8_t TILEINFO_RESERVED = 0x10; // only ever set inside one landing search

// Gives the tile another unit will occupy: where it stands if it has stopped, else where it is
// heading. Off-map positions give null, which markReservations skips.
TERRAIN_TILE *reservationTile(const DROID *psOther)
{
	const bool stopped = actionDroidStopped(psOther);
	const int32_t x = stopped ? psOther->pos.x : psOther->sMove.moveDestination.x;
	const int32_t y = stopped ? psOther->pos.y : psOther->sMove.moveDestination.y;
	return tileOnMap(map_coord(x), map_coord(y)) ? mapTile(map_coord(x), map_coord(y)) : nullptr;
}

// Called in pairs around a search, first with set true and then false. Nothing may move or change
// orders in between, or the second pass would work out other tiles and leave a reservation behind.
void markReservations(const DROID *psDroid, bool set)
{
	// The player number indexes apsDroidLists, so it is checked before the loop.
	if (psDroid->player >= MAX_PLAYERS)
	{
		return;
	}
	for (const DROID *psOther : apsDroidLists[psDroid->player])
	{
		// The searching unit's own tile stays unreserved, so it may land where it already is.
		if (psOther == psDroid)
		{
			continue;
		}
		if (TERRAIN_TILE *psTile = reservationTile(psOther))
		{
			// Setting and clearing are both idempotent, so two units that share a tile do no harm.
			// The other bits of the tile are kept.
			psTile->tileInfoBits = set ? uint8_t(psTile->tileInfoBits | TILEINFO_RESERVED)
			                           : uint8_t(psTile->tileInfoBits & ~TILEINFO_RESERVED);
		}
	}
}

// The bounds test must come first, as mapTile is only asked for tiles on the map.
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

// Tries the start tile, then rings of growing radius up to 23 tiles, and stops at the first free
// one. The outputs are written only on success.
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
				// Ring r holds offsets whose squared length runs from r*r to just under
				// (r+1)*(r+1). For r = 2 that is 4 to 8, so (2,0), (1,2) and (2,2) belong to it
				// while (1,1), with 2, was tested in ring 1.
				if (d2 < r * r || d2 > r * r + 2 * r)
				{
					continue;
				}
				// The offset turned by quarter circles. With j from 1 and i from 0, each tile
				// around the start comes up once: j = 2, i = 1 gives (2,1), (-2,-1), (1,-2) and
				// (-1,2).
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

// Takes the wanted world position in pos and replaces it with the centre of the landing tile
// found. On failure pos keeps its value and the result is false.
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
	// Runs on both outcomes, so there must be no return between the two marking passes.
	markReservations(psDroid, false);
	return found;
}

// Sends a VTOL to a pad, or home when none is found. It does nothing for other units or for a VTOL
// already in its rearming cycle.
void moveToRearm(DROID *psDroid)
{
	CHECK_DROID(psDroid);
	if (!psDroid->isVtol() || psDroid->isVtolRearming())
	{
		return;
	}
	STRUCTURE *psPad = findNearestReArmPad(psDroid, psDroid->psBaseStruct, false);
	if (psPad == nullptr)
	{
		debug_logWithId(int(psDroid->id), __func__, "Did not find an available rearm pad - RTB instead");
		// The order may change the unit's action, so the function ends here and sets nothing more.
		orderDroid(psDroid, DORDER_RTB, ModeImmediate);
		return;
	}
	// A destroyed home pad gives way to the pad the unit now flies to.
	if (psDroid->psBaseStruct == nullptr || psDroid->psBaseStruct->died > OFF_CURRENT_LISTS)
	{
		ASSERT(psPad->died == 0, "setDroidBase: Set dead target");
		psDroid->psBaseStruct = psPad;
	}
	// An idle unit gets a full REARM order. One with an order gets only the action, so that its
	// order is not replaced by REARM.
	if (psDroid->order.type == DORDER_NONE)
	{
		orderDroidObj(psDroid, DORDER_REARM, psPad, ModeImmediate);
	}
	else
	{
		actionDroid(psDroid, DACTION_MOVETOREARM, psPad);
	}
}

// Flies to a free landing place near the pad; with none, the VTOL returns to base.
static void flyNearPadOrGoHome(DROID *psDroid, Vector2i pos, const char *found, const char *failed)
{
	// The position was passed by value, so the search moves only this copy and the unit's
	// actionPos still holds the pad's own position.
	if (actionVTOLLandingPos(psDroid, &pos))
	{
		debug_logWithId(int(psDroid->id), __func__, "%s", found);
		moveDroidToDirect(psDroid, pos.x, pos.y);
	}
	else
	{
		debug_logWithId(int(psDroid->id), __func__, "%s", failed);
		orderDroid(psDroid, DORDER_RTB, ModeImmediate);
	}
}

// Begins one of the three pad actions. Action and target are stored before any movement, because
// the fallback in flyNearPadOrGoHome issues an RTB order whose effects must not be overwritten
// here.
void actionStartVtolRearm(DROID *psDroid, const DroidActionData *psAction)
{
	BASE_OBJECT *psPad = psAction->psObj;
	ASSERT_OR_RETURN(, psPad != nullptr, "%s without a rearm pad", getDroidActionName(psAction->action));
	const int id = int(psDroid->id);
	switch (psAction->action)
	{
	case DACTION_MOVETOREARM:
	{
		psDroid->action = DACTION_MOVETOREARM;
		psDroid->actionPos = {psPad->pos.x, psPad->pos.y};
		psDroid->actionStarted = gameTime;
		setDroidActionTarget(psDroid, psPad, 0);
		flyNearPadOrGoHome(psDroid, psDroid->actionPos, "move to rearm", "move to rearm action failed!");
		break;
	}
	case DACTION_MOVETOREARMPOINT:
		debug_logWithId(id, __func__, "set to move to rearm pad");
		psDroid->action = DACTION_MOVETOREARMPOINT;
		psDroid->actionPos = {int32_t(psAction->x), int32_t(psAction->y)};
		psDroid->actionStarted = gameTime;
		setDroidActionTarget(psDroid, psPad, 0);
		// Flies to the exact point given, without a search for a free tile, since this is the last
		// leg onto the pad.
		moveDroidToDirect(psDroid, int32_t(psAction->x), int32_t(psAction->y));
		// The type is tested before the cast to STRUCTURE.
		if (psPad->type == OBJ_STRUCTURE)
		{
			clearRearmPad(static_cast<STRUCTURE *>(psPad), psDroid);
		}
		break;
	case DACTION_CLEARREARMPAD:
	{
		debug(LOG_NEVER, "Unit %d clearing rearm pad", id);
		psDroid->action = DACTION_CLEARREARMPAD;
		setDroidActionTarget(psDroid, psPad, 0);
		flyNearPadOrGoHome(psDroid, Vector2i{psPad->pos.x, psPad->pos.y}, "move to clear rearm pad",
		                   "clear rearm pad action failed!");
		break;
	}
	default:
		ASSERT(false, "not a rearm action");
		break;
	}
}

// Picks a point 1000 units beyond the target on the line from the VTOL, so that it flies over and
// past it. The action's target is preferred and the order's target is the fallback; with neither,
// nothing changes.
void actionAddVtolAttackRun(DROID *psDroid)
{
	CHECK_DROID(psDroid);
	const BASE_OBJECT *psTarget = psDroid->psActionTarget[0] ? psDroid->psActionTarget[0] : psDroid->order.psObj;
	if (psTarget == nullptr)
	{
		return;
	}
	const int32_t dx = psTarget->pos.x - psDroid->pos.x, dy = psTarget->pos.y - psDroid->pos.y;
	int32_t d = iHypotenuse(dx, dy);
	// Keeps the divisor from being 0 when the VTOL is right above its target; dx and dy are then 0
	// and the point is the target itself.
	if (d < 2)
	{
		d = 1;
	}
	// With dx = 300 and dy = 400, d is 500 and the point lies 600 and 800 past the target, which
	// is 1000 in a straight line. The product is 64-bit so that it cannot overflow.
	const int32_t x = int32_t(psTarget->pos.x + int64_t(dx) * 1000 / d);
	const int32_t y = int32_t(psTarget->pos.y + int64_t(dy) * 1000 / d);
	// A point off the map is dropped and the current movement stays as it is.
	if (x >= 0 && y >= 0 && x < world_coord(mapWidth) && y < world_coord(mapHeight))
	{
		moveDroidToDirect(psDroid, x, y);
	}
	else
	{
		debug(LOG_NEVER, "*** actionAddVtolAttackRun: run off map! ***");
	}
}

void actionUpdateVtolAttack(DROID *psDroid)
{
	CHECK_DROID(psDroid);
	// A unit already called home is neither sent to a pad nor on another run.
	if (psDroid->order.type == DORDER_RTB)
	{
		return;
	}
	if (psDroid->numWeaps > 0 && psDroid->asWeaps[0].nStat != 0 && vtolEmpty(psDroid))
	{
		moveToRearm(psDroid);
		return;
	}
	if (psDroid->sMove.Status == MOVEHOVER && !psDroid->isCyborg())
	{
		actionAddVtolAttackRun(psDroid);
	}
}

namespace
{
bool padGone(const DROID *psDroid)
{
	return psDroid->psActionTarget[0] == nullptr;
}

// Heads for the pad until it comes into view, then settles on a landing place near it and waits.
// The change to WAITFORREARM happens even if no clear pad turns up; the old target is then kept.
void updateMoveToRearm(DROID *psDroid)
{
	const int id = int(psDroid->id);
	if (padGone(psDroid))
	{
		debug_logWithId(id, __func__, "rearm gone - find another");
		moveToRearm(psDroid);
		return;
	}
	if (visibleObject(psDroid, psDroid->psActionTarget[0], false) != 0)
	{
		debug_logWithId(id, __func__, "Seen rearm pad - searching for available one");
		STRUCTURE *psPad = static_cast<STRUCTURE *>(psDroid->psActionTarget[0]);
		if (STRUCTURE *psClear = findNearestReArmPad(psDroid, psPad, true))
		{
			debug_logWithId(id, __func__, "Found clear rearm pad");
			setDroidActionTarget(psDroid, psClear, 0);
		}
		psDroid->action = DACTION_WAITFORREARM;
	}
	// The second test lets the switch made just above take effect in the same tick. A unit that
	// stopped before seeing the pad also gets a new landing place.
	if (actionDroidStopped(psDroid) || psDroid->action == DACTION_WAITFORREARM)
	{
		Vector2i pos{psDroid->psActionTarget[0]->pos.x, psDroid->psActionTarget[0]->pos.y};
		if (actionVTOLLandingPos(psDroid, &pos))
		{
			debug_logWithId(id, __func__, "moving to rearm pad at %d,%d (%d,%d)", pos.x, pos.y, map_coord(pos.x),
			                map_coord(pos.y));
			moveDroidToDirect(psDroid, pos.x, pos.y);
		}
		else
		{
			debug_logWithId(id, __func__, "Couldn't find a clear tile near rearm pad - returning to base");
			orderDroid(psDroid, DORDER_RTB, ModeImmediate);
		}
	}
}

// Widens before subtracting, so neither the differences nor their squares overflow 32 bits.
int64_t distSq(int32_t ax, int32_t ay, int32_t bx, int32_t by)
{
	const int64_t dx = int64_t(ax) - bx, dy = int64_t(ay) - by;
	return dx * dx + dy * dy;
}

// Fires what can fire, then decides on the flight path: keep going, extend the run past the
// target, or turn back to it.
void updateVtolAttack(DROID *psDroid, const bool nonNullWeapon[MAX_WEAPONS])
{
	BASE_OBJECT *psTarget = psDroid->psActionTarget[0];
	const bool validTarget = psTarget != nullptr && weaponCanTarget(psDroid, psTarget, 0);
	const WEAPON_STATS *psLastStats = nullptr;
	if (validTarget)
	{
		// An electronic weapon has nothing left to do once the target belongs to the unit's own
		// player.
		if (vtolEmpty(psDroid) || (electronicDroid(psDroid) && psTarget->player == psDroid->player))
		{
			moveToRearm(psDroid);
			return;
		}
		for (unsigned slot = 0; slot < psDroid->numWeaps && slot < unsigned(MAX_WEAPONS); ++slot)
		{
			// A single weapon counts whatever its stats index, as nonNullWeapon says.
			if (!nonNullWeapon[slot] || !weaponCanTarget(psDroid, psTarget, int(slot)))
			{
				continue;
			}
			// Recorded before the sight and range tests, so a weapon still out of range can supply
			// the range for the turn back below.
			psLastStats = psDroid->getWeaponStats(int(slot));
			if (!actionVisibleTarget(psDroid, psTarget, int(slot)))
			{
				continue;
			}
			if (!actionInRange(psDroid, psTarget, int(slot), true))
			{
				// The turret already turns while out of range, so that it may be aimed on arrival.
				actionTurnTurretToTarget(psDroid, psTarget, int(slot));
				continue;
			}
			if (psDroid->player == selectedPlayer)
			{
				audio_EnqueueTrackMinDelay(SOUND_VTOL_ATTACK_RUN, 3000);
			}
			if (actionTurnTurretToTarget(psDroid, psTarget, int(slot)))
			{
				combFire(&psDroid->asWeaps[slot], psDroid, psTarget, int(slot));
			}
		}
	}
	const Vector2i dest = psDroid->sMove.moveDestination;
	// Still under way: moving, and at least 128 units from the destination, as 128 * 128 = 16384.
	if (!actionDroidStopped(psDroid) && distSq(psDroid->pos.x, psDroid->pos.y, dest.x, dest.y) > 16383)
	{
		if (!validTarget)
		{
			return;
		}
		const int64_t toTarget = distSq(psDroid->pos.x, psDroid->pos.y, psTarget->pos.x, psTarget->pos.y);
		const int64_t destToTarget = distSq(dest.x, dest.y, psTarget->pos.x, psTarget->pos.y);
		// Both the VTOL and its destination are within 400 units of the target (400 * 400 =
		// 160000), so the run is stretched beyond it. The new destination is normally 1000 units
		// past, which fails this test on later ticks.
		if (toTarget < 160000 && destToTarget < 160000)
		{
			actionAddVtolAttackRun(psDroid);
		}
		else if (toTarget >= 160000 && psLastStats != nullptr && destToTarget > 160000)
		{
			const int64_t range = proj_GetLongRange(*psLastStats, psDroid->player);
			// Past the target and beyond weapon range, the VTOL turns back. At 1000 units with a
			// range of 900, 1000000 > 810000 holds.
			if (toTarget > range * range)
			{
				moveDroidToDirect(psDroid, psTarget->pos.x, psTarget->pos.y);
			}
		}
		return;
	}
	// The last leg is done, so the next run starts.
	actionAddVtolAttackRun(psDroid);
}
} // namespace

// Advances the action by one tick. The step from WAITFORREARM onto a pad is not taken here; it
// comes as a MOVETOREARMPOINT action through actionStartVtolRearm.
void actionUpdateVtol(DROID *psDroid, const bool nonNullWeapon[MAX_WEAPONS])
{
	const int id = int(psDroid->id);
	switch (psDroid->action)
	{
	case DACTION_MOVETOREARM:
		updateMoveToRearm(psDroid);
		break;
	case DACTION_WAITFORREARM:
		if (padGone(psDroid))
		{
			debug_logWithId(id, __func__, "rearm pad gone - switch to new one");
			moveToRearm(psDroid);
		}
		else if (actionDroidStopped(psDroid) && vtolHappy(psDroid))
		{
			debug_logWithId(id, __func__, "do not need to rearm after all");
			psDroid->action = DACTION_NONE;
		}
		break;
	case DACTION_MOVETOREARMPOINT:
		if (actionDroidStopped(psDroid))
		{
			debug_logWithId(id, __func__, "Finished moving onto the rearm pad");
			psDroid->action = DACTION_WAITDURINGREARM;
		}
		break;
	case DACTION_WAITDURINGREARM:
		break; // the pad refills the VTOL
	case DACTION_CLEARREARMPAD:
		if (actionDroidStopped(psDroid))
		{
			// Cleared before moveToRearm, which may start a new action that must stand.
			psDroid->action = DACTION_NONE;
			debug_logWithId(id, __func__, "clearing rearm pad");
			if (!vtolHappy(psDroid))
			{
				moveToRearm(psDroid);
			}
		}
		break;
	case DACTION_VTOLATTACK:
		updateVtolAttack(psDroid, nonNullWeapon);
		break;
	default:
		ASSERT(false, "not a VTOL action");
		break;
	}
}
