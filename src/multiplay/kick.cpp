// Kicks and kick redirects on the host.
#include "src/multiplay/kick.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netlogbudget.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "lib/netplay/netstatus.h"
#include "lib/sdl/vxthreads.h"
#include "src/control/viewhooks.h"
#include "src/multiplay/kickredirect.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/services/activity.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace
{
// Both kick paths use this one encoder, so every NET_KICK written here has the order player,
// reason, type, the order in which decodeKick reads it back. The reason is limited to 1024 on both
// sides.
void sendKick(NETQUEUE queue, uint32_t player, const std::string &reason, uint32_t type)
{
	MessageWriter w = NETbeginEncodePlain(queue, NET_KICK);
	NETuint32_t(w, player);
	NETstring(w, reason, 1024);
	NETuint32_t(w, type);
	NETend(w);
}

// Written only by recvKickInGame, when the kick names the local player. kickReasonInGame returns a
// reference to it, so a caller that must keep the text has to copy it.
std::string lastKickReason;
} // namespace

const std::string &kickReasonInGame()
{
	return lastKickReason;
}

bool hostOnly()
{
	if (NetPlay.isHost)
		return true;
	ASSERT(false, "Host only routine detected for client!");
	return false;
}

// The order matters: the message goes out and gets time to arrive, then the activity report and
// the ban read the slot's record, and only then is the slot let go. A null reason is sent as an
// empty string.
void kickPlayer(unsigned player, const char *reason, LOBBY_ERROR_TYPES type, bool ban)
{
	if (!hostOnly() || player >= MAX_CONNECTED_PLAYERS)
		return;
	{
		NetLogEvent event;
		debug(LOG_INFO, "Kicking player %u (%s). Reason: %s", player, getPlayerName(player, false), reason);
	}
	sendKick(NETbroadcastQueue(), player, reason ? reason : "", type);
	// The kicked player reads why before its connection closes.
	NETflush();
	vxDelay(300);
	ActivityManager::instance().hostKickPlayer(NetPlay.players[player], type, reason ? reason : "");
	if (ban && NetPlay.players[player].allocated)
		addIPToBanList(NetPlay.players[player].IPtextAddress.c_str(), NetPlay.players[player].name);
	NETplayerKicked(player, false);
}

bool kickRedirectPlayer(unsigned player, const KickRedirectInfo &redirectInfo)
{
	if (!hostOnly())
		return false;
	const unsigned player_id = player;
	ASSERT_OR_RETURN(false, player_id < NetPlay.players.size(), "Invalid player_id: %u", player_id);
	ASSERT_OR_RETURN(false, ingame.localJoiningInProgress, "Only if the game hasn't started yet");
	std::string text;
	try
	{
		// Bytes that are not valid UTF-8 are replaced instead of making dump throw.
		text = nlohmann::json(redirectInfo).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "Failed to encode redirect string with error: %s", e.what());
		return false;
	}
	// Same bound as in sendKick: JSON cut at 1024 could not be parsed by the receiver. A text of
	// exactly 1024 still goes out.
	if (text.size() > 1024)
	{
		debug(LOG_ERROR, "Encoded redirect string length (%zu) exceeds maximum supported - redirect failed",
		      text.size());
		return false;
	}
	// Only the redirected player gets the text, which may hold a password; the others learn of the
	// kick with an empty reason.
	sendKick(NETnetQueue(player), player, text, ERROR_REDIRECT);
	sendKick(NETbroadcastQueueExcluding(player), player, std::string(), ERROR_REDIRECT);
	NETflush();
	ActivityManager::instance().hostKickPlayer(NetPlay.players[player], ERROR_REDIRECT, text);
	NETplayerKicked(player, false);
	return true;
}

void displayKickReasonNotification(const std::string &reason)
{
	VX_Notification notification;
	notification.contentTitle = _("Kicked from game");
	notification.contentText = reason;
	notification.duration = 10000;
	notification.tag = "kickReason";
	view::addNotification(notification, VX_Notification_Trigger(1000));
}

std::optional<ReceivedKick> decodeKick(NETQUEUE queue)
{
	ReceivedKick kick;
	// Starts out of range, because the field's default of 0 is a real slot.
	kick.player = MAX_CONNECTED_PLAYERS;
	MessageReader r = NETbeginDecodePlain(queue, NET_KICK);
	NETuint32_t(r, kick.player);
	NETstring(r, kick.reason, 1024);
	NETuint32_t(r, kick.type);
	NETendDecode(r);
	// The sender is taken from the queue, not from the message, so a message cannot claim to come
	// from somebody else.
	kick.sender = queue.index;
	if (kick.player >= MAX_CONNECTED_PLAYERS)
	{
		if (NETnoteRefusedMessage(kick.sender))
			debug(LOG_ERROR, "NET_KICK message with invalid player_id: (%u)", kick.player);
		return std::nullopt;
	}
	return kick;
}

bool acceptKick(const ReceivedKick &kick)
{
	// Tested before the sender, so a kick of the host's slot is refused whoever sent it. On a
	// client this only logs; on the host the sender loses its slot.
	if (kick.player == NetPlay.hostPlayer)
	{
		char line[250];
		snprintf(line, sizeof(line), "*Player %d (%s : %s) tried to kick %u", static_cast<int>(kick.sender),
		         getPlayerName(kick.sender, true), NetPlay.players[kick.sender].IPtextAddress.c_str(), kick.player);
		NETlogEntry(line, 0x10000000, kick.sender);
		debug(LOG_ERROR, "%s", line);
		if (NetPlay.isHost)
			NETplayerKicked(kick.sender, false);
		return false;
	}
	// Only the host kicks; any other sender is refused.
	if (kick.sender != NetPlay.hostPlayer)
	{
		kickForInvalidCommand("NET_KICK given incorrect params.", kick.player, kick.sender);
		return false;
	}
	return true;
}

std::optional<ReceivedKick> recvKick(NETQUEUE queue)
{
	std::optional<ReceivedKick> kick = decodeKick(queue);
	if (kick && !acceptKick(*kick))
		return std::nullopt;
	return kick;
}

// With ten lines that each end in a break and then "x", the tenth break is not the last character,
// so the result is the ten lines without that break. Without the "x" the text comes back whole.
std::string kickReasonShown(const std::string &reason)
{
	size_t breaks = 0;
	for (size_t i = 0; i < reason.size(); ++i)
	{
		if (reason[i] == '\n' && ++breaks == 10)
			return i + 1 == reason.size() ? reason : reason.substr(0, i);
	}
	return reason;
}

void recvKickInGame(NETQUEUE queue)
{
	const std::optional<ReceivedKick> kick = recvKick(queue);
	if (!kick)
		return;
	// The local player's own kick returns before NETplayerKicked: its slot is kept, and only the
	// host is marked as gone.
	if (kick->player == realSelectedPlayer)
	{
		const std::string shown = kickReasonShown(kick->reason);
		debug(LOG_INFO, "You have been kicked, because %s ", shown.c_str());
		displayKickReasonNotification(shown);
		lastKickReason = shown;
		// The host closes this connection: nothing more comes from it.
		NetPlay.isHostAlive = false;
		return;
	}
	NETplayerKicked(kick->player, kick->type == ERROR_REDIRECT);
}
