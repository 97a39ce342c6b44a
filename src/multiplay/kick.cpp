// Kicks and kick redirects on the host.
#include "src/multiplay/kick.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/vxthreads.h"
#include "src/multiplay/kickredirect.h"
#include "src/multiplay/multiplay.h"

#include <nlohmann/json.hpp>

namespace
{
void sendKick(NETQUEUE queue, uint32_t player, const std::string &reason, uint32_t type)
{
	MessageWriter w = NETbeginEncodePlain(queue, NET_KICK);
	NETuint32_t(w, player);
	NETstring(w, reason, 1024);
	NETuint32_t(w, type);
	NETend(w);
}

} // namespace

bool hostOnly()
{
	if (NetPlay.isHost)
		return true;
	debug(LOG_INFO, "Host only routine detected for client!");
	ASSERT(false, "false");
	return false;
}

void kickPlayer(unsigned player, const char *reason, LOBBY_ERROR_TYPES type, bool ban)
{
	if (!hostOnly() || player >= MAX_CONNECTED_PLAYERS)
		return;
	debug(LOG_INFO, "Kicking player %u (%s). Reason: %s", player, getPlayerName(player, false), reason);
	sendKick(NETbroadcastQueue(), player, reason ? reason : "", type);
	NETflush();
	// The message should reach the kicked player before the connection closes.
	vxDelay(300);
	if (ban && NetPlay.players[player].allocated)
		addIPToBanList(NetPlay.players[player].IPtextAddress.c_str(), NetPlay.players[player].name);
	NETplayerKicked(player, false);
}

bool kickRedirectPlayer(unsigned player, const KickRedirectInfo &redirectInfo)
{
	if (!hostOnly())
		return false;
	if (player >= NetPlay.players.size())
	{
		ASSERT(false, "Invalid player_id: %u", player);
		return false;
	}
	if (!ingame.localJoiningInProgress)
	{
		ASSERT(false, "Only if the game hasn't started yet");
		return false;
	}
	std::string text;
	try
	{
		text = nlohmann::json(redirectInfo).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "Failed to encode redirect string with error: %s", e.what());
		return false;
	}
	if (text.size() > 1024)
	{
		debug(LOG_ERROR, "Encoded redirect string length (%zu) exceeds maximum supported - redirect failed",
		      text.size());
		return false;
	}
	sendKick(NETnetQueue(player), player, text, ERROR_REDIRECT);
	sendKick(NETbroadcastQueueExcluding(player), player, std::string(), ERROR_REDIRECT);
	NETflush();
	NETplayerKicked(player, false);
	return true;
}

void displayKickReasonNotification(const std::string &reason)
{
	debug(LOG_INFO, "Kicked from game: %s", reason.c_str());
	VX_NOT_BUILT_YET("notification queue (kick reason pop-up)");
}
