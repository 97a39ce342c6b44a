// The load sequence: fills the running game from a save folder, a level's data folder or a map package, in a fixed
// order, inside one stop of game time.
#include "src/save/gameload.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/syncdebug.h"
#include "lib/sound/audio.h"
#include "lib/vxmap/map.h"
#include "src/control/viewhooks.h"
#include "src/droid/move.h"
#include "src/droid/projectile.h"
#include "src/control/launchstate.h"
#include "src/map/gateway.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/map/visibility.h"
#include "src/mission/message.h"
#include "src/mission/mission.h"
#include "src/mission/scores.h"
#include "src/mission/transporter.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/objects/gamerandom.h"
#include "src/objects/missionlists.h"
#include "src/objects/objmem.h"
#include "src/objects/offworld.h"
#include "src/save/droidfile.h"
#include "src/save/featurefile.h"
#include "src/save/gamedata.h"
#include "src/save/gamefile.h"
#include "src/save/guidetopicsfile.h"
#include "src/save/inflight.h"
#include "src/save/legacyobjects.h"
#include "src/save/loadstate.h"
#include "src/save/mapobjects.h"
#include "src/save/playerslots.h"
#include "src/save/researchfile.h"
#include "src/save/structfile.h"
#include "src/save/templatefile.h"
#include "src/script/scriptmanager.h"
#include "src/stats/power.h"
#include "src/stats/template.h"
#include "src/structure/construction.h"
#include "src/structure/deliverypoint.h"
#include "src/structure/structuredef.h"

#include <physfs.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t RESEARCH_BUTTON_ID = 5; // widget of the research reticule button

struct LoadCall
{
	const GameLoadDetails &details;
	bool keepObjects;
	bool freeMem;
	std::string folder;

	bool isUserSave() const { return details.loadType == GameLoadDetails::GameLoadType::UserSaveGame; }
	std::string path(const char *fileName) const { return folder + fileName; }
};

const char *boolText(bool value)
{
	return value ? "true" : "false";
}

void freeRunningMapTiles()
{
	gwFreeAllGateways();
	psMapTiles.reset();
	mapWidth = mapHeight = 0;
}

// Frees what the failed load placed, releases the map and resumes game time.
bool fullFailure(const LoadCall &call)
{
	const char *realDir = PHYSFS_getRealDir(call.details.filePath.c_str());
	debug(LOG_ERROR, "Game load failed for %s, FS:%s, params=%s,%s,%s", call.details.filePath.c_str(),
	      realDir ? realDir : "", boolText(call.keepObjects), boolText(call.freeMem), boolText(call.isUserSave()));
	objmemFreeAllDroids();
	objmemFreeAllStructures();
	objmemFreeAllFeatures();
	freeAllTemplates();
	freeRunningMapTiles();
	resumeGameTime();
	return false;
}

void emptyObjectLists()
{
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		apsDroidLists[player].clear();
		apsStructLists[player].clear();
		apsFlagPositions[player].clear();
		apsExtractorLists[player].clear();
	}
	clearProximityDisplayLists();
	apsFeatures.clear();
	apsOilResources.clear();
	apsSensorObjects.clear();
	resetFactoryNumbers();
}

