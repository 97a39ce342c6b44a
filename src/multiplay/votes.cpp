// Votes of the players of a hosted game. NET_VOTE carries (voter slot, kind, yes, kick target) as four bytes;
// NET_VOTE_REQUEST carries (kind, kick target). A voter speaks only for its own slot and votes once in a kick vote.
#include "src/multiplay/votes.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/strformat.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "src/control/viewhooks.h"
#include "src/multiplay/kick.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"

#include <array>
#include <chrono>

namespace
{
using Clock = std::chrono::steady_clock;
// Notifications of both vote kinds carry this tag, so cancelVoteNotifications() clears them with
// one call.
const char *const kVotingTag = "voting";

struct KickVote
{
	uint32_t target = 0;
	Clock::time_point started;
	// An empty entry means the slot has not voted yet, which is different from a stored no.
	// countVote() uses that difference to refuse a second vote.
	std::array<std::optional<bool>, NET_MAX_PLAYERS> votes;
};

// Unlike a kick vote, a slot that never answered looks the same as one that said no. Entries stay
// until a reset function clears them.
std::array<bool, NET_MAX_PLAYERS> lobbyChangeVotes = {};
// Holds a value only while a kick vote is open, so at most one can run at a time.
std::optional<KickVote> kickVote;

// A human in a player slot: the only slots that vote.
bool mayVote(uint32_t slot)
{
	// The range test must come first, because the later tests use the slot as an index.
	return slot < NET_MAX_PLAYERS && isHumanPlayer(slot) && !NetPlay.players[slot].isSpectator;
}

// No timer closes a kick vote. Its age is checked when a kick vote is counted, started or asked
// about, so a caller that needs the current state must run this first.
void expireKickVote()
{
	if (kickVote && Clock::now() - kickVote->started >= std::chrono::seconds(KICK_VOTE_SECONDS))
	{
		debug(LOG_INFO, "The vote to kick player %u ran out", kickVote->target);
		kickVote.reset();
	}
}

// Kicks when more than half of the voters said yes; ends the vote when that can no longer happen.
void decideKickVote()
{
	if (!kickVote)
		return;
	uint32_t voters = 0, yes = 0, no = 0;
	for (uint32_t slot = 0; slot < NET_MAX_PLAYERS; ++slot)
	{
		// The target has no say in its own kick. Eligibility is tested again at each count, so a
		// slot that no longer holds a human player drops out of the total together with its vote.
		if (slot == kickVote->target || !mayVote(slot))
			continue;
		++voters;
		if (kickVote->votes[slot].has_value())
			(*kickVote->votes[slot] ? yes : no) += 1;
	}
	// Copied because reset() destroys the vote that holds it, and both branches need the number
	// afterwards.
	const uint32_t target = kickVote->target;
	// A tie is not enough: with 4 voters, 2 yes gives 4 > 4, which fails, and 3 yes gives 6 > 4.
	// The vote is closed before kickPlayer() runs, so nothing called from there finds it still
	// open.
	if (yes * 2 > voters)
	{
		kickVote.reset();
		debug(LOG_INFO, "The players voted to kick player %u", target);
		kickPlayer(target, _("The players voted to kick you from the game."), ERROR_KICKED, false);
	}
	else if ((voters - no) * 2 <= voters)
	{
		// voters - no is the highest yes count still possible. With 4 voters and 2 no, 2 * 2 <= 4
		// ends the vote early. With no voters at all, 0 <= 0 ends it at once.
		kickVote.reset();
		debug(LOG_INFO, "The vote to kick player %u failed", target);
	}
}

// Shared by recvVote() for clients and sendVote() for the host's own player. The kind arrives as a
// raw byte, and an unknown value falls through the switch to the error at the end.
bool countVote(uint32_t player, uint8_t kind, bool yes, uint32_t target, bool allowed)
{
	if (!mayVote(player))
	{
		debug(LOG_INFO, "Vote of slot %u refused: it is no player", player);
		return false;
	}
	switch (static_cast<VoteKind>(kind))
	{
	case VoteKind::LobbyChange:
	{
		if (!allowed)
			return false;
		// Repeating the same answer returns false, so the caller can tell whether the total moved.
		const bool changed = lobbyChangeVotes[player] != yes;
		lobbyChangeVotes[player] = yes;
		return changed;
	}
	case VoteKind::Kick:
		expireKickVote();
		// The target must match the open vote, so a late answer to an earlier vote is not counted
		// against another player.
		if (!kickVote || kickVote->target != target || player == target)
		{
			debug(LOG_INFO, "Kick vote of slot %u on %u refused: no such vote is open", player, target);
			return false;
		}
		if (kickVote->votes[player].has_value())
		{
			debug(LOG_INFO, "Second kick vote of slot %u refused", player);
			return false;
		}
		kickVote->votes[player] = yes;
		// May close the vote, so kickVote must not be used after this call without a new check.
		decideKickVote();
		return true;
	}
	debug(LOG_ERROR, "Unknown vote kind %u from slot %u", unsigned(kind), player);
	return false;
}

void showVoteNotification(VoteKind kind, uint32_t target)
{
	VX_Notification notification;
	notification.tag = kVotingTag;
	if (kind == VoteKind::Kick)
	{
		notification.contentTitle = _("Kick vote");
		notification.contentText = vxFormatString(_("Kick %s from the game?"), getPlayerName(target, true));
		// In milliseconds, 60 * 1000 = 60000, so the question is shown for as long as the vote can
		// stay open.
		notification.duration = KICK_VOTE_SECONDS * 1000;
		notification.action = {_("Kick"), [target](const VX_Notification &) { sendVote(VoteKind::Kick, true, target); }};
	}
	else
	{
		notification.contentTitle = _("Lobby change vote");
		notification.contentText = _("The host wants to change the map or randomize the game settings. Do you agree?");
		notification.action = {_("Agree"), [](const VX_Notification &) { sendVote(VoteKind::LobbyChange, true); }};
	}
	notification.onDismissed = [kind, target](const VX_Notification &, VX_Notification_Dismissal_Reason reason)
	{
		// Only a dismissal by the player counts as a no. A notification that goes away for another
		// reason sends no vote.
		if (reason == VX_Notification_Dismissal_Reason::USER_DISMISSED)
			sendVote(kind, false, target);
	};
	view::addNotification(notification, VX_Notification_Trigger::Immediate());
}

// Host: asks every voter but `except` (the local player through a notification, the others by message).
void askVoters(VoteKind kind, uint32_t target, uint32_t except)
{
	for (uint32_t slot = 0; slot < NET_MAX_PLAYERS; ++slot)
	{
		if (slot == except || !mayVote(slot) || (kind == VoteKind::Kick && slot == target))
			continue;
		if (slot == selectedPlayer)
		{
			showVoteNotification(kind, target);
			continue;
		}
		if (!NetPlay.bComms)
			continue;
		// The bytes must be written in the order in which recvVoteRequest() reads them: kind, then
		// target.
		MessageWriter w = NETbeginEncodePlain(NETnetQueue(slot), NET_VOTE_REQUEST);
		uint8_t kindByte = static_cast<uint8_t>(kind), targetByte = static_cast<uint8_t>(target);
		NETuint8_t(w, kindByte);
		NETuint8_t(w, targetByte);
		NETend(w);
	}
}
} // namespace

