// The host side of joining: the version preamble and its answer, the challenge, NET_JOIN checks (password, ban list,
// connect permissions, identity proof), asynchronous approval, acceptance, rejection and redirect; and the lobby's
// connection check, which arrives on the game port like a joiner.
#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/netplay/ipclassify.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netlogbudget.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay_local.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsecured.h"
#include "lib/netplay/netsettings.h"
#include "lib/netplay/netstatus.h"

#include <physfs.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

namespace
{
using Clock = std::chrono::steady_clock;
// Half-finished joins the host hears out at once, and how many of them one address may hold, never more: what one
// place opens, silent or trickling, cannot lock everybody else out, and a few real players behind one address (a
// shared network) can still handshake side by side.
constexpr size_t kMaxPendingJoins = 64;
constexpr size_t kMaxPendingJoinsPerAddress = 8;
// Connections taken from the listen backlog each time the network loop runs.
constexpr size_t kMaxAcceptsPerRound = 8;
// Making room for a newcomer: only a finished step of the handshake counts as progress, never bytes that arrive. A
// connection that has finished none since it was accepted is given up first once it is older than this (a real joiner
// sends its whole preamble as soon as it is connected, and what it sent is read before anybody is given up); one that
// has finished a step is given up once it waited this long to finish the next. A connection that finishes its steps
// in time is never given up for a newcomer.
constexpr auto kSilentAfter = std::chrono::milliseconds(250);
constexpr auto kStalledAfter = std::chrono::milliseconds(2000);

constexpr size_t kMaxBanListEntries = 1024;
constexpr size_t kChallengeSize = 128;

enum class JoinState
{
	Free,
	AwaitingPreamble,
	AwaitingJoin,
	AwaitingApproval,
	AwaitingLobbyCheck,
	ReadingLobbyConnectionCheck, // the lobby itself connected to check that the game port is reachable
};

struct PendingJoin
{
	JoinState state = JoinState::Free;
	IClientConnection *conn = nullptr;
	std::unique_ptr<IConnectionPollGroup> pollGroup;
	std::unique_ptr<NetQueuePair> queuePair;
	uint8_t preamble[8] = {};
	size_t preambleBytes = 0;
	Clock::time_point started;
	Clock::time_point lastStep; // when it was accepted or last finished a step of the handshake
	bool stepped = false;       // it has finished a step of the handshake
	size_t bytesIn = 0;
	std::vector<uint8_t> challenge;
	EcKey clientIdentity;
	std::unique_ptr<SessionKeys> keys;
	std::vector<uint8_t> clientChallenge;
	std::string name;
	bool spectator = false;
	std::string uniqueId;
	uint64_t lobbyCheck = 0;     // which lobby check the join waits for
	std::string connectionCheck; // the lobby's check text as far as it arrived
	uint32_t connectionCheckLength = 0;
	// Asynchronous approval: set once the controller decided.
	bool decided = false;
	uint8_t decision = 0;
	int32_t slot = -1;
	uint32_t reason = 0;
	std::string message;
	std::string address; // the peer's ban key, for the per-address limit

