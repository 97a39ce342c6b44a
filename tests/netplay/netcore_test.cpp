// The network core over loopback: a host in this process and joiners that speak the wire protocol themselves.
// Joining with its result codes, the relay of game queues, refused claims for other slots, dropped and silent peers.
#include "lib/framework/crc.h"
#include "lib/framework/crypto.h"
#include "lib/framework/file.h"
#include "lib/netplay/ipclassify.h"
#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netfiles.h"
#include "lib/netplay/netlogbudget.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netnamechange.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "lib/netplay/netslotmoves.h"
#include "lib/netplay/vxfile.h"

#include "tests/framework/log_capture.h"
#include "tests/netplay/joiner.h"
#include "tests/netplay/loopbackhost.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
using namespace std::chrono_literals;

class NetCore : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(startLoopbackNetwork());
		port = hostOnFreeLoopbackPort();
		ASSERT_NE(port, 0);
		hostMessages.clear();
	}
	void TearDown() override
	{
		stopLoopbackNetwork();
		selectedPlayer = realSelectedPlayer = 0;
	}
	uint16_t port = 0;
};

std::vector<uint8_t> frameOf(uint8_t type, std::vector<uint8_t> payload)
{
	NetMessageBuilder b(type, payload.size());
	b.append(payload.data(), payload.size());
	const NetMessage m = b.build();
	return {m.rawData().begin(), m.rawData().end()};
}

std::vector<uint8_t> wrapper(uint8_t player, const std::vector<uint8_t> &frame)
{
	std::vector<uint8_t> payload{player};
	payload.insert(payload.end(), frame.begin(), frame.end());
	return payload;
}
} // namespace

TEST_F(NetCore, PlayersJoinAndTheHostRelaysGameQueues)
{
	Joiner a(port), b(port);
	ASSERT_EQ(a.join("Alice"), 255);
	ASSERT_EQ(b.join("Bob"), 255);
	EXPECT_EQ(a.slot, 1);
	EXPECT_EQ(b.slot, 2);
	EXPECT_TRUE(NetPlay.players[1].allocated);
	EXPECT_STREQ(NetPlay.players[2].name, "Bob");
	EXPECT_EQ(NetPlay.players[1].IPtextAddress, "127.0.0.1");

	// A client's game messages reach the host's game queue of its slot and every other client.
	const std::vector<uint8_t> order = frameOf(GAME_DEBUG_MODE, {1});
	a.sendFrame(NET_SHARE_GAME_QUEUE, wrapper(1, order));
	EXPECT_EQ(b.take(NET_SHARE_GAME_QUEUE), wrapper(1, order));
	ASSERT_TRUE(NETqueueHasMessage(NETgameQueue(1)));
	EXPECT_EQ(NETqueueCurrentMessage(NETgameQueue(1)).type(), GAME_DEBUG_MODE);
	NETpopCurrentMessage(NETgameQueue(1));

	// The host's own game messages go to every client.
	MessageWriter w = NETbeginEncodePlain(NETgameQueue(0), GAME_DEBUG_MODE);
	bool wish = true;
	NETbool(w, wish);
	NETend(w);
	NETflush();
	const std::vector<uint8_t> hostOrder = wrapper(0, frameOf(GAME_DEBUG_MODE, {1}));
	EXPECT_EQ(a.take(NET_SHARE_GAME_QUEUE), hostOrder);
	EXPECT_EQ(b.take(NET_SHARE_GAME_QUEUE), hostOrder);
	NETpopCurrentMessage(NETgameQueue(0));

	// A message for one other player goes through the host to that player only.
	const std::vector<uint8_t> text = frameOf(NET_TEXTMSG, {2, 0, 0, 2, 'h', 'i'});
	std::vector<uint8_t> toBob{1, 2};
	toBob.insert(toBob.end(), text.begin(), text.end());
	a.sendFrame(NET_SEND_TO_PLAYER, toBob);
	EXPECT_EQ(b.take(NET_SEND_TO_PLAYER), toBob);

	// Claims for another slot are refused and counted; nothing is taken or passed on.
	a.sendFrame(NET_SHARE_GAME_QUEUE, wrapper(2, order));
	std::vector<uint8_t> asBob{2, 0};
	asBob.insert(asBob.end(), text.begin(), text.end());
	a.sendFrame(NET_SEND_TO_PLAYER, asBob);
	// A net message type inside the game-queue wrapper is refused too.
	a.sendFrame(NET_SHARE_GAME_QUEUE, wrapper(1, frameOf(NET_KICK, {})));
	for (int i = 0; i < 100 && NETgetInvalidClaims(1) < 3; ++i)
	{
		pumpHost();
		std::this_thread::sleep_for(5ms);
	}
	EXPECT_EQ(NETgetInvalidClaims(1), 3u);
	EXPECT_FALSE(NETqueueHasMessage(NETgameQueue(2)));
	EXPECT_FALSE(NETqueueHasMessage(NETgameQueue(1)));
	EXPECT_TRUE(b.take(NET_SHARE_GAME_QUEUE, 200ms).empty());
	EXPECT_TRUE(hostMessages.empty());

	// A plain net message for the host reaches the game.
	a.sendFrame(NET_PLAYERRESPONDING, {1});
	for (int i = 0; i < 100 && hostMessages.empty(); ++i)
	{
		pumpHost();
		std::this_thread::sleep_for(5ms);
	}
	ASSERT_EQ(hostMessages.size(), 1u);
	EXPECT_EQ(hostMessages[0], std::make_pair(1u, uint8_t(NET_PLAYERRESPONDING)));

	// A client that goes away is dropped and the others are told.
	a.disconnect();
	std::vector<uint8_t> dropped = b.take(NET_PLAYER_DROPPED);
	EXPECT_EQ(dropped, std::vector<uint8_t>{1});
	EXPECT_FALSE(NetPlay.players[1].allocated);
	EXPECT_TRUE(NetPlay.players[2].allocated);
	// Every joiner was sent the slot records.
	EXPECT_GT(a.playerInfos, 0);
	EXPECT_GT(b.playerInfos, 0);
	// The next player in the slot is not charged with the last one's refused claims.
	Joiner c(port);
	ASSERT_EQ(c.join("Carol"), 255);
	EXPECT_EQ(c.slot, 1);
	EXPECT_EQ(NETgetInvalidClaims(1), 0u);
}

// A network session starts with nothing to broadcast: what an offline lobby queued for everybody (its seats, its
// options) reached nobody then and is nothing for this session's players.
TEST(NetSession, StartsWithoutWhatWasBroadcastBeforeIt)
{
	ASSERT_TRUE(startLoopbackNetwork());
	NetPlay.bComms = false;
	NETBroadcastSinglePlayerInfo(1);
	NetQueue *broadcast = NETsendQueue(NETbroadcastQueue());
	ASSERT_NE(broadcast, nullptr);
	ASSERT_TRUE(broadcast->haveMessageForNet());
	ASSERT_NE(hostOnFreeLoopbackPort(), 0);
	broadcast = NETsendQueue(NETbroadcastQueue());
	ASSERT_NE(broadcast, nullptr);
	EXPECT_FALSE(broadcast->haveMessageForNet());
	stopLoopbackNetwork();
}

