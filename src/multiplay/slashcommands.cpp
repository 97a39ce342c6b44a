// The lobby's slash commands. Typed slot numbers are lobby positions; "s" and a digit names a spectator seat.
#include "src/multiplay/slashcommands.h"

#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/textformat.h"
#include "lib/netplay/netplayer.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/hostlobbyops.h"
#include "src/multiplay/identity.h"
#include "src/multiplay/lobbyadmins.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/roommessages.h"
#include "src/multiplay/textmessage.h"
#include "src/objects/baseobject.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Runs on the host: it reads chat lines that start with a slash and carries them out through
// HostLobbyOperationsInterface. processChatLobbySlashCommands logs the line, strips the prefix,
// answers help, admin and me for any sender, then searches kAdminCommands and checks the sender's
// rights before runAdminCommand sees the text. There the arguments are parsed, lobby positions
// become player indexes, and the outcome is reported. Replies go out as system lines to the room,
// notification lines to the room, or private lines to the sender. Spectator seat K is slot
// kFirstSpectatorSeat + K.
constexpr unsigned kFirstSpectatorSeat = MAX_PLAYERS + 2;


void toRoom(const std::string &text)
{
	sendRoomSystemMessage(text.c_str());
}

// Used for usage and range errors, which the whole room therefore sees, not only the one who typed
// the command.
void notice(const std::string &text)
{
	sendRoomNotifyMessage(text.c_str());
}

// The player at a lobby position; the number itself when no player slot has it.
unsigned playerIndexFromSlot(unsigned slot)
{
	// Positions and indexes can differ: if player 4 sits at position 1, typing 1 gives 4.
	for (unsigned i = 0; i < static_cast<unsigned>(MAX_PLAYERS); ++i)
		if (NetPlay.players[i].position == static_cast<int32_t>(slot))
			return i;
	// This may be MAX_PLAYERS or more, so callers test a range either before or after the call.
	return slot;
}

bool startsWith(const std::string &text, const char *prefix)
{
	// Searching backwards from position 0 can match only at the start, so the rest of the text is
	// not scanned.
	return text.rfind(prefix, 0) == 0;
}

// A player ("name N") or spectator ("name sK") target; nullopt when neither reads.
std::optional<unsigned> readTarget(const std::string &command, const std::string &name)
{
	unsigned number = 0;
	// "%u" needs a digit after the blanks, so "kick 3" reads here while "kick s3" fails and falls
	// to the spectator form below.
	if (sscanf(command.c_str(), (name + " %u").c_str(), &number) == 1)
	{
		const unsigned player = playerIndexFromSlot(number);
		return player < static_cast<unsigned>(MAX_PLAYERS) ? std::optional<unsigned>(player) : std::nullopt;
	}
	number = 0;
	// Seats are limited to 0 to 9: "kick s2" gives kFirstSpectatorSeat + 2, while "kick s12" gives
	// nullopt.
	if (sscanf(command.c_str(), (name + " s%u").c_str(), &number) == 1 && number < 10)
		return kFirstSpectatorSeat + number;
	return std::nullopt;
}

// The number as the user typed it, for the failure lines.
unsigned typedNumber(const std::string &command, const std::string &name)
{
	unsigned number = 0;
	// Not translated to a player index, so the failure line repeats what was typed. The second
	// form is tried only when the first fails, and 0 remains when neither reads.
	if (sscanf(command.c_str(), (name + " %u").c_str(), &number) != 1)
		sscanf(command.c_str(), (name + " s%u").c_str(), &number);
	return number;
}

void replyHelp(unsigned sender)
{
	std::vector<const char *> lines = {"Command list:", "/help - Get this message",
	                                   "/admin - Display currently-connected admin players",
	                                   "/me - Display your information"};
	if (senderHasLobbyCommandAdminPrivs(sender, true))
		lines.insert(lines.end(), {"Admin-only commands: (All slots count from 0)",
		                           "/swap <slot-from> <slot-to> - Swap player/slot positions",
		                           "/makespec <slot> - Move a player to spectators",
		                           "/makeplayer s<slot> - Request to move a spectator to players",
		                           "/kick <slot> - Kick a player; (or s<slot> for spectator - ex. s0)",
		                           "/team <slot> <team> - Change team for player/slot",
		                           "/base <base level> - Change base level (0, 1, 2)",
		                           "/alliance <alliance type> - Change alliance setting (0, 1, 2, 3)",
		                           "/scav <scav level> - Change scav setting (0=off, 1=on, 2=ultimate)"});
	else
		lines.push_back("(Additional commands are available for admins)");
	// Each line is a message of its own to the sender alone, so a request for help does not fill
	// the room's chat.
	for (const char *line : lines)
		sendRoomSystemMessageToSingleReceiver(line, sender, true);
}

