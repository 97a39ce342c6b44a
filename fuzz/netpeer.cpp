// What a peer can send to a hosting game once it runs: the network core reads it from a joined player's socket and
// the game's own message loop (the dispatcher, with its net and game messages against a small world) handles it.
#include "netpeerhost.h"

#include "lib/gamelib/gtime.h"
#include "objects/droid.h"
#include "src/multiplay/dispatcher.h"
#include "src/multiplay/multiplay.h"
#include "tests/src/objects/emptyworld.h"

namespace
{
bool setUp()
{
	fuzzQuietLog();
	setUpEmptyWorld();
	for (unsigned owner = 0; owner < 2; ++owner)
	{
		DROID &d = droidStorage().emplace(generateSynchronisedObjectId(), owner);
		addDroid(&d, apsDroidLists);
	}
	bMultiPlayer = bMultiMessages = true;
	resetGameTimeState();
	return netpeerfuzz::setUpHost(
	    []
	    {
		    // Every slot holds the lock-step back, so all that arrived is run.
		    for (unsigned s = 0; s < GAMETIME_SLOTS; ++s)
			    gameTimeSetPlayerTime(s, 0);
		    recvMessage();
	    });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const bool ready = setUp();
	return ready ? netpeerfuzz::runInput(data, size) : 0;
}