TEST_F(NetCore, RefusedJoinsGetTheirResultCodes)
{
	{
		Joiner old(port);
		old.sendPreamble(NETreplayFormatMajor, NETreplayFormatMinor - 1);
		EXPECT_EQ(old.awaitCode(), ERROR_WRONGVERSION);
	}
	NetPlay.GamePassworded = true;
	strcpy(NetPlay.gamePassword, "secret");
	{
		Joiner wrong(port);
		EXPECT_EQ(wrong.join("Eve", "guess"), ERROR_WRONGPASSWORD);
		Joiner right(port);
		EXPECT_EQ(right.join("Ann", "secret"), 255);
	}
	NetPlay.GamePassworded = false;
	addIPToBanList("127.0.0.1", "Mallory");
	{
		Joiner banned(port);
		EXPECT_EQ(banned.join("Mallory"), ERROR_KICKED);
		// An identity allowed by the host passes the address ban.
		Joiner allowed(port);
		NETsetConnectPermission(base64Encode(allowed.identity.toBytes(EcKey::Public)), true);
		EXPECT_EQ(allowed.join("Friend"), 255);
		// A blocked identity is refused even from an address nobody banned.
		removeIPFromBanList("127.0.0.1");
		Joiner blocked(port);
		NETsetConnectPermission(blocked.identity.publicHashString(), false);
		EXPECT_EQ(blocked.join("Kicked"), ERROR_KICKED);
	}
	const std::string redirect = "{\"c\":[{\"h\":\"127.0.0.1\",\"p\":2101,\"t\":\"tcp\"}],\"s\":false}";
	NETsetJoinRedirect(redirect);
	{
		Joiner sent(port);
		EXPECT_EQ(sent.join("Moved"), ERROR_REDIRECT);
		EXPECT_EQ(sent.rejectionText, redirect);
	}
	NETsetJoinRedirect("");
	NEThaltJoining(true);
	{
		Joiner late(port);
		late.sendPreamble();
		EXPECT_EQ(late.awaitCode(), ERROR_FULL);
	}
	NEThaltJoining(false);
	for (int i = 0; i < 200 && (NetPlay.players[1].allocated || NetPlay.players[2].allocated); ++i)
	{
		pumpHost(); // the players who left are noticed
		std::this_thread::sleep_for(5ms);
	}
	{
		// Slots 1 to 3 are open; once they are taken the game is full.
		Joiner one(port), two(port), three(port), four(port);
		EXPECT_EQ(one.join("One"), 255);
		EXPECT_EQ(two.join("Two"), 255);
		EXPECT_EQ(three.join("Three"), 255);
		EXPECT_EQ(four.join("Four"), ERROR_FULL);
	}
}

TEST(DirectJoinPolicy, JoinsWithoutALobbyTokenAreJudgedByTheHostsPolicyAndAddress)
{
	using O = LobbyHostDirectJoinOption;
	EXPECT_EQ(NETgetLobbyHostDirectJoinOption(), O::Local) << "the initial policy";
	struct
	{
		O option;
		const char *address;
		bool admitted;
	} cases[] = {
	    {O::AllowAll, "203.0.113.7", true},  {O::Off, "127.0.0.1", false},
	    {O::Off, "203.0.113.7", false},      {O::Local, "10.1.2.3", true},
	    {O::Local, "172.31.0.1", true},      {O::Local, "172.32.0.1", false},
	    {O::Local, "192.168.0.9", true},     {O::Local, "169.254.1.1", true},
	    {O::Local, "127.0.0.1", true},       {O::Local, "::1", true},
	    {O::Local, "fe80::1", true},         {O::Local, "fd00::5", true},
	    {O::Local, "2001:db8::1", false},    {O::Local, "203.0.113.7", false},
	    {O::Local, "::ffff:10.0.0.1", true}, {O::Local, "::ffff:8.8.8.8", false},
	    {O::Local, "not an address", true},
	};
	for (const auto &c : cases)
	{
		LogCapture log;
		NETsetLobbyHostDirectJoinOption(c.option);
		EXPECT_EQ(allowNonLobbyMediatedJoin(c.address), c.admitted) << c.address << " " << int(c.option);
		if (std::string(c.address) == "not an address")
		{
			EXPECT_TRUE(log.contains("Failed to get ip classification for: not an address"));
		}
	}
	NETsetLobbyHostDirectJoinOption(O::Local);
}

TEST_F(NetCore, AsynchronousApprovalHoldsTheJoinerUntilDecided)
{
	NETsetAsyncJoinApprovalRequired(true);
	Joiner rejected(port), approved(port);
	// Held for approval: no answer comes while nobody decides.
	EXPECT_EQ(rejected.join("Patient", ""), 252);
	EXPECT_EQ(approved.join("Welcome", ""), 252);
	const std::vector<std::string> ids = NETpendingJoinApprovalIds();
	NETsetAsyncJoinApprovalRequired(false);
	ASSERT_EQ(ids.size(), 2u);
	EXPECT_FALSE(NETsetAsyncJoinApprovalResult("no-such-join", 0, -1, 0, ""));
	// A rejection without a reason becomes "kicked".
	EXPECT_TRUE(NETsetAsyncJoinApprovalResult(ids[0], 2, -1, 0, "not today"));
	EXPECT_EQ(rejected.take(NET_REJECTED).at(0), ERROR_KICKED);
	EXPECT_TRUE(NETsetAsyncJoinApprovalResult(ids[1], 0, 3, 0, ""));
	const std::vector<uint8_t> accepted = approved.take(NET_ACCEPTED);
	ASSERT_FALSE(accepted.empty());
	EXPECT_EQ(accepted[0], 3); // the slot the controller chose
}

TEST_F(NetCore, TheControllerHearsWhenJoinsCanComeAndWhichWaitForItsDecision)
{
	std::vector<std::string> lines;
	NetCoreHooks hooks;
	hooks.eventLine = [&lines](const std::string &line) { lines.push_back(line); };
	NETsetCoreHooks(hooks);

	// Hosting again: the port is ready at once without port mapping; the password is written as it is.
	NetPlay.GamePassworded = true;
	strcpy(NetPlay.gamePassword, "open sesame");
	const uint16_t second = hostOnFreeLoopbackPort();
	ASSERT_NE(second, 0);
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ(lines.back(), "VXEVENT: readyForJoins: tcp " + std::to_string(second) + " unknown open sesame\n");
	NetPlay.GamePassworded = false;
	// A port that is taken: the error's value and its Base64 message, and the game keeps its listening socket.
	lines.clear();
	EXPECT_FALSE(NEThostGame("again", "Host", 0, second));
	ASSERT_EQ(lines.size(), 1u);
	const std::string message = make_network_error_code(EADDRINUSE).message();
	EXPECT_EQ(lines[0], "VXEVENT: serverListenSocketFailed: " + std::to_string(EADDRINUSE) + " " +
	                        base64Encode(std::vector<uint8_t>(message.begin(), message.end())) + "\n");

	// A held join names itself with the id the controller answers; it ends without a player when joining stops.
	lines.clear();
	addIPToBanList("192.0.2.1", "Someone else");
	NETsetAsyncJoinApprovalRequired(true);
	Joiner held(second);
	EXPECT_EQ(held.join("Pat Smith", ""), 252);
	NETsetAsyncJoinApprovalRequired(false);
	const std::vector<std::string> ids = NETpendingJoinApprovalIds();
	ASSERT_EQ(ids.size(), 1u);
	const std::string pk = base64Encode(held.identity.toBytes(EcKey::Public));
	const std::string hash = held.identity.publicHashString();
	const std::string name = base64Encode(std::vector<uint8_t>{'P', 'a', 't', ' ', 'S', 'm', 'i', 't', 'h'});
	// A loopback joiner is not compared with the ban list, so no "bancheck" line comes before.
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0], "VXEVENT: join approval needed: " + ids[0] + " 127.0.0.1 " + hash + " " + pk + " " + name +
	                        " play\n");
	NEThaltJoining(true);
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_EQ(lines[1], "VXEVENT: joinFailed: " + pk + " " + name + " play full\n");
	NEThaltJoining(false);
	removeIPFromBanList("192.0.2.1");
	NETsetCoreHooks(NetCoreHooks());
}

