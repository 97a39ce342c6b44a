// The mission record exists from program start; the tests on the type of the running mission.
#include "objects/missionlists.h"

MISSION_LISTS mission;
ObjectList<DROID> apsLimboDroids[MAX_PLAYERS];
bool offWorldKeepLists = false;
LEVEL_TYPE prevMissionType = LDS_COMPLETE;

bool missionIsOffworld()
{
	return mission.type == LDS_MKEEP || mission.type == LDS_MCLEAR || mission.type == LDS_MKEEP_LIMBO;
}

bool missionForReInforcements()
{
	return mission.type == LDS_CAMSTART || mission.type == LDS_CAMCHANGE || missionIsOffworld();
}

bool missionCanReEnforce()
{
	return mission.ETA >= 0 && missionForReInforcements();
}

bool missionIsLimboExpand()
{
	return mission.type == LDS_EXPAND_LIMBO;
}
