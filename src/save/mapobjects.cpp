// Placing a level map's units, structures and features with fresh synchronised ids, remembering the map's own ids
// so that script labels naming them can be translated.
#include "src/save/mapobjects.h"

#include "lib/framework/debug.h"
#include "lib/vxmap/map.h"
#include "src/map/mapgrid.h"
#include "src/map/tilestructure.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/droidlife.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/save/objectfields.h"
#include "src/script/startpositions.h"
#include "src/stats/template.h"
#include "src/structure/construction.h"
#include "src/structure/structurestats.h"

namespace
{
constexpr int LAST_PLAYER = MAX_PLAYERS - 1;

// Records map id -> new id; the first mapping of a map id wins.
void recordMapId(MapIdTable &table, const std::optional<uint32_t> &mapId, uint32_t newId)
{
	if (!mapId || *mapId == 0)
	{
		return;
	}
	if (!table.emplace(*mapId, newId).second)
	{
		debug(LOG_ERROR, "Found duplicate hard-coded object ID in map data: %u", *mapId);
		return;
	}
	debug(LOG_MAP, "Fixed map object ID: %u -> generated id: %u", *mapId, newId);
}

STRUCTURE_STATS *structureStatsByName(const std::string &name)
{
	const int32_t index = structStatsIndexByName(name.c_str());
	return index >= 0 ? &asStructureStats[size_t(index)] : nullptr;
}

} // namespace

void announceStructure(const STRUCTURE *psStruct)
{
	if (psStruct->pStructureType->type == REF_RESOURCE_EXTRACTOR)
	{
		scriptAddDerrickPos(psStruct->pos.x, psStruct->pos.y);
	}
	else if (psStruct->pStructureType->type == REF_HQ)
	{
		scriptSetStartPos(psStruct->player, psStruct->pos.x, psStruct->pos.y);
	}
}

namespace
{
bool tooNearEdge(int32_t x, int32_t y)
{
	const int32_t tx = map_coord(x), ty = map_coord(y);
	return tx < 3 || tx > mapWidth - 3 || ty < 3 || ty > mapHeight - 3;
}
} // namespace

bool loadVxMapDroidInit(const std::shared_ptr<VxMap::Map> &map, MapIdTable &mapIdToObjectId)
{
	ASSERT(map != nullptr, "Expecting VxMap::Map instance");
	auto droids = map ? map->mapDroids() : nullptr;
	if (!droids)
	{
		ASSERT(false, "No data.");
		return false;
	}
	int badPlayers = 0;
	for (const VxMap::Droid &record : *droids)
	{
		int player = RemapVxMapPlayerNumber(record.player);
		if (player >= MAX_PLAYERS)
		{
			++badPlayers;
			player = LAST_PLAYER;
		}
		const DROID_TEMPLATE *psTemplate = findTemplateById(record.name.c_str());
		if (!psTemplate)
		{
			debug(LOG_ERROR, "Unable to find template for %s for player %d -- unit skipped", record.name.c_str(),
			      player);
			continue;
		}
		suppressMultiMessages(true);
		const uint32_t id = generateSynchronisedObjectId();
		recordMapId(mapIdToObjectId, record.id, id);
		DROID *psDroid = reallyBuildDroid(psTemplate, {record.position.x, record.position.y, 0}, unsigned(player),
		                                  false, Rotation{static_cast<uint16_t>(record.direction), 0, 0}, id);
		suppressMultiMessages(false);
		if (!psDroid)
		{
			debug(LOG_ERROR, "Failed to build unit %s", record.name.c_str());
			continue;
		}
		ASSERT(psDroid->id != 0, "Droid ID should never be zero here");
		if (psDroid->droidType == DROID_CONSTRUCT && scriptGetStartPos(player) == Vector2i{0, 0})
		{
			scriptSetStartPos(player, psDroid->pos.x, psDroid->pos.y);
		}
		addDroid(psDroid, apsDroidLists);
	}
	if (badPlayers != 0)
	{
		debug(LOG_ERROR, "Bad Player number in %d unit(s)... assigned to the last player!", badPlayers);
		return false;
	}
	return true;
}

