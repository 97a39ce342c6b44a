// The computer players' danger maps: threat bits from visible enemies, and the tiles a player cannot reach
// from its start without crossing threat, refreshed one player every two seconds on the "vxDanger" thread.
#pragma once

#include <cstdint>
#include <vector>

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

// What the danger maps hold between refreshes: each player slot's danger and threat bits (0x70 of its aux map), and
// what the refresh on its way fills from (the threat and inside bits, 0x61, of the worker's scratch map). They show
// the objects of their player's last refresh, which may since have moved, died or been taken away by a script, so
// a saved game keeps them and a loaded one takes them back in place of the maps its start computed from the objects
// there now. Empty when no worker runs.
struct DangerMaps
{
	std::vector<std::vector<uint8_t>> players; // one per player slot, a byte per tile
	std::vector<uint8_t> pass;                 // a byte per tile
};
constexpr uint8_t DANGER_MAP_BITS = 0x70;
constexpr uint8_t DANGER_PASS_BITS = 0x61;
// Waits for the refresh on its way to be done, and leaves it so.
DangerMaps dangerGetMaps();
// Once the worker runs and its schedule is set; the refresh on its way starts again from the pass given. False, and
// nothing changed, when the maps do not fit the map or carry other bits than their own.
bool dangerSetMaps(const DangerMaps &maps);