void replyAdmins()
{
	std::string list;
	// Bounded by both the player list and the connection limit, and so covers spectator seats as
	// well as players.
	const unsigned slots = std::min<unsigned>(static_cast<unsigned>(NetPlay.players.size()), MAX_CONNECTED_PLAYERS);
	for (unsigned slot = 0; slot < slots; ++slot)
	{
		const CheckedIdentity checked = playerRealIdentityChecked(slot);
		// The host counts without an identity test. Anyone else needs an identity that is on the
		// admin list and also verified; a listed but unverified one is left out.
		const bool admin =
		    slot == NetPlay.hostPlayer ||
		    (!checked.identity.empty() && identityMatchesLobbyAdmin(checked.identity) && checked.verified);
		if (!admin)
			continue;
		// Each entry starts with a blank and each after the first with a comma, giving "admins:
		// [0] A, [3] B". The name is asked for as others see it, because the list goes to the
		// whole room.
		list += (list.empty() ? "" : ",") + std::string(" [") + std::to_string(slot) + "] " + getPlayerName(slot, true);
	}
	toRoom(list.empty() ? std::string("No room admins currently connected")
	                    : "Currently connected room admins:" + list);
}

struct AdminCommand
{
	const char *prefix; // with its blank, or the whole command
	// When set, the text must equal prefix exactly, so "hostexit now" matches no row; otherwise
	// prefix need only begin the text.
	bool whole;
	const char *name;
};

// The admin rows in their order of matching.
const AdminCommand kAdminCommands[] = {
    {"team ", false, "team"},         {"hostexit", true, "hostexit"},
    {"kick ", false, "kick"},         {"ban ", false, "ban"},
    {"swap ", false, "swap"},         {"base ", false, "base"},
    {"alliance ", false, "alliance"}, {"scav ", false, "scav"},
    {"makespec ", false, "makespec"}, {"makeplayer ", false, "makeplayer"},
    {"mute ", false, "mute"},         {"unmute ", false, "unmute"},
};

