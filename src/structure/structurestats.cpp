// Structure stats lookups.
#include "structure/structurestats.h"

#include "lib/framework/notbuilt.h"

std::vector<STRUCTURE_STATS> asStructureStats;

int32_t structStatsIndexByName(const char *name)
{
	for (size_t i = 0; i < asStructureStats.size(); ++i)
	{
		if (asStructureStats[i].id == name)
		{
			return int32_t(i);
		}
	}
	return -1;
}


#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "objects/objmem.h"

// Structure counts and limits are not kept yet, so no limit can be reached.
bool structureLimitReached(size_t, unsigned)
{
	VX_NOT_BUILT_YET("structureLimitReached");
	return false;
}

STRUCTURE *buildStructureDir(STRUCTURE_STATS *pStructureType, int32_t x, int32_t y, uint16_t direction, unsigned player,
                             bool fromSave, uint32_t id)
{
	if (pStructureType == nullptr || player >= unsigned(MAX_PLAYERS))
	{
		return nullptr;
	}
	StructureBounds b = structureStatsBounds(pStructureType, x, y, direction);
	for (int32_t ty = b.map.y; ty < b.map.y + b.size.y; ++ty)
	{
		for (int32_t tx = b.map.x; tx < b.map.x + b.size.x; ++tx)
		{
			if (!tileOnMap(tx, ty))
			{
				return nullptr;
			}
		}
	}
	STRUCTURE &psStruct = structureStorage().emplace(id, player);
	psStruct.pStructureType = pStructureType;
	psStruct.pos = {x, y, map_Height(x, y)};
	psStruct.rot.direction = direction;
	psStruct.status = fromSave ? SS_BUILT : SS_BEING_BUILT;
	psStruct.body = structureBody(&psStruct);
	psStruct.numWeaps = 0;
	psStruct.pFunctionality = new FUNCTIONALITY();
	addStructToLists(&psStruct);
	for (int32_t ty = b.map.y; ty < b.map.y + b.size.y; ++ty)
	{
		for (int32_t tx = b.map.x; tx < b.map.x + b.size.x; ++tx)
		{
			mapTile(tx, ty)->psObject = &psStruct;
		}
	}
	return &psStruct;
}
