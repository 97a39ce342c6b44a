// The home base aside: moving the home map and its objects into the mission record before an off-world map is
// loaded, bringing them back when the mission ends, and placing the units that come home.
#include "map/objectgrid.h"
#include "src/control/viewhooks.h"
#include "src/mission/mission.h"
#include "src/mission/mission_local.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/sound/audio.h"
#include "src/droid/move.h"
#include "src/droid/order.h"
#include "src/droid/projectile.h"
#include "src/map/gateway.h"
#include "src/map/mapgrid.h"
#include "src/map/visibility.h"
#include "src/objects/missionlists.h"
#include "src/objects/offworld.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/droidlife.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/objects/selection.h"
#include "src/stats/power.h"
#include "src/structure/construction.h"
#include "src/structure/deliverypoint.h"
#include "src/structure/structuredef.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
// Carries the home map and its objects through an off-world mission. Saving finishes work in
// progress, moves the map into the mission record and copies the object lists there; restoring
// frees the off-world objects and moves everything back. In between, survivors can be transferred
// to the record one by one by swapping the two worlds for a moment. After the return, units still
// without a map position are placed near their factory or headquarters. The globals and the
// mission record are shared by all these steps, so their order matters.
bool hasBuildOrderOn(const DROID *psDroid, const STRUCTURE *psStruct)
{
	const DroidOrderType order = psDroid->order.type;
	return (order == DORDER_BUILD || order == DORDER_HELPBUILD || order == DORDER_LINEBUILD ||
	        order == DORDER_BUILDMODULE) &&
	       psDroid->order.psObj == psStruct;
}

bool hasBuildOrder(const DROID *psDroid)
{
	const DroidOrderType order = psDroid->order.type;
	return order == DORDER_BUILD || order == DORDER_HELPBUILD || order == DORDER_LINEBUILD ||
	       order == DORDER_BUILDMODULE;
}

// Buildings the player's trucks are working on are finished at once; repairs and rearming are done.
void finishHomeWork(unsigned player)
{
	bool repairFacility = false, rearmPad = false;
	// Works on a copy, so the loop holds even if finishing a building changes the list.
	for (STRUCTURE *psStruct : copyOf(apsStructLists[player]))
	{
		const STRUCTURE_TYPE kind = psStruct->pStructureType ? psStruct->pStructureType->type : REF_GENERIC;
		if (psStruct->status == STATUS_BEING_BUILT)
		{
			const auto &units = apsDroidLists[player];
			if (std::any_of(units.begin(), units.end(),
			                [psStruct](const DROID *psDroid) { return hasBuildOrderOn(psDroid, psStruct); }))
			{
				// Adds exactly the points still needed, with no builder named, so the building
				// completes in one call.
				structureBuild(psStruct, nullptr, int(structureBuildPointsToCompletion(*psStruct)), 1);
			}
		}
		// Checked after the step above, so a repair facility or rearm pad completed just now
		// already counts.
		if (psStruct->status == STATUS_BUILT)
		{
			repairFacility |= kind == REF_REPAIR_FACILITY;
			rearmPad |= kind == REF_REARM_PAD;
		}
	}
	if (repairFacility || rearmPad)
	{
		for (DROID *psDroid : apsDroidLists[player])
		{
			// A repair facility restores every unit, a rearm pad only the VTOLs. The pad also
			// refills their ammunition below.
			if (repairFacility || (psDroid->isVtol() && rearmPad))
			{
				psDroid->body = psDroid->originalBody;
			}
			if (psDroid->isVtol() && rearmPad)
			{
				for (WEAPON &weapon : psDroid->asWeaps)
				{
					weapon.usedAmmo = 0;
				}
			}
		}
	}
	for (DROID *psDroid : apsDroidLists[player])
	{
		// This pass must follow the building pass: orders whose target has just been completed are
		// now pointless and are stopped. Orders with no target or with a target that is not a
		// structure are stopped as well.
		if (hasBuildOrder(psDroid))
		{
			const auto *psTarget = static_cast<const STRUCTURE *>(psDroid->order.psObj.get());
			if (psTarget == nullptr || psTarget->type != OBJ_STRUCTURE || psTarget->status == STATUS_BUILT)
			{
				orderDroid(psDroid, DORDER_STOP, ModeImmediate);
			}
		}
		psDroid->animationEvent = 0;
		psDroid->timeAnimationStarted = 0;
	}
}

