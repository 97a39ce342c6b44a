// Questions other subsystems ask about a player's structures.
#include "src/structure/structurequeries.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/netplay/netplayer.h"
#include "src/droid/action.h"
#include "src/droid/combat.h"
#include "src/map/mapgrid.h"
#include "src/objects/multiplaystate.h"
#include "src/objects/consolekinds.h"
#include "src/objects/controlhooks.h"
#include "src/objects/droid.h"
#include "src/objects/missionlists.h"
#include "src/objects/objmem.h"
#include "src/objects/viewnotify.h"
#include "src/stats/upgrades.h"
#include "src/structure/construction.h"
#include "src/structure/structurestats.h"
#include "src/structure/structurestatsfile.h"

#include <array>
#include <cstdio>

namespace
{
// Answers questions about structures from their stats, the per-player object lists and the owner's
// upgrades, and prints a structure's status to the console. The sensor checks share turretSensorOf
// and feed structSensorCanTarget; the console printer draws on the assigned-unit count and the ECM
// range. The satellite uplink state is kept here twice, as flags and as a bit mask, and
// setSatUplinkExists writes both.
bool turretSensorOf(const STRUCTURE *psStruct, SENSOR_TYPE a, SENSOR_TYPE b)
{
	// A null structure or one without stats or a sensor ends up as a null sensor here, so the
	// sensor queries answer false for it.
	const SENSOR_STATS *psSensor =
	    psStruct != nullptr && psStruct->pStructureType != nullptr ? psStruct->pStructureType->pSensor : nullptr;
	// Sensors not mounted as a turret do not count, even when the type matches.
	return psSensor != nullptr && psSensor->location == LOC_TURRET && (psSensor->type == a || psSensor->type == b);
}

bool firesIndirectly(const DROID *psDroid)
{
	// Looks at the first weapon slot alone; nStat 0 there means no weapon, so such a unit does not
	// count as indirect.
	return psDroid->numWeaps > 0 && psDroid->asWeaps[0].nStat != 0 && !proj_Direct(psDroid->getWeaponStats(0));
}
} // namespace

bool structHasStandardSensor(const STRUCTURE *psStruct)
{
	// SUPER_SENSOR is the second type in all four of these queries, so one such turret answers
	// true to each of them.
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
	// An unarmed unit is refused before either sensor group is looked at.
	if (psDroid == nullptr || psDroid->numWeaps == 0 || psDroid->asWeaps[0].nStat == 0)
	{
		return false;
	}
	// Ground units need an indirect first weapon and a standard or CB sensor; VTOLs need one of
	// the two VTOL sensors, whatever their weapon. A direct-fire ground unit fails both tests, and
	// a VTOL is refused by a tower with only a standard sensor.
	if ((structHasStandardSensor(psStruct) || structHasCBSensor(psStruct)) && firesIndirectly(psDroid) &&
	    !psDroid->isVtol())
	{
		return true;
	}
	return (structHasVtolInterceptSensor(psStruct) || structHasVtolCBSensor(psStruct)) && psDroid->isVtol();
}

