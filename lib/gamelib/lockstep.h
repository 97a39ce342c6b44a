// What the lock-step asks of the game queues.
#pragma once

#include <cstdint>

// True when the local player's game time does not hold the lock-step and every slot whose game time matters has
// at least count unprocessed messages in its game queue.
bool NETgameQueuesHoldAtLeast(uint32_t count);
// True when the next tick waits for the game time of a slot whose game queue holds nothing. In a replay's playback
// every message is queued from the start, so such a wait would never end.
bool gameTimeWaitsOnAnEmptyQueue();
