// The structure stats file: one record per group, keyed by its id.
#include "structurestatsfile.h"

#include "lib/framework/debug.h"
#include "lib/framework/vxconfig.h"
#include "lib/ivis_opengl/imd.h"
#include "src/stats/stats.h"
#include "src/structure/favoritestructs.h"
#include "src/structure/structurestats.h"

#include <algorithm>
#include <cstring>
#include <optional>

// Reads structure stats and strength modifiers from configuration into global tables.
// loadStructureStats fills asStructureStats group by group, with helpers for upgrade values,
// models and turrets, then trims the table and looks up the demolish record. Records are
// registered by address under their id, so the table must not be reallocated while loaded, and
// releaseStructureStats unregisters them before clearing it. The damage level is set by the first
// configuration read and holds until release.
uint16_t structureStrengthModifiers[WE_NUMEFFECTS][NUM_STRUCT_STRENGTH];
// These three are indices into asStructureStats, not pointers; if several records share a module
// kind, the last one read wins.
uint32_t factoryModuleStat = 0;
uint32_t powerModuleStat = 0;
uint32_t researchModuleStat = 0;
// Points into asStructureStats, so it is set after the table's last resize and reset whenever the
// table is cleared for good.
STRUCTURE_STATS *g_psStatDestroyStruct = nullptr;

namespace
{
// Positions match STRUCT_STRENGTH, because strengthFromName returns the index as the enum value.
const char *const strengthNames[NUM_STRUCT_STRENGTH] = {"SOFT", "MEDIUM", "HARD", "BUNKER"};

// The position is the enum value. STRUCTURE_TYPE has no 14, and the null entry there keeps
// DEMOLISH at 15 and all later names in step.
const char *const structureTypeNames[NUM_DIFF_BUILDINGS] = {
    "HQ",
    "FACTORY",
    "FACTORY MODULE",
    "POWER GENERATOR",
    "POWER MODULE",
    "RESOURCE EXTRACTOR",
    "DEFENSE",
    "WALL",
    "CORNER WALL",
    "GENERIC",
    "RESEARCH",
    "RESEARCH MODULE",
    "REPAIR FACILITY",
    "COMMAND RELAY",
    nullptr,
    "DEMOLISH",
    "CYBORG FACTORY",
    "VTOL FACTORY",
    "LAB",
    "REARM PAD",
    "MISSILE SILO",
    "SAT UPLINK",
    "GATE",
    "LASSAT",
    "FORTRESS",
};

bool structureTypeFromName(const std::string &name, STRUCTURE_TYPE &type)
{
	for (int i = 0; i < NUM_DIFF_BUILDINGS; ++i)
	{
		// The null test must come first, since comparing a string with a null pointer is
		// undefined. On failure the caller's type keeps its old value.
		if (structureTypeNames[i] && name == structureTypeNames[i])
		{
			type = static_cast<STRUCTURE_TYPE>(i);
			return true;
		}
	}
	return false;
}
int baseStructDamageExpLevel = -1; // unset

// One number of "userLimits": fractions are cut off; a value no 32-bit limit can hold is not a limit.
std::optional<int32_t> limitValue(const nlohmann::json &value)
{
	if (!value.is_number())
		return std::nullopt;
	const double number = value.get<double>();
	// Converting a double outside the int32_t range is undefined, so this runs before the cast.
	// The open bounds let 2147483647.9 through to be cut to 2147483647, and the negated form also
	// turns NaN away.
	if (!(number > -2147483649.0 && number < 2147483648.0))
		return std::nullopt;
	return static_cast<int32_t>(number);
}

// A component of the kind with the id, or null.
COMPONENT_STATS *componentById(const std::string &id, COMPONENT_TYPE kind)
{
	COMPONENT_STATS *psComp = lookupStatsById(id);
	// Checking the kind makes the callers' static_cast to the ECM, sensor or weapon type valid; an
	// id of another kind counts as not found.
	return psComp != nullptr && psComp->compType == kind ? psComp : nullptr;
}

uint32_t upgradeValue(const VxConfig &ini, const char *key, uint32_t fallback)
{
	return ini.contains(key) ? ini.value(key, int(fallback)).toUInt() : fallback;
}

void loadUpgradeValues(VxConfig &ini, STRUCTURE_STATS &stats)
{
	// Values are gathered in base first and copied to the players at the end, so whatever is set
	// after that copy would not reach them.
	STRUCTURE_UPGRADE &b = stats.base;
	b.research = upgradeValue(ini, "researchPoints", 0);
	b.moduleResearch = upgradeValue(ini, "moduleResearchPoints", 0);
	b.repair = upgradeValue(ini, "repairPoints", 0);
	b.power = upgradeValue(ini, "powerPoints", 0);
	b.modulePower = upgradeValue(ini, "modulePowerPoints", 0);
	b.production = upgradeValue(ini, "productionPoints", 0);
	b.moduleProduction = upgradeValue(ini, "moduleProductionPoints", 0);
	b.rearm = upgradeValue(ini, "rearmPoints", 0);
	b.armour = upgradeValue(ini, "armour", 0);
	b.thermal = upgradeValue(ini, "thermal", 0);
	b.hitpoints = upgradeValue(ini, "hitpoints", 1);
	b.resistance = int32_t(upgradeValue(ini, "resistance", 0));
	b.limit = UINT32_MAX;
	stats.minLimit = 0;
	stats.maxLimit = -1;
	const nlohmann::json limits = ini.json("userLimits");
	std::optional<int32_t> minLimit, limit, maxLimit;
	// The order is minimum, current limit, maximum: [0, 5, 10] gives minLimit 0, limit 5 and
	// maxLimit 10. Further entries are ignored.
	if (limits.is_array() && limits.size() >= 3)
	{
		minLimit = limitValue(limits[0]);
		limit = limitValue(limits[1]);
		maxLimit = limitValue(limits[2]);
	}
	// All three must be valid or none is used: [0, "5", 10] logs an error and leaves the defaults
	// set above.
	if (minLimit && limit && maxLimit)
	{
		stats.minLimit = *minLimit;
		// A limit of -1 becomes UINT32_MAX here, which is the value for no limit.
		b.limit = uint32_t(*limit);
		stats.maxLimit = *maxLimit;
	}
	else if (!limits.is_null())
	{
		debug(LOG_ERROR, "Invalid userLimits of structure '%s'", stats.id.c_str());
	}
	for (auto &upgrade : stats.upgrade)
	{
		upgrade = b;
	}
}

std::string trimmed(const std::string &name)
{
	constexpr const char *space = " \t\n\r\f\v";
	const size_t first = name.find_first_not_of(space);
	// The end is searched only when something other than white space exists. For " a b " first is
	// 1 and the last position is 3, so three characters, "a b", are kept.
	return first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(space) - first + 1);
}

