// Control groups, selection and tile picking.
#include "objects/selection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "hci/hci.h"
#include "hci/unitselection.h"
#include "lib/framework/i18n.h"
#include "src/comms/console.h"
#include "src/scene/camera.h"
#include "src/scene/vexcam.h"
#include "src/debug/scriptdebugger.h"
#include "lib/framework/debug.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/pathfinding.h"
#include "objects/droid.h"
#include "objects/objexternal.h"
#include "objects/objgeometry.h"
#include "objects/objmem.h"
#include "src/droid/secondary.h"
#include "stats/statsqueries.h"
#include "structure/structuredef.h"

constexpr uint8_t NO_GROUP = UINT8_MAX;

static bool canBeSelected(const DROID *psDroid)
{
	return !psDroid->testFlag(OBJECT_FLAG_UNSELECTABLE) && !(psDroid->isTransporter() && !bMultiPlayer);
}

void droidSelect(DROID *psDroid, bool quiet)
{
	if (!canBeSelected(psDroid))
	{
		return;
	}
	psDroid->selected = true;
	if (!quiet)
	{
		jsDebugNotifySelected(psDroid);
	}
}

void droidDeselect(DROID *psDroid)
{
	psDroid->selected = false;
}

void collectGroupMates(DROID *psDroid)
{
	bool any = false;
	for (const DROID *psOther : apsDroidLists[psDroid->player])
	{
		if (psOther == psDroid || psOther->group != psDroid->group)
		{
			continue;
		}
		if (!psOther->selected)
		{
			return;
		}
		any = true;
	}
	if (any && canBeSelected(psDroid))
	{
		psDroid->selected = true;
	}
}

static STRUCTURE *firstSelectedFactory(unsigned player)
{
	for (STRUCTURE *psStruct : apsStructLists[player])
	{
		if (psStruct->selected && psStruct->isFactory())
		{
			return psStruct;
		}
	}
	return nullptr;
}

static void deselectLocalDeliveryPoints()
{
	for (FLAG_POSITION *psFlag : apsFlagPositions[selectedPlayer])
	{
		psFlag->selected = false;
	}
}

void assignObjectToGroup(unsigned playerNumber, unsigned groupNumber, bool clearGroup)
{
	ASSERT_OR_RETURN(, playerNumber < MAX_PLAYERS, "Invalid player: %u", playerNumber);
	if (groupNumber >= NO_GROUP)
	{
		return;
	}
	bool joined = false, removed = false;
	for (DROID *psDroid : apsDroidLists[playerNumber])
	{
		if (clearGroup && psDroid->group == groupNumber)
		{
			psDroid->group = NO_GROUP;
			removed = true;
		}
	}
	for (DROID *psDroid : apsDroidLists[playerNumber])
	{
		if (psDroid->selected)
		{
			psDroid->group = uint8_t(groupNumber);
			psDroid->repairGroup = NO_GROUP;
			joined = true;
		}
	}
	if (!joined)
	{
		if (removed)
		{
			intNotifyGroupsChanged();
		}
		if (STRUCTURE *psFactory = firstSelectedFactory(playerNumber))
		{
			psFactory->group = psFactory->group == groupNumber ? NO_GROUP : uint8_t(groupNumber);
		}
		return;
	}
	ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "Unsupported selectedPlayer: %u", selectedPlayer);
	deselectLocalDeliveryPoints();
	if (!vexCamIsActive())
	{
		const unsigned count = countSelectedDroids(selectedPlayer);
		char line[255];
		snprintf(line, sizeof(line), ngettext("%u unit assigned to Group %u", "%u units assigned to Group %u", count),
		         count, groupNumber);
		addConsoleMessage(line, 0, -3);
	}
	secondarySetAverageGroupState(selectedPlayer, groupNumber);
	intNotifyGroupsChanged(uint8_t(groupNumber));
}

void removeObjectFromGroup(unsigned playerNumber)
{
	ASSERT_OR_RETURN(, playerNumber < MAX_PLAYERS, "Invalid player: %u", playerNumber);
	if (STRUCTURE *psFactory = firstSelectedFactory(playerNumber))
	{
		psFactory->group = NO_GROUP;
		return;
	}
	bool removed = false;
	for (DROID *psDroid : apsDroidLists[playerNumber])
	{
		if (psDroid->selected)
		{
			psDroid->group = NO_GROUP;
			removed = true;
		}
	}
	if (!removed)
	{
		return;
	}
	if (!vexCamIsActive() && selectedPlayer < MAX_PLAYERS)
	{
		char line[255];
		snprintf(line, sizeof(line), _("%u units removed from their Group"), countSelectedDroids(selectedPlayer));
		addConsoleMessage(line, 0, -3);
	}
	intNotifyGroupsChanged();
}