bool recvVote(NETQUEUE queue, bool allowed)
{
	uint8_t player = UINT8_MAX, kind = UINT8_MAX, value = 0, target = 0;
	MessageReader r = NETbeginDecodePlain(queue, NET_VOTE);
	NETuint8_t(r, player);
	NETuint8_t(r, kind);
	NETuint8_t(r, value);
	NETuint8_t(r, target);
	// All four fields are read before anything is judged, and none is used unless the message
	// decoded completely.
	if (!NETendDecode(r))
	{
		debug(LOG_ERROR, "Bad NET_VOTE from %u", queue.index);
		return false;
	}
	if (!NetPlay.isHost)
	{
		debug(LOG_INFO, "Host only routine detected for client!");
		return false;
	}
	// A peer votes only for itself.
	if (player != queue.index)
	{
		kickForInvalidCommand("NET_VOTE given incorrect params.", player, queue.index);
		return false;
	}
	return countVote(player, kind, value != 0, target, allowed);
}

void recvVoteRequest(NETQUEUE queue)
{
	uint8_t kind = UINT8_MAX, target = 0;
	MessageReader r = NETbeginDecodePlain(queue, NET_VOTE_REQUEST);
	NETuint8_t(r, kind);
	NETuint8_t(r, target);
	// The range tests come before the cast to VoteKind and before the target is used to look up a
	// player name.
	if (!NETendDecode(r) || kind > static_cast<uint8_t>(VoteKind::Kick) || target >= NET_MAX_PLAYERS)
	{
		debug(LOG_ERROR, "Bad NET_VOTE_REQUEST from %u", queue.index);
		return;
	}
	if (queue.index != NetPlay.hostPlayer)
	{
		kickForInvalidCommand("NET_VOTE_REQUEST given incorrect params.", 255, queue.index);
		return;
	}
	// A spectator or the target of the kick is not asked. The range test guards the index that
	// follows it.
	if (selectedPlayer >= NET_MAX_PLAYERS || NetPlay.players[selectedPlayer].isSpectator ||
	    (kind == static_cast<uint8_t>(VoteKind::Kick) && target == selectedPlayer))
		return;
	showVoteNotification(static_cast<VoteKind>(kind), target);
}

