// The network core's connections: start and stop, hosting, sending, receiving, relaying and dropping players.
#include "lib/netplay/netplay.h"

#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netlisting.h"
#include "lib/netplay/netfiles.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netnamechange.h"
#include "lib/netplay/netplay_local.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netlogbudget.h"
#include "lib/netplay/netsecured.h"
#include "lib/netplay/netslotmoves.h"
#include "lib/netplay/netstatus.h"
#include "lib/netplay/pendingwrites.h"
#include "lib/netplay/portmapping.h"

#include <cstdarg>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace
{
constexpr size_t kReadChunk = 32768;
constexpr std::chrono::milliseconds kInGameTimeout{60000};
// What one slot's game queue may hold before its messages are run: far more than lock-step ever lets pile up, and
// small enough that a sender flooding it (in the lobby nothing drains game queues) cannot exhaust memory.
constexpr size_t kMaxQueuedGameMessages = 20000;
constexpr size_t kMaxQueuedGameBytes = 8u << 20;
// Refused messages of one connection: how many are logged in full, and how many make the host drop the peer.
constexpr uint32_t kLoggedRefusals = 8;
constexpr uint32_t kRefusalsBeforeDrop = 256;

EcKey hostIdentity;
// The client's and the host's identities, kept from the join until promotion.
EcKey joinHostIdentity;
EcKey joinLocalIdentity;

bool isLocalSlot(uint32_t slot)
{
	return slot == selectedPlayer || slot == realSelectedPlayer;
}

NetMessage buildMessage(uint8_t type, const std::vector<uint8_t> &payload)
{
	NetMessageBuilder builder(type, payload.size());
	builder.append(payload.data(), payload.size());
	return builder.build();
}

// The frames inside a wrapper payload, each checked: complete and of an allowed type. A wrapper never carries
// another wrapper: relaying is one level deep, so one message can never fan out into many.
bool isWrapperType(uint8_t type)
{
	return type == NET_SEND_TO_PLAYER || type == NET_SHARE_GAME_QUEUE;
}

template <typename Visit>
bool forEachFrame(const uint8_t *data, size_t size, bool gameTypes, Visit visit)
{
	size_t used = 0;
	while (used < size)
	{
		const size_t length = NETcompleteFrameLength(data + used, size - used);
		if (length == 0)
		{
			return false;
		}
		const uint8_t type = data[used];
		if (isWrapperType(type) || (gameTypes ? !NETisGameMessageType(type) : !NETisNetMessageType(type)))
		{
			return false;
		}
		visit(data + used, length);
		used += length;
	}
	return true;
}

void refuseClaim(uint32_t from, const char *what, uint32_t claimed)
{
	if (NETnoteRefusedMessage(from))
	{
		debug(LOG_WARNING, "Refused %s from %u claiming slot %u", what, unsigned(from), unsigned(claimed));
		NETlogEntry("Refused message claiming another slot", 0, from);
	}
}

void sendToAllClients(const NetMessage &message, uint32_t except)
{
	auto &core = netCore();
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		if (core.connections[slot] && slot != except)
		{
			NETwriteMessage(core.connections[slot], message);
		}
	}
}

IClientConnection *hostConnection()
{
	return NetPlay.hostPlayer < MAX_CONNECTED_PLAYERS ? netCore().connections[NetPlay.hostPlayer] : nullptr;
}

// The game-queue messages of one slot, in wrappers of at most one payload each.
void flushGameQueue(uint32_t slot, NetQueue &queue)
{
	while (queue.haveMessageForNet())
	{
		std::vector<uint8_t> payload{static_cast<uint8_t>(slot)};
		while (queue.haveMessageForNet())
		{
			const NetMessageBytes &raw = queue.getMessageForNet().rawData();
			if (payload.size() + raw.size() > NET_MAX_PAYLOAD && payload.size() > 1)
			{
				break;
			}
			payload.insert(payload.end(), raw.begin(), raw.end());
			queue.popMessageForNet();
		}
		const NetMessage wrapper = buildMessage(NET_SHARE_GAME_QUEUE, payload);
		if (NetPlay.isHost)
		{
			sendToAllClients(wrapper, NET_ALL_PLAYERS);
		}
		else if (IClientConnection *host = hostConnection())
		{
			NETwriteMessage(host, wrapper);
		}
	}
}

