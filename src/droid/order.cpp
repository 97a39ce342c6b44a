// Order entry points: queued orders travel to every peer first, immediate ones replace the unit's queue now.
#include "droid/order.h"
#include "objects/controlhooks.h"

#include "droid/orderlist.h"
#include "lib/framework/debug.h"
#include "lib/netplay/syncdebug.h"
#include "objects/droid.h"
#include "objects/objmem.h"
#include "structure/structuredef.h"

namespace
{
// Queue mode changes neither the current order nor the list here: it hands the order to
// queueDroidOrderInfo with add false and returns. Immediate mode replaces what the unit was going
// to do.
void applyOrder(DROID *psDroid, const DroidOrderInfo &order, OrderApplyMode mode)
{
	if (mode == ModeQueue)
	{
		control::queueDroidOrderInfo(psDroid, &order, false);
		return;
	}
	syncLogLine(__func__, "droid%d list cleared", int(psDroid->id));
	// Only the first listSize entries go, so pending copies behind them survive: with listSize 2
	// and three entries, one entry stays and listSize becomes 0. This happens before
	// orderDroidBase decides, so an order it refuses still costs the unit its queue.
	orderClearDroidList(psDroid);
	orderDroidBase(psDroid, &order);
}

DroidOrderInfo lineBuildOrder(const BASE_STATS *psStats, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              uint16_t direction)
{
	// psObj keeps its empty default; orderDroidList expects no object on a LINEBUILD entry.
	DroidOrderInfo info;
	info.type = DORDER_LINEBUILD;
	info.pos = {x1, y1};
	info.pos2 = {x2, y2};
	info.direction = direction;
	info.psStats = psStats;
	return info;
}
} // namespace

void orderDroid(DROID *psDroid, DroidOrderType order, OrderApplyMode mode)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "orderUnit: Invalid unit pointer");
	ASSERT(order == DORDER_NONE || order == DORDER_RTR || order == DORDER_RTB || order == DORDER_RECYCLE ||
	           order == DORDER_TRANSPORTIN || order == DORDER_STOP || order == DORDER_HOLD,
	       "orderUnit: Invalid order");
	DroidOrderInfo info;
	info.type = order;
	applyOrder(psDroid, info, mode);
}

void orderDroidLoc(DROID *psDroid, DroidOrderType order, int32_t x, int32_t y, OrderApplyMode mode)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "Invalid unit pointer");
	ASSERT_OR_RETURN(, validOrderForLoc(order), "Invalid order for location");
	DroidOrderInfo info;
	info.type = order;
	info.pos = {x, y};
	applyOrder(psDroid, info, mode);
}

void orderDroidObj(DROID *psDroid, DroidOrderType order, BASE_OBJECT *psObj, OrderApplyMode mode)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "Invalid unit pointer");
	ASSERT(validOrderForObj(order), "Invalid order for object");
	ASSERT_OR_RETURN(, psObj != nullptr, "Invalid object pointer");
	ASSERT_OR_RETURN(, !isBlueprint(psObj), "Target %s is a blueprint", objDescription(psObj));
	// A died value of 0 or 1 passes and 2 or more is refused, the same limit orderCheckList uses
	// to drop queued targets.
	ASSERT_OR_RETURN(, psObj->died <= 1, "Target dead");
	DroidOrderInfo info;
	info.type = order;
	info.psObj = psObj;
	applyOrder(psDroid, info, mode);
}

void orderDroidStatsLocDir(DROID *psDroid, DroidOrderType order, const BASE_STATS *psStats, int32_t x, int32_t y,
                           uint16_t direction, OrderApplyMode mode)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "Invalid unit pointer");
	ASSERT(order == DORDER_BUILD, "Invalid order for location");
	DroidOrderInfo info;
	info.type = DORDER_BUILD;
	info.pos = {x, y};
	info.direction = direction;
	info.psStats = psStats;
	applyOrder(psDroid, info, mode);
}

void orderDroidStatsTwoLocDir(DROID *psDroid, DroidOrderType order, const BASE_STATS *psStats, int32_t x1, int32_t y1,
                              int32_t x2, int32_t y2, uint16_t direction, OrderApplyMode mode)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "Invalid unit pointer");
	ASSERT(order == DORDER_LINEBUILD, "Invalid order for location");
	applyOrder(psDroid, lineBuildOrder(psStats, x1, y1, x2, y2, direction), mode);
}