void sendVote(VoteKind kind, bool yes, uint32_t target)
{
	if (NetPlay.isHost)
	{
		// The host needs no message to itself. It passes allowed as true, so its own lobby vote is
		// not held back.
		countVote(selectedPlayer, static_cast<uint8_t>(kind), yes, target, true);
		return;
	}
	if (!NetPlay.bComms)
		return;
	MessageWriter w = NETbeginEncodePlain(NETnetQueue(NetPlay.hostPlayer), NET_VOTE);
	uint8_t player = static_cast<uint8_t>(selectedPlayer), kindByte = static_cast<uint8_t>(kind),
	        value = yes ? 1 : 0, targetByte = static_cast<uint8_t>(target);
	NETuint8_t(w, player);
	NETuint8_t(w, kindByte);
	NETuint8_t(w, value);
	NETuint8_t(w, targetByte);
	NETend(w);
}

uint32_t getLobbyChangeVoteTotal()
{
	uint32_t total = 0;
	for (bool vote : lobbyChangeVotes)
		total += vote ? 1 : 0;
	return total;
}

void resetLobbyChangeVotes()
{
	lobbyChangeVotes.fill(false);
}

void resetLobbyChangePlayerVote(uint32_t player)
{
	if (player < lobbyChangeVotes.size())
		lobbyChangeVotes[player] = false;
}

void startLobbyChangeVote()
{
	if (!NetPlay.isHost)
	{
		debug(LOG_INFO, "Host only routine detected for client!");
		ASSERT(false, "Host only routine detected for client!");
		return;
	}
	// Only the host's own entry is set here. Answers already stored for other slots are kept.
	if (selectedPlayer < lobbyChangeVotes.size())
		lobbyChangeVotes[selectedPlayer] = true;
	askVoters(VoteKind::LobbyChange, 0, selectedPlayer);
}

void cancelVoteNotifications()
{
	view::cancelOrDismissNotificationsWithTag(kVotingTag);
}

bool startKickVote(uint32_t player, std::optional<uint32_t> requester)
{
	if (!NetPlay.isHost)
	{
		debug(LOG_INFO, "Host only routine detected for client!");
		ASSERT(false, "Host only routine detected for client!");
		return false;
	}
	if (player >= NET_MAX_PLAYERS || !isHumanPlayer(player))
	{
		debug(LOG_INFO, "No kick vote on slot %u: no human plays it", player);
		return false;
	}
	// Without this, a vote that has run out but was never looked at would block the new one.
	expireKickVote();
	if (kickVote)
	{
		debug(LOG_INFO, "No kick vote on slot %u: the vote on %u is still open", player, kickVote->target);
		return false;
	}
	const uint32_t asker = requester.value_or(selectedPlayer);
	kickVote = KickVote{player, Clock::now(), {}};
	// An asker who may not vote, such as a spectating host, can start the vote but adds no yes to
	// it.
	if (asker != player && mayVote(asker))
		kickVote->votes[asker] = true;
	debug(LOG_INFO, "Vote to kick player %u started by %u", player, asker);
	askVoters(VoteKind::Kick, player, asker);
	// The asker's yes may already settle it: with one voter, 1 * 2 > 1 kicks at once. The function
	// still returns true then, because the vote did start.
	decideKickVote();
	return true;
}

std::optional<uint32_t> openKickVoteTarget()
{
	expireKickVote();
	return kickVote ? std::optional<uint32_t>(kickVote->target) : std::nullopt;
}

void resetAllVotes()
{
	resetLobbyChangeVotes();
	kickVote.reset();
}