NetMessage wrapForPlayer(uint32_t sender, uint32_t receiver, const NetMessage &inner)
{
	std::vector<uint8_t> payload{static_cast<uint8_t>(sender), static_cast<uint8_t>(receiver)};
	payload.insert(payload.end(), inner.rawData().begin(), inner.rawData().end());
	return buildMessage(NET_SEND_TO_PLAYER, payload);
}

void flushNetQueue(uint32_t slot, NetQueue &queue)
{
	auto &core = netCore();
	while (queue.haveMessageForNet())
	{
		const NetMessage &message = queue.getMessageForNet();
		if (isLocalSlot(slot))
		{
			NETqueueInsertRaw(NETnetQueue(slot), message.rawData().data(), message.rawData().size());
		}
		else if (NetPlay.isHost)
		{
			if (core.connections[slot])
			{
				NETwriteMessage(core.connections[slot], message);
			}
		}
		else if (IClientConnection *host = hostConnection())
		{
			NETwriteMessage(host, slot == NetPlay.hostPlayer ? message
			                                                 : wrapForPlayer(realSelectedPlayer, slot, message));
		}
		queue.popMessageForNet();
	}
}

void flushBroadcastQueue(NetQueue &queue)
{
	while (queue.haveMessageForNet())
	{
		const NetMessage &message = queue.getMessageForNet();
		if (NetPlay.isHost)
		{
			sendToAllClients(message, message.excludedPlayer);
		}
		else if (IClientConnection *host = hostConnection())
		{
			NETwriteMessage(host, wrapForPlayer(realSelectedPlayer, NET_ALL_PLAYERS, message));
		}
		queue.popMessageForNet();
	}
}

// A client's game-queue messages: taken into the slot's game queue and passed on to the other clients.
void receiveSharedGameQueue(uint32_t from, const NetMessage &message)
{
	const uint8_t *payload = message.payload();
	const size_t size = message.payloadSize();
	if (size < 1)
	{
		refuseClaim(from, "an empty game-queue wrapper", NET_ALL_PLAYERS);
		return;
	}
	const uint32_t player = payload[0];
	// The host speaks for everybody it relays; a client only for itself.
	const bool allowed = NetPlay.isHost ? player == from : (from == NetPlay.hostPlayer && !isLocalSlot(player));
	if (!allowed || player >= MAX_CONNECTED_PLAYERS)
	{
		refuseClaim(from, "game messages", player);
		return;
	}
	size_t frames = 0;
	if (!forEachFrame(payload + 1, size - 1, true, [&frames](const uint8_t *, size_t) { ++frames; }))
	{
		refuseClaim(from, "a malformed game-queue wrapper", player);
		return;
	}
	const NetQueue *queue = NETreceiveQueue(NETgameQueue(player));
	if (!queue)
	{
		// No game is set up: nothing would ever run these, so they are neither kept nor passed on.
		refuseClaim(from, "game messages outside a game", player);
		return;
	}
	if (queue->numMessagesForProcessing() + frames > kMaxQueuedGameMessages ||
	    queue->bytesForProcessing() + (size - 1) > kMaxQueuedGameBytes)
	{
		{
			NetLogEvent event;
			debug(LOG_WARNING, "Game messages of %u pile up unrun (%zu queued); %s", unsigned(player),
			      queue->numMessagesForProcessing(), NetPlay.isHost ? "dropping the sender" : "refused");
		}
		NETlogEntry("Game queue full", NET_SHARE_GAME_QUEUE, from);
		if (NetPlay.isHost)
			NETplayerDropped(from);
		return;
	}
	NETqueueInsertFrames(NETgameQueue(player), payload + 1, size - 1);
	if (NetPlay.isHost)
	{
		sendToAllClients(message, from);
	}
}