// Rearm pads and repair facilities of every player let go of the units they serve.
void releaseServedUnits()
{
	for (auto &list : apsStructLists)
	{
		for (STRUCTURE *psStruct : list)
		{
			if (psStruct->pFunctionality == nullptr || psStruct->pStructureType == nullptr)
			{
				continue;
			}
			if (psStruct->pStructureType->type == REF_REARM_PAD)
			{
				psStruct->pFunctionality->rearmPad.psObj = nullptr;
			}
			else if (psStruct->pStructureType->type == REF_REPAIR_FACILITY)
			{
				auto &repair = psStruct->pFunctionality->repairFacility;
				if (repair.psObj != nullptr && repair.psObj->type == OBJ_DROID)
				{
					// The unit is told while the facility still points to it; once the pointer is
					// cleared it could no longer be found from here.
					droidRepairStopped(static_cast<DROID *>(repair.psObj.get()));
				}
				repair.psObj = nullptr;
				repair.state = 0;
			}
		}
	}
}

// The game's map goes into the record; the record's old tiles are freed.
void storeHomeMap()
{
	mission.psMapTiles = std::move(psMapTiles);
	// The size drops to 0 together with the tiles, so no code sees the old dimensions with an
	// empty tile array.
	mission.mapWidth = std::exchange(mapWidth, 0);
	mission.mapHeight = std::exchange(mapHeight, 0);
	for (int i = 0; i < BLOCK_MAP_COUNT; ++i)
	{
		mission.psBlockMap[i] = std::move(blockMaps[i]);
	}
	for (int i = 0; i < AUX_MAP_COUNT; ++i)
	{
		mission.psAuxMap[i] = std::move(auxMaps[i]);
	}
	// The scroll limits are copied, not cleared, so the game's own values stay in place until
	// something sets new ones.
	mission.scrollMinX = scrollMinX;
	mission.scrollMinY = scrollMinY;
	mission.scrollMaxX = scrollMaxX;
	mission.scrollMaxY = scrollMaxY;
	// A swap rather than a move: the game is left with whatever gateways the record held before.
	std::swap(gwGatewayList(), mission.psGateways);
}

// Copies pointers, not objects. Afterwards both lists name the same units or structures, and
// freeing one through either list leaves the other dangling.
template <typename List> void copyInto(List &to, const List &from)
{
	to.clear();
	for (auto *item : from)
	{
		to.push_back(item);
	}
}

// A free tile within 20 tiles of the start; the start itself when there is none.
bool freeTileNear(int32_t &x, int32_t &y)
{
	return pickATileFree(&x, &y, 20);
}

// The tile a returning unit starts its search from: its factory's assembly point, else the factory, else the
// first HQ of its owner. False when there is none.
bool homeStartTile(const DROID *psDroid, int32_t &x, int32_t &y)
{
	const STRUCTURE *psBase = psDroid->psBaseStruct;
	if (psBase != nullptr && psBase->isFactory())
	{
		const FLAG_POSITION *psPoint =
		    psBase->pFunctionality != nullptr ? psBase->pFunctionality->factory.psAssemblyPoint : nullptr;
		// A factory without an assembly point falls back to its own position.
		const Vector3i at = psPoint != nullptr ? psPoint->coords : psBase->pos;
		x = map_coord(at.x);
		y = map_coord(at.y);
		return true;
	}
	for (const STRUCTURE *psStruct : apsStructLists[psDroid->player])
	{
		if (psStruct->pStructureType != nullptr && psStruct->pStructureType->type == REF_HQ)
		{
			x = map_coord(psStruct->pos.x);
			y = map_coord(psStruct->pos.y);
			return true;
		}
	}
	return false;
}
} // namespace

