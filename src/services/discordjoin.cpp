// Joining through the presence client: the join codes a host publishes (a listed game's lobby and id, or the host's
// public addresses), following a friend's code after the player trusts it, and the join requests of other users,
// shown with their avatar for the host to allow or refuse.
#include "src/control/viewhooks.h"
#include "src/services/discordrpc.h"

#include <discord_rpc.h>

#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/signedjson.h"
#include "lib/framework/vxstring.h"
#include "lib/netplay/netlobby/lobbyrecords.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "lib/netplay/tcp/netsocket.h"
#include "lib/online/publicaddress.h"
#include "lib/online/urlrequest.h"
#include "lib/sdl/vxthreads.h"
#include "src/control/viewhooks.h"
#include "src/multiplay/hosting.h"
#include "src/multiplay/multiplay.h"
#include "src/services/activity.h"
#include "src/control/launchstate.h"
#include "src/data/init.h"
#include "src/data/levels.h"
#include "src/objects/gamesettings.h"
#include "src/mission/challengestate.h"

#include <sodium.h>

#include <chrono>
#include <limits>
#include <unordered_map>


namespace
{
// 4 MiB, or 4194304 bytes; both avatar downloads get this limit through avatarRequest.
constexpr int64_t kAvatarSizeLimit = 4 * 1024 * 1024;

// When the host last refused each user, keyed by user id. A refusal writes the time, an approval
// erases it and clearRecentlyRejectedJoinRequests empties the table. Nothing removes an entry
// because of its age, so readers must compare the time themselves. The table is built at the first
// call, so it does not depend on the order of static initialisation.
std::unordered_map<std::string, std::chrono::system_clock::time_point> &recentlyRejectedJoinRequests()
{
	static std::unordered_map<std::string, std::chrono::system_clock::time_point> table;
	return table;
}

bool inMenus()
{
	return ActivityManager::instance().getCurrentGameMode() == ActivitySink::GameMode::MENUS;
}

// The tag is how later code finds the notification again, to cancel it or to detect a duplicate.
// Without an icon or an action those members keep their defaults.
void notify(const std::string &title, const std::string &text, const std::string &tag, const char *icon = nullptr,
            VX_Notification_ButtonAction action = {})
{
	VX_Notification notification;
	notification.contentTitle = title;
	notification.contentText = text;
	notification.tag = tag;
	if (icon)
		notification.largeIcon = VX_Notification_Image(icon);
	notification.action = std::move(action);
	view::addNotification(notification, VX_Notification_Trigger(0));
}

void showRefusal()
{
	notify(_("Discord: Can't Join Game"),
	       _("You can't join a game while you're in a game. Please save / quit your current game, exit to the main "
	         "menu, and try again."),
	       "");
}

// The message goes untranslated to the log and, below a translated heading, to the player. It does
// not stop the parsing: each caller has to return after it.
void failToJoin(const std::string &message)
{
	debug(LOG_ERROR, "%s", message.c_str());
	notify(_("Failed to Join Game"),
	       std::string(_("Failed to join the game from the specified invite link, with error:")) + "\n" + message,
	       "joinNotify::failedtojoin", "images/notifications/exclamation_triangle.png");
}

// Plain base64 can contain "/", which separates the parts of a join code. The URL-safe alphabet
// has neither "/" nor ":", so joinDirectCode can split on both.
std::string urlSafe(const std::vector<uint8_t> &bytes)
{
	return base64ToUrlSafe(EmbeddedJSONSignature::b64Encode(bytes));
}

// The game mode is tested when the posted function runs, not when it is posted, because the player
// may have entered a game in between. Both texts are captured by value since the function outlives
// this call.
void findAndJoinLobbyGameImpl(const std::string &lobbyAddress, const std::string &gameId)
{
	vxPostToMainThread(new VX_MAINTHREADEXECFUNC(
	    [lobbyAddress, gameId]
	    {
		    if (inMenus())
		    {
			    joinGameFromLobbyId(lobbyAddress.c_str(), gameId.c_str(), false);
			    return;
		    }
		    // Queued notifications are included, so one still waiting can't come up after the
		    // refusal.
		    view::cancelOrDismissNotificationsWithTag("joinNotify::findandconnect",
		                                              NotificationScope::DISPLAYED_AND_QUEUED);
		    showRefusal();
	    }));
}

// Reached from the button of the direct-connection prompt, which can stay open for a long time;
// hence the menu test here although handleDiscordJoin made the same one before parsing the code.
void joinGameImpl(const std::vector<JoinConnectionDescription> &connections)
{
	if (!inMenus())
	{
		view::cancelOrDismissNotificationsWithTag("joinNotify::findandconnect",
		                                          NotificationScope::DISPLAYED_AND_QUEUED);
		debug(LOG_ERROR, "Can't join a game while already in a game / lobby.");
		return;
	}
	NetPlay.bComms = true;
	view::switchToTitleMode(MAINMENU);
	joinGame(connections, false);
	view::cancelOrDismissNotificationsWithTag("joinNotify::findandconnect", NotificationScope::DISPLAYED_AND_QUEUED);
}

// Builds the button that continues a join once the player agrees. The continuation runs long after
// the caller has returned, so it must hold copies of what it needs. Leaving the prompt unanswered
// or dismissing it joins nothing.
VX_Notification_ButtonAction trustAndConnect(std::function<void()> then)
{
	VX_Notification_ButtonAction action;
	action.title = _("Trust & Connect");
	action.onAction = [then](const VX_Notification &)
	{ vxPostToMainThread(new VX_MAINTHREADEXECFUNC([then] { then(); })); };
	return action;
}

// Expects "v2", "l", the encoded lobby address and the game id, exactly four parts, as
// setJoinInformation writes them.
void joinLobbyCode(const std::vector<std::string> &parts)
{
	if (parts.size() != 4)
	{
		char message[128];
		snprintf(message, sizeof(message), "Join code: Invalid number of components: %zu", parts.size());
		failToJoin(message);
		return;
	}
	const std::vector<uint8_t> addressBytes = base64Decode(base64FromUrlSafe(parts[2]));
	const std::string address(addressBytes.begin(), addressBytes.end());
	const std::string &gameId = parts[3];
	// The count of parts does not rule out an empty last one, so the id needs its own test.
	if (gameId.empty())
	{
		failToJoin("Join code: Invalid lobby gameId: " + gameId);
		return;
	}
	// Only the default lobby's own address, or its host name bare or after the HTTPS scheme, is trusted without
	// asking: any other port, path or part of an address another player wrote asks the player first.
	const std::string &defaultHost = netlobby::defaultLobbyServerHost();
	// Whole texts are compared, so a host name with anything appended, or in another letter case,
	// leads to the prompt below instead.
	if (address == NETgetDefaultLobbyServerName() || address == defaultHost || address == "https://" + defaultHost)
	{
		findAndJoinLobbyGameImpl(address, gameId);
		return;
	}
	// The prompt shows the decoded address, and the button captures that same text, so the player
	// joins exactly what was displayed.
	notify(_("Discord: Connect to Untrusted Lobby?"),
	       std::string(_("The invite link you have followed specifies a non-default lobby server:")) + "\n" +
	           " \xE2\x87\xA2 " + address + "\n\n" + _("Do you wish to trust this lobby server, and continue?") + "\n",
	       "joinNotify::untrusted_lobby_server_prompt", "images/notifications/shield_questionmark.png",
	       trustAndConnect([address, gameId] { findAndJoinLobbyGameImpl(address, gameId); }));
}

// Reads "v2/i/stamp/address:port", with further "/address:port" parts if there are more. One
// malformed endpoint refuses the whole code; it is not skipped in favour of the others.
void joinDirectCode(const std::vector<std::string> &parts)
{
	std::vector<JoinConnectionDescription> connections;
	// Endpoints start at index 3; index 2 is the host's time stamp, which joining does not need.
	// With only three parts the loop does not run and the empty list is reported further down.
	for (size_t i = 3; i < parts.size(); ++i)
	{
		const std::vector<VxString> pieces = VxString::fromUtf8(parts[i]).split(VxString::fromUtf8(":"));
		if (pieces.size() != 2)
		{
			char message[128];
			snprintf(message, sizeof(message), "Join code: Invalid format for subcomponent - size: %zu", pieces.size());
			failToJoin(message);
			return;
		}
		const std::vector<uint8_t> raw = EmbeddedJSONSignature::b64Decode(base64FromUrlSafe(pieces[0].toUtf8()));
		// The bytes carry no mark of their address family. They are tried as IPv6 first, and an
		// empty result is the cue to read the same bytes as IPv4.
		std::string host = tcp::ipv6_NetBinary_To_AddressString(raw);
		if (host.empty())
			host = tcp::ipv4_NetBinary_To_AddressString(raw);
		if (host.empty())
		{
			failToJoin("Join code: Invalid connecting IP address");
			return;
		}
		const std::string portText = pieces[1].toUtf8();
		unsigned long long port = 0;
		try
		{
			size_t used = 0;
			// stoull stops quietly at the first character that is no digit, so the number of
			// characters used is compared with the length: "2100x" uses 4 of 5 and is refused. It
			// also accepts "-1" and wraps it to a huge value, hence the test for the sign. An
			// empty text makes stoull itself throw, before front() is reached.
			port = std::stoull(portText, &used, 10);
			if (used != portText.size() || portText.front() == '-')
				throw std::invalid_argument("not a number");
		}
		catch (const std::out_of_range &)
		{
			// Past even the widest number: as much too large as any other port above the range.
			port = std::numeric_limits<unsigned long long>::max();
		}
		catch (const std::exception &e)
		{
			// Both "abc", where stoull throws, and "2100x", where the test above does, end here.
			// The out_of_range handler has to stand first, as this one would catch that type too.
			debug(LOG_WARNING, "Failed to convert string '%s' to unsigned int because of error: %s",
			      portText.c_str(), e.what());
			failToJoin("Join code: Invalid connecting port");
			return;
		}
		// Also catches the maximum set for out-of-range numbers. With a 32-bit unsigned int the
		// bound is 4294967295, so the cast to uint32_t below loses nothing.
		if (port > std::numeric_limits<unsigned int>::max())
		{
			debug(LOG_WARNING,
			      "Failed to convert string '%s' to unsigned int because of error: value is > "
			      "std::numeric_limits<unsigned int>::max()",
			      portText.c_str());
			failToJoin("Join code: Invalid connecting port");
			return;
		}
		// "0" parses without an error, so it needs a test of its own.
		if (port == 0)
		{
			failToJoin("Join code: Invalid connecting port");
			return;
		}
		connections.emplace_back(JoinConnectionDescription::JoinConnectionType::TCP_DIRECT, host,
		                         static_cast<uint32_t>(port));
	}
	// A code such as "v2/i/stamp" gets here, having no endpoint at all.
	if (connections.empty())
	{
		failToJoin("Join code: Missing connection details");
		return;
	}
	// Unlike a lobby code, a direct code has no trusted case: the player is asked every time.
	notify(_("Discord: Direct Connection Invite"),
	       std::string(_("The invite link you have followed specifies a direct connection.")) + "\n" +
	           _("It has not been vetted / verified by a lobby server.") + "\n\n" +
	           _("Do you wish to trust this direct connection invite?") + "\n",
	       "joinNotify::direct_invite_prompt", "images/notifications/user_questionmark.png",
	       trustAndConnect([connections] { joinGameImpl(connections); }));
}

// Splits the code and hands all the parts on, version and kind included, so the indexes in
// joinLobbyCode and joinDirectCode count from the start of the code.
void joinGameFromSecret_v2(const std::string &code)
{
	std::vector<std::string> parts;
	for (const VxString &part : VxString::fromUtf8(code).split(VxString::fromUtf8("/")))
		parts.push_back(part.toUtf8());
	if (parts.size() < 3)
	{
		failToJoin("Join code: Invalid format");
		return;
	}
	if (parts[0] != "v2")
	{
		failToJoin("Join code: Invalid format version");
		return;
	}
	if (parts[1] == "l")
		joinLobbyCode(parts);
	else if (parts[1] == "i")
		joinDirectCode(parts);
}

void joinGameFromSecret(const std::string &code)
{
	// With a start position of 0, rfind can only match at the very beginning, which makes this a
	// "starts with" test.
	if (code.rfind("v2/", 0) == 0)
	{
		joinGameFromSecret_v2(code);
		return;
	}
	// Only the text before the first slash is logged: "v3/l/..." logs "v3", and a code without a
	// slash logs an empty version, so the rest of the code stays out of the log.
	const size_t slash = code.find('/');
	const std::string version = slash == std::string::npos ? std::string() : code.substr(0, slash);
	debug(LOG_ERROR, "Unsupported join code version: \"%s\"", version.c_str());
	notify(_("Discord: Unsupported / Invalid Invite"),
	       std::string(_("The invite link you have followed isn't supported by this version of Vexmoor.")) + "\n" +
	           _("A newer version of Vexmoor may be required, if available.") + "\n",
	       "joinNotify::invite_unsupported_version_message");
}

// The request's notification, once its avatar (or none) is known; on the main thread.
void showJoinRequest(const std::string &userId, const std::string &username, const std::string &discriminator,
                     const std::string &tag, std::optional<std::vector<unsigned char>> png)
{
	// handleDiscordJoinRequest has already looked for the tag, but the avatar download lies in
	// between. Two quick requests from one user can both pass that first test; the one whose
	// avatar arrives second stops here.
	if (view::isNotificationTagPresent(tag, NotificationScope::DISPLAYED_AND_QUEUED))
	{
		debug(LOG_INFO, "Duplicate join request received for user pending approval: %s#%s - ignoring",
		      username.c_str(), discriminator.c_str());
		return;
	}
	const std::string name = username + "#" + discriminator;
	char title[256], text[512];
	// snprintf cuts an overlong name to fit the buffer. A translation has to keep the single %s.
	snprintf(title, sizeof(title), _("Join Request from %s"), name.c_str());
	snprintf(text, sizeof(text), _("Discord user \"%s\" would like to join your game."), name.c_str());
	VX_Notification notification;
	notification.contentTitle = title;
	notification.contentText = std::string(text) + "\n\n" + _("Allow this player to join your game?");
	notification.action.title = _("Allow");
	notification.action.onAction = [userId](const VX_Notification &)
	{
		Discord_Respond(userId.c_str(), DISCORD_REPLY_YES);
		// Forgets an earlier refusal, so that an allowed user who asks again within the minute is
		// not turned away automatically.
		recentlyRejectedJoinRequests().erase(userId);
	};
	// A click on the button also arrives here as a dismissal. Without the test for that reason, an
	// allowed user would be sent a refusal as well and be recorded as rejected. Any other reason
	// counts as a refusal.
	notification.onDismissed = [userId](const VX_Notification &, VX_Notification_Dismissal_Reason reason)
	{
		if (reason == VX_Notification_Dismissal_Reason::ACTION_BUTTON_CLICK)
			return;
		Discord_Respond(userId.c_str(), DISCORD_REPLY_NO);
		recentlyRejectedJoinRequests()[userId] = std::chrono::system_clock::now();
	};
	if (png)
		notification.largeIcon = VX_Notification_Image(std::move(*png));
	notification.tag = tag;
	view::addNotification(notification, VX_Notification_Trigger(0));
}

// Both avatar queries start from this request and add their own handlers. The path must begin with
// "/", as it is appended directly to the server name.
URLDataRequest avatarRequest(const std::string &path)
{
	URLDataRequest request;
	request.url = std::string(presenceContentServer()) + path;
	request.maxDownloadSizeLimit = kAvatarSizeLimit;
	return request;
}

// A user of the kit with its texts copied (a null text reads as empty).
struct JoinRequestUser
{
	explicit JoinRequestUser(const DiscordUser &user)
	    : userId(user.userId ? user.userId : ""), username(user.username ? user.username : ""),
	      discriminator(user.discriminator ? user.discriminator : ""), avatar(user.avatar ? user.avatar : "")
	{
	}
	std::string userId;
	std::string username;
	std::string discriminator;
	std::string avatar;
};

// A missing buffer and one of size zero both give an empty vector, so the handlers have a single
// case to test. The bytes are copied out of the shared buffer.
std::vector<unsigned char> bodyOf(const std::shared_ptr<MemoryStruct> &data)
{
	return data && data->size > 0 ? std::vector<unsigned char>(data->memory, data->memory + data->size)
	                               : std::vector<unsigned char>();
}
} // namespace