void setMapScroll()
{
	if (savedScrollWidth == 0 && savedScrollHeight == 0)
	{
		scrollMinX = 0;
		scrollMaxX = mapWidth;
		scrollMinY = 0;
		scrollMaxY = mapHeight;
		return;
	}
	// Computed wide and kept to the map: a saved minimum far outside it must neither overflow nor stay.
	scrollMinX = int(std::clamp<int64_t>(savedScrollMinX, 0, mapWidth));
	scrollMinY = int(std::clamp<int64_t>(savedScrollMinY, 0, mapHeight));
	scrollMaxX = int(std::clamp<int64_t>(int64_t(savedScrollMinX) + savedScrollWidth, INT32_MIN, INT32_MAX));
	scrollMaxY = int(std::clamp<int64_t>(int64_t(savedScrollMinY) + savedScrollHeight, INT32_MIN, INT32_MAX));
	if (scrollMaxX > mapWidth)
	{
		scrollMaxX = mapWidth;
		debug(LOG_NEVER, "scrollMaxX was too big - It has been set to map width");
	}
	if (scrollMaxY > mapHeight)
	{
		scrollMaxY = mapHeight;
		debug(LOG_NEVER, "scrollMaxY was too big - It has been set to map height");
	}
	if (scrollMaxX <= scrollMinX)
	{
		// A broken save's, not a fault of the game's: said, and the whole map is taken.
		debug(LOG_ERROR, "scrollMinX was >= scrollMaxX - min has been set to 0, max has been set to mapWidth");
		scrollMinX = 0;
		scrollMaxX = mapWidth;
	}
	if (scrollMaxY <= scrollMinY)
	{
		debug(LOG_ERROR, "scrollMinY was >= scrollMaxY - min has been set to 0, max has been set to mapHeight");
		scrollMinY = 0;
		scrollMaxY = mapHeight;
	}
}

// Replaces the running map by the map's data; false is an early failure.
bool buildRunningMap(const LoadCall &call, const std::shared_ptr<VxMap::Map> &map)
{
	freeRunningMapTiles();
	if (!map)
	{
		debug(LOG_ERROR, "Failed to load map from path: %s", call.folder.c_str());
		return false;
	}
	auto data = map->mapData();
	if (!data)
	{
		debug(LOG_ERROR, "Failed to load map data from path: %s", call.folder.c_str());
		return false;
	}
	if (map->scriptGeneratedMapSeed().has_value())
	{
		syncLogLine(__func__, "mapSize = [%d, %d]", int(data->width), int(data->height));
		syncLogLine(__func__, "crc(maptiles) = 0x%08x", data->crcSumMapTiles(0));
		syncLogLine(__func__, "crc(structures) = 0x%08x", map->crcSumStructures(0));
		syncLogLine(__func__, "crc(droids) = 0x%08x", map->crcSumDroids(0));
		syncLogLine(__func__, "crc(features) = 0x%08x", map->crcSumFeatures(0));
	}
	if (!mapLoadFromVxMapData(*data))
	{
		debug(LOG_ERROR, "Failed to process map data from path: %s", call.folder.c_str());
		return false;
	}
	return true;
}
// The unit and structure files read successfully, by path, with the lists their objects went to; the reference
// fix-ups walk them in path order once every object exists.
struct SavedFiles
{
	std::map<std::string, PerPlayerDroidLists *> droids;
	std::map<std::string, PerPlayerStructureLists *> structures;
};

void emptyMissionLists()
{
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		apsLimboDroids[player].clear();
		mission.apsDroidLists[player].clear();
		mission.apsStructLists[player].clear();
		mission.apsFlagPosLists[player].clear();
		mission.apsExtractorLists[player].clear();
	}
	mission.apsFeatureLists.clear();
	mission.apsOilList.clear();
	mission.apsSensorList.clear();
}

bool readDroidFile(const LoadCall &call, const char *name, PerPlayerDroidLists &lists, SavedFiles &files)
{
	const std::string path = call.path(name);
	if (!loadSaveDroid(path.c_str(), lists))
	{
		return false;
	}
	files.droids[path] = &lists;
	return true;
}

void setSavedLandingZones()
{
	for (uint8_t i = 0; i < SAVE_LANDING_ZONES; ++i)
	{
		const SaveGameLandingZone &zone = savedGameData.landingZones[i];
		setPlayerNoGoArea(zone.x1, zone.y1, zone.x2, zone.y2, i);
	}
}

// Units taken to safety wait in the mission record in the order they are to board again.
void reverseSelectedMissionUnits()
{
	if (!debugAssert(selectedPlayer < MAX_PLAYERS, "selectedPlayer is out of bounds: %u", selectedPlayer))
	{
		return;
	}
	ObjectList<DROID> &list = mission.apsDroidLists[selectedPlayer];
	const std::vector<DROID *> units(list.rbegin(), list.rend());
	list.clear();
	for (DROID *psDroid : units)
	{
		list.push_back(psDroid);
	}
}

