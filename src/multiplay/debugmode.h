// The debug-mode vote: each player's wish travels as GAME_DEBUG_MODE and every peer records it in the same tick.
#pragma once

#include <string>

struct NETQUEUE;

// Sends the local player's wish (nothing during replay playback or for a spectator-only slot).
void sendDebugModeRequest(bool wish);
// Records the wish of the queue's player; called by the game-message dispatcher.
void recvDebugModeRequest(NETQUEUE queue);
// The positions of the players whose wish equals wanted, as sorted characters.
std::string formatDebugModePositions(bool wanted);
