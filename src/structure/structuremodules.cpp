// Module kinds, tile lookup and construction completion that level starts and saves rely on.
#include "src/structure/structuremodules.h"

#include "lib/framework/notbuilt.h"
#include "src/map/mapgrid.h"
#include "src/structure/structurestats.h"

// Maps buildings to the module kind they take, finds the building on a tile and marks a building
// as built. A module lookup goes from the building's kind to a module kind and then to a record of
// asStructureStats, so that table must be loaded first.
bool structStatsIsModule(const STRUCTURE_STATS *stats)
{
	return stats &&
	       (stats->type == REF_FACTORY_MODULE || stats->type == REF_POWER_MODULE || stats->type == REF_RESEARCH_MODULE);
}

STRUCTURE_STATS *getModuleStat(const STRUCTURE *psStruct)
{
	STRUCTURE_TYPE wanted;
	switch (psStruct->pStructureType->type)
	{
	case REF_FACTORY:
	case REF_VTOL_FACTORY:
		wanted = REF_FACTORY_MODULE;
		break;
	case REF_POWER_GEN:
		wanted = REF_POWER_MODULE;
		break;
	case REF_RESEARCH:
		wanted = REF_RESEARCH_MODULE;
		break;
	default:
		return nullptr;
	}
	// The first record of the wanted kind wins; with none in the table the answer is null, as for
	// a building that takes no module.
	for (STRUCTURE_STATS &stats : asStructureStats)
	{
		if (stats.type == wanted)
		{
			return &stats;
		}
	}
	return nullptr;
}

STRUCTURE *getTileStructure(int tileX, int tileY)
{
	// The map check runs first, so coordinates off the map give null and never reach mapTile.
	const TERRAIN_TILE *tile = tileOnMap(tileX, tileY) ? mapTile(tileX, tileY) : nullptr;
	BASE_OBJECT *obj = tile ? tile->psObject : nullptr;
	return obj && obj->type == OBJ_STRUCTURE ? static_cast<STRUCTURE *>(obj) : nullptr;
}

void buildingComplete(STRUCTURE *psBuilding)
{
	psBuilding->currentBuildPts = psBuilding->pStructureType->buildPoints;
	psBuilding->status = SS_BUILT;
	VX_NOT_BUILT_YET("buildingComplete: functionality, power links and module effects");
}
