// Script API operations on the players' economy.
#include "script/api/apipower.h"

#include "script/api/scriptcheck.h"
#include "src/multiplay/alliances.h"
#include "src/stats/power.h"

#include "lib/netplay/netplayer.h"
#include "src/droid/projectile.h"
#include "src/multiplay/gifts.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/onlookers.h"
#include "src/multiplay/playercolour.h"
#include "src/structure/unitlimits.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vxapi
{
// An invalid player gives -1, which a script can tell apart from an empty treasury.
int playerPower(const execution_context &context, int player)
{
	SCRIPT_CHECK_PLAYER(context, -1);
	return getPower(static_cast<unsigned>(player));
}

void setPower(const execution_context &context, int power, std::optional<int> optionalPlayer)
{
	// Without a player argument the script acts on its own player. The check follows the choice,
	// so the default index is tested like a given one.
	const int player = optionalPlayer.has_value() ? *optionalPlayer : context.player();
	SCRIPT_CHECK_PLAYER(context, );
	::setPower(static_cast<unsigned>(player), power);
}
} // namespace vxapi

namespace vxapi
{
// Forms or breaks the alliance at once, without a request that the other side has to accept. Both
// indices are checked before they are narrowed to 8 bits, where 256 would turn into player 0.
bool setAlliance(const execution_context &context, int player1, int player2, bool allied)
{
	// Players outside the alliance matrix would write past it.
	SCRIPT_CHECK(context, player1 >= 0 && player1 < MAX_PLAYERS, false, "Invalid player index %d", player1);
	SCRIPT_CHECK(context, player2 >= 0 && player2 < MAX_PLAYERS, false, "Invalid player index %d", player2);
	if (allied)
	{
		formAlliance(static_cast<uint8_t>(player1), static_cast<uint8_t>(player2), true, false, true);
	}
	else
	{
		breakAlliance(static_cast<uint8_t>(player1), static_cast<uint8_t>(player2), true, true);
	}
	return true;
}
} // namespace vxapi

