// Starting an order: which orders a unit may take and the first action each one starts.
#include "droid/action.h"
#include "droid/move.h"
#include "droid/orderlist.h"
#include "droid/secondary.h"
#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/netplay/syncdebug.h"
#include "map/pathfinding.h"
#include "objects/droid.h"
#include "src/multiplay/multiplay.h"

namespace
{
// Orders to a location that must be reachable before they are taken.
bool needsReachableLocation(const DroidOrderInfo &order)
{
	if (order.psObj != nullptr || order.type == DORDER_TRANSPORTIN)
	{
		return false;
	}
	switch (order.type)
	{
	case DORDER_NONE:
	case DORDER_MOVE:
	case DORDER_BUILD:
	case DORDER_DISEMBARK:
	case DORDER_TRANSPORTOUT:
	case DORDER_TRANSPORTRETURN:
	case DORDER_GUARD:
	case DORDER_SCOUT:
	case DORDER_PATROL:
	case DORDER_CIRCLE:
		return true;
	default:
		return false;
	}
}

PROPULSION_TYPE propulsionOf(const DROID *psDroid)
{
	const PROPULSION_STATS *psProp = psDroid->getPropulsionStats();
	return psProp ? psProp->propulsionType : PROPULSION_TYPE_WHEELED;
}

bool isSkirmish()
{
	return game.type == LEVEL_TYPE::SKIRMISH;
}

void startAttackOrder(DROID *psDroid, const DroidOrderInfo &order)
{
	if (psDroid->numWeaps == 0 || psDroid->asWeaps[0].nStat == 0 || psDroid->isTransporter())
	{
		return;
	}
	if (psDroid->order.type == DORDER_GUARD && order.type == DORDER_ATTACKTARGET)
	{
		actionDroid(psDroid, DACTION_ATTACK, order.psObj);
		return;
	}
	if (order.psObj == nullptr || order.psObj->died)
	{
		return;
	}
	psDroid->order = order;
	const bool hold = secondaryQueryState(psDroid, SECORDER_HALT, ModeImmediate) == SECSTATE_HALT_HOLD;
	if (psDroid->isVtol() || actionInRange(psDroid, order.psObj, 0, true) || hold)
	{
		actionDroid(psDroid, DACTION_ATTACK, order.psObj);
	}
	else
	{
		actionDroid(psDroid, DACTION_MOVE, uint32_t(order.psObj->pos.x), uint32_t(order.psObj->pos.y));
	}
}
} // namespace

