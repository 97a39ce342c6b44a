// Game messages that scripts, beacons and the debug tools send: the synchronised script request
// (GAME_SYNC_REQUEST), beacons (GAME_BEACON), adding a feature (GAME_DEBUG_ADD_FEATURE) and finishing a research
// topic (GAME_DEBUG_FINISH_RESEARCH).
//
// GAME_SYNC_REQUEST: i32 request id, i32 x, i32 y, u32 object 1 id, u8 its player, u32 object 2 id, u8 its player.
// GAME_BEACON: u8 sender, u8 receiver, i32 x, i32 y, string text (at most 255 bytes).
// GAME_DEBUG_ADD_FEATURE: u32 feature stats reference, i32 x, i32 y, u32 new id.
// GAME_DEBUG_FINISH_RESEARCH: u8 player, u32 topic index.
#include "src/multiplay/scriptmessages.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netqueue.h"
#include "lib/netplay/syncdebug.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "objects/feature.h"
#include "objects/objmem.h"
#include "src/multiplay/debugmappings.h"
#include "src/mission/message.h"
#include "src/mission/viewdata.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/viewnotify.h"
#include "src/script/scriptevents.h"
#include "src/stats/research.h"
#include "src/stats/researchresult.h"

#include <cstdio>
#include <memory>
#include <string>

namespace
{
// Pairs a sender with a receiver for each message. A sender checks little and encodes into the
// local player's game queue; the receiver decodes in the same field order, confirms that the
// reading ended well, tests rights and ranges where the message needs them, and only then touches
// game state, so a refused message changes nothing. Beacons have a shortcut: sendBeaconToPlayer
// and recvBeacon both end in addBeaconBlip, which replaces the older message, attaches its view
// data and tells the scripts. A sync request is the lenient one: lost objects are passed to the
// scripts as null instead of refusing it.
constexpr uint16_t MAX_BEACON_TEXT = 255;

// The object a message names by id and player: null for id 0, or when there is no such live object.
BASE_OBJECT *namedObject(uint32_t id, uint8_t player, bool &missing)
{
	// sendSyncRequest writes id 0 for a null pointer, so this is an argument never given, not a
	// lost object, and missing stays as it was.
	if (id == 0)
	{
		return nullptr;
	}
	// The owner is compared too, so an object that changed hands after the request was sent counts
	// as missing, just like a dead one.
	BASE_OBJECT *psObj = getBaseObjFromId(id);
	if (psObj == nullptr || psObj->died != 0 || psObj->player != player)
	{
		// The flag is set here but never cleared, which lets one variable collect the result of
		// both lookups.
		missing = true;
		return nullptr;
	}
	return psObj;
}

bool insideMap(int32_t x, int32_t y)
{
	// The upper bounds are exclusive: x equal to mapWidth * TILE_UNITS is already one unit past
	// the last tile.
	return x >= 0 && y >= 0 && x < mapWidth * TILE_UNITS && y < mapHeight * TILE_UNITS;
}
} // namespace

void sendSyncRequest(int32_t reqId, int32_t x, int32_t y, const BASE_OBJECT *psObj, const BASE_OBJECT *psObj2)
{
	MessageWriter w = NETbeginEncodePlain(NETgameQueue(realSelectedPlayer), GAME_SYNC_REQUEST);
	NETint32_t(w, reqId);
	NETint32_t(w, x);
	NETint32_t(w, y);
	NETuint32_t(w, psObj ? psObj->id : 0);
	// The owner travels with the id so that namedObject can tell whether the object still belongs
	// to the same player on arrival.
	NETuint8_t(w, psObj ? static_cast<uint8_t>(psObj->player) : 0);
	NETuint32_t(w, psObj2 ? psObj2->id : 0);
	NETuint8_t(w, psObj2 ? static_cast<uint8_t>(psObj2->player) : 0);
	NETend(w);
}

