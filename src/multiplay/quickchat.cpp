// Quick chat between slots: the recipient set of a targeting, copies sent secured between players of a running game,
// the local echo, and the flood limit on both ends.
#include "src/multiplay/quickchat.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsecured.h"
#include "lib/sound/audio.h"
#include "src/control/viewhooks.h"
#include "src/multiplay/chatspam.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/playerteam.h"
#include "src/objects/baseobject.h"
#include "src/objects/consolekinds.h"
#include "src/objects/gamemode.h"
#include "src/script/scriptevents.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <set>

// Works out who gets a quick chat message, delivers it and shows it. sendQuickChat turns a
// targeting into a recipient set and treats each recipient by who is responsible for it: other
// machines get a copy, the local player sees the line at once, and computer players run here get a
// script event. recvQuickChat checks sender, recipient and flood limit again before it displays an
// incoming copy or triggers the event. sendCopy and recvQuickChat must agree on the field order
// and on when a message is secured. quickChatInitialise sets the default targeting and clears the
// mute records.
VxQuickChatTargeting defaultTeamTargeting;

namespace
{
constexpr int TRACK_MESSAGE_IN_GAME = 8;  // "beep9.ogg"
constexpr int TRACK_MESSAGE_IN_LOBBY = 5; // "beep6.ogg"

bool inGame()
{
	return getMainGameStatus() == 1;
}

// Null for a number beyond the player table, so callers test the result before they use it.
const PLAYER *slot(uint32_t player)
{
	return player < NetPlay.players.size() ? &NetPlay.players[player] : nullptr;
}

bool isSpectatorSlot(uint32_t player)
{
	const PLAYER *p = slot(player);
	return p && p->isSpectator;
}

// A computer player that takes part in the running game.
bool isActiveComputerPlayer(uint32_t player)
{
	const PLAYER *p = slot(player);
	// Without a running game this is false for every slot, so lobby messages are never addressed
	// to computer players.
	return inGame() && player < game.maxPlayers && p && p->ai >= 0 && p->difficulty != AIDifficulty::DISABLED &&
	       !p->isSpectator;
}

bool isPlayerOrHostSlot(uint32_t player)
{
	// The second test admits a host whose slot number is MAX_PLAYERS or higher.
	return player < MAX_PLAYERS || player == NetPlay.hostPlayer;
}

// Copies between players of a running game are encrypted for their one recipient.
bool securedBetween(uint32_t other)
{
	// The sender asks this about the addressee and the receiver about the source. The test is
	// symmetric in the two slots, so both ends pick the same coding as long as they agree on
	// whether the game runs.
	return inGame() && isPlayerOrHostSlot(other) && isPlayerOrHostSlot(realSelectedPlayer);
}

// Whether the message went to a team rather than to everybody or to chosen players alone.
bool teamFlagOf(const VxQuickChatTargeting &targeting)
{
	return !targeting.all && (targeting.humanTeammates || targeting.aiTeammates);
}

// A set, so a player who is both named and matched by team gets one copy. The sender is left out,
// because echoToSender shows its own line.
std::set<uint32_t> recipientsOf(uint32_t fromPlayer, const VxQuickChatTargeting &targeting)
{
	const bool senderIsSpectator = isSpectatorSlot(fromPlayer);
	// Without fixed teams the side is the slot number itself. No other slot can then equal it, and
	// the two teammate options reach nobody.
	const int32_t senderTeam = mapPlayerIndexForBlindGame(int(fromPlayer));
	// A spectator's messages reach only spectators while a game runs.
	const auto hidden = [&](uint32_t p) { return inGame() && senderIsSpectator && !isSpectatorSlot(p); };
	std::set<uint32_t> recipients;
	for (uint32_t p : targeting.specificPlayers)
	{
		if (p == fromPlayer || hidden(p))
		{
			continue;
		}
		if (isHumanPlayer(p) || isActiveComputerPlayer(p))
		{
			recipients.insert(p);
		}
	}
	for (uint32_t i = 0; i < MAX_CONNECTED_PLAYERS; ++i)
	{
		if (i == fromPlayer || hidden(i))
		{
			continue;
		}
		const bool sameTeam = mapPlayerIndexForBlindGame(int(i)) == senderTeam;
		if (isHumanPlayer(i))
		{
			if (targeting.all || (targeting.humanTeammates && sameTeam))
			{
				recipients.insert(i);
			}
		}
		else if (isActiveComputerPlayer(i) && (targeting.all || (targeting.aiTeammates && sameTeam)))
		{
			recipients.insert(i);
		}
	}
	return recipients;
}

// Used by both writer and reader, which keeps the order of the three flags the same on both ends.
// The named players are coded by the callers, since they need a count in front.
template <typename Coder> void codeTargeting(Coder &c, VxQuickChatTargeting &targeting)
{
	NETbool(c, targeting.all);
	NETbool(c, targeting.humanTeammates);
	NETbool(c, targeting.aiTeammates);
}

void sendCopy(VxQuickChatMessage message, uint32_t fromPlayer, uint32_t recipient,
              const VxQuickChatTargeting &targeting, const std::optional<VxQuickChatMessageData> &messageData)
{
	// A computer player's copy goes to the slot responsible for it, while the recipient field
	// still names the computer player, so the receiving machine knows whom to trigger.
	const uint32_t addressee = recipient < MAX_PLAYERS ? whosResponsible(recipient) : recipient;
	const NETQUEUE queue = NETnetQueue(addressee, NET_ALL_PLAYERS);
	std::optional<MessageWriter> writer;
	if (securedBetween(addressee))
	{
		writer = NETbeginEncodeSecured(queue, NET_QUICK_CHAT_MSG);
		// A copy that cannot be secured is dropped instead of sent plain, because the receiver
		// makes the same choice and would try to decode it as secured.
		if (!writer)
		{
			debug(LOG_NET, "Failed to encode secured message for queue.index: %u", addressee);
			return;
		}
	}
	else
	{
		writer = NETbeginEncodePlain(queue, NET_QUICK_CHAT_MSG);
	}
	MessageWriter &w = *writer;
	uint32_t id = static_cast<uint32_t>(message);
	// From here on the order must match the reads in recvQuickChat: sender, recipient, id, flags,
	// count, named players, extra data.
	NETuint32_t(w, fromPlayer);
	NETuint32_t(w, recipient);
	NETuint32_t(w, id);
	// codeTargeting takes a non-const reference so that the reader can fill it; the const argument
	// therefore needs a copy.
	VxQuickChatTargeting copy = targeting;
	codeTargeting(w, copy);
	const uint32_t count = static_cast<uint32_t>(targeting.specificPlayers.size());
	NETuint32_t(w, count);
	for (uint32_t p : targeting.specificPlayers)
	{
		NETuint32_t(w, p);
	}
	// Nothing in the message announces the extra data. The receiver derives its presence from the
	// id, which works because sendQuickChat insists that messageData is present exactly when the
	// message expects it.
	if (quickChatMessageExpectsExtraData(message) && messageData)
	{
		NETuint32_t(w, messageData->dataA);
		NETuint32_t(w, messageData->dataB);
		NETuint32_t(w, messageData->dataC);
	}
	NETend(w);
}

void echoToSender(VxQuickChatMessage message, uint32_t fromPlayer, const VxQuickChatTargeting &targeting,
                  const std::optional<VxQuickChatMessageData> &messageData, bool reachedSomebody)
{
	const bool echoed =
	    isPlayerQuickChatMessage(message) || message == VxQuickChatMessage::INTERNAL_ADMIN_ACTION_NOTICE;
	if (fromPlayer != selectedPlayer || !echoed)
	{
		return;
	}
	// While a game runs, the echo appears only if the message had a recipient; in the lobby it
	// appears either way.
	if (inGame())
	{
		if (reachedSomebody)
		{
			displayQuickChatInGame(message, fromPlayer, targeting, messageData);
		}
		return;
	}
	displayQuickChatInLobby(message, fromPlayer, targeting, messageData);
}

// The qualified words are used only when the sender has both kinds of teammates and addresses one
// of them. Empty when neither flag is set.
std::string teamWord(bool human, bool ai, uint32_t fromPlayer)
{
	if (human && ai)
	{
		return _("Allies");
	}
	if (ai)
	{
		return playerHasHumanAndAITeammates(fromPlayer) ? _("Bot Allies") : _("Allies");
	}
	if (human)
	{
		return playerHasHumanAndAITeammates(fromPlayer) ? _("Human Allies") : _("Allies");
	}
	return {};
}

std::string audienceOf(uint32_t fromPlayer, const VxQuickChatTargeting &targeting)
{
	if (targeting.all)
	{
		return _("Global");
	}
	std::string result = teamWord(targeting.humanTeammates, targeting.aiTeammates, fromPlayer);
	if (targeting.specificPlayers.empty())
	{
		return result;
	}
	// Three named players A, B and C read "private to A, B and C"; with both teammate flags set as
	// well, "Allies & A, B and C".
	result += result.empty() ? _("private to ") : " & ";
	size_t index = 0;
	for (uint32_t p : targeting.specificPlayers)
	{
		if (index > 0)
		{
			result += index + 1 == targeting.specificPlayers.size() ? _(" and ") : ", ";
		}
		const char *name = getPlayerName(p);
		result += name ? name : "";
		++index;
	}
	return result;
}

int consoleSender(VxQuickChatMessage message, uint32_t fromPlayer)
{
	switch (message)
	{
	case VxQuickChatMessage::INTERNAL_ADMIN_ACTION_NOTICE:
		return CONSOLE_SYSTEM;
	case VxQuickChatMessage::INTERNAL_LOCALIZED_LOBBY_NOTICE:
		return CONSOLE_NOTICE;
	default:
		return static_cast<int>(fromPlayer);
	}
}

} // namespace

