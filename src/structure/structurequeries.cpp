// Questions other subsystems ask about a player's structures; the sensor rules come with the structures subsystem.
#include "src/structure/structurequeries.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "src/objects/objmem.h"
#include "src/structure/structurestats.h"

static bool structHasTurretSensorOf(const STRUCTURE *psStruct, SENSOR_TYPE type)
{
	const SENSOR_STATS *psSensor = psStruct && psStruct->pStructureType ? psStruct->pStructureType->pSensor : nullptr;
	return psSensor != nullptr && psSensor->location == LOC_TURRET && psSensor->type == type;
}

bool structHasCBSensor(const STRUCTURE *psStruct)
{
	return structHasTurretSensorOf(psStruct, INDIRECT_CB_SENSOR);
}

bool structHasVtolCBSensor(const STRUCTURE *psStruct)
{
	return structHasTurretSensorOf(psStruct, VTOL_CB_SENSOR);
}

bool getStructureCountFlag(unsigned player)
{
	if (player >= MAX_PLAYERS)
	{
		return false;
	}
	for (const STRUCTURE *psStruct : apsStructLists[player])
	{
		if (psStruct->status == SS_BUILT && psStruct->pStructureType && psStruct->pStructureType->type == REF_SAT_UPLINK)
		{
			return true;
		}
	}
	return false;
}

bool structHasStandardSensor(const STRUCTURE *)
{
	VX_NOT_BUILT_YET("structHasStandardSensor");
	return false;
}

bool checkSpecificStructExists(unsigned structInc, unsigned player)
{
	ASSERT_OR_RETURN(false, structInc < asStructureStats.size(), "Invalid structure inc");
	ASSERT_OR_RETURN(false, player < MAX_PLAYERS, "Invalid player %u", player);
	for (const STRUCTURE *psStruct : apsStructLists[player])
	{
		if (psStruct->status == SS_BUILT && psStruct->pStructureType &&
		    psStruct->pStructureType->ref == STAT_STRUCTURE + structInc)
		{
			return true;
		}
	}
	return false;
}

unsigned researchFacilityRate(const STRUCTURE *psStruct)
{
	ASSERT_OR_RETURN(0, psStruct && psStruct->pStructureType && psStruct->player < MAX_PLAYERS, "Invalid facility");
	const STRUCTURE_STATS::Upgrade &upgrade = psStruct->pStructureType->upgrade[psStruct->player];
	return psStruct->capacity * upgrade.moduleResearchPoints + upgrade.researchPoints;
}