const char *presenceContentServer()
{
	return VX_PRESENCE_CONTENT_SERVER;
}

// An unkeyed libsodium hash: equal texts give equal ids, and the length does not grow with the
// text. Clients that hold the same game details thus arrive at the same party without exchanging
// an id.
std::string makePartyId(const std::string &text)
{
	std::vector<uint8_t> digest(crypto_generichash_BYTES);
	crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char *>(text.data()), text.size(),
	                   nullptr, 0);
	return base64Encode(digest);
}

// A listed game gets its code at once, and publishing it is left to the caller. A direct game
// needs the host's public addresses, so its code is set later from a callback, which then has to
// update the presence itself. A player who is not the host of an unlisted game changes nothing.
void DiscordRPCActivitySink::setJoinInformation(const MultiplayerGameInfo &info, long long startTimestamp)
{
	if (!info.lobbyGameId.empty())
	{
		const std::vector<uint8_t> address(info.lobbyAddress.begin(), info.lobbyAddress.end());
		// The whole code must stay below 128 characters. A 60-byte address takes 80 in base64;
		// with "v2/l/" and the slash that makes 86, leaving at most 41 for the game id.
		const std::string code = "v2/l/" + base64ToUrlSafe(base64Encode(address)) + "/" + info.lobbyGameId;
		if (code.size() >= 128)
		{
			debug(LOG_WARNING, "Lobby address + gameId exceeds maximum supported length for join code: (%s) (%s)",
			      info.lobbyAddress.c_str(), info.lobbyGameId.c_str());
			setJoinSecretAndParty("", presence().partyId);
			return;
		}
		setJoinSecretAndParty(code, makePartyId(info.lobbyGameId + ":" + info.lobbyAddress));
		return;
	}
	if (!info.isHost)
		return;
	// The address lookup may finish after the sink is gone, so the callback holds a weak pointer
	// and gives up when it can't lock it. shared_from_this requires the sink to be owned by a
	// shared_ptr. The interfaces are copied because info is only a reference.
	std::weak_ptr<DiscordRPCActivitySink> weakSink = shared_from_this();
	const ActivitySink::ListeningInterfaces interfaces = info.listeningInterfaces;
	GetPublicIPAddress::getPublicIPAddress(
	    [weakSink, interfaces, startTimestamp](const std::string &ipv4, const std::string &ipv6,
	                                           const std::vector<std::string> &)
	    {
		    auto sink = weakSink.lock();
		    if (!sink)
			    return;
		    // The first external address of kind 0 replaces the looked-up IPv4 address, and its
		    // port replaces the listening port. The two are taken together, since that port
		    // belongs to that address.
		    std::string advertised = ipv4;
		    uint32_t advertisedPort = interfaces.ipv4Port;
		    for (const auto &external : interfaces.externalAddresses)
		    {
			    if (external.kind == 0)
			    {
				    advertised = external.address;
				    advertisedPort = static_cast<uint32_t>(external.port);
				    break;
			    }
		    }
		    std::string connections;
		    const std::vector<uint8_t> v4 =
		        advertised.empty() ? std::vector<uint8_t>() : tcp::ipv4_AddressString_To_NetBinary(advertised);
		    if (v4.size() == 4)
			    connections = urlSafe(v4) + ":" + std::to_string(advertisedPort);
		    const std::vector<uint8_t> v6 = ipv6.empty() ? std::vector<uint8_t>() : tcp::ipv6_AddressString_To_NetBinary(ipv6);
		    // The slash is added only after an IPv4 endpoint. A host with IPv6 alone has its
		    // endpoint directly at index 3, where joinDirectCode starts reading.
		    if (v6.size() == 16)
			    connections += (connections.empty() ? "" : "/") + urlSafe(v6) + ":" + std::to_string(interfaces.ipv6Port);
		    if (connections.empty())
			    return;
		    // The lowest byte comes first whatever the machine's byte order: 258 becomes 2, 1 and
		    // six zeros. The cast to unsigned comes before the shift so that a negative value is
		    // shifted as plain bits.
		    std::vector<uint8_t> stampBytes(8);
		    for (size_t i = 0; i < 8; ++i)
			    stampBytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(startTimestamp) >> (8 * i));
		    const std::string stamp = urlSafe(stampBytes);
		    // No length test is needed as in the lobby branch: with padded base64 and five-digit
		    // ports, both endpoints make 5 + 12 + 1 + 14 + 1 + 30 = 63 characters.
		    const std::string code = "v2/i/" + stamp + "/" + connections;
		    // The time stamp is part of the hashed text, so a later game at the same addresses and
		    // ports becomes a different party.
		    const std::string party = makePartyId("direct_connection:" + stamp + ":" + advertised + ":" +
		                                          std::to_string(advertisedPort) + ":" + ipv6 + ":" +
		                                          std::to_string(interfaces.ipv6Port));
		    // The lobby may have been left, or the game started, during the lookup, so the mode is
		    // tested again before the code is published. The captured shared pointer keeps the
		    // sink alive until this has run.
		    vxPostToMainThread(new VX_MAINTHREADEXECFUNC(
		        [sink, code, party]
		        {
			        const auto mode = ActivityManager::instance().getCurrentGameMode();
			        if (mode != ActivitySink::GameMode::HOSTING_IN_LOBBY &&
			            mode != ActivitySink::GameMode::JOINING_IN_LOBBY)
				        return;
			        sink->setJoinSecretAndParty(code, party);
			        sink->updateDiscordPresence();
		        }));
	    },
	    interfaces.ipv4, interfaces.ipv6);
}