enum class HomeBaseLoad
{
	Loaded,
	EarlyFailure,
	FullFailure,
};

// The home base's older binary object file, read by one of the legacy readers.
bool readLegacyObjects(const std::string &legacy, bool (*read)(const uint8_t *, size_t))
{
	std::vector<uint8_t> bytes;
	if (!loadLegacyObjectFile(legacy.c_str(), bytes) || !read(bytes.data(), bytes.size()))
	{
		debug(LOG_ERROR, "Failed with: %s", legacy.c_str());
		return false;
	}
	return true;
}

// Features, else the legacy binary file; false when neither can be read.
bool readHomeFeatures(const LoadCall &call)
{
	if (loadSaveFeature2(call.path("mfeature.json").c_str()))
	{
		return true;
	}
	return readLegacyObjects(call.path("mfeat.bjo"), loadSaveFeature);
}

// Structures, else the legacy binary file; the structures' references are fixed up in the mission record's lists.
bool readHomeStructures(const LoadCall &call, SavedFiles &files)
{
	resetStructureCounts();
	const std::string path = call.path("mstruct.json");
	if (loadSaveStructure2(path.c_str()))
	{
		files.structures[path] = &mission.apsStructLists;
		return true;
	}
	return readLegacyObjects(call.path("mstruct.bjo"), loadSaveStructure);
}

// Keeps the tile heights and water surfaces and the features' heights of a loaded map while it lives, and puts them
// back when it ends.
class GroundAsSaved
{
public:
	GroundAsSaved()
	{
		const size_t tiles = psMapTiles ? size_t(std::max(mapWidth, 0)) * size_t(std::max(mapHeight, 0)) : 0;
		heights.reserve(tiles);
		for (size_t i = 0; i < tiles; ++i)
		{
			heights.push_back({psMapTiles[i].height, psMapTiles[i].waterLevel});
		}
		for (const FEATURE *psFeature : apsFeatures)
		{
			featureHeights[psFeature->id] = psFeature->pos.z;
		}
	}
	~GroundAsSaved()
	{
		const size_t tiles = psMapTiles ? size_t(std::max(mapWidth, 0)) * size_t(std::max(mapHeight, 0)) : 0;
		for (size_t i = 0; i < tiles && i < heights.size(); ++i)
		{
			psMapTiles[i].height = heights[i].first;
			psMapTiles[i].waterLevel = heights[i].second;
		}
		// Looked up again: a derrick placed on an oil resource removes it.
		for (FEATURE *psFeature : apsFeatures)
		{
			if (const auto saved = featureHeights.find(psFeature->id); saved != featureHeights.end())
			{
				psFeature->pos.z = saved->second;
			}
		}
	}
	GroundAsSaved(const GroundAsSaved &) = delete;
	GroundAsSaved &operator=(const GroundAsSaved &) = delete;

private:
	std::vector<std::pair<int32_t, int32_t>> heights;
	std::map<uint32_t, int32_t> featureHeights;
};

// A save made off-world also holds the home base: it is loaded as the map in play and then exchanged into the
// mission record, where it waits while the off-world map is built.
HomeBaseLoad loadHomeBase(const LoadCall &call, SavedFiles &files)
{
	const bool keepScroll = saveGameVersion >= 29;
	const int32_t scroll[4] = {mission.scrollMinX, mission.scrollMinY, mission.scrollMaxX, mission.scrollMaxY};
	const std::string mapPath = call.path("mission.map");
	if (!mapLoad(mapPath))
	{
		debug(LOG_ERROR, "Failed with: %s", mapPath.c_str());
		return HomeBaseLoad::EarlyFailure;
	}
	const std::string visPath = call.path("misvis.bjo");
	if (!readVisibilityData(visPath.c_str()))
	{
		debug(LOG_ERROR, "Failed with: %s", visPath.c_str());
		return HomeBaseLoad::FullFailure;
	}
	if (!readHomeFeatures(call))
	{
		return HomeBaseLoad::FullFailure;
	}
	{
		// As on the map in play (placeObjects): the home map's ground and features stay as saved.
		const GroundAsSaved ground;
		if (!readHomeStructures(call, files))
		{
			return HomeBaseLoad::FullFailure;
		}
	}
	const std::string droidPath = call.path("mdroid.json");
	if (loadSaveDroid(droidPath.c_str(), apsDroidLists))
	{
		files.droids[droidPath] = &mission.apsDroidLists;
	}
	// The units of a save are not aligned to the ground again: they come back at the height and tilt they had,
	// so that the loaded game plays on as the one that never stopped.
	swapMissionPointers();
	if (keepScroll)
	{
		mission.scrollMinX = int32_t(uint16_t(scroll[0]));
		mission.scrollMinY = int32_t(uint16_t(scroll[1]));
		mission.scrollMaxX = int32_t(uint16_t(scroll[2]));
		mission.scrollMaxY = int32_t(uint16_t(scroll[3]));
	}
	return HomeBaseLoad::Loaded;
}

