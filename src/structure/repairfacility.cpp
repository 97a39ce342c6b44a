// The repair facility's state machine: gather an event, choose the next state, do that state's work.
#include "structure/repairfacility.h"
#include "objects/controlhooks.h"

#include <algorithm>
#include <cstdlib>

#include "droid/action.h"
#include "droid/orderapplymode.h"
#include "droid/orderdef.h"
#include "droid/repair.h"
#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "src/objects/multiplaystate.h"
#include "objects/droid.h"
#include "objects/droidwork.h"
#include "objects/viewnotify.h"
#include "structure/structuredef.h"

namespace
{
// Carries a repair facility through one tick in three steps that aiUpdateRepairStation calls in a
// fixed order: gather an event from the current state, let the event choose the next state, then
// do the work of that new state. The steps share the state number and the unit pointer psObj, both
// kept in the structure's repairFacility record. A unit found in a tick therefore gets its first
// body points in the same tick. Paths that give a living unit up call droidRepairStopped, matching
// the droidRepairStarted made when it was taken.
constexpr uint32_t REPAIR_RADIUS_SQUARED = 320 * 320;

int32_t &stateOf(STRUCTURE *psStructure)
{
	return psStructure->pFunctionality->repairFacility.state;
}

// psObj is a plain object pointer, so the type is tested before the cast; callers see null both
// for an empty facility and for an object that is no droid.
DROID *unitOf(STRUCTURE *psStructure)
{
	BASE_OBJECT *psObj = psStructure->pFunctionality->repairFacility.psObj;
	return psObj != nullptr && psObj->type == OBJ_DROID ? static_cast<DROID *>(psObj) : nullptr;
}

constexpr unsigned MISC_MODEL_REPAIR_SPARK = 21; // "fxft"
constexpr int REPAIR_SPARK_SCALE = 100;

// Only seen, so the jitter comes from the C library's random numbers, never from the game's.
void repairSpark(const DROID *psDroid)
{
	// rand() % 20 gives 0 to 19, so each offset lies between -9 and 10.
	const int32_t dx = 10 - rand() % 20;
	const int32_t dz = 10 - rand() % 20;
	const int32_t dy = 10 - rand() % 20;
	iIMDBaseShape *psModel = control::getDisplayImdFromIndex(MISC_MODEL_REPAIR_SPARK);
	SimEffect spark{Vector3i{psDroid->pos.x + dx, psDroid->pos.z + dz, psDroid->pos.y + dy},
	                EFFECT_EXPLOSION,
	                EXPLOSION_MODEL_FACING,
	                true,
	                psModel != nullptr ? psModel->displayModel() : nullptr,
	                0,
	                gameTime - deltaGameTime + 1};
	spark.scale = REPAIR_SPARK_SCALE;
	notifyEffect(spark);
}

// The unit is told before psObj is cleared, since unitOf reads that pointer. On an empty facility
// this does nothing more than store null again.
void releaseUnit(STRUCTURE *psStructure)
{
	if (DROID *psDroid = unitOf(psStructure))
	{
		droidRepairStopped(psDroid);
	}
	psStructure->pFunctionality->repairFacility.psObj = nullptr;
}
} // namespace

RepairEvent aiUpdateRepair_obtainEvents(STRUCTURE *psStructure, DROID **psTarget)
{
	switch (RepairState(stateOf(psStructure)))
	{
	case RepairState::Idle:
		*psTarget = findSomeoneToRepairFrom(psStructure, 320);
		return *psTarget != nullptr ? RepairEvent::UnitFound : RepairEvent::None;
	case RepairState::Repairing:
	{
		DROID *psDroid = unitOf(psStructure);
		ASSERT_OR_RETURN(RepairEvent::UnitMovedAway, psDroid != nullptr, "repairing a null object??");
		// Death is tested before distance and body points, so a dead unit is never reported as
		// moved away or repaired.
		if (isDead(psDroid))
		{
			return RepairEvent::UnitDestroyed;
		}
		// A negative difference wraps, but its square comes out right modulo 2^32. An offset of
		// (-300, 200) gives 90000 + 40000 = 130000, above 102400, so the unit counts as gone.
		const uint32_t dx = uint32_t(psDroid->pos.x - psStructure->pos.x);
		const uint32_t dy = uint32_t(psDroid->pos.y - psStructure->pos.y);
		if (dx * dx + dy * dy > REPAIR_RADIUS_SQUARED)
		{
			return RepairEvent::UnitMovedAway;
		}
		return psDroid->body >= psDroid->originalBody ? RepairEvent::RepairComplete : RepairEvent::None;
	}
	case RepairState::Invalid:
		debug(LOG_ERROR, "Inavlid repair station (id=%i player=%i) state", int(psStructure->id),
		      int(psStructure->player));
		return RepairEvent::None;
	default:
		debug(LOG_ERROR, "Unknown repair station (id=%i player=%i) state", int(psStructure->id),
		      int(psStructure->player));
		return RepairEvent::None;
	}
}