// The menu test comes before any parsing, so a player in a game sees the refusal even for a
// malformed code.
void handleDiscordJoin(const char *joinSecret)
{
	if (!joinSecret)
		return;
	debug(LOG_INFO, "Discord: join");
	if (!inMenus())
	{
		showRefusal();
		return;
	}
	joinGameFromSecret(joinSecret);
}

// Afterwards a user refused moments ago can ask again and is shown to the host.
void clearRecentlyRejectedJoinRequests()
{
	recentlyRejectedJoinRequests().clear();
}

// Sorts out requests that need no decision from the host, then fetches an avatar and leaves the
// rest to showJoinRequest. The order matters: a closed lobby refuses everyone, a pending request
// is left alone, and only then does a recent refusal count.
void handleDiscordJoinRequest(const DiscordUser *request)
{
	if (!request || !request->userId || !*request->userId)
		return;
	// The kit's texts live only during this call; the avatar download and the notification outlive it.
	const JoinRequestUser user(*request);
	// This refusal is not recorded in the table, so the user can ask again as soon as a lobby is
	// open.
	if (ActivityManager::instance().getCurrentGameMode() != ActivitySink::GameMode::HOSTING_IN_LOBBY)
	{
		Discord_Respond(user.userId.c_str(), DISCORD_REPLY_NO);
		debug(LOG_INFO, "Auto-rejecting join request from %s#%s - no longer in lobby", user.username.c_str(),
		      user.discriminator.c_str());
		return;
	}
	// The user id makes the tag unique for each user: requests from different users can wait side
	// by side, while a repeated one is recognised.
	const std::string tag = "joinNotify::join_request::" + user.userId;
	// No reply is sent here, because the notification still open will give the answer.
	if (view::isNotificationTagPresent(tag, NotificationScope::DISPLAYED_AND_QUEUED))
	{
		debug(LOG_INFO, "Duplicate join request received for user pending approval: %s#%s - ignoring",
		      user.username.c_str(), user.discriminator.c_str());
		return;
	}
	// A user refused at 12:00:00 is turned away at 12:00:59 and shown again at 12:01:00. The
	// automatic refusal does not renew the time, so the minute runs from the host's own decision.
	const auto rejected = recentlyRejectedJoinRequests().find(user.userId);
	if (rejected != recentlyRejectedJoinRequests().end() &&
	    std::chrono::system_clock::now() - rejected->second < std::chrono::seconds(60))
	{
		Discord_Respond(user.userId.c_str(), DISCORD_REPLY_NO);
		debug(LOG_INFO, "Join spam detected from user that was recently rejected: %s#%s - ignoring",
		      user.username.c_str(), user.discriminator.c_str());
		return;
	}
	// The image sits behind a shared pointer because captures of a lambda that is not mutable are
	// const: an image captured directly would be copied by the move below, while the pointed-to
	// one can really be moved out. The posted function must therefore run only once.
	AvatarCallback show = [user, tag](std::optional<std::vector<unsigned char>> png)
	{
		auto image = std::make_shared<std::optional<std::vector<unsigned char>>>(std::move(png));
		vxPostToMainThread(new VX_MAINTHREADEXECFUNC(
		    [user, tag, image]
		    { showJoinRequest(user.userId, user.username, user.discriminator, tag, std::move(*image)); }));
	};
	// The choice reads request and not the copy for the discriminator, because the copy turns a
	// null text into an empty one. That is possible only while this call lasts.
	if (!user.avatar.empty())
		asyncGetDiscordUserAvatar(request, show);
	else if (request->discriminator)
		asyncGetDiscordDefaultUserAvatar(user.discriminator, show);
	else
		show(std::nullopt);
}

