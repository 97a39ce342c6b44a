// Pings in the lobby and in game.
#include "src/multiplay/pings.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/vxwindow.h"
#include "src/multiplay/multiplay.h"

#include <array>

namespace
{
// Runs the host's ping rounds and keeps half of each round trip in ingame.pingTimes. sendPing
// broadcasts the host's clock and clears the answered flags, a client's recvPing returns that
// stamp unchanged, and the host's recvPing subtracts it from its clock. sendPing has to be called
// repeatedly, since it alone starts rounds and looks for slots without an answer.
constexpr uint32_t kPingIntervalMs = 2000;
// 0 means that nothing was asked yet, so the first sendPing neither waits nor marks a slot.
uint64_t lastAsk = 0;
std::array<bool, MAX_CONNECTED_PLAYERS> answered{};

void encode(NETQUEUE queue, uint8_t kind, uint32_t stamp)
{
	MessageWriter w = NETbeginEncodePlain(queue, NET_PING);
	NETuint8_t(w, kind);
	NETuint32_t(w, stamp);
	NETend(w);
}
} // namespace

void sendPing()
{
	if (!NetPlay.isHost || !NetPlay.bComms)
		return;
	const uint64_t now = vxGetTicks();
	if (lastAsk != 0 && now - lastAsk < kPingIntervalMs)
		return;
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		// An ask older than the unknown time without answer marks the slot as not answering.
		if (lastAsk != 0 && !answered[slot] && slot != NetPlay.hostPlayer && NetPlay.players[slot].allocated &&
		    now - lastAsk >= PING_UNKNOWN_MS)
			ingame.pingTimes[slot] = PING_UNKNOWN_MS;
		answered[slot] = false;
	}
	lastAsk = now;
	encode(NETbroadcastQueue(), 0, static_cast<uint32_t>(now));
}

void recvPing(NETQUEUE queue)
{
	uint8_t kind = 0;
	uint32_t stamp = 0;
	MessageReader r = NETbeginDecodePlain(queue, NET_PING);
	NETuint8_t(r, kind);
	NETuint32_t(r, stamp);
	if (!NETendDecode(r) || queue.index >= MAX_CONNECTED_PLAYERS)
		return;
	if (kind == 0)
	{
		if (queue.index == NetPlay.hostPlayer && !NetPlay.isHost)
			encode(NETnetQueue(NetPlay.hostPlayer), 1, stamp);
		return;
	}
	if (!NetPlay.isHost)
		return;
	const uint32_t now = static_cast<uint32_t>(vxGetTicks());
	// Unsigned subtraction survives a wrap of the 32-bit clock: stamp 4294967196 and now 100 give
	// 200, so half is 100.
	const uint32_t half = (now - stamp) / 2;
	ingame.pingTimes[queue.index] = half < PING_UNKNOWN_MS ? half : PING_UNKNOWN_MS;
	answered[queue.index] = true;
}

void swapPingData(uint32_t a, uint32_t b)
{
	ASSERT_OR_RETURN(, a < MAX_CONNECTED_PLAYERS && b < MAX_CONNECTED_PLAYERS, "Invalid players: %u, %u", a, b);
	std::swap(answered[a], answered[b]);
	std::swap(ingame.pingTimes[a], ingame.pingTimes[b]);
}

void resetPingData()
{
	lastAsk = 0;
	answered.fill(false);
	ingame.pingTimes.fill(0);
}