TEST_F(NetCore, MisbehavingPeersAreDroppedAndTheHostGoesOn)
{
	// A finished handshake that nobody approves holds its entry only as long as any other join may take.
	NETsetAsyncJoinApprovalRequired(true);
	Joiner undecided(port);
	EXPECT_EQ(undecided.join("Undecided"), 252);
	NETsetAsyncJoinApprovalRequired(false);
	// Garbage instead of a message after the preamble.
	Joiner garbage(port);
	garbage.sendPreamble();
	ASSERT_EQ(garbage.awaitCode(), 0);
	ASSERT_FALSE(garbage.take(NET_PING).empty());
	const std::vector<uint8_t> junk(64, 0xEE);
	garbage.sendRaw(junk.data(), junk.size());
	EXPECT_EQ(garbage.awaitMessage(), 0);
	// A frame that announces more than it sends, and a peer that says nothing: both time out.
	Joiner cut(port), silent(port);
	cut.sendPreamble();
	ASSERT_EQ(cut.awaitCode(), 0);
	ASSERT_FALSE(cut.take(NET_PING).empty());
	const uint8_t header[3] = {NET_JOIN, 0xFF, 0xFF};
	cut.sendRaw(header, sizeof(header));
	const auto start = std::chrono::steady_clock::now();
	EXPECT_EQ(cut.awaitMessage(std::chrono::milliseconds(NET_JOIN_TIMEOUT_MS + 2000)), 0);
	EXPECT_EQ(silent.awaitCode(), -1);
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(NET_JOIN_TIMEOUT_MS + 3000));
	const std::vector<uint8_t> refused = undecided.take(NET_REJECTED);
	ASSERT_FALSE(refused.empty());
	EXPECT_EQ(refused[0], ERROR_CONNECTION);
	EXPECT_TRUE(NETpendingJoinApprovalIds().empty());
	// A joined player that sends a message of no known type is dropped; the next one still joins.
	Joiner rude(port);
	ASSERT_EQ(rude.join("Rude"), 255);
	rude.sendFrame(200, {1, 2, 3});
	for (int i = 0; i < 200 && NetPlay.players[rude.slot].allocated; ++i)
	{
		pumpHost();
		std::this_thread::sleep_for(5ms);
	}
	EXPECT_FALSE(NetPlay.players[rude.slot].allocated);
	Joiner fine(port);
	EXPECT_EQ(fine.join("Fine"), 255);
}

// What a joined player can make the host do: a relay is never relayed again, a game queue that nothing drains
// cannot grow past its bound, and a player that stops reading is dropped instead of buffered for.
TEST_F(NetCore, AJoinedPeerCannotAmplifyFloodOrStallTheHost)
{
	Joiner a(port), b(port);
	ASSERT_EQ(a.join("Alice"), 255);
	ASSERT_EQ(b.join("Bob"), 255);
	auto pumpUntil = [](const std::function<bool()> &done)
	{
		for (int i = 0; i < 2000 && !done(); ++i)
		{
			pumpHost();
			std::this_thread::sleep_for(1ms);
		}
	};
	auto relayed = [](uint8_t from, const std::vector<uint8_t> &inner)
	{
		std::vector<uint8_t> payload{from, uint8_t(NET_ALL_PLAYERS)};
		payload.insert(payload.end(), inner.begin(), inner.end());
		return payload;
	};
	const std::vector<uint8_t> text = frameOf(NET_TEXTMSG, {1, 0, 0, 2, 'h', 'i'});
	const std::vector<uint8_t> order = frameOf(GAME_DEBUG_MODE, {1});
	// A relay inside a relay, or a game-queue wrapper inside one: refused, nothing passed on.
	a.sendFrame(NET_SEND_TO_PLAYER, relayed(1, frameOf(NET_SEND_TO_PLAYER, relayed(1, text))));
	a.sendFrame(NET_SEND_TO_PLAYER, relayed(1, frameOf(NET_SHARE_GAME_QUEUE, wrapper(1, order))));
	pumpUntil([] { return NETgetInvalidClaims(1) >= 2; });
	EXPECT_EQ(NETgetInvalidClaims(1), 2u);
	EXPECT_TRUE(b.take(NET_SEND_TO_PLAYER, 200ms).empty());
	EXPECT_FALSE(NETqueueHasMessage(NETgameQueue(1)));
	EXPECT_TRUE(hostMessages.empty());

	// Game messages before the game runs pile up in a queue nothing drains: past its bound the sender is dropped.
	std::vector<uint8_t> many{1};
	while (many.size() + order.size() <= NET_MAX_PAYLOAD)
		many.insert(many.end(), order.begin(), order.end());
	size_t sent = 0;
	for (int i = 0; i < 40 && NetPlay.players[1].allocated; ++i)
	{
		a.sendFrame(NET_SHARE_GAME_QUEUE, many);
		sent += (many.size() - 1) / order.size();
		pumpUntil([&] { return !NETqueueHasMessage(NETnetQueue(1)); });
		b.pump();
	}
	pumpUntil([] { return !NetPlay.players[1].allocated; });
	EXPECT_FALSE(NetPlay.players[1].allocated) << sent << " game messages were taken";
	const NetQueue *queued = NETreceiveQueue(NETgameQueue(1));
	ASSERT_NE(queued, nullptr);
	EXPECT_LE(queued->numMessagesForProcessing(), 20000u);
	EXPECT_LE(queued->bytesForProcessing(), size_t(8u << 20));
	EXPECT_TRUE(NetPlay.players[2].allocated);

	// Bob stops reading while Carol sends to everybody: what waits for Bob is bounded and Bob is dropped.
	Joiner c(port);
	ASSERT_EQ(c.join("Carol"), 255);
	std::vector<uint8_t> noise(NET_MAX_PAYLOAD - 16);
	uint32_t seed = 12345; // incompressible, so compression cannot hide the amount
	for (uint8_t &byte : noise)
		byte = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
	const std::vector<uint8_t> big = relayed(uint8_t(c.slot), frameOf(NET_TEXTMSG, noise));
	for (int i = 0; i < 400 && NetPlay.players[b.slot].allocated; ++i)
	{
		c.sendFrame(NET_SEND_TO_PLAYER, big);
		for (int pump = 0; pump < 20; ++pump)
		{
			pumpHost();
			std::this_thread::sleep_for(1ms);
		}
	}
	EXPECT_FALSE(NetPlay.players[b.slot].allocated);
	EXPECT_TRUE(NetPlay.players[c.slot].allocated);
	EXPECT_FALSE(c.take(NET_PLAYER_DROPPED).empty());
}

