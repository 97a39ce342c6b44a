// Rearm pads: calling in the VTOL that waited longest, refilling and repairing it on the pad.
#include "structure/rearmpad.h"
#include "objects/controlhooks.h"

#include <algorithm>
#include <cstdint>

#include "droid/action.h"
#include "droid/orderdef.h"
#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "src/objects/multiplaystate.h"
#include "objects/droid.h"
#include "objects/experience.h"
#include "objects/objmem.h"
#include "structure/construction.h"
#include "structure/structuredef.h"

namespace
{
// Upper bound on the player numbers scanned for allies; the loops stop at MAX_PLAYERS too if that
// is lower.
constexpr unsigned ALLY_SCAN_PLAYERS = 11;

// Same 128-unit tile: the coordinates differ only in their low 7 bits.
bool onPadTile(const BASE_OBJECT *psObj, const STRUCTURE *psPad)
{
	return (psObj->pos.x >> 7) == (psPad->pos.x >> 7) && (psObj->pos.y >> 7) == (psPad->pos.y >> 7);
}

bool alliedTowards(unsigned player, unsigned owner)
{
	// The order of the arguments matters: this reads the first player's row of the table, so it is
	// that player's stance towards the owner.
	return player < unsigned(MAX_PLAYER_SLOTS) && owner < unsigned(MAX_PLAYER_SLOTS) &&
	       alliances[player][owner] == ALLIANCE_FORMED;
}

// The own VTOL that has waited longest, else the first waiting VTOL of the lowest-numbered ally.
DROID *chooseVtol(STRUCTURE *psPad)
{
	DROID *psChosen = nullptr;
	for (DROID *psDroid : apsDroidLists[psPad->player])
	{
		// A smaller actionStarted means a longer wait. The strict comparison keeps the first in
		// the list when two started together.
		if (vtolReadyToRearm(psDroid, psPad) &&
		    (psChosen == nullptr || psDroid->actionStarted < psChosen->actionStarted))
		{
			debug_logWithId(int(psDroid->id), __func__, "rearm pad candidate");
			psChosen = psDroid;
		}
	}
	if (psChosen != nullptr)
	{
		debug_logWithId(int(psPad->id), __func__, "we found %s to rearm", objDescription(psChosen));
		return psChosen;
	}
	// Allies are served only when none of the owner's VTOLs is ready.
	for (unsigned player = 0; player < ALLY_SCAN_PLAYERS && player < unsigned(MAX_PLAYERS); ++player)
	{
		if (player == psPad->player || !alliedTowards(player, psPad->player))
		{
			continue;
		}
		for (DROID *psDroid : apsDroidLists[player])
		{
			if (vtolReadyToRearm(psDroid, psPad))
			{
				debug_logWithId(int(psDroid->id), __func__, "allied rearm pad candidate");
				debug_logWithId(int(psPad->id), __func__, "we found allied %s to rearm", objDescription(psDroid));
				return psDroid;
			}
		}
	}
	return nullptr;
}

void rearmWeapons(STRUCTURE *psPad, DROID *psDroid)
{
	auto &pad = psPad->pFunctionality->rearmPad;
	const uint32_t rate = psPad->pStructureType->upgrade[psPad->player].rearm;
	const uint32_t weight = psDroid->weight;
	// Points since service began, at rate points per 1000 units of game time. The droid's weight
	// is the total needed: at rate 100 a weight of 400 is full after 4000.
	const uint32_t pointsToAdd = (gameTime - pad.timeStarted) * rate / 1000;
	// A weight of 0 also ends here, which keeps the divisions by weight below from dividing by
	// zero.
	if (pointsToAdd >= weight)
	{
		fillVtolDroid(psDroid);
		debug_logWithId(int(psPad->id), __func__, "fully loaded");
		return;
	}
	// The total at the previous update, worked out in the same way, so that only the difference is
	// handed out in this step.
	const uint32_t pointsAlreadyAdded = (pad.timeLastUpdated - pad.timeStarted) * rate / 1000;
	for (unsigned i = 0; i < psDroid->numWeaps && i < unsigned(MAX_WEAPONS); ++i)
	{
		WEAPON &weapon = psDroid->asWeaps[i];
		const WEAPON_STATS *psStats = psDroid->getWeaponStats(int(i));
		// Slots with nothing to refill are passed over, so the next weapon gets its turn.
		if (weapon.usedAmmo == 0 || psStats == nullptr || psStats->upgrade[psDroid->player].numRounds == 0)
		{
			continue;
		}
		const uint32_t runs = getNumAttackRuns(psDroid, int(i));
		// Subtracting two rounded totals loses no fractions between ticks. With 2 runs and weight
		// 400, going from 190 to 210 points gives 420 / 400 - 380 / 400 = 1 - 0, one run returned.
		const uint32_t add = runs * pointsToAdd / weight - runs * pointsAlreadyAdded / weight;
		// The minimum keeps the unsigned usedAmmo from wrapping below zero.
		weapon.usedAmmo -= std::min(weapon.usedAmmo, add);
		if (add != 0)
		{
			weapon.ammo = psStats->upgrade[psDroid->player].numRounds;
			weapon.lastFired = 0;
			break; // one slot per tick
		}
	}
}

void repairOnPad(const STRUCTURE *psPad, DROID *psDroid)
{
	if (!psDroid->isDamaged())
	{
		return;
	}
	const int64_t points = psPad->pStructureType->upgrade[psPad->player].repair;
	// The difference of two running totals carries fractions over ticks. At 30 points and ticks of
	// 20, time 1000 adds 30 - 30 = 0 and time 1020 adds 31 - 30 = 1. The 64-bit products avoid
	// overflow in long games.
	const int64_t add = (int64_t(gameTime) + deltaGameTime) * points / 1000 - int64_t(gameTime) * points / 1000;
	psDroid->body = uint32_t(std::min<int64_t>(int64_t(psDroid->body) + add, psDroid->originalBody));
}
} // namespace

