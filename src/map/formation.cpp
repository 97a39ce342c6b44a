// Formations, kept per player newest first and found by destination.
#include "map/formation.h"

#include "lib/framework/debug.h"
#include "objects/droid.h"

#include <algorithm>
#include <list>
#include <memory>

static std::list<std::unique_ptr<UNIT_FORMATION>> formations[MAX_PLAYERS];

bool formationClearAll()
{
	for (auto &list : formations)
	{
		list.clear();
	}
	return true;
}

void formationShutDown()
{
	for (auto &list : formations)
	{
		for (const auto &f : list)
		{
			debug(LOG_NEVER, "formation with %d units still attached", f->refCount);
		}
		list.clear();
	}
}

bool formationNew(UNIT_FORMATION **ppsFormation, unsigned player, FORMATION_SHAPE type, int32_t x, int32_t y,
                  uint16_t dir)
{
	ASSERT_OR_RETURN(false, player < MAX_PLAYERS, "Invalid player: %u", player);
	ASSERT_OR_RETURN(false, type == FS_LINE || type == FS_COLUMN, "Unknown formation type");
	auto f = std::make_unique<UNIT_FORMATION>();
	f->dir = dir;
	f->x = x;
	f->y = y;
	f->player = int(player);
	*ppsFormation = f.get();
	formations[player].push_front(std::move(f));
	return true;
}

UNIT_FORMATION *formationFind(unsigned player, int32_t x, int32_t y)
{
	ASSERT_OR_RETURN(nullptr, player < MAX_PLAYERS, "Invalid player: %u", player);
	for (const auto &f : formations[player])
	{
		const int64_t dx = int64_t(f->x) - x, dy = int64_t(f->y) - y;
		if (dx * dx + dy * dy <= 4095)
		{
			return f.get();
		}
	}
	return nullptr;
}

void formationLeaveAny(DROID *psDroid)
{
	if (psDroid->psFormation != nullptr)
	{
		formationLeave(psDroid->psFormation, psDroid);
		psDroid->psFormation = nullptr;
	}
}

void formationUpdateSpeed(UNIT_FORMATION *psFormation, const DROID *psDroid)
{
	ASSERT_OR_RETURN(, psFormation != nullptr, "Invalid formation");
	ASSERT_OR_RETURN(, psDroid != nullptr && psDroid->type == OBJ_DROID,
	                 "We've been passed a DROID that really isn't a DROID");
	psFormation->speedLimit = std::min(psFormation->speedLimit, psDroid->baseSpeed);
}

void formationJoin(UNIT_FORMATION *psFormation, const DROID *psDroid)
{
	ASSERT_OR_RETURN(, psFormation != nullptr, "Invalid formation");
	ASSERT_OR_RETURN(, psDroid != nullptr, "Invalid droid");
	ASSERT_OR_RETURN(, psFormation->player == int(psDroid->player),
	                 "Formation player (%d) does not match droid player (%d)", psFormation->player,
	                 int(psDroid->player));
	++psFormation->refCount;
	formationUpdateSpeed(psFormation, psDroid);
}

void formationLeave(UNIT_FORMATION *psFormation, const DROID *psDroid)
{
	ASSERT_OR_RETURN(, psFormation != nullptr, "Invalid formation");
	if (psDroid == nullptr)
	{
		return;
	}
	ASSERT_OR_RETURN(, psFormation->refCount > 0, "Formation refcount is zero");
	if (--psFormation->refCount > 0)
	{
		return;
	}
	const int player = psFormation->player;
	ASSERT_OR_RETURN(, player >= 0 && player < MAX_PLAYERS, "Formation->player is invalid?: %d", player);
	formations[player].remove_if([psFormation](const auto &f) { return f.get() == psFormation; });
}