	NETQUEUE queue() { return NETnetTmpQueue(0, queuePair); }
};

std::array<PendingJoin, kMaxPendingJoins> pendingJoins;
std::deque<std::pair<std::string, std::string>> banList; // address, name
std::map<std::string, bool> connectPermissions;
std::string joinRedirect;
uint32_t nextJoinId = 1;
uint64_t nextLobbyCheck = 1;

// The controller's fields of a joiner: Base64 public key, its hash, Base64 name, and "spec" or "play".
struct JoinerFields
{
	std::string pk, hash, name, kind;
};
JoinerFields joinerFields(const PendingJoin &join)
{
	JoinerFields f;
	if (!join.clientIdentity.empty())
	{
		f.pk = base64Encode(join.clientIdentity.toBytes(EcKey::Public));
		f.hash = join.clientIdentity.publicHashString();
	}
	f.name = base64Encode(std::vector<uint8_t>(join.name.begin(), join.name.end()));
	f.kind = join.spectator ? "spec" : "play";
	return f;
}

void closeJoin(PendingJoin &join)
{
	if (join.state == JoinState::AwaitingApproval && !(join.decided && join.decision == 2))
	{
		// The controller was told about this join and waits for it: it ends without a player.
		const JoinerFields f = joinerFields(join);
		NETeventLinef("VXEVENT: joinFailed: %s %s %s %s\n", f.pk.c_str(), f.name.c_str(), f.kind.c_str(), "full");
	}
	if (join.conn)
	{
		if (join.pollGroup)
		{
			join.pollGroup->remove(join.conn);
		}
		join.conn->close();
	}
	join = PendingJoin();
}

// Answers the preamble with a result code and, unless it is 0, ends the join.
void answerPreamble(PendingJoin &join, uint32_t code)
{
	const uint32_t be = vx_htonl(code);
	NETwriteRaw(join.conn, &be, sizeof(be));
	if (code != ERROR_NOERROR)
	{
		closeJoin(join);
	}
}

bool sendJoinMessage(PendingJoin &join, MessageWriter &w)
{
	if (!NETend(w))
	{
		return false;
	}
	NetQueue &send = join.queuePair->send;
	while (send.haveMessageForNet())
	{
		NETwriteMessage(join.conn, send.getMessageForNet());
		send.popMessageForNet();
	}
	return join.conn->flush(nullptr).has_value();
}

void reject(PendingJoin &join, uint8_t code, const std::string &text)
{
	debug(LOG_NET, "Rejecting join from %s: code %u", join.conn->textAddress().c_str(), unsigned(code));
	MessageWriter w = NETbeginEncodePlain(join.queue(), NET_REJECTED);
	NETuint8_t(w, code);
	NETstring(w, text, 2048);
	if (code == ERROR_REDIRECT)
	{
		std::vector<uint8_t> response;
		if (join.keys)
		{
			const EcKey::Sig sig = NETgetHostIdentity().sign(join.clientChallenge.data(), join.clientChallenge.size());
			response = join.keys->encryptMessageForOther(sig.data(), sig.size());
		}
		NETbytes(w, response, 10000);
	}
	sendJoinMessage(join, w);
	closeJoin(join);
}

bool isBanned(const std::string &address)
{
	const std::string key = ipBanKey(address);
	return std::any_of(banList.begin(), banList.end(),
	                   [&](const auto &e) { return e.first == address || (!key.empty() && ipBanKey(e.first) == key); });
}

// Whether the join is still in its first steps, where holding it costs the joiner nothing.
bool isEarlyJoin(const PendingJoin &join)
{
	return join.state == JoinState::AwaitingPreamble || join.state == JoinState::AwaitingJoin ||
	       join.state == JoinState::ReadingLobbyConnectionCheck;
}

// How readily an unfinished join is given up to make room: 0 for one that has finished no step of the handshake for a
// while (whatever bytes it sent), 1 for one that stalled within the handshake, 2 for one that was only just accepted;
// none for one that finishes its steps in time or waits for the host.
std::optional<int> evictionRank(const PendingJoin &join, Clock::time_point now)
{
	if (!isEarlyJoin(join))
		return std::nullopt;
	const auto waited = now - join.lastStep;
	if (!join.stepped)
		return waited >= kSilentAfter ? 0 : 2;
	if (waited >= kStalledAfter)
		return 1;
	return std::nullopt;
}

// The join that makes room, among those the filter takes that have a rank: the lowest rank, and within it the one
// that waited longest; null when there is none.
template <typename Filter> PendingJoin *joinToGiveUp(const Filter &filter, Clock::time_point now)
{
	PendingJoin *chosen = nullptr;
	int chosenRank = 0;
	for (PendingJoin &join : pendingJoins)
	{
		const std::optional<int> rank = evictionRank(join, now);
		if (!rank || !filter(join))
			continue;
		if (!chosen || *rank < chosenRank || (*rank == chosenRank && join.lastStep < chosen->lastStep))
		{
			chosen = &join;
			chosenRank = *rank;
		}
	}
	return chosen;
}

// When every unfinished join progresses, the table is shared by what each address finished, not by how recently
// its joins stepped: a join still in its first steps gives way to a newcomer from an address that holds fewer
// entries, taken from the address that holds most (its join that finished least, then the one that waited longest
// since its last step). So a few addresses cannot keep every other one out, and one that holds nothing always finds a
// place; joins waiting for approval are never given up. Null when the newcomer's address holds as many as any.
PendingJoin *joinOfTheLargestShare(const std::string &address)
{
	std::map<std::string, size_t> held;
	for (const PendingJoin &join : pendingJoins)
	{
		if (join.state != JoinState::Free)
			++held[join.address];
	}
	const auto own = held.find(address);
	const size_t ownCount = own == held.end() ? 0 : own->second;
	PendingJoin *chosen = nullptr;
	size_t chosenCount = 0;
	const auto finished = [](const PendingJoin &join) { return join.stepped ? 1 : 0; };
	for (PendingJoin &join : pendingJoins)
	{
		if (!isEarlyJoin(join) || join.address == address)
			continue;
		const size_t count = held[join.address];
		if (count <= ownCount)
			continue;
		if (!chosen || count > chosenCount ||
		    (count == chosenCount && (finished(join) < finished(*chosen) ||
		                              (finished(join) == finished(*chosen) && join.lastStep < chosen->lastStep))))
		{
			chosen = &join;
			chosenCount = count;
		}
	}
	return chosen;
}

// A table entry for a new connection from the address; null when it must be refused. What the unfinished joins sent
// is read first, so that a joiner whose step is already here counts as progressing. An address at its quota makes
// room only with its own join that has finished no step or stalled (the one accepted last goes last), so that silent
// or trickling connections cannot lock out a real joiner behind the same address (a shared network, a home router);
// when all of its joins progress, the newcomer is refused: an address never takes more of the table than its quota.
// When the table is full, the most silent or stalled join of anybody makes room; when every join progresses, one of
// the address holding most (joinOfTheLargestShare), unless the newcomer's address holds as many, when it is refused.
PendingJoin *takePendingJoinEntry(const std::string &address)
{
	const auto atQuota = [&]
	{
		return size_t(std::count_if(pendingJoins.begin(), pendingJoins.end(),
		                            [&](const PendingJoin &j)
		                            { return j.state != JoinState::Free && j.address == address; })) >=
		       kMaxPendingJoinsPerAddress;
	};
	const auto isFree = [](const PendingJoin &j) { return j.state == JoinState::Free; };
	const bool tableFull = std::none_of(pendingJoins.begin(), pendingJoins.end(), isFree);
	if (atQuota() || tableFull)
		NETprocessPendingJoins();
	const auto now = Clock::now();
	const auto own = [&](const PendingJoin &j) { return j.address == address; };
	if (atQuota())
	{
		PendingJoin *victim = joinToGiveUp(own, now);
		if (victim)
		{
			debug(LOG_NET, "Giving up on an unfinished join from %s for a new one", address.c_str());
			closeJoin(*victim);
		}
		return victim;
	}
	auto free = std::find_if(pendingJoins.begin(), pendingJoins.end(), isFree);
	if (free != pendingJoins.end())
	{
		return &*free;
	}
	PendingJoin *oldest = joinToGiveUp([](const PendingJoin &) { return true; }, now);
	if (!oldest)
		oldest = joinOfTheLargestShare(address);
	if (oldest)
	{
		debug(LOG_NET, "Join table full: giving up on an unfinished join, from %s", oldest->address.c_str());
		closeJoin(*oldest);
	}
	return oldest;
}

// The slot for a new player or spectator: the first open one that nobody holds.
int32_t findFreeSlot(bool spectator)
{
	for (uint32_t slot = 0; slot < NetPlay.players.size() && slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		const PLAYER &p = NetPlay.players[slot];
		if (!p.allocated && p.ai == AI_OPEN && p.isSpectator == spectator && slot != NetPlay.hostPlayer)
		{
			return static_cast<int32_t>(slot);
		}
	}
	return -1;
}

void sendPing(PendingJoin &join)
{
	join.challenge = genSecRandomByteVector(kChallengeSize);
	const EcKey::Key hostKey = NETgetHostIdentity().toBytes(EcKey::Public);
	MessageWriter w = NETbeginEncodePlain(join.queue(), NET_PING);
	NETbytes(w, join.challenge, 512);
	NETbytes(w, hostKey, 10000);
	sendJoinMessage(join, w);
}

void handlePreamble(PendingJoin &join)
{
	if (join.preambleBytes < sizeof(join.preamble))
	{
		return;
	}
	join.lastStep = Clock::now();
	join.stepped = true;
	uint32_t major = 0, minor = 0;
	memcpy(&major, join.preamble, 4);
	memcpy(&minor, join.preamble + 4, 4);
	major = vx_ntohl(major);
	minor = vx_ntohl(minor);
	const std::string address = join.conn->textAddress();
	if (memcmp(join.preamble, NET_LOBBY_CHECK_MARKER, sizeof(NET_LOBBY_CHECK_MARKER)) == 0)
	{
		if (minor == 0 || minor > NET_LOBBY_CHECK_MAX_BYTES)
		{
			debug(LOG_NET, "Lobby connection check from %s announced %u bytes; closed", address.c_str(), minor);
			closeJoin(join);
			return;
		}
		join.connectionCheckLength = minor;
		join.state = JoinState::ReadingLobbyConnectionCheck;
		return;
	}
	if (major != NETreplayFormatMajor || minor != NETreplayFormatMinor)
	{
		debug(LOG_NET, "Join from %s with version %u.%u refused", address.c_str(), major, minor);
		answerPreamble(join, ERROR_WRONGVERSION);
		return;
	}
	if (!netCore().allowJoining)
	{
		answerPreamble(join, ERROR_FULL);
		return;
	}
	answerPreamble(join, ERROR_NOERROR);
	join.conn->enableCompression();
	join.state = JoinState::AwaitingJoin;
	sendPing(join);
}

// Looks up the joiner's identity in the permissions: by its Base64 key, then its hash.
std::optional<bool> connectPermissionOf(const EcKey &identity)
{
	auto it = connectPermissions.find(base64Encode(identity.toBytes(EcKey::Public)));
	if (it == connectPermissions.end())
	{
		it = connectPermissions.find(identity.publicHashString());
	}
	if (it == connectPermissions.end())
	{
		return std::nullopt;
	}
	return it->second;
}

void accept(PendingJoin &join, int32_t slot)
{
	auto &core = netCore();
	const std::string address = join.conn->textAddress();
	// From now on both ends speak as the slots they hold.
	std::unique_ptr<SessionKeys> slotKeys;
	try
	{
		slotKeys = std::make_unique<SessionKeys>(NETgetHostIdentity(), NetPlay.hostPlayer, join.clientIdentity,
		                                         uint32_t(slot));
	}
	catch (const std::invalid_argument &e)
	{
		debug(LOG_INFO, "Cannot create session keys for %s: %s", address.c_str(), e.what());
		reject(join, ERROR_WRONGDATA, "");
		return;
	}
	const EcKey::Sig sig = NETgetHostIdentity().sign(join.clientChallenge.data(), join.clientChallenge.size());
	MessageWriter w = NETbeginEncodePlain(join.queue(), NET_ACCEPTED);
	NETuint8_t(w, static_cast<uint8_t>(slot));
	NETuint32_t(w, NetPlay.hostPlayer);
	uint8_t blind = 0;
	NETuint8_t(w, blind);
	NETbytes(w, join.keys->encryptMessageForOther(sig.data(), sig.size()), 10000);
	if (!sendJoinMessage(join, w))
	{
		closeJoin(join);
		return;
	}
	PLAYER &player = NetPlay.players[slot];
	player.allocated = true;
	player.isSpectator = join.spectator;
	player.difficulty = AIDifficulty::HUMAN;
	player.setName(join.name.c_str());
	player.IPtextAddress = address;
	NETcreateQueue(NETnetQueue(slot));
	join.pollGroup->remove(join.conn);
	core.connections[slot] = join.conn;
	core.pollGroup->add(join.conn);
	NETsetSessionKeys(slot, std::move(slotKeys));
	join.conn = nullptr;
	NETlogEntry("Player joined", NET_JOIN, slot);
	{
		NetLogEvent event;
		debug(LOG_NET, "Player %s joined slot %d from %s", join.name.c_str(), slot, address.c_str());
	}
	const EcKey identity = join.clientIdentity;
	join = PendingJoin();
	// The newcomer learns every slot, the others learn the newcomer's.
	NETSendAllPlayerInfoTo(uint32_t(slot));
	NETBroadcastSinglePlayerInfo(uint32_t(slot));
	if (core.hooks.playerJoined)
	{
		core.hooks.playerJoined(uint32_t(slot), identity);
	}
}

void decideJoin(PendingJoin &join)
{
	if (!joinRedirect.empty())
	{
		reject(join, ERROR_REDIRECT, joinRedirect);
		return;
	}
	if (NETgetAsyncJoinApprovalRequired() && !join.decided)
	{
		join.state = JoinState::AwaitingApproval;
		join.uniqueId = std::to_string(nextJoinId++);
		debug(LOG_NET, "Join %s waits for approval", join.uniqueId.c_str());
		const JoinerFields f = joinerFields(join);
		NETeventLinef("VXEVENT: join approval needed: %s %s %s %s %s %s\n", join.uniqueId.c_str(),
		              join.conn ? join.conn->textAddress().c_str() : "", f.hash.c_str(), f.pk.c_str(), f.name.c_str(),
		              f.kind.c_str());
		return;
	}
	bool spectator = join.spectator;
	int32_t slot = -1;
	if (join.decided)
	{
		if (join.decision == 2)
		{
			reject(join, static_cast<uint8_t>(join.reason), join.message);
			return;
		}
		spectator = join.decision == 1;
		slot = join.slot;
	}
	join.spectator = spectator;
	if (slot < 0 || slot >= int32_t(MAX_CONNECTED_PLAYERS) || NetPlay.players[slot].allocated ||
	    uint32_t(slot) == NetPlay.hostPlayer)
	{
		slot = findFreeSlot(spectator);
	}
	if (slot < 0)
	{
		reject(join, ERROR_FULL, "");
		return;
	}
	accept(join, slot);
}

// A join that brought the lobby's join token waits for the lobby's verdict on it; false when the lobby cannot
// be asked (the game is not listed), and the join goes on as any other.
bool askLobbyAboutJoin(PendingJoin &join, const std::string &token, const std::string &address)
{
	const uint64_t check = nextLobbyCheck++;
	const bool asked = NETcheckLobbyJoin(
	    token, address, join.name, base64Encode(join.clientIdentity.toBytes(EcKey::Public)), join.spectator,
	    [check](bool pass, const std::string &reason)
	    {
		    auto waiting = std::find_if(pendingJoins.begin(), pendingJoins.end(),
		                                [check](const PendingJoin &j)
		                                { return j.state == JoinState::AwaitingLobbyCheck && j.lobbyCheck == check; });
		    if (waiting == pendingJoins.end())
			    return; // it timed out or the host stopped taking joins meanwhile
		    if (pass)
		    {
			    waiting->state = JoinState::AwaitingJoin;
			    decideJoin(*waiting);
			    return;
		    }
		    debug(LOG_INFO, "The lobby refused the join of %s: %s", waiting->conn->textAddress().c_str(),
		          reason.c_str());
		    reject(*waiting, ERROR_CONNECTION, reason);
	    });
	if (asked)
	{
		join.state = JoinState::AwaitingLobbyCheck;
		join.lobbyCheck = check;
	}
	return asked;
}

void handleJoinMessage(PendingJoin &join)
{
	const NETQUEUE q = join.queue();
	const NetMessage &message = NETqueueCurrentMessage(q);
	if (message.type() != NET_JOIN)
	{
		debug(LOG_NET, "Unexpected %s from a joining peer", NETmessageTypeName(message.type()));
		closeJoin(join);
		return;
	}
	char name[NET_PLAYER_NAME_SIZE] = {};
	char mods[255] = {};
	char password[NET_PASSWORD_SIZE] = {};
	uint8_t spectator = 0;
	std::vector<uint8_t> publicKey, response;
	std::string token;
	MessageReader r = NETbeginDecodePlain(q, NET_JOIN);
	NETstring(r, name, sizeof(name));
	NETstring(r, mods, sizeof(mods));
	NETstring(r, password, sizeof(password));
	NETuint8_t(r, spectator);
	NETbytes(r, publicKey, 10000);
	NETbytes(r, response, 10000);
	NETstring(r, token, 65535);
	const bool complete = NETendDecode(r);
	NETpopCurrentMessage(q);
	const std::string address = join.conn->textAddress();
	if (!complete || !join.clientIdentity.fromBytes(publicKey, EcKey::Public))
	{
		reject(join, ERROR_WRONGDATA, "");
		return;
	}
	try
	{
		join.keys = std::make_unique<SessionKeys>(NETgetHostIdentity(), 0, join.clientIdentity, 1);
	}
	catch (const std::invalid_argument &)
	{
		reject(join, ERROR_WRONGDATA, "");
		return;
	}
	// The join response: signature over our challenge, the connection option, the client's challenge.
	std::vector<uint8_t> plain;
	if (!join.keys->decryptMessageFromOther(response.data(), response.size(), plain))
	{
		reject(join, ERROR_WRONGDATA, "");
		return;
	}
	std::vector<std::vector<uint8_t>> parts;
	size_t at = 0;
	while (at < plain.size() && parts.size() < 3)
	{
		uint32_t length = 0;
		const size_t used = NETdecodeVarUint32(plain.data() + at, plain.size() - at, length);
		if (used == 0 || length > plain.size() - at - used)
			break;
		parts.emplace_back(plain.begin() + at + used, plain.begin() + at + used + length);
		at += used + length;
	}
	if (parts.size() != 3 || !join.clientIdentity.verify(parts[0], join.challenge.data(), join.challenge.size()))
	{
		debug(LOG_NET, "Join from %s did not prove its identity", address.c_str());
		reject(join, ERROR_WRONGDATA, "");
		return;
	}
	join.clientChallenge = parts[2];
	join.name = name;
	join.spectator = spectator != 0;
	// Permissions by identity come first; without an entry the address is checked against the ban list.
	const std::optional<bool> permission = connectPermissionOf(join.clientIdentity);
	const bool banned = permission.has_value() ? !*permission : isBanned(address);
	if (!permission.has_value() && !banned && !banList.empty() &&
	    classifyIPAddress(address.c_str()) != IPAddressClass::Loopback)
	{
		NETeventLinef("VXEVENT: bancheck: %s\n", address.c_str());
	}
	if (banned)
	{
		debug(LOG_INFO, "** A player that you have kicked tried to rejoin the game, and was rejected. IP: %s",
		      address.c_str());
		reject(join, ERROR_KICKED, "");
		return;
	}
	if (NetPlay.GamePassworded && strncmp(password, NetPlay.gamePassword, sizeof(password)) != 0)
	{
		// The password itself never goes to a log.
		debug(LOG_NET, "Join from %s gave a wrong password", address.c_str());
		reject(join, ERROR_WRONGPASSWORD, "");
		return;
	}
	if (token.empty() && !NETgetLobbyGameId().empty() && !allowNonLobbyMediatedJoin(address))
	{
		// A listed game's players come through the lobby unless the host lets this address join directly.
		debug(LOG_INFO, "A direct join from %s was refused: the host asks joins to come through the lobby",
		      address.c_str());
		reject(join, ERROR_CONNECTION, "");
		return;
	}
	if (!token.empty() && askLobbyAboutJoin(join, token, address))
		return;
	decideJoin(join);
}

// Reads the rest of the lobby's connection check; once it is whole, answers it (or not) and closes the connection.
void readLobbyConnectionCheck(PendingJoin &join)
{
	char buffer[NET_LOBBY_CHECK_MAX_BYTES];
	const size_t wanted = join.connectionCheckLength - join.connectionCheck.size();
	const auto got = join.conn->readNoInt(buffer, std::min(wanted, sizeof(buffer)), nullptr);
	if (!got.has_value())
	{
		closeJoin(join);
		return;
	}
	join.connectionCheck.append(buffer, static_cast<size_t>(*got));
	join.bytesIn += static_cast<size_t>(*got);
	if (join.connectionCheck.size() < join.connectionCheckLength)
		return;
	const std::optional<std::string> answer =
	    NETanswerLobbyConnectionCheck(join.connectionCheck, join.conn->textAddress());
	if (answer)
	{
		const uint32_t length = vx_htonl(static_cast<uint32_t>(answer->size()));
		std::string framed(reinterpret_cast<const char *>(&length), sizeof(length));
		framed += *answer;
		NETwriteRaw(join.conn, framed.data(), framed.size());
	}
	closeJoin(join);
}

// Reads what a pending join sent; false when it was closed.
bool readJoin(PendingJoin &join)
{
	if (join.state == JoinState::ReadingLobbyConnectionCheck)
	{
		readLobbyConnectionCheck(join);
		return join.state != JoinState::Free;
	}
	if (join.state == JoinState::AwaitingPreamble)
	{
		const auto got = join.conn->readNoInt(join.preamble + join.preambleBytes,
		                                      sizeof(join.preamble) - join.preambleBytes, nullptr);
		if (!got.has_value())
		{
			closeJoin(join);
			return false;
		}
		join.preambleBytes += static_cast<size_t>(*got);
		join.bytesIn += static_cast<size_t>(*got);
		handlePreamble(join);
		return join.state != JoinState::Free;
	}
	uint8_t buffer[32768];
	const auto got = join.conn->readNoInt(buffer, sizeof(buffer), nullptr);
	if (!got.has_value())
	{
		closeJoin(join);
		return false;
	}
	join.bytesIn += static_cast<size_t>(*got);
	if (!NETqueueInsertRaw(join.queue(), buffer, static_cast<size_t>(*got)))
	{
		debug(LOG_NET, "Joining peer %s sent garbage", join.conn->textAddress().c_str());
		closeJoin(join);
		return false;
	}
	if (!NETqueueHasMessage(join.queue()) && NETqueueBufferedBytes(join.queue()) > NET_JOIN_BUFFER_CAP)
	{
		closeJoin(join);
		return false;
	}
	return true;
}
} // namespace

