// The campaign mission flow: a level start by its type, the end of a mission, the way on to the next level, the
// objects destroyed between levels and the mission clock.
#include "src/mission/mission.h"
#include "map/objectgrid.h"
#include "src/control/viewhooks.h"
#include "src/mission/mission_local.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/netplay/netplayer.h"
#include "lib/sound/audio.h"
#include "lib/widget/screen.h"
#include "src/data/levelload.h"
#include "src/droid/action.h"
#include "src/droid/order.h"
#include "src/droid/projectile.h"
#include "src/control/launchstate.h"
#include "src/control/gameloopstate.h"
#include "src/objects/gamesettings.h"
#include "src/objects/unitcounts.h"
#include "src/map/gateway.h"
#include "src/map/visibility.h"
#include "src/mission/limbo.h"
#include "src/mission/message.h"
#include "src/mission/scores.h"
#include "src/mission/transporter.h"
#include "src/mission/viewdata.h"
#include "src/objects/droid.h"
#include "src/objects/droidlife.h"
#include "src/objects/group.h"
#include "src/objects/missionlists.h"
#include "src/objects/multiplaystate.h"
#include "src/objects/objmem.h"
#include "src/objects/offworld.h"
#include "src/save/gameload.h"
#include "src/script/api/apiremoval.h"
#include "src/script/scriptevents.h"
#include "src/stats/power.h"
#include "src/stats/researchcontrol.h"
#include "src/structure/factory.h"
#include "src/structure/structuredamage.h"
#include "src/structure/structuredef.h"
#include "src/structure/transporter.h"
#include "src/data/init.h"
#include "src/data/levels.h"
#include "src/mission/campaigninfo.h"
#include "src/mission/challengestate.h"

#include <algorithm>
#include <vector>

LEVEL_TYPE nextMissionType = LDS_NONE;