namespace vxapi
{
// Reports the power queued for the player, as opposed to the amount held, which playerPower
// returns. An invalid player again gives -1.
int queuedPower(const execution_context &context, int player)
{
	SCRIPT_CHECK_PLAYER(context, -1);
	return getQueuedPower(player);
}

void setPowerModifier(const execution_context &context, int modifier, std::optional<int> optionalPlayer)
{
	const int player = optionalPlayer.has_value() ? *optionalPlayer : context.player();
	SCRIPT_CHECK_PLAYER(context, );
	::setPowerModifier(player, modifier);
}

// A negative maximum is stored as 0. Cast directly to unsigned, -1 would become a limit of
// 4294967295.
void setPowerStorageMaximum(const execution_context &context, int maximum, std::optional<int> optionalPlayer)
{
	const int player = optionalPlayer.has_value() ? *optionalPlayer : context.player();
	SCRIPT_CHECK_PLAYER(context, );
	::setPowerStorageMaximum(player, static_cast<uint32_t>(std::max(maximum, 0)));
}

// Credits the player with the income of the given number of seconds in one go. Zero or negative
// seconds change nothing.
void extraPowerTime(const execution_context &context, int seconds, std::optional<int> optionalPlayer)
{
	const int player = optionalPlayer.has_value() ? *optionalPlayer : context.player();
	SCRIPT_CHECK_PLAYER(context, );
	if (seconds > 0)
	{
		// Ten ticks a second; a script's huge count is held to what an int of ticks can say (storage caps the
		// power long before) instead of overflowing into a negative income.
		const int64_t ticks = std::min<int64_t>(int64_t(seconds) * 10, std::numeric_limits<int>::max());
		// 30 seconds are 300 ticks. The product is formed in 64 bits, so the cap can act before
		// anything overflows; it takes hold from 214748365 seconds on.
		updatePlayerPower(static_cast<unsigned>(player), static_cast<int>(ticks));
	}
}

// The giver is the script's own player; the argument names the receiver.
bool donatePower(const execution_context &context, int amount, int player)
{
	SCRIPT_CHECK_PLAYER(context, false);
	const int giver = context.player();
	// The giver comes from the context and not from the argument, so it needs its own range check
	// before the narrowing below.
	SCRIPT_CHECK(context, giver >= 0 && giver < MAX_PLAYERS, false, "Invalid player index %d", giver);
	// A negative amount becomes a gift of 0 and not a huge unsigned one. The result is true even
	// then.
	giftPower(static_cast<uint8_t>(giver), static_cast<uint8_t>(player), static_cast<uint32_t>(std::max(amount, 0)),
	          true);
	return true;
}

int getDroidLimit(const execution_context &context, std::optional<int> optionalPlayer, std::optional<int> droidType)
{
	const int player = optionalPlayer.has_value() ? *optionalPlayer : context.player();
	SCRIPT_CHECK_PLAYER(context, 0);
	// Only construction droids and commanders have limits of their own. A missing type, or one of
	// another kind, falls to the limit for all units.
	switch (droidType.value_or(DROID_ANY))
	{
	case DROID_CONSTRUCT:
		return getMaxConstructors(static_cast<unsigned>(player));
	case DROID_COMMAND:
		return getMaxCommanders(static_cast<unsigned>(player));
	default:
		return getMaxDroids(static_cast<unsigned>(player));
	}
}

bool setDroidLimit(const execution_context &context, int player, int limit, std::optional<int> droidType)
{
	SCRIPT_CHECK_PLAYER(context, false);
	// The cases must stay in step with getDroidLimit, or a script would read back another limit
	// than it set. A type without its own limit changes the overall one.
	switch (droidType.value_or(DROID_ANY))
	{
	case DROID_CONSTRUCT:
		setMaxConstructors(static_cast<unsigned>(player), limit);
		break;
	case DROID_COMMAND:
		setMaxCommanders(static_cast<unsigned>(player), limit);
		break;
	default:
		setMaxDroids(static_cast<unsigned>(player), limit);
		break;
	}
	return true;
}

// Does the same as setDroidLimit with DROID_COMMAND; setConstructorLimit is the counterpart for
// DROID_CONSTRUCT.
bool setCommanderLimit(const execution_context &context, int player, int limit)
{
	SCRIPT_CHECK_PLAYER(context, false);
	setMaxCommanders(static_cast<unsigned>(player), limit);
	return true;
}

bool setConstructorLimit(const execution_context &context, int player, int limit)
{
	SCRIPT_CHECK_PLAYER(context, false);
	setMaxConstructors(static_cast<unsigned>(player), limit);
	return true;
}

// An invalid player gives 0 along with the script error, so 0 alone does not prove that a modifier
// of 0 was set.
int getExperienceModifier(const execution_context &context, int player)
{
	SCRIPT_CHECK_PLAYER(context, 0);
	return projGetExperienceModifier(static_cast<unsigned>(player));
}

bool setExperienceModifier(const execution_context &context, int player, int modifier)
{
	SCRIPT_CHECK_PLAYER(context, false);
	projSetExperienceModifier(static_cast<unsigned>(player), modifier);
	return true;
}

void sendAllianceRequest(const execution_context &context, int player)
{
	// Requests make sense just in the mode where players choose their allies. The mode is tested
	// first, so elsewhere even a bad index passes without an error.
	if (game.alliance != ALLIANCES)
	{
		return;
	}
	const int from = context.player();
	// Outside the slots the request would write past the alliance matrix.
	SCRIPT_CHECK_PLAYER(context, );
	SCRIPT_CHECK(context, from >= 0 && from < MAX_PLAYERS, , "Invalid player index %d", from);
	requestAlliance(static_cast<uint8_t>(from), static_cast<uint8_t>(player), true, true);
}

bool allianceExistsBetween(const execution_context &context, int player1, int player2)
{
	SCRIPT_CHECK(context, player1 >= 0 && player1 < MAX_PLAYERS, false, "Invalid player index %d", player1);
	SCRIPT_CHECK(context, player2 >= 0 && player2 < MAX_PLAYERS, false, "Invalid player index %d", player2);
	// Any state other than a formed alliance counts as false. The cell is read from player1's
	// side.
	return alliances[player1][player2] == ALLIANCE_FORMED;
}

bool changePlayerColour(const execution_context &, int player, int colour)
{
	// Negative values become large ones that the colour store refuses.
	return setPlayerColour(static_cast<unsigned>(player), static_cast<unsigned>(colour));
}

unsigned int getMultiTechLevel(const execution_context &)
{
	return game.techLevel;
}

bool isSpectator(const execution_context &context, int player)
{
	// -1 stands for the player selected on this machine.
	if (player == -1)
	{
		player = static_cast<int>(selectedPlayer);
	}
	// The selected player is let through even when its number lies past the player list, so asking
	// about it raises no script error.
	SCRIPT_CHECK(context,
	             player == -1 || (player >= 0 && (static_cast<size_t>(player) < NetPlay.players.size() ||
	                                              player == static_cast<int>(selectedPlayer))),
	             false, "Invalid player index %d", player);
	// The size test must come first, as it guards the indexing. A selected player outside the list
	// gives false, and so does a remaining -1, which becomes a huge size_t.
	return static_cast<size_t>(player) < NetPlay.players.size() &&
	       NetPlay.players[static_cast<size_t>(player)].isSpectator;
}
} // namespace vxapi

namespace vxapi
{
bool transformPlayerToSpectator(const execution_context &context, int player)
{
	SCRIPT_CHECK_PLAYER(context, false);
	// The result is passed on from makePlayerSpectator, so false can mean a bad index or a change
	// that was not made.
	return makePlayerSpectator(static_cast<uint32_t>(player), false, false);
}
} // namespace vxapi
