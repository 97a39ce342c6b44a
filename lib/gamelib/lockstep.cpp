// Game-queue depth as the lock-step sees it.
#include "lib/gamelib/lockstep.h"

#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"

// Both functions look only at how many messages wait in the slots' game queues. With no slot to
// look at, the first answers true and the second false. A slot without a queue counts as holding
// nothing in both.
bool NETgameQueuesHoldAtLeast(uint32_t count)
{
	if (playerGameTimeMatters(selectedPlayer))
	{
		return false;
	}
	for (uint32_t player = 0; player < MAX_CONNECTED_PLAYERS; ++player)
	{
		if (!playerGameTimeMatters(player))
		{
			continue;
		}
		const NetQueue *queue = NETreceiveQueue(NETgameQueue(player));
		if (!queue || queue->numMessagesForProcessing() < count)
		{
			return false;
		}
	}
	return true;
}

bool gameTimeWaitsOnAnEmptyQueue()
{
	bool waits = false;
	for (unsigned slot = 0; slot < GAMETIME_LOCKSTEP_SLOTS; ++slot)
	{
		if (checkPlayerGameTime(slot))
		{
			continue;
		}
		const NetQueue *queue = NETreceiveQueue(NETgameQueue(slot));
		if (queue && queue->numMessagesForProcessing() > 0)
		{
			// One unread message is enough to end the search, even when other waiting slots have
			// empty queues.
			return false; // the tick can still go on once that is read
		}
		waits = true;
	}
	return waits;
}