RepairState aiUpdateRepair_handleEvents(STRUCTURE *psStructure, RepairEvent event, DROID *psFound)
{
	auto &facility = psStructure->pFunctionality->repairFacility;
	// Low resistance overrides whatever event came in. A unit found this tick is simply not taken,
	// because psObj is set only further down.
	if (bMultiPlayer &&
	    psStructure->resistance < structStatsResistance(psStructure->pStructureType, psStructure->player))
	{
		debug_logWithId(int(psStructure->id), __func__, "Resistance too low for repair");
		releaseUnit(psStructure);
		return RepairState::Idle;
	}
	switch (event)
	{
	case RepairEvent::None:
		return RepairState(facility.state);
	case RepairEvent::UnitFound:
		ASSERT_OR_RETURN(RepairState::Idle, psFound != nullptr, "Bug! found droid, but it was null?");
		facility.psObj = psFound;
		droidRepairStarted(psFound);
		return RepairState::Repairing;
	case RepairEvent::RepairComplete:
	{
		DROID *psDroid = unitOf(psStructure);
		// The unit has to be fetched before this line. The facility is already empty when the
		// droid calls below receive the structure.
		facility.psObj = nullptr;
		if (psDroid != nullptr)
		{
			debug_logWithId(int(psStructure->id), __func__, "Repair complete of droid %d", int(psDroid->id));
			psDroid->body = psDroid->originalBody;
			debug_logWithId(int(psDroid->id), __func__, "was fully repaired by RF");
			droidRepairStopped(psDroid);
			droidWasFullyRepaired(psDroid, psStructure);
			secondarySetState(psDroid, SECORDER_RETURN_TO_LOC, 0, ModeQueue);
		}
		return RepairState::Idle;
	}
	case RepairEvent::UnitDestroyed:
		if (facility.psObj != nullptr)
		{
			_syncDebugObject(__func__, facility.psObj, '-');
		}
		releaseUnit(psStructure);
		return RepairState::Idle;
	case RepairEvent::UnitMovedAway:
		releaseUnit(psStructure);
		return RepairState::Idle;
	default:
		debug(LOG_ERROR, "Unknown event passed");
		return RepairState::Invalid;
	}
}

void aiUpdateRepair_handleState(STRUCTURE *psStructure)
{
	switch (RepairState(stateOf(psStructure)))
	{
	case RepairState::Idle:
		actionAlignTurret(psStructure, 0);
		break;
	case RepairState::Repairing:
	{
		DROID *psDroid = unitOf(psStructure);
		ASSERT_OR_RETURN(, psDroid != nullptr, "invalid droid pointer");
		const int64_t rate = psStructure->pStructureType->upgrade[psStructure->player].repair;
		// Subtracting two rounded-down totals carries fractions from tick to tick. At rate 15 with
		// 100 ms steps, the tick from 1000 gives 16 - 15 = 1 and the next 18 - 16 = 2, so no half
		// point is lost.
		const int64_t gain = (int64_t(gameTime) + deltaGameTime) * rate / 1000 - int64_t(gameTime) * rate / 1000;
		// Capped at the full value; the next tick's event step then sees it and reports
		// RepairComplete.
		psDroid->body = uint32_t(std::min<int64_t>(psDroid->originalBody, int64_t(psDroid->body) + gain));
		actionTurnTurretToTarget(psStructure, psDroid, 0);
		if (psStructure->visibleForLocalDisplay() != 0 && psDroid->visibleForLocalDisplay() != 0)
		{
			repairSpark(psDroid);
		}
		break;
	}
	default:
		debug(LOG_ERROR, "repair state is invalid");
		break;
	}
}

void aiUpdateRepairStation(STRUCTURE *psStructure)
{
	// Must start as null, because the event step writes it only while the facility is idle.
	DROID *psFound = nullptr;
	const RepairEvent event = aiUpdateRepair_obtainEvents(psStructure, &psFound);
	const RepairState next = aiUpdateRepair_handleEvents(psStructure, event, psFound);
	ASSERT(next != RepairState::Invalid, "Bug! invalid state received.");
	// Stored before the last step, which reads the state from the structure and not from a
	// parameter.
	stateOf(psStructure) = int32_t(next);
	aiUpdateRepair_handleState(psStructure);
}
