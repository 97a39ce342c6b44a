// A hosting network core for the peer fuzz targets. Every input meets the same room: the host in slot 0, the
// fuzzer's own player joined through the real handshake into slot 1 and two receivers in slots 2 and 3 that keep
// reading what the host relays or answers. Before each input the room is put back as it stood once made: the slot
// table, ban list, join settings and the target's own state; a player that was dropped, refused or left half-read
// joins again, and a room whose receivers were touched is made anew. So nothing one input did holds back the next,
// and a corpus replays to what the run reached (fuzz/netpeerreplay.sh checks it after every run).
//
// The input's first byte picks the road:
//   0: a fresh loopback connection sends the rest as it is (the version preamble and whatever follows);
//   1: a fresh connection sends a valid preamble, then the rest through the compressed stream;
//   2: the player sends the rest through its connection as it is;
//   3: the player sends the rest as a list of messages (below);
//   4: a fresh joiner asks to join with what the rest says (below); the harness answers the host's challenge, so the
//      host decides the join, and once accepted the newcomer sends what remains as a list of messages.
// A list of messages: each is a byte that says how it is sent, its type, its length (one byte; 255 is followed by
// two more, high first) and its payload. How (its low two bits): plain; inside the game-queue wrapper; inside the
// relay wrapper (a byte more: the receiver); sealed with the sender's session keys as a secured message. Bit 2 set,
// a byte more names the slot the wrapper claims to speak for, in place of the sender's own.
// A join: two bytes of flags (spectator, asynchronous approval, the host's password, the address banned, a connect
// permission granted or refused, a join redirect, a false identity proof, a short response, an extra player seat, a
// spectator seat, joining halted), the texts of NET_JOIN (name, mods, password, lobby token), the redirect text, and
// the host controller's approval (decision, slot, reason, message).
// After each input the host's queues must be within their bounds.
#pragma once

#include "fuzzsetup.h"

#include "lib/framework/crypto.h"
#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "lib/netplay/netslotmoves.h"
#include "lib/netplay/netstatus.h"
#include "lib/netplay/vxfile.h"

#include "tests/netplay/joiner.h"
#include "tests/netplay/loopback.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sodium.h>
#include <thread>

namespace netpeerfuzz
{
inline uint16_t port = 0;
// What the host runs each round besides the network core: the message loop under test.
inline std::function<void()> hostLoop;
// The target's own state back to its start, run before the room is made anew.
inline std::function<void()> resetTarget;
inline std::unique_ptr<Joiner> receivers[2];
inline std::unique_ptr<Joiner> player;
inline std::unique_ptr<Joiner> newcomer;
// The network state as set up, before anybody joined.
inline NETPLAY netPlayAtStart;

// Reads an input from its start; past its end every read gives zeros and empty texts.
struct Reader
{
	const uint8_t *data;
	size_t size;
	size_t at = 0;

