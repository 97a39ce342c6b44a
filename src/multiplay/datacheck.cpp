// The data check of the players' loaded rules and scripts against the host's.
#include "src/multiplay/datacheck.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "src/data/datahash.h"
#include "src/multiplay/kick.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"

#include <algorithm>
#include <iterator>

namespace
{
// Finds players whose loaded data differs from the host's by comparing hashes slot by slot. The
// host's call of sendDataCheck freezes its own hashes in hostReference, while a client's call
// sends its hashes over the network. recvDataCheck then compares the two on the host and records
// the outcome in ingame.dataIntegrityOK.
uint32_t hostReference[DATA_MAXDATA] = {};
bool hostReferenceTaken = false;
} // namespace

void sendDataCheck()
{
	if (NetPlay.isHost)
	{
		std::copy(std::begin(DataHash), std::end(DataHash), std::begin(hostReference));
		hostReferenceTaken = true;
		return;
	}
	if (!NetPlay.bComms)
		return;
	MessageWriter w = NETbeginEncodePlain(NETnetQueue(NetPlay.hostPlayer), NET_DATA_CHECK);
	uint8_t player = static_cast<uint8_t>(selectedPlayer);
	NETuint8_t(w, player);
	for (uint32_t &hash : DataHash)
		NETuint32_t(w, hash);
	NETend(w);
	debug(LOG_NET, "sent our data check to the host");
}

bool recvDataCheck(NETQUEUE queue)
{
	uint8_t player = UINT8_MAX;
	uint32_t hashes[DATA_MAXDATA] = {};
	MessageReader r = NETbeginDecodePlain(queue, NET_DATA_CHECK);
	NETuint8_t(r, player);
	for (uint32_t &hash : hashes)
		NETuint32_t(r, hash);
	// Must come before the values are used: a cut message can leave hashes at their initial zeros.
	if (!NETendDecode(r))
	{
		debug(LOG_ERROR, "Bad NET_DATA_CHECK from %u", queue.index);
		return false;
	}
	if (!NetPlay.isHost)
	{
		debug(LOG_INFO, "Host only routine detected for client!");
		return false;
	}
	// The player byte is the sender's own claim, so it must equal the queue's index before it may
	// index dataIntegrityOK or name whom to kick.
	if (player != queue.index || player >= MAX_CONNECTED_PLAYERS)
	{
		kickForInvalidCommand("NET_DATA_CHECK given incorrect params.", player, queue.index);
		return false;
	}
	// Until the host has taken its copy, the live hashes stand in for it.
	const uint32_t *reference = hostReferenceTaken ? hostReference : DataHash;
	// The first difference ends the check: if slots 2 and 5 differ, only slot 2 is logged.
	for (unsigned slot = 0; slot < DATA_MAXDATA; ++slot)
	{
		if (hashes[slot] == reference[slot])
			continue;
		ingame.dataIntegrityOK[player] = false;
		debug(LOG_INFO, "Kicking player %s (%u): its data (slot %u: %08x, host %08x) differs from the host's",
		      getPlayerName(player), unsigned(player), slot, hashes[slot], reference[slot]);
		kickPlayer(player, _("Your data doesn't match the host's!"), ERROR_WRONGDATA, false);
		return false;
	}
	ingame.dataIntegrityOK[player] = true;
	debug(LOG_NET, "data check of player %u passed", unsigned(player));
	return true;
}
