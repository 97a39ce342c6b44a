// A hosting network core for the peer fuzz targets: two receivers and the fuzzer's own player joined through the
// real handshake into every player slot, so what the fuzzer sends is read from the socket, decompressed, unwrapped
// and relayed as in a game, and whatever the host relays or answers reaches connected peers that keep reading.
// The input's first byte picks the road:
//   0: a fresh loopback connection sends the rest as it is (the version preamble and whatever follows);
//   1: a fresh connection sends a valid preamble, then the rest through the compressed stream (join messages);
//   2: the joined player sends the rest through its connection (relays, claims, net and game messages);
//   3: the joined player seals the rest with its session keys and sends it as a secured message (the rest's first
//      byte is the inner type), so what the game's dispatcher unwraps reaches the handlers as a peer's real secured
//      message (the lobby takes no secured messages and must refuse them).
// After each input the host's queues must be within their bounds.
#pragma once

#include "fuzzsetup.h"

#include "lib/framework/crypto.h"
#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"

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
inline std::unique_ptr<Joiner> receivers[2];
inline std::unique_ptr<Joiner> player;
// The player's side of its session keys, and the sequence number of its last secured message.
inline std::unique_ptr<SessionKeys> playerKeys;
inline uint32_t playerSequence = 0;

inline void runHost(int rounds)
{
	for (int i = 0; i < rounds; ++i)
	{
		hostLoop();
		NETflush();
		for (auto &receiver : receivers)
			if (receiver)
				receiver->drain();
		if (player)
			player->drain();
		if (rounds > 1)
			std::this_thread::sleep_for(std::chrono::microseconds(500));
	}
}

// A joiner of ours in a free slot; null when the host did not take it.
inline std::unique_ptr<Joiner> joined(const char *name)
{
	auto joiner = std::make_unique<Joiner>(port);
	joiner->betweenReads = []
	{
		hostLoop();
		NETflush();
	};
	joiner->answerLimit = std::chrono::milliseconds(1000);
	if (!joiner->connected() || joiner->join(name) != 255)
		return nullptr;
	return joiner;
}

inline bool present(const std::unique_ptr<Joiner> &joiner)
{
	return joiner && joiner->connected() && joiner->slot < MAX_CONNECTED_PLAYERS &&
	       NetPlay.players[joiner->slot].allocated;
}

// Everybody who was dropped joins again, so every input meets a full room.
inline void fillRoom()
{
	for (auto &receiver : receivers)
		if (!present(receiver))
			receiver = (receiver.reset(), joined("Receiver"));
	if (!present(player))
	{
		player = (player.reset(), joined("Fuzzer"));
		playerKeys.reset();
		playerSequence = 0;
		if (player)
			playerKeys = std::make_unique<SessionKeys>(player->identity, player->slot, player->hostKey,
			                                           NetPlay.hostPlayer, player->connectionValue);
	}
}

// As NET_SECURED_NET_MESSAGE seals it: the next sequence number, the inner type and its payload.
inline void sendSecured(const uint8_t *data, size_t size)
{
	std::vector<uint8_t> plain(5);
	plain.resize(NETencodeVarUint32(++playerSequence, plain.data()));
	plain.insert(plain.end(), data, data + size);
	const std::vector<uint8_t> sealed = playerKeys->encryptMessageForOther(plain.data(), plain.size());
	if (!sealed.empty() && sealed.size() <= NET_MAX_PAYLOAD)
		player->sendFrame(NET_SECURED_NET_MESSAGE, sealed);
}

inline bool setUpHost(std::function<void()> loop)
{
	hostLoop = std::move(loop);
	if (sodium_init() < 0 || !NETinit(ConnectionProviderType::TCP_DIRECT))
		return false;
	// Our joiners close their connections at exit before the network core's own globals are destroyed: their
	// order among static destructors is otherwise left to chance, and a late joiner touches freed write queues.
	std::atexit(
	    []
	    {
		    for (auto &receiver : receivers)
			    receiver.reset();
		    player.reset();
	    });
	NET_InitPlayers(true, true);
	for (uint32_t slot = 1; slot < 4; ++slot)
		NetPlay.players[slot].ai = AI_OPEN;
	port = loopbackFreePort();
	return NEThostGame("fuzz", "Host", 0, port);
}

inline void sendOverLoopback(const uint8_t *data, size_t size, bool preambleFirst)
{
	auto provider = ConnectionProviderRegistry::Instance().Get(ConnectionProviderType::TCP_DIRECT);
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
	runHost(8);
	c->close();
	runHost(2);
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
	if (size < 1)
		return 0;
	switch (data[0] % 4)
	{
	case 0:
		sendOverLoopback(data + 1, size - 1, false);
		break;
	case 1:
		sendOverLoopback(data + 1, size - 1, true);
		break;
	case 2:
		fillRoom();
		if (player)
		{
			player->sendRaw(data + 1, size - 1);
			runHost(8);
		}
		break;
	default:
		fillRoom();
		if (player && playerKeys && size > 1)
		{
			sendSecured(data + 1, size - 1);
			runHost(8);
		}
		break;
	}
	checkBounds();
	return 0;
}
} // namespace netpeerfuzz