// A peer that streams tiny messages the game handles one by one: each receive loop of the host ends once it has
// handled what one read brought, and what waits in the peer's queue stays within one read.
TEST_F(NetCore, AStreamOfTinyMessagesNeitherHoldsTheReceiveLoopNorFillsTheQueue)
{
	Joiner a(port);
	ASSERT_EQ(a.join("Alice"), 255);
	std::vector<uint8_t> many;
	const std::vector<uint8_t> tiny = frameOf(NET_PLAYERRESPONDING, {});
	while (many.size() + tiny.size() <= 60000)
		many.insert(many.end(), tiny.begin(), tiny.end());
	std::atomic<bool> stop{false};
	std::thread sender(
	    [&]
	    {
		    for (int i = 0; i < 2000 && !stop; ++i)
			    a.sendRaw(many.data(), many.size());
	    });
	std::this_thread::sleep_for(200ms);
	const NetQueue *queue = NETreceiveQueue(NETnetQueue(a.slot));
	ASSERT_NE(queue, nullptr);
	double longestMs = 0;
	size_t handled = 0, mostQueued = 0;
	for (int loop = 0; loop < 50; ++loop)
	{
		const auto start = std::chrono::steady_clock::now();
		NETQUEUE q;
		uint8_t type = 0;
		while (NETrecvNet(&q, &type) && std::chrono::steady_clock::now() - start < 5s)
		{
			++handled;
			mostQueued = std::max(mostQueued, queue->bytesForProcessing());
			NETpopCurrentMessage(q);
		}
		longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
		NETflush();
	}
	stop = true;
	sender.join();
	EXPECT_LT(longestMs, 1000) << handled << " messages handled";
	EXPECT_GT(handled, 0u);
	EXPECT_LE(mostQueued, size_t(64) << 10);
	std::printf("[ figures ] tiny-message stream: the longest of 50 receive loops took %.1f ms, %zu messages handled, "
	            "at most %zu bytes queued\n",
	            longestMs, handled, mostQueued);
}

// A kick returns at once; the kicked player still reads its kick before the host closes the connection.
TEST_F(NetCore, AKickDoesNotWaitAndItsMessageArrivesBeforeTheClose)
{
	Joiner kicked(port);
	ASSERT_EQ(kicked.join("Kicked"), 255);
	MessageWriter w = NETbeginEncodePlain(NETnetQueue(kicked.slot), NET_KICK);
	uint32_t player = kicked.slot;
	NETuint32_t(w, player);
	NETstring(w, std::string("bye"), 1024);
	uint32_t type = ERROR_KICKED;
	NETuint32_t(w, type);
	NETend(w);
	const auto start = std::chrono::steady_clock::now();
	NETplayerKicked(kicked.slot);
	EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
	EXPECT_FALSE(NetPlay.players[kicked.slot].allocated);
	EXPECT_FALSE(kicked.take(NET_KICK).empty());
	bool closed = false;
	for (int i = 0; i < 400 && !closed; ++i)
	{
		closed = !kicked.pump();
		std::this_thread::sleep_for(5ms);
	}
	EXPECT_TRUE(closed) << "the connection closes after the kick";
}

namespace
{
// A connection to the host from the given loopback address that never sends a byte.
// A connection from the address that sends nothing, or only the first byte of a preamble (it keeps trickling in the
// host's eyes).
int silentConnection(uint16_t port, const char *from, bool oneByte = false)
{
	const int fd = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in local = {};
	local.sin_family = AF_INET;
	inet_pton(AF_INET, from, &local.sin_addr);
	bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof(local));
	sockaddr_in host = {};
	host.sin_family = AF_INET;
	host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	host.sin_port = htons(port);
	connect(fd, reinterpret_cast<sockaddr *>(&host), sizeof(host));
	if (oneByte)
		send(fd, "\0", 1, MSG_NOSIGNAL);
	return fd;
}
} // namespace

// Silent connections hold the host's unfinished-join entries: a few from another address, more than that
// address's quota from the joiner's own address (a shared network), many from many addresses, or more than the whole
// table from one other address that each send a byte (so they count as progressing), never lock out a player who
// joins after them.
TEST_F(NetCore, SilentConnectionsDoNotLockOutARealJoin)
{
	const struct
	{
		int count;
		const char *from; // null: as many addresses
		bool oneByte;
	} attacks[] = {{16, "127.0.0.2", false}, {16, "127.0.0.1", false}, {200, nullptr, false}, {100, "127.0.0.2", true}};
	for (const auto &attack : attacks)
	{
		std::vector<int> silent;
		for (int i = 0; i < attack.count; ++i)
		{
			const std::string from =
			    !attack.from ? "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250) : attack.from;
			silent.push_back(silentConnection(port, from.c_str(), attack.oneByte));
			if (i % 16 == 15)
				pumpHost();
		}
		pumpHost();
		Joiner real(port);
		const auto start = std::chrono::steady_clock::now();
		EXPECT_EQ(real.join("Real"), 255) << attack.count << " connections, one byte each: " << attack.oneByte;
		const auto took = std::chrono::steady_clock::now() - start;
		EXPECT_LT(took, 2s);
		std::printf("[ figures ] a join beside %d %s connections from %s took %.0f ms\n", attack.count,
		            attack.oneByte ? "one-byte" : "silent", attack.from ? attack.from : "as many addresses",
		            std::chrono::duration<double, std::milli>(took).count());
		for (int fd : silent)
			close(fd);
		real.disconnect();
		for (int i = 0; i < 20; ++i)
			pumpHost();
	}
	// Behind the joiners' own address, an attacker opens four more silent connections before every real join.
	std::vector<int> silent;
	int answered = 0;
	for (int i = 0; i < 30; ++i)
	{
		for (int k = 0; k < 4; ++k)
			silent.push_back(silentConnection(port, "127.0.0.1"));
		pumpHost();
		Joiner real(port);
		answered += real.join("Real") == 255 ? 1 : 0;
		real.disconnect();
		for (int k = 0; k < 5; ++k)
			pumpHost();
	}
	for (int fd : silent)
		close(fd);
	EXPECT_EQ(answered, 30);
	std::printf("[ figures ] %d of 30 joins accepted from an address whose silent connections were renewed before "
	            "each\n",
	            answered);
}

// Connections that finish the first step of the handshake and then say nothing fill the whole join table, from eight
// addresses at their quota or from 64 addresses of one each, and more keep coming from them: a real joiner and a
// probe from an address that holds nothing still find a place, and are answered.
TEST_F(NetCore, ConnectionsThatStepOnceFromAFewAddressesDoNotLockOtherJoinersOut)
{
	const auto preambleConnection = [&](const std::string &from)
	{
		const int fd = silentConnection(port, from.c_str());
		const uint32_t words[2] = {htonl(NETreplayFormatMajor), htonl(NETreplayFormatMinor)};
		send(fd, words, sizeof(words), MSG_NOSIGNAL);
		return fd;
	};
	for (const int addresses : {8, 64})
	{
		SCOPED_TRACE(addresses);
		std::vector<int> attack;
		const auto add = [&](int n)
		{
			for (int i = 0; i < n; ++i)
			{
				const size_t k = attack.size() % size_t(addresses);
				attack.push_back(
				    preambleConnection("127.0." + std::to_string(2 + k / 200) + "." + std::to_string(1 + k % 200)));
				if (i % 8 == 7)
					pumpHost();
			}
			for (int j = 0; j < 3; ++j)
				pumpHost();
		};
		add(80);
		int joined = 0, probesAnswered = 0;
		constexpr int tries = 6;
		for (int round = 0; round < tries; ++round)
		{
			add(16);
			Joiner probe(port);
			probe.sendPreamble();
			probesAnswered += probe.awaitCode() == 0 ? 1 : 0;
			probe.disconnect();
			add(16);
			Joiner real(port);
			joined += real.join(("Real" + std::to_string(round)).c_str()) == 255 ? 1 : 0;
			real.disconnect();
			for (int j = 0; j < 10; ++j)
				pumpHost();
		}
		for (int fd : attack)
			close(fd);
		for (int j = 0; j < 10; ++j)
			pumpHost();
		EXPECT_EQ(joined, tries);
		EXPECT_EQ(probesAnswered, tries);
		std::printf("[ figures ] beside %zu connections that step once from %d addresses: %d of %d real joiners "
		            "admitted, %d of %d probes answered\n",
		            attack.size(), addresses, joined, tries, probesAnswered, tries);
	}
}