void NETacceptIncomingConnections()
{
	auto &core = netCore();
	if (!core.listenSocket)
	{
		return;
	}
	// A few at a time: what was accepted is read before the next connections could push it out of a full table;
	// the rest wait in the listen backlog.
	for (size_t accepted = 0; accepted < kMaxAcceptsPerRound; ++accepted)
	{
		// Whose connection it is shows only once it is taken: what taking it makes the log say is charged to one
		// share for all newcomers.
		NETchargeLogToAddress(NET_LOG_INCOMING_CONNECTIONS);
		IClientConnection *conn = core.listenSocket->accept();
		if (!conn)
		{
			break;
		}
		const std::string address = ipBanKey(conn->textAddress());
		PendingJoin *slot = takePendingJoinEntry(address);
		NETchargeLogToAddress(address);
		if (!slot)
		{
			debug(LOG_NET, "Too many unfinished joins from %s; connection refused", conn->textAddress().c_str());
			conn->close();
			continue;
		}
		PendingJoin &join = *slot;
		join.address = address;
		join.state = JoinState::AwaitingPreamble;
		join.conn = conn;
		join.started = join.lastStep = Clock::now();
		join.pollGroup.reset(core.provider->newConnectionPollGroup());
		join.pollGroup->add(conn);
		NETcreateQueue(join.queue());
		conn->useNagleAlgorithm(!NETgetTCPNoDelay());
		debug(LOG_NET, "Incoming join from %s", conn->textAddress().c_str());
	}
	NETendLogCharge();
}

