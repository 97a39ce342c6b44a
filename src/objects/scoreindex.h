// Which mission counter a step of the game raises (the index the simulation hands control::scoreUpdateVar).
#pragma once

enum ScoreDataIndex : unsigned
{
	WD_UNITS_BUILT,
	WD_UNITS_KILLED,
	WD_UNITS_LOST,
	WD_STR_BUILT,
	WD_STR_KILLED,
	WD_STR_LOST,
	WD_ARTEFACTS_FOUND,
	WD_MISSION_STARTED,
	WD_MISSION_ENDED,
	WD_SHOTS_ON_TARGET,
	WD_SHOTS_OFF_TARGET,
	WD_BARBARIANS_MOWED_DOWN,
};
