// Mission statistics: the counters game code raises while a mission runs.
#include "mission/scores.h"

#include <cstdlib>

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"

bool gameCheated = false;

namespace
{
MISSION_DATA missionData;
} // namespace

void scoreUpdateVar(unsigned index)
{
	switch (index)
	{
	case WD_UNITS_BUILT:
		++missionData.unitsBuilt;
		break;
	case WD_UNITS_KILLED:
		++missionData.unitsKilled;
		break;
	case WD_UNITS_LOST:
		++missionData.unitsLost;
		break;
	case WD_STR_BUILT:
		++missionData.strBuilt;
		break;
	case WD_STR_KILLED:
		++missionData.strKilled;
		break;
	case WD_STR_LOST:
		++missionData.strLost;
		break;
	case WD_ARTEFACTS_FOUND:
		++missionData.artefactsFound;
		break;
	case WD_MISSION_STARTED:
		missionData.missionStarted = gameTime;
		break;
	case WD_MISSION_ENDED:
		missionData.missionEnded = gameTime - missionData.missionStarted;
		break;
	case WD_SHOTS_ON_TARGET:
		++missionData.shotsOnTarget;
		break;
	case WD_SHOTS_OFF_TARGET:
		++missionData.shotsOffTarget;
		break;
	case WD_BARBARIANS_MOWED_DOWN:
		++missionData.babasMowedDown;
		break;
	default:
		// No caller passes another index: a programming error.
		debug(LOG_FATAL, "Weirdy variable request from scoreUpdateVar");
		abort();
	}
}

bool scoreInitMission()
{
	missionData = MISSION_DATA{};
	missionData.missionStarted = gameTime;
	gameCheated = false;
	return true;
}

const MISSION_DATA &scoreMissionData()
{
	return missionData;
}