// Selects the group's units and deselects the rest; the last member in list order, or null when the group is empty
// (after telling the groups bar that no group is chosen when a unit lost its selection).
static DROID *selectGroup(unsigned player, unsigned groupNumber)
{
	DROID *psLast = nullptr;
	bool deselected = false;
	for (DROID *psDroid : apsDroidLists[player])
	{
		if (psDroid->group == groupNumber)
		{
			droidSelect(psDroid);
			psLast = psDroid;
		}
		else if (psDroid->selected)
		{
			droidDeselect(psDroid);
			deselected = true;
		}
	}
	if (psLast == nullptr && deselected)
	{
		intNotifyGroupsChanged(NO_GROUP);
	}
	return psLast;
}


static void groupConsoleLine(const char *singular, const char *plural, unsigned groupNumber)
{
	const unsigned count = countSelectedDroids(selectedPlayer);
	char line[255];
	snprintf(line, sizeof(line), ngettext(singular, plural, count), groupNumber, count);
	addConsoleMessage(line, 0, -3);
}

bool activateGroup(unsigned player, unsigned groupNumber)
{
	ASSERT_OR_RETURN(false, player < MAX_PLAYERS, "Invalid player: %u", player);
	if (groupNumber >= NO_GROUP || selectGroup(player, groupNumber) == nullptr)
	{
		return false;
	}
	ASSERT_OR_RETURN(true, selectedPlayer < MAX_PLAYERS, "Unsupported selectedPlayer: %u", selectedPlayer);
	deselectLocalDeliveryPoints();
	groupConsoleLine(N_("Group %u selected - %u Unit"), N_("Group %u selected - %u Units"), groupNumber);
	intNotifyGroupsChanged(uint8_t(groupNumber));
	return true;
}

bool activateGroupAndMove(unsigned playerNumber, unsigned groupNumber)
{
	ASSERT_OR_RETURN(false, playerNumber < MAX_PLAYERS, "Invalid player: %u", playerNumber);
	if (groupNumber >= NO_GROUP)
	{
		return false;
	}
	DROID *psLast = selectGroup(playerNumber, groupNumber);
	if (psLast == nullptr)
	{
		return false;
	}
	if (selectedPlayer < MAX_PLAYERS)
	{
		deselectLocalDeliveryPoints();
	}
	else
	{
		ASSERT(false, "Unsupported selectedPlayer: %u", selectedPlayer);
	}
	// The tracking camera takes up the new selection; otherwise the view jumps to the group.
	if (vexCamIsActive())
	{
		vexCamToggle();
		vexCamUpdate();
		vexCamToggle();
		groupConsoleLine(N_("Aligning with Group %u - %u Unit"), N_("Aligning with Group %u - %u Units"),
		                 groupNumber);
	}
	else
	{
		centreViewOnTile(map_coord(psLast->pos.x), map_coord(psLast->pos.y));
		groupConsoleLine(N_("Centered on Group %u - %u Unit"), N_("Centered on Group %u - %u Units"), groupNumber);
	}
	return true;
}

unsigned activateNoGroup(unsigned playerNumber, int selectionType, int selectionClass, bool onScreen)
{
	ASSERT_OR_RETURN(0, playerNumber < MAX_PLAYERS, "Invalid player: %u", playerNumber);
	unsigned selected = selDroidSelection(selectedPlayer, selectionClass, selectionType, onScreen);
	for (DROID *psDroid : apsDroidLists[playerNumber])
	{
		if (psDroid->selected && psDroid->group != NO_GROUP)
		{
			droidDeselect(psDroid);
			selected = selected > 0 ? selected - 1 : 0;
		}
	}
	return selected;
}

bool pickATileGenThreat(int32_t *x, int32_t *y, int numIterations, int threatRange, int player, const PickTileTest &test)
{
	ASSERT_OR_RETURN(false, *x < mapWidth, "x coordinate is off-map for pickATileGen");
	ASSERT_OR_RETURN(false, *y < mapHeight, "y coordinate is off-map for pickATileGen");
	auto noThreat = [&](int32_t tx, int32_t ty) {
		return threatRange <= 0 || !threatInRange(unsigned(player), threatRange, tx * TILE_UNITS, ty * TILE_UNITS);
	};
	if (test(*x, *y) && noThreat(*x, *y))
	{
		return true;
	}
	Vector3i origin{*x * TILE_UNITS, *y * TILE_UNITS, 0};
	for (int i = 0; i < numIterations; ++i)
	{
		for (int32_t tx = *x - i; tx <= *x + i; ++tx)
		{
			for (int32_t ty = *y - i; ty <= *y + i; ++ty)
			{
				bool onBorder = tx == *x - i || tx == *x + i || ty == *y - i || ty == *y + i;
				if (!onBorder || !test(tx, ty))
				{
					continue;
				}
				if (!fpathCheck(origin, {tx * TILE_UNITS, ty * TILE_UNITS, 0}, PROPULSION_TYPE_WHEELED))
				{
					continue;
				}
				if (!noThreat(tx, ty))
				{
					continue;
				}
				*x = tx;
				*y = ty;
				return true;
			}
		}
	}
	return false;
}