bool recvSyncRequest(NETQUEUE queue)
{
	int32_t reqId = 0, x = 0, y = 0;
	uint32_t id1 = 0, id2 = 0;
	uint8_t player1 = 0, player2 = 0;
	MessageReader r = NETbeginDecodePlain(queue, GAME_SYNC_REQUEST);
	NETint32_t(r, reqId);
	NETint32_t(r, x);
	NETint32_t(r, y);
	NETuint32_t(r, id1);
	NETuint8_t(r, player1);
	NETuint32_t(r, id2);
	NETuint8_t(r, player2);
	if (!NETendDecode(r))
	{
		debug(LOG_WARNING, "GAME_SYNC_REQUEST from %u is cut", unsigned(queue.index));
		return false;
	}
	bool missing = false;
	BASE_OBJECT *psObj = namedObject(id1, player1, missing);
	BASE_OBJECT *psObj2 = namedObject(id2, player2, missing);
	if (missing)
	{
		// The object may have died in the ticks the message took to arrive; the scripts still hear of the
		// request, without it.
		debug(LOG_SYNC, "GAME_SYNC_REQUEST %d from %u names an object that is gone", reqId, unsigned(queue.index));
	}
	// Logs the ids as received, not the objects found, and does so before the scripts can change
	// anything.
	syncLogLine("recvSyncRequest", "from %u request %d at (%d, %d) objects %u %u", unsigned(queue.index), reqId, x,
	            y, id1, id2);
	// The requester is taken from the queue the message came in on, since the message has no field
	// for it.
	triggerEventSyncRequest(static_cast<int>(queue.index), reqId, x, y, psObj, psObj2);
	return true;
}

// The result means different things on the two paths: locally, whether the beacon was added;
// otherwise, whether the message was encoded, which says nothing about its arrival.
bool sendBeaconToPlayer(int32_t x, int32_t y, uint32_t toPlayer, uint32_t sender, const char *text)
{
	ASSERT_OR_RETURN(false, toPlayer < MAX_PLAYERS && sender < MAX_PLAYERS, "Invalid players %u, %u", toPlayer,
	                 sender);
	const std::string message = text ? text : "";
	if (myResponsibility(toPlayer))
	{
		return addBeaconBlip(x, y, toPlayer, sender, message.c_str());
	}
	MessageWriter w = NETbeginEncodePlain(NETgameQueue(realSelectedPlayer), GAME_BEACON);
	NETuint8_t(w, static_cast<uint8_t>(sender));
	NETuint8_t(w, static_cast<uint8_t>(toPlayer));
	NETint32_t(w, x);
	NETint32_t(w, y);
	NETstring(w, message, MAX_BEACON_TEXT);
	return NETend(w);
}

bool recvBeacon(NETQUEUE queue)
{
	uint8_t sender = 0, receiver = 0;
	int32_t x = 0, y = 0;
	std::string text;
	MessageReader r = NETbeginDecodePlain(queue, GAME_BEACON);
	NETuint8_t(r, sender);
	NETuint8_t(r, receiver);
	NETint32_t(r, x);
	NETint32_t(r, y);
	NETstring(r, text, MAX_BEACON_TEXT);
	if (!NETendDecode(r))
	{
		debug(LOG_WARNING, "GAME_BEACON from %u is cut", unsigned(queue.index));
		return false;
	}
	// The sender field is only a claim, so it is tested against the queue's player before the
	// beacon is placed in that name.
	if (!mayActForPlayer(queue.index, sender))
	{
		debug(LOG_WARNING, "Beacon (by %u) for wrong player (%u).", unsigned(queue.index), unsigned(sender));
		return false;
	}
	// Tested here so that a bad message ends in a warning instead of reaching the assertion on
	// player numbers in addBeaconBlip.
	if (receiver >= MAX_PLAYERS || !insideMap(x, y))
	{
		debug(LOG_WARNING, "GAME_BEACON: invalid receiver %u or position (%d, %d)", unsigned(receiver), x, y);
		return false;
	}
	return addBeaconBlip(x, y, receiver, sender, text.c_str());
}

