// The load sequence: fills the running game from a save folder, a level's data folder or a map package, in a fixed
// order, inside one stop of game time.
#include "src/save/gameload.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/syncdebug.h"
#include "lib/sound/mixer.h"
#include "lib/vxmap/map.h"
#include "src/map/gateway.h"
#include "src/map/mapgrid.h"
#include "src/mission/message.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/gamerandom.h"
#include "src/objects/objmem.h"
#include "src/save/loadstate.h"
#include "src/save/mapobjects.h"
#include "src/script/scriptmanager.h"
#include "src/stats/power.h"
#include "src/stats/template.h"
#include "src/structure/construction.h"
#include "src/structure/deliverypoint.h"
#include "src/structure/structuredef.h"

#include <physfs.h>

namespace
{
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
	scrollMinX = savedScrollMinX;
	scrollMinY = savedScrollMinY;
	scrollMaxX = scrollMinX + savedScrollWidth;
	scrollMaxY = scrollMinY + savedScrollHeight;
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
		ASSERT(false, "scrollMinX was >= scrollMaxX - min has been set to 0, max has been set to mapWidth");
		scrollMinX = 0;
		scrollMaxX = mapWidth;
	}
	if (scrollMaxY <= scrollMinY)
	{
		ASSERT(false, "scrollMinY was >= scrollMaxY - min has been set to 0, max has been set to mapHeight");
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
} // namespace

bool loadGame(const GameLoadDetails &details, bool keepObjects, bool freeMem)
{
	LoadCall call{details, keepObjects, freeMem, details.getMapFolderPath()};
	const bool saveType = isSaveGameType(savedGameType);
	const bool expandLevel = savedGameType == GTYPE_MAP_EXPAND && !call.isUserSave();

	stopGameTime();
	if (saveType)
	{
		setGameTime(savedGameTime);
	}
	VX_NOT_BUILT_YET("projFreeAll");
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
		VX_NOT_BUILT_YET("loadGame: saved games");
		return fullFailure(call);
	}
	if (!saveType && !keepObjects)
	{
		powerResetPlayers();
	}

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
		VX_NOT_BUILT_YET("createTeamAlliances");
	}

	if (savedGameType != GTYPE_MAP_EXPAND && !buildRunningMap(call, map))
	{
		return false;
	}
	setMapScroll();

	MapIdTable mapIdToObjectId;
	ModuleIdTables moduleToBuildingId;
	if (!map)
	{
		ASSERT(false, "Expecting VxMap::Map instance");
		debug(LOG_ERROR, "Failed to load map droid init from map directory: %s", call.folder.c_str());
		return fullFailure(call);
	}
	if (!loadVxMapDroidInit(map, mapIdToObjectId))
	{
		debug(LOG_ERROR, "Failed to load map droid init from map directory: %s", call.folder.c_str());
		return fullFailure(call);
	}
	debug(LOG_SAVE, "Loaded new style droids");
	if (!loadVxMapFeature(map, mapIdToObjectId))
	{
		debug(LOG_ERROR, "Failed to load map feature init from map directory: %s", call.folder.c_str());
		return fullFailure(call);
	}
	resetStructureCounts();
	if (game.type != CAMPAIGN)
	{
		freeAllFlagPositions();
	}
	if (!loadVxMapStructure(map, mapIdToObjectId, moduleToBuildingId))
	{
		debug(LOG_ERROR, "Failed to load map structure init from map directory: %s", call.folder.c_str());
		return fullFailure(call);
	}
	if (game.type != CAMPAIGN)
	{
		rebuildFactoryNumbers();
	}
	setCurrentStructQuantity(true);
	checkDeliveryPoints(saveGameVersion);

	loadLabels(call.path("labels.json").c_str(), mapIdToObjectId, moduleToBuildingId.data(), call.isUserSave());
	resumeGameTime();
	debug(LOG_NEVER, "Done loading");
	return true;
}
