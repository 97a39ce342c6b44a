// Level records of map packages.
#include "levels.h"

#include "lib/framework/debug.h"
#include "lib/vxmap/leveldetails.h"
#include "src/map/maplibraryio.h"
#include "src/multiplay/multiplay.h"

#include <memory>

// Turns the details of a map package into a level record, and picks maps from the level list by
// tech level and player count. Registration checks the map type and links the record to the base
// data set of its tileset, which must already be listed, before it hands the record over.
// Selection runs two passes over the list: the requested tech level first, then one record for
// each map not yet present, compared by name without its tech level. The returned pointers are
// borrowed; the list keeps the records.
bool levAddVxMap(const VxMap::LevelDetails &levelDetails, searchPathMode pathMode, const char *realFileName,
                 bool addToFront)
{
	// The early returns below destroy the unfinished record through the unique_ptr; release() at
	// the end passes ownership to the list.
	auto level = std::make_unique<LEVEL_DATASET>();
	level->type = LDS_COMPLETE;
	level->dataDir = pathMode;
	level->setRealFileName(realFileName);
	const int mapType = static_cast<int>(levelDetails.type);
	std::string mapFolder;
	if (levelDetails.mapFolderPath.empty())
	{
		if (levelDetails.name.empty())
		{
			debug(LOG_ERROR, "Level File map load error: Map has empty name??: %s", realFileName ? realFileName : "");
			return false;
		}
		if (mapType < static_cast<int>(VxMap::MapType::SKIRMISH))
		{
			debug(LOG_ERROR, "Level File map load error: Unsupported map type: %d", mapType);
			return false;
		}
		if (mapType == static_cast<int>(VxMap::MapType::SKIRMISH))
		{
			mapFolder = "multiplay/maps/" + levelDetails.name;
		}
	}
	else if (mapType < static_cast<int>(VxMap::MapType::SKIRMISH))
	{
		debug(LOG_ERROR, "Level File map load error: Unsupported map type: %d", mapType);
		return false;
	}
	if (mapType == static_cast<int>(VxMap::MapType::SKIRMISH))
	{
		level->type = SKIRMISH;
	}
	level->players = levelDetails.players;
	level->name = levelDetails.name;
	const VxMapPhysFSIO io;
	level->apDataFiles[0] = io.pathJoin(io.pathDirName(mapFolder), levelDetails.gamFilePath());
	level->game = 0;

	const int tileset = static_cast<int>(levelDetails.tileset);
	const char *baseNames[] = {"MULTI_CAM_1", "MULTI_CAM_2", "MULTI_CAM_3"};
	// The range check protects the array index: tileset 0 gives MULTI_CAM_1 and 2 gives
	// MULTI_CAM_3, while -1 or 3 leaves base null and is refused below.
	LEVEL_DATASET *base = (tileset >= 0 && tileset < 3) ? levFindDataSet(baseNames[tileset], nullptr) : nullptr;
	if (!base)
	{
		debug(LOG_ERROR, "Level File map load error: Failed to find base tileset for: %d", tileset);
		return false;
	}
	level->psBaseData = base;
	if (addToFront)
	{
		ASSERT(realFileName != nullptr, "Inserting built-in map at front??");
	}
	levAppendDataSet(level.release(), addToFront);
	return true;
}

std::string mapNameWithoutTechlevel(const char *mapName)
{
	if (!mapName)
	{
		ASSERT(false, "null mapName provided");
		return {};
	}
	std::string name = mapName;
	VxMap::trimTechLevelFromMapName(name);
	return name;
}

namespace
{
// Returns 0 for a type that is not a skirmish level; the second pass of levListSkirmishMaps
// filters on that.
int skirmishTechLevel(int type)
{
	switch (type)
	{
	case SKIRMISH:
		return 1;
	case MULTI_SKIRMISH2:
		return 2;
	case MULTI_SKIRMISH3:
		return 3;
	case MULTI_SKIRMISH4:
		return 4;
	default:
		return 0;
	}
}
} // namespace

std::vector<LEVEL_DATASET *> levListSkirmishMaps(int techLevel, int numPlayers)
{
	std::vector<LEVEL_DATASET *> result;
	if (game.type != SKIRMISH)
	{
		return result;
	}
	const auto playersMatch = [&](const LEVEL_DATASET *level)
	{ return numPlayers == 0 || level->players == numPlayers; };
	for (LEVEL_DATASET *level : levGetDataSetList())
	{
		// Without the techLevel != 0 test, a request for 0 would match the non-skirmish records,
		// which also map to 0.
		if (skirmishTechLevel(level->type) == techLevel && techLevel != 0 && playersMatch(level))
		{
			result.push_back(level);
		}
	}
	// If map A exists at levels 1 and 2 and map B only at 1, a request for 2 takes A's second
	// record above; this pass then skips both records of A and adds B.
	for (LEVEL_DATASET *level : levGetDataSetList())
	{
		if (skirmishTechLevel(level->type) == 0 || level->name.empty() || !playersMatch(level))
		{
			continue;
		}
		const std::string plain = mapNameWithoutTechlevel(level->name.c_str());
		bool present = false;
		for (const LEVEL_DATASET *listed : result)
		{
			if (!listed->name.empty() && mapNameWithoutTechlevel(listed->name.c_str()) == plain)
			{
				present = true;
				break;
			}
		}
		if (!present)
		{
			result.push_back(level);
		}
	}
	return result;
}