// Replaces the current world by the recorded one. Clearing the game's lists first leaves the
// record empty after each swap, but it frees nothing: objects still listed must have been freed by
// the caller, as restoreMissionData does. The scroll limits are not handled here.
void moveHomeBaseBack()
{
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		apsDroidLists[player].clear();
		swap(apsDroidLists[player], mission.apsDroidLists[player]);
		apsStructLists[player].clear();
		swap(apsStructLists[player], mission.apsStructLists[player]);
		apsFlagPositions[player].clear();
		std::swap(apsFlagPositions[player], mission.apsFlagPosLists[player]);
		apsExtractorLists[player].clear();
		swap(apsExtractorLists[player], mission.apsExtractorLists[player]);
	}
	apsFeatures.clear();
	swap(apsFeatures, mission.apsFeatureLists);
	apsSensorObjects.clear();
	std::swap(apsSensorObjects, mission.apsSensorList);
	apsOilResources.clear();
	std::swap(apsOilResources, mission.apsOilList);
	psMapTiles = std::move(mission.psMapTiles);
	// Called right after the tile array is replaced, here as in swapMissionPointers.
	visTileArrayInstalled();
	// The record's size goes to 0, matching the tile array it has just given up.
	mapWidth = std::exchange(mission.mapWidth, 0);
	mapHeight = std::exchange(mission.mapHeight, 0);
	for (int i = 0; i < BLOCK_MAP_COUNT; ++i)
	{
		blockMaps[i] = std::move(mission.psBlockMap[i]);
	}
	for (int i = 0; i < AUX_MAP_COUNT; ++i)
	{
		auxMaps[i] = std::move(mission.psAuxMap[i]);
	}
	std::swap(gwGatewayList(), mission.psGateways);
}

// Exchanges the current world with the recorded one: tiles, sizes, block maps, gateways, scroll
// limits and object lists. Calling it twice restores the first state, so temporary uses must come
// in pairs. The home landing position is not exchanged.
void swapMissionPointers()
{
	debug(LOG_SAVE, "called");
	std::swap(psMapTiles, mission.psMapTiles);
	visTileArrayInstalled();
	std::swap(mapWidth, mission.mapWidth);
	std::swap(mapHeight, mission.mapHeight);
	for (int i = 0; i < BLOCK_MAP_COUNT; ++i)
	{
		std::swap(blockMaps[i], mission.psBlockMap[i]);
	}
	for (int i = 0; i < AUX_MAP_COUNT; ++i)
	{
		std::swap(auxMaps[i], mission.psAuxMap[i]);
	}
	std::swap(gwGatewayList(), mission.psGateways);
	std::swap(scrollMinX, mission.scrollMinX);
	std::swap(scrollMinY, mission.scrollMinY);
	std::swap(scrollMaxX, mission.scrollMaxX);
	std::swap(scrollMaxY, mission.scrollMaxY);
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		swap(apsDroidLists[player], mission.apsDroidLists[player]);
		swap(apsStructLists[player], mission.apsStructLists[player]);
		std::swap(apsFlagPositions[player], mission.apsFlagPosLists[player]);
		swap(apsExtractorLists[player], mission.apsExtractorLists[player]);
	}
	swap(apsFeatures, mission.apsFeatureLists);
	std::swap(apsSensorObjects, mission.apsSensorList);
	std::swap(apsOilResources, mission.apsOilList);
}

void saveMissionData()
{
	debug(LOG_SAVE, "called");
	ASSERT_OR_RETURN(, selectedPlayer < unsigned(MAX_PLAYERS), "selectedPlayer %u exceeds MAX_PLAYERS", selectedPlayer);
	audio_StopAllSamples();
	// Both steps work on the home map and its units, so they come before storeHomeMap takes the
	// tiles away and sets the size to 0.
	finishHomeWork(selectedPlayer);
	releaseServedUnits();
	storeHomeMap();
	mission.homeLZ_X = getLandingX(int(selectedPlayer));
	mission.homeLZ_Y = getLandingY(int(selectedPlayer));
	// The game's lists keep their contents until the load that follows empties them.
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		// The map was moved but the lists are copied, so until the next load the game and the
		// record name the same objects.
		copyInto(mission.apsStructLists[player], apsStructLists[player]);
		copyInto(mission.apsDroidLists[player], apsDroidLists[player]);
		mission.apsFlagPosLists[player] = apsFlagPositions[player];
		copyInto(mission.apsExtractorLists[player], apsExtractorLists[player]);
	}
	copyInto(mission.apsFeatureLists, apsFeatures);
	mission.apsSensorList = apsSensorObjects;
	mission.apsOilList = apsOilResources;
	CameraView camera{};
	view::getCameraState(camera);
	// The camera's x and z become the recorded x and y.
	mission.playerX = camera.p.x;
	mission.playerY = camera.p.z;
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		mission.power[player] = getPower(unsigned(player));
	}
	// Done after the lists are recorded; restoreMissionData resets the numbers again and rebuilds
	// them from the structures that came home.
	resetFactoryNumbers();
	view::clearAllEffects();
	view::resizeRadar();
	// A box, a drag or a delivery point held on the map being left would act on the other one.
	view::cancelMouseInteraction();
	view::cancelDeliveryReposition();
}