// Eight real joiners behind one address handshake side by side, their preambles sent before the host reads any of
// them and silent connections from the same address arriving between and after: none of them is given up to make
// room for a newcomer, and all eight join.
TEST_F(NetCore, RealJoinersHandshakingBesideSilentOnesFromTheirAddressAllJoin)
{
	for (uint32_t slot = 1; slot <= 8; ++slot)
		NetPlay.players[slot].ai = AI_OPEN;
	std::vector<int> silent;
	const auto addSilent = [&](int n)
	{
		for (int i = 0; i < n; ++i)
			silent.push_back(silentConnection(port, "127.0.0.1"));
	};
	addSilent(16);
	pumpHost();
	std::vector<std::unique_ptr<Joiner>> joiners;
	for (int i = 0; i < 8; ++i)
	{
		joiners.push_back(std::make_unique<Joiner>(port));
		joiners.back()->sendPreamble();
		addSilent(2);
	}
	int challenged = 0;
	for (auto &j : joiners)
		challenged += j->awaitChallenge(true) == 0 ? 1 : 0;
	// Newcomers while every joiner works on its answer.
	addSilent(8);
	pumpHost();
	int answered = 0;
	for (size_t i = 0; i < joiners.size(); ++i)
	{
		Joiner::Request request;
		request.name = "Real" + std::to_string(i);
		answered += joiners[i]->sendJoin(request) == 255 ? 1 : 0;
	}
	for (int fd : silent)
		close(fd);
	EXPECT_EQ(challenged, 8);
	EXPECT_EQ(answered, 8);
	std::printf("[ figures ] %d of 8 real joins handshaking side by side accepted beside %zu silent connections from "
	            "their own address\n",
	            answered, silent.size());
}

// Once joined, host and player speak secured messages under the keys of the two identities and the slots they hold,
// nothing else: a peer that makes them so reads the host's and is read.
TEST_F(NetCore, SecuredMessagesAfterAJoinUseTheKeysOfBothSlots)
{
	Joiner joiner(port);
	ASSERT_EQ(joiner.join("Sealer"), 255);
	ASSERT_NE(joiner.slot, NetPlay.hostPlayer);
	SessionKeys keys(joiner.identity, joiner.slot, joiner.hostKey, NetPlay.hostPlayer);

	std::optional<MessageWriter> w = NETbeginEncodeSecured(NETnetQueue(joiner.slot), NET_QUICK_CHAT_MSG);
	ASSERT_TRUE(w.has_value());
	uint32_t value = 4242;
	NETuint32_t(*w, value);
	NETend(*w);
	NETflush();
	const std::vector<uint8_t> sealed = joiner.take(NET_SECURED_NET_MESSAGE);
	std::vector<uint8_t> plain;
	ASSERT_TRUE(keys.decryptMessageFromOther(sealed.data(), sealed.size(), plain));
	uint32_t sequence = 0;
	const size_t used = NETdecodeVarUint32(plain.data(), plain.size(), sequence);
	ASSERT_GT(used, 0u);
	ASSERT_LT(used, plain.size());
	EXPECT_EQ(plain[used], NET_QUICK_CHAT_MSG);

	// The other way: sealed by the player, opened by the host.
	std::vector<uint8_t> mine(5);
	mine.resize(NETencodeVarUint32(1, mine.data()));
	mine.push_back(NET_QUICK_CHAT_MSG);
	uint8_t payload[5];
	const size_t payloadSize = NETencodeVarUint32(77, payload);
	mine.insert(mine.end(), payload, payload + payloadSize);
	joiner.sendFrame(NET_SECURED_NET_MESSAGE, keys.encryptMessageForOther(mine.data(), mine.size()));
	bool opened = false;
	for (int i = 0; i < 300 && !opened; ++i)
	{
		NETQUEUE q;
		uint8_t type = 0;
		while (!opened && NETrecvNet(&q, &type))
		{
			if (type == NET_SECURED_NET_MESSAGE && q.index == joiner.slot)
			{
				std::optional<MessageReader> r = NETbeginDecodeSecured(q, NET_QUICK_CHAT_MSG);
				uint32_t got = 0;
				if (r)
					NETuint32_t(*r, got);
				opened = r && NETendDecode(*r) && got == 77;
			}
			NETpopCurrentMessage(q);
		}
		std::this_thread::sleep_for(2ms);
	}
	EXPECT_TRUE(opened);
}

namespace
{
// A fresh folder as the virtual file system's write directory, also mounted for reading, for one test.
struct FileTransferDir
{
	FileTransferDir()
	{
		if (!physfsWasUp)
			PHYSFS_init(nullptr);
		ok = system(("rm -rf " + dir + " && mkdir -p " + dir).c_str()) == 0 && PHYSFS_setWriteDir(dir.c_str()) &&
		     PHYSFS_mount(dir.c_str(), nullptr, 1);
	}
	~FileTransferDir()
	{
		NET_clearDownloadingVXFiles();
		PHYSFS_unmount(dir.c_str());
		if (!physfsWasUp)
			PHYSFS_deinit();
	}
	const std::string dir = testing::TempDir() + "netfiles_" + std::to_string(getpid());
	const bool physfsWasUp = PHYSFS_isInit() != 0;
	bool ok = false;
};

// A file chunk as the host sends it, taken by this process as the host's client.
bool takeChunk(const Sha256 &hash, uint32_t size, uint32_t offset, const std::vector<uint8_t> &bytes)
{
	MessageWriter w = NETbeginEncodePlain(NETnetQueue(0), NET_FILE_PAYLOAD);
	std::array<uint8_t, 32> digest = hash.bytes;
	NETcodeFixedBytes(w, digest.data(), digest.size());
	NETuint32_t(w, size);
	NETuint32_t(w, offset);
	std::vector<uint8_t> chunk = bytes;
	NETbytes(w, chunk, NET_FILE_CHUNK);
	const NetMessage m = w.builder.build();
	NETqueueInsertRaw(NETnetQueue(0), m.rawData().data(), m.rawData().size());
	const bool taken = NETrecvFilePayload(NETnetQueue(0));
	NETpopCurrentMessage(NETnetQueue(0));
	return taken;
}
} // namespace