namespace
{
bool isOffworldType(LEVEL_TYPE type)
{
	return type == LDS_MKEEP || type == LDS_MCLEAR || type == LDS_MKEEP_LIMBO;
}

// Every unit of the selected player stops, forgets its base and its watched tiles.
void clearCampaignUnits()
{
	if (selectedPlayer >= unsigned(MAX_PLAYERS))
	{
		return; // a watching seat (a replay's viewer) has no units
	}
	for (DROID *psDroid : apsDroidLists[selectedPlayer])
	{
		orderDroid(psDroid, DORDER_STOP, ModeImmediate);
		psDroid->psBaseStruct = nullptr;
		visRemoveVisibility(psDroid);
		CHECK_DROID(psDroid);
	}
}

void putOffMap(DROID *psDroid)
{
	psDroid->pos.x = OFF_MAP_POS;
	psDroid->pos.y = OFF_MAP_POS;
	gridObjectMoved(psDroid);
}

// With the droids-to-safety flag, only transporters and their cargo go on; the rest stays to be removed.
void saveTransportersToSafety(unsigned player)
{
	for (DROID *psTransporter : copyOf(apsDroidLists[player]))
	{
		if (!psTransporter->isTransporter())
		{
			continue;
		}
		if (psTransporter->psGroup == nullptr)
		{
			ASSERT(false, "Transporter does not have a group");
			continue;
		}
		moveDroidsToSafety(psTransporter);
		putOffMap(psTransporter);
	}
}

// The kept units board the first transporter of the list, in list order, while they fit.
void loadFirstTransporter(unsigned player)
{
	ObjectList<DROID> &kept = mission.apsDroidLists[player];
	const auto found =
	    std::find_if(kept.begin(), kept.end(), [](const DROID *psDroid) { return psDroid->isTransporter(); });
	if (found == kept.end())
	{
		return;
	}
	DROID *psTransporter = *found;
	for (DROID *psDroid : copyOf(kept))
	{
		if (psDroid == psTransporter)
		{
			continue;
		}
		if (!checkTransporterSpace(psTransporter, psDroid, false))
		{
			break;
		}
		removeDroid(psDroid, mission.apsDroidLists);
		psTransporter->psGroup->add(psDroid);
	}
}

// The selected player's units wait in the mission record, off the map, for the next campaign phase.
void saveCampaignData()
{
	ASSERT_OR_RETURN(, selectedPlayer < unsigned(MAX_PLAYERS), "selectedPlayer %u exceeds MAX_PLAYERS", selectedPlayer);
	const unsigned player = selectedPlayer;
	if (getDroidsToSafetyFlag())
	{
		saveTransportersToSafety(player);
	}
	else
	{
		mission.apsDroidLists[player].clear();
		for (DROID *psDroid : copyOf(apsDroidLists[player]))
		{
			removeDroid(psDroid, apsDroidLists);
			putOffMap(psDroid);
			addDroid(psDroid, mission.apsDroidLists);
		}
	}
	if (!getDroidsToSafetyFlag())
	{
		return;
	}
	ObjectList<DROID> &kept = mission.apsDroidLists[player];
	if (kept.size() >= 2)
	{
		const std::vector<DROID *> units = copyOf(kept);
		kept.clear();
		for (DROID *psDroid : units)
		{
			kept.push_front(psDroid);
		}
	}
	loadFirstTransporter(player);
}

// The home units wait in the mission record while an expansion level runs; their production and research hold.
void saveMissionLimboData()
{
	debug(LOG_SAVE, "called");
	ASSERT_OR_RETURN(, selectedPlayer < unsigned(MAX_PLAYERS), "selectedPlayer %u exceeds MAX_PLAYERS", selectedPlayer);
	audio_StopAllSamples();
	processPreviousCampDroids();
	for (DROID *psDroid : copyOf(apsDroidLists[selectedPlayer]))
	{
		removeDroid(psDroid, apsDroidLists);
		addDroid(psDroid, mission.apsDroidLists);
	}
	for (STRUCTURE *psStruct : apsStructLists[selectedPlayer])
	{
		if (psStruct->isFactory())
		{
			holdProduction(psStruct, ModeImmediate);
		}
		else if (psStruct->pStructureType != nullptr && psStruct->pStructureType->type == REF_RESEARCH)
		{
			holdResearch(psStruct, ModeImmediate);
		}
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
	clearProductionRuns(int(selectedPlayer));
	saveCampaignData();
	for (auto &list : apsDroidLists)
	{
		for (DROID *psDroid : copyOf(list))
		{
			removeDroidBase(psDroid);
		}
	}
	audio_StopAllSamples();
	objmemFreeAllStructures();
	objmemFreeAllFeatures();
	return loadGame(details, false, false);
}

// Loads the level of the mission type; false when the type is unknown or the load failed.
bool loadMissionLevel(LEVEL_TYPE missionType, const GameLoadDetails &details)
{
	switch (missionType)
	{
	case LDS_CAMSTART:
		debug(LOG_SAVE, "startMissionCampaignStart: called for %s", details.filePath.c_str());
		releaseAllMessages();
		clearCampaignUnits();
		return loadGame(details, false, true);
	case LDS_CAMCHANGE:
		return startCampaignChange(details);
	case LDS_EXPAND:
		return loadGame(details, true, false);
	case LDS_MKEEP:
	case LDS_MKEEP_LIMBO:
		debug(LOG_SAVE, "startMissionOffKeep: called for %s", details.filePath.c_str());
		saveMissionData();
		return loadGame(details, false, false);
	case LDS_MCLEAR:
		debug(LOG_SAVE, "startMissionOffClear: called for %s", details.filePath.c_str());
		saveMissionData();
		return loadGame(details, false, false);
	case LDS_EXPAND_LIMBO:
		saveMissionLimboData();
		return loadGame(details, true, false);
	default:
		debug(LOG_ERROR, "Unknown Mission Type");
		return false;
	}
}

// Every transporter of the selected player on the map and in the record; cargo goes to the given lists.
void emptyTransporters(bool offWorld)
{
	ASSERT_OR_RETURN(, selectedPlayer < unsigned(MAX_PLAYERS), "selectedPlayer %u >= MAX_PLAYERS", selectedPlayer);
	for (DROID *psTransporter : copyOf(apsDroidLists[selectedPlayer]))
	{
		if (!psTransporter->isTransporter())
		{
			continue;
		}
		if (psTransporter->order.type == DORDER_TRANSPORTIN)
		{
			moveTransporterCargo(psTransporter, offWorld ? apsDroidLists : mission.apsDroidLists, false);
			removeDroidBase(psTransporter);
		}
		else if (!offWorld && psTransporter->order.type == DORDER_TRANSPORTRETURN)
		{
			removeDroidBase(psTransporter);
		}
	}
	for (DROID *psTransporter : copyOf(mission.apsDroidLists[selectedPlayer]))
	{
		if (psTransporter->isTransporter())
		{
			moveTransporterCargo(psTransporter, mission.apsDroidLists, false);
		}
	}
}

// At the end of an off-world mission kept for limbo: the player's units wait in limbo, at most 999 of them.
void processMissionLimbo()
{
	ASSERT_OR_RETURN(, selectedPlayer < unsigned(MAX_PLAYERS), "selectedPlayer %u exceeds MAX_PLAYERS", selectedPlayer);
	constexpr unsigned MAX_LIMBO_UNITS = 999;
	unsigned moved = 0;
	for (DROID *psDroid : copyOf(apsDroidLists[selectedPlayer]))
	{
		if (psDroid->isTransporter() || moved >= MAX_LIMBO_UNITS)
		{
			removeDroidBase(psDroid);
			continue;
		}
		removeDroid(psDroid, apsDroidLists);
		putOffMap(psDroid);
		addDroid(psDroid, apsLimboDroids);
		psDroid->psBaseStruct = nullptr;
		orderDroid(psDroid, DORDER_STOP, ModeImmediate);
		++moved;
	}
}

void deleteMissionWidgets()
{
	view::intRemoveMissionTimer();
	view::intRemoveTransporterTimer();
	view::intDeleteTransporterLaunchButton();
}
} // namespace

namespace
{
bool playCountDown = true;
}

void setPlayCountDown(bool set)
{
	playCountDown = set;
}

bool getPlayCountDown()
{
	return playCountDown;
}

void initMission()
{
	debug(LOG_SAVE, "*** Init Mission ***");
	mission.type = LDS_NONE;
	// How the last game ended goes with it: a save that does not say how its own game stands would otherwise load
	// as that game's outcome, ending at its first frame and, networked, checking no peer's checksum.
	setPlayerHasWon(false);
	setPlayerHasLost(false);
	setPendingGameOverResult(0);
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
	view::missionUpdateTimerColour();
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

bool startMission(LEVEL_TYPE missionType, const GameLoadDetails &details)
{
	debug(LOG_SAVE, "type %d", int(missionType));
	setPlayerHasWon(false);
	setPlayerHasLost(false);
	setPendingGameOverResult(0);
	transporterMarkFirstLanding();
	if (mission.type != LDS_NONE)
	{
		debug(LOG_SAVE, "Already on a mission");
		return true;
	}
	view::clearAllEffects();
	if (missionType == LDS_BETWEEN)
	{
		releaseAllProximityDisplays();
		offWorldKeepLists = false;
		mission.type = LDS_BETWEEN;
	}
	else
	{
		loadGameInit(details);
		releaseAllProximityDisplays();
		if (!loadMissionLevel(missionType, details))
		{
			debug(LOG_ERROR, "Failed to start mission, missiontype = %d, game, %s", int(missionType),
			      details.filePath.c_str());
			return false;
		}
		offWorldKeepLists = missionType == LDS_MKEEP || missionType == LDS_MKEEP_LIMBO;
		if (isOffworldType(missionType))
		{
			view::missionClearStartSound();
		}
		mission.type = missionType;
		if (isOffworldType(missionType))
		{
			// The off-world map starts with the power each player had at home.
			for (int player = 0; player < MAX_PLAYERS; ++player)
			{
				addPower(player, mission.power[player]);
			}
		}
	}
	if (missionCanReEnforce())
	{
		// The timer is added once, and only where the interface is up.
		if (mission.time >= 0 || challengeActive())
		{
			view::intAddMissionTimer();
		}
		view::intAddTransporterTimer();
	}
	scoreInitMission();
	return true;
}

// A saved game brings its own objects; only the mission's type is taken over.
bool startMissionSave(LEVEL_TYPE missionType)
{
	mission.type = missionType;
	return true;
}

bool setMissionTypeValue(LEVEL_TYPE missionType)
{
	mission.type = missionType;
	return true;
}

void endMission()
{
	if (mission.type == LDS_BETWEEN)
	{
		releaseObjectives = false;
	}
	else
	{
		// Even with no mission running, what a mission said is taken back before anything else.
		removeCampaignMissionMessages();
		releaseObjectives = true;
		switch (mission.type)
		{
		case LDS_NONE:
			debug(LOG_SAVE, "Already returned from mission");
			return; // the timers stay as they are

		case LDS_CAMSTART:
		case LDS_CAMCHANGE:
			emptyTransporters(false);
			processPreviousCampDroids();
			break;
		case LDS_EXPAND:
			break;
		case LDS_MKEEP:
		case LDS_MCLEAR:
			emptyTransporters(true);
			processMission();
			restoreMissionData();
			missionResetDroids();
			break;
		case LDS_EXPAND_LIMBO:
			restoreMissionLimboData();
			break;
		case LDS_MKEEP_LIMBO:
			emptyTransporters(true);
			processMissionLimbo();
			restoreMissionData();
			missionResetDroids();
			break;
		default:
			// A type the flow has no way on from: said as fatal, and the level still ends with nothing moved.
			debug(LOG_FATAL, "Unknown Mission Type");
			break;
		}
	}
	deleteMissionWidgets();
	mission.cheatTime = 0;
	setPlayCountDown(true);
	mission.type = LDS_NONE;
	transporterReset();
}

bool missionPrepareNext(LEVEL_TYPE nextType)
{
	view::intResetInterface();
	endMission();
	if (!levUnloadMissionData())
	{
		return false;
	}
	if (isOffworldType(nextType))
	{
		launchMission();
		return true;
	}
	if (nextType == LDS_CAMSTART)
	{
		if (!view::addMissionResult(true, getCampaignNumber() != 2, true))
		{
			return false;
		}
		clearCampaignName();
	}
	else
	{
		if (!widgGetInputEnabled())
		{
			widgSetInputEnabled(true);
			view::intResetInterface();
		}
		if (!view::addMissionResult(true, true, true))
		{
			return false;
		}
	}
	loopMissionState = 2;
	return true;
}

void launchMission()
{
	if (mission.type != LDS_NONE)
	{
		debug(LOG_SAVE, "Start Mission has not been called");
		return;
	}
	loopMissionState = 3;
}

void missionDestroyObjects()
{
	debug(LOG_SAVE, "called");
	projFreeAll();
	// An off-world map is freed as its mission ends, and the home base comes back at once: the result screen that
	// follows shows the capture of the next frame, the last one that still draws the mission's own ground.
	if (!bMultiPlayer && isOffworldType(mission.type) && !isOffworldType(nextMissionType))
	{
		screenWantsDumpRequest();
	}
	for (unsigned player = 0; player < unsigned(MAX_PLAYERS); ++player)
	{
		if (player == selectedPlayer)
		{
			continue;
		}
		for (DROID *psDroid : copyOf(apsDroidLists[player]))
		{
			removeDroidBase(psDroid);
		}
		apsDroidLists[player].clear();
		for (DROID *psDroid : copyOf(mission.apsDroidLists[player]))
		{
			removeDroid(psDroid, mission.apsDroidLists);
			addDroid(psDroid, apsDroidLists);
			psDroid->died = 0;
			removeDroidBase(psDroid);
		}
		for (STRUCTURE *psStruct : copyOf(apsStructLists[player]))
		{
			removeStruct(psStruct, false);
		}
	}
	if (selectedPlayer < unsigned(MAX_PLAYERS))
	{
		const auto dead = [](const BASE_OBJECT *psObj) { return psObj != nullptr && psObj->died > OFF_CURRENT_LISTS; };
		for (DROID *psDroid : apsDroidLists[selectedPlayer])
		{
			if (dead(psDroid->psBaseStruct.get()))
			{
				psDroid->psBaseStruct = nullptr;
			}
			for (uint16_t slot = 0; slot < MAX_WEAPONS; ++slot)
			{
				if (!dead(psDroid->psActionTarget[slot].get()))
				{
					continue;
				}
				setDroidActionTarget(psDroid, nullptr, slot);
				const DROID_ACTION action = psDroid->action;
				if (slot == 0 && action != DACTION_TRANSPORTOUT && action != DACTION_TRANSPORTIN &&
				    action != DACTION_MOVEFIRE)
				{
					psDroid->action = DACTION_NONE;
				}
			}
			if (dead(psDroid->order.psObj.get()))
			{
				psDroid->order.psObj = nullptr;
			}
		}
		for (STRUCTURE *psStruct : apsStructLists[selectedPlayer])
		{
			for (unsigned slot = 0; slot < MAX_WEAPONS; ++slot)
			{
				if (dead(psStruct->psTarget[slot].get()))
				{
					psStruct->psTarget[slot] = nullptr;
					psStruct->asWeaps[slot].origin = 0;
				}
			}
		}
	}
	debug(LOG_INFO, "%zu destroyed objects", destroyedObjects.size());
	// Freed at once: the destroyed list frees only objects that died before the current game time.
	setGameTime(gameTime + 1);
	objmemProcessDestroyedList();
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
		moveHomeBaseBack();
	}
	view::kf_ResetExtractorJump();
	mission.type = LDS_NONE;
	return true;
}

void missionFreeOffWorldDroids()
{
	objmemFreeAllMissionDroids();
	objmemFreeAllLimboDroids();
}

void missionCheckTimeout()
{
	if (mission.cheatTime != 0 || mission.time < 0)
	{
		return;
	}
	if (int64_t(gameTime) - mission.startTime > mission.time)
	{
		executeFnAndProcessScriptQueuedRemovals([] { triggerEvent(TRIGGER_MISSION_TIMEOUT); });
	}
}

uint32_t missionStopClock(bool stop)
{
	if (stop)
	{
		mission.cheatTime = gameTime;
	}
	else if (mission.cheatTime != 0)
	{
		mission.startTime += int32_t(gameTime - mission.cheatTime);
		mission.cheatTime = 0;
	}
	return mission.cheatTime;
}
