// Drives a host with what one peer may send. The first byte picks the road:
//   0: a fresh loopback connection sends the rest as it is (the version preamble and whatever follows);
//   1: a fresh connection sends a valid preamble, then the rest through the compressed stream (join messages);
//   2: the rest arrives from the joined player of slot 1 (relay wrappers, claims for other slots, net messages).
// The host must refuse or take everything without crashing, and keep serving.
#include "fuzzsetup.h"

#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"

#include "tests/netplay/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
uint16_t port = 0;

bool setUp()
{
	fuzzQuietLog();
	if (sodium_init() < 0 || !NETinit(ConnectionProviderType::TCP_DIRECT))
	{
		return false;
	}
	NET_InitPlayers(true, true);
	NetPlay.players[1].ai = AI_OPEN;
	NetPlay.players[2].ai = AI_OPEN;
	port = loopbackFreePort();
	return NEThostGame("fuzz", "Host", 0, port);
}

void pumpHost(int rounds)
{
	for (int i = 0; i < rounds; ++i)
	{
		NETQUEUE q;
		uint8_t type = 0;
		while (NETrecvNet(&q, &type))
		{
			NETpopCurrentMessage(q);
		}
		for (uint32_t slot = 0; slot <= MAX_CONNECTED_PLAYERS; ++slot)
		{
			while (NETqueueHasMessage(NETgameQueue(slot)))
			{
				NETpopCurrentMessage(NETgameQueue(slot));
			}
		}
		NETflush();
		if (rounds > 1)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	}
}

void sendOverLoopback(const uint8_t *data, size_t size, bool preambleFirst)
{
	auto provider = ConnectionProviderRegistry::Instance().Get(ConnectionProviderType::TCP_DIRECT);
	auto addr = provider->resolveHost("127.0.0.1", port);
	if (!addr.has_value())
	{
		return;
	}
	auto conn = provider->openClientConnectionAny(**addr, 1000);
	if (!conn.has_value())
	{
		return;
	}
	IClientConnection *c = *conn;
	if (preambleFirst)
	{
		const uint32_t words[2] = {htonl(NETreplayFormatMajor), htonl(NETreplayFormatMinor)};
		c->writeAll(words, sizeof(words), nullptr);
		c->enableCompression();
	}
	c->writeAll(data, size, nullptr);
	c->flush(nullptr);
	pumpHost(8);
	c->close();
	pumpHost(2);
}

void sendAsJoinedPlayer(const uint8_t *data, size_t size)
{
	NetPlay.players[1].allocated = true;
	NETqueueInsertRaw(NETnetQueue(1), data, size);
	pumpHost(1);
	// Whatever stayed incomplete is dropped, so the next input starts at a frame boundary.
	NETcreateQueue(NETnetQueue(1));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const bool ready = setUp();
	if (!ready || size < 1)
	{
		return 0;
	}
	switch (data[0] % 3)
	{
	case 0:
		sendOverLoopback(data + 1, size - 1, false);
		break;
	case 1:
		sendOverLoopback(data + 1, size - 1, true);
		break;
	default:
		sendAsJoinedPlayer(data + 1, size - 1);
		break;
	}
	return 0;
}