// Expects the leading slash gone, name taken from a table row and the sender's rights already
// checked. True means that the operation was accepted; each false path from a command has sent a
// line, except a refused makeplayer request.
bool runAdminCommand(const std::string &name, const std::string &command, unsigned sender,
                     HostLobbyOperationsInterface &ops)
{
	if (name == "team")
	{
		unsigned slot = 0, team = 0;
		// The typed slot is tested before translation because playerIndexFromSlot hands an
		// unmatched number straight back.
		if (sscanf(command.c_str(), "team %u %u", &slot, &team) != 2 || slot >= static_cast<unsigned>(MAX_PLAYERS) ||
		    team >= static_cast<unsigned>(MAX_PLAYERS))
		{
			notice("Usage: /team <slot> <team>");
			return false;
		}
		if (!ops.changeTeam(playerIndexFromSlot(slot), static_cast<uint8_t>(team), sender))
		{
			notice(astringf("Unable to change player %u team to %u", slot, team));
			return false;
		}
		toRoom(astringf("Changed player %u team to %u", slot, team));
		return true;
	}
	if (name == "hostexit")
	{
		ops.quitGame(5);
		return true;
	}
	if (name == "kick" || name == "ban" || name == "mute" || name == "unmute")
	{
		const std::optional<unsigned> target = readTarget(command, name);
		if (!target)
		{
			notice("Usage: /" + name + " <slot>");
			return false;
		}
		const bool kicking = name == "kick" || name == "ban";
		// The target is a slot index for players and spectators alike, so this one test protects
		// the host in either kind of seat.
		if (*target == NetPlay.hostPlayer)
		{
			toRoom(kicking ? "Can't kick the host." : "Can't mute the host.");
			return false;
		}
		// The name picks both the operation and its flag: "ban" makes the kick a ban, and "unmute"
		// gives the chat permission back where "mute" takes it away.
		const bool done =
		    kicking ? ops.kickPlayer(*target, _("Administrator has kicked you from the game."), name == "ban", sender)
		            : ops.changeHostChatPermissions(*target, name == "unmute");
		if (!done)
			toRoom(astringf(kicking ? "Failed to kick %s: %u" : "Failed to mute / unmute %s: %u",
			                 *target < MAX_PLAYER_SLOTS ? "player" : "spectator", typedNumber(command, name)));
		return done;
	}
	if (name == "swap")
	{
		unsigned from = 0, to = 0;
		if (sscanf(command.c_str(), "swap %u %u", &from, &to) != 2)
		{
			notice("Usage: /swap <slot-from> <slot-to>");
			return false;
		}
		// Only the first number becomes a player index; the second stays a position, as
		// changePosition moves a player to a position. "swap 1 4" finds whoever sits at 1 and
		// moves that player to 4.
		const unsigned player = playerIndexFromSlot(from);
		// Also catches a first number that no player's position matched, when it lies past the
		// game's player count.
		if (player >= std::min<unsigned>(game.maxPlayers, MAX_PLAYERS))
		{
			notice(astringf("Swap - invalid player 1: %u", player));
			return false;
		}
		if (to >= game.maxPlayers)
		{
			notice(astringf("Swap - invalid player 2: %u", to));
			return false;
		}
		if (!ops.changePosition(player, static_cast<uint8_t>(to), sender))
		{
			notice(astringf("Unable to swap players %hhu and %hhu", static_cast<uint8_t>(from),
			                 static_cast<uint8_t>(to)));
			return false;
		}
		toRoom("Swapping player " + std::to_string(from) + " and " + std::to_string(to));
		return true;
	}
	if (name == "base" || name == "alliance" || name == "scav")
	{
		int value = 0;
		if (sscanf(command.c_str(), (name + " %d").c_str(), &value) != 1)
		{
			notice(name == "base"       ? "Usage: /base <base level>"
			       : name == "alliance" ? "Usage: /alliance <alliance type>"
			                            : "Usage: /scav <0/1/2>");
			return false;
		}
		const unsigned limit = name == "alliance" ? 4 : 3;
		// The cast turns a negative number into a huge one (-1 becomes 4294967295), so a single
		// comparison covers both ends of the range.
		if (static_cast<unsigned>(value) >= limit)
		{
			notice(name == "base"       ? "Base level must be between [0 - 2]"
			       : name == "alliance" ? "Alliance type must be in range [0 - 3]"
			                            : "Scavs must be off, on, or ultimate: (0, 1, or 2)");
			return false;
		}
		if (name == "base")
		{
			if (!ops.changeBase(static_cast<uint8_t>(value)))
			{
				notice(astringf("Unable to change base to: %hhu", static_cast<uint8_t>(value)));
				return false;
			}
			toRoom("Starting base set to " + std::to_string(value));
			return true;
		}
		if (name == "alliance")
		{
			// Typed 2 and 3 name the two team modes the other way round from their settings.
			static const uint8_t settings[] = {NO_ALLIANCES, ALLIANCES, ALLIANCES_UNSHARED, ALLIANCES_TEAMS};
			// The range test above keeps the index within the four entries. Typing 2 selects
			// ALLIANCES_UNSHARED and 3 selects ALLIANCES_TEAMS; the success line repeats the typed
			// number, while the failure line prints the setting's own value.
			const uint8_t setting = settings[value];
			if (!ops.changeAlliances(setting))
			{
				notice(astringf("Unable to set alliances to: %u", unsigned(setting)));
				return false;
			}
			toRoom("Alliance type set to " + std::to_string(value));
			return true;
		}
		if (!ops.changeScavengers(static_cast<uint8_t>(value)))
		{
			notice(astringf("Unable to set scavs to: %d", value));
			return false;
		}
		toRoom("Scavangers set to " + std::to_string(value));
		return true;
	}
	if (name == "makespec")
	{
		unsigned slot = 0;
		if (sscanf(command.c_str(), "makespec %u", &slot) != 1 || slot >= static_cast<unsigned>(MAX_PLAYERS))
		{
			notice("Usage: /makespec <slot>");
			return false;
		}
		const unsigned player = playerIndexFromSlot(slot);
		if (player == NetPlay.hostPlayer)
		{
			toRoom("Can't move the host.");
			return false;
		}
		// An admin who is also a player cannot use the command on their own slot, and is told so
		// privately.
		if (player == sender)
		{
			sendRoomSystemMessageToSingleReceiver("Use the UI to move yourself.", sender, true);
			return false;
		}
		if (!ops.movePlayerToSpectators(player))
		{
			toRoom(astringf("Failed to move player to spectators: %u", slot));
			return false;
		}
		return true;
	}
	// makeplayer
	unsigned spectator = 0;
	// Reached by any name without a branch above, so a new row in kAdminCommands needs its own
	// branch or it would be parsed as this command. The "s" is required: "makeplayer 3" gets the
	// usage line.
	if (sscanf(command.c_str(), "makeplayer s%u", &spectator) != 1 || spectator >= 10)
	{
		notice("Usage: /makeplayer s<spectator slot>");
		return false;
	}
	const unsigned slot = kFirstSpectatorSeat + spectator;
	if (slot == NetPlay.hostPlayer)
	{
		toRoom("Can't move the host.");
		return false;
	}
	return ops.requestMoveSpectatorToPlayers(slot);
}
} // namespace

