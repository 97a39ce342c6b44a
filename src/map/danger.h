// The computer players' danger maps: threat bits from visible enemies, and the tiles a player cannot reach
// from its start without crossing threat, refreshed one player every two seconds on the "vxDanger" thread.
#pragma once

// At the start of every game: fills every player's map, then starts the worker in skirmish games.
void mapInit();
// The danger pass of the per-tick map update.
void dangerMapUpdate();
// Waits for the worker's pass and stops it; nothing when it does not run.
void dangerStopWorker();
void dangerReleaseStack();
