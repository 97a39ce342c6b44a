// Formation speed limiting: a per-player option that travels as GAME_SYNC_OPT_CHANGE so that every peer switches it
// in the same tick.
#pragma once

#include <cstdint>

struct NETQUEUE;

// Clears every player's option (a game starts).
void moveInit();
bool moveFormationSpeedLimited(uint32_t player);
// Sends the change when this machine runs the player; the option changes when the message runs.
bool moveSetFormationSpeedLimiting(uint32_t player, bool enable);
bool moveToggleFormationSpeedLimiting(uint32_t player, bool *newValue);
// Applies the GAME_SYNC_OPT_CHANGE at the head of the queue; false when it was refused.
bool recvSyncOptChange(NETQUEUE queue);
