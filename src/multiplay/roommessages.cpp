// The lobby room's chat lines and their senders; every line travels as NET_TEXTMSG.
#include "src/multiplay/roommessages.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "src/control/viewhooks.h"
#include "src/multiplay/chatspam.h"
#include "src/multiplay/hostlobbyops.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/slashcommands.h"
#include "src/multiplay/textmessage.h"
#include "src/objects/baseobject.h"

#include <chrono>
#include <cstring>

namespace
{
// Builds the lobby's chat records, keeps those shown on this machine and sends lines to the other
// peers. One sender code runs through it all: -2, -1 or a slot number goes into the network
// message, and buildMessage turns that same code into a record. Local display ends in
// postRoomMessageLocally, which both stores and shows the record, so the shared history grows only
// while a chat box is up. The senders pair that local display with a NetworkTextMessage put on a
// network queue.
int64_t nowSeconds()
{
	return static_cast<int64_t>(std::time(nullptr));
}

RoomMessage makeRecord(RoomMessageKind kind, std::string text)
{
	RoomMessage message;
	message.kind = kind;
	message.text = std::move(text);
	message.time = nowSeconds();
	return message;
}
} // namespace

// An index past the player references leaves sender null, so code reading a player line must still
// test it.
RoomMessage RoomMessage::makePlayer(unsigned playerIndex, std::string text)
{
	RoomMessage message = makeRecord(RoomMessageKind::Player, std::move(text));
	if (playerIndex < NetPlay.playerReferences.size())
		message.sender = NetPlay.playerReferences[playerIndex];
	return message;
}

RoomMessage RoomMessage::makeSystem(std::string text)
{
	return makeRecord(RoomMessageKind::System, std::move(text));
}

RoomMessage RoomMessage::makeNotify(std::string text)
{
	return makeRecord(RoomMessageKind::Notify, std::move(text));
}

// The vector is created on the first call and shared by every caller. Appending may move its
// elements, so a reference to one must not be held across a post.
std::vector<RoomMessage> &roomMessageHistory()
{
	static std::vector<RoomMessage> history;
	return history;
}

RoomMessage buildMessage(int sender, const char *text)
{
	const std::string line = text ? text : "";
	if (sender == -2)
		return RoomMessage::makeNotify(line);
	if (sender == -1)
		return RoomMessage::makeSystem(line);
	// The cast makes any other negative code huge (-3 becomes 4294967293), so one comparison
	// rejects both ends. The text is still kept, as a system line.
	if (static_cast<unsigned>(sender) >= MAX_CONNECTED_PLAYERS)
	{
		debug(LOG_ERROR, "Invalid message sender %d.", sender);
		return RoomMessage::makeSystem(line);
	}
	return RoomMessage::makePlayer(static_cast<unsigned>(sender), line);
}

void postRoomMessageLocally(const RoomMessage &message)
{
	// With no chat box the line is dropped for good, not held back for a box opened later.
	if (!view::lobbyChatBoxShown())
		return;
	roomMessageHistory().push_back(message);
	view::showRoomMessage(message);
}

void postRoomSystemMessageLocally(const char *text)
{
	postRoomMessageLocally(RoomMessage::makeSystem(text ? text : ""));
}

void postRoomNotifyMessageLocally(const char *text)
{
	postRoomMessageLocally(RoomMessage::makeNotify(text ? text : ""));
}

std::string roomPlayerName(unsigned player, bool asSeenByOthers)
{
	const char *name = getPlayerName(player, asSeenByOthers);
	// A null or an empty name gives the bracketed form, so slot 3 reads "[p3]".
	return name && *name ? std::string(name) : "[p" + std::to_string(player) + "]";
}

std::string roomLineWithName(const char *format, const std::string &name)
{
	char line[512];
	// The format is used as a printf format with the name as its one argument, so it must hold a
	// single %s. Lines longer than 511 bytes are cut.
	snprintf(line, sizeof(line), format, name.c_str());
	return line;
}

