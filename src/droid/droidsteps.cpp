// Until the order and movement code runs, orders are recorded and a unit neither thinks nor moves by itself.
#include "droid/droidsteps.h"

#include "objects/droid.h"

#include <cstddef>

void aiUpdateDroid(DROID *)
{
}

bool orderUpdateDroid(DROID *)
{
	return true;
}

void actionUpdateDroid(DROID *)
{
}

void moveUpdateDroid(DROID *)
{
}

void moveStopDroid(DROID *psDroid)
{
	psDroid->sMove.Status = MOVEINACTIVE;
}

bool weaponCanTarget(const BASE_OBJECT *, const BASE_OBJECT *, int)
{
	return true;
}

BASE_OBJECT *orderStateTarget(const DROID *psDroid, DroidOrderType order)
{
	return psDroid->order.type == order ? psDroid->order.psObj : nullptr;
}

void orderDroidObj(DROID *psDroid, DroidOrderType order, BASE_OBJECT *psObj, int)
{
	psDroid->order = DroidOrderInfo();
	psDroid->order.type = order;
	psDroid->order.psObj = psObj;
}

void orderDroidLoc(DROID *psDroid, DroidOrderType order, int32_t x, int32_t y, int)
{
	psDroid->order = DroidOrderInfo();
	psDroid->order.type = order;
	psDroid->order.pos = {x, y};
}

bool orderDroidList(DROID *psDroid)
{
	if (psDroid->listSize <= 0 || psDroid->asOrderList.empty())
	{
		return false;
	}
	psDroid->order = psDroid->asOrderList.front();
	psDroid->asOrderList.erase(psDroid->asOrderList.begin());
	--psDroid->listSize;
	if (psDroid->listPendingBegin > 0)
	{
		--psDroid->listPendingBegin;
	}
	return true;
}

void orderDroid(DROID *psDroid, DroidOrderType order, int)
{
	psDroid->order = DroidOrderInfo();
	psDroid->order.type = order;
}

void orderClearTargetFromDroidList(DROID *psDroid, const BASE_OBJECT *psTarget)
{
	for (size_t i = 0; i < psDroid->asOrderList.size();)
	{
		if (psDroid->asOrderList[i].psObj == psTarget)
		{
			psDroid->asOrderList.erase(psDroid->asOrderList.begin() + std::ptrdiff_t(i));
			if (int32_t(i) < psDroid->listSize)
			{
				--psDroid->listSize;
			}
			if (i < psDroid->listPendingBegin)
			{
				--psDroid->listPendingBegin;
			}
			continue;
		}
		++i;
	}
}