// Ends the off-world stay. The off-world objects have to be freed before moveHomeBaseBack, which
// merely clears the lists and would otherwise lose them.
void restoreMissionData()
{
	debug(LOG_SAVE, "called");
	audio_StopAllSamples();
	// Projectiles go before the units and structures they may refer to.
	projFreeAll();
	objmemFreeAllDroids();
	objmemFreeAllStructures();
	objmemFreeAllFeatures();
	freeAllFlagPositions();
	gwFreeAllGateways();
	if (game.type != CAMPAIGN)
	{
		ASSERT(false, "game type isn't campaign, but we are in a campaign game!");
		game.type = CAMPAIGN;
	}
	// moveHomeBaseBack leaves the scroll limits alone, so they are taken from the record here and
	// written to the game below, after which the record's copies are zeroed.
	const int32_t minX = mission.scrollMinX, minY = mission.scrollMinY, maxX = mission.scrollMaxX,
	              maxY = mission.scrollMaxY;
	moveHomeBaseBack();
	for (auto &list : apsDroidLists)
	{
		for (DROID *psDroid : list)
		{
			// A nonzero value marks an object as dead, so it is cleared for all units, structures
			// and features that come home.
			psDroid->died = 0;
		}
	}
	for (auto &list : apsStructLists)
	{
		for (STRUCTURE *psStruct : list)
		{
			psStruct->died = 0;
		}
	}
	for (FEATURE *psFeature : apsFeatures)
	{
		psFeature->died = 0;
	}
	scrollMinX = minX;
	scrollMinY = minY;
	scrollMaxX = maxX;
	scrollMaxY = maxY;
	mission.scrollMinX = mission.scrollMinY = mission.scrollMaxX = mission.scrollMaxY = 0;
	// After the exchange the record holds the game's former list, which is dropped here.
	mission.psGateways.clear();
	setCurrentStructQuantity(false);
	// The numbers are emptied before being rebuilt from the structures now back in the lists.
	resetFactoryNumbers();
	rebuildFactoryNumbers();
	offWorldKeepLists = false;
	view::resizeRadar();
	view::cancelMouseInteraction();
	view::cancelDeliveryReposition();
}

// Sends the selected player's units home while the off-world map is still current. Each unit
// changes lists first and is then placed with the home world swapped in. It needs a stored home
// map and landing position from saveMissionData.
void processMission()
{
	ASSERT_OR_RETURN(, selectedPlayer < unsigned(MAX_PLAYERS), "selectedPlayer %u exceeds MAX_PLAYERS", selectedPlayer);
	// A copy, because removeDroid takes units out of the list being walked.
	for (DROID *psDroid : copyOf(apsDroidLists[selectedPlayer]))
	{
		orderDroid(psDroid, DORDER_STOP, ModeImmediate);
		// Must happen before the swap, while the tiles the unit can see are still the current
		// ones.
		visRemoveVisibility(psDroid);
		removeDroid(psDroid, apsDroidLists);
		addDroid(psDroid, mission.apsDroidLists);
		// From here the home map is current, so the tile search, the object grid and the terrain
		// height refer to it. The unit, just added to the record's list, is now in the game's
		// list.
		swapMissionPointers();
		const int32_t startX = map_coord(int32_t(mission.homeLZ_X));
		const int32_t startY = map_coord(int32_t(mission.homeLZ_Y));
		int32_t x = startX, y = startY;
		// With no free tile nearby the unit is put on the landing tile itself, even if that is
		// occupied.
		if (!freeTileNear(x, y))
		{
			ASSERT(false, "processMission: Unable to find a free location");
			x = startX;
			y = startY;
		}
		ASSERT(tileOnMap(x, y), "the droid is not on the map");
		psDroid->pos.x = world_coord(x);
		psDroid->pos.y = world_coord(y);
		gridObjectMoved(psDroid);
		moveAlignDroidToTerrain(psDroid);
		// Swaps back before the next unit, which again has to be removed from the off-world world.
		swapMissionPointers();
		psDroid->selected = false;
		// The unit starts at home without a link to a base structure, so a later placement would
		// look for a headquarters instead.
		psDroid->psBaseStruct = nullptr;
	}
}

