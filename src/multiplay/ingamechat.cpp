// Free-text chat routing: the spam limit first, then humans over the network, computer players as script events and
// spectators apart.
#include "src/multiplay/ingamechat.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/utf8decode.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "src/control/viewhooks.h"
#include "src/multiplay/chatspam.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/multiplaydefs.h"
#include "src/multiplay/textmessage.h"
#include "src/objects/baseobject.h"
#include "src/script/scriptevents.h"

#include <chrono>
#include <cstdio>

namespace
{
// The cut covers the whole line, not just the text: "Ann (Global): " takes 14 bytes, which leaves
// 240 for what was typed. At 254 bytes the line stays within the 255 given to NETstring, and a
// null text gives an empty message.
std::string chatLine(uint32_t sender, const std::string &receivers, const char *text)
{
	std::string line = std::string(getPlayerName(sender)) + " (" + receivers + "): " + (text ? text : "");
	UTF8CutToBytes(line, 254);
	return line;
}

// Slots below game.maxPlayers count even when no human sits there, so computer players are
// included. Higher slots, such as spectator seats, count only while allocated: with 4 players,
// slot 3 is in and slot 5 depends on its flag.
bool slotInGame(uint32_t player)
{
	return player < game.maxPlayers || (player < NetPlay.players.size() && NetPlay.players[player].allocated);
}

bool localIsSpectator()
{
	return selectedPlayer < NetPlay.players.size() && NetPlay.players[selectedPlayer].isSpectator;
}
} // namespace

// Only the pointer to the text is kept, so the caller's string must stay alive until send() has
// returned.
InGameChatMessage::InGameChatMessage(uint32_t sender, const char *text) : sender(sender), text(text) {}

void InGameChatMessage::addReceiverByIndex(uint32_t playerIndex)
{
	toPlayers.insert(playerIndex);
}

// Positions and slot indexes differ: if slot 2 stands at position 0, asking for position 0 adds 2.
// A position that no slot holds adds nobody.
void InGameChatMessage::addReceiverByPosition(uint32_t playerPosition)
{
	for (uint32_t i = 0; i < game.maxPlayers && i < NetPlay.players.size(); ++i)
	{
		if (NetPlay.players[i].position == static_cast<int32_t>(playerPosition))
		{
			toPlayers.insert(i);
			return;
		}
	}
}

// The alliance table is indexed only when both slots are below MAX_PLAYERS; a higher slot is
// reached by a global message or by being named.
bool InGameChatMessage::isInAudience(uint32_t player) const
{
	return isGlobal() || toPlayers.count(player) ||
	       (toAllies && sender < MAX_PLAYERS && player < MAX_PLAYERS && alliances[sender][player] == ALLIANCE_FORMED);
}

bool InGameChatMessage::shouldReceive(uint32_t player) const
{
	return slotInGame(player) && isInAudience(player) && chatChannelOpen[player];
}

std::vector<uint32_t> InGameChatMessage::getReceivers() const
{
	std::vector<uint32_t> receivers;
	for (uint32_t i = 0; i < MAX_CONNECTED_PLAYERS; ++i)
	{
		if (shouldReceive(i))
		{
			receivers.push_back(i);
		}
	}
	return receivers;
}

std::string InGameChatMessage::formatReceivers() const
{
	if (toPlayers.empty())
	{
		return toAllies ? _("Allies") : _("Global");
	}
	// With allies as the base, named players are appended to that word: two of them give "Allies,
	// Ann and Bob". Without allies the first name follows "private to " directly.
	std::string result = toAllies ? _("Allies") : _("private to ");
	size_t index = 0;
	for (uint32_t player : toPlayers)
	{
		const char *name = getPlayerName(player);
		// The index advances even for a slot without a name, so that comparing it with the set's
		// size still finds the last entry.
		const bool first = index++ == 0;
		if (!name)
		{
			continue;
		}
		if (first && !toAllies)
		{
			result += name;
		}
		else
		{
			result += index == toPlayers.size() ? _(" and ") : ", ";
			result += name;
		}
	}
	return result;
}