void NETprocessPendingJoins()
{
	const auto now = Clock::now();
	for (PendingJoin &join : pendingJoins)
	{
		if (join.state == JoinState::Free)
		{
			continue;
		}
		NETchargeLogToAddress(join.address);
		if (join.state == JoinState::AwaitingApproval)
		{
			if (join.decided)
			{
				decideJoin(join);
			}
			else if (now - join.started > std::chrono::milliseconds(NET_JOIN_TIMEOUT_MS))
			{
				// The joiner gives up after the same time; a join nobody decides must not hold its entry.
				debug(LOG_INFO, "Join %s from %s was not approved in time", join.uniqueId.c_str(),
				      join.conn->textAddress().c_str());
				reject(join, ERROR_CONNECTION, "");
			}
			continue;
		}
		if (now - join.started > std::chrono::milliseconds(NET_JOIN_TIMEOUT_MS))
		{
			debug(LOG_NET, "Join from %s timed out", join.conn->textAddress().c_str());
			closeJoin(join);
			continue;
		}
		if (join.state == JoinState::AwaitingLobbyCheck)
		{
			continue;
		}
		const auto ready = join.pollGroup->checkConnectionsReadable(std::chrono::milliseconds(0));
		if (!ready.has_value() || *ready == 0 || !join.conn->readReady())
		{
			continue;
		}
		if (!readJoin(join))
		{
			continue;
		}
		if (join.state == JoinState::AwaitingJoin && NETqueueHasMessage(join.queue()))
		{
			handleJoinMessage(join);
		}
	}
	NETendLogCharge();
}