bool pickATileNear(int32_t *x, int32_t *y, int numIterations, const PickTileTest &test)
{
	return pickATileGenThreat(x, y, numIterations, -1, -1, test);
}

bool pickATileFree(int32_t *x, int32_t *y, int numIterations)
{
	return pickATileGenThreat(x, y, numIterations, -1, -1, tileFitsDroid);
}

static int unitsOnTile(int32_t x, int32_t y)
{
	int count = 0;
	for (const auto &list : apsDroidLists)
	{
		for (const DROID *psDroid : list)
		{
			if (psDroid->pos.x / TILE_UNITS == x && psDroid->pos.y / TILE_UNITS == y)
			{
				++count;
			}
		}
	}
	return count;
}

static bool nearEdgeOrBlocked(int32_t x, int32_t y)
{
	return x < 3 || y < 3 || x > mapWidth - 3 || y > mapHeight - 3 ||
	       fpathIsTileBlocking(x, y, PROPULSION_TYPE_WHEELED);
}

bool zonedPAT(int32_t x, int32_t y)
{
	return !nearEdgeOrBlocked(x, y) && tileHasNoDroid(x, y);
}

bool tileFitsDroid(int32_t x, int32_t y)
{
	return !nearEdgeOrBlocked(x, y) && unitsOnTile(x, y) < 2;
}

bool tileHasNoDroid(int32_t x, int32_t y)
{
	return unitsOnTile(x, y) == 0;
}

bool threatInRange(unsigned player, int32_t range, int32_t rangeX, int32_t rangeY)
{
	auto inRange = [&](const BASE_OBJECT *psObj) {
		double dx = double(int64_t(psObj->pos.x) - rangeX) / TILE_UNITS;
		double dy = double(int64_t(psObj->pos.y) - rangeY) / TILE_UNITS;
		return int32_t(std::sqrt(dx * dx + dy * dy)) * TILE_UNITS < range;
	};
	for (unsigned other = 0; other < MAX_PLAYERS; ++other)
	{
		if (other == player || alliances[other][player] == ALLIANCE_FORMED)
		{
			continue;
		}
		for (const STRUCTURE *psStruct : apsStructLists[other])
		{
			if (psStruct->status != SS_BUILT || psStruct->pStructureType == nullptr ||
			    !(psStruct->visible[player] != 0 || psStruct->born == 2))
			{
				continue;
			}
			switch (psStruct->pStructureType->type)
			{
			case REF_FACTORY:
			case REF_DEFENSE:
			case REF_CYBORG_FACTORY:
			case REF_VTOL_FACTORY:
			case REF_REARM_PAD:
			case REF_FORTRESS:
				if (inRange(psStruct))
				{
					return true;
				}
				break;
			default: break;
			}
		}
		for (const DROID *psDroid : apsDroidLists[other])
		{
			if (psDroid->visible[player] != 0 && objCarriesWeapon(psDroid) &&
			    psDroid->getPropulsionStats()->propulsionType != PROPULSION_TYPE_LIFT && !psDroid->isTransporter() &&
			    inRange(psDroid))
			{
				return true;
			}
		}
	}
	return false;
}

int32_t droidMoveDistanceTo(const DROID *psDroid, const BASE_OBJECT *psObj)
{
	if (!fpathCheck(psDroid->pos, psObj->pos, psDroid->getPropulsionStats()->propulsionType))
	{
		return -1;
	}
	// Beyond 32 bits the distance only needs to read as far.
	return int32_t(std::min<uint64_t>(
	    objPlaneDistanceSquared(psObj->pos.x, psObj->pos.y, psDroid->pos.x, psDroid->pos.y), INT32_MAX));
}

void droidClearPath(DROID *psDroid)
{
	psDroid->sMove.asPath.clear();
	psDroid->sMove.pathIndex = 0;
}

void droidPlaceAt(DROID *psDroid, int32_t x, int32_t y)
{
	psDroid->pos.x = x;
	psDroid->pos.y = y;
	psDroid->pos.z = map_Height(x, y);
	droidClearPath(psDroid);
}