VxQuickChatTargeting VxQuickChatTargeting::targetAll()
{
	VxQuickChatTargeting targeting;
	targeting.all = true;
	return targeting;
}

void sendQuickChat(VxQuickChatMessage message, uint32_t fromPlayer, const VxQuickChatTargeting &targeting,
                   const std::optional<VxQuickChatMessageData> &messageData)
{
	ASSERT_OR_RETURN(, myResponsibility(fromPlayer), "We are not responsible for player: %u", fromPlayer);
	ASSERT_OR_RETURN(, quickChatMessageExpectsExtraData(message) == messageData.has_value(),
	                 "Message [%d] unexpectedly %s", static_cast<int>(message),
	                 messageData.has_value() ? "has message data" : "lacks message data");
	if (isPlayerQuickChatMessage(message))
	{
		if (const auto muteEnd = playerSpamMuteCheck(fromPlayer))
		{
			// The mute can end between the check and this subtraction. The result is therefore
			// raised to at least 0 below, as a negative count cast to uint32_t would turn into a
			// huge number.
			const auto left =
			    std::chrono::duration_cast<std::chrono::milliseconds>(*muteEnd - std::chrono::steady_clock::now());
			view::consoleMessage(
			    _("You have sent too many messages in the last few seconds. Please wait and try again."),
			    CONSOLE_JUSTIFY_LEFT, CONSOLE_INFO, false, static_cast<uint32_t>(std::max<int64_t>(left.count(), 0)));
			return;
		}
	}
	const std::set<uint32_t> recipients = recipientsOf(fromPlayer, targeting);
	const bool teamFlag = teamFlagOf(targeting);
	for (uint32_t r : recipients)
	{
		if (!myResponsibility(r))
		{
			sendCopy(message, fromPlayer, r, targeting, messageData);
			continue;
		}
		// The sender is never among the recipients, so this is reached when another slot this
		// machine is responsible for, such as a computer player, writes to the local player.
		if (r == selectedPlayer)
		{
			displayQuickChatInGame(message, fromPlayer, targeting, messageData);
			continue;
		}
		const PLAYER *p = slot(r);
		if (!p || p->ai < 0)
		{
			ASSERT(false, "Not an AI??");
			continue;
		}
		ASSERT(NetPlay.isHost, "Not the host?");
		triggerEventQuickChat(static_cast<int>(fromPlayer), static_cast<int>(r), static_cast<int>(message), teamFlag);
	}
	echoToSender(message, fromPlayer, targeting, messageData, !recipients.empty());
	// A message that had no recipient does not count towards the sender's mute.
	if (isPlayerQuickChatMessage(message) && !recipients.empty())
	{
		playerSpamMuteRecordMessage(fromPlayer);
	}
}

