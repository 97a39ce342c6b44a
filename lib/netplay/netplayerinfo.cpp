// Slot records sent by the host (NET_PLAYER_INFO): u32 count, then per slot u32 index, bool allocated,
// bool heartbeat, bool kick, string name (64), u32 heartattacktime, i32 colour, i32 position, i32 team, bool ready,
// u8 ai, u8 difficulty, u8 faction, bool spectator, bool admin.
#include "lib/framework/debug.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netnamechange.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"

#include <cstdio>
#include <functional>
#include <utility>

namespace
{
// Writes one slot's fields in the order NETrecvPlayerInfo reads them. No field carries a tag, so a
// field added, dropped or moved here must change there in the same way, or every later value in
// the message is misread.
void encodeSlot(MessageWriter &w, uint32_t index)
{
	const PLAYER &p = NetPlay.players[index];
	NETuint32_t(w, index);
	NETbool(w, p.allocated);
	NETbool(w, p.heartbeat);
	NETbool(w, p.kick);
	NETstring(w, p.name, sizeof(p.name));
	NETuint32_t(w, p.heartattacktime);
	NETint32_t(w, p.colour);
	NETint32_t(w, p.position);
	NETint32_t(w, p.team);
	NETbool(w, p.ready);
	// Both enums may hold negative values and travel as their byte pattern: -1 goes out as 255,
	// and the receiver casts through int8_t to get -1 back.
	const uint8_t ai = static_cast<uint8_t>(p.ai), difficulty = static_cast<uint8_t>(p.difficulty);
	NETuint8_t(w, ai);
	NETuint8_t(w, difficulty);
	NETuint8_t(w, p.faction);
	NETbool(w, p.isSpectator);
	NETbool(w, p.isAdmin);
}

// Puts all the given slots into a single message. The count goes first because the receiver uses
// it to know how many records to read.
void sendSlots(NETQUEUE queue, const std::vector<uint32_t> &slots)
{
	MessageWriter w = NETbeginEncodePlain(queue, NET_PLAYER_INFO);
	const uint32_t count = static_cast<uint32_t>(slots.size());
	NETuint32_t(w, count);
	for (uint32_t index : slots)
	{
		encodeSlot(w, index);
	}
	NETend(w);
}
} // namespace

// Works only on the host and silently does nothing on a client. Passing NET_ALL_PLAYERS as the
// target selects the broadcast queue instead of one slot's connection.
void NETSendAllPlayerInfoTo(uint32_t to)
{
	if (!NetPlay.isHost)
	{
		return;
	}
	std::vector<uint32_t> slots;
	// Bounded by both limits, so encodeSlot never reads past the players vector and the count
	// never exceeds what the receiver accepts.
	for (uint32_t i = 0; i < NetPlay.players.size() && i < MAX_CONNECTED_PLAYERS; ++i)
	{
		slots.push_back(i);
	}
	sendSlots(to == NET_ALL_PLAYERS ? NETbroadcastQueue() : NETnetQueue(to), slots);
}

void NETBroadcastSinglePlayerInfo(uint32_t index)
{
	if (!NetPlay.isHost || index >= MAX_CONNECTED_PLAYERS)
	{
		return;
	}
	sendSlots(NETbroadcastQueue(), {index});
}

// On the host this stores the name and broadcasts the slot. On a client it only sends a request
// and leaves the local record as it is.
void NETchangePlayerName(uint32_t index, const char *name)
{
	if (index >= MAX_CONNECTED_PLAYERS || name == nullptr)
	{
		return;
	}
	if (!NetPlay.isHost)
	{
		// The host decides; the name shows once the slot's record comes back.
		MessageWriter w = NETbeginEncodePlain(NETnetQueue(NetPlay.hostPlayer), NET_PLAYERNAME_CHANGEREQUEST);
		NETuint32_t(w, index);
		NETstring(w, name, NET_PLAYER_NAME_SIZE);
		NETend(w);
		return;
	}
	// snprintf cuts a name that is too long and still writes the terminating null, so the array
	// always holds a valid string.
	snprintf(NetPlay.players[index].name, sizeof(NetPlay.players[index].name), "%s", name);
	NETBroadcastSinglePlayerInfo(index);
}

namespace
{
// While no rule is set, any name that is not empty is accepted.
std::function<bool(uint32_t)> nameChangeRule;
} // namespace

void NETsetPlayerNameChangeRule(std::function<bool(uint32_t slot)> rule)
{
	nameChangeRule = std::move(rule);
}

// Returns true only when the new name was stored and broadcast.
bool NETrecvPlayerNameChangeRequest(NETQUEUE queue)
{
	// Starts out of range, so an index that was never read cannot pass for a real slot.
	uint32_t index = MAX_CONNECTED_PLAYERS;
	char name[NET_PLAYER_NAME_SIZE] = {};
	MessageReader r = NETbeginDecodePlain(queue, NET_PLAYERNAME_CHANGEREQUEST);
	NETuint32_t(r, index);
	NETstring(r, name, sizeof(name));
	// NETendDecode stands first in the condition so that decoding is finished on a client too,
	// before the request is refused.
	if (!NETendDecode(r) || !NetPlay.isHost)
	{
		debug(LOG_WARNING, "Refused a malformed name change from %u", unsigned(queue.index));
		return false;
	}
	// A sender may rename only its own slot: a request from queue 3 for slot 4 is refused.
	if (index != queue.index || index >= MAX_CONNECTED_PLAYERS)
	{
		debug(LOG_WARNING, "Refused a name change from %u for slot %u", unsigned(queue.index), unsigned(index));
		return false;
	}
	if (name[0] == '\0' || (nameChangeRule && !nameChangeRule(index)))
	{
		debug(LOG_INFO, "Player %u may not take the name \"%s\"", unsigned(index), name);
		// Sends the unchanged record again, so the requester gets the name the host still holds.
		NETBroadcastSinglePlayerInfo(index);
		return false;
	}
	NETchangePlayerName(index, name);
	return true;
}

