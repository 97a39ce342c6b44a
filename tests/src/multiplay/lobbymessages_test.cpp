// The lobby message loop against a joiner that speaks the wire protocol over loopback (file requests and cancels the
// host cannot serve, a kick that names the host, chat lines from no slot), and a client's against what arrives from
// a host or another slot that it must not act on.
#include "lib/framework/crc.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netfiles.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "src/multiplay/cmdinterface.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/votes.h"

#include "tests/framework/log_capture.h"
#include "tests/netplay/joiner.h"
#include "tests/netplay/loopbackhost.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace std::chrono_literals;

class LobbyMessages : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(startLoopbackNetwork());
		game = MULTIPLAYERGAME();
		game.maxPlayers = 4;
		ingame = MULTIPLAYERINGAME();
		ingame.localOptionsReceived = true;
		ingame.localJoiningInProgress = true;
		selectedPlayer = realSelectedPlayer = 0;
		port = hostOnFreeLoopbackPort();
		ASSERT_NE(port, 0);
		installMultiplayerNetHooks();
		lobby = std::make_shared<VxMultiplayerOptionsTitleUI>(nullptr);
	}
	void TearDown() override
	{
		lobby.reset();
		resetLobbyChangeVotes();
		NETsetCoreHooks(NetCoreHooks());
		stopLoopbackNetwork();
		NetPlay.bComms = false;
		selectedPlayer = realSelectedPlayer = 0;
		game = MULTIPLAYERGAME();
		ingame = MULTIPLAYERINGAME();
	}
	void runLobby()
	{
		lobby->frontendMultiMessages(true);
		NETflush();
	}
	void runLobbyUntil(const std::function<bool()> &done)
	{
		for (int i = 0; i < 400 && !done(); ++i)
		{
			runLobby();
			std::this_thread::sleep_for(5ms);
		}
	}
	uint16_t port = 0;
	std::shared_ptr<VxMultiplayerOptionsTitleUI> lobby;
};

Sha256 digestOf(uint8_t fill)
{
	Sha256 h;
	h.bytes.fill(fill);
	return h;
}
} // namespace

// A request for a file the host neither plays nor has loaded as a mod is logged and nothing is sent; a cancel of a
// file that was never on its way is logged as well.
TEST_F(LobbyMessages, FileRequestsAndCancelsTheHostCannotServeAreLogged)
{
	Joiner joiner(port);
	joiner.betweenReads = [this] { runLobby(); };
	ASSERT_EQ(joiner.join("Alice"), 255);
	const uint32_t slot = joiner.slot;
	struct Case
	{
		uint8_t type;
		std::string logged;
	};
	const Sha256 unknown = digestOf(0x3c);
	const std::vector<Case> cases = {
	    {NET_FILE_REQUESTED, "Unknown file requested by " + std::to_string(slot) + ". (Hash: " + unknown.toString() +
	                             ", loadedMods: 0)"},
	    {NET_FILE_CANCELLED, "Received file cancel request from player " + std::to_string(slot) +
	                             ", they weren't expecting the file."},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(NETmessageTypeName(c.type));
		LogCapture log;
		debug_enable_switch("warning");
		joiner.sendFrame(c.type, std::vector<uint8_t>(unknown.bytes.begin(), unknown.bytes.end()));
		runLobbyUntil([&] { return log.contains(c.logged); });
		EXPECT_TRUE(log.contains(c.logged));
		EXPECT_FALSE(log.contains("Didn't handle"));
		EXPECT_EQ(NETgetDownloadProgress(slot), 100u);
		EXPECT_TRUE(NetPlay.players[slot].allocated);
	}
}

// A joiner that tries to kick the host is kicked itself; the host stays, and its own pending vote on a lobby change
// is cleared like that of any slot a kick names.
TEST_F(LobbyMessages, AKickNamingTheHostKicksItsSenderAndClearsTheHostsVote)
{
	Joiner joiner(port);
	joiner.betweenReads = [this] { runLobby(); };
	ASSERT_EQ(joiner.join("Mallory"), 255);
	const uint32_t slot = joiner.slot;
	startLobbyChangeVote();
	ASSERT_EQ(getLobbyChangeVoteTotal(), 1u);

	MessageWriter w = NETbeginEncodePlain(NETnetQueue(0), NET_KICK);
	uint32_t target = 0, type = ERROR_KICKED;
	std::string reason = "bye";
	NETuint32_t(w, target);
	NETstring(w, reason.c_str(), 1024);
	NETuint32_t(w, type);
	const NetMessage m = w.builder.build();
	joiner.sendFrame(NET_KICK, std::vector<uint8_t>(m.payload(), m.payload() + m.payloadSize()));
	runLobbyUntil([&] { return !NetPlay.players[slot].allocated; });

	EXPECT_FALSE(NetPlay.players[slot].allocated);
	EXPECT_TRUE(NetPlay.players[0].allocated);
	EXPECT_TRUE(NetPlay.isHost);
	EXPECT_EQ(getLobbyChangeVoteTotal(), 0u);
}