bool recvQuickChat(NETQUEUE queue)
{
	const uint32_t source = queue.index;
	std::optional<MessageReader> reader;
	if (securedBetween(source))
	{
		reader = NETbeginDecodeSecured(queue, NET_QUICK_CHAT_MSG);
		if (!reader)
		{
			return false;
		}
	}
	else
	{
		reader = NETbeginDecodePlain(queue, NET_QUICK_CHAT_MSG);
	}
	MessageReader &r = *reader;
	uint32_t sender = 0, recipient = 0, id = 0, count = 0;
	VxQuickChatTargeting targeting;
	NETuint32_t(r, sender);
	NETuint32_t(r, recipient);
	NETuint32_t(r, id);
	codeTargeting(r, targeting);
	NETuint32_t(r, count);
	// Each entry takes at least one byte: a larger count cannot be in the message.
	for (uint32_t i = 0; i < count && r.remaining() > 0; ++i)
	{
		uint32_t p = 0;
		NETuint32_t(r, p);
		// Numbers out of range are still read, which keeps the following fields in step, but they
		// are not stored.
		if (p < MAX_CONNECTED_PLAYERS)
		{
			targeting.specificPlayers.insert(p);
		}
	}
	VxQuickChatMessage message = VxQuickChatMessage::LOBBY_GREETING_WAVE;
	const bool known = to_VxQuickChatMessage(id, message);
	std::optional<VxQuickChatMessageData> messageData;
	// An unknown id does not reveal whether extra data follows, so nothing more is read and the
	// message is refused below.
	if (known && quickChatMessageExpectsExtraData(message))
	{
		VxQuickChatMessageData data;
		NETuint32_t(r, data.dataA);
		NETuint32_t(r, data.dataB);
		NETuint32_t(r, data.dataC);
		messageData = data;
	}
	// A copy cut short is dropped: read with zeros for the fields it lacks, it would show a message (the first of
	// the catalogue, or to slot 0) that its sender never sent.
	if (!NETendDecode(r) || !known || sender >= MAX_CONNECTED_PLAYERS || recipient >= MAX_CONNECTED_PLAYERS)
	{
		return false;
	}
	// The sender field counts only if the slot the message came from is responsible for that
	// sender. The spectator rule of recipientsOf is applied again because the recipient was chosen
	// on the other machine.
	if (whosResponsible(sender) != source || !myResponsibility(recipient) ||
	    (inGame() && isSpectatorSlot(sender) && !isSpectatorSlot(recipient)))
	{
		return false;
	}
	if (isPlayerQuickChatMessage(message) && playerSpamMuteCheck(sender))
	{
		return false;
	}
	// Messages with extra data are accepted from the host alone.
	if (quickChatMessageExpectsExtraData(message) && source != NetPlay.hostPlayer)
	{
		return false;
	}
	// A machine that also runs computer players can get several copies of one message. Recording
	// just the copy for the local player counts that message once.
	if (isPlayerQuickChatMessage(message) && recipient == selectedPlayer)
	{
		playerSpamMuteRecordMessage(sender);
	}
	if (recipient == selectedPlayer || recipient == realSelectedPlayer)
	{
		if (inGame())
		{
			displayQuickChatInGame(message, sender, targeting, messageData);
			audio_PlayTrack(TRACK_MESSAGE_IN_GAME);
		}
		else
		{
			displayQuickChatInLobby(message, sender, targeting, messageData);
			audio_PlayTrack(TRACK_MESSAGE_IN_LOBBY);
		}
		return true;
	}
	// In the lobby a copy for a computer player is accepted but triggers no script event.
	if (!inGame())
	{
		return true;
	}
	const PLAYER *p = slot(recipient);
	ASSERT_OR_RETURN(false, p && p->ai >= 0, "Recipient is not an AI?: %u", recipient);
	triggerEventQuickChat(static_cast<int>(sender), static_cast<int>(recipient), static_cast<int>(message),
	                      teamFlagOf(targeting));
	return true;
}