namespace
{
constexpr uint32_t kFirstSpectatorSlot = 13;

// A closed spectator seat: not held, not yet a spectator slot. Scavengers play below slot 11, never here.
int32_t firstClosedSpectatorSlot()
{
	for (uint32_t slot = kFirstSpectatorSlot; slot < MAX_CONNECTED_PLAYERS && slot < NetPlay.players.size(); ++slot)
	{
		const PLAYER &p = NetPlay.players[slot];
		// An opened seat has isSpectator set, so it is passed over even while nobody sits in it.
		// Opening slot 13 makes the next search begin its matches at 14.
		if (!p.allocated && !p.isSpectator)
		{
			return static_cast<int32_t>(slot);
		}
	}
	return -1;
}
} // namespace

// Runs the same search as NETopenNewSpectatorSlot but changes nothing and does not ask whether we
// are the host.
bool NETcanOpenNewSpectatorSlot()
{
	return firstClosedSpectatorSlot() >= 0;
}

bool NETopenNewSpectatorSlot()
{
	if (!NetPlay.isHost)
	{
		debug(LOG_ERROR, "Host only routine detected for client!");
		return debugAssert(false, "Host only routine detected for client!");
	}
	const int32_t slot = firstClosedSpectatorSlot();
	if (slot < 0)
	{
		return false;
	}
	PLAYER &p = NetPlay.players[uint32_t(slot)];
	p.ai = AI_OPEN;
	p.difficulty = AIDifficulty::DISABLED;
	// This flag is what takes the slot out of the next search; without it the same seat would be
	// opened again.
	p.isSpectator = true;
	NETBroadcastSinglePlayerInfo(uint32_t(slot));
	return true;
}

// Both records share one message, so a client takes them over together and never shows one changed
// slot without the other.
void NETBroadcastTwoPlayerInfo(uint32_t a, uint32_t b)
{
	if (!debugAssert(NetPlay.isHost, "Only the host broadcasts slot records") || a >= MAX_CONNECTED_PLAYERS ||
	    b >= MAX_CONNECTED_PLAYERS)
	{
		return;
	}
	sendSlots(NETbroadcastQueue(), {a, b});
}

// Accepts records only on a client and only from the host's connection. They are decoded into a
// list first and stored after the whole message has proved readable, so a bad message changes no
// slot.
bool NETrecvPlayerInfo(NETQUEUE queue)
{
	if (NetPlay.isHost || queue.index != NetPlay.hostPlayer)
	{
		debug(LOG_WARNING, "Refused slot records from %u", unsigned(queue.index));
		return false;
	}
	MessageReader r = NETbeginDecodePlain(queue, NET_PLAYER_INFO);
	uint32_t count = 0;
	NETuint32_t(r, count);
	std::vector<std::pair<uint32_t, PLAYER>> records;
	for (uint32_t n = 0; n < count && n < MAX_CONNECTED_PLAYERS && !r.failed(); ++n)
	{
		uint32_t index = 0;
		NETuint32_t(r, index);
		// Starts from the current record so that fields which are not sent, such as IPtextAddress,
		// autoGame and vxFiles, keep their local values.
		PLAYER p = index < NetPlay.players.size() ? NetPlay.players[index] : PLAYER();
		NETbool(r, p.allocated);
		NETbool(r, p.heartbeat);
		NETbool(r, p.kick);
		NETstring(r, p.name, sizeof(p.name));
		NETuint32_t(r, p.heartattacktime);
		NETint32_t(r, p.colour);
		NETint32_t(r, p.position);
		NETint32_t(r, p.team);
		NETbool(r, p.ready);
		uint8_t ai = 0, difficulty = 0;
		NETuint8_t(r, ai);
		NETuint8_t(r, difficulty);
		NETuint8_t(r, p.faction);
		NETbool(r, p.isSpectator);
		NETbool(r, p.isAdmin);
		p.ai = static_cast<int8_t>(ai);
		p.difficulty = static_cast<AIDifficulty>(static_cast<int8_t>(difficulty));
		// Failing the reader makes the check after the loop refuse the whole message, including
		// the records already collected.
		if (index >= MAX_CONNECTED_PLAYERS)
		{
			r.fail();
			break;
		}
		records.emplace_back(index, p);
	}
	// The loop stops at MAX_CONNECTED_PLAYERS records, so a larger count is refused here instead
	// of being cut short.
	if (!NETendDecode(r) || count > MAX_CONNECTED_PLAYERS)
	{
		debug(LOG_WARNING, "Malformed slot records from the host");
		return false;
	}
	// If a slot appears twice, the later record wins.
	for (auto &record : records)
	{
		NetPlay.players[record.first] = record.second;
	}
	netPlayersUpdated = true;
	return true;
}