MESSAGE *findBeaconMsg(uint32_t player, int32_t sender)
{
	ASSERT_OR_RETURN(nullptr, player < MAX_PLAYERS, "Invalid player %u", player);
	for (MESSAGE *msg : apsMessages[player])
	{
		// The null test matters because addBeaconBlip adds the message first and attaches the view
		// data afterwards.
		if (msg->type != MSG_PROXIMITY || msg->dataType != MSG_DATA_BEACON || !msg->pViewData)
		{
			continue;
		}
		// View data of another kind makes the cast give null, and the message is passed over.
		const auto *beacon = dynamic_cast<const VIEW_PROXIMITY *>(msg->pViewData->pData.get());
		if (beacon && beacon->sender == sender)
		{
			return msg;
		}
	}
	return nullptr;
}

VIEW_DATA *CreateBeaconViewData(int32_t sender, uint32_t x, uint32_t y)
{
	auto *psViewData = new VIEW_DATA();
	char name[64] = {};
	snprintf(name, sizeof(name), _("Beacon %d"), sender);
	psViewData->name = name;
	// A sender outside the player range borrows player 0's name, so getPlayerName gets a usable
	// index; proximity->sender keeps the number as given, because findBeaconMsg matches on it.
	const uint32_t namePlayer = sender >= 0 && sender < MAX_PLAYERS ? uint32_t(sender) : 0;
	psViewData->textMsg.emplace_back(getPlayerName(namePlayer));
	psViewData->type = VIEW_BEACON;
	auto proximity = std::make_unique<VIEW_PROXIMITY>();
	proximity->audioID = -1;
	proximity->x = x;
	proximity->y = y;
	proximity->z = uint32_t(map_Height(int32_t(x), int32_t(y)));
	proximity->proxType = 0;
	proximity->sender = sender;
	// Stamped at creation, so replacing a beacon also restarts its age.
	proximity->timeAdded = gameTime;
	psViewData->pData = std::move(proximity);
	return psViewData;
}

bool addBeaconBlip(int32_t x, int32_t y, uint32_t receiver, uint32_t sender, const char *text)
{
	ASSERT_OR_RETURN(false, receiver < MAX_PLAYERS && sender < MAX_PLAYERS, "Invalid players %u, %u", receiver,
	                 sender);
	// Must come before the casts to unsigned below, where -1 would turn into 4294967295.
	if (x < 0 || y < 0)
	{
		debug(LOG_ERROR, "Beacon position (%d, %d) is off the map", x, y);
		return false;
	}
	debug(LOG_MESSAGE, "Received beacon for player: %u, from: %u", receiver, sender);
	// One beacon per sender and receiver: a new one replaces the old.
	if (MESSAGE *old = findBeaconMsg(receiver, int32_t(sender)))
	{
		// Removed before the new one is added: findBeaconMsg returns the first match, so with two
		// from one sender it could not tell them apart.
		removeMessage(old, receiver);
	}
	MESSAGE *psMessage = addBeaconMessage(MSG_PROXIMITY, false, receiver);
	if (psMessage)
	{
		psMessage->pViewData = CreateBeaconViewData(int32_t(sender), uint32_t(x), uint32_t(y));
	}
	// The view and the scripts are told even when no message could be added; only the return value
	// shows that failure.
	notifyMessagesChanged();
	triggerEventBeacon(static_cast<int>(sender), static_cast<int>(receiver), text, x, y);
	return psMessage != nullptr;
}

// statsRef is STAT_FEATURE plus the position in asFeatureStats, not the bare position.
void sendDebugAddFeature(uint32_t statsRef, int32_t x, int32_t y, uint32_t id)
{
	MessageWriter w = NETbeginEncodePlain(NETgameQueue(realSelectedPlayer), GAME_DEBUG_ADD_FEATURE);
	NETuint32_t(w, statsRef);
	NETint32_t(w, x);
	NETint32_t(w, y);
	NETuint32_t(w, id);
	NETend(w);
}

