// The network core's connections: starting and stopping the transport, hosting, the connection to every player,
// the host's relay of the game queues, drop detection and the host side of joining.
//
// Design: the host holds one connection per joined slot and relays. A client's game-queue messages reach the host
// wrapped in NET_SHARE_GAME_QUEUE and are passed on to every other client; messages for another client or for
// everybody go through the host wrapped in NET_SEND_TO_PLAYER. A peer acts only for its own slot: a wrapper that
// claims another slot is refused and counted.
#pragma once

#include "lib/netplay/netqueue.h"
#include "lib/settings/vexmoorconfig.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class EcKey;
class IClientConnection;
class IConnectionPollGroup;

// Registers and starts the provider (falling back to TCP when it cannot start) and its writer thread.
bool NETinit(ConnectionProviderType providerType);
// Closes every connection, stops hosting and port mapping.
void NETshutdown();
// NETshutdown, then the writer threads, then the providers.
void NETshutdownAll();
// Closes every connection and pending join; the slots keep their records.
int NETclose();
// Sends whatever the queues hold for the network and flushes every connection.
void NETflush();
// Reads from every connection, handles joins, unpacks relayed messages. True with the queue and type of the next
// net message for the caller; the caller decodes it and pops it (NETpopCurrentMessage).
bool NETrecvNet(NETQUEUE *queue, uint8_t *type);
// On the host, gives every player connection the in-game time-out of 60000 ms.
void NETraiseConnectionTimeouts();

// Hosting: listens on the port, takes the slot and starts accepting joins.
bool NEThostGame(const char *gameName, const char *playerName, uint32_t hostPlayer, uint16_t port);
// The host's identity for the join handshake; a fresh one is made when none was given.
void NETsetHostIdentity(const EcKey &identity);
const EcKey &NETgetHostIdentity();
// The port the listen socket was opened on; 0 when not hosting.
uint16_t NETgetListenPort();
// On a client, the address of the host it is connected to.
std::optional<std::string> NETgetCurrentHostAddress();
// Stops (true) or resumes accepting new players.
void NEThaltJoining(bool halt);
// Drops a player's connection: NET_PLAYER_DROPPED to the others, the slot freed.
void NETplayerDropped(uint32_t player);
// Sends the kicked player away (NET_KICK was sent by the caller) and closes its connection.
void NETplayerKicked(uint32_t player, bool quiet = false);
// Messages refused from a slot's connection (claiming another slot, of a kind it may not send, malformed) since it
// joined.
uint32_t NETgetInvalidClaims(uint32_t player);
// Host: whether a peer is connected in the slot.
bool NETpeerConnected(uint32_t player);
// Counts a message refused from the slot's connection; true when the refusal should be logged. Only the first few
// are, then one line each time the count doubles, so that a peer cannot make this machine write without bound; a
// host drops a peer whose refusals reach a limit no peer that plays by the rules comes near.
bool NETnoteRefusedMessage(uint32_t player);
// The pending-join buffer cap: a joiner holding more bytes without a complete message is dropped.
constexpr size_t NET_JOIN_BUFFER_CAP = 262144;
// A join that has not finished in this time is dropped.
constexpr uint32_t NET_JOIN_TIMEOUT_MS = 10000;

// Client side: the established connection to the host after the handshake.
bool NETpromoteJoinAttemptToEstablishedConnectionToHost(uint32_t hostIndex, uint8_t clientIndex,
                                                        const char *playerName, NETQUEUE joinQueue,
                                                        IClientConnection *conn, IConnectionPollGroup *pollGroup);
// The identities of the host and of this client, which the session keys of the established connection are made
// from (with the two slots): the client records them before promotion.
void NETsetJoinIdentities(const EcKey &hostIdentity, const EcKey &localIdentity);

// Ban list, saved as "banlist.txt" in the write directory.
void addIPToBanList(const char *address, const char *name);
bool removeIPFromBanList(const char *address);
bool NETisIPBanned(const char *address);
bool NETloadBanList();
bool NETsaveBanList();
// Connect permissions by identity (Base64 public key or its hash).
void NETsetConnectPermission(const std::string &identity, bool allow);
bool NETremoveConnectPermission(const std::string &identity);
// Asynchronous approval of joins: 0 approve, 1 approve as spectator, 2 reject.
bool NETsetAsyncJoinApprovalResult(const std::string &uniqueJoinId, uint8_t decision, int32_t slot, uint32_t reason,
                                   const std::string &message);
// Joins waiting for approval: their ids, for the controller.
std::vector<std::string> NETpendingJoinApprovalIds();
// Where a rejected joiner is sent instead (NET_REJECTED code 10); empty: none.
void NETsetJoinRedirect(const std::string &kickRedirectJson);

// Slot records: the host sends all to one player (NET_ALL_PLAYERS: everybody), or broadcasts one or two; a client
// takes them only from the host.
void NETSendAllPlayerInfoTo(uint32_t to);
void NETBroadcastSinglePlayerInfo(uint32_t index);
void NETBroadcastTwoPlayerInfo(uint32_t a, uint32_t b);
bool NETrecvPlayerInfo(NETQUEUE queue);
// A slot's new name: the host sets and broadcasts it; a client asks the host.
void NETchangePlayerName(uint32_t index, const char *name);
// Host only: the first closed spectator slot (13 to 22) becomes an open one and everybody is told; false when none
// could be opened. NETcanOpenNewSpectatorSlot says whether one could, changing nothing.
bool NETopenNewSpectatorSlot();
bool NETcanOpenNewSpectatorSlot();

// What the network core tells the game rules, which install these: on the host, a player has joined (slot set up)
// or left; on every machine, the player slots were set up anew.
struct NetCoreHooks
{
	// NET_InitPlayers has set up every slot afresh.
	std::function<void()> playersInitialised;
	// With the identity the player proved in the join handshake.
	std::function<void(uint32_t player, const EcKey &identity)> playerJoined;
	// Around a player's leaving: before anything of the slot changed, and once it is empty.
	std::function<void(uint32_t player)> playerDropping;
	std::function<void(uint32_t player)> playerDropped;
	// Around an exchange of two slots' occupants: before anything moved, and once both records are swapped.
	std::function<void(uint32_t a, uint32_t b)> playerIndexesSwapping;
	std::function<void(uint32_t a, uint32_t b)> playerIndexesSwapped;
	// A human moved between a player and a spectator slot, at the host's own initiative or at the player's request.
	std::function<void(uint32_t from, uint32_t to, bool toSpectators, bool byHost)> playerMoved;
	// Whether a player slot is free for a spectator who wants to play; without it any open seat of slots 0 to 10 is.
	std::function<bool(uint32_t slot)> isFreePlayerSlot;
	// On the host, each message it only passes on from one player to another, as one whole frame (type, length,
	// payload) with the slot that sent it.
	std::function<void(uint32_t sender, const uint8_t *frame, size_t size)> messageRelayed;
	// One whole event line for the host's controller ("VXEVENT: ...\n"); without it nobody is told.
	std::function<void(const std::string &line)> eventLine;
	// A line the player is to read (what came of opening the game port on the router); without it only the log
	// has it.
	std::function<void(const std::string &text)> playerNotice;
};
void NETsetCoreHooks(NetCoreHooks hooks);