// Designs, limits and research of a saved game, read before any object is placed.
bool loadSavedRules(const LoadCall &call, bool saveType)
{
	if (!gameIsScenario)
	{
		if (bMultiPlayer)
		{
			freeAllTemplates();
		}
		else
		{
			clearTemplates(0);
			localTemplates.clear();
		}
		const std::string path = call.path("templates.json");
		if (!loadSaveTemplate(path.c_str()))
		{
			debug(LOG_ERROR, "Failed with: %s", path.c_str());
			return false;
		}
	}
	if (call.isUserSave() && saveGameVersion >= 15)
	{
		const std::string path = call.path("limits.json");
		if (!loadSaveLimits(path.c_str()))
		{
			debug(LOG_ERROR, "failed to load %s", path.c_str());
			return false;
		}
	}
	if (saveType)
	{
		loadSaveResearch(call.path("resstate.json").c_str());
	}
	return true;
}

// Units, features and structures: from the save's files, or placed from the map.
bool placeObjects(const LoadCall &call, const std::shared_ptr<VxMap::Map> &map, SavedFiles &files,
                  MapIdTable &mapIdToObjectId, ModuleIdTables &moduleToBuildingId)
{
	if (!call.isUserSave() && !map)
	{
		ASSERT(false, "Expecting VxMap::Map instance");
		debug(LOG_ERROR, "Failed to load map droid init from map directory: %s", call.folder.c_str());
		return false;
	}
	if (!gameIsScenario)
	{
		if (!readDroidFile(call, "droid.json", apsDroidLists, files))
		{
			debug(LOG_ERROR, "failed to load %s", call.path("droid.json").c_str());
			return false;
		}
		// The units of a save are not aligned to the ground again: they come back at the height and tilt they had,
		// so that the loaded game plays on as the one that never stopped.
		if (!saveGameOnMission)
		{
			readDroidFile(call, "mdroid.json", mission.apsDroidLists, files);
		}
	}
	else if (call.isUserSave())
	{
		if (readDroidFile(call, "droid.json", apsDroidLists, files))
		{
			debug(LOG_SAVE, "Loaded new style droids");
		}
	}
	else if (!loadVxMapDroidInit(map, mapIdToObjectId))
	{
		debug(LOG_ERROR, "Failed to load map droid init from map directory: %s", call.folder.c_str());
		return false;
	}
	else
	{
		debug(LOG_SAVE, "Loaded new style droids");
	}
	if (saveGameVersion >= 23)
	{
		readDroidFile(call, "limbo.json", apsLimboDroids, files);
	}

	if (call.isUserSave())
	{
		const std::string path = call.path("feature.json");
		if (!loadSaveFeature2(path.c_str()))
		{
			debug(LOG_ERROR, "Failed with: %s", path.c_str());
			return false;
		}
	}
	else if (!loadVxMapFeature(map, mapIdToObjectId))
	{
		debug(LOG_ERROR, "Failed to load map feature init from map directory: %s", call.folder.c_str());
		return false;
	}

	resetStructureCounts();
	if (call.isUserSave())
	{
		// The saved map holds the ground as the buildings left it and the records their heights. Placing a building
		// levels its ground again, which moves corners shared with buildings placed before it (and the features
		// there): the ground and the features go back to what was saved once the buildings are placed.
		const GroundAsSaved ground;
		const std::string path = call.path("struct.json");
		if (!loadSaveStructure2(path.c_str()))
		{
			debug(LOG_ERROR, "Failed with: %s", path.c_str());
			return false;
		}
		files.structures[path] = &apsStructLists;
		return true;
	}
	if (game.type != CAMPAIGN)
	{
		freeAllFlagPositions();
	}
	if (!loadVxMapStructure(map, mapIdToObjectId, moduleToBuildingId))
	{
		debug(LOG_ERROR, "Failed to load map structure init from map directory: %s", call.folder.c_str());
		return false;
	}
	if (game.type != CAMPAIGN)
	{
		rebuildFactoryNumbers();
	}
	return true;
}

