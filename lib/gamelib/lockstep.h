// What the lock-step asks of the game queues.
#pragma once

#include <cstdint>

// True when the local player's game time does not hold the lock-step and every slot whose game time matters has
// at least count unprocessed messages in its game queue.
bool NETgameQueuesHoldAtLeast(uint32_t count);