TEST_F(NetCore, AMapTheJoinerLacksIsSentAndChecked)
{
	FileTransferDir files;
	ASSERT_TRUE(files.ok);
	std::vector<uint8_t> map(300000);
	for (size_t i = 0; i < map.size(); ++i)
		map[i] = uint8_t(i * 7 + i / 1000);
	PHYSFS_File *f = PHYSFS_openWrite("offered.vmap");
	ASSERT_NE(f, nullptr);
	PHYSFS_writeBytes(f, map.data(), map.size());
	PHYSFS_close(f);
	const Sha256 hash = sha256Sum(map.data(), map.size());

	Joiner joiner(port);
	ASSERT_EQ(joiner.join("Needy"), 255);
	joiner.sendFrame(NET_FILE_REQUESTED, std::vector<uint8_t>(hash.bytes.begin(), hash.bytes.end()));
	// The request reaches the game, which names the file to send. One chunk goes out each time the host sends
	// chunks (once a lobby frame), so the transfer shows as running right after the host took the request.
	unsigned progress = 100;
	for (int i = 0; i < 400 && progress == 100; ++i)
	{
		NETQUEUE q;
		uint8_t type = 0;
		while (NETrecvNet(&q, &type))
		{
			Sha256 asked;
			if (type == NET_FILE_REQUESTED && NETrecvFileRequest(q, asked))
			{
				EXPECT_EQ(asked, hash);
				EXPECT_TRUE(NETsendFile(q.index, asked, "offered.vmap"));
			}
			NETpopCurrentMessage(q);
		}
		NETsendFileChunks();
		NETflush();
		progress = NETgetDownloadProgress(joiner.slot);
		std::this_thread::sleep_for(2ms);
	}
	EXPECT_LT(progress, 100u);
	// The host's lobby sends the next chunks every frame while the joiner waits for them.
	joiner.betweenReads = []
	{
		NETsendFileChunks();
		pumpHost();
	};
	std::vector<std::vector<uint8_t>> chunks;
	for (std::vector<uint8_t> payload = joiner.take(NET_FILE_PAYLOAD); !payload.empty();
	     payload = joiner.take(NET_FILE_PAYLOAD, 500ms))
	{
		chunks.push_back(std::move(payload));
	}
	EXPECT_EQ(chunks.size(), (map.size() + NET_FILE_CHUNK - 1) / NET_FILE_CHUNK);
	EXPECT_EQ(NETgetDownloadProgress(joiner.slot), 100u);

	// The same chunks, taken by this process as a client of the host: the file arrives and is checked; one byte
	// changed on the way and it is deleted. What an interrupted download of the first left behind, longer than the
	// file, is gone once it starts again.
	NetPlay.isHost = false;
	PHYSFS_mkdir("maps");
	PHYSFS_File *leftover = PHYSFS_openWrite("maps/good.vmap.part");
	ASSERT_NE(leftover, nullptr);
	const std::vector<uint8_t> junk(map.size() + 5000, 0xee);
	PHYSFS_writeBytes(leftover, junk.data(), junk.size());
	PHYSFS_close(leftover);
	for (bool corrupt : {false, true})
	{
		const std::string name = corrupt ? "maps/bad.vmap" : "maps/good.vmap";
		ASSERT_TRUE(NETrequestFile(hash, name));
		EXPECT_EQ(NETgetDownloadingFileList().size(), 1u);
		for (size_t i = 0; i < chunks.size(); ++i)
		{
			std::vector<uint8_t> payload = chunks[i];
			if (corrupt && i == 1)
				payload.back() ^= 0x55;
			NetMessageBuilder b(NET_FILE_PAYLOAD, payload.size());
			b.append(payload.data(), payload.size());
			const NetMessage m = b.build();
			NETqueueInsertRaw(NETnetQueue(0), m.rawData().data(), m.rawData().size());
			EXPECT_TRUE(NETrecvFilePayload(NETnetQueue(0)));
			NETpopCurrentMessage(NETnetQueue(0));
			// Until it is whole and checked, the file is not there under its own name.
			if (i + 1 < chunks.size())
			{
				EXPECT_FALSE(PHYSFS_exists(name.c_str())) << i;
			}
		}
		EXPECT_TRUE(NETgetDownloadingFileList().empty());
		EXPECT_EQ(PHYSFS_exists(name.c_str()) != 0, !corrupt);
		EXPECT_FALSE(PHYSFS_exists((name + ".part").c_str()));
	}
	ASSERT_FALSE(NETgetCompletedDownloads().empty());
	EXPECT_EQ(NETgetCompletedDownloads().back(), "maps/good.vmap");
	EXPECT_EQ(sha256OfFile("maps/good.vmap"), hash);
	// Asking for a file that arrived before never cuts it short, nor does cancelling that request.
	ASSERT_TRUE(NETrequestFile(hash, "maps/good.vmap"));
	EXPECT_EQ(sha256OfFile("maps/good.vmap"), hash);
	NETcancelFile(hash);
	EXPECT_EQ(sha256OfFile("maps/good.vmap"), hash);
	// A cancelled download keeps nothing.
	ASSERT_TRUE(NETrequestFile(hash, "maps/cancelled.vmap"));
	NETcancelFile(hash);
	EXPECT_TRUE(NETgetDownloadingFileList().empty());
	EXPECT_FALSE(PHYSFS_exists("maps/cancelled.vmap"));
	// A name that climbs out of the write directory is refused.
	EXPECT_FALSE(NETrequestFile(hash, "../escape.vmap"));
	NetPlay.isHost = true;
}

// A hostile host cannot fill a client's disk: a file announced larger than 64 MiB is refused at its first chunk, and
// all the files of one host together stay within 256 MiB; each refused download is stopped and deleted. Leaving the
// host deletes the unfinished downloads and starts the count again.
TEST_F(NetCore, AHostCannotFillTheClientsDisk)
{
	FileTransferDir files;
	ASSERT_TRUE(files.ok);
	NetPlay.isHost = false;
	const std::vector<uint8_t> chunk(NET_FILE_CHUNK, 0x5a);
	auto hashNo = [](uint8_t n)
	{
		Sha256 h;
		h.bytes.fill(n);
		return h;
	};
	auto download = [&](uint8_t n, uint32_t size)
	{
		const std::string name = "mods/downloads/" + std::to_string(n);
		EXPECT_TRUE(NETrequestFile(hashNo(n), name));
		const bool taken = takeChunk(hashNo(n), size, 0, chunk);
		EXPECT_EQ(PHYSFS_exists((name + ".part").c_str()) != 0, taken) << name;
		return taken;
	};
	EXPECT_FALSE(download(1, NET_FILE_MAX_SIZE + 1));
	// Four files of the largest size fill the allowance; the fifth, however small, is refused.
	for (uint8_t n = 2; n < 6; ++n)
		EXPECT_TRUE(download(n, NET_FILE_MAX_SIZE)) << int(n);
	EXPECT_FALSE(download(6, NET_FILE_CHUNK));
	EXPECT_EQ(NETgetDownloadingFileList().size(), 4u);
	// A file's size cannot grow after its first chunk, nor its chunks skip ahead.
	EXPECT_FALSE(takeChunk(hashNo(2), NET_FILE_MAX_SIZE - 1, NET_FILE_CHUNK, chunk));
	EXPECT_FALSE(takeChunk(hashNo(3), NET_FILE_MAX_SIZE, 3 * NET_FILE_CHUNK, chunk));
	EXPECT_EQ(NETgetDownloadingFileList().size(), 2u);
	// Leaving the host deletes what is unfinished.
	NET_clearDownloadingVXFiles();
	EXPECT_FALSE(PHYSFS_exists("mods/downloads/4.part"));
	EXPECT_FALSE(PHYSFS_exists("mods/downloads/5.part"));
	EXPECT_TRUE(download(7, NET_FILE_MAX_SIZE));
	NetPlay.isHost = true;
}

namespace
{
// Runs the host until the condition holds or ten seconds have passed.
template <typename Condition> bool pumpHostUntil(Condition condition)
{
	const auto deadline = std::chrono::steady_clock::now() + 10s;
	while (!condition() && std::chrono::steady_clock::now() < deadline)
	{
		pumpHost();
		std::this_thread::sleep_for(2ms);
	}
	return condition();
}

// The payload of the two slot numbers a move names (NET_PLAYER_SWAP_INDEX and its confirmation).
std::vector<uint8_t> swapPayload(uint32_t a, uint32_t b)
{
	MessageWriter w = NETbeginEncodePlain(NETnetQueue(0), NET_PLAYER_SWAP_INDEX);
	NETuint32_t(w, a);
	NETuint32_t(w, b);
	const NetMessage m = w.builder.build();
	return {m.payload(), m.payload() + m.payloadSize()};
}
} // namespace