void receiveSendToPlayer(uint32_t from, const NetMessage &message)
{
	auto &core = netCore();
	const uint8_t *payload = message.payload();
	const size_t size = message.payloadSize();
	if (size < 2 || !forEachFrame(payload + 2, size - 2, false, [](const uint8_t *, size_t) {}))
	{
		refuseClaim(from, "a malformed relayed message", NET_ALL_PLAYERS);
		return;
	}
	const uint32_t sender = payload[0];
	const uint32_t receiver = payload[1];
	if (NetPlay.isHost)
	{
		if (sender != from)
		{
			refuseClaim(from, "a relayed message", sender);
			return;
		}
		if (receiver == NET_ALL_PLAYERS)
		{
			sendToAllClients(message, from);
		}
		else if (!isLocalSlot(receiver))
		{
			if (core.hooks.messageRelayed)
			{
				forEachFrame(payload + 2, size - 2, false,
				             [&](const uint8_t *frame, size_t length) { core.hooks.messageRelayed(sender, frame, length); });
			}
			if (receiver < MAX_CONNECTED_PLAYERS && core.connections[receiver])
			{
				NETwriteMessage(core.connections[receiver], message);
			}
			return;
		}
	}
	else if (from != NetPlay.hostPlayer || sender >= MAX_CONNECTED_PLAYERS || isLocalSlot(sender) ||
	         !(receiver == NET_ALL_PLAYERS || isLocalSlot(receiver)))
	{
		refuseClaim(from, "a relayed message", sender);
		return;
	}
	NETqueueInsertFrames(NETnetQueue(sender), payload + 2, size - 2);
}

// A kicked player's connection stays open this long after its last message, so the kick is read before the close.
constexpr std::chrono::milliseconds kKickLinger{300};

struct LingeringConnection
{
	IClientConnection *conn;
	std::chrono::steady_clock::time_point closeAt;
};
std::vector<LingeringConnection> lingering;

void closeLingeringConnections(bool all)
{
	const auto now = std::chrono::steady_clock::now();
	for (auto it = lingering.begin(); it != lingering.end();)
	{
		if (all || now >= it->closeAt)
		{
			it->conn->close();
			it = lingering.erase(it);
		}
		else
		{
			++it;
		}
	}
}

void removeConnection(uint32_t slot, bool linger = false)
{
	auto &core = netCore();
	// Refused claims are counted against a connection; whoever takes the slot next starts clean.
	core.invalidClaims[slot] = 0;
	IClientConnection *conn = core.connections[slot];
	if (!conn)
	{
		return;
	}
	if (core.pollGroup)
	{
		core.pollGroup->remove(conn);
	}
	core.connections[slot] = nullptr;
	if (linger)
	{
		lingering.push_back({conn, std::chrono::steady_clock::now() + kKickLinger});
		return;
	}
	conn->close();
}

void hostLost()
{
	debug(LOG_NET, "Lost connection to host");
	NETlogEntry("Lost connection to host", 0, NetPlay.hostPlayer);
	removeConnection(NetPlay.hostPlayer);
	NetPlay.isHostAlive = false;
	NETrecordPlayerConnectionEvent(CONNECTIONSTATUS_PLAYER_DROPPED, NetPlay.hostPlayer);
	// The game learns it like any other message from the host.
	const NetMessage dropped = buildMessage(NET_HOST_DROPPED, {});
	NETqueueInsertFrames(NETnetQueue(NetPlay.hostPlayer), dropped.rawData().data(), dropped.rawData().size());
}

// Reads what one established connection has; false when it was dropped.
bool readConnection(uint32_t slot)
{
	IClientConnection *conn = netCore().connections[slot];
	uint8_t buffer[kReadChunk];
	size_t raw = 0;
	const auto received = conn->readNoInt(buffer, sizeof(buffer), &raw);
	if (!received.has_value())
	{
		debug(LOG_NET, "Connection to %u lost: %s", unsigned(slot), received.error().message().c_str());
		if (NetPlay.isHost)
			NETplayerDropped(slot);
		else
			hostLost();
		return false;
	}
	NETaddStatistic(NetStatisticRawBytes, false, raw);
	if (!NETqueueInsertRaw(NETnetQueue(slot), buffer, static_cast<size_t>(*received)))
	{
		{
			NetLogEvent event;
			debug(LOG_WARNING, "Dropping %u: it sent a message of no known type", unsigned(slot));
		}
		if (NetPlay.isHost)
			NETplayerDropped(slot);
		else
			hostLost();
		return false;
	}
	return true;
}