// A missing model keeps its place in the list as a null entry, so the stages keep their positions.
void loadModels(VxConfig &ini, STRUCTURE_STATS &stats)
{
	const nlohmann::json list = ini.json("structureModel");
	// A single value is wrapped in an array, so one name and a list of names take the same path.
	// An absent model arrives as null and is skipped by the string test, leaving the list empty.
	for (const auto &entry : list.is_array() ? list : nlohmann::json::array({list}))
	{
		// Unlike a model that cannot be found, an entry that is not text takes up no place in the
		// list.
		if (!entry.is_string())
		{
			continue;
		}
		const std::string name = trimmed(entry.get<std::string>());
		iIMDBaseShape *psModel = name.empty() ? nullptr : modelGet(name);
		ASSERT(psModel != nullptr, "Cannot find the PIE structureModel '%s' for structure '%s'", name.c_str(),
		       stats.id.c_str());
		stats.pIMD.push_back(psModel);
	}
	const std::string base = trimmed(ini.string("baseModel", "").toUtf8());
	if (!base.empty())
	{
		stats.pBaseIMD = modelGet(base);
		ASSERT(stats.pBaseIMD != nullptr, "Cannot find the PIE baseModel '%s' for structure '%s'", base.c_str(),
		       stats.id.c_str());
	}
}