TEST_F(NetCore, AHumanMovesBetweenPlayerAndSpectatorSlotsWithItsConnection)
{
	NetPlay.players[13].isSpectator = true;
	NetPlay.players[13].ai = AI_OPEN;
	Joiner alice(port), bob(port);
	ASSERT_EQ(alice.join("Alice"), 255);
	ASSERT_EQ(bob.join("Bob"), 255);
	ASSERT_EQ(alice.slot, 1);

	// The host's own decision: Alice takes the open spectator seat, everybody is told, her old seat is open.
	ASSERT_TRUE(NETmovePlayerToSpectatorOnlySlot(1, true));
	EXPECT_TRUE(NetPlay.players[13].allocated);
	EXPECT_STREQ(NetPlay.players[13].name, "Alice");
	EXPECT_TRUE(NetPlay.players[13].isSpectator);
	EXPECT_FALSE(NetPlay.players[1].allocated);
	EXPECT_FALSE(NetPlay.players[1].isSpectator);
	EXPECT_EQ(NetPlay.players[1].ai, AI_OPEN);
	EXPECT_EQ(alice.take(NET_PLAYER_SWAP_INDEX), swapPayload(1, 13));
	EXPECT_EQ(bob.take(NET_PLAYER_SWAP_INDEX), swapPayload(1, 13));

	// Until Alice confirms, what she sends still speaks for slot 1 and is set aside, not taken as a claim.
	alice.sendFrame(NET_PLAYERRESPONDING, {1});
	alice.sendFrame(NET_PLAYER_SWAP_INDEX_ACK, swapPayload(2, 13)); // a confirmation of another move
	bob.sendFrame(NET_PLAYERRESPONDING, {2});
	ASSERT_TRUE(pumpHostUntil([] { return !hostMessages.empty(); }));
	EXPECT_EQ(hostMessages, (std::vector<std::pair<uint32_t, uint8_t>>{{2, NET_PLAYERRESPONDING}}));
	EXPECT_TRUE(NETawaitingSwapAck(13));
	alice.sendFrame(NET_PLAYER_SWAP_INDEX_ACK, swapPayload(1, 13));
	alice.sendFrame(NET_PLAYERRESPONDING, {13});
	ASSERT_TRUE(pumpHostUntil([] { return hostMessages.size() == 2; }));
	EXPECT_EQ(hostMessages[1], std::make_pair(13u, uint8_t(NET_PLAYERRESPONDING)));
	EXPECT_FALSE(NETawaitingSwapAck(13));
	EXPECT_EQ(NETgetInvalidClaims(13), 0u);
	// Messages for slot 13 now reach Alice's connection.
	MessageWriter w = NETbeginEncodePlain(NETnetQueue(13), NET_PING);
	uint8_t mark = 7;
	NETuint8_t(w, mark);
	NETend(w);
	NETflush();
	EXPECT_EQ(alice.take(NET_PING), std::vector<uint8_t>{7});

	// Moving back: who may, where to, and what the result says.
	NetPlay.players[1].ai = 0; // a computer took the seat Alice left
	NetPlay.players[3].ai = AI_CLOSED;
	const struct
	{
		uint32_t spectator;
		std::optional<uint32_t> target;
		bool hostChoice;
		SpectatorToPlayerMoveResult result;
	} cases[] = {
	    {13, std::nullopt, false, SpectatorToPlayerMoveResult::FAILED},              // the host put her there
	    {13, std::nullopt, true, SpectatorToPlayerMoveResult::NEEDS_SLOT_SELECTION}, // every seat is taken
	    {13, 0u, true, SpectatorToPlayerMoveResult::FAILED},                         // the host's seat
	    {13, 11u, true, SpectatorToPlayerMoveResult::FAILED},                        // not a player seat
	    {2, 1u, true, SpectatorToPlayerMoveResult::FAILED},                          // Bob is no spectator
	    {23, 1u, true, SpectatorToPlayerMoveResult::FAILED},
	};
	for (const auto &c : cases)
		EXPECT_EQ(NETmoveSpectatorToPlayerSlot(c.spectator, c.target, c.hostChoice), c.result)
		    << c.spectator << " to " << c.target.value_or(99);
	EXPECT_TRUE(NetPlay.players[13].allocated);
	// The host chooses the computer's seat: Alice plays there, the spectator seat is open again.
	ASSERT_EQ(NETmoveSpectatorToPlayerSlot(13, 1u, true), SpectatorToPlayerMoveResult::MOVED);
	EXPECT_STREQ(NetPlay.players[1].name, "Alice");
	EXPECT_TRUE(NetPlay.players[1].allocated);
	EXPECT_FALSE(NetPlay.players[13].allocated);
	EXPECT_EQ(NetPlay.players[13].ai, AI_OPEN);
	EXPECT_EQ(alice.take(NET_PLAYER_SWAP_INDEX), swapPayload(13, 1));
	EXPECT_EQ(bob.take(NET_PLAYER_SWAP_INDEX), swapPayload(13, 1));

	// Without a free spectator seat only the host's own move opens a closed one; the host's seat never moves.
	NetPlay.players[13].isSpectator = false;
	for (uint32_t slot = 14; slot < MAX_CONNECTED_PLAYERS; ++slot)
		NetPlay.players[slot].allocated = true;
	EXPECT_FALSE(NETmovePlayerToSpectatorOnlySlot(2, false));
	EXPECT_FALSE(NETmovePlayerToSpectatorOnlySlot(0, true));
	EXPECT_TRUE(NETmovePlayerToSpectatorOnlySlot(2, true));
	EXPECT_STREQ(NetPlay.players[13].name, "Bob");
	EXPECT_EQ(bob.take(NET_PLAYER_SWAP_INDEX), swapPayload(2, 13));
}