// The roles of a new session and a fresh net queue for every slot.
void startNetworkSession(bool isHost, uint32_t hostPlayer, uint32_t localPlayer)
{
	NetPlay.isHost = isHost;
	NetPlay.bComms = true;
	NetPlay.isHostAlive = true;
	NetPlay.hostPlayer = hostPlayer;
	selectedPlayer = realSelectedPlayer = localPlayer;
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		NETcreateQueue(NETnetQueue(slot));
	}
	// What an offline lobby or game broadcast (its options, its seats) reached nobody then and is news to nobody now.
	NETcreateQueue(NETbroadcastQueue());
}

// Whether the running receive loop (the calls of NETrecvNet up to the one that finds nothing more) has read the
// connections. Each loop reads every connection once, so it ends once what had arrived is handled however fast a peer
// sends, and a connection's queue holds at most one read's worth of messages: a peer streaming tiny messages held
// the caller's loop for ever while its queue grew by a read for every message handled.
bool receiveLoopHasRead = false;

// A peer whose sends failed or that stopped reading is gone: it is dropped now rather than when a read times out.
void dropUnwritableConnections()
{
	auto &core = netCore();
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		IClientConnection *conn = core.connections[slot];
		if (!conn || !conn->hasWriteError())
		{
			continue;
		}
		debug(LOG_NET, "Cannot write to %u any more", unsigned(slot));
		if (NetPlay.isHost)
			NETplayerDropped(slot);
		else
			hostLost();
	}
}

void readEstablishedConnections()
{
	auto &core = netCore();
	dropUnwritableConnections();
	if (!core.pollGroup)
	{
		return;
	}
	const auto ready = core.pollGroup->checkConnectionsReadable(std::chrono::milliseconds(0));
	if (!ready.has_value() || *ready == 0)
	{
		return;
	}
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		IClientConnection *conn = core.connections[slot];
		if (conn && conn->readReady())
		{
			NetLogCharge charge(slot);
			readConnection(slot);
		}
	}
}
} // namespace

NetCoreState &netCore()
{
	static NetCoreState state;
	return state;
}

bool NETwriteMessage(IClientConnection *conn, const NetMessage &message)
{
	size_t raw = 0;
	const auto written = conn->writeAll(message.rawData().data(), message.rawData().size(), &raw);
	if (!written.has_value())
	{
		debug(LOG_NET, "Failed to send %s: %s", NETmessageTypeName(message.type()), written.error().message().c_str());
		return false;
	}
	NETaddStatistic(NetStatisticRawBytes, true, raw);
	return true;
}

bool NETwriteRaw(IClientConnection *conn, const void *data, size_t size)
{
	return conn->writeAll(data, size, nullptr).has_value() && conn->flush(nullptr).has_value();
}

bool NETinit(ConnectionProviderType providerType)
{
	auto &core = netCore();
	auto &registry = ConnectionProviderRegistry::Instance();
	try
	{
		registry.Register(providerType);
		core.provider = registry.Get(providerType);
		core.provider->initialize();
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "Connection provider %s cannot start (%s); using tcp", to_string(providerType).c_str(),
		      e.what());
		registry.Register(ConnectionProviderType::TCP);
		core.provider = registry.Get(ConnectionProviderType::TCP);
		core.provider->initialize();
	}
	PendingWritesManagerMap::instance().get(*core.provider).initialize(*core.provider);
	NETinstallLogBudget();
	NETstartLogging();
	return true;
}

int NETclose()
{
	auto &core = netCore();
	NETremoveLobbyListing(false);
	NETclosePendingJoins();
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		removeConnection(slot);
	}
	closeLingeringConnections(true);
	receiveLoopHasRead = false;
	core.pollGroup.reset();
	core.listenSocket.reset();
	core.listenPort = 0;
	core.allowJoining = false;
	NETclearAllSessionKeys();
	NETclearSlotMoveState(NET_ALL_PLAYERS);
	return 0;
}