	bool done() const { return at >= size; }
	uint8_t byte() { return at < size ? data[at++] : 0; }
	size_t length()
	{
		size_t n = byte();
		if (n == 255)
			n = size_t(byte()) << 8 | byte();
		return std::min(n, size - std::min(at, size));
	}
	std::vector<uint8_t> bytes(size_t n)
	{
		std::vector<uint8_t> out(data + at, data + at + n);
		at += n;
		return out;
	}
	std::string text()
	{
		const std::vector<uint8_t> b = bytes(length());
		return std::string(b.begin(), b.end());
	}
};

inline bool present(const Joiner &joiner)
{
	return joiner.connected() && joiner.slot < MAX_CONNECTED_PLAYERS && NetPlay.players[joiner.slot].allocated;
}
inline bool present(const std::unique_ptr<Joiner> &joiner)
{
	return joiner && present(*joiner);
}

// Until the joiner's writer thread let go of what it was given: then it is in the host's socket.
inline void awaitSent(Joiner &joiner)
{
	for (int i = 0; i < 20000 && joiner.connected() && joiner.unsent() > 0; ++i)
		std::this_thread::sleep_for(std::chrono::microseconds(10));
}

// Session keys and the last sequence number of a joined peer's secured messages.
struct Seal
{
	std::unique_ptr<SessionKeys> keys;
	uint32_t sequence = 0;
};
inline Seal playerSeal, newcomerSeal;

inline void sealFor(const Joiner &joiner, Seal &seal)
{
	seal.sequence = 0;
	seal.keys = std::make_unique<SessionKeys>(joiner.identity, joiner.slot, joiner.hostKey, NetPlay.hostPlayer);
}

// One round of the host, and every joiner reads what came, as clients that keep up.
inline void round()
{
	hostLoop();
	NETflush();
	for (Joiner *j : {receivers[0].get(), receivers[1].get(), player.get(), newcomer.get()})
		if (j && j->connected())
			j->drain();
}

// Set by the target when its loop left a room that cannot be put back (its game started, its lobby ended).
inline bool roomSpoilt = false;

// What the host has read from joined peers, against what they sent since they joined.
inline size_t sentSinceJoined = 0;
inline size_t readBase = 0;

// Set when the host had not read all a peer sent by the end of an input: the rest would reach the next one.
inline bool unreadLeft = false;

// Runs the host until it has read what the joined peer sent (or let it go, or the target's loop spoilt the room).
// No fixed sleeps: once the joiner's writer thread sent it, it is in the host's socket; a busy machine gets a while.
// A peer the host let go takes its unread bytes with it: nothing is left to wait for, and nothing reaches the next
// input.
inline void settle(Joiner &from, size_t sentBefore)
{
	awaitSent(from);
	sentSinceJoined += from.rawSent - sentBefore;
	const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
	bool allRead = false;
	while (!allRead && !roomSpoilt && present(from) && std::chrono::steady_clock::now() < giveUp)
	{
		const size_t before = NETgetStatistic(NetStatisticRawBytes, false);
		round();
		const size_t read = NETgetStatistic(NetStatisticRawBytes, false);
		allRead = read - readBase >= sentSinceJoined;
		if (read == before && !allRead)
			std::this_thread::sleep_for(std::chrono::microseconds(20));
	}
	unreadLeft = unreadLeft || (!allRead && present(from));
	// What the last messages set off (relays, answers) goes out in one more round.
	round();
}

// What a joiner runs while it waits for the host's answer: the host, once the joiner's words reached it.
inline std::function<void()> hostRunsFor(
    Joiner &joiner, std::function<void()> after = [] {})
{
	return [&joiner, after]
	{
		awaitSent(joiner);
		hostLoop();
		NETflush();
		after();
	};
}

// A joiner of ours in the first free slot; null when the host did not take it.
inline std::unique_ptr<Joiner> joined(const char *name)
{
	auto joiner = std::make_unique<Joiner>(port);
	joiner->betweenReads = hostRunsFor(*joiner);
	joiner->answerLimit = std::chrono::milliseconds(1000);
	if (!joiner->connected() || joiner->join(name) != 255)
		return nullptr;
	// From now on the rounds run the host.
	joiner->betweenReads = [] {};
	return joiner;
}

// The room as it stood once made: the slot records (their file transfers apart) and the target's own state.
inline NETPLAY netPlayOfRoom;
inline std::function<void()> keepRoom = [] {};
inline std::function<void()> restoreRoom = [] {};
inline std::chrono::steady_clock::time_point roomMade;

// What the last input left of the room, as far as the network goes. The player counts as gone unless it is still in
// its slot with nothing refused, nothing half-read and no move under way: then it joins again (which also clears the
// host's count of its refused messages). The room is made anew when a receiver is gone or moved, when the target's
// loop spoilt it, and every few seconds, before any timer of the lobby could run out.
enum class Damage
{
	None,
	Player,
	Room
};

inline bool slotIsClean(const Joiner *j, uint32_t slot)
{
	return j && j->connected() && j->slot == slot && NetPlay.players[slot].allocated &&
	       NETgetInvalidClaims(slot) == 0 && !NETawaitingSwapAck(slot) &&
	       NETqueueBufferedBytes(NETnetQueue(slot)) == 0 && !NETqueueHasMessage(NETnetQueue(slot));
}

inline Damage damage()
{
	if (roomSpoilt || std::chrono::steady_clock::now() - roomMade > std::chrono::seconds(5) ||
	    !slotIsClean(receivers[0].get(), 2) || !slotIsClean(receivers[1].get(), 3))
		return Damage::Room;
	for (uint32_t slot = 4; slot < MAX_CONNECTED_PLAYERS; ++slot)
		if (NetPlay.players[slot].allocated)
			return Damage::Room;
	return slotIsClean(player.get(), 1) && !unreadLeft ? Damage::None : Damage::Player;
}

// Closes a joiner of ours and runs the host until it let the slot go.
inline void leave(std::unique_ptr<Joiner> &joiner)
{
	if (!joiner)
		return;
	const uint32_t slot = joiner->slot;
	const bool joinedSlot = slot < MAX_CONNECTED_PLAYERS && NetPlay.players[slot].allocated;
	joiner.reset();
	for (int i = 0; joinedSlot && i < 2000 && NetPlay.players[slot].allocated; ++i)
	{
		round();
		std::this_thread::sleep_for(std::chrono::microseconds(20));
	}
}

inline bool makeRoomAnew()
{
	for (auto &receiver : receivers)
		receiver.reset();
	player.reset();
	playerSeal = Seal();
	NETclose();
	roomSpoilt = false;
	resetTarget();
	NetPlay = netPlayAtStart;
	NET_InitPlayers(true, true);
	for (uint32_t slot = 1; slot < 4; ++slot)
		NetPlay.players[slot].ai = AI_OPEN;
	if (!NEThostGame("fuzz", "Host", 0, port))
		return false;
	player = joined("Fuzzer");
	receivers[0] = joined("Receiver");
	receivers[1] = joined("Receiver");
	if (!player || player->slot != 1 || !receivers[0] || !receivers[1])
		return false;
	sealFor(*player, playerSeal);
	for (int i = 0; i < 3; ++i)
		round();
	netPlayOfRoom = NetPlay;
	keepRoom();
	roomMade = std::chrono::steady_clock::now();
	return true;
}

// The same room for every input.
inline bool makeRoom()
{
	// A newcomer of the last input leaves first; whatever it changed is put back below.
	leave(newcomer);
	// Halting joins closes every unfinished one: a connection of the last input that the host still hears out.
	NEThaltJoining(true);
	NEThaltJoining(false);
	while (removeIPFromBanList("127.0.0.1"))
	{
	}
	NETsetJoinRedirect("");
	NETsetAsyncJoinApprovalRequired(false);
	const Damage d = damage();
	if (d == Damage::Room)
	{
		if (!makeRoomAnew())
			return false;
	}
	else
	{
		if (d == Damage::Player)
			leave(player);
		// The slot records as the room was made, each with a transfer list of its own again.
		NetPlay = netPlayOfRoom;
		for (PLAYER &p : NetPlay.players)
			p.vxFiles = std::make_shared<std::vector<VXFile>>();
		restoreRoom();
		if (d == Damage::Player)
		{
			NET_InitPlayer(1, false);
			player = joined("Fuzzer");
			if (!player || player->slot != 1)
				return makeRoomAnew();
			sealFor(*player, playerSeal);
			round();
		}
	}
	NETresetStatistics();
	readBase = NETgetStatistic(NetStatisticRawBytes, false);
	sentSinceJoined = 0;
	unreadLeft = false;
	return true;
}

// The target gives its loop, what puts its state back before a room is made, and what keeps and restores its state
// as a room stood once made.
inline bool setUpHost(std::function<void()> loop, std::function<void()> reset, std::function<void()> keep,
                      std::function<void()> restore)
{
	hostLoop = std::move(loop);
	resetTarget = std::move(reset);
	keepRoom = std::move(keep);
	restoreRoom = std::move(restore);
	if (sodium_init() < 0 || !NETinit(ConnectionProviderType::TCP))
		return false;
	// Our joiners close their connections at exit before the network core's own globals are destroyed: their
	// order among static destructors is otherwise left to chance, and a late joiner touches freed write queues.
	// The host closes its own then too: a kicked peer's lingering connection or an unfinished join of the last input
	// would otherwise outlive the lists that hold them.
	std::atexit(
	    []
	    {
		    for (auto &receiver : receivers)
			    receiver.reset();
		    player.reset();
		    newcomer.reset();
		    NETclose();
	    });
	netPlayAtStart = NetPlay;
	port = loopbackFreePort();
	// Made twice: the second time closes a room as every later remaking does, so that closing one counts in every
	// run too, not only in those long enough to remake it.
	return port != 0 && makeRoomAnew() && makeRoomAnew();
}

// libFuzzer calls a target once with an empty input before any other and counts nothing of what that call reaches.
// Made there, the room would count only through the rooms made anew later, and those come every few seconds, so
// that a run of five seconds reaches their code or not by the speed of the machine (some 800 counters, four in a
// hundred). An empty input runs nothing, so the room is made in the first input that holds anything and counts in
// every run alike.
inline bool skipsSetUpCall(size_t size)
{
	return size == 0;
}

inline void sendOverLoopback(const uint8_t *data, size_t size, bool preambleFirst)
{
	auto provider = ConnectionProviderRegistry::Instance().Get(ConnectionProviderType::TCP);
	auto addr = provider->resolveHost("127.0.0.1", port);
	if (!addr.has_value())
		return;
	auto conn = provider->openClientConnectionAny(**addr, 1000);
	if (!conn.has_value())
		return;
	IClientConnection *c = *conn;
	if (preambleFirst)
	{
		const uint32_t words[2] = {htonl(NETreplayFormatMajor), htonl(NETreplayFormatMinor)};
		c->writeAll(words, sizeof(words), nullptr);
		c->enableCompression();
	}
	c->writeAll(data, size, nullptr);
	c->flush(nullptr);
	for (int i = 0; i < 20000 && c->pendingBytes() > 0; ++i)
		std::this_thread::sleep_for(std::chrono::microseconds(10));
	// A pending join is read once a round: enough rounds for the host to read what a small input holds.
	for (int i = 0; i < 8; ++i)
		round();
	c->close();
	round();
}

// A message framed as a peer's network code frames it.
inline std::vector<uint8_t> frame(uint8_t type, const std::vector<uint8_t> &payload)
{
	NetMessageBuilder b(type, payload.size());
	b.append(payload.data(), payload.size());
	const NetMessage m = b.build();
	return {m.rawData().begin(), m.rawData().end()};
}

// Sends the list of messages the reader holds from a joined peer.
inline void sendMessages(Joiner &from, Seal &seal, Reader &in)
{
	const size_t sentBefore = from.rawSent;
	while (!in.done() && from.connected())
	{
		const uint8_t how = in.byte();
		const uint8_t claimed = (how & 4) ? in.byte() : from.slot;
		const uint8_t receiver = (how & 3) == 2 ? in.byte() : 0;
		const uint8_t type = in.byte();
		const std::vector<uint8_t> payload = in.bytes(in.length());
		switch (how & 3)
		{
		case 0:
			from.sendFrame(type, payload);
			break;
		case 1:
		{
			std::vector<uint8_t> wrapped{claimed};
			const std::vector<uint8_t> inner = frame(type, payload);
			wrapped.insert(wrapped.end(), inner.begin(), inner.end());
			from.sendFrame(NET_SHARE_GAME_QUEUE, wrapped);
			break;
		}
		case 2:
		{
			std::vector<uint8_t> wrapped{claimed, receiver};
			const std::vector<uint8_t> inner = frame(type, payload);
			wrapped.insert(wrapped.end(), inner.begin(), inner.end());
			from.sendFrame(NET_SEND_TO_PLAYER, wrapped);
			break;
		}
		default:
		{
			// As NET_SECURED_NET_MESSAGE seals it: the next sequence number, the inner type and its payload.
			std::vector<uint8_t> plain(5);
			plain.resize(NETencodeVarUint32(++seal.sequence, plain.data()));
			plain.push_back(type);
			plain.insert(plain.end(), payload.begin(), payload.end());
			const std::vector<uint8_t> sealed = seal.keys->encryptMessageForOther(plain.data(), plain.size());
			if (!sealed.empty() && sealed.size() <= NET_MAX_PAYLOAD)
				from.sendFrame(NET_SECURED_NET_MESSAGE, sealed);
			break;
		}
		}
	}
	settle(from, sentBefore);
}

// A join the host decides from what the input says, as far as its own set-up and its controller's verdict go.
inline void fuzzedJoin(Reader &in)
{
	const unsigned flags = unsigned(in.byte()) << 8 | in.byte();
	Joiner::Request request;
	request.spectator = flags & 1;
	request.proveIdentity = !(flags & 0x80);
	request.wholeResponse = !(flags & 0x800);
	request.name = in.text();
	request.mods = in.text();
	request.password = in.text();
	request.lobbyToken = in.text();
	const std::string redirect = in.text();
	const uint8_t decision = in.byte();
	const uint8_t slot = in.byte();
	const uint8_t reason = in.byte();
	const std::string message = in.text();

	NETsetAsyncJoinApprovalRequired(flags & 2);
	if (flags & 4)
		NETsetGamePassword("secret");
	if (flags & 8)
		addIPToBanList("127.0.0.1", "banned");
	if (flags & 0x40)
		NETsetJoinRedirect(redirect);
	if (flags & 0x100)
		NetPlay.players[4].ai = AI_OPEN;
	if (flags & 0x200)
	{
		NetPlay.players[NET_MAX_PLAYERS].isSpectator = true;
		NetPlay.players[NET_MAX_PLAYERS].ai = AI_OPEN;
	}
	if (flags & 0x400)
		NEThaltJoining(true);
	newcomer = std::make_unique<Joiner>(port);
	const std::string identity = base64Encode(newcomer->identity.toBytes(EcKey::Public));
	if ((flags & 0x30) == 0x10 || (flags & 0x30) == 0x20)
		NETsetConnectPermission(identity, (flags & 0x30) == 0x10);
	// The host's controller answers a join waiting for approval as soon as it waits.
	newcomer->betweenReads = hostRunsFor(*newcomer,
	                                     [=]
	                                     {
		                                     for (const std::string &id : NETpendingJoinApprovalIds())
			                                     NETsetAsyncJoinApprovalResult(id, decision % 3, slot, reason, message);
	                                     });
	newcomer->answerLimit = std::chrono::milliseconds(200);
	uint8_t verdict = newcomer->connected() ? newcomer->awaitChallenge() : 0;
	if (newcomer->connected() && verdict == 0)
		verdict = newcomer->sendJoin(request);
	NETremoveConnectPermission(identity);
	if (verdict != 255 || !present(newcomer))
		return;
	newcomer->betweenReads = [] {};
	sealFor(*newcomer, newcomerSeal);
	sendMessages(*newcomer, newcomerSeal, in);
}

inline void checkBounds()
{
	for (uint32_t slot = 0; slot <= MAX_CONNECTED_PLAYERS; ++slot)
	{
		const NetQueue *q = NETreceiveQueue(NETgameQueue(slot));
		if (q && (q->numMessagesForProcessing() > 20000 || q->bytesForProcessing() > (8u << 20)))
			__builtin_trap();
	}
}

inline int runInput(const uint8_t *data, size_t size)
{
	if (size < 1 || !makeRoom())
		return 0;
	Reader in{data + 1, size - 1};
	switch (data[0] % 5)
	{
	case 0:
		sendOverLoopback(data + 1, size - 1, false);
		break;
	case 1:
		sendOverLoopback(data + 1, size - 1, true);
		break;
	case 2:
	{
		const size_t sentBefore = player->rawSent;
		player->sendRaw(data + 1, size - 1);
		settle(*player, sentBefore);
		break;
	}
	case 3:
		sendMessages(*player, playerSeal, in);
		break;
	default:
		fuzzedJoin(in);
		break;
	}
	checkBounds();
	return 0;
}

// libFuzzer's entropic schedule keeps the frequency of every feature each input reaches, and every input here runs
// the network code of a whole room: its bookkeeping took four fifths of the time. The targets run the plain schedule
// unless the command line asks otherwise (a later flag wins).
inline void plainScheduleByDefault(int *argc, char ***argv)
{
	static std::vector<char *> args;
	static char plain[] = "-entropic=0";
	args.assign(*argv, *argv + *argc);
	args.insert(args.begin() + (args.empty() ? 0 : 1), plain);
	args.push_back(nullptr);
	*argc = int(args.size()) - 1;
	*argv = args.data();
}
} // namespace netpeerfuzz
