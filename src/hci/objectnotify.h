// Interface notifications and stats-kind tests the object code uses.
#pragma once

struct BASE_STATS;
struct DROID;

bool isStructureStat(const BASE_STATS *psStats);
bool isFeatureStat(const BASE_STATS *psStats);
void intNotifyGroupChange(const DROID *psCommander);
