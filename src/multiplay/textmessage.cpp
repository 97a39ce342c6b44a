// Chat lines between machines and on the console.
#include "src/multiplay/textmessage.h"

#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/framework/utf8decode.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "lib/sound/audio.h"
#include "src/control/viewhooks.h"
#include "src/multiplay/chatspam.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/script/scriptevents.h"

#include <cstring>
#include <ctime>

namespace
{
// A player's line from another machine is shown as one console line: a line break or other control character in it
// would file a second line that can pass for a message of the game itself, so each becomes a blank. Only the host's
// own system lines keep their line breaks.
void blankControlCharacters(std::string &text)
{
	for (char &c : text)
	{
		const auto byte = static_cast<unsigned char>(c);
		if (byte < 0x20 || byte == 0x7F)
			c = ' ';
	}
}
} // namespace

NetworkTextMessage::NetworkTextMessage(int32_t sender, const char *text)
    : sender(sender), text(text ? text : "")
{
	UTF8CutToBytes(this->text, 254);
}

void NetworkTextMessage::enqueue(NETQUEUE queue) const
{
	MessageWriter w = NETbeginEncodePlain(queue, NET_TEXTMSG);
	NETint32_t(w, sender);
	NETbool(w, teamSpecific);
	NETstring(w, text, 255);
	NETend(w);
}

bool NetworkTextMessage::receive(NETQUEUE queue)
{
	MessageReader r = NETbeginDecodePlain(queue, NET_TEXTMSG);
	return decode(r);
}

bool NetworkTextMessage::decode(MessageReader &r)
{
	NETint32_t(r, sender);
	NETbool(r, teamSpecific);
	NETstring(r, text, 255);
	UTF8CutToBytes(text, 254);
	if (sender >= 0)
		blankControlCharacters(text);
	// A sender is a slot, a system line (-1) or a notification (-2); anything else comes from nobody.
	return NETendDecode(r) && sender >= -2 && sender < static_cast<int32_t>(MAX_CONNECTED_PLAYERS);
}

void displayTextMessageOnConsole(const NetworkTextMessage &message)
{
	std::string line = message.text;
	if (message.sender >= 0)
	{
		// Only the console shows the time; nothing synchronised reads it.
		const std::time_t now = std::time(nullptr);
		std::tm local{};
		char stamp[16] = {};
		if (localtime_r(&now, &local) && std::strftime(stamp, sizeof(stamp), "%H:%M", &local) > 0)
		{
			line = std::string("[") + stamp + "] " + line;
		}
	}
	view::consoleMessage(line, 0, message.sender, message.teamSpecific);
}

void broadcastSystemChatText(const char *text)
{
	const NetworkTextMessage message(-1, text);
	displayTextMessageOnConsole(message);
	message.enqueue(NETbroadcastQueueExcluding(NET_ALL_PLAYERS));
}

