// Orders the player gives with a click: what the click means for each selected unit, given in queued mode.
#include "hci/selectedorders.h"

#include "droid/ai.h"
#include "droid/combat.h"
#include "droid/order.h"
#include "droid/orderlist.h"
#include "droid/secondary.h"
#include "hci/interfacemode.h"
#include "hci/worldmouse.h"
#include "lib/framework/debug.h"
#include "lib/netplay/netplayer.h"
#include "lib/sound/audio.h"
#include "map/mapgrid.h"
#include "map/pathfinding.h"
#include "map/tilestructure.h"
#include "objects/droid.h"
#include "objects/droidwork.h"
#include "objects/experience.h"
#include "objects/feature.h"
#include "objects/objinfo.h"
#include "objects/objmem.h"
#include "objects/selection.h"
#include "scene/objectindicator.h"
#include "src/multiplay/droidinfo.h"
#include "src/multiplay/multiplay.h"
#include "stats/stats.h"
#include "structure/construction.h"
#include "structure/structuredef.h"
#include "structure/structurequeries.h"

#include <algorithm>

namespace
{
// Turns a click into an order for each selected unit in two stages. The orderChoose functions pick
// the order from the unit, the target and the modifier keys; the orderSelected functions walk the
// player's units, call them and hand the result on, either to the unit's order queue or as a
// direct order. Choosing is not a pure query: it may deselect the unit, flash an indicator, mark a
// sensor as assigned or clear a pending secondary state, so it should run once per click and unit.
// DORDER_NONE means the click has no meaning for that unit, which then keeps what it was doing.
bool isCampaign()
{
	return game.type == LEVEL_TYPE::CAMPAIGN;
}

// The alliance entry of the clicked object's owner towards the unit's player.
bool allied(const BASE_OBJECT *psObj, const DROID *psDroid)
{
	// Both owners must be real player slots before the table is indexed; an owner outside that
	// range counts as not allied.
	return psObj->player < MAX_PLAYER_SLOTS && psDroid->player < MAX_PLAYER_SLOTS &&
	       alliances[psObj->player][psDroid->player] == ALLIANCE_FORMED;
}

bool isConstructKind(DROID_TYPE type)
{
	return type == DROID_CONSTRUCT || type == DROID_CYB_CONSTRUCT;
}

// Weapon units and cyborgs whose first weapon fires directly can escort and guard.
bool isDirectFighter(const DROID *psDroid)
{
	const DROID_TYPE type = psDroid->droidType;
	// The first weapon slot alone decides, and its index is checked against the weapon table
	// before use.
	return (type == DROID_WEAPON || type == DROID_CYBORG || type == DROID_CYB_SUPER) && psDroid->numWeaps > 0 &&
	       psDroid->asWeaps[0].nStat < asWeaponStats.size() && proj_Direct(&asWeaponStats[psDroid->asWeaps[0].nStat]);
}

// One slot able to hit is enough. At most three slots are tried, and a unit without weapons gets
// false.
bool anySlotCanTarget(const DROID *psDroid, const BASE_OBJECT *psObj)
{
	for (int slot = 0; slot < int(std::min(psDroid->numWeaps, 3u)); ++slot)
	{
		if (weaponCanTarget(psDroid, psObj, slot))
		{
			return true;
		}
	}
	return false;
}

bool sensorCanObserve(const DROID *psDroid)
{
	const SENSOR_TYPE type = asSensorStats[psDroid->asBits[COMP_SENSOR]].type;
	return type == STANDARD_SENSOR || type == VTOL_INTERCEPT_SENSOR || type == SUPER_SENSOR;
}

// A slot whose human left the game.
bool abandonedSlot(unsigned player)
{
	// The slot is unoccupied but its difficulty still says human, which tells it apart from a slot
	// played by an AI.
	return bMultiPlayer && player < NetPlay.players.size() && !NetPlay.players[player].allocated &&
	       NetPlay.players[player].difficulty == AIDifficulty::HUMAN;
}

DroidOrderInfo chosen(DroidOrderType type, BASE_OBJECT *psObj, uint32_t index = 0)
{
	DroidOrderInfo info;
	info.type = type;
	// An empty order carries no target, so a caller cannot act on the object by mistake.
	info.psObj = type == DORDER_NONE ? nullptr : psObj;
	info.index = index;
	return info;
}

// Rule for structures clicked by any unit, and what a construction unit's click falls back to.
DroidOrderInfo chooseForStructure(DROID *psDroid, STRUCTURE *psStruct)
{
	const STRUCTURE_STATS *psStats = psStruct->pStructureType;
	const STRUCTURE_TYPE kind = psStats ? psStats->type : REF_GENERIC;
	// The tests run from most to least specific, and the first match wins; a finished repair
	// facility therefore takes precedence over sensor support and guarding.
	if (psStruct->status == STATUS_BUILT && kind == REF_REPAIR_FACILITY)
	{
		return chosen(DORDER_RTR_SPECIFIED, psStruct);
	}
	// Units with electronic weapons restore a structure whose resistance is below its full value;
	// at full value the click goes on to the tests below.
	if (electronicDroid(psDroid) && psStats != nullptr && psStruct->player < MAX_PLAYERS &&
	    psStruct->resistance < structStatsResistance(psStats, psStruct->player))
	{
		return chosen(DORDER_RESTORE, psStruct);
	}
	if (structSensorCanTarget(psStruct, psDroid))
	{
		// The assignment takes the unit out of the selection, so the player's next click no longer
		// moves it.
		markSensorAssigned();
		droidDeselect(psDroid);
		return chosen(DORDER_FIRESUPPORT, psStruct);
	}
	if (psDroid->isVtol())
	{
		// A VTOL goes to a rearm pad and ignores any other structure that reaches this point; it
		// does not guard.
		return chosen(kind == REF_REARM_PAD ? DORDER_REARM : DORDER_NONE, psStruct);
	}
	return chosen(isDirectFighter(psDroid) ? DORDER_GUARD : DORDER_NONE, psStruct);
}

DroidOrderInfo chooseForBuilder(DROID *psDroid, STRUCTURE *psStruct)
{
	// With Ctrl or Shift held, the search starts after the modules this unit has already queued
	// for the structure, so repeated clicks can line up successive modules. Otherwise -1 stands
	// for nothing pending.
	const int module = nextModuleToBuild(psStruct, isCtrlOrShiftDown() ? highestPendingModule(psDroid, psStruct) : -1);
	// In demolish mode the target must belong to the unit's player or to a slot whose human has
	// left; other allied structures get the normal rules.
	if (intDemolishModeActive() && (psStruct->player == psDroid->player || abandonedSlot(psStruct->player)))
	{
		// A structure still under construction is not demolished by this click but treated as for
		// any other unit.
		if (psStruct->status != STATUS_BUILT && structureBeingBuilt(psStruct))
		{
			return chooseForStructure(psDroid, psStruct);
		}
		return chosen(DORDER_DEMOLISH, psStruct);
	}
	if (psStruct->status == STATUS_BUILT)
	{
		// Repair comes before a new module, so a damaged structure needs a second click, once it
		// is whole, to receive one.
		if (psStruct->body < psStruct->structureBody())
		{
			return chosen(DORDER_REPAIR, psStruct);
		}
		if (module > 0)
		{
			return chosen(DORDER_BUILDMODULE, psStruct, uint32_t(module));
		}
		return chooseForStructure(psDroid, psStruct);
	}
	if (structureBeingDemolished(psStruct))
	{
		return chosen(DORDER_DEMOLISH, psStruct);
	}
	// An unfinished structure gets the module order when a module is due, and otherwise help with
	// its construction.
	return module > 0 ? chosen(DORDER_BUILDMODULE, psStruct, uint32_t(module)) : chosen(DORDER_HELPBUILD, psStruct);
}

DroidOrderInfo chooseForUnit(DROID *psDroid, DROID *psTarget)
{
	// Repair takes precedence over escorting, but an undamaged target falls through to the escort
	// test.
	if (isRepairKind(psDroid->droidType) && psTarget->body < psTarget->originalBody)
	{
		return chosen(DORDER_DROIDREPAIR, psTarget);
	}
	const DROID_TYPE kind = psTarget->droidType;
	// Commanders of the unit's own player are dealt with earlier, in orderChooseForObj, where
	// fighters join them instead of guarding them.
	const bool escorted =
	    kind == DROID_SENSOR || isConstructKind(kind) || (kind == DROID_COMMAND && psTarget->player != psDroid->player);
	if (escorted && isDirectFighter(psDroid))
	{
		flashObjectIndicator(psTarget);
		droidDeselect(psDroid);
		return chosen(DORDER_GUARD, psTarget);
	}
	return chosen(DORDER_NONE, psTarget);
}

// Orders that wait in the unit's queue when the click adds to it.
bool queuesWithAdd(DroidOrderType type)
{
	switch (type)
	{
	case DORDER_ATTACK:
	case DORDER_HELPBUILD:
	case DORDER_DEMOLISH:
	case DORDER_REPAIR:
	case DORDER_OBSERVE:
	case DORDER_FIRESUPPORT:
	case DORDER_BUILDMODULE:
	case DORDER_DROIDREPAIR:
		return true;
	default:
		return false;
	}
}
} // namespace

