// Arbitrary bytes arrive on the game queues of a small world with units of two players and run through the
// dispatcher; every handler must refuse what is cut, names what does not exist or is out of range, and go on.
// Input: records of u8 slot, u8 length and that many bytes of raw queue data.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzsetup.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "objects/droid.h"
#include "src/multiplay/dispatcher.h"
#include "src/multiplay/multiplay.h"
#include "tests/src/objects/emptyworld.h"

namespace
{
void setUpWorld()
{
	fuzzQuietLog();
	setUpEmptyWorld();
	for (unsigned player = 0; player < 2; ++player)
	{
		for (int i = 0; i < 3; ++i)
		{
			DROID &d = droidStorage().emplace(generateSynchronisedObjectId(), player);
			addDroid(&d, apsDroidLists);
		}
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const bool ready = (setUpWorld(), true);
	(void)ready;
	NET_InitPlayers();
	NetPlay.players[0].allocated = true;
	NetPlay.players[1].allocated = true;
	selectedPlayer = realSelectedPlayer = 0;
	bMultiPlayer = bMultiMessages = true;
	resetGameTimeState();
	size_t pos = 0;
	while (pos + 2 <= size)
	{
		const uint32_t slot = data[pos] % (MAX_CONNECTED_PLAYERS + 1);
		const size_t length = std::min<size_t>(data[pos + 1], size - pos - 2);
		NETqueueInsertRaw(NETgameQueue(slot), data + pos + 2, length);
		pos += 2 + length;
		// Every slot holds the lock-step back, so all that arrived is run.
		for (unsigned s = 0; s < GAMETIME_SLOTS; ++s)
			gameTimeSetPlayerTime(s, 0);
		recvMessage();
	}
	return 0;
}