// The user needs to stay valid only during this call, as the handlers work with copies. Each
// outcome either passes the image to the callback or hands the callback on to the default avatar,
// so the join request is not lost when a download fails.
void asyncGetDiscordUserAvatar(const DiscordUser *user, AvatarCallback callback)
{
	const JoinRequestUser who(*user);
	// The ids are encoded so that a "/" or "?" inside them can't alter the path. The size query is
	// appended afterwards, as its own "?" must stay as it is.
	URLDataRequest request = avatarRequest("/avatars/" + urlEncode(who.userId.c_str()) + "/" +
	                                       urlEncode(who.avatar.c_str()) + ".png?size=128");
	const std::string discriminator = who.discriminator;
	request.onSuccess = [callback, discriminator](const std::string &, const HTTPResponseDetails &details,
	                                              const std::shared_ptr<MemoryStruct> &data)
	{
		// A completed transfer may still carry an error status such as 404, so success is decided
		// by the status and a non-empty body together.
		const long status = details.httpStatusCode();
		std::vector<unsigned char> body = bodyOf(data);
		if (status == 200 && !body.empty())
			callback(std::move(body));
		else if (status == 200)
			asyncGetDiscordDefaultUserAvatar(discriminator, callback);
		else
		{
			vxPostToMainThread(new VX_MAINTHREADEXECFUNC(
			    [status]
			    { debug(LOG_WARNING, "Query for Discord user avatar returned HTTP status code: %ld", status); }));
			asyncGetDiscordDefaultUserAvatar(discriminator, callback);
		}
		return URLRequestHandlingBehavior::done();
	};
	request.onFailure = [callback, discriminator](const std::string &, URLRequestFailureType,
	                                              const std::shared_ptr<HTTPResponseDetails> &)
	{ asyncGetDiscordDefaultUserAvatar(discriminator, callback); };
	urlRequestData(request);
}