void InGameChatMessage::send()
{
	if (NetPlay.bComms)
	{
		// The spam limit applies only with network communication. A muted sender gets a local
		// notice and nothing is sent or recorded; a message that passes is counted before it is
		// routed.
		if (const auto muteEnd = playerSpamMuteCheck(sender))
		{
			// The mute can run out between the check and this subtraction. Clamping at 0 matters
			// because -3 cast to uint32_t would become 4294967293 milliseconds.
			const auto left =
			    std::chrono::duration_cast<std::chrono::milliseconds>(*muteEnd - std::chrono::steady_clock::now());
			view::consoleMessage(
			    _("You have sent too many messages in the last few seconds. Please wait and try again."), 0, -3, false,
			    static_cast<uint32_t>(std::max<int64_t>(left.count(), 0)));
			return;
		}
		playerSpamMuteRecordMessage(sender);
	}
	// A watching client reaches other spectators only. A watching host may write to all humans,
	// but returns below before computer players and script events.
	if (localIsSpectator() && !NetPlay.isHost)
	{
		sendToSpectators();
		return;
	}
	sendToHumanPlayers();
	if (NetPlay.isHost && localIsSpectator())
	{
		return;
	}
	sendToAiPlayers();
	triggerEventChat(static_cast<int>(sender), static_cast<int>(sender), text);
}

void InGameChatMessage::sendToHumanPlayers()
{
	NetworkTextMessage message(static_cast<int32_t>(sender), chatLine(sender, formatReceivers(), text).c_str());
	message.teamSpecific = toAllies && toPlayers.empty();
	// The sender's own machine shows the line at once, even when the sender is not in the
	// audience.
	if (sender == selectedPlayer || (slotInGame(selectedPlayer) && isInAudience(selectedPlayer)))
	{
		displayTextMessageOnConsole(message);
	}
	if (isGlobal())
	{
		message.enqueue(NETbroadcastQueueExcluding(NET_ALL_PLAYERS));
		return;
	}
	for (uint32_t receiver : getReceivers())
	{
		if (isHumanPlayer(receiver))
		{
			message.enqueue(NETnetQueue(receiver));
		}
	}
}

// Scripts receive the raw text, without the name and receiver prefix. A computer player run on
// this machine gets its event directly; otherwise the text travels to the machine responsible for
// it.
void InGameChatMessage::sendToAiPlayers()
{
	for (uint32_t receiver : getReceivers())
	{
		if (isHumanPlayer(receiver))
		{
			continue;
		}
		if (myResponsibility(receiver))
		{
			triggerEventChat(static_cast<int>(sender), static_cast<int>(receiver), text);
		}
		else
		{
			sendToAiPlayer(receiver);
		}
	}
}

void InGameChatMessage::sendToAiPlayer(uint32_t receiver)
{
	if (!ingame.localOptionsReceived)
	{
		return;
	}
	const uint32_t responsible = whosResponsible(receiver);
	// A responsible slot beyond the player range is accepted only if it is the host, who may be
	// sitting in a spectator seat.
	if (responsible >= MAX_PLAYERS && responsible != NetPlay.hostPlayer)
	{
		debug(LOG_ERROR, "sendToAiPlayer() - responsiblePlayer >= MAX_PLAYERS");
		return;
	}
	if (!isHumanPlayer(responsible))
	{
		debug(LOG_ERROR, "sendToAiPlayer() - responsiblePlayer is not human.");
		return;
	}
	MessageWriter w = NETbeginEncodePlain(NETnetQueue(responsible), NET_AITEXTMSG);
	NETuint32_t(w, sender);
	NETuint32_t(w, receiver);
	NETstring(w, text ? text : "", 255);
	NETend(w);
}

void InGameChatMessage::sendToSpectators()
{
	if (!ingame.localOptionsReceived)
	{
		return;
	}
	const std::string line = chatLine(sender, _("Spectators"), text);
	if (localIsSpectator() &&
	    (sender == selectedPlayer || (slotInGame(selectedPlayer) && isInAudience(selectedPlayer))))
	{
		displayTextMessageOnConsole(NetworkTextMessage(static_cast<int32_t>(sender), line.c_str()));
	}
	for (uint32_t receiver : getReceivers())
	{
		// The local slot is left out because its copy has already been shown above.
		if (isHumanPlayer(receiver) && receiver < NetPlay.players.size() && NetPlay.players[receiver].isSpectator &&
		    receiver != selectedPlayer)
		{
			ASSERT(!myResponsibility(receiver), "Should not be my responsibility...");
			enqueueSpectatorMessage(NETnetQueue(receiver), line);
		}
	}
}

// The reader must take the fields in this order: sender first, then the finished line.
void InGameChatMessage::enqueueSpectatorMessage(NETQUEUE queue, const std::string &line) const
{
	MessageWriter w = NETbeginEncodePlain(queue, NET_SPECTEXTMSG);
	NETuint32_t(w, sender);
	NETstring(w, line, 255);
	NETend(w);
}