void displayQuickChatInGame(VxQuickChatMessage message, uint32_t fromPlayer, const VxQuickChatTargeting &targeting,
                            const std::optional<VxQuickChatMessageData> &messageData)
{
	// The local clock only labels the line; nothing synchronised reads it.
	char time[16] = {};
	const std::time_t now = std::time(nullptr);
	std::tm local{};
	localtime_r(&now, &local);
	std::strftime(time, sizeof(time), "%H:%M", &local);
	const char *name = getPlayerName(fromPlayer);
	char line[256];
	// With size 255, snprintf keeps at most 254 characters and the terminator, so a long audience
	// or text is cut.
	snprintf(line, 255, "[%s] %s (%s): %s", time, name ? name : "", audienceOf(fromPlayer, targeting).c_str(),
	         to_output_string(message, messageData).c_str());
	view::consoleMessage(line, CONSOLE_JUSTIFY_LEFT, consoleSender(message, fromPlayer), teamFlagOf(targeting));
}

void displayQuickChatInLobby(VxQuickChatMessage message, uint32_t fromPlayer, const VxQuickChatTargeting &targeting,
                             const std::optional<VxQuickChatMessageData> &messageData)
{
	const std::string text = to_output_string(message, messageData);
	if (text.empty())
	{
		return;
	}
	// The lobby line is the bare text, without the time, name and audience shown in game.
	view::consoleMessage(text, CONSOLE_JUSTIFY_LEFT, consoleSender(message, fromPlayer), teamFlagOf(targeting));
}