namespace
{
// The blind-mode notice and the local player's codename, as two lines posted by `post`.
void postBlindModeNotice(void (*post)(const char *))
{
	if (game.blindMode == BLIND_MODE_NONE)
		return;
	// Modes 1 and 2 hide names until the start; every other mode that gets here hides them until
	// the end.
	const bool lobbyOnly = game.blindMode == 1 || game.blindMode == 2;
	std::string notice = lobbyOnly ? _("BLIND LOBBY NOTICE:") : _("BLIND GAME NOTICE:");
	notice += std::string("\n- ") +
	          (lobbyOnly ? _("Player names will not be visible to other players (until the game has started)")
	                     : _("Player names will not be visible to other players (until the game is over)"));
	notice += std::string("\n- ") +
	          (NetPlay.hostPlayer < MAX_PLAYERS
	               ? _("IMPORTANT: The host is a player, and can see and configure other players (!)")
	               : _("The host is a spectator, and can see player identities and configure players / teams"));
	post(notice.c_str());
	// Only slots below MAX_PLAYERS play, so a spectator gets the notice without a codename line.
	if (selectedPlayer < MAX_PLAYERS)
	{
		char line[512];
		snprintf(line, sizeof(line), _("You have been assigned the codename: \"%s\""),
		         getPlayerGenericName(static_cast<int>(selectedPlayer)));
		post((std::string("- ") + line).c_str());
	}
}
} // namespace

void showBlindModeNotice()
{
	postBlindModeNotice(postRoomSystemMessageLocally);
}

void printBlindModeNotice()
{
	postBlindModeNotice(postRoomNotifyMessageLocally);
}

namespace
{
void sendRoomLineFromHost(int32_t sender, const char *text)
{
	if (!NetPlay.isHost)
	{
		ASSERT(false, "Host only routine detected for client!");
		return;
	}
	const NetworkTextMessage message(sender, text ? text : "");
	postRoomMessageLocally(buildMessage(sender, text));
	message.enqueue(NETbroadcastQueueExcluding(NET_ALL_PLAYERS));
}
} // namespace

void sendRoomSystemMessage(const char *text)
{
	sendRoomLineFromHost(-1, text);
}

void sendRoomNotifyMessage(const char *text)
{
	sendRoomLineFromHost(-2, text);
}

void sendRoomSystemMessageToSingleReceiver(const char *text, unsigned receiver, bool receiverOnly)
{
	ASSERT_OR_RETURN(, isHumanPlayer(receiver), "Invalid receiver: %u", receiver);
	const NetworkTextMessage message(-1, text ? text : "");
	// With receiverOnly set, a reply meant for somebody else leaves no trace on this machine's
	// chat box.
	if (!receiverOnly || receiver == selectedPlayer)
		postRoomSystemMessageLocally(text);
	message.enqueue(NETnetQueue(receiver));
}

void sendRoomPlayerMessage(const char *text, bool skipLocalDisplay)
{
	const std::string line = text ? text : "";
	if (NetPlay.bComms)
	{
		// This comes before the display, the commands and the recording below, so a refused line
		// is neither shown nor counted towards the limit.
		if (const auto until = playerSpamMuteCheck(selectedPlayer))
		{
			const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			    *until - std::chrono::steady_clock::now());
			// The mute may run out between the check and the clock reading; clamping at 0 keeps a
			// negative rest from becoming a huge unsigned duration.
			view::consoleMessage("You have sent too many messages in the last few seconds. Please wait and try again.",
			                     0, -3, false, static_cast<uint32_t>(std::max<int64_t>(0, left.count())));
			return;
		}
		playerSpamMuteRecordMessage(selectedPlayer);
	}
	const NetworkTextMessage message(static_cast<int32_t>(selectedPlayer), line.c_str());
	// Posted before the command runs, so a host sees the typed command above its replies.
	if (!skipLocalDisplay)
		postRoomMessageLocally(RoomMessage::makePlayer(selectedPlayer, line));
	// The host's own command is run here and goes to nobody else.
	if (NetPlay.isHost && processChatLobbySlashCommands(message, hostLobbyOperations()))
		return;
	// Compares the first 8 characters only. The prefix stays in the text that is sent;
	// processChatLobbySlashCommands strips it when a command follows.
	if (line.compare(0, 8, "/hostmsg") == 0)
		message.enqueue(NETnetQueue(NetPlay.hostPlayer));
	else
		message.enqueue(NETbroadcastQueueExcluding(NET_ALL_PLAYERS));
}
