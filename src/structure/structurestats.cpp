// Structure stats lookups.
#include "structure/structurestats.h"

// Holds the structure stats table; the lookup scans it for the first matching id.
std::vector<STRUCTURE_STATS> asStructureStats;

int32_t structStatsIndexByName(const char *name)
{
	for (size_t i = 0; i < asStructureStats.size(); ++i)
	{
		if (asStructureStats[i].id == name)
		{
			return int32_t(i);
		}
	}
	return -1;
}