void loadTurrets(VxConfig &ini, STRUCTURE_STATS &stats)
{
	const std::string ecm = ini.string("ecmID", "ZNULLECM").toUtf8();
	// An unknown id leaves a null pointer and is reported, but the structure is still loaded, so
	// users of pECM and pSensor must expect null.
	stats.pECM = static_cast<ECM_STATS *>(componentById(ecm, COMP_ECM));
	ASSERT(stats.pECM != nullptr, "Invalid ECM found for '%s'", stats.id.c_str());
	const std::string sensor = ini.string("sensorID", "ZNULLSENSOR").toUtf8();
	stats.pSensor = static_cast<SENSOR_STATS *>(componentById(sensor, COMP_SENSOR));
	ASSERT(stats.pSensor != nullptr, "Invalid sensor found for structure '%s'", stats.id.c_str());
	std::vector<std::string> weapons;
	const nlohmann::json list = ini.json("weapons");
	if (list.is_array())
	{
		for (const auto &entry : list)
		{
			weapons.push_back(entry.is_string() ? entry.get<std::string>() : std::string());
		}
	}
	// psWeapStat has MAX_WEAPONS places, so the list must be cut before the loop writes to it.
	if (weapons.size() > MAX_WEAPONS)
	{
		ASSERT(false, "Too many weapons are attached to structure '%s'. Maximum is %d", stats.id.c_str(), MAX_WEAPONS);
		weapons.resize(MAX_WEAPONS);
	}
	stats.numWeaps = 0;
	for (std::string &name : weapons)
	{
		name = trimmed(name);
		auto *psWeapon = static_cast<WEAPON_STATS *>(componentById(name, COMP_WEAPON));
		if (psWeapon == nullptr)
		{
			ASSERT(false, "Invalid item '%s' in list of weapons of structure '%s' ", name.c_str(), stats.id.c_str());
			// The first bad name ends the list, so the slots below numWeaps are never null. With a
			// bad second name out of three, numWeaps stays 1 and the third weapon is dropped too.
			break;
		}
		stats.psWeapStat[stats.numWeaps++] = psWeapon;
	}
	// Adds three yes-or-no values: an ECM turret, a sensor turret and having weapons. More than
	// one is reported, but the record is kept as read.
	const int turretKinds = (stats.pECM && stats.pECM->location == LOC_TURRET) +
	                        (stats.pSensor && stats.pSensor->location == LOC_TURRET) + (stats.numWeaps > 0);
	ASSERT(turretKinds <= 1, "Too many turret types for structure '%s'", stats.id.c_str());
}

// Reads "_config_"; false on an invalid level.
bool loadStructureConfig(VxConfig &ini)
{
	ini.beginGroup("_config_");
	// A value that is not a number or text of one counts as unset.
	bool converted = false;
	// The conversion flag separates a real number from unusable text, which then falls back to 1
	// instead of being judged by the range check.
	int level = ini.value("baseStructDamageExpLevel", 1).toInt(&converted);
	// The group is closed before any return, so the reader is back at the root even when the level
	// is refused.
	ini.endGroup();
	if (!converted)
	{
		level = 1;
	}
	if (level < 0 || level >= 10)
	{
		ASSERT(false, "Invalid _config_ \"baseStructDamageExpLevel\" value: \"%d\"", level);
		return false;
	}
	// The first level read stays in force. A later file with another level is logged, but it
	// neither changes the value nor fails the load.
	if (baseStructDamageExpLevel < 0)
	{
		baseStructDamageExpLevel = level;
	}
	else if (baseStructDamageExpLevel != level)
	{
		debug(LOG_ERROR, "Non-matching structure JSON baseStructDamageExpLevel");
		debug(LOG_INFO,
		      "Structure JSON file \"%s\" has specified a baseStructDamageExpLevel (\"%d\") that does not match the "
		      "first loaded structure JSON's baseStructDamageExpLevel (\"%d\")",
		      ini.fileName().toUtf8().c_str(), level, baseStructDamageExpLevel);
	}
	return true;
}

