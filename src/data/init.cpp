// The order in which modules start and stop, the checks between the steps and their messages.
// Steps of subsystems that are not built yet join their stage when those subsystems arrive.
#include "init.h"

#include <algorithm>
#include <cstdlib>

#include "lib/framework/debug.h"
#include "lib/framework/resource.h"
#include "lib/framework/strres.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/gputiming.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/ivis_opengl/pielighting.h"
#include "lib/ivis_opengl/tex.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "lib/netplay/replay.h"
#include "lib/online/urlrequest.h"
#include "lib/sdl/cursors.h"
#include "lib/sdl/dialogs.h"
#include "lib/sdl/frame.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sequence/sequence.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/sound/audio.h"
#include "lib/sound/cdaudio.h"
#include "lib/sound/track.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "src/control/gameloopstate.h"
#include "src/control/launchstate.h"
#include "src/control/viewhooks.h"
#include "src/data/datatypes.h"
#include "src/data/levels.h"
#include "src/data/maplist.h"
#include "src/data/miscimd.h"
#include "src/data/modding.h"
#include "src/data/searchpath.h"
#include "src/droid/cmddroid.h"
#include "src/droid/difficulty.h"
#include "src/droid/projectile.h"
#include "src/map/danger.h"
#include "src/map/formation.h"
#include "src/map/gateway.h"
#include "src/map/lighting.h"
#include "src/map/mapgrid.h"
#include "src/map/objectgrid.h"
#include "src/map/pathfinding.h"
#include "src/map/visibility.h"
#include "src/mission/challengestate.h"
#include "src/mission/message.h"
#include "src/mission/mission.h"
#include "src/mission/scores.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/datacheck.h"
#include "src/multiplay/debugmappings.h"
#include "src/multiplay/droidinfo.h"
#include "src/multiplay/faction.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/startview.h"
#include "src/multiplay/teamstrategy.h"
#include "src/objects/droidlife.h"
#include "src/objects/droidupdate.h"
#include "src/objects/feature.h"
#include "src/objects/gamesettings.h"
#include "src/objects/group.h"
#include "src/objects/multiplaystate.h"
#include "src/objects/objexternal.h"
#include "src/objects/objgeometry.h"
#include "src/objects/objmem.h"
#include "src/objects/offworld.h"
#include "src/save/loadstate.h"
#include "src/script/api/apiremoval.h"
#include "src/script/scriptevents.h"
#include "src/script/scriptmanager.h"
#include "src/script/startpositions.h"
#include "src/services/activity.h"
#include "src/services/crashhandling.h"
#include "src/services/updatemanager.h"
#include "src/stats/availability.h"
#include "src/stats/power.h"
#include "src/stats/research.h"
#include "src/stats/stats.h"
#include "src/stats/templaterules.h"
#include "src/stats/templatevalidation.h"
#include "src/stats/userdesigns.h"
#include "src/structure/construction.h"
#include "src/structure/structurequeries.h"
#include "src/structure/transporter.h"
#include "src/mission/campaigninfo.h"

#include <libintl.h>
#include <physfs.h>
#include <string>

void *frontEndImages = nullptr;

void resetLocalPlayerState()
{
	selectedPlayer = 0;
	realSelectedPlayer = 0;
	godMode = false;
	// A game that hid the radar or forbade design (a script, or god mode taken back without a headquarters)
	// must not carry that into the next game, whose rules may never switch them on again.
	view::showAndPermitRadar();
	allowDesign = true;
	includeRedundantDesigns = false;
	view::setConsoleDisplayEnabled(true);
	for (unsigned player = 0; player < NET_MAX_PLAYERS; ++player)
	{
		debugInputManager().setPlayerWantsDebugMappings(player, false);
	}
}

// Stage one's own set-up, shared with the front end.
bool initialiseGameState(bool forLevel)
{
	view::setTitleLoopFirstFrame();
	// Between games: the last game's production runs, factory numbers and unit limits must not reach the next one,
	// and a level's runs belong to the player selected by then (a joiner's seat is known only in the lobby).
	structureInitVars();
	if (!resetMessageLists() || !researchInitVars())
	{
		return false;
	}
	featureStatsShutdown();
	// The zoom comes from the setting here, before a saved game's data loads and puts its own zoom in place.
	view::radarInitVars();
	view::cancelPlacement();
	view::initPlacementModule();
	// A table a string resource still holds is kept: replacing it would lose its texts and the table.
	if ((!globalStringTable && !strresCreateGlobalTable()) || !objmemSetUp())
	{
		return false;
	}
	if (forLevel && (!droidInit() || !grpSetUp()))
	{
		return false;
	}
	if (forLevel)
	{
		resetAlliances();
	}
	powerInitPlayers();
	return true;
}