DroidOrderType orderChooseForLoc(DROID *psDroid, int32_t x, int32_t y, bool altOrder)
{
	ASSERT_OR_RETURN(DORDER_NONE, psDroid != nullptr, "Invalid unit pointer");
	if (psDroid->isTransporter() && isCampaign())
	{
		return DORDER_NONE;
	}
	const PROPULSION_STATS *psProp = psDroid->getPropulsionStats();
	// A VTOL or a unit without propulsion stats is tested as a wheeled one, so a tile that blocks
	// wheels refuses its move too.
	const PROPULSION_TYPE propulsion =
	    psDroid->isVtol() || psProp == nullptr ? PROPULSION_TYPE_WHEELED : psProp->propulsionType;
	DroidOrderType order;
	if (altOrder)
	{
		// Alternative orders skip the tile test, so they are given even where a plain move would
		// be refused.
		order = psDroid->isTransporter() ? DORDER_DISEMBARK : psDroid->isVtol() ? DORDER_PATROL : DORDER_SCOUT;
	}
	else
	{
		// World coordinates become tile coordinates by whole division: 5 * TILE_UNITS + 10 falls
		// in tile 5.
		order = fpathIsTileBlocking(x / TILE_UNITS, y / TILE_UNITS, propulsion) ? DORDER_NONE : DORDER_MOVE;
	}
	// Transporters in skirmish return here and never use up a pending patrol or circle state.
	if (psDroid->isTransporter() && game.type == LEVEL_TYPE::SKIRMISH)
	{
		return order;
	}
	// A pending patrol or circle state turns the next location order into that, once.
	if ((psDroid->secondaryOrderPending & SECSTATE_CIRCLE) == SECSTATE_CIRCLE)
	{
		// The pending state replaces the order chosen above, even DORDER_NONE for a blocked tile.
		// Circle is tested first and needs its complete mask, while one matching bit is enough for
		// patrol.
		secondarySetState(psDroid, SECORDER_CIRCLE, 0, ModeQueue);
		return DORDER_CIRCLE;
	}
	if ((psDroid->secondaryOrderPending & SECSTATE_PATROL) != 0)
	{
		secondarySetState(psDroid, SECORDER_PATROL, 0, ModeQueue);
		return DORDER_PATROL;
	}
	return order;
}

