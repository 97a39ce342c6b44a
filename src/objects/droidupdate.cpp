// One tick of a unit: the order of the steps is part of the lock-step simulation.
#include "objects/droidupdate.h"

#include <algorithm>
#include <cstdlib>

#include "droid/droidsteps.h"
#include "lib/framework/debug.h"
#include "lib/ivis_opengl/imd.h"
#include "map/lighting.h"
#include "map/visibility.h"
#include "objects/droid.h"
#include "objects/droidlife.h"
#include "objects/droidwork.h"
#include "objects/objexternal.h"
#include "objects/objmem.h"
#include "objects/selection.h"
#include "objects/unitstats.h"
#include "objects/viewnotify.h"
#include "stats/research.h"

// Advances one unit by one tick: bookkeeping first, then orders, action and movement, and last the
// effects, target marks, self-repair, burning and resistance. Each stage works on what the earlier
// ones left in the unit, so moving one changes the simulation's result. The update can stop early,
// after a finished dying animation, when the order step returns false, or when the unit is found
// dead after the burn damage. Smoke is display only and draws on the platform's random numbers,
// which must never reach simulated state.
constexpr uint8_t DYING_ANIMATION_EVENT = 3;
constexpr uint32_t BURN_TIME = 10000;
constexpr int BURN_DAMAGE = 15;
constexpr int BURN_MIN_DAMAGE = 30;
constexpr int64_t DAMAGE_SMOKE_FROM = 25; // percent of the body lost
constexpr uint32_t DAMAGE_SMOKE_STEP_MS = 400;

// A damaged unit puffs smoke, the more often the more damage it has taken; visual only, so the platform's random
// function places it.
static void emitDamageSmoke(DROID *psDroid)
{
	// Zero original body counts as undamaged, which also avoids a division by zero.
	const int64_t body = psDroid->originalBody != 0 ? int64_t(psDroid->body) * 100 / psDroid->originalBody : 100;
	const int64_t damage = std::max<int64_t>(100 - body, 0);
	if (damage < DAMAGE_SMOKE_FROM)
	{
		return;
	}
	// The wait shrinks in steps of 400 ms: 25 percent damage gives 85 / 10 = 8 steps or 3200 ms,
	// 60 percent gives 5 steps or 2000 ms, and from 91 percent it is one step.
	const uint32_t interval = uint32_t((110 - std::min<int64_t>(damage, 99)) / 10) * DAMAGE_SMOKE_STEP_MS;
	// A puff overdue from earlier ticks is moved to the first millisecond of this tick, so a unit
	// that was out of sight does not release its missed puffs.
	const uint32_t at = std::max(psDroid->lastEmission + interval, gameTime - deltaGameTime + 1);
	if (gameTime < at)
	{
		return;
	}
	const int r1 = rand() % 32, r2 = rand() % 32;
	const int height = psDroid->sDisplay.imd != nullptr ? psDroid->sDisplay.imd->boundsMax.y : 0;
	// The effect's vector has the height in the middle, so the unit's z goes second and its y
	// third.
	notifyEffect({Vector3i{psDroid->pos.x - r1 + 16, psDroid->pos.z + 2 * height, psDroid->pos.y - r2 + 16},
	              EFFECT_SMOKE, SMOKE_DAMAGED_UNIT, false, nullptr, 0, at});
	psDroid->lastEmission = at;
}

