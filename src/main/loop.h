// One frame of a running game: its ticks in lock-step, the interface and world drawing, and video playback state
// (the held parts of a frame and the mission transition are game control's: control/gameloopstate.h; the pause
// itself and the unit counters are the simulation's: objects/gamesettings.h, objects/unitcounts.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "control/gameloopstate.h"
#include "objects/gamesettings.h"
#include "objects/unitcounts.h"

struct DROID;

int gameLoop();
void videoLoop();

void loop_SetVideoPlaybackMode();
void loop_ClearVideoPlaybackMode();
int32_t loop_GetVideoMode();
bool isVideoPlaying();

void setGameLoopTickLimits(uint64_t maximum, bool apply, bool needDueTick);
uint64_t getGameLoopMaxForcedTicks();


// The render budget: scaled drawing time minus scaled ticking time, within -300 and 200.
int32_t gameLoopRenderBudget();
// Models and polygons the renderer drew in the last frame (the figures of the frame-rate display).
extern size_t loopPieCount;
extern size_t loopPolyCount;