void NETshutdown()
{
	NETclose();
	// A mapping never expires on the router: it is released before the manager stops.
	NETremRedirects();
	PortMappingManager::instance().shutdown();
	NETstopLogging();
	netCore().provider.reset();
}

void NETshutdownAll()
{
	NETshutdown();
	PendingWritesManagerMap::instance().Shutdown();
	ConnectionProviderRegistry::Instance().Shutdown();
}

void NETflush()
{
	auto &core = netCore();
	if (!core.provider || !NetPlay.bComms)
	{
		return;
	}
	for (uint32_t slot = 0; slot <= MAX_CONNECTED_PLAYERS; ++slot)
	{
		if (NetQueue *game = NETsendQueue(NETgameQueue(slot)))
		{
			flushGameQueue(slot, *game);
		}
	}
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		if (NetQueue *net = NETsendQueue(NETnetQueue(slot)))
		{
			flushNetQueue(slot, *net);
		}
	}
	if (NetQueue *broadcast = NETsendQueue(NETbroadcastQueue()))
	{
		flushBroadcastQueue(*broadcast);
	}
	for (IClientConnection *conn : core.connections)
	{
		if (conn)
		{
			size_t raw = 0;
			if (conn->flush(&raw).has_value())
			{
				NETaddStatistic(NetStatisticRawBytes, true, raw);
			}
		}
	}
}

bool NETrecvNet(NETQUEUE *queue, uint8_t *type)
{
	auto &core = netCore();
	if (!core.provider)
	{
		return false;
	}
	core.provider->processConnectionStateChanges();
	if (NetPlay.isHost)
	{
		NETacceptIncomingConnections();
		NETprocessPendingJoins();
		NETrunLobbyListing();
	}
	if (!receiveLoopHasRead)
	{
		readEstablishedConnections();
		receiveLoopHasRead = true;
	}
	closeLingeringConnections(false);
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		const NETQUEUE q = NETnetQueue(slot);
		if (!NETqueueHasMessage(q))
			continue;
		// What the peer's messages make the log say here is charged to it; the caller charges it again while it
		// handles the message it is given.
		NetLogCharge charge(slot);
		while (NETqueueHasMessage(q))
		{
			const NetMessage &message = NETqueueCurrentMessage(q);
			const uint8_t messageType = message.type();
			if (NetPlay.isHost && !core.connections[slot] && !isLocalSlot(slot))
			{
				// What a dropped player sent before it went is not acted upon.
			}
			else if (NetPlay.isHost && NETawaitingSwapAck(slot))
			{
				// Sent before the client learnt of its move: it speaks for the old slot.
				if (messageType == NET_PLAYER_SWAP_INDEX_ACK)
					NETrecvSwapIndexAck(q);
				else
					debug(LOG_NET, "Setting aside %s from %u until it confirms its move", NETmessageTypeName(messageType),
					      unsigned(slot));
			}
			else if (messageType == NET_PLAYER_SWAP_INDEX_ACK)
			{
				debug(LOG_NET, "Unexpected NET_PLAYER_SWAP_INDEX_ACK from %u", unsigned(slot));
			}
			else if (messageType == NET_SHARE_GAME_QUEUE)
			{
				receiveSharedGameQueue(slot, message);
			}
			else if (messageType == NET_SEND_TO_PLAYER)
			{
				receiveSendToPlayer(slot, message);
			}
			else if (messageType == NET_PLAYER_INFO)
			{
				NETrecvPlayerInfo(q);
			}
			else if (messageType == NET_PLAYERNAME_CHANGEREQUEST)
			{
				NETrecvPlayerNameChangeRequest(q);
			}
			else if (!NETisNetMessageType(messageType))
			{
				// Game messages travel only inside the game-queue wrapper.
				refuseClaim(slot, NETmessageTypeName(messageType), slot);
			}
			else
			{
				*queue = q;
				*type = messageType;
				return true;
			}
			NETpopCurrentMessage(q);
		}
	}
	receiveLoopHasRead = false;
	return false;
}