void orderDroidStatsTwoLocDirAdd(DROID *psDroid, DroidOrderType order, const BASE_STATS *psStats, int32_t x1,
                                 int32_t y1, int32_t x2, int32_t y2, uint16_t direction)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "Invalid unit pointer");
	ASSERT(order == DORDER_LINEBUILD, "Invalid order for location");
	const DroidOrderInfo info = lineBuildOrder(psStats, x1, y1, x2, y2, direction);
	// Goes past applyOrder because add is true here, so the order joins the queue rather than
	// replacing it.
	control::queueDroidOrderInfo(psDroid, &info, true);
}

bool orderDroidList(DROID *psDroid)
{
	// A list that holds entries while listSize is 0 has only pending copies, which must not start
	// before they come back from the network.
	if (psDroid->listSize <= 0 || psDroid->asOrderList.empty())
	{
		return false;
	}
	// Taken as a copy because the erase below destroys the front entry. Erasing before starting
	// also means an invalid order is dropped and cannot block the queue.
	DroidOrderInfo sOrder = psDroid->asOrderList.front();
	orderListErase(psDroid, 0, 1);
	// Clears the fields that the order kind does not use: object orders lose the stats, location
	// orders lose both, build orders lose the object.
	switch (sOrder.type)
	{
	case DORDER_ATTACK:
	case DORDER_HELPBUILD:
	case DORDER_DEMOLISH:
	case DORDER_REPAIR:
	case DORDER_OBSERVE:
	case DORDER_FIRESUPPORT:
	case DORDER_BUILDMODULE:
	case DORDER_DROIDREPAIR:
	case DORDER_RECOVER:
		ASSERT(sOrder.psStats == nullptr, "Extra %s parameters.", getDroidOrderName(sOrder.type));
		sOrder.psStats = nullptr;
		break;
	case DORDER_MOVE:
	case DORDER_DISEMBARK:
	case DORDER_SCOUT:
		ASSERT(sOrder.psObj == nullptr && sOrder.psStats == nullptr, "Extra %s parameters.",
		       getDroidOrderName(sOrder.type));
		sOrder.psObj = nullptr;
		sOrder.psStats = nullptr;
		break;
	case DORDER_BUILD:
	case DORDER_LINEBUILD:
		ASSERT(sOrder.psObj == nullptr, "Extra %s parameters.", getDroidOrderName(sOrder.type));
		sOrder.psObj = nullptr;
		break;
	default:
		ASSERT(false, "orderDroidList: Invalid order");
		return false;
	}
	orderDroidBase(psDroid, &sOrder);
	syncDebugDroid(psDroid, 'o');
	// True means an order was taken off the queue and handed on, even if orderDroidBase then
	// refused it.
	return true;
}

// Erases the entries matching pred, one at a time so both counters stay right.
template <typename Pred> static void eraseMatching(DROID *psDroid, Pred pred, bool dead)
{
	for (size_t i = 0; i < psDroid->asOrderList.size();)
	{
		const BASE_OBJECT *psTarget = psDroid->asOrderList[i].psObj;
		// Entries without a target are kept and pred never sees a null pointer.
		if (psTarget == nullptr || !pred(psTarget))
		{
			++i;
			continue;
		}
		// Pending entries are this peer's own copies, so logging them would make its sync log
		// differ from the others. The test must come before the erase, which lowers listSize.
		if (int64_t(i) < psDroid->listSize)
		{
			if (dead)
			{
				syncLogLine(__func__, "droid%d list erase dead droid%d", int(psDroid->id), int(psTarget->id));
			}
			else
			{
				syncLogLine(__func__, "droid%d list erase%d", int(psDroid->id), int(psTarget->id));
			}
		}
		// The index stays put because the next entry slides into this place: if the first two of
		// three entries match, both are erased at index 0.
		orderListErase(psDroid, i, i + 1);
	}
}

void orderCheckList(DROID *psDroid)
{
	eraseMatching(
	    psDroid, [](const BASE_OBJECT *psTarget) { return psTarget->died > 1; }, true);
}

// Compares the pointer alone, whatever the object's died value, and covers pending entries as well
// as the queue.
void orderClearTargetFromDroidList(DROID *psDroid, const BASE_OBJECT *psTarget)
{
	eraseMatching(
	    psDroid, [psTarget](const BASE_OBJECT *psObj) { return psObj == psTarget; }, false);
}
