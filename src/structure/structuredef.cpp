// The building record's storage, checks and footprint.
#include "structure/structuredef.h"

#include <algorithm>

#include "objects/objdebug.h"
#include "objects/objexternal.h"

STRUCTURE::~STRUCTURE()
{
	delete pFunctionality;
	pFunctionality = nullptr;
}

bool STRUCTURE::isFactory() const
{
	return pStructureType != nullptr &&
	       (pStructureType->type == REF_FACTORY || pStructureType->type == REF_CYBORG_FACTORY ||
	        pStructureType->type == REF_VTOL_FACTORY);
}

StructContainer &structureStorage()
{
	static StructContainer structContainer;
	return structContainer;
}

bool structureHasTurretSensor(const STRUCTURE *psStructure)
{
	return psStructure->pStructureType != nullptr && psStructure->pStructureType->pSensor != nullptr &&
	       psStructure->pStructureType->pSensor->location == LOC_TURRET;
}

void assignFactoryCommandDroid(STRUCTURE *psStruct, DROID *psCommander)
{
	if (psStruct != nullptr && psStruct->pFunctionality != nullptr)
	{
		psStruct->pFunctionality->factory.psCommander = psCommander;
	}
}

void checkStructure(const STRUCTURE *psStructure, const char *location, const char *function, int recurse)
{
	if (recurse < 0)
	{
		return;
	}
	ASSERT_HELPER(psStructure != nullptr, location, function, "CHECK_STRUCTURE: NULL pointer");
	if (psStructure == nullptr)
	{
		return;
	}
	ASSERT_HELPER(psStructure->type == OBJ_STRUCTURE, location, function, "CHECK_STRUCTURE: No structure (type num %u)",
	              (unsigned)psStructure->type);
	ASSERT_HELPER(psStructure->player < MAX_PLAYERS, location, function, "CHECK_STRUCTURE: Out of bound player num (%u)",
	              (unsigned)psStructure->player);
}

void _syncDebugStructure(const char *function, const STRUCTURE *psStructure, char ch)
{
	syncLogLine(function, "%c structure%d = p%d;pos(%d,%d,%d),status%d,body%d", ch, (int)psStructure->id,
	            (int)psStructure->player, psStructure->pos.x, psStructure->pos.y, psStructure->pos.z,
	            (int)psStructure->status, (int)psStructure->body);
}

StructureBounds structureStatsBounds(const STRUCTURE_STATS *stats, int32_t x, int32_t y, uint16_t direction)
{
	Vector2i size = statsFootprint(stats, direction);
	Vector2i map{(x >> 7) - size.x / 2, (y >> 7) - size.y / 2};
	return {map, size};
}

StructureBounds structureBounds(const STRUCTURE *psStructure)
{
	return structureStatsBounds(psStructure->pStructureType, psStructure->pos.x, psStructure->pos.y,
	                            psStructure->rot.direction);
}

uint32_t structureBody(const STRUCTURE *psStruct)
{
	return psStruct->pStructureType != nullptr ? psStruct->pStructureType->upgrade[psStruct->player].hitpoints : 0;
}

int32_t structStatsResistance(const STRUCTURE_STATS *psStats, unsigned player)
{
	return psStats->upgrade[player].resistance;
}

void structureBuild(STRUCTURE *psStruct, DROID *, int buildPoints, int)
{
	if (psStruct->status == SS_BUILT || psStruct->pStructureType == nullptr)
	{
		return;
	}
	uint32_t needed = std::max(psStruct->pStructureType->buildPoints, 1u);
	psStruct->currentBuildPts = std::min(psStruct->currentBuildPts + uint32_t(std::max(buildPoints, 0)), needed);
	uint32_t full = structureBody(psStruct);
	psStruct->body = std::max(psStruct->body, uint32_t(uint64_t(full) * psStruct->currentBuildPts / needed));
	if (psStruct->currentBuildPts >= needed)
	{
		psStruct->status = SS_BUILT;
	}
}

void structureDemolishPoints(STRUCTURE *psStruct, DROID *, int64_t points)
{
	int64_t remaining = int64_t(psStruct->currentBuildPts) - std::max<int64_t>(points, 0);
	psStruct->currentBuildPts = uint32_t(std::max<int64_t>(remaining, 0));
	if (psStruct->status == SS_BUILT && points > 0)
	{
		psStruct->status = SS_BEING_BUILT;
	}
}

void structureRepairStep(STRUCTURE *psStruct, DROID *, int rate)
{
	uint32_t step = uint32_t(std::max(int64_t(rate) * deltaGameTime / 1000, int64_t(0)));
	psStruct->body = std::min(psStruct->body + step, structureBody(psStruct));
}
