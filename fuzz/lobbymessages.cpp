// What a peer can send to a hosting game's lobby: the network core reads it from a joined player's socket and the
// lobby's message loop (frontendMultiMessages) handles it, as the host's lobby screen runs it.
#include "netpeerhost.h"

#include "src/multiplay/lobby.h"
#include "src/multiplay/multiplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static std::shared_ptr<VxMultiplayerOptionsTitleUI> lobby;
	static const bool ready = []
	{
		fuzzQuietLog();
		lobby = std::make_shared<VxMultiplayerOptionsTitleUI>(nullptr);
		ingame.localOptionsReceived = true;
		return netpeerfuzz::setUpHost([] { lobby->frontendMultiMessages(true); });
	}();
	return ready ? netpeerfuzz::runInput(data, size) : 0;
}