DroidOrderInfo orderChooseForObj(DROID *psDroid, BASE_OBJECT *psObj, bool altOrder)
{
	ASSERT_OR_RETURN(DroidOrderInfo(), psDroid != nullptr && psObj != nullptr, "Invalid unit or object pointer");
	const bool own = psObj->player == psDroid->player;
	DROID *psTargetUnit = psObj->type == OBJ_DROID ? static_cast<DROID *>(psObj) : nullptr;
	STRUCTURE *psTargetStruct = psObj->type == OBJ_STRUCTURE ? static_cast<STRUCTURE *>(psObj) : nullptr;
	const DROID_TYPE kind = psDroid->droidType;

	// Transporters leave the function here. Their one useful target is a finished allied repair
	// facility in multiplayer.
	if (psDroid->isTransporter())
	{
		const bool repairFacility = psTargetStruct != nullptr && psTargetStruct->status == STATUS_BUILT &&
		                            psTargetStruct->pStructureType != nullptr &&
		                            psTargetStruct->pStructureType->type == REF_REPAIR_FACILITY;
		return chosen(bMultiPlayer && repairFacility && allied(psObj, psDroid) ? DORDER_RTR_SPECIFIED : DORDER_NONE,
		              psObj);
	}
	// The modifier forces an action against the player's own units and structures. Kinds not named
	// below, such as builders, continue with the normal rules.
	if (altOrder && own && (psTargetUnit != nullptr || psTargetStruct != nullptr))
	{
		if (kind == DROID_WEAPON)
		{
			return chosen(DORDER_ATTACK, psObj);
		}
		if (kind == DROID_SENSOR)
		{
			return chosen(DORDER_OBSERVE, psObj);
		}
		if (isRepairKind(kind) && psTargetUnit != nullptr)
		{
			return chosen(DORDER_DROIDREPAIR, psObj);
		}
		if (isCyborg(kind) || kind == DROID_COMMAND)
		{
			return chosen(DORDER_ATTACK, psObj);
		}
	}
	// Must precede the alliance and unit rules, which would otherwise treat the player's
	// transporter as an ordinary unit.
	if (psTargetUnit != nullptr && own && psTargetUnit->isTransporter())
	{
		return chosen(DORDER_EMBARK, psObj);
	}
	if (psObj->type == OBJ_FEATURE)
	{
		const FEATURE_STATS *psFeatStats = static_cast<FEATURE *>(psObj)->psStats;
		// Artefacts and oil drums are collected before the attack test can claim them; other
		// features continue downwards.
		if (psFeatStats != nullptr && (psFeatStats->subType == FEAT_GEN_ARTE || psFeatStats->subType == FEAT_OIL_DRUM))
		{
			return chosen(psDroid->isVtol() ? DORDER_NONE : DORDER_RECOVER, psObj);
		}
	}
	if (psDroid->numWeaps > 0 && !own && !allied(psObj, psDroid))
	{
		// The decision is final for an armed unit: if no slot can hit the target it gets no order,
		// and the sensor and support rules are not tried.
		return chosen(anySlotCanTarget(psDroid, psObj) ? DORDER_ATTACK : DORDER_NONE, psObj);
	}
	if (kind == DROID_SENSOR && !own && !allied(psObj, psDroid))
	{
		return chosen(sensorCanObserve(psDroid) ? DORDER_OBSERVE : DORDER_NONE, psObj);
	}
	if (droidSensorDroidWeapon(psObj, psDroid))
	{
		markSensorAssigned();
		return chosen(DORDER_FIRESUPPORT, psObj);
	}
	// Builders and other commanders are excluded and go on to the rules below; the remaining kinds
	// join the commander and leave the selection.
	if (psTargetUnit != nullptr && own && psTargetUnit->droidType == DROID_COMMAND && !isConstructKind(kind) &&
	    kind != DROID_COMMAND)
	{
		droidDeselect(psDroid);
		return chosen(DORDER_COMMANDERSUPPORT, psObj);
	}
	// The rules below serve friendly targets. Objects of the unit's own player must pass this test
	// as well, so they depend on the player's alliance entry towards itself being formed.
	if (!allied(psObj, psDroid))
	{
		return chosen(DORDER_NONE, psObj);
	}
	if (psTargetUnit != nullptr)
	{
		return chooseForUnit(psDroid, psTargetUnit);
	}
	if (psTargetStruct != nullptr)
	{
		return isConstructKind(kind) ? chooseForBuilder(psDroid, psTargetStruct)
		                             : chooseForStructure(psDroid, psTargetStruct);
	}
	return chosen(DORDER_NONE, psObj);
}

