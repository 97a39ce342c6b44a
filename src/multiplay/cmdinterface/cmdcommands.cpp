// The commands of the host command interface: each line is matched by prefix and parsed on the input thread; a
// line that parses posts one main-thread task with copies of its parameters, where every check against the game
// state is made. Replies are single "VXCMD" lines.
#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sdl/vxwindow.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/identity.h"
#include "src/multiplay/kick.h"
#include "src/multiplay/kickredirect.h"
#include "src/multiplay/lobby.h"
#include "src/multiplay/lobbyadmins.h"
#include "src/multiplay/lobbyrequests.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/roommessages.h"
#include "src/objects/baseobject.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <functional>

namespace
{
// Hands the task to the main thread and returns at once. The task runs after the caller has
// returned, so it must capture by value: a reference to one of the parser's local buffers would
// dangle by then.
void post(std::function<void()> task)
{
	vxPostToMainThread(new VX_MAINTHREADEXECFUNC(std::move(task)));
}

// Error replies found while parsing also go through the main thread, so they come out in the order
// their lines were read, among the output of the tasks posted before and after them.
void reply(const char *text)
{
	// The copy gives the lambda its own string, so the reply does not depend on how long the
	// caller's pointer stays valid.
	const std::string copy = text;
	post([copy] { cmdInterfaceOutputStr(copy); });
}

// A command ends at its line feed, so a message cannot hold a real one; the controller writes a
// backslash followed by "n" instead. The four characters a, backslash, n, b become a, line feed,
// b. There is no escape for the backslash itself: two backslashes and an "n" give one backslash
// and a line feed.
std::string unescapeLineFeeds(const std::string &text)
{
	std::string out;
	for (size_t i = 0; i < text.size(); ++i)
	{
		// The bounds test comes before the look at the next character, so a lone backslash at the
		// end of the text is copied unchanged.
		if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n')
		{
			out += '\n';
			// Skips the "n" as well, since the loop's own increment only passes the backslash.
			++i;
		}
		else
		{
			out += text[i];
		}
	}
	return out;
}

// The text may be the Base64 public key or the public hash; both are compared exactly, case
// included. A player without a key can only be named as "0", and that text names all such players
// at once.
bool identityMatches(const EcKey &key, const std::string &text)
{
	if (key.empty())
		return text == "0";
	return text == base64Encode(key.toBytes(EcKey::Public)) || text == key.publicHashString();
}

// Runs the action for every connected human whose identity the text names; true when any matched.
bool forEachActivePlayerWithIdentity(const std::string &identity, const std::function<void(uint32_t)> &action)
{
	// The scan does not stop at the first hit, so the action runs once for each slot that matches,
	// and callers must expect more than one call.
	bool matched = false;
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		if (!isHumanPlayer(slot))
			continue;
		bool hit = identityMatches(multiStatsOf(slot).identity, identity);
		// In a blind mode the slot's stats identity may not be the one the controller knows, so
		// the identity verified at join is tried as well. It is only a second attempt, so a slot
		// matching both still gets a single action.
		if (!hit && game.blindMode != BLIND_MODE_NONE)
			hit = identityMatches(getVerifiedJoinIdentity(slot), identity);
		if (hit)
		{
			matched = true;
			action(slot);
		}
	}
	return matched;
}

// The time is an optional that stays empty until everyone is in the game; the commands below use
// it to tell a running game from one still gathering players.
bool everyPlayerInGame()
{
	return ingame.timeEveryoneIsInGame.has_value();
}

