// What the game loop is told by game control between frames: the mission transition to act on, and which of its
// frame's parts are held (the game's own pause is the simulation's: objects/gamesettings.h).
#pragma once

#include <cstdint>

// Mission-transition state the campaign code sets and the game loop acts on: 0 play, 1 prepare the next level,
// 2 result screen up, 3 load the new level, 4 load a saved game, 5 a script asked for a new level.
extern uint32_t loopMissionState;

// The parts of a frame that can be held: the game's update, the scripts, the scrolling and the console.
struct GameLoopPauses
{
	bool update = false;
	bool script = false;
	bool scroll = false;
	bool console = false;
};
GameLoopPauses &gameLoopPauses();

bool gameUpdatePaused();
void setGameUpdatePaused(bool paused);
void setScriptPaused(bool paused);
void setScrollPaused(bool paused);
void setConsolePaused(bool paused);
void setAllSubPauses(bool paused);