void NETclosePendingJoins()
{
	for (PendingJoin &join : pendingJoins)
	{
		if (join.state != JoinState::Free)
		{
			closeJoin(join);
		}
	}
}

bool NETsetAsyncJoinApprovalResult(const std::string &uniqueJoinId, uint8_t decision, int32_t slot, uint32_t reason,
                                   const std::string &message)
{
	for (PendingJoin &join : pendingJoins)
	{
		if (join.state != JoinState::AwaitingApproval || join.uniqueId != uniqueJoinId)
		{
			continue;
		}
		join.decided = true;
		join.decision = decision;
		join.message = message;
		if (decision == 2)
		{
			if (reason == ERROR_NOERROR)
			{
				debug(LOG_INFO, "Rejecting join with NOERROR reason changed to ERROR_KICKED");
				reason = ERROR_KICKED;
			}
			join.reason = reason;
		}
		else
		{
			join.slot = slot;
		}
		return true;
	}
	return false;
}

std::vector<std::string> NETpendingJoinApprovalIds()
{
	std::vector<std::string> ids;
	for (const PendingJoin &join : pendingJoins)
	{
		if (join.state == JoinState::AwaitingApproval && !join.decided)
		{
			ids.push_back(join.uniqueId);
		}
	}
	return ids;
}

