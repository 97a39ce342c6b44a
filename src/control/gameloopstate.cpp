// The mission transition and the held parts of the game loop's frame.
#include "src/control/gameloopstate.h"

// Holds the mission transition number and four independent hold flags; each flag has its own
// setter, while only the update flag has its own getter.
uint32_t loopMissionState = 0;

GameLoopPauses &gameLoopPauses()
{
	static GameLoopPauses pauses;
	return pauses;
}

bool gameUpdatePaused()
{
	return gameLoopPauses().update;
}

void setGameUpdatePaused(bool value)
{
	gameLoopPauses().update = value;
}

void setScriptPaused(bool value)
{
	gameLoopPauses().script = value;
}

void setScrollPaused(bool value)
{
	gameLoopPauses().scroll = value;
}

void setConsolePaused(bool value)
{
	gameLoopPauses().console = value;
}

// Overwrites all four flags, so a hold set singly before is lost.
void setAllSubPauses(bool value)
{
	GameLoopPauses &pauses = gameLoopPauses();
	pauses.update = pauses.script = pauses.scroll = pauses.console = value;
}
