// Questions other subsystems ask about a player's structures; the sensor rules come with the structures subsystem.
#include "src/structure/structurequeries.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "src/objects/objmem.h"
#include "src/structure/structurestats.h"

bool structHasCBSensor(const STRUCTURE *)
{
	VX_NOT_BUILT_YET("structHasCBSensor");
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