// Kicks whoever matches, passing the ban flag on to kickPlayer. The host's slot is refused inside
// the action but still counts as a match, so the controller gets the host error without the
// not-found line after it.
void kickActivePlayerWithIdentity(const std::string &identity, const std::string &reason, bool ban)
{
	const bool matched = forEachActivePlayerWithIdentity(
	    identity,
	    [&](uint32_t slot)
	    {
		    if (slot == NetPlay.hostPlayer)
		    {
			    cmdInterfaceOutputf("VXCMD error: Can't kick host!\n");
			    return;
		    }
		    // The name is taken before the kick because the announcement comes after it, when the
		    // slot may no longer hold this player.
		    const std::string name = roomPlayerName(slot, true);
		    kickPlayer(slot, reason.c_str(), ERROR_KICKED, ban);
		    sendRoomSystemMessage(roomLineWithName("Player %s was kicked by the administrator.", name).c_str());
	    });
	// A miss is reported only for a plain kick. With ban set the caller has already stored a
	// connect permission for the identity, so finding nobody connected is a normal result.
	if (!matched && !ban)
		cmdInterfaceOutputf("VXCMD info: kick identity %s: failed to find currently-connected player with matching "
		                    "public key or hash\n",
		                    identity.c_str());
}

// The redirect text is parsed before any slot is looked at. If it is invalid, the && skips the
// search and no player is touched.
void redirectActivePlayerWithIdentity(const std::string &identity, const std::string &redirectText)
{
	const auto redirect = parseCmdInterfaceRedirectStringToRedirectInfo(redirectText);
	const bool matched =
	    redirect && forEachActivePlayerWithIdentity(identity,
	                                                [&](uint32_t slot)
	                                                {
		                                                if (slot == NetPlay.hostPlayer)
			                                                cmdInterfaceOutputf("VXCMD error: Can't redirect host!\n");
		                                                else
			                                                kickRedirectPlayer(slot, *redirect);
	                                                });
	if (!matched)
		cmdInterfaceOutputf("VXCMD info: redirect identity %s: failed to find currently-connected player with "
		                    "matching public key or hash\n",
		                    identity.c_str());
}

// The host's own slot is refused but still counts as matched; true when any slot matched.
bool changeHostChatPermissionsForActivePlayerWithIdentity(const std::string &identity, bool allow)
{
	return forEachActivePlayerWithIdentity(
	    identity,
	    [&](uint32_t slot)
	    {
		    if (slot == NetPlay.hostPlayer)
		    {
			    cmdInterfaceOutputf("VXCMD error: Can't mute / unmute host!\n");
			    return;
		    }
		    // Only the local table changes here. Sending it to the clients is left to
		    // setChatPermission, which calls sendHostConfig once after all matching slots are
		    // done.
		    ingame.hostChatPermissions[slot] = allow;
		    const char *format = allow ? _("Host: Free chat enabled for: %s") : _("Host: Free chat muted for: %s");
		    postRoomSystemMessageLocally(roomLineWithName(format, roomPlayerName(slot, false)).c_str());
		    cmdInterfaceOutputHostChatPermissions(slot, allow);
	    });
}

void chatActivePlayerWithIdentity(const std::string &identity, const std::string &message)
{
	const bool matched = forEachActivePlayerWithIdentity(
	    identity, [&](uint32_t slot) { sendRoomSystemMessageToSingleReceiver(message.c_str(), slot, false); });
	if (!matched)
		cmdInterfaceOutputf("VXCMD info: chat direct %s: failed to find currently-connected player with matching "
		                    "public key or hash\n",
		                    identity.c_str());
}