void orderDroidBase(DROID *psDroid, const DroidOrderInfo *psOrder)
{
	ASSERT_OR_RETURN(, psDroid != nullptr && psOrder != nullptr, "Invalid unit or order pointer");
	const DroidOrderInfo &order = *psOrder;
	syncDebugDroid(psDroid, '-');
	syncLogLine(__func__, "%d ordered %s", int(psDroid->id), getDroidOrderName(order.type));
	debug_logWithId(int(psDroid->id), __func__, "base set order to %s (was %s)", getDroidOrderName(order.type),
	                getDroidOrderName(psDroid->order.type));

	if (needsReachableLocation(order) &&
	    !fpathCheck(psDroid->pos, Vector3i{order.pos.x, order.pos.y, 0}, propulsionOf(psDroid)))
	{
		debug_logWithId(int(psDroid->id), __func__, "Invalid order %s for position (%d, %d) - ignoring",
		                getDroidOrderName(order.type), order.pos.x, order.pos.y);
		syncDebugDroid(psDroid, '?');
		return;
	}

	if (!psDroid->isTransporter() && order.type != DORDER_NONE && order.type != DORDER_STOP &&
	    order.type != DORDER_GUARD)
	{
		psDroid->secondaryOrder &= ~(SECSTATE_RECYCLE | 0x780000u);
		psDroid->secondaryOrderPending &= ~(SECSTATE_RECYCLE | 0x780000u);
		debug_logWithId(int(psDroid->id), __func__, "secondary order reset due to primary order set");
	}

	switch (order.type)
	{
	case DORDER_NONE:
		break;
	case DORDER_STOP:
		actionDroid(psDroid, DACTION_NONE);
		psDroid->order = DroidOrderInfo();
		break;
	case DORDER_MOVE:
	case DORDER_SCOUT:
	{
		const bool blocked = fpathIsTileBlocking(order.pos.x / 128, order.pos.y / 128, propulsionOf(psDroid));
		if (blocked && (psDroid->isVtol() || (isSkirmish() && psDroid->isTransporter())))
		{
			break;
		}
		psDroid->order = order;
		actionDroid(psDroid, DACTION_MOVE, uint32_t(order.pos.x), uint32_t(order.pos.y));
		break;
	}
	case DORDER_ATTACK:
	case DORDER_ATTACKTARGET:
		startAttackOrder(psDroid, order);
		break;
	case DORDER_OBSERVE:
		if (order.psObj == nullptr)
		{
			break;
		}
		psDroid->order = order;
		actionDroid(psDroid, DACTION_OBSERVE, order.psObj);
		break;
	case DORDER_FIRESUPPORT:
		if (psDroid->isTransporter())
		{
			debug(LOG_ERROR, "Sorry, transports cannot be assigned to commanders.");
			psDroid->order = DroidOrderInfo();
			break;
		}
		if (psDroid->asWeaps[0].nStat == 0 || order.psObj == nullptr)
		{
			break;
		}
		psDroid->order = order;
		if (!psDroid->isVtol())
		{
			actionDroid(psDroid, DACTION_FIRESUPPORT, order.psObj);
		}
		break;
	case DORDER_TRANSPORTOUT:
	case DORDER_TRANSPORTRETURN:
		psDroid->order = order;
		actionDroid(psDroid, DACTION_TRANSPORTOUT, uint32_t(order.pos.x), uint32_t(order.pos.y));
		break;
	case DORDER_TRANSPORTIN:
		psDroid->order = order;
		actionDroid(psDroid, DACTION_TRANSPORTIN, uint32_t(order.pos.x), uint32_t(order.pos.y));
		break;
	case DORDER_GUARD:
		psDroid->order = order;
		if (order.psObj)
		{
			psDroid->order.pos = {order.psObj->pos.x, order.psObj->pos.y};
		}
		actionDroid(psDroid, DACTION_NONE);
		break;
	case DORDER_DROIDREPAIR:
		if ((psDroid->droidType != DROID_REPAIR && psDroid->droidType != DROID_CYB_REPAIR) || order.psObj == nullptr)
		{
			break;
		}
		psDroid->order = order;
		actionDroid(psDroid, DACTION_DROIDREPAIR, order.psObj);
		break;
	case DORDER_PATROL:
		psDroid->order = order;
		psDroid->order.pos2 = {psDroid->pos.x, psDroid->pos.y};
		actionDroid(psDroid, DACTION_MOVE, uint32_t(order.pos.x), uint32_t(order.pos.y));
		break;
	case DORDER_RECOVER:
		if (order.psObj == nullptr)
		{
			break;
		}
		psDroid->order = order;
		actionDroid(psDroid, DACTION_MOVE, uint32_t(order.psObj->pos.x), uint32_t(order.psObj->pos.y));
		break;
	case DORDER_CIRCLE:
		if (psDroid->isVtol())
		{
			psDroid->order = order;
			actionDroid(psDroid, DACTION_MOVE, uint32_t(order.pos.x), uint32_t(order.pos.y));
		}
		break;
	case DORDER_HOLD:
		actionDroid(psDroid, DACTION_NONE);
		psDroid->order = order;
		break;
	case DORDER_BUILD:
	case DORDER_LINEBUILD:
	case DORDER_HELPBUILD:
	case DORDER_DEMOLISH:
	case DORDER_REPAIR:
	case DORDER_RTB:
	case DORDER_RTR:
	case DORDER_RTR_SPECIFIED:
	case DORDER_EMBARK:
	case DORDER_DISEMBARK:
	case DORDER_COMMANDERSUPPORT:
	case DORDER_BUILDMODULE:
	case DORDER_RECYCLE:
	case DORDER_RESTORE:
	case DORDER_REARM:
		VX_NOT_BUILT_YET("orderDroidBase for building, repair, return, transport and rearm orders");
		break;
	default:
		ASSERT(false, "orderUnitBase: unknown order");
		break;
	}
	syncDebugDroid(psDroid, '+');
}
