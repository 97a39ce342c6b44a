// Moving a connected human between a player slot and a spectator slot. The host exchanges the two slots' occupants
// together with their connections, queues and keys, and tells every client (NET_PLAYER_SWAP_INDEX). Until a moved
// client confirms the switch (NET_PLAYER_SWAP_INDEX_ACK), what it sends still speaks for its old slot, so the host
// sets it aside instead of reading it as a claim on another slot.
#include "lib/netplay/netslotmoves.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplay_local.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsecured.h"

#include <array>
#include <utility>

namespace
{
// Spectators the host moved out of a player slot by its own decision: they play again only when the host chooses.
std::array<bool, MAX_CONNECTED_PLAYERS> movedToSpectatorsByHost{};
// Per slot, the slot its client held before a move, until the client confirms it.
std::array<std::optional<uint32_t>, MAX_CONNECTED_PLAYERS> awaitingSwapAck{};

// The occupant moves; the slot's place in the game (start position, colour, team, faction, kind) stays.
void exchangeOccupants(PLAYER &a, PLAYER &b)
{
	std::swap(a, b);
	std::swap(a.position, b.position);
	std::swap(a.colour, b.colour);
	std::swap(a.team, b.team);
	std::swap(a.faction, b.faction);
	std::swap(a.isSpectator, b.isSpectator);
	for (PLAYER *p : {&a, &b})
	{
		p->ready = false;
		// A seat left without a human is an open seat; a spectator seat never holds a computer player.
		if (!p->allocated && (p->isSpectator || p->ai == AI_CLOSED))
		{
			p->ai = AI_OPEN;
			p->difficulty = AIDifficulty::DISABLED;
		}
	}
}

// The first spectator seat nobody holds.
std::optional<uint32_t> freeSpectatorSlot()
{
	for (uint32_t slot = NET_FIRST_SPECTATOR_ONLY_SLOT; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		const PLAYER &p = NetPlay.players[slot];
		if (p.isSpectator && !p.allocated)
		{
			return slot;
		}
	}
	return std::nullopt;
}

// The first open player seat of the game.
std::optional<uint32_t> freePlayerSlot()
{
	const auto &isFree = netCore().hooks.isFreePlayerSlot;
	for (uint32_t slot = 0; slot < NET_MAX_PLAYERS; ++slot)
	{
		const PLAYER &p = NetPlay.players[slot];
		if (!p.allocated && !p.isSpectator && p.ai == AI_OPEN && slot != NetPlay.hostPlayer &&
		    (!isFree || isFree(slot)))
		{
			return slot;
		}
	}
	return std::nullopt;
}

bool hostOnly()
{
	if (!NetPlay.isHost)
	{
		debug(LOG_ERROR, "Host only routine detected for client!");
		return false;
	}
	return true;
}
} // namespace

bool NETswapPlayerIndexes(uint32_t a, uint32_t b)
{
	auto &core = netCore();
	if (!hostOnly() || a >= MAX_CONNECTED_PLAYERS || b >= MAX_CONNECTED_PLAYERS || a == b || a == NetPlay.hostPlayer ||
	    b == NetPlay.hostPlayer)
	{
		return false;
	}
	if (core.hooks.playerIndexesSwapping)
	{
		core.hooks.playerIndexesSwapping(a, b);
	}
	// What is already queued for the two clients leaves on their old connections.
	NETflush();
	exchangeOccupants(NetPlay.players[a], NetPlay.players[b]);
	std::swap(core.connections[a], core.connections[b]);
	std::swap(core.invalidClaims[a], core.invalidClaims[b]);
	std::swap(movedToSpectatorsByHost[a], movedToSpectatorsByHost[b]);
	NETswapSessionKeys(a, b);
	NETswapNetQueues(a, b);
	NETrenewPlayerReference(a);
	NETrenewPlayerReference(b);
	awaitingSwapAck[a] = core.connections[a] ? std::optional<uint32_t>(b) : std::nullopt;
	awaitingSwapAck[b] = core.connections[b] ? std::optional<uint32_t>(a) : std::nullopt;

	MessageWriter w = NETbeginEncodePlain(NETbroadcastQueue(), NET_PLAYER_SWAP_INDEX);
	NETuint32_t(w, a);
	NETuint32_t(w, b);
	NETend(w);
	NETBroadcastTwoPlayerInfo(a, b);
	NETflush();
	netPlayersUpdated = true;
	if (core.hooks.playerIndexesSwapped)
	{
		core.hooks.playerIndexesSwapped(a, b);
	}
	return true;
}

