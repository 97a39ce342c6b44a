// Questions other subsystems ask about a player's structures.
#include "src/structure/structurequeries.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netplayer.h"
#include "src/droid/combat.h"
#include "src/objects/missionlists.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "src/structure/construction.h"
#include "src/structure/structurestats.h"
#include "src/structure/structurestatsfile.h"

#include <array>

namespace
{
bool turretSensorOf(const STRUCTURE *psStruct, SENSOR_TYPE a, SENSOR_TYPE b)
{
	const SENSOR_STATS *psSensor =
	    psStruct != nullptr && psStruct->pStructureType != nullptr ? psStruct->pStructureType->pSensor : nullptr;
	return psSensor != nullptr && psSensor->location == LOC_TURRET && (psSensor->type == a || psSensor->type == b);
}

bool firesIndirectly(const DROID *psDroid)
{
	return psDroid->numWeaps > 0 && psDroid->asWeaps[0].nStat != 0 && !proj_Direct(psDroid->getWeaponStats(0));
}
} // namespace

bool structHasStandardSensor(const STRUCTURE *psStruct)
{
	return turretSensorOf(psStruct, STANDARD_SENSOR, SUPER_SENSOR);
}

bool structHasCBSensor(const STRUCTURE *psStruct)
{
	return turretSensorOf(psStruct, INDIRECT_CB_SENSOR, SUPER_SENSOR);
}

bool structHasVtolInterceptSensor(const STRUCTURE *psStruct)
{
	return turretSensorOf(psStruct, VTOL_INTERCEPT_SENSOR, SUPER_SENSOR);
}

bool structHasVtolCBSensor(const STRUCTURE *psStruct)
{
	return turretSensorOf(psStruct, VTOL_CB_SENSOR, SUPER_SENSOR);
}

bool structSensorCanTarget(const STRUCTURE *psStruct, const DROID *psDroid)
{
	if (psDroid == nullptr || psDroid->numWeaps == 0 || psDroid->asWeaps[0].nStat == 0)
	{
		return false;
	}
	if ((structHasStandardSensor(psStruct) || structHasCBSensor(psStruct)) && firesIndirectly(psDroid) &&
	    !psDroid->isVtol())
	{
		return true;
	}
	return (structHasVtolInterceptSensor(psStruct) || structHasVtolCBSensor(psStruct)) && psDroid->isVtol();
}

bool structureExists(int player, STRUCTURE_TYPE type, bool builtOnly, bool offWorld)
{
	ASSERT_OR_RETURN(false, player >= 0, "invalid player: %d", player);
	if (player >= MAX_PLAYERS)
	{
		return false;
	}
	const auto &list = offWorld ? mission.apsStructLists[player] : apsStructLists[player];
	for (const STRUCTURE *psStruct : list)
	{
		if (psStruct->pStructureType != nullptr && psStruct->pStructureType->type == type &&
		    (!builtOnly || psStruct->status == STATUS_BUILT))
		{
			return true;
		}
	}
	return false;
}

bool checkSpecificStructExists(unsigned structInc, unsigned player)
{
	ASSERT_OR_RETURN(false, structInc < asStructureStats.size(), "Invalid structure inc");
	ASSERT_OR_RETURN(false, player < MAX_PLAYERS, "Invalid player %u", player);
	for (const STRUCTURE *psStruct : apsStructLists[player])
	{
		if (psStruct->status == STATUS_BUILT && psStruct->pStructureType &&
		    psStruct->pStructureType->ref == STAT_STRUCTURE + structInc)
		{
			return true;
		}
	}
	return false;
}

STRUCTURE_STATS *structGetDemolishStat()
{
	ASSERT_OR_RETURN(nullptr, g_psStatDestroyStruct != nullptr, "Demolish stat not initialised");
	return g_psStatDestroyStruct;
}

namespace
{
std::array<bool, MAX_PLAYERS> satUplinkExists{};
uint16_t satUplinkBits = 0;
} // namespace

void setSatUplinkExists(bool value, unsigned player)
{
	ASSERT_OR_RETURN(, player < unsigned(MAX_PLAYERS), "Invalid player %u", player);
	satUplinkExists[player] = value;
	if (value)
		satUplinkBits |= uint16_t(1u << player);
	else
		satUplinkBits &= uint16_t(~(1u << player));
}

bool getSatUplinkExists(unsigned player)
{
	return player < unsigned(MAX_PLAYERS) && satUplinkExists[player];
}

uint16_t getSatUplinkBits()
{
	return satUplinkBits;
}

float structureBuildProgressShown(const STRUCTURE *psStruct)
{
	return std::max(structureBuildProgress(psStruct), 0.05f);
}

bool structIsSelectedLasSat(const STRUCTURE *psStruct)
{
	ASSERT_OR_RETURN(false, psStruct != nullptr && psStruct->pStructureType != nullptr, "Invalid structure");
	const bool mayFire = psStruct->selected || (bMultiPlayer && !isHumanPlayer(psStruct->player));
	const WEAPON_STATS *psWeapon = psStruct->asWeaps[0].nStat != 0 ? psStruct->getWeaponStats(0) : nullptr;
	return mayFire && psWeapon != nullptr && psWeapon->weaponSubClass == WSC_LAS_SAT;
}

unsigned researchFacilityRate(const STRUCTURE *psStruct)
{
	ASSERT_OR_RETURN(0, psStruct && psStruct->pStructureType && psStruct->player < MAX_PLAYERS, "Invalid facility");
	const STRUCTURE_UPGRADE &upgrade = psStruct->pStructureType->upgrade[psStruct->player];
	return psStruct->capacity * upgrade.moduleResearch + upgrade.research;
}

unsigned countAssignedDroids(const STRUCTURE *psStructure)
{
	if (psStructure == nullptr || selectedPlayer >= unsigned(MAX_PLAYERS))
	{
		return 0;
	}
	checkStructure(psStructure, __FILE__, __func__, 4);
	unsigned count = 0;
	for (const DROID *psDroid : apsDroidLists[selectedPlayer])
	{
		if (psDroid->order.psObj != nullptr && psDroid->order.psObj->id == psStructure->id &&
		    psDroid->player == psStructure->player && (firesIndirectly(psDroid) || psDroid->isVtol()))
		{
			++count;
		}
	}
	return count;
}
