// Transporters between the map and the off-world list: flying in, unloading, leaving, units moved to safety and
// the reinforcement interval.
#pragma once

#include <cstdint>

#include "objects/objmem.h"

struct DROID;

// The reinforcement interval meaning the landing zone is lost: shown as "--:--".
constexpr int32_t LZ_COMPROMISED_TIME = 99999000;

// The cargo leaves the transporter's group for the lists, at the off-map position when asked.
void moveTransporterCargo(DROID *psTransporter, PerPlayerDroidLists &lists, bool offMap);
// While set, transporters leaving the map take their cargo to the off-world list.
void setDroidsToSafetyFlag(bool set);
bool getDroidsToSafetyFlag();
// Whether the player has a unit other than a transporter on the map.
bool missionDroidsRemaining(unsigned player);
// The cargo and the transporter go to the off-world list.
void moveDroidsToSafety(DROID *psTransporter);
// Brings the player's first loaded transporter from the off-world list to the entry point, heading for the landing
// zone.
void missionFlyTransportersIn(int iPlayer, bool bTrack);
// Each tick: the selected player's transporter waiting off world with reinforcements sets out ten seconds before
// the reinforcement interval ends, and the scripts hear of its arrival; whether or not anything draws the transporter
// timer (a headless run, a window that does not draw).
void missionSendWaitingTransporter();
// The landed transporter puts its cargo on free tiles near (x, y), world units.
void unloadTransporter(DROID *psTransporter, int32_t x, int32_t y);
// A transporter that reached the exit goes to the off-world list.
void missionMoveTransporterOffWorld(DROID *psTransporter);
// Each tick for a unit of the off-world list: only transporters in flight do anything.
void missionDroidUpdate(DROID *psDroid);
// The reinforcement interval in ms; negative for none.
void missionSetReinforcementTime(int32_t time);
