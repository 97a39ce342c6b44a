// The in-game interface's reticule buttons as far as their flashing goes.
#pragma once

#include <cstdint>

#define NUMRETBUTS 7

struct RETBUTSTATS
{
	bool flashing = false;
	uint32_t flashCounter = 0; // advanced by the button's drawing while it flashes
};

extern RETBUTSTATS reticuleButtonStates[NUMRETBUTS];
// Set while the mission result screen is built.
extern bool missionResultScreenUp;
