// The off-world object lists of the mission record and the units kept between missions.
#pragma once

#include <list>

#include "data/levels.h"
#include "objects/baseobject.h"
#include "objects/objectlist.h"

struct DROID;
struct STRUCTURE;
struct FEATURE;

// Position of a unit kept in a list other than the current map's.
constexpr int32_t OFF_MAP_POS = 65024;

struct MISSION_LISTS
{
	LEVEL_TYPE type = LDS_NONE; // of the running mission; LDS_NONE when none
	int32_t startTime = 0;      // ms of game time when the mission clock started
	int32_t time = -1;          // time limit, ms; -1 none
	int32_t ETA = -1;           // reinforcement interval, ms; -1 none
	uint32_t cheatTime = 0;     // game time when the clock was stopped; 0 running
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
bool missionForReInforcements();
bool missionCanReEnforce();
bool missionIsLimboExpand();