// The last step of the avatar search: whatever goes wrong here ends with no image instead of
// another attempt. The picture is chosen by the remainder of the number by 5, so "1234" asks for
// "/embed/avatars/4.png".
void asyncGetDiscordDefaultUserAvatar(const std::string &discriminator, AvatarCallback callback)
{
	unsigned long number = 0;
	// The empty text has to be tested separately, since the search finds no wrong character in it.
	// The digits-only rule also keeps out the signs and leading spaces that stoul would accept.
	if (discriminator.empty() || discriminator.find_first_not_of("0123456789") != std::string::npos)
	{
		callback(std::nullopt);
		return;
	}
	try
	{
		// With only digits left, the remaining failure is a number too large for unsigned long.
		number = std::stoul(discriminator);
	}
	catch (const std::exception &)
	{
		callback(std::nullopt);
		return;
	}
	URLDataRequest request =
	    avatarRequest("/embed/avatars/" + urlEncode(std::to_string(number % 5).c_str()) + ".png?size=128");
	request.onSuccess = [callback](const std::string &, const HTTPResponseDetails &details,
	                               const std::shared_ptr<MemoryStruct> &data)
	{
		const long status = details.httpStatusCode();
		std::vector<unsigned char> body = bodyOf(data);
		if (status == 200)
		{
			callback(body.empty() ? std::nullopt : std::optional<std::vector<unsigned char>>(std::move(body)));
			return URLRequestHandlingBehavior::done();
		}
		vxPostToMainThread(new VX_MAINTHREADEXECFUNC(
		    [status]
		    { debug(LOG_WARNING, "Query for default Discord user avatar returned HTTP status code: %ld", status); }));
		// The callback must be called on errors too: it is what brings up the join request, and
		// without it the host would never see the user asking.
		callback(std::nullopt);
		return URLRequestHandlingBehavior::done();
	};
	request.onFailure = [callback](const std::string &, URLRequestFailureType,
	                               const std::shared_ptr<HTTPResponseDetails> &) { callback(std::nullopt); };
	urlRequestData(request);
}
