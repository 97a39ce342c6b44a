// An empty world for object tests and benchmarks: clock set, groups and object memory ready, and the
// empty component at index 0 of every component table, which every unit needs.
#pragma once

#include "lib/gamelib/gtime.h"
#include "objects/group.h"
#include "objects/objmem.h"
#include "stats/stats.h"

inline void setUpEmptyWorld()
{
	gameTime = 1000;
	deltaGameTime = 100;
	grpSetUp();
	objmemSetUp();
	statsAllocBody(1);
	statsAllocBrain(1);
	statsAllocPropulsion(1);
	statsAllocSensor(1);
	statsAllocECM(1);
	statsAllocRepair(1);
	statsAllocConstruct(1);
	statsAllocWeapons(1);
}
