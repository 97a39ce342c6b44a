// Host only: moving a connected human between a player slot (0 to 10) and a spectator slot (13 to 22) by
// exchanging the two slots' occupants. Every client is told (NET_PLAYER_SWAP_INDEX) and sent both slot records; a
// moved client confirms (NET_PLAYER_SWAP_INDEX_ACK) and what it sends before that is set aside.
#pragma once

#include "lib/netplay/netqueue.h"

#include <cstdint>
#include <optional>

enum class SpectatorToPlayerMoveResult : uint8_t
{
	MOVED = 0,
	NEEDS_SLOT_SELECTION = 1, // no target given and no free player slot
	FAILED = 2,
};

// Moves the human of a player slot into a free spectator slot; with hostAsked a closed spectator slot is opened when
// none is free, and the spectator then plays again only when the host chooses. False when no spectator slot is there.
bool NETmovePlayerToSpectatorOnlySlot(uint32_t player, bool hostAsked);
// Moves the connected spectator into the target player slot (none: the first free one); the target's occupant takes
// the spectator's slot. Without hostChoice a spectator the host moved there itself is refused.
SpectatorToPlayerMoveResult NETmoveSpectatorToPlayerSlot(uint32_t playerIdx, std::optional<uint32_t> newPlayerIdx,
                                                         bool hostChoice);
// Exchanges the occupants of two slots (neither the host's), their connections, queues and keys, and tells everybody.
bool NETswapPlayerIndexes(uint32_t a, uint32_t b);
// Whether the client now in the slot has not yet confirmed its move there.
bool NETawaitingSwapAck(uint32_t slot);
// The host's reading of a moved client's confirmation; false when it does not match a move.
bool NETrecvSwapIndexAck(NETQUEUE queue);
// Forgets the moves of a slot whose player left (NET_ALL_PLAYERS: every slot).
void NETclearSlotMoveState(uint32_t slot);