bool recvDebugAddFeature(NETQUEUE queue)
{
	uint32_t statsRef = 0, id = 0;
	int32_t x = 0, y = 0;
	MessageReader r = NETbeginDecodePlain(queue, GAME_DEBUG_ADD_FEATURE);
	NETuint32_t(r, statsRef);
	NETint32_t(r, x);
	NETint32_t(r, y);
	NETuint32_t(r, id);
	if (!NETendDecode(r))
	{
		debug(LOG_WARNING, "GAME_DEBUG_ADD_FEATURE from %u is cut", unsigned(queue.index));
		return false;
	}
	const DebugInputManager &debugManager = debugInputManager();
	// The range test stands first because the last call looks the sender up by this index. Both
	// the game-wide permission and the sender's own setting are required.
	if (queue.index >= MAX_PLAYERS || !debugManager.debugMappingsAllowed() ||
	    !debugManager.getPlayerWantsDebugMappings(queue.index))
	{
		debug(LOG_WARNING, "Add feature (by %u) refused: the sender is not in debug mode.", unsigned(queue.index));
		return false;
	}
	// A reference below STAT_FEATURE wraps round to a huge number here; the next test refuses it
	// before the index is used. STAT_FEATURE + 3 gives index 3.
	const uint32_t index = statsRef - STAT_FEATURE;
	if (statsRef < STAT_FEATURE || index >= asFeatureStats.size() || !insideMap(x, y))
	{
		debug(LOG_WARNING, "GAME_DEBUG_ADD_FEATURE: unknown feature %u or position (%d, %d)", statsRef, x, y);
		return false;
	}
	// Objects are looked up by id, as in namedObject, so a second object must not share one. A
	// repeated message is refused here while the first feature exists.
	if (getBaseObjFromId(id) != nullptr)
	{
		debug(LOG_WARNING, "GAME_DEBUG_ADD_FEATURE: id %u is taken", id);
		return false;
	}
	syncLogLine("recvDebugAddFeature", "feature %u at (%d, %d) id %u", statsRef, x, y, id);
	return buildFeature(&asFeatureStats[index], x, y, false, id) != nullptr;
}

void sendDebugFinishResearch(uint8_t player, uint32_t topicIndex)
{
	MessageWriter w = NETbeginEncodePlain(NETgameQueue(realSelectedPlayer), GAME_DEBUG_FINISH_RESEARCH);
	NETuint8_t(w, player);
	NETuint32_t(w, topicIndex);
	NETend(w);
}

bool recvDebugFinishResearch(NETQUEUE queue)
{
	uint8_t player = 0;
	uint32_t topic = 0;
	MessageReader r = NETbeginDecodePlain(queue, GAME_DEBUG_FINISH_RESEARCH);
	NETuint8_t(r, player);
	NETuint32_t(r, topic);
	if (!NETendDecode(r))
	{
		debug(LOG_WARNING, "GAME_DEBUG_FINISH_RESEARCH from %u is cut", unsigned(queue.index));
		return false;
	}
	// Comes before the research lists are touched, since player is used as an index into them
	// below.
	if (!mayActForPlayer(queue.index, player))
	{
		debug(LOG_WARNING, "Finish research (by %u) for wrong player (%u).", unsigned(queue.index),
		      unsigned(player));
		return false;
	}
	if (topic >= asResearch.size())
	{
		debug(LOG_WARNING, "GAME_DEBUG_FINISH_RESEARCH: invalid topic %u (max %zu)", topic, asResearch.size());
		return false;
	}
	// A finished topic counts as success, and returning here keeps its results from being applied
	// a second time.
	if (IsResearchCompleted(&playerResearchLists[player][topic]))
	{
		return true;
	}
	syncLogLine("recvDebugFinishResearch", "player%u completes topic %u", unsigned(player), topic);
	researchResult(topic, player, false, nullptr);
	return true;
}