// Finds the furthest module the unit is already due to build on this structure, from its current
// order and the pending part of its list; -1 when there is none.
int highestPendingModule(const DROID *psDroid, const STRUCTURE *psStruct)
{
	ASSERT_OR_RETURN(-1, psDroid != nullptr && psStruct != nullptr, "Invalid unit or structure pointer");
	int highest = -1;
	const STRUCTURE_STATS *psModule = getModuleStat(psStruct);
	auto consider = [&](const DroidOrderInfo &order)
	{
		if (order.type == DORDER_BUILD || order.type == DORDER_HELPBUILD)
		{
			// Clamping keeps an order position beyond the map edge from reading outside the tiles.
			const int tx = std::clamp(map_coord(order.pos.x), 0, std::max(mapWidth - 1, 0));
			const int ty = std::clamp(map_coord(order.pos.y), 0, std::max(mapHeight - 1, 0));
			if (getTileStructure(tx, ty) == psStruct &&
			    (order.psStats == psStruct->pStructureType || (psModule != nullptr && order.psStats == psModule)))
			{
				// A build order names no module number, so it counts as the next one after the
				// highest found so far; several such orders climb step by step.
				highest = std::max(highest, nextModuleToBuild(psStruct, highest));
			}
		}
		else if (order.type == DORDER_BUILDMODULE && order.psObj == psStruct)
		{
			// A module order carries its number in the index: with 1 found so far, an order for 2
			// raises the result to 2.
			highest = std::max(highest, int(order.index));
		}
	};
	consider(psDroid->order);
	// Entries before listPendingBegin are not pending and must not be counted.
	for (size_t i = psDroid->listPendingBegin; i < psDroid->asOrderList.size(); ++i)
	{
		consider(psDroid->asOrderList[i]);
	}
	return highest;
}

