// Starting and shutting down a mission: a level start loads its map through the load sequence.
#include "src/mission/mission.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/netplay/netplayer.h"
#include "lib/sound/mixer.h"
#include "src/droid/order.h"
#include "src/main/frontendstate.h"
#include "src/map/visibility.h"
#include "src/mission/message.h"
#include "src/mission/missionlists.h"
#include "src/mission/missiontimer.h"
#include "src/mission/transporter.h"
#include "src/objects/droid.h"
#include "src/objects/droidlife.h"
#include "src/objects/objmem.h"
#include "src/save/gameload.h"
#include "src/stats/researchcontrol.h"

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
		apsLimboDroids[player].clear();
	}
	mission.apsFeatureLists.clear();
	mission.apsSensorList.clear();
	offWorldKeepLists = false;
	mission.time = -1;
	mission.ETA = -1;
	mission.startTime = 0;
	mission.cheatTime = 0;
	missionUpdateTimerColour();
	setDroidsToSafetyFlag(false);
}

bool missionShutDown()
{
	debug(LOG_SAVE, "called, mission is %s", missionIsOffworld() ? "off-world" : "main map");
	if (missionIsOffworld())
	{
		VX_NOT_BUILT_YET("missionShutDown: restoring the home base");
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

// A saved game brings its own objects; only the mission's type is taken over.
bool startMissionSave(LEVEL_TYPE missionType)
{
	mission.type = missionType;
	return true;
}
