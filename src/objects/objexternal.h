// State and hooks of neighbouring subsystems that the object code reads. The local player, multiplayer state
// and the synchronisation log come from their owners; game time, the reveal-all mode and the main game status
// have weak interim definitions until their owners define them.
#pragma once

#include <cstdint>

#include "lib/netplay/netplayer.h"
#include "lib/netplay/syncdebug.h"
#include "src/multiplay/multiplay.h"

extern uint32_t gameTime;      // current game time, milliseconds
extern uint32_t deltaGameTime; // length of the current tick, milliseconds
extern uint32_t graphicsTime;  // time of the frame being drawn
extern bool godMode;           // reveal-everything debug mode

// 0 on the title screens, 1 while a game runs.
int getMainGameStatus();

struct DROID;
// Per-player unit counters (start-up) and unit limits (structures).
int getNumDroids(unsigned player);
int getNumConstructorDroids(unsigned player);
int getNumCommandDroids(unsigned player);
void adjustDroidCount(const DROID *psDroid, int delta);
int getMaxDroids(unsigned player);
int getMaxConstructors(unsigned player);
int getMaxCommanders(unsigned player);
// Whether game time is stopped.
bool isGameTimeStopped();
// The campaign option "fastExp": experience gains are doubled outside multiplayer games.
bool campaignFastExp();
// The type of the previous mission (a level type).
int previousMissionType();