// NUM_STRUCT_STRENGTH for a name that is none of them.
STRUCT_STRENGTH strengthFromName(const std::string &name)
{
	int strength = 0;
	// The count test must precede the array access; running off the end yields
	// NUM_STRUCT_STRENGTH, which callers have to catch before using it as an index.
	while (strength < NUM_STRUCT_STRENGTH && name != strengthNames[strength])
	{
		++strength;
	}
	return static_cast<STRUCT_STRENGTH>(strength);
}
} // namespace

bool loadStructureStats(VxConfig &ini)
{
	ASSERT(ini.isAtDocumentRoot(), "VxConfig instance is in the middle of traversal");
	const std::vector<VxString> groups = ini.childGroups();
	// Records register their address by id, so the table is sized once before it is filled.
	asStructureStats.clear();
	asStructureStats.resize(groups.size());
	// Counts accepted records, not groups. With the groups _config_, A and B, A goes to slot 0 and
	// B to slot 1, and the spare third slot is cut off after the loop.
	size_t n = 0;
	bool refused = false;
	for (const VxString &group : groups)
	{
		if (group.toUtf8() == "_config_")
		{
			if (!loadStructureConfig(ini))
			{
				// Drops the slots not yet filled; records read before the bad configuration stay
				// in the table.
				asStructureStats.resize(n);
				return false;
			}
			continue;
		}
		STRUCTURE_STATS &stats = asStructureStats[n];
		// The slot may still hold parts of a record refused for its type, so it is reset before
		// reading.
		stats = STRUCTURE_STATS();
		ini.beginGroup(group);
		loadStats(ini, &stats, n);
		// The index is part of ref, and checkSpecificStructExists relies on that to match a
		// structure to its record.
		stats.ref = STAT_STRUCTURE + static_cast<uint32_t>(n);
		const std::string typeName = ini.string("type").toUtf8();
		if (!structureTypeFromName(typeName, stats.type))
		{
			ASSERT(false, "Invalid type '%s' of structure '%s'", typeName.c_str(), stats.id.c_str());
			// loadStats has already registered this address. As n does not advance, the next
			// record reuses the slot, and the refused id would otherwise lead to that record.
			unregisterStatsId(&stats);
			ini.endGroup();
			continue;
		}
		if (stats.type == REF_FACTORY_MODULE)
		{
			factoryModuleStat = uint32_t(n);
		}
		else if (stats.type == REF_POWER_MODULE)
		{
			powerModuleStat = uint32_t(n);
		}
		else if (stats.type == REF_RESEARCH_MODULE)
		{
			researchModuleStat = uint32_t(n);
		}
		loadUpgradeValues(ini, stats);
		if (stats.base.hitpoints > UINT16_MAX)
		{
			// Body points are kept to 16 bits when repaired; more would wrap round.
			debug(LOG_ERROR, "Structure '%s' has %u hitpoints, more than %u", stats.id.c_str(), stats.base.hitpoints,
			      unsigned(UINT16_MAX));
			// Loading goes on so that further records are still read and checked; the function
			// returns false at the end.
			refused = true;
		}
		const nlohmann::json flags = ini.json("flags");
		// A value that is not an array counts as no flags, and names other than "Connected" are
		// passed over without a message.
		for (const auto &flag : flags.is_array() ? flags : nlohmann::json::array())
		{
			if (flag.is_string() && flag.get<std::string>() == "Connected")
			{
				stats.flags |= STRUCTURE_FLAG_CONNECTED;
			}
		}
		const std::string strengthName = ini.string("strength").toUtf8();
		stats.strength = strengthFromName(strengthName);
		if (stats.strength == NUM_STRUCT_STRENGTH)
		{
			ASSERT(false, "Invalid strength '%s' of structure '%s'", strengthName.c_str(), stats.id.c_str());
			// The invalid value equals the size of the strength tables, so it must not stay in the
			// record as an index.
			stats.strength = STRENGTH_SOFT;
		}
		// The sizes are unsigned: a negative one is far above the limit and is cut to it.
		const uint32_t width = ini.value("width", 0).toUInt();
		if (width > 100)
		{
			ASSERT(false, "Invalid width '%d' for structure '%s'", int(width), stats.id.c_str());
		}
		stats.baseWidth = int32_t(std::min<uint32_t>(width, 100));
		const uint32_t breadth = ini.value("breadth", 0).toUInt();
		if (breadth > 99)
		{
			ASSERT(false, "Invalid breadth '%d' for structure '%s'", int(breadth), stats.id.c_str());
		}
		stats.baseBreadth = int32_t(std::min<uint32_t>(breadth, 99));
		stats.height = ini.value("height", 0).toUInt();
		stats.buildPower = ini.value("buildPower", 0).toUInt();
		stats.buildPoints = ini.value("buildPoints", 0).toUInt();
		loadModels(ini, stats);
		loadTurrets(ini, stats);
		stats.combinesWithWall = ini.value("combinesWithWall", false).toBool();
		ini.endGroup();
		++n;
	}
	// Shrinking a vector does not move its elements, so the addresses registered during the loop
	// stay valid.
	asStructureStats.resize(n);
	parseFavoriteStructs();
	g_psStatDestroyStruct = nullptr;
	for (STRUCTURE_STATS &stats : asStructureStats)
	{
		if (stats.type == REF_DEMOLISH)
		{
			g_psStatDestroyStruct = &stats;
			// The first demolish record is taken. Without one the load fails, even if all other
			// records were read.
			return !refused;
		}
	}
	ASSERT(false, "Destroy structure stat not found");
	return false;
}

