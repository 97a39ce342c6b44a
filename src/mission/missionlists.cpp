// Mission lists exist from program start; no off-world map is loaded until missions run.
#include "mission/missionlists.h"

MISSION_LISTS mission;
ObjectList<DROID> apsLimboDroids[MAX_PLAYERS];
bool offWorldKeepLists = false;
LEVEL_TYPE prevMissionType = LDS_COMPLETE;

bool missionIsOffworld()
{
	return false;
}
