// The campaign mission flow: starting a mission of a level type from its scenario or from a saved game.
#pragma once

#include "src/data/levels.h"

struct GameLoadDetails;

// Empties the mission record; no mission runs afterwards.
void initMission();
// Ends the running mission for a level shutdown.
bool missionShutDown();
// Starts a mission of that level type, loading the map the details name; false when it cannot start.
bool startMission(LEVEL_TYPE missionType, const GameLoadDetails &details);
// Starts the mission state of a mid-mission saved game.
bool startMissionSave(LEVEL_TYPE missionType);
// Exchanges the map (tiles, size, path-finding maps, gateways, scroll limits) and the object lists of the game with
// those of the mission record; nothing else. Twice in a row changes nothing.
void swapMissionPointers();