bool loadVxMapStructure(const std::shared_ptr<VxMap::Map> &map, MapIdTable &mapIdToObjectId,
                        ModuleIdTables &moduleToBuildingId)
{
	auto structures = map ? map->mapStructures() : nullptr;
	if (!structures)
	{
		return false;
	}
	int badPlayers = 0;
	for (const VxMap::Structure &record : *structures)
	{
		STRUCTURE_STATS *psStats = structureStatsByName(record.name);
		if (!psStats)
		{
			debug(LOG_ERROR, "Structure type \"%s\" unknown", record.name.c_str());
			continue;
		}
		const bool isModule = structStatsIsModule(psStats);
		if (isModule && !getTileStructure(map_coord(record.position.x), map_coord(record.position.y)))
		{
			debug(LOG_ERROR, "No owning structure for module - %s for player - %d", record.name.c_str(),
			      int(record.player));
			continue;
		}
		if (tooNearEdge(record.position.x, record.position.y))
		{
			debug(LOG_ERROR, "Structure %s, coord too near the edge of the map", record.name.c_str());
			continue;
		}
		int player = RemapVxMapPlayerNumber(record.player);
		if (unsigned(player) >= unsigned(MAX_PLAYERS))
		{
			++badPlayers;
		}
		player = player >= 0 && player < LAST_PLAYER ? player : LAST_PLAYER;
		const uint32_t id = generateSynchronisedObjectId();
		recordMapId(mapIdToObjectId, record.id, id);
		STRUCTURE *psStruct = buildStructureDir(psStats, record.position.x, record.position.y, record.direction,
		                                        unsigned(player), true, id);
		if (!psStruct)
		{
			debug(LOG_ERROR, "Structure %s couldn't be built (probably on top of another structure).",
			      record.name.c_str());
			continue;
		}
		if (isModule && !moduleToBuildingId[size_t(player)].emplace(id, psStruct->id).second)
		{
			ASSERT(false, "Duplicate input module id: %u - ignoring mapping module to building",
			       record.id.value_or(id));
		}
		if (record.modules > 0)
		{
			STRUCTURE_STATS *moduleStats = getModuleStat(psStruct);
			if (!moduleStats)
			{
				debug(LOG_ERROR, "Structure %s can't have modules.", record.name.c_str());
				continue;
			}
			for (unsigned i = 0; i < record.modules; ++i)
			{
				buildStructureNewId(moduleStats, record.position.x, record.position.y, unsigned(player), true);
			}
		}
		buildingComplete(psStruct);
		announceStructure(psStruct);
	}
	if (badPlayers != 0)
	{
		debug(LOG_ERROR, "structureLoad: invalid player number in %d structures ... assigned to the last player!\n\n",
		      badPlayers);
		return false;
	}
	return true;
}

bool loadVxMapFeature(const std::shared_ptr<VxMap::Map> &map, MapIdTable &mapIdToObjectId)
{
	auto features = map ? map->mapFeatures() : nullptr;
	if (!features)
	{
		return false;
	}
	for (const VxMap::Feature &record : *features)
	{
		const int index = featureStatsIndexById(record.name.c_str());
		if (index < 0)
		{
			debug(LOG_ERROR, "Feature type \"%s\" unknown", record.name.c_str());
			continue;
		}
		FEATURE_STATS *psStats = &asFeatureStats[size_t(index)];
		const uint32_t id = generateSynchronisedObjectId();
		recordMapId(mapIdToObjectId, record.id, id);
		FEATURE *psFeature = buildFeature(psStats, record.position.x, record.position.y, true, id);
		if (!psFeature)
		{
			debug(LOG_ERROR, "Unable to create feature %s", record.name.c_str());
			continue;
		}
		if (psStats->subType == FEAT_OIL_RESOURCE)
		{
			scriptAddDerrickPos(psFeature->pos.x, psFeature->pos.y);
		}
		psFeature->rot.direction = record.direction;
		psFeature->player = record.player ? uint8_t(*record.player) : PLAYER_FEATURE;
	}
	return true;
}