TEST_F(NetCore, APlayersNewNameIsTheHostsToAllow)
{
	Joiner alice(port), bob(port);
	ASSERT_EQ(alice.join("Alice"), 255);
	ASSERT_EQ(bob.join("Bob"), 255);
	bool allowed = true;
	NETsetPlayerNameChangeRule([&allowed](uint32_t) { return allowed; });
	const struct
	{
		const char *what;
		uint32_t slot;
		const char *name;
		bool allow;
		const char *aliceAfter;
	} cases[] = {
	    {"her own slot", 1, "Alicia", true, "Alicia"},
	    {"another player's slot", 2, "Robert", true, "Alicia"},
	    {"an empty name", 1, "", true, "Alicia"},
	    {"while names are locked", 1, "Ally", false, "Alicia"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		allowed = c.allow;
		hostMessages.clear();
		MessageWriter w = NETbeginEncodePlain(NETnetQueue(0), NET_PLAYERNAME_CHANGEREQUEST);
		NETuint32_t(w, c.slot);
		NETstring(w, c.name, 64);
		const NetMessage request = w.builder.build();
		alice.sendFrame(NET_PLAYERNAME_CHANGEREQUEST, {request.payload(), request.payload() + request.payloadSize()});
		// What Alice sends after the request is read after it.
		alice.sendFrame(NET_PLAYERRESPONDING, {1});
		ASSERT_TRUE(pumpHostUntil([] { return !hostMessages.empty(); }));
		EXPECT_STREQ(NetPlay.players[1].name, c.aliceAfter);
		EXPECT_STREQ(NetPlay.players[2].name, "Bob");
	}
	// Everybody learnt the new name from the host.
	const int before = bob.playerInfos;
	const auto deadline = std::chrono::steady_clock::now() + 10s;
	while (bob.playerInfos == before && std::chrono::steady_clock::now() < deadline)
		bob.awaitMessage(50ms);
	EXPECT_GT(bob.playerInfos, before);
	NETsetPlayerNameChangeRule(nullptr);
}

// What the lines charged to one address may take: its share at once, then nothing until half of it is back, with a
// line when the holding back begins and one when it ends; another address has its own share, and charging the same
// address again (a rejoin) does not renew it.
TEST(LogShares, OneAddressIsHeldToItsShareAcrossCharges)
{
	NETresetLogBudgets();
	NETinstallLogBudget();
	LogCapture log;
	const std::string line(99, 'x');
	size_t written = 0;
	for (int round = 0; round < 3; ++round)
	{
		NETchargeLogToAddress("192.0.2.7");
		for (int i = 0; i < 400; ++i)
		{
			const size_t before = log.lines.size();
			debug(LOG_ERROR, "%s %d %d", line.c_str(), round, i);
			written += log.lines.size() - before;
		}
		NETendLogCharge();
	}
	// Each written line costs its whole text (the part and time in front of it included) and one byte.
	EXPECT_GT(written, 300u);
	EXPECT_LT(written, NET_LOG_BURST_BYTES / 100 + 10);
	EXPECT_TRUE(log.contains("Holding back log lines caused by 192.0.2.7"));
	NETchargeLogToAddress("198.51.100.1");
	const size_t before = log.lines.size();
	debug(LOG_ERROR, "another address");
	EXPECT_EQ(log.lines.size(), before + 1);
	NETendLogCharge();
	debug(LOG_ERROR, "%s", "nobody charged");
	EXPECT_TRUE(log.contains("nobody charged"));
	NETresetLogBudgets();
}

// However many addresses the lines are charged to, together they write no more than the share of all addresses at
// once, with one notice when the holding back begins and at most one summary a minute; a line that tells of a player
// joining, being kicked or dropped is written even when its address has used up its own share.
TEST(LogShares, AllAddressesTogetherAreHeldToOneShareAndLinesAboutPlayersStillPass)
{
	NETresetLogBudgets();
	NETinstallLogBudget();
	const std::string line(99, 'x');
	const struct
	{
		int addresses;
		bool allHeld; // one address is held to its own share first
	} cases[] = {{1, false}, {16, true}, {256, true}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.addresses);
		NETresetLogBudgets();
		LogCapture log;
		size_t written = 0;
		for (int i = 0; i < 3000; ++i)
		{
			NETchargeLogToAddress("198.51." + std::to_string(i % c.addresses / 250) + "." +
			                      std::to_string(i % c.addresses % 250));
			for (int j = 0; j < 4; ++j)
			{
				const size_t before = log.lines.size();
				debug(LOG_ERROR, "%s %d %d", line.c_str(), i, j);
				written += log.lines.size() - before;
			}
			NETendLogCharge();
		}
		// What the lines cost: their whole text (the part and time in front of them included) and one byte each.
		EXPECT_LT(written * (line.size() + 1), NET_LOG_ALL_BURST_BYTES + 4096);
		EXPECT_GT(written * (line.size() + 1), NET_LOG_ALL_BURST_BYTES / 4);
		EXPECT_EQ(log.contains("Holding back log lines caused by peers"), c.allHeld);
		EXPECT_LT(log.lines.size(), written + 2 * c.addresses + 4) << "notices beyond the share of all addresses";

		NETchargeLogToAddress("198.51.0.0");
		{
			NetLogEvent event;
			debug(LOG_INFO, "Player Alice joined slot 2 from 198.51.0.0");
		}
		debug(LOG_INFO, "what else Alice's join says");
		NETendLogCharge();
		EXPECT_TRUE(log.contains("Player Alice joined slot 2 from 198.51.0.0"));
		EXPECT_FALSE(log.contains("what else Alice's join says"));
	}
	NETresetLogBudgets();
}

// A rejoin flood, from one address or from many, spends only its own lines about players and then the bound that
// strangers share: the join and leaving of every real player from an address of its own is still written, and the
// flood's lines stay bounded.
TEST(LogShares, ARejoinFloodKeepsNoRealPlayersJoinOrLeavingOutOfTheLog)
{
	NETinstallLogBudget();
	const struct
	{
		int addresses;
	} floods[] = {{1}, {8}, {200}};
	for (const auto &flood : floods)
	{
		SCOPED_TRACE(flood.addresses);
		NETresetLogBudgets();
		LogCapture log;
		size_t floodLines = 0;
		const auto event = [&](const std::string &address, const std::string &line)
		{
			NETchargeLogToAddress(address);
			{
				NetLogEvent marked;
				debug(LOG_INFO, "%s", line.c_str());
			}
			NETendLogCharge();
		};
		int written = 0;
		for (int i = 0; i < 6000; ++i)
		{
			const std::string from = "203.0.113." + std::to_string(i % flood.addresses);
			const size_t before = log.lines.size();
			event(from, "Player Flood" + std::to_string(i) + " joined slot 3 from " + from);
			event(from, "Player 3 dropped");
			floodLines += log.lines.size() - before;
			if (i % 1500 == 1499)
			{
				const std::string real = "198.51.100." + std::to_string(i / 1500);
				event(real, "Player Real" + std::to_string(i / 1500) + " joined slot 2 from " + real);
				event(real, "Automatic lag-kick of player 2: Real" + std::to_string(i / 1500));
				written += log.contains("Player Real" + std::to_string(i / 1500) + " joined slot 2") ? 1 : 0;
				written += log.contains("lag-kick of player 2: Real" + std::to_string(i / 1500)) ? 1 : 0;
			}
		}
		EXPECT_EQ(written, 8);
		EXPECT_LT(floodLines, NET_LOG_EVENT_BURST_LINES + NET_LOG_ADDRESS_EVENT_BURST_LINES * flood.addresses + 16);
		std::printf("[ figures ] a rejoin flood from %d address(es), 12,000 lines about players: %zu written; 4 real "
		            "players' join and kick lines: %d of 8 written\n",
		            flood.addresses, floodLines, written);
	}
	NETresetLogBudgets();
}

// A peer's message is charged to its address while the caller handles it, never after: the network core hands it
// over with nothing charged, so what the host writes once the handler has returned (the game a last ready starts,
// the level it loads) is written even when that peer has used up its share.
TEST_F(NetCore, APeersLogChargeEndsWhenTheHandlerOfItsMessageReturns)
{
	Joiner joiner(port);
	ASSERT_EQ(joiner.join("Talker"), 255);
	NETresetLogBudgets();
	LogCapture log;
	NETchargeLogToAddress(ipBanKey("127.0.0.1"));
	const std::string line(99, 'x');
	for (size_t i = 0; i < 2 * NET_LOG_BURST_BYTES / line.size(); ++i)
		debug(LOG_ERROR, "%s %zu", line.c_str(), i);
	NETendLogCharge();
	ASSERT_TRUE(log.contains("Holding back log lines caused by 127.0.0.1"));

	joiner.sendFrame(NET_READY_REQUEST, {joiner.slot, 1});
	NETQUEUE q;
	uint8_t type = 0;
	bool got = false;
	for (int i = 0; i < 400 && !got; ++i)
	{
		while (!got && NETrecvNet(&q, &type))
		{
			got = q.index == joiner.slot && type == NET_READY_REQUEST;
			if (!got)
				NETpopCurrentMessage(q);
		}
		if (!got)
			std::this_thread::sleep_for(5ms);
	}
	ASSERT_TRUE(got);
	debug(LOG_ERROR, "what the host says before it hands the message on");
	{
		NetLogCharge charge(q.index);
		debug(LOG_ERROR, "what the handler says");
	}
	NETpopCurrentMessage(q);
	debug(LOG_ERROR, "what the host says after the handler");
	EXPECT_TRUE(log.contains("what the host says before it hands the message on"));
	EXPECT_FALSE(log.contains("what the handler says"));
	EXPECT_TRUE(log.contains("what the host says after the handler"));
	NETresetLogBudgets();
}