bool structureExists(int player, STRUCTURE_TYPE type, bool builtOnly, bool offWorld)
{
	// A negative player is reported as an error, while one at or above MAX_PLAYERS quietly has no
	// structures. Both checks must stay ahead of the list lookup, which uses the player as an
	// index.
	ASSERT_OR_RETURN(false, player >= 0, "invalid player: %d", player);
	if (player >= MAX_PLAYERS)
	{
		return false;
	}
	const auto &list = offWorld ? mission.apsStructLists[player] : apsStructLists[player];
	for (const STRUCTURE *psStruct : list)
	{
		// Without builtOnly, a structure still under construction counts too.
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
		// The stats loader sets ref to STAT_STRUCTURE plus the record's index, so index 5 matches
		// structures whose ref is STAT_STRUCTURE + 5.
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
// Indexed by player; satUplinkBits below holds the same answer as one bit per player, so a change
// to one has to be matched in the other.
std::array<bool, MAX_PLAYERS> satUplinkExists{};
uint16_t satUplinkBits = 0;
} // namespace

void clearSatUplinkFlags()
{
	for (auto &exists : satUplinkExists)
	{
		exists = false;
	}
}

void setSatUplinkExists(bool value, unsigned player)
{
	ASSERT_OR_RETURN(, player < unsigned(MAX_PLAYERS), "Invalid player %u", player);
	satUplinkExists[player] = value;
	// Sets or clears the player's bit and leaves the others alone: for player 3 the mask is 8, so
	// bits 0001 become 1001 and go back to 0001 on false.
	if (value)
		satUplinkBits |= uint16_t(1u << player);
	else
		satUplinkBits &= uint16_t(~(1u << player));
}

void resetSatUplinks()
{
	clearSatUplinkFlags();
	satUplinkBits = 0;
}

bool getSatUplinkExists(unsigned player)
{
	// A player out of range simply has no uplink; unlike in the setter, this is not reported.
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
	// Despite the name, selection is not required of computer players in multiplayer: their
	// structures pass this test unselected, and the weapon then decides.
	const bool mayFire = psStruct->selected || (bMultiPlayer && !isHumanPlayer(psStruct->player));
	const WEAPON_STATS *psWeapon = psStruct->asWeaps[0].nStat != 0 ? psStruct->getWeaponStats(0) : nullptr;
	return mayFire && psWeapon != nullptr && psWeapon->weaponSubClass == WSC_LAS_SAT;
}

unsigned researchFacilityRate(const STRUCTURE *psStruct)
{
	ASSERT_OR_RETURN(0, psStruct && psStruct->pStructureType && psStruct->player < MAX_PLAYERS, "Invalid facility");
	const STRUCTURE_UPGRADE &upgrade = psStruct->pStructureType->upgrade[psStruct->player];
	// Each unit of capacity adds the module value once to the base value: capacity 2,
	// moduleResearch 10 and research 14 give 34. The console's research line repeats this formula,
	// so change both together.
	return psStruct->capacity * upgrade.moduleResearch + upgrade.research;
}

unsigned countAssignedDroids(const STRUCTURE *psStructure)
{
	// The selected player indexes the droid lists below, so an out-of-range one must leave here
	// with 0.
	if (psStructure == nullptr || selectedPlayer >= unsigned(MAX_PLAYERS))
	{
		return 0;
	}
	checkStructure(psStructure, __FILE__, __func__, 4);
	unsigned count = 0;
	for (const DROID *psDroid : apsDroidLists[selectedPlayer])
	{
		// The order's target is compared by id, not by address. Since the list belongs to the
		// selected player and the owners must match, a structure of another player gets 0.
		if (psDroid->order.psObj != nullptr && psDroid->order.psObj->id == psStructure->id &&
		    psDroid->player == psStructure->player && (firesIndirectly(psDroid) || psDroid->isVtol()))
		{
			++count;
		}
	}
	return count;
}

unsigned objEcmRange(const BASE_OBJECT *psObj)
{
	if (psObj == nullptr)
	{
		return 0;
	}
	// The type tag decides which cast is valid, so it has to be tested before the object is used
	// as a unit or a structure.
	if (psObj->type == OBJ_DROID)
	{
		return ecmRange(static_cast<const DROID *>(psObj)->getECMStats(), psObj->player);
	}
	if (psObj->type == OBJ_STRUCTURE)
	{
		const STRUCTURE_STATS *psStats = static_cast<const STRUCTURE *>(psObj)->pStructureType;
		return psStats != nullptr && psStats->pECM != nullptr ? ecmRange(psStats->pECM, psObj->player) : 0;
	}
	return 0;
}

namespace
{
void printConsole(const char *line)
{
	notifyConsoleLine(line, CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
}

void printAssigned(const char *name, const STRUCTURE *psStructure, int maxBody)
{
	char line[512];
	const unsigned assigned = countAssignedDroids(psStructure);
	// The count is passed twice: first to choose the singular or plural text, then as the number
	// printed.
	snprintf(line, sizeof(line),
	         ngettext("%s - %u Unit assigned - Hitpoints %d/%d", "%s - %u Units assigned - Hitpoints %d/%d", assigned),
	         name, assigned, int(psStructure->body), maxBody);
	printConsole(line);
}

void printHitpoints(const char *name, const STRUCTURE *psStructure, int maxBody)
{
	char line[512];
	snprintf(line, sizeof(line), _("%s - Hitpoints %d/%d"), name, int(psStructure->body), maxBody);
	printConsole(line);
}

void printArmourLine(char *line, size_t size, const STRUCTURE *psStructure)
{
	// Only fills the caller's buffer, cut to its size; printStructureInfo decides whether the line
	// reaches the console.
	snprintf(line, size, "ID %d - armour %d|%d - sensor range %d - ECM %d - born %u - depth %.02f",
	         int(psStructure->id), int(objArmour(psStructure, WC_KINETIC)), int(objArmour(psStructure, WC_HEAT)),
	         int(objSensorRange(psStructure)), int(objEcmRange(psStructure)), unsigned(psStructure->born),
	         double(psStructure->foundationDepth));
}
} // namespace

// Prints the translated status line at once from within the switch, while the debug text is
// collected in a buffer and printed last. Blueprints print nothing.
void printStructureInfo(STRUCTURE *psStructure)
{
	ASSERT_OR_RETURN(, psStructure != nullptr && psStructure->pStructureType != nullptr, "Invalid Structure pointer");
	if (psStructure->isBlueprint())
	{
		return;
	}
	const STRUCTURE_STATS *psStats = psStructure->pStructureType;
	// gettext returns the catalogue's header for an empty string, so an unnamed structure must not
	// be passed to it.
	const char *name = psStats->name.empty() ? "" : gettext(psStats->name.c_str());
	const STRUCTURE_UPGRADE &upgrade = psStats->upgrade[psStructure->player];
	const int maxBody = int(upgrade.hitpoints);
	const bool debugLine = control::debugMappingsAllowed();
	// Starts empty, and the final test skips an empty line, so a case that has nothing to add just
	// leaves it untouched.
	char line[500] = {};
	switch (psStats->type)
	{
	case REF_HQ:
		printAssigned(name, psStructure, maxBody);
		snprintf(line, sizeof(line), "ID %d - sensor range %d - ECM %d", int(psStructure->id),
		         int(objSensorRange(psStructure)), int(objEcmRange(psStructure)));
		break;
	case REF_DEFENSE:
		// Units can be assigned to a sensor tower, so a defence with a turret sensor shows their
		// number; other defences show hit points alone.
		if (structureHasTurretSensor(psStructure))
		{
			printAssigned(name, psStructure, maxBody);
		}
		else
		{
			printHitpoints(name, psStructure, maxBody);
		}
		printArmourLine(line, sizeof(line), psStructure);
		break;
	case REF_FACTORY:
	case REF_CYBORG_FACTORY:
	case REF_VTOL_FACTORY:
		printHitpoints(name, psStructure, maxBody);
		// The functionality may be missing; the hit points are still printed then, but there is no
		// debug line.
		if (psStructure->pFunctionality != nullptr)
		{
			snprintf(line, sizeof(line),
			         "ID %u - Production Output: %u - BuildPointsRemaining: %u - Resistance: %d / %d",
			         unsigned(psStructure->id), psStructure->capacity * upgrade.moduleProduction + upgrade.production,
			         unsigned(psStructure->pFunctionality->factory.buildPointsRemaining), int(psStructure->resistance),
			         int(upgrade.resistance));
		}
		break;
	case REF_POWER_GEN:
	{
		unsigned linked = 0;
		if (psStructure->pFunctionality != nullptr)
		{
			// Counts the filled extractor links; the 4 in the text below is the size of this array
			// and must change with it.
			for (const auto &psDerrick : psStructure->pFunctionality->powerGenerator.apResExtractors)
			{
				linked += psDerrick != nullptr ? 1 : 0;
			}
		}
		char status[512];
		snprintf(status, sizeof(status), _("%s - Connected %u of %u - Hitpoints %d/%d"), name, linked, 4u,
		         int(psStructure->body), maxBody);
		printConsole(status);
		snprintf(line, sizeof(line), "ID %u - Multiplier: %u", unsigned(psStructure->id),
		         psStructure->capacity * upgrade.modulePower + upgrade.power);
		break;
	}
	case REF_RESOURCE_EXTRACTOR:
		printHitpoints(name, psStructure, maxBody);
		if (selectedPlayer < unsigned(MAX_PLAYERS))
		{
			const int32_t tx = map_coord(psStructure->pos.x), ty = map_coord(psStructure->pos.y);
			// The danger mark is the selected player's own view. The map must exist and the tile
			// must lie on it before auxTile is read, and && keeps that order.
			const bool danger = auxMaps[selectedPlayer] != nullptr && tileOnMap(tx, ty) &&
			                    (auxTile(tx, ty, selectedPlayer) & AUXBITS_DANGER) != 0;
			snprintf(line, sizeof(line), "ID %d - %s", int(psStructure->id), danger ? "danger" : "safe");
		}
		break;
	case REF_RESEARCH:
		printHitpoints(name, psStructure, maxBody);
		snprintf(line, sizeof(line), "ID %u - Research Points: %u", unsigned(psStructure->id),
		         psStructure->capacity * upgrade.moduleResearch + upgrade.research);
		break;
	case REF_REPAIR_FACILITY:
		printHitpoints(name, psStructure, maxBody);
		if (psStructure->pFunctionality != nullptr)
		{
			snprintf(line, sizeof(line), "ID %d - State %d", int(psStructure->id),
			         int(psStructure->pFunctionality->repairFacility.state));
		}
		break;
	case REF_REARM_PAD:
		printHitpoints(name, psStructure, maxBody);
		if (psStructure->pFunctionality != nullptr)
		{
			const BASE_OBJECT *psVtol = psStructure->pFunctionality->rearmPad.psObj;
			snprintf(line, sizeof(line), "tile %d,%d - target %s", int(map_coord(psStructure->pos.x)),
			         int(map_coord(psStructure->pos.y)), objDescription(psVtol));
		}
		break;
	default:
		printHitpoints(name, psStructure, maxBody);
		snprintf(line, sizeof(line), "ID %u - sensor range %d - ECM %d", unsigned(psStructure->id),
		         int(objSensorRange(psStructure)), int(objEcmRange(psStructure)));
		break;
	}
	if (debugLine && line[0] != '\0')
	{
		printConsole(line);
	}
}
