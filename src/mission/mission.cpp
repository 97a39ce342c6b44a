// Starting and shutting down a mission: a level start loads its map through the load sequence.
#include "src/mission/mission.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/netplay/netplayer.h"
#include "lib/sound/audio.h"
#include "src/droid/order.h"
#include "src/main/frontendstate.h"
#include "src/map/gateway.h"
#include "src/map/mapgrid.h"
#include "src/map/visibility.h"
#include "src/mission/message.h"
#include "src/mission/missionlists.h"
#include "src/mission/missiontimer.h"
#include "src/mission/offworld.h"
#include "src/mission/transporter.h"
#include "src/objects/droid.h"
#include "src/objects/droidlife.h"
#include "src/objects/objmem.h"
#include "src/save/gameload.h"
#include "src/stats/researchcontrol.h"

#include <utility>
#include <vector>

namespace
{
// Every unit of the selected player stops, forgets its base and its watched tiles.
void clearCampaignUnits()
{
	if (selectedPlayer >= unsigned(MAX_PLAYERS))
	{
		return;
	}
	for (DROID *psDroid : apsDroidLists[selectedPlayer])
	{
		orderDroid(psDroid, DORDER_STOP, ModeImmediate);
		psDroid->psBaseStruct = nullptr;
		visRemoveVisibility(psDroid);
	}
}
// The selected player's units wait in the mission record, off the map, for the next campaign phase.
void saveCampaignData()
{
	ASSERT_OR_RETURN(, selectedPlayer < unsigned(MAX_PLAYERS), "selectedPlayer %u exceeds MAX_PLAYERS", selectedPlayer);
	VX_NOT_BUILT_YET("saveCampaignData: units moved to safety by transporter");
	mission.apsDroidLists[selectedPlayer].clear();
	std::vector<DROID *> units(apsDroidLists[selectedPlayer].begin(), apsDroidLists[selectedPlayer].end());
	for (DROID *psDroid : units)
	{
		removeDroid(psDroid, apsDroidLists);
		psDroid->pos.x = INVALID_XY;
		psDroid->pos.y = INVALID_XY;
		addDroid(psDroid, mission.apsDroidLists);
	}
}

// The game's lists take the home base's objects from the mission record, whose lists end empty.
void restoreHomeBaseLists()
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
}

// The next campaign phase keeps the selected player's units and replaces everything else.
bool startCampaignChange(const GameLoadDetails &details)
{
	releaseAllMessages();
	if (selectedPlayer < unsigned(MAX_PLAYERS))
	{
		CancelAllResearch(selectedPlayer);
	}
	clearCampaignUnits();
	VX_NOT_BUILT_YET("clearProductionRuns");
	saveCampaignData();
	for (auto &list : apsDroidLists)
	{
		std::vector<DROID *> units(list.begin(), list.end());
		for (DROID *psDroid : units)
		{
			removeDroidBase(psDroid);
		}
	}
	audio_StopAllSamples();
	objmemFreeAllStructures();
	objmemFreeAllFeatures();
	return loadGame(details, false, false);
}
} // namespace

void initMission()
{
	debug(LOG_SAVE, "*** Init Mission ***");
	mission.type = LDS_NONE;
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		mission.apsStructLists[player].clear();
		mission.apsDroidLists[player].clear();
		mission.apsFlagPosLists[player].clear();
		mission.apsExtractorLists[player].clear();
		apsLimboDroids[player].clear();
	}
	mission.apsFeatureLists.clear();
	mission.apsSensorList.clear();
	mission.apsOilList.clear();
	offWorldKeepLists = false;
	mission.time = -1;
	missionUpdateTimerColour();
	mission.ETA = -1;
	mission.startTime = 0;
	// The record's tiles stay: only the load that follows replaces them.
	mission.psGateways.clear();
	mission.mapWidth = 0;
	mission.mapHeight = 0;
	for (auto &map : mission.psBlockMap)
	{
		map.reset();
	}
	for (auto &map : mission.psAuxMap)
	{
		map.reset();
	}
	resetLandingZones();
	setDroidsToSafetyFlag(false);
	setPlayCountDown(true);
	mission.cheatTime = 0;
}

bool missionShutDown()
{
	debug(LOG_SAVE, "called, mission is %s", missionIsOffworld() ? "off-world" : "main map");
	if (missionIsOffworld())
	{
		audio_StopAllSamples();
		objmemFreeAllDroids();
		objmemFreeAllStructures();
		objmemFreeAllFeatures();
		freeAllFlagPositions();
		releaseAllProximityDisplays();
		gwFreeAllGateways();
		restoreHomeBaseLists();
		psMapTiles = std::move(mission.psMapTiles);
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
	mission.type = LDS_NONE;
	return true;
}

bool startMission(LEVEL_TYPE missionType, const GameLoadDetails &details)
{
	debug(LOG_SAVE, "type %d", int(missionType));
	setPlayerHasWon(false);
	setPlayerHasLost(false);
	setPendingGameOverResult(0);
	if (mission.type != LDS_NONE)
	{
		debug(LOG_SAVE, "Already on a mission");
		return true;
	}
	bool loaded = true;
	if (missionType == LDS_BETWEEN)
	{
		releaseAllProximityDisplays();
		offWorldKeepLists = false;
	}
	else
	{
		loadGameInit(details);
		releaseAllProximityDisplays();
		switch (missionType)
		{
		case LDS_CAMSTART:
			debug(LOG_SAVE, "called for %s", details.filePath.c_str());
			releaseAllMessages();
			clearCampaignUnits();
			loaded = loadGame(details, false, true);
			break;
		case LDS_EXPAND:
			loaded = loadGame(details, true, false);
			break;
		case LDS_CAMCHANGE:
			loaded = startCampaignChange(details);
			break;
		case LDS_MKEEP:
		case LDS_MKEEP_LIMBO:
		case LDS_MCLEAR:
		case LDS_EXPAND_LIMBO:
			VX_NOT_BUILT_YET("startMission: campaign mission types");
			loaded = false;
			break;
		default:
			debug(LOG_ERROR, "Unknown Mission Type");
			loaded = false;
			break;
		}
		if (!loaded)
		{
			debug(LOG_ERROR, "Failed to start mission, missiontype = %d, game, %s", int(missionType),
			      details.filePath.c_str());
			return false;
		}
		offWorldKeepLists = missionType == LDS_MKEEP || missionType == LDS_MKEEP_LIMBO;
	}
	mission.type = missionType;
	if (missionCanReEnforce())
	{
		VX_NOT_BUILT_YET("intAddMissionTimer, intAddTransporterTimer");
	}
	VX_NOT_BUILT_YET("scoreInitMission");
	return true;
}

void swapMissionPointers()
{
	debug(LOG_SAVE, "called");
	std::swap(psMapTiles, mission.psMapTiles);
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

// A saved game brings its own objects; only the mission's type is taken over.
bool startMissionSave(LEVEL_TYPE missionType)
{
	mission.type = missionType;
	return true;
}