// The availability lists and visibility of a saved game, read once its objects exist.
bool loadSavedStateFiles(const LoadCall &call)
{
	for (const auto &[name, reader] :
	     {std::pair{"complist.json", &loadSaveCompList}, std::pair{"strtype.json", &loadSaveStructTypeList}})
	{
		const std::string path = call.path(name);
		if (!reader(path.c_str()))
		{
			debug(LOG_ERROR, "failed to load %s", path.c_str());
			return false;
		}
	}
	if (const std::string path = call.path("guidetopics.json"); !loadSaveGuideTopics(path.c_str()))
	{
		debug(LOG_ERROR, "failed to load %s", path.c_str());
	}
	if (saveGameVersion >= 11)
	{
		const std::string path = call.path("visstate.bjo");
		if (!readVisibilityData(path.c_str()))
		{
			debug(LOG_ERROR, "Failed with: %s", path.c_str());
			return false;
		}
	}
	if (saveGameVersion >= 16)
	{
		const std::string path = call.path("score.json");
		if (!readScoreData(path.c_str()))
		{
			debug(LOG_ERROR, "Failed with: %s", path.c_str());
			return false;
		}
		if (saveGameVersion >= 21)
		{
			loadSaveFireSupport(call.path("firesupport.json").c_str());
		}
	}
	return true;
}
} // namespace