void rearmPadStep(STRUCTURE *psStructure)
{
	auto &pad = psStructure->pFunctionality->rearmPad;
	// Stays null when the pad holds an object that is not a droid; the assertion further down
	// catches that case.
	DROID *psDroid = pad.psObj != nullptr && pad.psObj->type == OBJ_DROID ? static_cast<DROID *>(pad.psObj) : nullptr;
	if (pad.psObj == nullptr)
	{
		debug_logWithId(int(psStructure->id), __func__, "Rearm pad idle - look for victim");
		psDroid = chooseVtol(psStructure);
		if (psDroid != nullptr)
		{
			actionDroid(psDroid, DACTION_MOVETOREARMPOINT, psStructure);
		}
	}
	else if (psDroid != nullptr && psDroid->died == 0 &&
	         (psDroid->sMove.Status == MOVEINACTIVE || psDroid->sMove.Status == MOVEHOVER) &&
	         psDroid->action == DACTION_WAITFORREARM)
	{
		// The pad is already reserved for this VTOL, yet it stands waiting for one, so the move
		// order is given again.
		debug_logWithId(int(psStructure->id), __func__, "supposed to go to rearm but not on our way -- fixing");
		actionDroid(psDroid, DACTION_MOVETOREARMPOINT, psStructure);
	}
	if (pad.psObj == nullptr)
	{
		// Reserves the pad as soon as the VTOL is called, before it arrives, so that the next step
		// does not call a second one.
		pad.psObj = psDroid;
		if (psDroid == nullptr)
		{
			auxStructureNonblocking(psStructure);
			return;
		}
	}
	if (psDroid != nullptr && psDroid->action == DACTION_MOVETOREARMPOINT)
	{
		// Zero marks service as not yet begun. Resetting on every step of the approach keeps times
		// left from an earlier visit from counting as refill time.
		pad.timeStarted = 0;
		pad.timeLastUpdated = 0;
	}
	auxStructureBlocking(psStructure);
	ASSERT_OR_RETURN(, psDroid != nullptr && psDroid->isVtol(), "invalid droid type");
	// A VTOL that died or was given another action loses its reservation, and the pad looks for a
	// new one at its next step.
	if (psDroid->died != 0 ||
	    (psDroid->action != DACTION_MOVETOREARMPOINT && psDroid->action != DACTION_WAITDURINGREARM))
	{
		syncDebugDroid(psDroid, '-');
		pad.psObj = nullptr;
		debug_logWithId(int(psStructure->id), __func__, "VTOL has wrong action or is dead");
		return;
	}
	// Nothing is refilled until the VTOL has reached the waiting action and has stopped moving.
	if (psDroid->action != DACTION_WAITDURINGREARM || psDroid->sMove.Status != MOVEINACTIVE)
	{
		return;
	}
	// The first step after landing starts the clock, so this step itself adds no rearm points.
	if (pad.timeStarted == 0)
	{
		pad.timeStarted = gameTime;
		pad.timeLastUpdated = gameTime;
	}
	rearmWeapons(psStructure, psDroid);
	repairOnPad(psStructure, psDroid);
	// Must follow rearmWeapons, which needs the previous value to tell what has already been
	// handed out.
	pad.timeLastUpdated = gameTime;
	if (vtolHappy(psDroid))
	{
		// The droid is made idle and the pad released before the event fires, so a handler that
		// gives new orders finds both free and its orders are not overwritten here.
		psDroid->action = DACTION_NONE;
		pad.psObj = nullptr;
		auxStructureNonblocking(psStructure);
		control::triggerEventDroidIdle(psDroid);
		debug_logWithId(int(psStructure->id), __func__, "VTOL happy and ready for action!");
	}
}

