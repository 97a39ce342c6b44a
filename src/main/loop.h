// One frame of a running game: its ticks in lock-step, the interface and world drawing, pause and
// video playback state (the pause itself and the unit counters are the simulation's: objects/gamesettings.h,
// objects/unitcounts.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "objects/gamesettings.h"
#include "objects/unitcounts.h"

struct DROID;

int gameLoop();
void videoLoop();

void loop_SetVideoPlaybackMode();
void loop_ClearVideoPlaybackMode();
int32_t loop_GetVideoMode();
bool isVideoPlaying();

bool gameUpdatePaused();
void setGameUpdatePaused(bool paused);
void setScriptPaused(bool paused);
void setScrollPaused(bool paused);
void setConsolePaused(bool paused);
void setAllSubPauses(bool paused);

void setGameLoopTickLimits(uint64_t maximum, bool apply, bool needDueTick);
uint64_t getGameLoopMaxForcedTicks();


// The render budget: scaled drawing time minus scaled ticking time, within -300 and 200.
int32_t gameLoopRenderBudget();
// Mission-transition state the campaign code sets and the game loop acts on: 0 play, 1 prepare the next level,
// 2 result screen up, 3 load the new level, 4 load a saved game, 5 a script asked for a new level.
extern uint32_t loopMissionState;
// Models and polygons the renderer drew in the last frame (the figures of the frame-rate display).
extern size_t loopPieCount;
extern size_t loopPolyCount;