// Applies a chat level to a target: the words "all", "newjoin" and "host" are special, and any
// other text is taken as a player identity.
void setChatPermission(const std::string &level, const std::string &target)
{
	// The permission is a plain yes or no, so "quickchat" and "mute" have the same effect here:
	// both withdraw free chat.
	const bool allow = level == "allow";
	const char *yn = allow ? "Y" : "N";
	if (target == "all" || target == "newjoin")
	{
		// Both words change the default for later joiners; only "all" goes on to overwrite the
		// slots that exist now, and only while hosting. The event line is written in either case,
		// because the default has changed even when no room is open.
		NETsetHostingChatDefault(allow);
		if (target == "all" && NetPlay.isHost && NetPlay.bComms)
		{
			ingame.hostChatPermissions.fill(allow);
			sendHostConfig();
		}
		cmdInterfaceOutputf("VXEVENT: hostChatPermissions=%s: %s\n", yn, target.c_str());
		return;
	}
	// The host has its own word because the identity path refuses the host's slot. The bounds test
	// protects the index into the permission table.
	if (target == "host")
	{
		if (NetPlay.isHost && NetPlay.bComms && NetPlay.hostPlayer < MAX_CONNECTED_PLAYERS)
		{
			ingame.hostChatPermissions[NetPlay.hostPlayer] = allow;
			sendHostConfig();
			cmdInterfaceOutputf("VXEVENT: hostChatPermissions=%s: host\n", yn);
			return;
		}
		cmdInterfaceOutputf("VXCMD info: set chat %s %s: failed to find currently-connected player with matching "
		                    "public key or hash\n",
		                    level.c_str(), target.c_str());
		return;
	}
	if (changeHostChatPermissionsForActivePlayerWithIdentity(target, allow))
		sendHostConfig();
	else
		cmdInterfaceOutputf("VXCMD info: set chat %s %s: failed to find currently-connected player with matching "
		                    "public key or hash\n",
		                    level.c_str(), target.c_str());
}

// Turns a parsed "join" command into an approval result. The conversions argument is the sscanf
// count: 2 means action and id only, 3 adds the number, 4 adds the message. It is what separates
// an omitted number from a typed 0.
void joinDecision(const std::string &action, const std::string &id, int conversions, unsigned number,
                  const std::string &messageText)
{
	uint8_t decision;
	// Stays -1 when no slot was named. "join approve abc 3" gives three conversions and slot 3,
	// while "join approve abc" leaves -1.
	int32_t slot = -1;
	uint32_t reason = 0;
	if (action == "approve")
	{
		decision = 0;
		if (conversions >= 3)
			slot = static_cast<int32_t>(number & 0xFF);
	}
	else if (action == "approvespec")
	{
		decision = 1;
	}
	else if (action == "reject")
	{
		decision = 2;
		// The number is a rejection reason here, not a slot. A missing one, or one of 255 and
		// above, becomes 0.
		reason = conversions >= 3 && number < 255 ? number : 0;
	}
	else
	{
		cmdInterfaceOutputf("VXCMD error: Invalid action or rejectionReason passed to join approve/reject command\n");
		return;
	}
	std::string message = messageText;
	// Only a rejection can get here with this reason, since both approvals leave it at 0. The
	// message then holds a redirect in the controller's colon form and is replaced by its JSON
	// form.
	if (reason == ERROR_REDIRECT)
	{
		const auto redirect = parseCmdInterfaceRedirectStringToRedirectInfo(message);
		if (!redirect)
		{
			cmdInterfaceOutputf("VXCMD error: Failed to parse redirect string\n");
		}
		else
		{
			std::string encoded;
			try
			{
				// The replace handler swaps invalid UTF-8, for example in the password, for a
				// replacement character; the default handler would throw on it.
				encoded = nlohmann::json(*redirect).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
			}
			catch (const std::exception &e)
			{
				debug(LOG_ERROR, "Failed to encode redirect string with error: %s", e.what());
			}
			if (!encoded.empty() && encoded.size() <= 1024)
				message = encoded;
			else
				cmdInterfaceOutputf("VXCMD error: Encoded redirect string invalid length - redirect failed\n");
		}
	}
	if (!NETsetAsyncJoinApprovalResult(id, decision, slot, reason, message))
		cmdInterfaceOutputf("VXCMD info: Could not find currently-waiting join with specified uniqueJoinID\n");
}

// A line shorter than the prefix is simply unequal: compare clips the range to the line's length,
// so "ex" against "exit" gives false without an exception.
bool startsWith(const std::string &line, const char *prefix)
{
	return line.compare(0, strlen(prefix), prefix) == 0;
}
} // namespace

