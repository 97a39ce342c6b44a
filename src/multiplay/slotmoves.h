// Moves between player and spectator slots in the lobby: the requests (NET_PLAYER_SLOTTYPE_REQUEST) either side
// sends, the host's decision and the client's consent, and what every machine exchanges when the host swaps two
// slots (NET_PLAYER_SWAP_INDEX).
#pragma once

#include "lib/netplay/netqueue.h"

#include <cstdint>

class VxLobbyRules;
struct NetCoreHooks;

// Asks the other side to move the slot to the spectators (true) or to the players. The host asks the slot's client,
// a client asks the host. A request to play is remembered until its answer: per slot on the host, for the local
// player on a client.
void SendPlayerSlotTypeRequest(unsigned player, bool wantSpectator);
// The host's request to play for a slot whose player left is forgotten.
void multiClearHostRequestMoveToPlayer(unsigned playerIdx);
bool hostRequestedMoveToPlayer(unsigned playerIdx);
bool requestedMoveToPlayers();
// Forgets every pending request; a new lobby starts with none.
void resetSlotMoveRequests();

// A slot-type request as the lobby receives it (the message is dropped at once).
void recvPlayerSlotTypeRequest(NETQUEUE queue);
// A client's side of the host's exchange of two slots. 1 when the lobby ended (the host made us a player without
// our consent), else 0; `handled` is false when the message was refused.
int recvPlayerSwapIndex(VxLobbyRules &lobby, NETQUEUE queue, bool &handled);

// The per-slot state of the game rules that follows a player into another slot: chat permission and mute, the
// spam record, pings and option preferences.
void exchangeSlotLocalState(uint32_t a, uint32_t b);
// The host's side of slot exchanges, for the network core's hooks.
void addSlotMoveHooks(NetCoreHooks &hooks);
