// State and hooks of neighbouring subsystems that the object code reads. Game time, the local player, unit
// counters, multiplayer state and the synchronisation log come from their owners; the reveal-all mode, the
// main game status, unit limits and campaign options have weak interim definitions until their owners define them.
#pragma once

#include <cstdint>

#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/syncdebug.h"
#include "src/main/loop.h"
#include "src/multiplay/multiplay.h"

extern bool godMode;           // reveal-everything debug mode

// 0 on the title screens, 1 while a game runs.
int getMainGameStatus();

// Per-player unit limits (structures).
int getMaxDroids(unsigned player);
int getMaxConstructors(unsigned player);
int getMaxCommanders(unsigned player);
// The campaign option "fastExp": experience gains are doubled outside multiplayer games.
bool campaignFastExp();
// The type of the previous mission (a level type).
int previousMissionType();
