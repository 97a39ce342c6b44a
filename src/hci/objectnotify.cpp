// Stats-kind tests by reference kind; group changes need no refresh while no interface is up.
#include "hci/objectnotify.h"

#include "stats/statsdef.h"

bool isStructureStat(const BASE_STATS *psStats)
{
	return psStats != nullptr && psStats->hasType(STAT_STRUCTURE);
}

bool isFeatureStat(const BASE_STATS *psStats)
{
	return psStats != nullptr && psStats->hasType(STAT_FEATURE);
}

void intNotifyGroupChange(const DROID *) {}
