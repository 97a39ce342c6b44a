// The off-world object lists of the mission record and the units kept between missions.
#pragma once

#include <list>

#include "data/levels.h"
#include "objects/baseobject.h"
#include "objects/objectlist.h"

struct DROID;
struct STRUCTURE;
struct FEATURE;

struct MISSION_LISTS
{
	ObjectList<DROID> apsDroidLists[MAX_PLAYERS];
	ObjectList<STRUCTURE> apsStructLists[MAX_PLAYERS];
	ObjectList<FEATURE> apsFeatureLists;
	std::list<BASE_OBJECT *> apsSensorList;
};

extern MISSION_LISTS mission;
extern ObjectList<DROID> apsLimboDroids[MAX_PLAYERS];
// During an off-world mission the home base's structures stay in the mission lists and keep producing power.
extern bool offWorldKeepLists;
// The type of the mission at the time a script asked for the next level.
extern LEVEL_TYPE prevMissionType;

bool missionIsOffworld();
