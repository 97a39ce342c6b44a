// GAME_SYNC_OPT_CHANGE: u8 player, u8 option type (1: formation speed limiting), u8 value.
#include "droid/formationspeed.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/syncdebug.h"
#include "objects/baseobject.h"
#include "src/objects/multiplaystate.h"

#include <bitset>

namespace
{
constexpr uint8_t kSyncOptFormationSpeedLimiting = 1;
std::bitset<MAX_PLAYERS> formationSpeedLimiting;
} // namespace

void moveInit()
{
	formationSpeedLimiting.reset();
}

bool moveFormationSpeedLimited(uint32_t player)
{
	// The range test comes first, so a number beyond the player slots gives false instead of
	// indexing outside the set.
	return player < static_cast<uint32_t>(MAX_PLAYERS) && formationSpeedLimiting[player];
}

bool moveSetFormationSpeedLimiting(uint32_t player, bool enable)
{
	ASSERT_OR_RETURN(false, player < static_cast<uint32_t>(MAX_PLAYERS), "Invalid player: %u", player);
	// Refused without an error message, unlike in the toggle below, which asserts.
	if (!myResponsibility(player))
	{
		return false;
	}
	// On this machine's own game queue, which names the player concerned: the queue of a computer player's slot holds
	// no lock-step and is never drained, so a change sent there for a player this machine plays for would never run.
	MessageWriter w = NETbeginEncodePlain(NETgameQueue(realSelectedPlayer), GAME_SYNC_OPT_CHANGE);
	const uint8_t p = static_cast<uint8_t>(player), type = kSyncOptFormationSpeedLimiting, value = enable ? 1 : 0;
	NETuint8_t(w, p);
	NETuint8_t(w, type);
	NETuint8_t(w, value);
	return NETend(w);
}

bool moveToggleFormationSpeedLimiting(uint32_t player, bool *newValue)
{
	ASSERT_OR_RETURN(false, player < static_cast<uint32_t>(MAX_PLAYERS), "Invalid player: %u", player);
	ASSERT_OR_RETURN(false, myResponsibility(player), "Cannot change for player: %u", player);
	// Based on the option as last applied. Two toggles before the first message runs therefore
	// send the same value: with the option off, both ask for on.
	const bool value = !formationSpeedLimiting[player];
	if (!moveSetFormationSpeedLimiting(player, value))
	{
		return false;
	}
	// The value asked for, which isn't in force until recvSyncOptChange runs. A caller that
	// doesn't need it may pass null.
	if (newValue)
	{
		*newValue = value;
	}
	return true;
}

bool recvSyncOptChange(NETQUEUE queue)
{
	uint8_t player = 0, type = 0, value = 0;
	MessageReader r = NETbeginDecodePlain(queue, GAME_SYNC_OPT_CHANGE);
	NETuint8_t(r, player);
	NETuint8_t(r, type);
	NETuint8_t(r, value);
	// Checked before any field is used: a cut message would leave the zeros set above, which would
	// pass for player 0.
	if (!NETendDecode(r))
	{
		debug(LOG_WARNING, "GAME_SYNC_OPT_CHANGE from %u is cut", unsigned(queue.index));
		return false;
	}
	// The sender's queue decides who asks; the player named in the message is only a claim until
	// this check.
	if (!mayActForPlayer(queue.index, player))
	{
		debug(LOG_WARNING, "Sync opt change (by %d) for wrong player (%d).", int(queue.index), int(player));
		syncLogLine("recvSyncOptChange", "Wrong player.");
		return false;
	}
	// The byte can hold up to 255, so it is limited before it indexes the bitset below.
	ASSERT_OR_RETURN(false, player < MAX_PLAYERS, "Invalid player: %u", unsigned(player));
	if (type != kSyncOptFormationSpeedLimiting)
	{
		debug(LOG_WARNING, "Sync opt change for player: %d, invalid sync opt type: %d", int(player), int(type));
		syncLogLine("recvSyncOptChange", "Invalid sync opt type: %d", int(type));
		return false;
	}
	debug(LOG_VX, "Received formation speed limiting change for player: %d, from: %d", int(player), int(queue.index));
	// Any value other than zero switches the option on.
	formationSpeedLimiting[player] = value != 0;
	return true;
}
