// Where damaged units go for repair, whom repairers serve next, and the work idle builders and repairers find.
#pragma once

#include <cstdint>

#include "droid/orderdef.h"
#include "structure/structuredef.h"

struct DROID;
struct STRUCTURE;

// True when the world position lies inside the map's scroll limits.
bool onScrollArea(int32_t x, int32_t y);
// The repair area nearest the unit decides; a facility there beats a repair unit; ties are spread at random.
RtrChoice chooseRepairPoint(DROID *psDroid);
// The damaged friendly unit to serve next within the radius, or null. Undamaged units sent for repair that are
// met on the way are released. psFacility is the searching repair facility, null for a repair unit.
DROID *_findSomeoneToRepair(const STRUCTURE *psFacility, int32_t x, int32_t y, uint32_t radius, unsigned player);
DROID *findSomeoneToRepairFrom(STRUCTURE *psFacility, uint32_t radius);
// Builders and repairers look around for work; true for them, false for every other unit.
bool tryStartHelpAction(DROID *psDroid);
STRUCTURE *FindAFactory(unsigned player, STRUCTURE_TYPE kind);
STRUCTURE *FindARepairFacility(unsigned player);