bool stageOneInitialise()
{
	debug(LOG_VX, "== stageOneInitialise ==");
	vxSceneEnd("Main menu loop");
	vxSceneBegin("Main game loop");
	if (!initialiseGameState(true))
	{
		return false;
	}
	if (!formationClearAll() || !visInitLevelStep() || !projInitialise() || !gridInitialise())
	{
		return false;
	}
	initMission();
	transporterReset();
	scriptResetPositions();
	// The clock starts running again here, so the pause that stopped it goes too: a game left while paused would
	// otherwise start the next one with its clock running and the world held (no effects, no flashing buttons).
	resetGameTimeState();
	setGamePaused(false);
	view::startScreenFadeIn();
	view::cancelMouseInteraction();
	view::cancelDeliveryReposition();
	view::resetScrollState();
	resetTeamStrategyPlans(); // every game starts with empty plans
	return true;
}

bool stageOneShutDown()
{
	debug(LOG_VX, "== stageOneShutDown ==");
	view::changeWeather(WT_NONE);
	vxPerfSamplingClose();
	if (!audio_Disabled())
	{
		sound_CheckAllUnloaded();
	}
	view::shutdownGameGuide();
	projShutdown();
	missionFreeOffWorldDroids();
	if (!objmemTearDown())
	{
		return false;
	}
	grpTearDown();
	formationShutDown();
	researchReleaseAll();
	gwFreeAllGateways();
	view::shutdownTerrain();
	if (!mapReleaseAll())
	{
		return false;
	}
	gridShutDown();
	view::shutdownTileLevels();
	debug(LOG_TEXTURE, "== stageOneShutDown ==");
	releaseMiscImds();
	modelShutdown();
	pie_TexShutDown();
	const bool campaignGame = game.type == CAMPAIGN;
	const bool hadCampaignMods = (hasOverrideMods() || hasCampaignMods()) && campaignGame;
	clearOverrideMods();
	clearCampaignMods();
	clearCampaignTweakOptions();
	rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true);
	if (hadCampaignMods)
	{
		rebuildMapListAfterModsChanged();
	}
	clearSpecialInMemoryMap();
	pie_TexInit();
	resetLocalPlayerState();
	resetFactions();
	vxSceneEnd("Main game loop");
	vxSceneBegin("Main menu loop");
	return true;
}

bool stageTwoInitialise()
{
	debug(LOG_VX, "== stageTwoInitialise ==");
	applyDifficultyForGame();
	view::resetInputContexts();
	if (!multiLoadMiscImds())
	{
		debug(LOG_FATAL, "Can't find all the explosions graphics?");
		abort();
	}
	cmdDroidResetDesignators();
	if (!view::intInitialise() || !initMessage() || !gwClearGateways())
	{
		return false;
	}
	view::resetKeyMappings();
	if (NETisReplayPlayback())
	{
		view::activateDebugKeyContext();
	}
	vxSetCursor(CURSOR_DEFAULT);
	view::setFormAudioIds(1, 0);
	debug(LOG_MAIN, "Init game queues, I am %d.", static_cast<int>(selectedPlayer));
	flushQueuedDroidInfo();
	if (!NETisReplayPlayback())
	{
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
		{
			NETcreateQueue(NETgameQueue(slot));
			if (!myResponsibility(slot) || !NetPlay.bComms)
			{
				NETsetQueueLocalOnly(NETgameQueue(slot));
			}
		}
	}
	if (!initialiseScriptEngine())
	{
		return false;
	}
	if (!fpathInitialise())
	{
		return false;
	}
	debug(LOG_MAIN, "stageTwoInitialise: done");
	return true;
}