bool NETmovePlayerToSpectatorOnlySlot(uint32_t player, bool hostAsked)
{
	if (!hostOnly())
	{
		return false;
	}
	if (player >= NET_MAX_PLAYERS || !NetPlay.players[player].allocated || NetPlay.players[player].isSpectator ||
	    player == NetPlay.hostPlayer)
	{
		debug(LOG_ERROR, "Not a connected player: %u", player);
		return false;
	}
	std::optional<uint32_t> target = freeSpectatorSlot();
	if (!target && hostAsked && NETopenNewSpectatorSlot())
	{
		target = freeSpectatorSlot();
	}
	if (!target)
	{
		debug(LOG_ERROR, "No available spectator slots to move player %u to", player);
		return false;
	}
	if (!NETswapPlayerIndexes(player, *target))
	{
		return false;
	}
	movedToSpectatorsByHost[*target] = hostAsked;
	if (netCore().hooks.playerMoved)
	{
		netCore().hooks.playerMoved(player, *target, true, hostAsked);
	}
	return true;
}

SpectatorToPlayerMoveResult NETmoveSpectatorToPlayerSlot(uint32_t playerIdx, std::optional<uint32_t> newPlayerIdx,
                                                         bool hostChoice)
{
	using Result = SpectatorToPlayerMoveResult;
	if (!hostOnly())
	{
		return Result::FAILED;
	}
	if (playerIdx >= MAX_CONNECTED_PLAYERS)
	{
		debug(LOG_ERROR, "playerIdx out of bounds: %u", playerIdx);
		return Result::FAILED;
	}
	if (newPlayerIdx && *newPlayerIdx >= NET_MAX_PLAYERS)
	{
		debug(LOG_ERROR, "newPlayerIdx out of bounds: %u", *newPlayerIdx);
		return Result::FAILED;
	}
	if (newPlayerIdx && *newPlayerIdx == NetPlay.hostPlayer)
	{
		debug(LOG_ERROR, "newPlayerIdx cannot be host player: %u", *newPlayerIdx);
		return Result::FAILED;
	}
	const PLAYER &spectator = NetPlay.players[playerIdx];
	if (!spectator.allocated || !spectator.isSpectator || !netCore().connections[playerIdx])
	{
		debug(LOG_ERROR, "playerIdx is not a currently-connected spectator: %u", playerIdx);
		return Result::FAILED;
	}
	if (movedToSpectatorsByHost[playerIdx] && !hostChoice)
	{
		debug(LOG_INFO, "Spectator %u was moved to the spectators by the host; only the host moves it back", playerIdx);
		return Result::FAILED;
	}
	const std::optional<uint32_t> target = newPlayerIdx ? newPlayerIdx : freePlayerSlot();
	if (!target)
	{
		return Result::NEEDS_SLOT_SELECTION;
	}
	if (!NETswapPlayerIndexes(playerIdx, *target))
	{
		debug(LOG_ERROR, "Failed to swap player indexes: %u, %u", playerIdx, *target);
		return Result::FAILED;
	}
	movedToSpectatorsByHost[*target] = false;
	if (netCore().hooks.playerMoved)
	{
		netCore().hooks.playerMoved(playerIdx, *target, false, hostChoice);
	}
	return Result::MOVED;
}

bool NETawaitingSwapAck(uint32_t slot)
{
	return slot < MAX_CONNECTED_PLAYERS && awaitingSwapAck[slot].has_value();
}

bool NETrecvSwapIndexAck(NETQUEUE queue)
{
	uint32_t oldSlot = MAX_CONNECTED_PLAYERS, newSlot = MAX_CONNECTED_PLAYERS;
	MessageReader r = NETbeginDecodePlain(queue, NET_PLAYER_SWAP_INDEX_ACK);
	NETuint32_t(r, oldSlot);
	NETuint32_t(r, newSlot);
	const bool decoded = NETendDecode(r);
	const uint32_t from = queue.index;
	if (!decoded || from >= MAX_CONNECTED_PLAYERS || newSlot != from || awaitingSwapAck[from] != oldSlot)
	{
		debug(LOG_NET, "Unexpected NET_PLAYER_SWAP_INDEX_ACK from %u (%u -> %u)", from, oldSlot, newSlot);
		return false;
	}
	awaitingSwapAck[from].reset();
	debug(LOG_NET, "Player %u confirmed its move from slot %u", newSlot, oldSlot);
	return true;
}

void NETclearSlotMoveState(uint32_t slot)
{
	if (slot < MAX_CONNECTED_PLAYERS)
	{
		movedToSpectatorsByHost[slot] = false;
		awaitingSwapAck[slot].reset();
	}
	else if (slot == NET_ALL_PLAYERS)
	{
		movedToSpectatorsByHost.fill(false);
		awaitingSwapAck.fill(std::nullopt);
	}
}