void NETraiseConnectionTimeouts()
{
	if (!NetPlay.isHost)
	{
		return;
	}
	for (IClientConnection *conn : netCore().connections)
	{
		if (conn)
		{
			conn->setConnectedTimeout(kInGameTimeout);
		}
	}
}

bool NEThostGame(const char *gameName, const char *playerName, uint32_t hostPlayer, uint16_t port)
{
	auto &core = netCore();
	if (!core.provider)
	{
		debug(LOG_ERROR, "Network not started");
		return false;
	}
	if (!debugAssert(hostPlayer < MAX_CONNECTED_PLAYERS, "Invalid host slot %u", unsigned(hostPlayer)))
	{
		return false;
	}
	auto listen = core.provider->openListenSocket(port);
	if (!listen.has_value())
	{
		const std::string message = listen.error().message();
		debug(LOG_ERROR, "Cannot listen on port %u: %s", unsigned(port), message.c_str());
		NETeventLinef("VXEVENT: serverListenSocketFailed: %d %s\n", listen.error().value(),
		              base64Encode(std::vector<uint8_t>(message.begin(), message.end())).c_str());
		return false;
	}
	core.listenSocket.reset(*listen);
	core.listenPort = port;
	core.pollGroup.reset(core.provider->newConnectionPollGroup());
	if (hostIdentity.empty())
	{
		hostIdentity = EcKey::generate();
	}
	startNetworkSession(true, hostPlayer, hostPlayer);
	PLAYER &host = NetPlay.players[hostPlayer];
	host.allocated = true;
	host.difficulty = AIDifficulty::HUMAN;
	host.setName(playerName ? playerName : "");
	core.allowJoining = true;
	debug(LOG_NET, "Hosting \"%s\" on port %u", gameName ? gameName : "", unsigned(port));
	NETexpectReadyForJoins();
	return true;
}

void NETsetHostIdentity(const EcKey &identity)
{
	hostIdentity = identity;
}

const EcKey &NETgetHostIdentity()
{
	return hostIdentity;
}

uint16_t NETgetListenPort()
{
	return netCore().listenPort;
}

void NEThaltJoining(bool halt)
{
	netCore().allowJoining = !halt;
	if (halt)
	{
		// Joining stops when the game starts: the listing goes with it.
		NETremoveLobbyListing(true);
		NETclosePendingJoins();
	}
}

namespace
{
void dropPlayer(uint32_t player, bool linger)
{
	auto &core = netCore();
	if (player >= MAX_CONNECTED_PLAYERS || (!core.connections[player] && !NetPlay.players[player].allocated))
	{
		return;
	}
	if (core.hooks.playerDropping)
	{
		core.hooks.playerDropping(player);
	}
	{
		NetLogEvent event;
		debug(LOG_INFO, "Player %u dropped", unsigned(player));
	}
	NETlogEntry("Player dropped", NET_PLAYER_DROPPED, player);
	removeConnection(player, linger);
	NETclearSessionKeys(player);
	NETclearSlotMoveState(player);
	NetPlay.players[player].allocated = false;
	NETrecordPlayerConnectionEvent(CONNECTIONSTATUS_PLAYER_DROPPED, player);
	if (NetPlay.isHost)
	{
		MessageWriter w = NETbeginEncodePlain(NETbroadcastQueue(), NET_PLAYER_DROPPED);
		NETuint32_t(w, player);
		NETend(w);
		NETflush();
	}
	if (core.hooks.playerDropped)
	{
		core.hooks.playerDropped(player);
	}
}
} // namespace

void NETplayerDropped(uint32_t player)
{
	dropPlayer(player, false);
}

void NETplayerKicked(uint32_t player, bool quiet)
{
	if (player >= MAX_CONNECTED_PLAYERS)
	{
		return;
	}
	if (!quiet)
	{
		NETlogEntry("Player kicked", NET_KICK, player);
	}
	NETflush();
	dropPlayer(player, true);
}

bool NETpeerConnected(uint32_t player)
{
	return player < MAX_CONNECTED_PLAYERS && netCore().connections[player];
}

uint32_t NETgetInvalidClaims(uint32_t player)
{
	return player < MAX_CONNECTED_PLAYERS ? netCore().invalidClaims[player] : 0;
}