bool stageTwoShutDown()
{
	debug(LOG_VX, "== stageTwoShutDown ==");
	view::releaseSceneGpuObjects();
	fpathStopThreads();
	cdAudio_Stop();
	objmemFreeAllStructures();
	objmemFreeAllDroids();
	objmemFreeAllFeatures();
	freeAllFlagPositions();
	if (!messageShutdown() || !mechanicsShutdown())
	{
		return false;
	}
	view::interfaceShutDown();
	cmdDroidShutdown();
	gwFreeAllGateways();
	if (!mapReleaseAll())
	{
		return false;
	}
	clearCampaignName();
	return true;
}

bool stageThreeInitialise()
{
	// The game file read last tells whether the game resumes a save (its interface, camera and challenge state); the
	// level's own type tells whether its scripts start afresh or get the game-loaded event.
	const bool fromSave = getSaveGameType() == GTYPE_SAVE_START || getSaveGameType() == GTYPE_SAVE_MIDMISSION;
	const bool savedGameLevel =
	    currentLevelGameType() == GTYPE_SAVE_START || currentLevelGameType() == GTYPE_SAVE_MIDMISSION;
	debug(LOG_VX, "== stageThreeInitialise ==");
	loopMissionState = 0;
	modelUpdateTilesetIdx(size_t(std::clamp(mapTileset, 0, 2)));
	// Every model's textures load now, so that the loading-error report below counts the ones that fail.
	if (!isHeadlessGameMode())
	{
		enumerateLoadedModels(
		    [](const std::string &, iIMDBaseShape &model)
		    {
			    for (const iIMDShape *level = model.displayModel(); level != nullptr; level = level->next.get())
			    {
				    level->getTextures();
			    }
		    });
	}
	resDoLoadCallback();
	if (!view::InitRadar())
	{
		return false;
	}
	resetGameTimeModifier();
	// Without a renderer (tools, tests of the rules) there is no world view to prepare.
	if (gfx_api::context::isInitialized() && !view::initSceneView())
	{
		return false;
	}
	view::resetStructureEffectTimes();
	initLighting(0, 0, uint32_t(mapWidth), uint32_t(mapHeight));
	pie_InitLighting();
	pie_CurrentLightMap().reset(size_t(std::max(mapWidth, 0)), size_t(std::max(mapHeight, 0)));
	// Part of preparing the world view, but headless games print to the console too.
	view::initConsoleMessages();
	// A saved game's scripts get no game-init event to show the interface with: the reticule and the in-game
	// options button are put up here, and the scripts give the buttons their pictures when told of the load.
	if (fromSave && view::interfaceScreenUp())
	{
		view::intRemoveReticule();
		view::intAddReticule();
	}
	if (bMultiPlayer)
	{
		gameInit();
		initTemplates();
	}
	view::resetTileLevels();
	prepareScripts(savedGameLevel);
	if (!fpathInitialise())
	{
		return false;
	}
	mapInit();
	gridReset();
	if (view::missionResultScreenUp())
	{
		view::intCloseMissionResult();
	}
	// Only a level's own script turns tutorial mode on; the last game's must not reach this one.
	bInTutorial = false;
	view::hideWeaponRanges();
	if (fromSave && ActivityManager::instance().getCurrentGameMode() == ActivitySink::GameMode::CHALLENGE)
	{
		setChallengeActive(true);
	}
	if (view::interfaceScreenUp())
	{
		view::intAddRadarWidget();
	}
	view::resizeRadar();
	setAllSubPauses(false);
	countUpdate(false);
	if (savedGameLevel)
	{
		executeFnAndProcessScriptQueuedRemovals([] { triggerEvent(TRIGGER_GAME_LOADED); });
	}
	else
	{
		resetLandingZones();
		if (debugInputManager().debugMappingsAllowed())
		{
			bCheated = true;
			triggerEventCheatMode(true);
			view::activateDebugKeyContext();
		}
		executeFnAndProcessScriptQueuedRemovals([] { triggerEvent(TRIGGER_GAME_INIT); });
		// A base that starts with its headquarters lets the factories offer combat designs from the start.
		playerBuiltHQ = structureExists(selectedPlayer, REF_HQ, true, false);
	}
	cdAudio_PlayTrack(SongContext::InGame);
	view::intNotifyGroupsChanged();
	displayLoadingErrors();
	if (bMultiPlayer)
	{
		centreViewOnPlayerStart(selectedPlayer, false, fromSave);
		// Every rule file and script of the game is loaded by now, so the hash is whole; it reaches the host
		// before this player reports it has loaded.
		sendDataCheck();
		sendPlayerResponding();
		if (NetPlay.bComms && !NETisReplayPlayback())
			waitForAllPlayersToLoad();
	}
	countUpdate(false);
	return true;
}

