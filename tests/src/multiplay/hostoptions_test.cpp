// The game options a client takes from its host (NET_OPTIONS): a host may ask for a bounded number of mods, each of
// which a client lacking it would download.
#include "lib/framework/crc.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netfiles.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/replayoptions.h"
#include "tests/framework/log_capture.h"
#include "tests/src/multiplay/hostlobby_fixture.h"

#include <gtest/gtest.h>

namespace
{
// NET_OPTIONS as a host sends it, asking for `mods` mods, placed in the host's queue of this client.
NETQUEUE optionsFromHost(uint32_t mods)
{
	MULTIPLAYERGAME sent;
	sent.type = SKIRMISH;
	sent.maxPlayers = 4;
	nlohmann::json settings = gameToJson(sent);
	settings.erase("modHashes");
	const NETQUEUE host = NETnetQueue(0);
	MessageWriter w = NETbeginEncodePlain(host, NET_OPTIONS);
	NETstring(w, settings.dump(), 65535);
	NETuint32_t(w, mods);
	// Hashes of nothing: the client asks for no download, so only the count decides.
	Sha256 none;
	for (uint32_t i = 0; i < mods; ++i)
		NETcodeFixedBytes(w, none.bytes.data(), none.bytes.size());
	uint32_t limits = 0, flags = 0;
	NETuint32_t(w, limits);
	NETuint32_t(w, flags);
	const NetMessage message = w.builder.build();
	NETqueueInsertRaw(host, message.rawData().data(), message.rawData().size());
	return host;
}
} // namespace

// A host cannot make a client fetch without end: 64 mods are taken, one more refuses the whole message.
TEST(HostOptions, AHostMayAskForAtMost64Mods)
{
	resetHostLobby(4);
	NetPlay.isHost = false;
	selectedPlayer = realSelectedPlayer = 1;
	for (const uint32_t mods : {64u, 65u, 1024u})
	{
		game = MULTIPLAYERGAME();
		LogCapture log;
		const NETQUEUE queue = optionsFromHost(mods);
		const bool taken = recvOptions(queue);
		NETpopCurrentMessage(queue);
		EXPECT_EQ(taken, mods <= 64) << mods;
		EXPECT_EQ(game.modHashes.size(), taken ? size_t(mods) : 0u) << mods;
		EXPECT_EQ(log.contains("NET_OPTIONS cut short or too large"), !taken) << mods;
		EXPECT_TRUE(NETgetDownloadingFileList().empty());
	}
	NET_InitPlayers(true, true);
	NetPlay.isHost = true;
	selectedPlayer = realSelectedPlayer = 0;
	game = MULTIPLAYERGAME();
}
