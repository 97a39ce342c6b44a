// GAME_GIFT: u8 kind, u8 giver, u8 receiver, u32 unit id or power amount.
#include "src/multiplay/gifts.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/syncdebug.h"
#include "objects/droid.h"
#include "objects/droidlife.h"
#include "objects/objmem.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/objectlookup.h"
#include "src/objects/viewnotify.h"
#include "src/stats/research.h"
#include "src/stats/researchresult.h"
#include "src/structure/electronic.h"
#include "stats/power.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// Moves power, units, structures, map knowledge and research between players through one small
// message. The sending side only writes messages to the local player's game queue and changes
// nothing itself. The receiving side decodes a message, checks who sent it and who gets the gift,
// and only then makes the change, working from the state at that moment and not from that at
// sending. Power can also be given directly, without a message.
void sendGiftMessage(uint8_t kind, uint8_t giver, uint8_t receiver, uint32_t value)
{
	// The queue belongs to the local player even when giver names another one; recvGift then
	// decides whether the queue's owner may act for that giver. The fields must be written in the
	// order recvGift reads them.
	MessageWriter w = NETbeginEncodePlain(NETgameQueue(realSelectedPlayer), GAME_GIFT);
	NETuint8_t(w, kind);
	NETuint8_t(w, giver);
	NETuint8_t(w, receiver);
	NETuint32_t(w, value);
	NETend(w);
}

namespace
{

void applyPowerGift(uint8_t giver, uint8_t receiver, uint32_t amount)
{
	// A negative balance counts as nothing to give.
	const int32_t has = std::max(getPower(giver), 0);
	// With 100 power, an amount of 0 gives 33, 40 gives 40 and 250 gives 100. The comparison is
	// unsigned, so a huge amount is cut down to the balance before the cast and cannot turn
	// negative.
	const int32_t given = amount == 0 ? has / 3 : static_cast<int32_t>(std::min<uint32_t>(amount, uint32_t(has)));
	syncLogLine("giftPower", "%u gives %d power to %u", unsigned(giver), given, unsigned(receiver));
	setPower(giver, has - given);
	addPower(receiver, given);
	// The power changes wherever this runs, but the console line appears only where the receiver
	// is the player being played.
	if (receiver == selectedPlayer)
	{
		char text[256];
		snprintf(text, sizeof(text), _("%s Gives You %d Power"), getPlayerName(giver), given);
		notifyConsoleLine(text, 0, -1);
	}
}
// The receiver gets every topic the giver has researched and it has not.
void giftResearch(uint8_t giver, uint8_t receiver)
{
	const auto &given = playerResearchLists[giver];
	const auto &held = playerResearchLists[receiver];
	// The same index means the same topic in both lists, and the loop ends with the shorter one.
	for (size_t index = 0; index < given.size() && index < held.size(); ++index)
	{
		if (IsResearchCompleted(&given[index]) && !IsResearchCompleted(&held[index]))
		{
			syncLogLine("recvGift", "research %zu from %u to %u", index, unsigned(giver), unsigned(receiver));
			researchResult(uint32_t(index), receiver, false, nullptr);
		}
	}
}
} // namespace

void giftPower(uint8_t giver, uint8_t receiver, uint32_t amount, bool send)
{
	ASSERT_OR_RETURN(, giver < MAX_PLAYERS && receiver < MAX_PLAYERS, "Invalid players %u, %u", unsigned(giver),
	                 unsigned(receiver));
	if (send)
	{
		// The amount travels as it was asked for. A third, or the cap at the balance, is worked
		// out when the message is applied, so power spent in between is taken into account.
		sendGiftMessage(POWER_GIFT, giver, receiver, amount);
		return;
	}
	applyPowerGift(giver, receiver, amount);
}

