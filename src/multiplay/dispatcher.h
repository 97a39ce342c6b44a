// The game-message dispatcher: runs, inside the game's tick rhythm, the messages of every game queue whose player
// has not yet announced its game time beyond the current tick.
#pragma once

#include <cstdint>

struct NETQUEUE;

// Reads the network: joins, relays, and the net messages for this process (in the lobby and in game).
void recvNetMessages();
// Receives and executes every game message that is due now.
void recvMessage();
// Whether the sender of the queue may send a message of that type now; a refused message is dropped by the caller.
bool shouldProcessMessage(NETQUEUE queue, uint8_t type);