namespace
{
constexpr int TRACK_CHAT_MESSAGE = 8; // "beep9.ogg"

// A line names its sender; only the sender's own connection or the host, who relays, may speak for a player, and
// only the host for the game itself.
bool senderMatchesQueue(int32_t sender, NETQUEUE queue)
{
	return queue.index == NetPlay.hostPlayer || (sender >= 0 && uint32_t(sender) == queue.index);
}

bool showUnlessMutedOrFlooding(uint32_t sender, const NetworkTextMessage &message)
{
	if (sender < MAX_CONNECTED_PLAYERS && (isPlayerMuted(sender) || playerSpamMuteCheck(sender)))
	{
		return false;
	}
	if (sender < MAX_CONNECTED_PLAYERS)
	{
		playerSpamMuteRecordMessage(sender);
	}
	displayTextMessageOnConsole(message);
	audio_PlayTrack(TRACK_CHAT_MESSAGE);
	return true;
}

// A host watching from a spectator slot tells its controller every free-text chat line of a player or a spectator
// that passes through it, whether the line is for the host too or only passed on.
void reportPassingChat(const NetworkTextMessage &message)
{
	if (NetPlay.isHost && realSelectedPlayer >= NET_FIRST_SPECTATOR_ONLY_SLOT && message.sender >= 0 &&
	    uint32_t(message.sender) < MAX_CONNECTED_PLAYERS)
	{
		const CmdPlayerFields f = cmdInterfacePlayerFields(uint32_t(message.sender));
		cmdInterfaceOutputf("%s: %i %s %s %s %s %s\n", "VXCHAT", message.sender, f.pk.c_str(), f.name.c_str(),
		                    base64Encode(std::vector<uint8_t>(message.text.begin(), message.text.end())).c_str(),
		                    f.verified.c_str(), f.ip.c_str());
	}
}

// The host's controller hears every chat line of the game.
void reportChat(const NetworkTextMessage &message, const char *prefix)
{
	if (!cmdInterfaceIsActive() || message.sender < 0)
	{
		return;
	}
	cmdInterfaceLogChatMsg(message, prefix);
	reportPassingChat(message);
}

// A spectator's chat line: its sender and text.
bool decodeSpectatorText(MessageReader &r, uint32_t &sender, std::string &text)
{
	NETuint32_t(r, sender);
	NETstring(r, text, 255);
	return NETendDecode(r);
}

bool receiveTextMessage(NETQUEUE queue)
{
	NetworkTextMessage message(0, "");
	if (!message.receive(queue) || !senderMatchesQueue(message.sender, queue))
	{
		if (NETnoteRefusedMessage(queue.index))
			debug(LOG_WARNING, "Refused NET_TEXTMSG from %u", unsigned(queue.index));
		return false;
	}
	reportChat(message, "VXCHATGAM");
	return showUnlessMutedOrFlooding(message.sender >= 0 ? uint32_t(message.sender) : MAX_CONNECTED_PLAYERS, message);
}

bool receiveAiTextMessage(NETQUEUE queue)
{
	uint32_t claimedSender = 0, receiver = 0;
	std::string text;
	MessageReader r = NETbeginDecodePlain(queue, NET_AITEXTMSG);
	NETuint32_t(r, claimedSender);
	NETuint32_t(r, receiver);
	NETstring(r, text, 255);
	const uint32_t sender = queue.index; // whatever the message claims
	if (!NETendDecode(r) || sender >= MAX_CONNECTED_PLAYERS || receiver >= MAX_CONNECTED_PLAYERS ||
	    !myResponsibility(receiver))
	{
		debug(LOG_WARNING, "Refused NET_AITEXTMSG from %u", unsigned(queue.index));
		return false;
	}
	if (isPlayerMuted(sender))
	{
		return false;
	}
	triggerEventChat(int(sender), int(receiver), text.c_str());
	return true;
}

bool receiveSpectatorTextMessage(NETQUEUE queue)
{
	uint32_t sender = 0;
	std::string text;
	MessageReader r = NETbeginDecodePlain(queue, NET_SPECTEXTMSG);
	if (!decodeSpectatorText(r, sender, text) || sender != queue.index || sender >= MAX_CONNECTED_PLAYERS)
	{
		debug(LOG_WARNING, "Refused NET_SPECTEXTMSG from %u", unsigned(queue.index));
		return false;
	}
	if (selectedPlayer >= NetPlay.players.size() || !NetPlay.players[selectedPlayer].isSpectator)
	{
		return false;
	}
	blankControlCharacters(text);
	const NetworkTextMessage message(int32_t(sender), text.c_str());
	reportChat(message, "VXCHATSPC");
	return showUnlessMutedOrFlooding(sender, message);
}
} // namespace

bool receiveInGameChatMessage(NETQUEUE queue, uint8_t type)
{
	switch (type)
	{
	case NET_TEXTMSG:
		return receiveTextMessage(queue);
	case NET_AITEXTMSG:
		return receiveAiTextMessage(queue);
	case NET_SPECTEXTMSG:
		return receiveSpectatorTextMessage(queue);
	default:
		return false;
	}
}

void reportRelayedChatMessage(uint32_t sender, const uint8_t *frame, size_t size)
{
	if (!cmdInterfaceIsActive() || size < NET_MESSAGE_HEADER_SIZE || sender >= MAX_CONNECTED_PLAYERS)
	{
		return;
	}
	// Only a line that speaks for the slot that sent it is told; the receiver refuses any other.
	MessageReader r(NETnetQueue(sender), frame + NET_MESSAGE_HEADER_SIZE, size - NET_MESSAGE_HEADER_SIZE);
	if (frame[0] == NET_TEXTMSG)
	{
		NetworkTextMessage message(0, "");
		if (message.decode(r) && message.sender == int32_t(sender))
			reportPassingChat(message);
	}
	else if (frame[0] == NET_SPECTEXTMSG)
	{
		uint32_t claimed = 0;
		std::string text;
		if (decodeSpectatorText(r, claimed, text) && claimed == sender)
		{
			blankControlCharacters(text);
			reportPassingChat(NetworkTextMessage(int32_t(sender), text.c_str()));
		}
	}
}