void orderSelectedLoc(uint32_t player, int32_t x, int32_t y, bool add)
{
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "Invalid player: %u", player);
	if (intLocationOrdersBlocked())
	{
		return;
	}
	orderResetMarker();
	const bool altOrder = isAltOrderDown();
	for (DROID *psDroid : apsDroidLists[player])
	{
		if (!psDroid->selected)
		{
			continue;
		}
		// A campaign super transporter takes no ground click, and it also drops out of the
		// selection.
		if (psDroid->droidType == DROID_SUPERTRANSPORTER && isCampaign())
		{
			droidDeselect(psDroid);
			continue;
		}
		const DroidOrderType order = orderChooseForLoc(psDroid, x, y, altOrder);
		if (order == DORDER_NONE)
		{
			continue;
		}
		// Patrol and circle are missing here, so they are given at once even when the click is
		// meant to add.
		if (add && (order == DORDER_MOVE || order == DORDER_DISEMBARK || order == DORDER_SCOUT))
		{
			DroidOrderInfo info;
			info.type = order;
			info.pos = {x, y};
			queueDroidOrderInfo(psDroid, &info, true);
		}
		else
		{
			orderDroidLoc(psDroid, order, x, y, ModeQueue);
		}
	}
}

void orderSelectedObj(uint32_t player, BASE_OBJECT *psObj)
{
	orderSelectedObjAdd(player, psObj, false);
}