bool releaseStructureStats()
{
	// Runs while the table is still filled; it must stay ahead of the clearing below.
	packFavoriteStructs();
	for (const STRUCTURE_STATS &stats : asStructureStats)
	{
		// Ids are registered with the records' addresses, so they have to go before clear()
		// destroys the records.
		unregisterStatsId(&stats);
	}
	asStructureStats.clear();
	g_psStatDestroyStruct = nullptr;
	factoryModuleStat = powerModuleStat = researchModuleStat = 0;
	// Lets the next load set its own level; without this the old one would stay and a new level
	// would be logged as a mismatch.
	baseStructDamageExpLevel = -1;
	return true;
}

unsigned structDamageExpLevel()
{
	// Before any level is read the answer is 1, the same default the loader uses for an absent
	// value.
	return baseStructDamageExpLevel < 0 ? 1 : unsigned(baseStructDamageExpLevel);
}

bool isLasSat(const STRUCTURE_STATS *psStats)
{
	ASSERT_OR_RETURN(false, psStats != nullptr, "LasSat is invalid?");
	// Only the first weapon slot decides; a structure without weapons has null there and gives
	// false.
	return psStats->psWeapStat[0] != nullptr && psStats->psWeapStat[0]->weaponSubClass == WSC_LAS_SAT;
}

bool loadStructureStrengthModifiers(VxConfig &ini)
{
	// The whole table goes back to 100 first, so pairs the file leaves out get 100 and nothing
	// survives from an earlier load.
	for (auto &row : structureStrengthModifiers)
	{
		for (auto &entry : row)
		{
			entry = 100;
		}
	}
	ASSERT(ini.isAtDocumentRoot(), "VxConfig instance is in the middle of traversal");
	for (const VxString &group : ini.childGroups())
	{
		WEAPON_EFFECT effect;
		if (!getWeaponEffect(group.toUtf8(), &effect))
		{
			debug(LOG_FATAL, "Invalid Weapon Effect - %s", group.toUtf8().c_str());
			// Skips the group before beginGroup, so there is no group to close. Unknown effects
			// and strengths are logged, but the function still returns true.
			continue;
		}
		ini.beginGroup(group);
		for (const VxString &key : ini.childKeys())
		{
			const std::string name = key.toUtf8();
			const STRUCT_STRENGTH strength = strengthFromName(name);
			if (strength == NUM_STRUCT_STRENGTH)
			{
				debug(LOG_ERROR, "Unsupported structure strength %s", name.c_str());
				continue;
			}
			structureStrengthModifiers[effect][strength] = static_cast<uint16_t>(ini.value(key, 100).toInt());
		}
		ini.endGroup();
	}
	return true;
}
