// The order list of a unit and the arrival of orders that were queued with add.
#include "droid/orderlist.h"

#include "droid/order.h"
#include "lib/framework/debug.h"
#include "lib/ivis_opengl/imd.h"
#include "objects/droid.h"
#include "src/map/mapqueries.h"

#include <algorithm>
#include "objects/viewnotify.h"

namespace
{
// Set once a click's first pending order has shown its marker.
bool orderMarkerShown = false;

// The arrow over the first queued order's target, or its place on the ground.
void showOrderMarker(const DroidOrderInfo &order)
{
	const BASE_OBJECT *target = order.psObj;
	Vector3i pos{target ? target->pos.x : order.pos.x, 0, target ? target->pos.y : order.pos.y};
	pos.y = map_Height(pos.x, pos.z) + 32;
	if (target != nullptr && target->sDisplay.imd != nullptr)
	{
		pos.y += target->sDisplay.imd->boundsMax.y;
	}
	notifyEffect({pos, EFFECT_WAYPOINT, WAYPOINT_MARKER, false, nullptr, 0});
}

// A counter after erasing [begin, end): entries before begin stay, entries after end move down.
template <typename T> T counterAfterErase(T old, size_t begin, size_t end)
{
	const size_t value = static_cast<size_t>(std::max<T>(old, 0));
	return static_cast<T>(std::min(value, begin) + (value > end ? value - end : 0));
}
} // namespace

void orderListErase(DROID *psDroid, size_t begin, size_t end)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "Invalid unit pointer");
	auto &list = psDroid->asOrderList;
	end = std::min(end, list.size());
	if (begin < end)
	{
		list.erase(list.begin() + static_cast<std::ptrdiff_t>(begin), list.begin() + static_cast<std::ptrdiff_t>(end));
	}
	psDroid->listSize = counterAfterErase(psDroid->listSize, begin, end);
	psDroid->listPendingBegin = counterAfterErase(psDroid->listPendingBegin, begin, end);
}

void orderClearDroidList(DROID *psDroid)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "Invalid unit pointer");
	orderListErase(psDroid, 0, static_cast<size_t>(std::max(psDroid->listSize, 0)));
}

void orderDroidAdd(DROID *psDroid, const DroidOrderInfo *psOrder)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "Invalid unit pointer");
	ASSERT_OR_RETURN(, psOrder != nullptr, "Invalid order pointer");
	auto &list = psDroid->asOrderList;
	const bool queueWasEmpty = psDroid->listSize <= 0;
	if (static_cast<size_t>(std::max(psDroid->listSize, 0)) >= list.size())
	{
		list.emplace_back();
	}
	list[static_cast<size_t>(std::max(psDroid->listSize, 0))] = *psOrder;
	psDroid->listSize = std::max(psDroid->listSize, 0) + 1;
	switch (psDroid->order.type)
	{
	case DORDER_NONE:
	case DORDER_GUARD:
	case DORDER_PATROL:
	case DORDER_CIRCLE:
	case DORDER_HOLD:
		if (queueWasEmpty)
		{
			orderDroidList(psDroid);
		}
		break;
	default:
		break;
	}
}

void orderDroidAddPending(DROID *psDroid, const DroidOrderInfo *psOrder)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "Invalid unit pointer");
	ASSERT_OR_RETURN(, psOrder != nullptr, "Invalid order pointer");
	psDroid->asOrderList.push_back(*psOrder);
	if (!orderMarkerShown)
	{
		orderMarkerShown = true;
		showOrderMarker(*psOrder);
	}
}

void orderResetMarker()
{
	orderMarkerShown = false;
}