// Splits at each colon, then checks the parts from left to right and gives up at the first bad
// one. "type:2100:0:a:b" splits into five parts and yields port 2100, no spectator and the
// password "a:b", provided the type is recognized.
std::optional<KickRedirectInfo> parseCmdInterfaceRedirectStringToRedirectInfo(const std::string &text)
{
	std::vector<std::string> parts;
	std::string current;
	for (size_t i = 0; i < text.size(); ++i)
	{
		if (text[i] == ':')
		{
			parts.push_back(current);
			current.clear();
		}
		else
		{
			current += text[i];
		}
	}
	// An empty last piece is dropped, so "type:2100:" has only two parts and is rejected, while
	// "type:2100:0:" has three and means no password.
	if (!current.empty())
		parts.push_back(current);
	// Reads a decimal number after optional white space. The digit test turns away empty text and
	// signs; strtoul alone would accept "-1" and wrap it to a huge value. Characters after the
	// digits are ignored, so "12x" gives 12.
	auto number = [](const std::string &s) -> std::optional<unsigned long>
	{
		size_t i = 0;
		while (i < s.size() && isspace(static_cast<unsigned char>(s[i])))
			++i;
		if (i >= s.size() || !isdigit(static_cast<unsigned char>(s[i])))
			return std::nullopt;
		return strtoul(s.c_str() + i, nullptr, 10);
	};
	if (parts.size() < 3)
	{
		debug(LOG_INFO, "Invalid redirect string");
		ASSERT(false, "redirectComponents.size() >= 3");
		return std::nullopt;
	}
	const auto type = JoinConnectionDescription::connectiontype_from_string(parts[0]);
	if (!type)
	{
		debug(LOG_INFO, "Unrecognized / unsupported connection type: \"%s\"", parts[0].c_str());
		ASSERT(false, "optConnectionType.has_value()");
		return std::nullopt;
	}
	const auto port = number(parts[1]);
	if (!port)
	{
		debug(LOG_INFO, "Invalid port specified: \"%s\"", parts[1].c_str());
		ASSERT(false, "false");
		return std::nullopt;
	}
	// The range test below looks at the reduced 16-bit value, the one actually used. 65616 becomes
	// 80 here and is refused, although the number as typed is above 1024.
	const uint16_t newPort = static_cast<uint16_t>(*port & 0xFFFF);
	if (newPort <= 1024)
	{
		debug(LOG_INFO, "Invalid port (%ul) - cannot redirect to privileged port <= 1024", unsigned(newPort));
		ASSERT(false, "newPort > 1024");
		return std::nullopt;
	}
	const auto spectator = number(parts[2]);
	if (!spectator)
	{
		debug(LOG_INFO, "Invalid spec value specified: \"%s\"", parts[2].c_str());
		ASSERT(false, "false");
		return std::nullopt;
	}
	std::string password;
	// Puts back the colons that the split removed, so a password may contain them.
	for (size_t i = 3; i < parts.size(); ++i)
	{
		if (!password.empty())
			password += ':';
		password += parts[i];
	}
	KickRedirectInfo info;
	info.connections.emplace_back(*type, "=", newPort);
	info.password = password;
	// Any non-zero number means spectator, not just 1.
	info.joinAsSpectator = *spectator != 0;
	return info;
}