void NETsetJoinRedirect(const std::string &kickRedirectJson)
{
	joinRedirect = kickRedirectJson;
}

void addIPToBanList(const char *address, const char *name)
{
	if (!address)
	{
		return;
	}
	if (banList.size() >= kMaxBanListEntries)
	{
		banList.pop_front();
	}
	banList.emplace_back(address, name ? name : "");
	NETsaveBanList();
}

bool removeIPFromBanList(const char *address)
{
	if (!address)
	{
		return false;
	}
	auto it = std::find_if(banList.begin(), banList.end(), [&](const auto &e) { return e.first == address; });
	if (it == banList.end())
	{
		return false;
	}
	banList.erase(it);
	NETsaveBanList();
	return true;
}

bool NETisIPBanned(const char *address)
{
	return address && isBanned(address);
}

// "banlist.txt": one entry a line, the address, a space and the name.
bool NETloadBanList()
{
	if (!PHYSFS_isInit() || !PHYSFS_exists("banlist.txt"))
	{
		return false;
	}
	// Read through the handle that was judged, below a mebibyte however the file grows while it is read.
	std::vector<char> bytes;
	if (vxReadWholeFile("banlist.txt", bytes, (1 << 20) - 1) != VxFileRead::Read)
	{
		return false;
	}
	const std::string text(bytes.begin(), bytes.end());
	banList.clear();
	size_t start = 0;
	while (start < text.size())
	{
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		const std::string line = text.substr(start, end - start);
		start = end + 1;
		const size_t space = line.find(' ');
		const std::string address = line.substr(0, space);
		if (!address.empty() && classifyIPAddress(address.c_str()).has_value() && banList.size() < kMaxBanListEntries)
		{
			banList.emplace_back(address, space == std::string::npos ? "" : line.substr(space + 1));
		}
	}
	return true;
}

bool NETsaveBanList()
{
	if (!PHYSFS_isInit() || !PHYSFS_getWriteDir())
	{
		return false;
	}
	std::string text;
	for (const auto &entry : banList)
	{
		text += entry.first + " " + entry.second + "\n";
	}
	// Written aside and renamed over the list: a kill or a full disk part-way must not lose the bans.
	return text.size() <= UINT32_MAX && saveFile("banlist.txt", text.data(), uint32_t(text.size()));
}

void NETsetConnectPermission(const std::string &identity, bool allow)
{
	if (!identity.empty())
	{
		connectPermissions[identity] = allow;
	}
}

bool NETremoveConnectPermission(const std::string &identity)
{
	return connectPermissions.erase(identity) != 0;
}