bool stageThreeShutDown()
{
	debug(LOG_VX, "== stageThreeShutDown ==");
	// A removal a script queued in the level's last frame names an object of this level: it goes with the level.
	vxapi::scriptQueuedObjectRemovals().clear();
	resetHostLaunch();
	visRemoveAllSpotters();
	if (!shutdownScripts())
	{
		return false;
	}
	view::specLayerRemove();
	view::challengeGameShutdown();
	view::clearInGameMenuFlags();
	bInTutorial = false;
	// The tutorial menu switches the groups bar off for the tutorial; the games after it show it as the player's
	// setting says.
	view::setGroupsMenuEnabled(vex_getGroupMenu());
	templateShutDown();
	widgReset();
	if (!view::shutdownRadar())
	{
		debug(LOG_FATAL, "Failed to shutdown radar");
	}
	view::shutdownSceneView();
	view::clearAllEffects();
	audio_StopAllSamples();
	if (bMultiPlayer)
	{
		multiGameShutdown();
	}
	if (!missionShutDown())
	{
		return false;
	}
	setPendingGameOverResult(0);
	return true;
}

bool campaignReset()
{
	debug(LOG_MAIN, "campaignReset");
	gwFreeAllGateways();
	mapReleaseAll();
	view::shutdownTerrain();
	view::shutdownRadar();
	view::InitRadar();
	return true;
}

bool saveGameReset()
{
	debug(LOG_MAIN, "saveGameReset");
	cdAudio_Stop();
	objmemFreeAllStructures();
	objmemFreeAllDroids();
	objmemFreeAllFeatures();
	// Orders filed in the last frame before the load name units of the game it replaces: sent in the loaded game,
	// they would reach whichever of its units takes the same id.
	dropQueuedDroidInfo();
	freeAllFlagPositions();
	initMission();
	transporterReset();
	gwFreeAllGateways();
	view::intResetInterface(true, false);
	const bool released = mapReleaseAll();
	if (released)
	{
		releaseAllMessages();
	}
	return released;
}

void displayLoadingErrors()
{
	std::vector<std::string> errors;
	auto note = [&errors](size_t count, const char *logText, const char *listText)
	{
		if (count == 0)
		{
			return;
		}
		debug(LOG_INFO, logText, count);
		char line[256];
		snprintf(line, sizeof(line), listText, count);
		errors.emplace_back(line);
	};
	note(modelLoadFailureCount(), "Failure to load %zu game model(s) - please remove any outdated or broken mods",
	     gettext("Failure to load %zu game model(s)"));
	note(modelTextureLoadFailureCount(),
	     "Failed to load textures for %zu models - please remove any outdated or broken mods",
	     gettext("Failure to load textures for %zu model(s)"));
	const uint64_t missingModels = statsMissingModelCount();
	if (missingModels != 0)
	{
		debug(LOG_INFO, "Failed to load model for %zu stats entries - please remove any outdated or broken mods",
		      static_cast<size_t>(missingModels));
		char line[256];
		snprintf(line, sizeof(line), gettext("Failure to load model for %zu stat(s)"),
		         static_cast<size_t>(missingModels));
		errors.emplace_back(line);
	}
	if (errors.empty())
	{
		return;
	}
	std::string text = gettext("Vexmoor encountered error(s) loading game data:");
	for (const auto &error : errors)
	{
		text += "\n- " + error;
	}
	text += "\n\n";
	if (getLoadedMods().empty())
	{
		text += gettext("Base game files may be corrupt or outdated - please try reinstalling the game.");
	}
	else
	{
		text +=
		    gettext("Please try removing any new mods - they may have issues or be incompatible with this version.");
		text += "\n\n";
		text += gettext("Loaded mod(s):");
		text += "\n- " + getLoadedModListString();
	}
	vxDisplayDialog(VX_DIALOG_ERROR, gettext("Error Loading Game Data"), text.c_str());
}