// Clears the selected player's units out of the record. Each is moved into the game's list first
// and then removed from there with removeDroidBase.
void processPreviousCampDroids()
{
	ASSERT_OR_RETURN(, selectedPlayer < unsigned(MAX_PLAYERS), "selectedPlayer %u exceeds MAX_PLAYERS", selectedPlayer);
	for (DROID *psDroid : copyOf(mission.apsDroidLists[selectedPlayer]))
	{
		removeDroid(psDroid, mission.apsDroidLists);
		addDroid(psDroid, apsDroidLists);
		removeDroidBase(psDroid);
	}
}

// Runs in two passes once the home map is back: the first settles orders and visibility for all
// players, the second finds places for the selected player's units that have none.
void missionResetDroids()
{
	debug(LOG_SAVE, "called");
	ASSERT_OR_RETURN(, selectedPlayer < unsigned(MAX_PLAYERS), "selectedPlayer %u exceeds MAX_PLAYERS", selectedPlayer);
	for (auto &list : apsDroidLists)
	{
		for (DROID *psDroid : copyOf(list))
		{
			const bool builder = psDroid->droidType == DROID_CONSTRUCT || psDroid->droidType == DROID_CYB_CONSTRUCT;
			// Builders with a target keep their order, but the action's start moves to the current
			// time, so the time spent away is not counted as work.
			if (builder && hasBuildOrder(psDroid) && psDroid->order.psObj != nullptr)
			{
				psDroid->actionStarted = gameTime;
			}
			else
			{
				orderDroid(psDroid, DORDER_STOP, ModeImmediate);
			}
			// Transporters are removed here and so never reach the placing pass.
			if (psDroid->isTransporter())
			{
				removeDroidBase(psDroid);
			}
			else if (psDroid->pos.x != OFF_MAP_POS || psDroid->pos.y != OFF_MAP_POS)
			{
				// Units at OFF_MAP_POS in both coordinates have no tile to see from; the second
				// pass updates them after placing.
				visTilesUpdate(psDroid);
			}
		}
	}
	// The list is copied afresh, since the first pass may have removed units.
	for (DROID *psDroid : copyOf(apsDroidLists[selectedPlayer]))
	{
		if (psDroid->pos.x != OFF_MAP_POS || psDroid->pos.y != OFF_MAP_POS)
		{
			continue;
		}
		int32_t x = 0, y = 0;
		// Without a factory or headquarters there is nowhere to begin the search, and the unit is
		// removed.
		if (!homeStartTile(psDroid, x, y))
		{
			ASSERT(false, "missionResetUnits: can't place unit - cancel to continue");
			removeDroidBase(psDroid);
			continue;
		}
		if (!freeTileNear(x, y))
		{
			ASSERT(false, "missionResetUnits: Unable to find a free location");
			ASSERT(false, "missionResetUnits: can't place unit - cancel to continue");
			removeDroidBase(psDroid);
			continue;
		}
		psDroid->pos.x = world_coord(x);
		psDroid->pos.y = world_coord(y);
		gridObjectMoved(psDroid);
		// The comparisons are strict, so a unit exactly one tile width from an edge is removed
		// too. The test uses the final position and therefore follows the tile search.
		const bool inside = psDroid->pos.x > TILE_UNITS && psDroid->pos.x < world_coord(mapWidth) - TILE_UNITS &&
		                    psDroid->pos.y > TILE_UNITS && psDroid->pos.y < world_coord(mapHeight) - TILE_UNITS;
		if (!inside)
		{
			debug(LOG_ERROR, "missionResetUnits: unit too close to edge of map - removing");
			removeDroidBase(psDroid);
			continue;
		}
		// People and cyborgs are not tilted to the ground; other units are.
		if (psDroid->droidType != DROID_PERSON && !psDroid->isCyborg())
		{
			moveAlignDroidToTerrain(psDroid);
		}
		psDroid->selected = false;
		// Comes last, when the position is settled.
		visTilesUpdate(psDroid);
	}
}