void sendGift(uint8_t type, uint8_t player)
{
	// A seat at or above MAX_PLAYERS has no unit list or power to give from, and the check also
	// keeps the casts to uint8_t below from cutting the number.
	if (selectedPlayer >= static_cast<uint32_t>(MAX_PLAYERS))
	{
		debug(LOG_ERROR, "Must be a player to send a gift (selectedPlayer: %u", selectedPlayer);
		ASSERT(false, "Must be a player to send a gift");
		return;
	}
	switch (type)
	{
	case POWER_GIFT:
		giftPower(static_cast<uint8_t>(selectedPlayer), player, 0, true);
		break;
	case DROID_GIFT:
		// Each selected unit gets its own message. The units stay in the giver's list until those
		// messages are applied, so the list does not change during the walk.
		for (const DROID *psDroid : apsDroidLists[selectedPlayer])
		{
			if (psDroid->selected)
			{
				sendGiftMessage(DROID_GIFT, static_cast<uint8_t>(selectedPlayer), player, psDroid->id);
			}
		}
		break;
	case RADAR_GIFT:
	case RESEARCH_GIFT:
	case AUTOGAME_GIFT:
		// These kinds carry no id or amount; recvGift does not use the value for them.
		sendGiftMessage(type, static_cast<uint8_t>(selectedPlayer), player, 0);
		break;
	// STRUCTURE_GIFT also ends up here: recvGift applies it, but this function does not send it.
	default:
		debug(LOG_ERROR, "Unknown Gift sent");
		break;
	}
}

bool recvGift(NETQUEUE queue)
{
	uint8_t kind = 0, giver = 0, receiver = 0;
	uint32_t value = 0;
	MessageReader r = NETbeginDecodePlain(queue, GAME_GIFT);
	NETuint8_t(r, kind);
	NETuint8_t(r, giver);
	NETuint8_t(r, receiver);
	NETuint32_t(r, value);
	// One check covers all four reads, so none of the values may be used before it.
	if (!NETendDecode(r))
	{
		debug(LOG_WARNING, "GAME_GIFT from %u is cut", unsigned(queue.index));
		return false;
	}
	// The giver is just a number in the message, so it has to be matched against the queue the
	// message came in on before it selects whose belongings are handed over.
	if (!mayActForPlayer(queue.index, giver))
	{
		debug(LOG_WARNING, "Gift (by %u) for wrong player (%u).", unsigned(queue.index), unsigned(giver));
		return false;
	}
	// Only the autogame request goes to the sender's own slot too.
	if (receiver >= MAX_PLAYERS || (receiver == giver && kind != AUTOGAME_GIFT))
	{
		debug(LOG_WARNING, "GAME_GIFT: invalid receiver %u", unsigned(receiver));
		return false;
	}
	switch (kind)
	{
	case POWER_GIFT:
		applyPowerGift(giver, receiver, value);
		return true;
	case DROID_GIFT:
	{
		// The id is looked up under the giver. A unit lost between sending and applying is not
		// found, and the gift is refused without any change.
		DROID *psDroid = IdToDroid(value, giver);
		if (psDroid == nullptr)
		{
			debug(LOG_WARNING, "GAME_GIFT: unit %u of player %u does not exist", value, unsigned(giver));
			return false;
		}
		syncLogLine("recvGift", "droid%u from %u to %u", value, unsigned(giver), unsigned(receiver));
		giftSingleDroid(psDroid, receiver, false, {psDroid->pos.x, psDroid->pos.y});
		return true;
	}
	case STRUCTURE_GIFT:
	{
		STRUCTURE *psStruct = IdToStruct(value, giver);
		if (psStruct == nullptr)
		{
			debug(LOG_WARNING, "GAME_GIFT: structure %u of player %u does not exist", value, unsigned(giver));
			return false;
		}
		syncLogLine("recvGift", "structure%u from %u to %u", value, unsigned(giver), unsigned(receiver));
		giftSingleStructure(psStruct, receiver, false);
		return true;
	}
	case RADAR_GIFT:
		syncLogLine("recvGift", "visibility from %u to %u", unsigned(giver), unsigned(receiver));
		hqReward(giver, receiver);
		return true;
	case RESEARCH_GIFT:
		giftResearch(giver, receiver);
		return true;
	case AUTOGAME_GIFT:
		// This toggles the receiver's slot and does not set a given state, so two requests cancel
		// each other out.
		NetPlay.players[receiver].autoGame = !NetPlay.players[receiver].autoGame;
		debug(LOG_INFO, "Automatic play of player %u is %s", unsigned(receiver),
		      NetPlay.players[receiver].autoGame ? "on" : "off");
		return true;
	default:
		debug(LOG_WARNING, "GAME_GIFT: invalid kind %u", unsigned(kind));
		return false;
	}
}
