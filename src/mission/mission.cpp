// The campaign mission flow.
#include "src/mission/mission.h"

#include "lib/framework/notbuilt.h"

// Nothing of the mission is set up yet (no map, no mission state); level loading goes on around it.
bool startMission(LEVEL_TYPE, const GameLoadDetails &)
{
	VX_NOT_BUILT_YET("startMission");
	return true;
}

bool startMissionSave(LEVEL_TYPE)
{
	VX_NOT_BUILT_YET("startMissionSave");
	return false;
}
