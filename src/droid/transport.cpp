// Units boarding transporters, and transporters landing, leaving and flying between the map and the off-world list.
#include "droid/transport.h"
#include "map/objectgrid.h"
#include "objects/controlhooks.h"

#include <cstdlib>

#include "droid/action.h"
#include "droid/move.h"
#include "droid/order.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/sound/audio.h"
#include "map/formation.h"
#include "src/objects/multiplaystate.h"
#include "objects/droid.h"
#include "objects/droidlife.h"
#include "objects/missionlists.h"
#include "objects/objmem.h"
#include "objects/offworld.h"
#include "objects/selection.h"
#include "objects/viewnotify.h"
#include "structure/transporter.h"

namespace
{
// Carries units and transporters through boarding, landing and leaving, one step per update. An
// order says what the journey is for and an action does the moving; most order steps wait until
// the action has fallen back to none before they finish the order or start the next stage. A
// flight ends when actionUpdateTransporter clears the action, which lets the order step go on.
// Transporters taking units to safety wait in the mission list and return to the map list when the
// delay is over.
void orderDone(DROID *psDroid)
{
	psDroid->order = DroidOrderInfo();
}

void updateEmbark(DROID *psDroid)
{
	BASE_OBJECT *psTarget = psDroid->order.psObj;
	// The target may be gone or may not be a unit; both give null, which ends the order below.
	DROID *psTransporter =
	    psTarget != nullptr && psTarget->type == OBJ_DROID ? static_cast<DROID *>(psTarget) : nullptr;
	if (psTransporter != nullptr && psTransporter->droidType == DROID_TRANSPORTER && !psDroid->isCyborg())
	{
		orderDone(psDroid);
		actionDroid(psDroid, DACTION_NONE);
		if (psDroid->player == selectedPlayer)
		{
			audio_PlayErrorBeepThrottled();
			notifyConsoleLine(_("We can't do that! We must be a Cyborg unit to use a Cyborg Transport!"), 0,
			                  int(selectedPlayer));
		}
		return;
	}
	formationLeaveAny(psDroid);
	if (psTransporter == nullptr || transporterFlying(psTransporter))
	{
		orderDone(psDroid);
		actionDroid(psDroid, DACTION_NONE);
		return;
	}
	// Measured on each axis separately, so the boarding area is a square: an offset of (127, 127)
	// boards, while (128, 0) keeps walking.
	if (std::abs(psDroid->pos.x - psTransporter->pos.x) <= 127 &&
	    std::abs(psDroid->pos.y - psTransporter->pos.y) <= 127)
	{
		CHECK_DROID(psTransporter);
		// Order, return state and movement are all ended before the unit is added, so that it does
		// not go aboard still trying to travel.
		orderDroid(psDroid, DORDER_STOP, ModeImmediate);
		psDroid->order.psObj = nullptr;
		secondarySetState(psDroid, SECORDER_RETURN_TO_LOC, SECONDARY_STATE(0), ModeQueue);
		moveReallyStopDroid(psDroid);
		control::triggerEvent(TRIGGER_TRANSPORTER_EMBARKED, psTransporter);
		transporterAddDroid(psTransporter, psDroid);
	}
	else if (psDroid->action == DACTION_NONE)
	{
		actionDroid(psDroid, DACTION_MOVE, uint32_t(psTransporter->pos.x), uint32_t(psTransporter->pos.y));
	}
}

void updateDisembark(DROID *psDroid)
{
	// Waits until the transporter neither travels nor rises or sinks, so units are not set down in
	// mid-flight.
	if (bMultiPlayer && psDroid->action != DACTION_MOVE && psDroid->action != DACTION_MOVEFIRE &&
	    psDroid->sMove.Status == MOVEINACTIVE && psDroid->sMove.vertSpeed == 0)
	{
		control::unloadTransporter(psDroid, psDroid->pos.x, psDroid->pos.y);
		orderDone(psDroid);
	}
}

void updateTransportOut(DROID *psDroid)
{
	if (psDroid->action != DACTION_NONE || psDroid->player != selectedPlayer)
	{
		return;
	}
	if (control::getDroidsToSafetyFlag())
	{
		control::moveDroidsToSafety(psDroid);
		orderDroid(psDroid, DORDER_TRANSPORTIN, ModeImmediate);
		actionDroid(psDroid, DACTION_TRANSPORTWAITTOFLYIN);
		// The reinforcement delay counts from this moment; updateWaitToFlyIn measures against it.
		setReinforceStartTime(gameTime);
	}
	else
	{
		orderDone(psDroid);
	}
	control::triggerEvent(TRIGGER_TRANSPORTER_EXIT, psDroid);
	psDroid->sMove.moveSpeed = 0;
}

void updateTransportIn(DROID *psDroid)
{
	// Both the flight action and the movement must have ended before the landing counts.
	if (psDroid->action != DACTION_NONE || psDroid->sMove.Status != MOVEINACTIVE)
	{
		return;
	}
	orderDone(psDroid);
	notifyTransporterArrived(psDroid);
	droidDeselect(psDroid);
	// While units still have to be brought to safety the landing is only announced; otherwise the
	// cargo is unloaded on the spot.
	if (psDroid->player == selectedPlayer && control::getDroidsToSafetyFlag() && control::missionDroidsRemaining(selectedPlayer))
	{
		notifyTransporterLanded();
		control::triggerEvent(TRIGGER_TRANSPORTER_LANDED, psDroid);
	}
	else
	{
		control::unloadTransporter(psDroid, psDroid->pos.x, psDroid->pos.y);
	}
}

// Off world while units are moved to safety: comes back once the reinforcement delay has passed, unless less than a
// minute of the mission's time limit is left.
void updateWaitToFlyIn(DROID *psDroid)
{
	if (psDroid->player != selectedPlayer || !control::getDroidsToSafetyFlag())
	{
		return;
	}
	// With an ETA of 30000 and 20000 passed since the start, 10000 is left and the transporter
	// keeps waiting.
	const int32_t delayLeft = mission.ETA - int32_t(gameTime - getReinforceStartTime());
	const uint32_t timeLeft = uint32_t(mission.time) - (gameTime - uint32_t(mission.startTime));
	if (delayLeft > 0 || timeLeft < 60000)
	{
		return;
	}
	// The unit must leave the mission list before it joins the map list, or it would stand in
	// both.
	if (!droidRemove(psDroid, mission.apsDroidLists))
	{
		ASSERT(false, "Unable to remove transporter from mission list");
		return;
	}
	addDroid(psDroid, apsDroidLists);
	int32_t exitX = 0, exitY = 0;
	missionGetTransporterExit(int(selectedPlayer), &exitX, &exitY);
	psDroid->pos.x = exitX;
	psDroid->pos.y = exitY;
	// The grid is told after the position has changed, so that it files the unit under the new
	// place.
	gridObjectMoved(psDroid);
	orderDroidLoc(psDroid, DORDER_TRANSPORTIN, getLandingX(int(selectedPlayer)), getLandingY(int(selectedPlayer)),
	              ModeImmediate);
}
} // namespace