bool NETnoteRefusedMessage(uint32_t player)
{
	auto &core = netCore();
	if (player >= MAX_CONNECTED_PLAYERS)
	{
		return true;
	}
	const uint32_t count = ++core.invalidClaims[player];
	if (NetPlay.isHost && count >= kRefusalsBeforeDrop && core.connections[player] && !isLocalSlot(player))
	{
		{
			NetLogEvent event;
			debug(LOG_WARNING, "Dropping %u: it keeps sending messages that are refused (%u)", unsigned(player),
			      unsigned(count));
		}
		NETplayerDropped(player);
		return false;
	}
	// The first few are told in full; after that only each time the count doubles, with the count.
	if (count <= kLoggedRefusals)
	{
		return true;
	}
	if ((count & (count - 1)) == 0)
	{
		debug(LOG_WARNING, "%u messages from %u refused so far", unsigned(count), unsigned(player));
	}
	return false;
}

void NETsetCoreHooks(NetCoreHooks hooks)
{
	netCore().hooks = std::move(hooks);
}

void NETeventLinef(const char *format, ...)
{
	const auto &hook = netCore().hooks.eventLine;
	if (!hook)
	{
		return;
	}
	va_list ap;
	va_start(ap, format);
	va_list again;
	va_copy(again, ap);
	const int needed = vsnprintf(nullptr, 0, format, ap);
	va_end(ap);
	if (needed < 0)
	{
		va_end(again);
		return;
	}
	std::string line(static_cast<size_t>(needed) + 1, '\0');
	vsnprintf(line.data(), line.size(), format, again);
	va_end(again);
	line.resize(static_cast<size_t>(needed));
	hook(line);
}

void NETsetJoinIdentities(const EcKey &hostKey, const EcKey &localKey)
{
	joinHostIdentity = hostKey;
	joinLocalIdentity = localKey;
}

bool NETpromoteJoinAttemptToEstablishedConnectionToHost(uint32_t hostIndex, uint8_t clientIndex,
                                                        const char *playerName, NETQUEUE joinQueue,
                                                        IClientConnection *conn, IConnectionPollGroup *pollGroup)
{
	auto &core = netCore();
	if (hostIndex >= MAX_CONNECTED_PLAYERS || clientIndex >= MAX_CONNECTED_PLAYERS || !conn || !pollGroup)
	{
		return false;
	}
	startNetworkSession(false, hostIndex, clientIndex);
	// Whatever arrived after the acceptance already belongs to the host's queue.
	if (NetQueue *joinReceive = NETreceiveQueue(joinQueue))
	{
		while (joinReceive->haveMessage())
		{
			const NetMessageBytes &raw = joinReceive->getMessage().rawData();
			NETqueueInsertRaw(NETnetQueue(hostIndex), raw.data(), raw.size());
			joinReceive->popMessage();
		}
		// So does the start of a message whose end is still on its way.
		const std::vector<uint8_t> rest = joinReceive->takeIncompleteBytes();
		NETqueueInsertRaw(NETnetQueue(hostIndex), rest.data(), rest.size());
	}
	core.connections[hostIndex] = conn;
	core.pollGroup.reset(pollGroup);
	NetPlay.players[clientIndex].allocated = true;
	NetPlay.players[clientIndex].setName(playerName ? playerName : "");
	if (!joinLocalIdentity.empty() && !joinHostIdentity.empty())
	{
		try
		{
			NETsetSessionKeys(hostIndex, std::make_unique<SessionKeys>(joinLocalIdentity, clientIndex,
			                                                           joinHostIdentity, hostIndex));
		}
		catch (const std::invalid_argument &e)
		{
			debug(LOG_INFO, "Cannot create session keys with host: %s", e.what());
		}
	}
	return true;
}

std::optional<std::string> NETgetCurrentHostAddress()
{
	auto &core = netCore();
	if (NetPlay.isHost || NetPlay.hostPlayer >= MAX_CONNECTED_PLAYERS || !core.connections[NetPlay.hostPlayer])
		return std::nullopt;
	return core.connections[NetPlay.hostPlayer]->textAddress();
}
