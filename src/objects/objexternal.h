// State and hooks of neighbouring subsystems that the object code reads: game time, the local player, the
// main game status, the debug reveal mode, unit limits, multiplayer state, campaign options and the sync log.
#pragma once

#include <cstdint>

#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/syncdebug.h"
#include "src/objects/gamemode.h"
#include "src/objects/unitcounts.h"
#include "src/map/visibility.h"
#include "src/objects/multiplaystate.h"
#include "src/objects/gamesettings.h"
#include "src/structure/unitlimits.h"
