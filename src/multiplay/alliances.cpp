// The alliance table and GAME_ALLIANCE (u8 from, u8 to, u8 new state).
#include "src/multiplay/alliances.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/syncdebug.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/viewnotify.h"
#include "src/script/scriptevents.h"
#include "src/script/scriptmanager.h"

#include <cstdio>

namespace
{

// Both indices must pass this check before they index the alliance table or shift a bit. The
// inequality stops a player from allying with itself.
bool validPair(uint8_t a, uint8_t b)
{
	return a < MAX_PLAYER_SLOTS && b < MAX_PLAYER_SLOTS && a != b;
}

void tell(const char *format, const char *a, const char *b = nullptr)
{
	// Text past 255 characters is cut. A format with a single %s leaves b unread, so its null
	// default does no harm there.
	char text[256];
	snprintf(text, sizeof(text), format, a, b);
	notifyConsoleLine(text, CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
}

void setAllied(uint8_t p1, uint8_t p2, bool allied)
{
	// Writing both directions at once keeps the table symmetric and also overwrites a pending
	// request and its matching invitation.
	alliances[p1][p2] = alliances[p2][p1] = allied ? ALLIANCE_FORMED : ALLIANCE_BROKEN;
	if (allied)
	{
		// The masks mirror the formed entries of the table. Allying players 1 and 3 sets bit 3 (8)
		// in the mask of player 1 and bit 1 (2) in that of player 3.
		alliancebits[p1] = static_cast<PlayerMask>(alliancebits[p1] | (1u << p2));
		alliancebits[p2] = static_cast<PlayerMask>(alliancebits[p2] | (1u << p1));
	}
	else
	{
		alliancebits[p1] = static_cast<PlayerMask>(alliancebits[p1] & ~(1u << p2));
		alliancebits[p2] = static_cast<PlayerMask>(alliancebits[p2] & ~(1u << p1));
	}
	syncLogLine("setAllied", "players %u and %u allied %d", unsigned(p1), unsigned(p2), allied ? 1 : 0);
}
} // namespace

void sendAllianceMessage(uint8_t from, uint8_t to, uint8_t state)
{
	// Nothing changes in the table here. The three bytes must be written in the order in which
	// recvAlliance reads them.
	MessageWriter w = NETbeginEncodePlain(NETgameQueue(realSelectedPlayer), GAME_ALLIANCE);
	NETuint8_t(w, from);
	NETuint8_t(w, to);
	NETuint8_t(w, state);
	NETend(w);
}

void requestAlliance(uint8_t from, uint8_t to, bool propagate, bool)
{
	ASSERT_OR_RETURN(, validPair(from, to), "Invalid players %u, %u", unsigned(from), unsigned(to));
	// The table stays untouched until the message comes back through recvAlliance, which calls
	// again with propagate false. That false is also what stops the message from being sent again.
	if (propagate && bMultiMessages)
	{
		sendAllianceMessage(from, to, ALLIANCE_REQUESTED);
		return;
	}
	// The two directions differ while an offer is open: the asking side holds the request, the
	// asked side the invitation. The alliance masks do not change until the alliance is formed.
	alliances[from][to] = ALLIANCE_REQUESTED;
	alliances[to][from] = ALLIANCE_INVITATION;
	if (scriptsAreReady())
	{
		triggerEventAllianceOffer(from, to);
	}
	if (to == selectedPlayer)
	{
		tell(_("%s Requests An Alliance With You"), getPlayerName(from));
	}
	else if (from == selectedPlayer)
	{
		tell(_("You Invite %s To Form An Alliance"), getPlayerName(to));
	}
}

void breakAlliance(uint8_t p1, uint8_t p2, bool propagate, bool)
{
	ASSERT_OR_RETURN(, validPair(p1, p2), "Invalid players %u, %u", unsigned(p1), unsigned(p2));
	if (propagate && bMultiMessages)
	{
		sendAllianceMessage(p1, p2, ALLIANCE_BROKEN);
		return;
	}
	// This must be read before setAllied overwrites it. Withdrawing or refusing a mere request
	// changes the table without a console line.
	if (alliances[p1][p2] == ALLIANCE_FORMED)
	{
		std::string first = getPlayerName(p1);
		tell(_("%s Breaks The Alliance With %s"), first.c_str(), getPlayerName(p2));
	}
	// The event is raised while the table still holds the old state, whereas formAlliance updates
	// the table first.
	if (scriptsAreReady())
	{
		triggerEventAllianceBroken(p1, p2);
	}
	setAllied(p1, p2, false);
}

void formAlliance(uint8_t p1, uint8_t p2, bool propagate, bool, bool allowNotification)
{
	ASSERT_OR_RETURN(, validPair(p1, p2), "Invalid players %u, %u", unsigned(p1), unsigned(p2));
	if (propagate && bMultiMessages)
	{
		sendAllianceMessage(p1, p2, ALLIANCE_FORMED);
		return;
	}
	// Forming an existing alliance again prints nothing, but the script event below is still
	// raised.
	if (alliances[p1][p2] != ALLIANCE_FORMED && allowNotification)
	{
		std::string first = getPlayerName(p1);
		tell(_("%s Forms An Alliance With %s"), first.c_str(), getPlayerName(p2));
	}
	setAllied(p1, p2, true);
	// Team alliances are formed before the scripts start; they hear of them from the game settings.
	if (scriptsAreReady())
	{
		triggerEventAllianceAccepted(p1, p2);
	}
}

bool recvAlliance(NETQUEUE queue, bool allowAudio)
{
	uint8_t from = 0, to = 0, state = 0;
	MessageReader r = NETbeginDecodePlain(queue, GAME_ALLIANCE);
	NETuint8_t(r, from);
	NETuint8_t(r, to);
	NETuint8_t(r, state);
	if (!NETendDecode(r))
	{
		debug(LOG_WARNING, "GAME_ALLIANCE from %u is cut", unsigned(queue.index));
		return false;
	}
	// The sender is checked against the player it claims to act for before anything is applied.
	if (!mayActForPlayer(queue.index, from))
	{
		debug(LOG_WARNING, "Alliance change (by %u) for wrong player (%u).", unsigned(queue.index), unsigned(from));
		return false;
	}
	// Bad indices from the network are refused here with a warning, so they do not reach the
	// assertions in the functions below.
	if (!validPair(from, to))
	{
		debug(LOG_WARNING, "GAME_ALLIANCE: invalid players %u, %u", unsigned(from), unsigned(to));
		return false;
	}
	switch (state)
	{
	case ALLIANCE_BROKEN:
		breakAlliance(from, to, false, allowAudio);
		return true;
	case ALLIANCE_REQUESTED:
		requestAlliance(from, to, false, allowAudio);
		return true;
	case ALLIANCE_FORMED:
		formAlliance(from, to, false, allowAudio, true);
		return true;
	// An invitation is refused here too: it is only ever set as the other half of a request.
	default:
		debug(LOG_WARNING, "GAME_ALLIANCE: invalid state %u", unsigned(state));
		return false;
	}
}
