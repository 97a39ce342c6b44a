// State and hooks of neighbouring subsystems that the object code reads (game time, local player,
// synchronisation log). Their owners define them; weak interim definitions keep the game linking until then.
#pragma once

#include <cstdint>

extern uint32_t gameTime;      // current game time, milliseconds
extern uint32_t deltaGameTime; // length of the current tick, milliseconds
extern uint32_t graphicsTime;  // time of the frame being drawn
extern uint32_t selectedPlayer; // local player's slot (11 or more: spectator)
extern bool godMode;           // reveal-everything debug mode
extern bool bMultiPlayer;      // a multiplayer game runs

// Whether a slot is held by a connected human.
bool isHumanPlayer(int player);

// 0 on the title screens, 1 while a game runs.
int getMainGameStatus();

// Appends one formatted line to the synchronisation log of the current tick.
void syncLogLine(const char *function, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
