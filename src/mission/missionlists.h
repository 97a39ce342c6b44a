// The off-world object lists of the mission record and the units kept between missions.
#pragma once

#include <list>

#include "objects/baseobject.h"

struct DROID;
struct STRUCTURE;
struct FEATURE;

struct MISSION_LISTS
{
	std::list<DROID *> apsDroidLists[MAX_PLAYERS];
	std::list<STRUCTURE *> apsStructLists[MAX_PLAYERS];
	std::list<FEATURE *> apsFeatureLists;
	std::list<BASE_OBJECT *> apsSensorList;
};

extern MISSION_LISTS mission;
extern std::list<DROID *> apsLimboDroids[MAX_PLAYERS];
// During an off-world mission the home base's structures stay in the mission lists and keep producing power.
extern bool offWorldKeepLists;

bool missionIsOffworld();
