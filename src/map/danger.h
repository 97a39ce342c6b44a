// The computer players' danger maps: threat bits from visible enemies, and the tiles a player cannot reach
// from its start without crossing threat, refreshed one player every two seconds on the "vxDanger" thread.
#pragma once

#include <cstdint>

// At the start of every game: fills every player's map, then starts the worker in skirmish games.
void mapInit();
// The danger pass of the per-tick map update.
void dangerMapUpdate();
// Waits for the worker's pass and stops it; nothing when it does not run.
void dangerStopWorker();
// Worker threads started and not yet ended: one while a skirmish runs, none after the release.
int dangerWorkersRunning();
void dangerReleaseStack();

// Where the refresh round stands: the game time of the last refresh and the player being refreshed (-1 when no
// worker runs). Saved games keep it so that a loaded game refreshes the same player at the same tick.
struct DangerSchedule
{
	uint32_t lastUpdate = 0;
	int32_t player = -1;
};
DangerSchedule dangerGetSchedule();
// Once the worker runs; a player outside the slots changes only the time.
void dangerSetSchedule(const DangerSchedule &schedule);
