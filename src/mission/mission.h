// The campaign mission flow: starting a mission of a level type, ending it, going on to the next level, and
// keeping the home base aside while an off-world map runs.
#pragma once

#include "src/data/levels.h"

#include <cstdint>

struct GameLoadDetails;

// The level type of the level a script asked for next, and the main loop's mission state (see the loop).
extern LEVEL_TYPE nextMissionType;

// Whether the countdown's warnings are spoken; on after a mission is set up or ended.
void setPlayCountDown(bool set);
bool getPlayCountDown();
// Empties the mission record; no mission runs afterwards.
void initMission();
// Ends the running mission for a level shutdown; an off-world map is freed and the home base put back.
bool missionShutDown();
// Starts a mission of that level type, loading the map the details name; false when it cannot start.
bool startMission(LEVEL_TYPE missionType, const GameLoadDetails &details);
// Starts the mission state of a mid-mission saved game.
bool startMissionSave(LEVEL_TYPE missionType);
// Sets the running mission's type and nothing else.
bool setMissionTypeValue(LEVEL_TYPE missionType);
// Finishes the running mission: units come home, the off-world map goes, the timers go.
void endMission();
// Run by the main loop when a script asked for a new level: ends the mission, releases its data and shows the
// result screen, or goes straight on for an off-world level. False when the data or the screen failed.
bool missionPrepareNext(LEVEL_TYPE nextType);
// Asks the main loop to load the next level; only once the mission has ended.
void launchMission();
// Before a new level: the objects of the other players go, and the selected player's units forget dead objects.
void missionDestroyObjects();
// Frees the units kept in the mission record and in limbo.
void missionFreeOffWorldDroids();
// Once a frame: fires the mission time-out event while the time limit has passed.
void missionCheckTimeout();
// Stops or restarts the mission clock; the stopped span does not count. Returns the new stop time.
uint32_t missionStopClock(bool stop);

// Exchanges the map (tiles, size, path-finding maps, gateways, scroll limits) and the object lists of the game with
// those of the mission record; nothing else. Twice in a row changes nothing.
void swapMissionPointers();
// The home base goes into the mission record before an off-world map is loaded.
void saveMissionData();
// The home base comes back from the mission record; the off-world objects are freed.
void restoreMissionData();
// The selected player's units on the off-world map go to the record, placed near the home landing zone.
void processMission();
// The units kept for the next campaign phase are taken out of the world.
void processPreviousCampDroids();
// After a return home: units stop, and the ones that came back are placed near their factory or the HQ.
void missionResetDroids();