std::vector<uint32_t> getTeammates(uint32_t player)
{
	std::vector<uint32_t> teammates;
	// Limits the walk to player slots, so spectator slots are never listed and i stays below
	// MAX_PLAYERS as an index into alliances.
	const uint32_t last = std::min<uint32_t>(game.maxPlayers, MAX_PLAYERS);
	for (uint32_t i = 0; i < last; ++i)
	{
		if (i == player)
		{
			continue;
		}
		// Either the same side number or a formed alliance is enough. The range test on player
		// stands before the lookup so that a higher slot number never indexes alliances.
		const bool sameSide =
		    mapPlayerIndexForBlindGame(int(i)) == mapPlayerIndexForBlindGame(int(player)) || (player < MAX_PLAYERS && alliances[player][i] == ALLIANCE_FORMED);
		const PLAYER *p = slot(i);
		const bool human = p && (isHumanPlayer(i) || p->difficulty == AIDifficulty::HUMAN);
		const bool computer = p && p->difficulty != AIDifficulty::DISABLED && p->ai >= 0;
		if (sameSide && (human || computer))
		{
			teammates.push_back(i);
		}
	}
	return teammates;
}

bool playerHasHumanAndAITeammates(uint32_t player)
{
	ASSERT_OR_RETURN(false, player < MAX_CONNECTED_PLAYERS, "Invalid player: %u", player);
	bool human = false, computer = false;
	for (uint32_t i : getTeammates(player))
	{
		const PLAYER *p = slot(i);
		// Needs no null test, since getTeammates lists only slots for which slot() returned a
		// record.
		if (p->allocated || p->difficulty == AIDifficulty::HUMAN)
		{
			human = true;
		}
		else
		{
			computer = true;
		}
	}
	return human && computer;
}

void quickChatInitialise()
{
	defaultTeamTargeting = VxQuickChatTargeting();
	// Exactly one of the two flags is set: human teammates with network play, computer teammates
	// without it.
	defaultTeamTargeting.humanTeammates = NetPlay.bComms;
	defaultTeamTargeting.aiTeammates = !NetPlay.bComms;
	for (uint32_t i = 0; i < MAX_CONNECTED_PLAYERS; ++i)
	{
		playerSpamMuteReset(i);
	}
}
