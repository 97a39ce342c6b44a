// What a peer can send to a hosting game's lobby: the network core reads it from a joined player's socket and the
// lobby's message loop (frontendMultiMessages) handles it, as the host's lobby screen runs it.
#include "netpeergame.h"
#include "netpeerhost.h"

#include "src/screens/lobbyscreen/lobbytitleui.h"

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
	static std::shared_ptr<VxMultiplayerOptionsTitleUI> lobby;
	static const bool ready = []
	{
		fuzzQuietLog();
		installMultiplayerNetHooks();
		ingame.localOptionsReceived = true;
		ingame.inLobby = true;
		netpeerfuzz::gameAtStart.keep();
		return netpeerfuzz::setUpHost(
		    []
		    {
			    // A message that started the game or ended the lobby leaves a room that must be made anew.
			    if (lobby->frontendMultiMessages(true) == 1)
				    netpeerfuzz::roomSpoilt = true;
		    },
		    []
		    {
			    netpeerfuzz::restoreGameAtStart();
			    lobby = std::make_shared<VxMultiplayerOptionsTitleUI>(nullptr);
		    },
		    netpeerfuzz::keepGameOfRoom,
		    []
		    {
			    netpeerfuzz::restoreGameOfRoom();
			    lobby = std::make_shared<VxMultiplayerOptionsTitleUI>(nullptr);
		    });
	}();
	return ready ? netpeerfuzz::runInput(data, size) : 0;
}
