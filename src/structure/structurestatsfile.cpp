// The structure stats file: one record per group, keyed by its id.
#include "structurestatsfile.h"

#include "lib/framework/debug.h"
#include "lib/framework/vxconfig.h"
#include "src/stats/stats.h"
#include "src/structure/structurestats.h"

#include <cstring>

uint16_t structureEffectModifier[WE_NUMEFFECTS][NUM_STRUCT_STRENGTH];

namespace
{
const char *const strengthNames[NUM_STRUCT_STRENGTH] = {"SOFT", "MEDIUM", "HARD", "BUNKER"};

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
		if (structureTypeNames[i] && name == structureTypeNames[i])
		{
			type = static_cast<STRUCTURE_TYPE>(i);
			return true;
		}
	}
	return false;
}
// NUM_STRUCT_STRENGTH for a name that is none of them.
STRUCT_STRENGTH strengthFromName(const std::string &name)
{
	int strength = 0;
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
	size_t n = 0;
	for (const VxString &group : groups)
	{
		if (group.toUtf8() == "_config_")
		{
			continue;
		}
		STRUCTURE_STATS &stats = asStructureStats[n];
		stats = STRUCTURE_STATS();
		ini.beginGroup(group);
		loadStats(ini, &stats, n);
		stats.ref = STAT_STRUCTURE + static_cast<uint32_t>(n);
		const std::string typeName = ini.string("type").toUtf8();
		if (!structureTypeFromName(typeName, stats.type))
		{
			ASSERT(false, "Invalid type '%s' of structure '%s'", typeName.c_str(), stats.id.c_str());
			unregisterStatsId(&stats);
			ini.endGroup();
			continue;
		}
		const std::string strengthName = ini.string("strength").toUtf8();
		stats.strength = strengthFromName(strengthName);
		if (stats.strength == NUM_STRUCT_STRENGTH)
		{
			ASSERT(false, "Invalid strength '%s' of structure '%s'", strengthName.c_str(), stats.id.c_str());
			stats.strength = STRENGTH_SOFT;
		}
		stats.baseWidth = ini.value("width", 1).toInt();
		if (stats.baseWidth > 100)
		{
			ASSERT(false, "Invalid width '%d' for structure '%s'", stats.baseWidth, stats.id.c_str());
			stats.baseWidth = 100;
		}
		stats.baseBreadth = ini.value("breadth", 1).toInt();
		if (stats.baseBreadth > 99)
		{
			ASSERT(false, "Invalid breadth '%d' for structure '%s'", stats.baseBreadth, stats.id.c_str());
			stats.baseBreadth = 99;
		}
		stats.powerToBuild = ini.value("buildPower", 0).toUInt();
		ini.endGroup();
		++n;
	}
	asStructureStats.resize(n);
	for (const STRUCTURE_STATS &stats : asStructureStats)
	{
		if (stats.type == REF_DEMOLISH)
		{
			return true;
		}
	}
	ASSERT(false, "Destroy structure stat not found");
	return false;
}

bool releaseStructureStats()
{
	for (const STRUCTURE_STATS &stats : asStructureStats)
	{
		unregisterStatsId(&stats);
	}
	asStructureStats.clear();
	return true;
}

bool loadStructureStrengthModifiers(VxConfig &ini)
{
	for (auto &row : structureEffectModifier)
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
			structureEffectModifier[effect][strength] = static_cast<uint16_t>(ini.value(key, 100).toInt());
		}
		ini.endGroup();
	}
	return true;
}