void droidUpdate(DROID *psDroid)
{
	CHECK_DROID(psDroid);
	_syncDebugDroid(__func__, psDroid, '<');
	// The route's point the movement heads for lies apart from the unit, where nothing before the movement reads:
	// asked for now, it has arrived when the movement gets to it.
	if (const MOVE_CONTROL &m = psDroid->sMove; !m.asPath.empty())
	{
		const int32_t last = int32_t(m.asPath.size()) - 1;
		__builtin_prefetch(m.asPath.data() + std::clamp(m.pathIndex - 1, 0, last));
	}

	if (psDroid->testFlag(OBJECT_FLAG_STATS_CHANGED))
	{
		visTilesUpdate(psDroid);
		droidRefreshUpgrades(psDroid);
		psDroid->setFlag(OBJECT_FLAG_STATS_CHANGED, false);
	}

	// Saved before the time is overwritten and before the movement runs, so that it still holds
	// the last tick's state.
	psDroid->prevSpacetime = getSpacetime(psDroid);
	psDroid->time = gameTime;
	// Slot 0 is copied even for a unit without weapons.
	for (unsigned i = 0; i < std::max(psDroid->numWeaps, 1u) && i < unsigned(MAX_WEAPONS); ++i)
	{
		psDroid->asWeaps[i].prevRotation = psDroid->asWeaps[i].rotation;
	}

	if (psDroid->animationEvent != 0 && psDroid->sDisplay.imd != nullptr)
	{
		const iIMDBaseShape *anim = psDroid->animationEvent < ANIM_EVENT_COUNT
		                                ? psDroid->sDisplay.imd->displayModel()->objanimpie[psDroid->animationEvent]
		                                : nullptr;
		const iIMDShape *animModel = anim != nullptr ? anim->displayModel() : nullptr;
		// An animation with no positive cycle count has no end here, so its event stays set.
		if (animModel != nullptr && animModel->objanimcycles > 0 &&
		    psDroid->timeAnimationStarted + uint32_t(animModel->objanimcycles) * animModel->objanimtime < gameTime)
		{
			// A finished dying animation keeps its event and ends the update, so the unit gets no
			// more orders or movement.
			if (psDroid->animationEvent == DYING_ANIMATION_EVENT)
			{
				debug(LOG_DEATH, "%s (%d) died to burn anim (died=%d)", objDescription(psDroid), (int)psDroid->id,
				      (int)psDroid->died);
				return;
			}
			psDroid->animationEvent = 0;
		}
	}

	if (psDroid->repairGroup != UINT8_MAX && psDroid->order.type != DORDER_RTB && psDroid->order.type != DORDER_RTR &&
	    psDroid->order.type != DORDER_RTR_SPECIFIED && (psDroid->secondaryOrder & 0x0c) == 0x0c)
	{
		droidRejoinRepairGroup(psDroid);
	}

	aiUpdateDroid(psDroid);
	// False ends the tick at once: the unit neither acts nor moves, and the later sync records are
	// left out.
	if (!orderUpdateDroid(psDroid))
	{
		return;
	}
	actionUpdateDroid(psDroid);
	_syncDebugDroid(__func__, psDroid, 'M');
	moveUpdateDroid(psDroid);

	if (psDroid->visibleForLocalDisplay() && psDroid->droidType != DROID_PERSON)
	{
		emitDamageSmoke(psDroid);
	}

	// Target markers for the local player's sensor and command units.
	if (psDroid->player == selectedPlayer &&
	    (psDroid->droidType == DROID_COMMAND || psDroid->droidType == DROID_SENSOR))
	{
		BASE_OBJECT *psTarget = orderStateTarget(psDroid, DORDER_ATTACK);
		if (psTarget == nullptr)
		{
			psTarget = orderStateTarget(psDroid, DORDER_OBSERVE);
		}
		if (psTarget != nullptr)
		{
			psTarget->setFlag(OBJECT_FLAG_TARGETED, true);
		}
		else if ((psDroid->secondaryOrder & 0xc0) != 0xc0 && psDroid->psActionTarget[0] != nullptr &&
		         weaponCanTarget(psDroid, psDroid->psActionTarget[0], 0) &&
		         (psDroid->action == DACTION_ATTACK || psDroid->action == DACTION_OBSERVE ||
		          psDroid->order.type == DORDER_HOLD))
		{
			psDroid->psActionTarget[0]->setFlag(OBJECT_FLAG_TARGETED, true);
		}
	}

	if (!psDroid->isVtol() && psDroid->isDamaged() && psDroid->asBits[COMP_REPAIRUNIT] != 0 &&
	    selfRepairEnabled(psDroid->player))
	{
		// Passing the unit as both repairer and patient selects the slower self-repair rate.
		droidUpdateDroidRepairBase(psDroid, psDroid);
	}

	if (bMultiPlayer)
	{
		psDroid->shieldPoints = -1;
	}

	uint32_t tickStart = gameTime - deltaGameTime;
	// A burn that began in this very tick is left alone until the next one. Later, with a start of
	// 5000, damage is dealt up to time 15000 inclusive, and the first tick after that clears the
	// start.
	if (psDroid->periodicalDamageStart != 0 && psDroid->periodicalDamageStart != tickStart)
	{
		psDroid->periodicalDamage = 0;
		if (psDroid->periodicalDamageStart + BURN_TIME >= gameTime)
		{
			droidDamage(psDroid, nullptr, BURN_DAMAGE, WC_HEAT, WSC_FLAME, gameTime - deltaGameTime / 2 + 1, true,
			            BURN_MIN_DAMAGE, false);
		}
		else
		{
			psDroid->periodicalDamageStart = 0;
		}
	}

	if (psDroid->died > OFF_CURRENT_LISTS)
	{
		return;
	}

	droidUpdateIllumination(psDroid);

	// One point returns per 833 ms, shifted by the id so that units do not all gain in the same
	// tick. With id 10, time 1700 and a tick of 100, 1710 / 833 = 2 and 1610 / 833 = 1, so a point
	// is due. Resistance of zero stays zero.
	if ((gameTime + psDroid->id) / 833 != (gameTime + psDroid->id - deltaGameTime) / 833 && psDroid->resistance != 0 &&
	    psDroid->resistance < psDroid->droidResistance())
	{
		++psDroid->resistance;
	}

	_syncDebugDroid(__func__, psDroid, '>');
	CHECK_DROID(psDroid);
}

bool droidAudioTrackStopped(void *psObj)
{
	if (psObj == nullptr)
	{
		debug(LOG_ERROR, "droid pointer invalid");
		return false;
	}
	auto *psDroid = static_cast<DROID *>(psObj);
	if (psDroid->type != OBJ_DROID || psDroid->died != 0)
	{
		return false;
	}
	// Cleared only for a living unit; a dead one, a null or another kind of object returns false
	// unchanged.
	psDroid->activeAudioId = -1;
	return true;
}
