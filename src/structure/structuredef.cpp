// The building record's storage, checks and footprint.
#include "structure/structuredef.h"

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
