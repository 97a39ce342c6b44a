// Reading and writing one player's upgraded rule values, and bringing that player's objects into line.
#include "stats/gameentityrules.h"

#include "lib/framework/jsonvariant.h"
#include "lib/netplay/syncdebug.h"
#include "src/stats/argumentcheck.h"
#include "src/objects/missionlists.h"
#include "src/objects/multiplaystate.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "src/stats/stats.h"
#include "src/structure/structurestats.h"

#include <cstring>
#include <optional>

namespace vxapi
{
namespace
{
using nlohmann::json;

// Which of the player's objects must recompute their derived values after a write.
enum class Follow
{
	// The default of a target: the value is stored and no object is flagged.
	Nothing,
	Units,
	UnitsAndStructures,
};

// One upgraded value: a 32-bit field (kept as a bit pattern, read back signed or unsigned), an 8-bit field, or the
// rank thresholds of a brain.
struct Target
{
	// Points into the live stats tables, so a target serves the call that located it and must not
	// outlive a reload of those tables.
	void *field = nullptr;
	size_t bytes = 4;
	bool readSigned = false;
	Follow follow = Follow::Nothing;
	// When this is set, field stays null and the value is a whole array, so reading and writing
	// test it first.
	std::vector<int32_t> *thresholds = nullptr;
};

// Records the member's address and size, which frees the read and write code from knowing its
// type. The size check keeps out 2-byte members, which a 4-byte copy would run past, and 8-byte
// ones, which it would fill in part.
template <typename T> Target field(T &member, bool readSigned, Follow follow = Follow::Nothing)
{
	static_assert(sizeof(T) == 4 || sizeof(T) == 1);
	return Target{&member, sizeof(T), readSigned, follow, nullptr};
}

// The names that the component kinds share. The lookups for a single kind end here, so an empty
// answer means that none of them knew the name.
std::optional<Target> commonField(ComponentUpgradeBase &u, const std::string &name)
{
	if (name == "HitPoints")
	{
		return field(u.hitpoints, false, Follow::Units);
	}
	if (name == "HitPointPct")
	{
		return field(u.hitpointPct, true, Follow::Units);
	}
	return std::nullopt;
}

// Power and the two hit point values flag the player's units, while armour, thermal and resistance
// are stored without flagging any object.
std::optional<Target> bodyField(BodyUpgrade &u, const std::string &name)
{
	if (name == "Power")
	{
		return field(u.powerOutput, false, Follow::Units);
	}
	if (name == "Armour")
	{
		return field(u.armourKinetic, false);
	}
	if (name == "Thermal")
	{
		return field(u.armourHeat, true);
	}
	if (name == "Resistance")
	{
		return field(u.resistance, true);
	}
	return commonField(u, name);
}

std::optional<Target> brainField(BrainUpgrade &u, const std::string &name)
{
	if (name == "BaseCommandLimit")
	{
		return field(u.maxDroids, true);
	}
	if (name == "CommandLimitByLevel")
	{
		return field(u.maxDroidsMult, true);
	}
	if (name == "RankThresholds")
	{
		// Built by hand, since the thresholds are a vector and field() takes 4-byte and 1-byte
		// members.
		Target target;
		target.thresholds = &u.rankThresholds;
		return target;
	}
	return commonField(u, name);
}

std::optional<Target> propulsionField(PropulsionUpgrade &u, const std::string &name)
{
	if (name == "HitPointPctOfBody")
	{
		return field(u.hitpointPctOfBody, true, Follow::Units);
	}
	return commonField(u, name);
}

std::optional<Target> rangeField(RangeUpgrade &u, const std::string &name)
{
	if (name == "Range")
	{
		return field(u.range, false, Follow::UnitsAndStructures);
	}
	return commonField(u, name);
}

std::optional<Target> repairField(RepairUpgrade &u, const std::string &name)
{
	if (name == "RepairPoints")
	{
		return field(u.repairPoints, false);
	}
	return commonField(u, name);
}

std::optional<Target> constructField(ConstructUpgrade &u, const std::string &name)
{
	if (name == "ConstructorPoints")
	{
		return field(u.constructPoints, false);
	}
	return commonField(u, name);
}

std::optional<Target> weaponField(WeaponUpgrade &u, const std::string &name)
{
	// Built anew in each call, because the entries hold addresses inside the u passed in. A static
	// table would go on pointing at the first weapon and player asked for.
	const std::pair<const char *, Target> fields[] = {
	    {"MaxRange", field(u.longRange, false)},
	    {"ShortRange", field(u.shortRange, false)},
	    {"MinRange", field(u.minRange, false)},
	    {"HitChance", field(u.longHit, false)},
	    {"ShortHitChance", field(u.shortHit, false)},
	    {"FirePause", field(u.firePause, false)},
	    {"ReloadTime", field(u.reloadTime, false)},
	    {"Rounds", field(u.numRounds, false)},
	    {"Radius", field(u.radius, false)},
	    {"Damage", field(u.damage, false)},
	    {"MinimumDamage", field(u.minimumDamage, false)},
	    {"RadiusDamage", field(u.radiusDamage, false)},
	    {"RepeatDamage", field(u.periodicalDamage, false)},
	    {"RepeatTime", field(u.periodicalDamageTime, false)},
	    {"RepeatRadius", field(u.periodicalDamageRadius, false)},
	    {"EmpRadius", field(u.empRadius, false)},
	};
	for (const auto &[fieldName, target] : fields)
	{
		if (name == fieldName)
		{
			return target;
		}
	}
	return commonField(u, name);
}

// Structures are addressed by type alone, and the script's name plays no part. Any type without a
// case of its own lands on the structure limit, which is why the callers test knownType first.
Target buildingField(STRUCTURE_UPGRADE &u, int type)
{
	switch (type)
	{
	case UPGRADE_RESEARCH_POINTS:
		return field(u.research, false);
	case UPGRADE_MODULE_RESEARCH_POINTS:
		return field(u.moduleResearch, false);
	case UPGRADE_REPAIR_POINTS:
		return field(u.repair, false);
	case UPGRADE_POWER_POINTS:
		return field(u.power, false);
	case UPGRADE_MODULE_POWER_POINTS:
		return field(u.modulePower, false);
	case UPGRADE_PRODUCTION_POINTS:
		return field(u.production, false);
	case UPGRADE_MODULE_PRODUCTION_POINTS:
		return field(u.moduleProduction, false);
	case UPGRADE_REARM_POINTS:
		return field(u.rearm, false);
	case UPGRADE_ARMOUR:
		return field(u.armour, false);
	case UPGRADE_THERMAL:
		return field(u.thermal, false);
	case UPGRADE_RESISTANCE:
		return field(u.resistance, false);
	case UPGRADE_HITPOINTS:
		return field(u.hitpoints, false);
	default:
		return field(u.limit, false);
	}
}

// The value a read or write addresses, after the index and name checks; `type` is within 0 to 20.
std::optional<Target> locate(const execution_context_base &context, int player, const std::string &name, int type,
                             unsigned index)
{
	// Comes before any table is touched, since player indexes the upgrade array in each branch.
	SCRIPT_CHECK_PLAYER(context, std::nullopt);
	std::optional<Target> target;
	switch (type)
	{
	case COMP_BODY:
		SCRIPT_CHECK(context, index < asBodyStats.size(), std::nullopt, "Bad index");
		target = bodyField(asBodyStats[index].upgrade[player], name);
		break;
	case COMP_BRAIN:
		SCRIPT_CHECK(context, index < asBrainStats.size(), std::nullopt, "Bad index");
		target = brainField(asBrainStats[index].upgrade[player], name);
		break;
	case COMP_PROPULSION:
		SCRIPT_CHECK(context, index < asPropulsionStats.size(), std::nullopt, "Bad index");
		target = propulsionField(asPropulsionStats[index].upgrade[player], name);
		break;
	case COMP_REPAIRUNIT:
		SCRIPT_CHECK(context, index < asRepairStats.size(), std::nullopt, "Bad index");
		target = repairField(asRepairStats[index].upgrade[player], name);
		break;
	case COMP_ECM:
		SCRIPT_CHECK(context, index < asECMStats.size(), std::nullopt, "Bad index");
		target = rangeField(asECMStats[index].upgrade[player], name);
		break;
	case COMP_SENSOR:
		SCRIPT_CHECK(context, index < asSensorStats.size(), std::nullopt, "Bad index");
		target = rangeField(asSensorStats[index].upgrade[player], name);
		break;
	case COMP_CONSTRUCT:
		SCRIPT_CHECK(context, index < asConstructStats.size(), std::nullopt, "Bad index");
		target = constructField(asConstructStats[index].upgrade[player], name);
		break;
	case COMP_WEAPON:
		SCRIPT_CHECK(context, index < asWeaponStats.size(), std::nullopt, "Bad index");
		target = weaponField(asWeaponStats[index].upgrade[player], name);
		if (!target)
		{
			// Weapons report an unknown name with their own text, so this stands ahead of the
			// shared check after the switch.
			SCRIPT_CHECK(context, false, std::nullopt, "Invalid weapon method");
		}
		return target;
	default:
	{
		const size_t numStructureStats = asStructureStats.size();
		SCRIPT_CHECK(context, index < numStructureStats, std::nullopt, "Bad index");
		return buildingField(asStructureStats[index].upgrade[player], type);
	}
	}
	if (!target)
	{
		SCRIPT_CHECK(context, false, std::nullopt, "Upgrade component %s not found", name.c_str());
	}
	return target;
}

// Relies on the component kinds and the UPGRADE_ values forming one run of numbers, which lets a
// single type argument choose between components and structures.
bool knownType(int type)
{
	return type >= COMP_BODY && type <= UPGRADE_LIMIT;
}

void markStatsChanged(BASE_OBJECT *psObj)
{
	psObj->setFlag(OBJECT_FLAG_STATS_CHANGED, true);
}

void markUnits(int player)
{
	// Units away on a mission or in limbo use the same stats, so they are flagged along with those
	// on the current map.
	for (auto *lists : {&apsDroidLists[player], &mission.apsDroidLists[player], &apsLimboDroids[player]})
	{
		for (DROID *psDroid : *lists)
		{
			markStatsChanged(psDroid);
		}
	}
}

void markStructures(int player)
{
	for (auto *lists : {&apsStructLists[player], &mission.apsStructLists[player]})
	{
		for (STRUCTURE *psStruct : *lists)
		{
			markStatsChanged(psStruct);
		}
	}
}

// Existing structures of that kind follow a raised resistance, and their body points follow the hit points:
// in a campaign both ways, in a multiplayer game only upwards.
void updateExistingStructures(int player, unsigned index, int type, uint32_t newValue)
{
	STRUCTURE_STATS *psStats = &asStructureStats[index];
	// A reference to the live entry. It still holds the previous values because setUpgradeStats
	// calls this before it writes; after the write, the comparisons would set the new value
	// against itself and no raise would be seen.
	const STRUCTURE_UPGRADE &old = psStats->upgrade[player];
	for (auto *lists : {&apsStructLists[player], &mission.apsStructLists[player]})
	{
		for (STRUCTURE *psStruct : *lists)
		{
			if (psStruct->pStructureType != psStats)
			{
				continue;
			}
			// Resistance jumps to the new value, while body keeps its share of the full hit
			// points: 300 of 600 raised to 900 gives 300 * 900 / 600 = 450. An equal or lower
			// resistance leaves the structures as they are.
			if (type == UPGRADE_RESISTANCE && static_cast<uint32_t>(old.resistance) < newValue)
			{
				psStruct->resistance = static_cast<int16_t>(newValue);
			}
			else if (type == UPGRADE_HITPOINTS && (!bMultiPlayer || old.hitpoints < newValue))
			{
				// Nothing to scale from: the structure takes the new value as it is.
				psStruct->body = old.hitpoints == 0
				                     ? newValue
				                     : static_cast<uint32_t>(uint64_t(psStruct->body) * newValue / old.hitpoints);
			}
		}
	}
}

json readTarget(const Target &target)
{
	if (target.thresholds)
	{
		return json(*target.thresholds);
	}
	if (target.bytes == 1)
	{
		return json(static_cast<uint64_t>(*static_cast<uint8_t *>(target.field)));
	}
	uint32_t bits;
	// Copied as bits because the member can be any 4-byte type. readSigned then decides whether
	// 0xFFFFFFFF comes back as -1 or as 4294967295.
	std::memcpy(&bits, target.field, sizeof bits);
	return target.readSigned ? json(static_cast<int32_t>(bits)) : json(static_cast<uint64_t>(bits));
}
} // namespace

json getUpgradeStats(const execution_context_base &context, int player, const std::string &name, int type,
                     unsigned index)
{
	if (!knownType(type))
	{
		// A type outside the range gives null without a script error, whereas setUpgradeStats
		// reports it.
		return json();
	}
	const std::optional<Target> target = locate(context, player, name, type, index);
	return target ? readTarget(*target) : json();
}

bool setUpgradeStats(const execution_context_base &context, int player, const std::string &name, int type,
                     unsigned index, const json &newValue)
{
	const int value = json_variant(newValue).toInt();
	// Logged ahead of the checks, so a refused write appears in the sync log too.
	syncLogLine("setUpgradeStats", "stats[p%d,t%d,%s,i%d] = %d", player, type, name.c_str(), static_cast<int>(index),
	            value);
	if (!knownType(type))
	{
		SCRIPT_CHECK(context, false, false, "Component type not found for upgrade");
	}
	const std::optional<Target> target = locate(context, player, name, type, index);
	if (!target)
	{
		return false;
	}
	if (target->thresholds)
	{
		SCRIPT_CHECK(context, newValue.is_array(), false, "Level thresholds not an array!");
		const size_t length = newValue.size();
		// Named as the check's text names them: scripts see that text in their error reports.
		const BRAIN_STATS *psStats = &asBrainStats[index];
		// The vector is written in place and not resized: a shorter array replaces the leading
		// entries and keeps the rest, a longer one is refused. With 9 thresholds, an array of 3
		// changes entries 0 to 2.
		SCRIPT_CHECK(context, length <= psStats->upgrade[player].rankThresholds.size(), false,
		             "Invalid thresholds array length");
		for (size_t k = 0; k < length; ++k)
		{
			(*target->thresholds)[k] = json_variant(newValue[k]).toInt();
		}
		return true;
	}
	if (type == UPGRADE_RESISTANCE || type == UPGRADE_HITPOINTS)
	{
		updateExistingStructures(player, index, type, static_cast<uint32_t>(value));
	}
	// field() recorded the width; a 4-byte copy into a 1-byte member would overwrite what lies
	// behind it.
	if (target->bytes == 1)
	{
		*static_cast<uint8_t *>(target->field) = static_cast<uint8_t>(value);
	}
	else
	{
		std::memcpy(target->field, &value, sizeof value);
	}
	// Flagging follows the write, so whoever acts on the flag finds the new value. Sensor and ECM
	// ranges reach structures as well as units.
	if (target->follow != Follow::Nothing)
	{
		markUnits(player);
	}
	if (target->follow == Follow::UnitsAndStructures)
	{
		markStructures(player);
	}
	return true;
}

// The object carries the player and index, and properties maps a script's name to the type number.
// A name missing there gives null without a script error.
nlohmann::json GameEntityRules::getPropertyValue(const execution_context_base &context, const std::string &name) const
{
	const auto it = properties.find(name);
	return it == properties.end() ? json() : getUpgradeStats(context, player, name, it->second, index);
}

// Answers true or false for a known name, as setUpgradeStats decides, and null for an unknown one,
// so a refused value can be told from a property that does not exist.
nlohmann::json GameEntityRules::setPropertyValue(const execution_context_base &context, const std::string &name,
                                                 const nlohmann::json &newValue)
{
	const auto it = properties.find(name);
	return it == properties.end() ? json() : json(setUpgradeStats(context, player, name, it->second, index, newValue));
}
} // namespace vxapi