// A chat line whose sender is neither a slot nor the system's is refused as it arrives and counted against the
// joiner that sent it: the host's controller is not told of it and nothing is asserted.
TEST_F(LobbyMessages, AChatLineFromNoSlotIsRefusedAndCountedAgainstItsSender)
{
	Joiner joiner(port);
	joiner.betweenReads = [this] { runLobby(); };
	ASSERT_EQ(joiner.join("Mallory"), 255);
	const uint32_t slot = joiner.slot;
	cmdInterfaceConfigure(CmdInterfaceMode::Stdin, "");
	LogCapture log;
	const uint32_t before = NETgetInvalidClaims(slot);
	const int32_t senders[] = {int32_t(MAX_CONNECTED_PLAYERS), 200, -3};
	for (int32_t sender : senders)
	{
		MessageWriter w = NETbeginEncodePlain(NETnetQueue(0), NET_TEXTMSG);
		NETint32_t(w, sender);
		bool team = false;
		NETbool(w, team);
		NETstring(w, std::string("hello"), 255);
		const NetMessage line = w.builder.build();
		joiner.sendFrame(NET_TEXTMSG, {line.payload(), line.payload() + line.payloadSize()});
	}
	runLobbyUntil([&] { return NETgetInvalidClaims(slot) >= before + std::size(senders); });
	cmdInterfaceConfigure(CmdInterfaceMode::Disabled, "");
	EXPECT_EQ(NETgetInvalidClaims(slot), before + std::size(senders));
	EXPECT_FALSE(log.contains("Assert in"));
	EXPECT_FALSE(log.contains("Invalid message"));
	EXPECT_TRUE(NetPlay.players[slot].allocated);
}

// On a client, requests that only the host answers (whoever sends them, the host included) and slot moves from
// anybody but the host are refused as they arrive and counted against their sender, never asserted on.
TEST_F(LobbyMessages, AClientRefusesRequestsForTheHostAndSlotMovesFromOthers)
{
	NetPlay.isHost = false;
	NetPlay.hostPlayer = 0;
	selectedPlayer = realSelectedPlayer = 1;
	for (uint32_t slot : {0u, 1u, 2u})
		NetPlay.players[slot].allocated = true;
	const auto frame = [](uint8_t type, const std::vector<uint8_t> &payload)
	{
		NetMessageBuilder b(type, payload.size());
		b.append(payload.data(), payload.size());
		return b.build();
	};
	const std::vector<uint8_t> hash(32, 0x3c);
	const struct
	{
		uint32_t from;
		NetMessage message;
	} cases[] = {
	    {0, frame(NET_TEAMREQUEST, {1, 2})},          {0, frame(NET_COLOURREQUEST, {1, 3})},
	    {0, frame(NET_FACTIONREQUEST, {1, 1})},       {0, frame(NET_POSITIONREQUEST, {1, 2})},
	    {0, frame(NET_READY_REQUEST, {1, 1})},        {0, frame(NET_FILE_CANCELLED, hash)},
	    {2, frame(NET_PLAYER_SWAP_INDEX, {0, 0, 0, 1, 0, 0, 0, 2})},
	};
	LogCapture log;
	const uint32_t before[] = {NETgetInvalidClaims(0), NETgetInvalidClaims(2)};
	for (const auto &c : cases)
		ASSERT_TRUE(NETqueueInsertFrames(NETnetQueue(c.from), c.message.rawData().data(), c.message.rawData().size()));
	runLobby();
	EXPECT_FALSE(log.contains("Assert in"));
	EXPECT_FALSE(log.contains("Didn't handle"));
	EXPECT_EQ(NETgetInvalidClaims(0), before[0] + 6);
	EXPECT_EQ(NETgetInvalidClaims(2), before[1] + 1);
	NetPlay.isHost = true;
	selectedPlayer = realSelectedPlayer = 0;
}
