// What stats-defined equipment a world object carries.
#pragma once

#include "stats/statsdef.h"

struct BASE_OBJECT;

bool objCarriesWeapon(const BASE_OBJECT *psObj);
SENSOR_STATS *objActiveRadar(const BASE_OBJECT *psObj);
bool objHasRadarDetector(const BASE_OBJECT *psObj);