// Runs on the input thread, so it only parses; whatever reads or changes game state belongs in the
// posted task, which sees the state as it is when it runs. Lines are tested by prefix, in order,
// and the first match decides. In the formats the last text parameter takes the rest of the line,
// spaces included, while "%1023s" stops at white space.
bool cmdInterfaceDispatchLine(const std::string &line)
{
	// The widths in the formats are one less than these sizes, leaving room for the terminating
	// zero; change both together. Zero filling makes a parameter that sscanf never reached read as
	// an empty string.
	char a[1024] = {}, b[1024] = {};
	char message[2048] = {};
	unsigned number = 0;
	const char *text = line.c_str();

	// A prefix test, so anything that begins with "exit" stops the reader. The notice is posted
	// before returning false, and the tasks already queued are not cancelled.
	if (startsWith(line, "exit"))
	{
		post([] { cmdInterfaceOutputf("VXCMD info: exit command received - stdin reader will now stop procesing "
		                              "commands\n"); });
		return false;
	}
	if (startsWith(line, "admin add-hash "))
	{
		// The test is for exactly 1 because sscanf returns a negative value, not 0, when the text
		// ends before the first conversion, as it does when only spaces follow the command.
		if (sscanf(text, "admin add-hash %1023[^\n]s", a) != 1)
			reply("VXCMD error: Failed to add room admin hash! (Expecting one parameter)\n");
		else
			post([hash = std::string(a)]
			     {
				     cmdInterfaceOutputf("VXCMD info: Room admin hash added: %s\n", hash.c_str());
				     addLobbyAdminIdentityHash(hash);
				     sendRoomSystemMessage(("Room admin assigned to: " + hash).c_str());
			     });
		return true;
	}
	if (startsWith(line, "admin add-public-key "))
	{
		if (sscanf(text, "admin add-public-key %1023[^\n]s", a) != 1)
			reply("VXCMD error: Failed to add room admin public key! (Expecting one parameter)\n");
		else
			post([key = std::string(a)]
			     {
				     cmdInterfaceOutputf("VXCMD info: Room admin public key added: %s\n", key.c_str());
				     addLobbyAdminPublicKey(key);
				     sendRoomSystemMessage(("Room admin assigned to: " + key).c_str());
			     });
		return true;
	}
	if (startsWith(line, "admin remove "))
	{
		if (sscanf(text, "admin remove %1023[^\n]s", a) != 1)
			reply("VXCMD error: Failed to remove room admin! (Expecting one parameter)\n");
		else
			post([entry = std::string(a)]
			     {
				     // The text may be a key or a hash, so the key list is tried first and the
				     // hash list only when that removed nothing. One command therefore never
				     // removes from both.
				     if (removeLobbyAdminPublicKey(entry))
				     {
					     cmdInterfaceOutputf("VXCMD info: Room admin public key removed: %s\n", entry.c_str());
					     sendRoomSystemMessage(("Room admin removed: " + entry).c_str());
				     }
				     else if (removeLobbyAdminIdentityHash(entry))
				     {
					     cmdInterfaceOutputf("VXCMD info: Room admin hash removed: %s\n", entry.c_str());
					     sendRoomSystemMessage(("Room admin removed: " + entry).c_str());
				     }
				     else
				     {
					     cmdInterfaceOutputf("VXCMD info: Failed to remove room admin! (Provided parameter not found "
					                         "as either admin hash or public key)\n");
				     }
			     });
		return true;
	}
	if (startsWith(line, "kick identity "))
	{
		// The reason is optional: one conversion means identity only. The space before the second
		// conversion skips white space, so trailing blanks after the identity still count as no
		// reason and the default text is used.
		const int n = sscanf(text, "kick identity %1023s %1023[^\n]s", a, b);
		if (n != 1 && n != 2)
		{
			reply("VXCMD error: Failed to get player public key or hash!\n");
			return true;
		}
		const std::string reason = n == 2 ? unescapeLineFeeds(b) : "You have been kicked by the administrator.";
		post([identity = std::string(a), reason]
		     {
			     // A host in a slot below MAX_PLAYERS is itself a player and may not kick once
			     // everyone is in the game; a host in a higher slot may do so at any time.
			     if (NetPlay.hostPlayer < MAX_PLAYERS && everyPlayerInGame())
			     {
				     cmdInterfaceOutputf("VXCMD error: Failed to execute in-game kick command - not a spectator host\n");
				     return;
			     }
			     kickActivePlayerWithIdentity(identity, reason, false);
		     });
		return true;
	}
	if (startsWith(line, "redirect identity "))
	{
		if (sscanf(text, "redirect identity %1023s %1023[^\n]s", a, b) != 2)
		{
			reply("VXCMD error: Failed to get player public key or hash, and/or redirect str!\n");
			return true;
		}
		post([identity = std::string(a), redirectText = std::string(b)]
		     {
			     // Stricter than kicking: even a spectator host can redirect only from the lobby.
			     if (!ingame.inLobby || everyPlayerInGame())
			     {
				     cmdInterfaceOutputf("VXCMD error: Failed to execute redirect command - must be in lobby\n");
				     return;
			     }
			     redirectActivePlayerWithIdentity(identity, redirectText);
		     });
		return true;
	}
	if (startsWith(line, "permissions set connect:allow ") || startsWith(line, "permissions set connect:block ") ||
	    startsWith(line, "permissions unset connect "))
	{
		const bool unset = startsWith(line, "permissions unset connect ");
		const bool allow = startsWith(line, "permissions set connect:allow ");
		// Each form needs its own format because sscanf must match the command words literally
		// before it reaches the identity. When neither flag is set, the line can only be the block
		// form.
		const int n = unset   ? sscanf(text, "permissions unset connect %1023[^\n]s", a)
		              : allow ? sscanf(text, "permissions set connect:allow %1023[^\n]s", a)
		                      : sscanf(text, "permissions set connect:block %1023[^\n]s", a);
		if (n != 1)
		{
			reply("VXCMD error: Failed to get player public key or hash!\n");
			return true;
		}
		post([identity = std::string(a), unset, allow]
		     {
			     if (unset)
			     {
				     NETremoveConnectPermission(identity);
				     return;
			     }
			     // The permission is stored whether or not the identity is connected, so a player
			     // can be allowed or blocked in advance.
			     NETsetConnectPermission(identity, allow);
			     // A block also removes the player if present, but only when the host sits outside
			     // the player slots; otherwise this command just stores the permission.
			     if (!allow && NetPlay.hostPlayer >= MAX_PLAYERS)
				     kickActivePlayerWithIdentity(identity, "You have been kicked by the administrator.", true);
		     });
		return true;
	}
	if (startsWith(line, "set chat "))
	{
		if (sscanf(text, "set chat %1023s %1023[^\n]s", a, b) != 2)
		{
			reply("VXCMD error: Failed to get chatlevel or identity!\n");
			return true;
		}
		const std::string level = a;
		// The level is checked here because setChatPermission treats everything except "allow" as
		// a withdrawal, so a misspelled level would silently mute.
		if (level != "allow" && level != "quickchat" && level != "mute")
		{
			reply("VXCMD error: Unsupported set chat chatlevel!\n");
			return true;
		}
		post([level, target = std::string(b)] { setChatPermission(level, target); });
		return true;
	}
	if (startsWith(line, "ban ip "))
	{
		const int n = sscanf(text, "ban ip %1023s %1023[^\n]s", a, b);
		if (n != 1 && n != 2)
		{
			reply("VXCMD error: Failed to get ban ip!\n");
			return true;
		}
		const std::string reason =
		    n == 2 ? unescapeLineFeeds(b) : "You have been banned from joining by the administrator.";
		post([address = std::string(a), reason]
		     {
			     if (NetPlay.hostPlayer < MAX_PLAYERS && everyPlayerInGame())
			     {
				     cmdInterfaceOutputf("VXCMD error: Failed to execute in-game ban command - not a spectator host\n");
				     return;
			     }
			     bool matched = false;
			     // Addresses are compared as text, and several players can share one, so the loop
			     // runs through all slots and kicks each match.
			     for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
			     {
				     if (!isHumanPlayer(slot) || NetPlay.players[slot].IPtextAddress != address)
					     continue;
				     matched = true;
				     // Copied before the kick for the same reason as in the identity kick: the
				     // announcement needs the name afterwards.
				     const std::string name = NetPlay.players[slot].name;
				     kickPlayer(slot, reason.c_str(), ERROR_CHEAT, true);
				     sendRoomSystemMessage(
				         roomLineWithName("Player %s was banned by the administrator.", name).c_str());
			     }
			     // With nobody connected from the address there is no kick to carry the ban, so
			     // the address goes on the ban list directly.
			     if (!matched)
				     addIPToBanList(address.c_str(), "Banned player");
		     });
		return true;
	}
	if (startsWith(line, "unban ip "))
	{
		if (sscanf(text, "unban ip %1023[^\n]s", a) != 1)
		{
			reply("VXCMD error: Failed to get unban ip!\n");
			return true;
		}
		post([address = std::string(a)]
		     {
			     if (!removeIPFromBanList(address.c_str()))
				     cmdInterfaceOutputf("VXCMD error: IP was not on the ban list!\n");
		     });
		return true;
	}
	if (startsWith(line, "chat bcast "))
	{
		if (sscanf(text, "chat bcast %1023[^\n]s", a) != 1)
		{
			reply("VXCMD error: Failed to get bcast message!\n");
			return true;
		}
		// The escapes are resolved before posting, so the task owns the finished text and does not
		// touch the parser's buffer.
		post([message = unescapeLineFeeds(a)]
		     {
			     if (!NetPlay.isHostAlive)
			     {
				     cmdInterfaceOutputf("VXCMD error: Failed to send bcast message because host isn't yet hosting!\n");
				     return;
			     }
			     sendRoomSystemMessage(message.c_str());
		     });
		return true;
	}
	if (startsWith(line, "chat direct "))
	{
		if (sscanf(text, "chat direct %1023s %1023[^\n]s", a, b) != 2)
		{
			reply("VXCMD error: Failed to get chat receiver or message!\n");
			return true;
		}
		post([identity = std::string(a), message = unescapeLineFeeds(b)]
		     {
			     if (!NetPlay.isHostAlive)
			     {
				     cmdInterfaceOutputf("VXCMD error: Failed to send chat direct message because host isn't yet "
				                         "hosting!\n");
				     return;
			     }
			     chatActivePlayerWithIdentity(identity, message);
		     });
		return true;
	}
	if (startsWith(line, "join "))
	{
		const int n = sscanf(text, "join %1023s %1023s %u %2047[^\n]s", a, b, &number, message);
		// Action and id are required, number and message optional. The conversions stop at the
		// first that fails, so a message can only be given after a number: in "join reject abc
		// full" the word is not a number, n is 2 and the text is not used.
		if (n < 2 || n > 4)
		{
			reply("VXCMD error: Failed to parse join command!\n");
			return true;
		}
		post([action = std::string(a), id = std::string(b), n, number, msg = unescapeLineFeeds(message)]
		     { joinDecision(action, id, n, number, msg); });
		return true;
	}
	if (startsWith(line, "status"))
	{
		// Passes false for an immediate status line, so the controller gets its answer when this
		// task runs and not at the end of the frame.
		post([] { cmdInterfaceOutputRoomStatusJSON(false); });
		return true;
	}
	if (startsWith(line, "set host ready "))
	{
		if (sscanf(text, "set host ready %u", &number) != 1)
		{
			reply("VXCMD error: Failed to get host ready value!\n");
			return true;
		}
		// Also catches negative input, since "%u" reads "-1" as a very large unsigned value.
		if (number > 1)
		{
			reply("VXCMD error: Unsupported set host ready value!\n");
			return true;
		}
		post([ready = number == 1]
		     {
			     if (!NetPlay.isHostAlive)
			     {
				     cmdInterfaceOutputf("VXCMD error: Unable to change host ready status because host isn't yet "
				                         "hosting!\n");
				     return;
			     }
			     if (!NetPlay.isHost)
			     {
				     cmdInterfaceOutputf("VXCMD error: Unable to change host ready status when not the host!\n");
				     return;
			     }
			     // Readying the host is a ready request like any player's: when it makes everybody ready the
			     // game starts now, as no later request may come to start it (the clients are already ready).
			     if (setLobbyPlayerReady(selectedPlayer, ready) && ready)
				     startGameIfLobbyReady();
		     });
		return true;
	}
	if (startsWith(line, "shutdown now"))
	{
		// The message is written before vxQuit is called, in the same main-thread task, so the
		// controller is told before the shutdown begins.
		post(
		    []
		    {
			    cmdInterfaceOutputf("VXCMD info: shutdown now command received - shutting down\n");
			    vxQuit(0);
		    });
		return false;
	}
	// A line that matches no command, an empty one included, is passed over without a reply, and
	// reading goes on.
	return true;
}