bool loadGame(const GameLoadDetails &details, bool keepObjects, bool freeMem)
{
	LoadCall call{details, keepObjects, freeMem, details.getMapFolderPath()};

	forgetSavedRoutes();
	stopGameTime();
	if (isSaveGameType(savedGameType))
	{
		setGameTime(savedGameTime);
	}
	projFreeAll();
	if (freeMem)
	{
		audio_StopAllSamples();
		objmemFreeAllDroids();
		objmemFreeAllStructures();
		objmemFreeAllFeatures();
		releaseAllProximityDisplays();
	}
	if (!keepObjects)
	{
		emptyObjectLists();
	}
	if (call.isUserSave())
	{
		emptyMissionLists();
		reapplySaveGameData();
	}
	const bool saveType = isSaveGameType(savedGameType);
	const bool expandLevel = savedGameType == GTYPE_MAP_EXPAND && !call.isUserSave();
	restoreSavedPlayerNames();
	if (!saveType && !keepObjects)
	{
		powerResetPlayers();
	}
	powerCalculated = false;

	const uint32_t seed = gameRandNextUnlogged();
	const std::shared_ptr<VxMap::Map> map = details.getMap(seed);
	if (map)
	{
		if (auto scriptSeed = map->scriptGeneratedMapSeed())
		{
			debug(LOG_INFO, "Loaded script-generated map \"%s\" with random seed: %u", call.folder.c_str(),
			      *scriptSeed);
		}
		if (!expandLevel)
		{
			auto types = map->mapTerrainTypes();
			if (!types || !loadTerrainTypeMap(types.get()))
			{
				debug(LOG_ERROR, "Failed loading terrain types: %s/ttypes.ttp", call.folder.c_str());
				return fullFailure(call);
			}
		}
	}
	else if (!expandLevel)
	{
		debug(LOG_ERROR, "Failed to load map from path: %s", call.folder.c_str());
		return false;
	}
	if (bMultiPlayer && (game.alliance == ALLIANCES_TEAMS || game.alliance == ALLIANCES_UNSHARED))
	{
		createTeamAlliances();
		// Objects kept from before the load now see for their new allies.
		for (uint32_t player = 0; selectedPlayer < MAX_PLAYERS && player < MAX_PLAYERS; ++player)
		{
			if (player == selectedPlayer || alliances[player][selectedPlayer] != ALLIANCE_FORMED)
			{
				continue;
			}
			for (STRUCTURE *psStruct : apsStructLists[player])
			{
				visTilesUpdate(psStruct);
			}
			for (DROID *psDroid : apsDroidLists[player])
			{
				visTilesUpdate(psDroid);
			}
		}
	}

	if (!loadSavedRules(call, saveType))
	{
		return fullFailure(call);
	}
	SavedFiles files;
	if (call.isUserSave() && saveGameOnMission)
	{
		const HomeBaseLoad home = loadHomeBase(call, files);
		if (home == HomeBaseLoad::EarlyFailure)
		{
			return false;
		}
		if (home == HomeBaseLoad::FullFailure)
		{
			return fullFailure(call);
		}
	}

	if (savedGameType != GTYPE_MAP_EXPAND && !buildRunningMap(call, map))
	{
		return false;
	}
	if (saveGameVersion >= 13)
	{
		if (saveType)
		{
			if (const std::string path = call.path("fxstate.json"); !view::restoreEffectsFromJson(path.c_str()))
			{
				debug(LOG_ERROR, "Failed with: %s", path.c_str());
				return fullFailure(call);
			}
		}
		if (saveGameVersion >= 16)
		{
			setSavedLandingZones();
		}
	}
	setMapScroll();

	MapIdTable mapIdToObjectId;
	ModuleIdTables moduleToBuildingId;
	if (!placeObjects(call, map, files, mapIdToObjectId, moduleToBuildingId))
	{
		return fullFailure(call);
	}
	if (saveType && !loadSavedStateFiles(call))
	{
		return fullFailure(call);
	}
	setCurrentStructQuantity(!(call.isUserSave() && saveGameVersion >= 15));
	checkDeliveryPoints(saveGameVersion);
	powerCalculated = true;
	if (!keepObjects)
	{
		for (const auto &[path, lists] : files.droids)
		{
			loadSaveDroidPointers(path.c_str(), *lists);
		}
		for (const auto &[path, lists] : files.structures)
		{
			loadSaveStructurePointers(path.c_str(), *lists);
		}
	}
	// Research requests still on their way at the save settle their pending states when they arrive, as in the
	// game that was saved; a save without them (an older one) settles them here.
	if (call.isUserSave() && !messagesInFlightKept())
	{
		loadFixupResearchPendingStates();
	}

	loadLabels(call.path("labels.json").c_str(), mapIdToObjectId, moduleToBuildingId.data(), call.isUserSave());
	if (saveType)
	{
		ASSERT(gameTime == savedGameTime, "loadGame; game time modified during load");
		setGameTime(savedGameTime);
		if (saveGameVersion >= 17)
		{
			objIdCountersFromSave(savedObjId);
		}
		if (getDroidsToSafetyFlag())
		{
			reverseSelectedMissionUnits();
		}
	}
	view::stopReticuleButtonFlash(RESEARCH_BUTTON_ID);
	view::intUpdateResearchButtonFlash(0);
	view::missionUpdateTimerColour();
	resumeGameTime();
	if (savedGameType == GTYPE_SAVE_MIDMISSION)
	{
		if (missionIsLimboExpand() &&
		    debugAssert(selectedPlayer < MAX_PLAYERS, "selectedPlayer is out of bounds: %u", selectedPlayer) &&
		    mission.apsDroidLists[selectedPlayer].empty())
		{
			setMissionTypeValue(LDS_EXPAND);
		}
		setPendingGameOverResult(0);
	}
	view::intRemoveMissionTimers();
	view::intRebuildMissionTimers();
	if (!call.isUserSave())
	{
		restartSavedRoutes(); // a user save's wait for the danger maps of its main file
	}
	debug(LOG_NEVER, "Done loading");
	return true;
}
