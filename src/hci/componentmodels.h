// What the interface's pictures need of a component: its slot and its models.
#pragma once

#include "src/stats/statsdef.h"

struct iIMDBaseShape;

// The component slot of a stats record (COMP_WEAPON for weapons); COMP_NUMCOMPONENTS for stats that are no
// component.
COMP_TYPE componentTypeOfStat(const BASE_STATS *stats);
// The component's model and its mount model (either may be null); a brain shows its turret weapon's. False for a
// type that is no component slot (COMP_NUMCOMPONENTS logs it).
bool StatGetComponentIMD(const BASE_STATS *stats, int compType, iIMDBaseShape **model, iIMDBaseShape **mount);