STRUCTURE *findNearestReArmPad(const DROID *psDroid, STRUCTURE *psTarget, bool clear)
{
	ASSERT_OR_RETURN(nullptr, psDroid != nullptr, "No droid was passed.");
	int32_t refX = psDroid->pos.x;
	int32_t refY = psDroid->pos.y;
	// A unit's home pad may have been destroyed since its last order update: the unit looks again from where it is.
	if (psTarget != nullptr && psTarget->died > OFF_CURRENT_LISTS)
	{
		psTarget = nullptr;
	}
	// A given pad is returned at once if no other droid stands on it. Otherwise the search is
	// centred on that pad instead of the droid, to find one close to it.
	if (psTarget != nullptr)
	{
		if (!rearmPadHasOtherVtol(psTarget, psDroid))
		{
			return psTarget;
		}
		refX = psTarget->pos.x;
		refY = psTarget->pos.y;
	}
	STRUCTURE *psNearest = nullptr;
	STRUCTURE *psNearestClear = nullptr;
	uint32_t nearest = UINT32_MAX;
	uint32_t nearestClear = UINT32_MAX;
	for (STRUCTURE *psPad : apsStructLists[psDroid->player])
	{
		if (psPad->pStructureType == nullptr || psPad->pStructureType->type != REF_REARM_PAD)
		{
			continue;
		}
		const int32_t dx = psPad->pos.x - refX;
		const int32_t dy = psPad->pos.y - refY;
		// Squared distance is enough, as it is only compared.
		const uint32_t dist = uint32_t(dx * dx + dy * dy);
		if (clear)
		{
			const BASE_OBJECT *psServed =
			    psPad->pFunctionality != nullptr ? psPad->pFunctionality->rearmPad.psObj : nullptr;
			// When a clear pad is wanted, one still serving an unfinished VTOL is skipped
			// altogether and cannot become the fallback either. One whose VTOL is already
			// satisfied counts as about to be free.
			if (psServed != nullptr &&
			    !(psServed->type == OBJ_DROID && vtolHappy(static_cast<const DROID *>(psServed))))
			{
				continue;
			}
			if (!rearmPadHasOtherVtol(psPad, psDroid) && dist < nearestClear)
			{
				nearestClear = dist;
				psNearestClear = psPad;
			}
		}
		// Remembers the nearest pad even if another droid stands on it; it is returned when no
		// clear pad turns up.
		if (dist < nearest)
		{
			nearest = dist;
			psNearest = psPad;
		}
	}
	if (psNearestClear != nullptr)
	{
		return psNearestClear;
	}
	if (psNearest == nullptr)
	{
		debug_logWithId(int(psDroid->id), __func__, "Failed to find a landing spot (%s)!", clear ? "req clear" : "any");
	}
	return psNearest;
}

bool rearmPadHasOtherVtol(const STRUCTURE *psPad, const DROID *psDroid)
{
	for (const DROID *psOther : apsDroidLists[psPad->player])
	{
		// Looks at droids of the pad's owner only and does not ask whether they are VTOLs. Passing
		// the asking droid keeps it from blocking its own pad.
		if (psOther != psDroid && onPadTile(psOther, psPad))
		{
			return true;
		}
	}
	return false;
}

void clearRearmPad(STRUCTURE *psPad, const DROID *psDroid)
{
	for (unsigned player = 0; player < ALLY_SCAN_PLAYERS && player < unsigned(MAX_PLAYERS); ++player)
	{
		// The pad owner's stance decides here, and the owner's own droids go through the same
		// test.
		if (!alliedTowards(psPad->player, player))
		{
			continue;
		}
		for (DROID *psOther : apsDroidLists[player])
		{
			// Only VTOLs on the pad's tile are sent away; psDroid, the one the pad is being
			// cleared for, stays.
			if (psOther != psDroid && onPadTile(psOther, psPad) && psOther->isVtol())
			{
				actionDroid(psOther, DACTION_CLEARREARMPAD, psPad);
			}
		}
	}
}
