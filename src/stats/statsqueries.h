// What stats-defined equipment a world object carries.
#pragma once

#include "stats/statsdef.h"

struct BASE_OBJECT;

// What kind of object a stats record makes; false for null.
bool isStructureStat(const BASE_STATS *psStats);
bool isFeatureStat(const BASE_STATS *psStats);
bool isTemplateStat(const BASE_STATS *psStats);
bool isResearchStat(const BASE_STATS *psStats);

bool objCarriesWeapon(const BASE_OBJECT *psObj);
SENSOR_STATS *objActiveRadar(const BASE_OBJECT *psObj);
bool objHasRadarDetector(const BASE_OBJECT *psObj);
