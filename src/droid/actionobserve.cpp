// Sensor units watching a target: keep it in sight and in sensor range, or close in on it.
#include "droid/action.h"
#include "droid/move.h"
#include "droid/secondary.h"
#include "map/visibility.h"
#include "objects/droid.h"
#include "objects/experience.h"

namespace
{
bool inSensorView(const DROID *psDroid, const BASE_OBJECT *psTarget)
{
	const int64_t dx = psDroid->pos.x - psTarget->pos.x;
	const int64_t dy = psDroid->pos.y - psTarget->pos.y;
	const int64_t range = objSensorRange(psDroid);
	return visibleObject(psDroid, psTarget, false) != 0 && dx * dx + dy * dy < range * range;
}

void closeIn(DROID *psDroid, const BASE_OBJECT *psTarget)
{
	psDroid->action = DACTION_MOVETOOBSERVE;
	moveDroidToWithFormation(psDroid, psTarget->pos.x, psTarget->pos.y, FMT_MOVE);
}
} // namespace

void actionUpdateObserve(DROID *psDroid)
{
	BASE_OBJECT *psTarget = psDroid->psActionTarget[0];
	actionTurnTurretToTarget(psDroid, psTarget, 0);
	if (droidIsCBSensor(psDroid) || psTarget == nullptr || inSensorView(psDroid, psTarget))
	{
		return;
	}
	const SECONDARY_STATE halt = secondaryQueryState(psDroid, SECORDER_HALT, ModeImmediate);
	const DroidOrderType order = psDroid->order.type;
	if (halt != SECSTATE_HALT_GUARD && (order == DORDER_NONE || order == DORDER_HOLD))
	{
		psDroid->action = DACTION_NONE;
	}
	else if (halt != SECSTATE_HALT_HOLD || order == DORDER_OBSERVE)
	{
		closeIn(psDroid, psTarget);
	}
}

void actionUpdateMoveToObserve(DROID *psDroid)
{
	BASE_OBJECT *psTarget = psDroid->psActionTarget[0];
	if (psTarget == nullptr)
	{
		// Nothing to close in on: an action started, or loaded from a save, without a target would otherwise
		// be followed through a null object.
		psDroid->action = DACTION_NONE;
		return;
	}
	actionTurnTurretToTarget(psDroid, psTarget, 0);
	if (!actionDroidStopped(psDroid) && inSensorView(psDroid, psTarget))
	{
		psDroid->action = DACTION_OBSERVE;
		moveStopDroid(psDroid);
	}
	if (actionDroidStopped(psDroid) && psDroid->action == DACTION_MOVETOOBSERVE)
	{
		moveDroidToWithFormation(psDroid, psTarget->pos.x, psTarget->pos.y, FMT_MOVE);
	}
}