void orderSelectedObjAdd(uint32_t player, BASE_OBJECT *psObj, bool add)
{
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "Invalid player: %u", player);
	ASSERT_OR_RETURN(, psObj != nullptr, "Invalid object pointer");
	orderResetMarker();
	const bool altOrder = isAltOrderDown();
	for (DROID *psDroid : apsDroidLists[player])
	{
		if (!psDroid->selected)
		{
			continue;
		}
		// A blueprint is a plan and not a real target, so the order carries its position and never
		// a pointer to it. Builders get its type and direction to build it; other units just move
		// there.
		if (isBlueprint(psObj))
		{
			const STRUCTURE *psPlan = static_cast<const STRUCTURE *>(psObj);
			DroidOrderInfo info;
			info.pos = {psPlan->pos.x, psPlan->pos.y};
			if (psDroid->isConstructionDroid())
			{
				info.type = DORDER_BUILD;
				info.direction = psPlan->rot.direction;
				info.psStats = psPlan->pStructureType;
			}
			else
			{
				info.type = DORDER_MOVE;
			}
			queueDroidOrderInfo(psDroid, &info, add);
			continue;
		}
		const DroidOrderInfo order = orderChooseForObj(psDroid, psObj, altOrder);
		if (order.type == DORDER_NONE)
		{
			continue;
		}
		ASSERT(!isBlueprint(order.psObj), "Target %s for queue is a blueprint", objDescription(order.psObj));
		// These types go through the queue function with the add flag passed on. The others, such
		// as embark or guard, are ordered directly, whatever add says.
		if (queuesWithAdd(order.type))
		{
			queueDroidOrderInfo(psDroid, &order, add);
		}
		else
		{
			orderDroidObj(psDroid, order.type, order.psObj, ModeQueue);
		}
	}
	// The first unit still selected decides alone whether the sound plays, which gives at most one
	// sound per click. Units deselected while their order was chosen are passed over.
	for (const DROID *psDroid : apsDroidLists[player])
	{
		if (psDroid->selected)
		{
			if (psDroid->isVtol() && psDroid->order.type == DORDER_ATTACK)
			{
				audio_EnqueueTrack(audio_GetTrackID("v-onway2.ogg"));
			}
			break;
		}
	}
}

void orderSelectedStatsLocDir(uint32_t player, DroidOrderType order, const BASE_STATS *psStats, int32_t x, int32_t y,
                              uint16_t direction, bool add)
{
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "Invalid player: %u", player);
	for (DROID *psDroid : apsDroidLists[player])
	{
		// Units that cannot build are skipped, so a mixed selection can be used to place a
		// structure.
		if (!psDroid->selected || !psDroid->isConstructionDroid())
		{
			continue;
		}
		if (!add)
		{
			orderDroidStatsLocDir(psDroid, order, psStats, x, y, direction, ModeQueue);
		}
		else if (order == DORDER_BUILD)
		{
			DroidOrderInfo info;
			info.type = DORDER_BUILD;
			info.pos = {x, y};
			info.direction = direction;
			info.psStats = psStats;
			queueDroidOrderInfo(psDroid, &info, true);
		}
	}
}

void orderSelectedStatsTwoLocDir(uint32_t player, DroidOrderType order, const BASE_STATS *psStats, int32_t x1,
                                 int32_t y1, int32_t x2, int32_t y2, uint16_t direction, bool add)
{
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "Invalid player: %u", player);
	for (DROID *psDroid : apsDroidLists[player])
	{
		// Being selected is the sole condition here; unlike the single-position variant, the unit
		// kind is not tested before the order is passed on.
		if (!psDroid->selected)
		{
			continue;
		}
		if (add)
		{
			orderDroidStatsTwoLocDirAdd(psDroid, order, psStats, x1, y1, x2, y2, direction);
		}
		else
		{
			orderDroidStatsTwoLocDir(psDroid, order, psStats, x1, y1, x2, y2, direction, ModeQueue);
		}
	}
}