// False means the transporter was taken off the map during this call; every other case returns
// true.
bool orderUpdateTransport(DROID *psDroid)
{
	switch (psDroid->order.type)
	{
	case DORDER_EMBARK:
		updateEmbark(psDroid);
		break;
	case DORDER_DISEMBARK:
		updateDisembark(psDroid);
		break;
	case DORDER_TRANSPORTOUT:
		updateTransportOut(psDroid);
		break;
	case DORDER_TRANSPORTIN:
		updateTransportIn(psDroid);
		break;
	case DORDER_TRANSPORTRETURN:
		if (psDroid->action == DACTION_NONE)
		{
			control::missionMoveTransporterOffWorld(psDroid);
			orderDone(psDroid);
			return false;
		}
		break;
	default:
		break;
	}
	return true;
}

void actionUpdateTransporter(DROID *psDroid)
{
	switch (psDroid->action)
	{
	case DACTION_TRANSPORTOUT:
	case DACTION_TRANSPORTIN:
		CHECK_DROID(psDroid);
		if (updateTransporter(psDroid))
		{
			// The order steps above wait for this state before they go on.
			psDroid->action = DACTION_NONE;
		}
		break;
	case DACTION_TRANSPORTWAITTOFLYIN:
		updateWaitToFlyIn(psDroid);
		break;
	default:
		break;
	}
}

void orderStartDisembark(DROID *psDroid, const DroidOrderInfo &order)
{
	if (!bMultiPlayer || !psDroid->isTransporter())
	{
		return;
	}
	// The order is stored directly and the move started here; updateDisembark unloads once the
	// transporter has come to rest.
	psDroid->order = order;
	actionDroid(psDroid, DACTION_MOVE, uint32_t(order.pos.x), uint32_t(order.pos.y));
	notifyTransporterDisembarking();
}
