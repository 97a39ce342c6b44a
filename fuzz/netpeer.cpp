// What a peer can send to a hosting game once it runs: the network core reads it from a joined player's socket and
// the game's own message loop (the dispatcher, with its net and game messages against a small world) handles it.
#include "netpeergame.h"
#include "netpeerhost.h"

#include "lib/netplay/netqueue.h"
#include "objects/droid.h"
#include "src/multiplay/dispatcher.h"
#include "tests/src/objects/emptyworld.h"

namespace
{
// Two units, one of the host's and one of the fuzzer's player, in an otherwise empty world.
void makeWorld()
{
	objmemFreeAllDroids();
	objmemFreeAllStructures();
	objmemFreeAllFeatures();
	setUpEmptyWorld();
	for (unsigned owner = 0; owner < 2; ++owner)
	{
		DROID &d = droidStorage().emplace(generateSynchronisedObjectId(), owner);
		addDroid(&d, apsDroidLists);
	}
}

bool setUp()
{
	fuzzQuietLog();
	bMultiPlayer = bMultiMessages = true;
	installMultiplayerNetHooks();
	netpeerfuzz::gameAtStart.keep();
	return netpeerfuzz::setUpHost(
	    []
	    {
		    // A slot with messages queued holds the lock-step back and one without lets it go, so all that arrived is
		    // run, in slot order; a slot that held it back with nothing queued would stop the slots after it.
		    recvNetMessages();
		    for (unsigned s = 0; s < GAMETIME_SLOTS; ++s)
			    gameTimeSetPlayerTime(s, NETqueueHasMessage(NETgameQueue(s)) ? 0 : gameTime);
		    recvMessage();
	    },
	    []
	    {
		    netpeerfuzz::restoreGameAtStart();
		    makeWorld();
	    },
	    netpeerfuzz::keepGameOfRoom,
	    []
	    {
		    netpeerfuzz::restoreGameOfRoom();
		    makeWorld();
	    });
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	netpeerfuzz::plainScheduleByDefault(argc, argv);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	// The room is made in the first input that holds anything (see netpeerfuzz::skipsSetUpCall).
	if (netpeerfuzz::skipsSetUpCall(size))
		return 0;
	static const bool ready = setUp();
	return ready ? netpeerfuzz::runInput(data, size) : 0;
}