// True means the line was handled as a command. False covers ordinary chat and unknown commands,
// but also admin commands that were refused or failed, so it does not show that nothing was
// answered.
bool processChatLobbySlashCommands(const NetworkTextMessage &message, HostLobbyOperationsInterface &ops)
{
	// Negative senders are system and notification lines, which must not run commands even if
	// their text starts with a slash.
	if (message.sender < 0 || !startsWith(message.text, "/") || !NetPlay.isHost)
		return false;
	// The assertion names the rule as written; the sender is known not to be negative here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
	ASSERT_OR_RETURN(false, message.sender < MAX_CONNECTED_PLAYERS, "Out of bounds message sender?: %i",
	                 message.sender);
#pragma GCC diagnostic pop
	const unsigned sender = static_cast<unsigned>(message.sender);
	const EcKey identity = playerRealIdentity(sender);
	// A player without an identity is still served; the hash and key are then empty in the log and
	// in the "me" reply.
	const std::string hash = identity.empty() ? std::string() : identity.publicHashString();
	const std::string publicKey = identity.empty() ? std::string() : base64Encode(identity.toBytes(EcKey::Public));
	debug(LOG_INFO, "message [%s] [%s]", hash.c_str(), message.text.c_str());
	// Logged before the command is recognised, so unknown and refused commands appear too.
	cmdInterfaceLogChatMsg(message, "VXCHATCMD", hash, publicKey);
	// The longer prefix is 10 characters with its second slash, so "/hostmsg /kick 3" and "/kick
	// 3" both become "kick 3". "/hostmsg hello" becomes "hostmsg hello", which matches no command.
	const std::string command =
	    startsWith(message.text, "/hostmsg /") ? message.text.substr(10) : message.text.substr(1);

	if (command == "help")
	{
		replyHelp(sender);
		return true;
	}
	if (command == "admin" || command == "admins")
	{
		replyAdmins();
		return true;
	}
	if (command == "me")
	{
		const int position = NetPlay.players[sender].position;
		sendRoomSystemMessageToSingleReceiver(
		    astringf("Your player information:\nidentity: %s\nhash: %s\nsender [%d] position [%d] name [%s]",
		              publicKey.c_str(), hash.c_str(), message.sender, position, getPlayerName(sender, true))
		        .c_str(),
		    sender, true);
		return true;
	}
	for (const AdminCommand &row : kAdminCommands)
	{
		// The blank in a prefix separates the command from longer words, and means that a bare
		// "kick" matches nothing and gets no usage line.
		if (row.whole ? command != row.prefix : !startsWith(command, row.prefix))
			continue;
		// Rights are checked only after a row matches, so someone without them gets this refusal
		// for real admin commands but no reply to unknown text.
		if (!senderHasLobbyCommandAdminPrivs(sender, false))
		{
			sendRoomSystemMessageToSingleReceiver(astringf("Only admin can use the \"%s\" command", row.name).c_str(),
			                                      sender, true);
			return false;
		}
		return runAdminCommand(row.name, command, sender, ops);
	}
	return false;
}
