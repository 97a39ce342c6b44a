// The structure stats file: one record per group, keyed by its id.
#include "structurestatsfile.h"

#include "lib/framework/debug.h"
#include "lib/framework/vxconfig.h"
#include "src/stats/stats.h"
#include "src/structure/structurestats.h"

#include <cstring>

namespace
{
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
} // namespace

bool loadStructureStats(VxConfig &ini)
{
	ASSERT(ini.isAtDocumentRoot(), "VxConfig instance is in the middle of traversal");
	const std::vector<VxString> groups = ini.childGroups();
	// Records register their address by id, so the table is sized once before it is filled.
	asStructureStats.clear();
	asStructureStats.resize(groups.size());
	bool haveDemolish = false;
	for (size_t index = 0; index < groups.size(); ++index)
	{
		STRUCTURE_STATS &stats = asStructureStats[index];
		ini.beginGroup(groups[index]);
		loadStats(ini, &stats, index);
		stats.ref = STAT_STRUCTURE + static_cast<uint32_t>(index);
		const std::string typeName = ini.string("type").toUtf8();
		const bool known = structureTypeFromName(typeName, stats.type);
		stats.baseWidth = ini.value("width", 1).toInt();
		stats.baseBreadth = ini.value("breadth", 1).toInt();
		stats.powerToBuild = ini.value("buildPower", 0).toUInt();
		ini.endGroup();
		if (!known)
		{
			ASSERT(false, "Invalid structure type \"%s\" of \"%s\"", typeName.c_str(), stats.id.c_str());
			unregisterStatsId(&stats);
			releaseStructureStats();
			return false;
		}
		haveDemolish |= stats.type == REF_DEMOLISH;
	}
	if (!haveDemolish)
	{
		debug(LOG_ERROR, "No \"DEMOLISH\" structure in the structure stats");
		releaseStructureStats();
		return false;
	}
	return true;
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
