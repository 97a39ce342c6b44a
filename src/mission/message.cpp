// Message lists with their ordering rule, proximity displays and beacon lifetime.
#include "src/mission/message.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/netplay/netplayer.h"
#include "lib/sound/audio.h"
#include "lib/sound/audio_id.h"
#include "src/control/viewhooks.h"
#include "src/mission/viewdata.h"
#include "src/objects/feature.h"
#include "src/objects/viewnotify.h"

#include <algorithm>

// Keeps a list of messages for each player slot and, for proximity messages that got a button, a
// parallel list of displays pointing back at them. addMessage creates both records. removeMessage
// takes both away again, the display first, since it holds a plain pointer to the message. The
// bulk and timed removals mostly collect or find their messages and then go through removeMessage,
// so the two lists stay in step. Two counters shared by all players number the messages and the
// buttons, and restart only when messages or displays are released in bulk.
std::list<MESSAGE *> apsMessages[MAX_PLAYERS];
std::list<PROXIMITY_DISPLAY *> apsProxDisp[MAX_PLAYERS];
iIMDBaseShape *pProximityMsgIMD = nullptr;

namespace
{
constexpr uint32_t BEACON_LIFETIME = 60000;
// Sounds of an opened object marker, from the built-in sound table.
constexpr int ID_SOUND_ARTEFACT_DISC = 29; // "pcv351.ogg"

uint32_t messageIdCounter = 0;
uint32_t proxDisplayCounter = 0;

// Strict ordering test: a kind never goes before its own kind, so messages of equal kind keep
// their order of arrival. Campaign messages lead, mission messages follow, and research and
// proximity messages come after both.
bool goesBefore(MESSAGE_TYPE newType, MESSAGE_TYPE existing)
{
	switch (newType)
	{
	case MSG_CAMPAIGN:
		return existing == MSG_RESEARCH || existing == MSG_MISSION || existing == MSG_PROXIMITY;
	case MSG_MISSION:
		return existing == MSG_RESEARCH || existing == MSG_PROXIMITY;
	default:
		return false;
	}
}

void insertByKind(std::list<MESSAGE *> &list, MESSAGE *msg)
{
	// Most kinds go last: no walk over a list of thousands of sightings for each new one.
	if (msg->type != MSG_CAMPAIGN && msg->type != MSG_MISSION)
	{
		list.push_back(msg);
		return;
	}
	// Stops at the first entry the new message must precede, or at the end if there is none. With
	// mission, research, proximity in the list, a new campaign message lands first, while a new
	// mission message lands second, just before research.
	const auto at = std::find_if(list.begin(), list.end(),
	                             [msg](const MESSAGE *other) { return goesBefore(msg->type, other->type); });
	list.insert(at, msg);
}

// Expects the message to be in its list already; failure here only leaves it without a display.
// The display borrows the message and does not own it.
void addProximityDisplay(MESSAGE *msg, bool proxPos, unsigned player)
{
	debug(LOG_MESSAGE, "Added prox display for player %u (proxPos=%d)", player, int(proxPos));
	auto *display = new PROXIMITY_DISPLAY();
	display->type = proxPos ? PROX_DISP_OBJECT : PROX_DISP_DATA;
	display->player = player;
	display->psMessage = msg;
	// Without its button (no free id, no local slot) the message lives on unshown.
	if (!view::intAddProximityButton(display, proxDisplayCounter))
	{
		delete display;
		return;
	}
	apsProxDisp[player].push_back(display);
	// Counts only displays that got their button, so a failed attempt leaves the number for the
	// next one.
	++proxDisplayCounter;
}

// Frees the displays and their buttons but leaves the messages in apsMessages. A buttonID of 0
// means there is no button to take down.
void dropDisplays(unsigned player)
{
	for (PROXIMITY_DISPLAY *display : apsProxDisp[player])
	{
		if (display->buttonID != 0)
		{
			view::intRemoveProximityButton(display);
		}
		delete display;
	}
	apsProxDisp[player].clear();
}
} // namespace

MESSAGE *addMessage(MESSAGE_TYPE msgType, bool proxPos, unsigned player)
{
	if (player >= unsigned(MAX_PLAYERS))
	{
		debug(LOG_ERROR, "Bad player");
		ASSERT(false, "player < MAX_PLAYERS");
		return nullptr;
	}
	if (msgType >= MSG_TYPES)
	{
		debug(LOG_ERROR, "Bad message");
		ASSERT(false, "msgType < MSG_TYPES");
		return nullptr;
	}
	auto *msg = new MESSAGE();
	msg->type = msgType;
	msg->player = player;
	// The counter sits above the low three bits, which take selectedPlayer, the local seat rather
	// than the message's owner. Counter 5 with selectedPlayer 2 gives 40 | 2 = 42.
	msg->id = (messageIdCounter << 3) | selectedPlayer;
	++messageIdCounter;
	debug(LOG_MESSAGE, "adding message for player %d, type is %d, proximity is %d", int(player), int(msgType),
	      int(proxPos));
	insertByKind(apsMessages[player], msg);
	if (msgType == MSG_PROXIMITY)
	{
		addProximityDisplay(msg, proxPos, player);
	}
	return msg;
}

MESSAGE *addBeaconMessage(MESSAGE_TYPE msgType, bool proxPos, unsigned player)
{
	MESSAGE *msg = addMessage(msgType, proxPos, player);
	if (!msg)
	{
		ASSERT(false, "createMessage failed");
		return nullptr;
	}
	// This mark makes the message the owner of its view data: removal deletes pViewData along with
	// it, so the caller must attach data allocated for this message alone.
	msg->dataType = MSG_DATA_BEACON;
	return msg;
}

// The pointer must refer to a live message, because its type is read before the list search has
// confirmed it. No change notification is sent from here; callers that remove several messages
// send one afterwards.
void removeMessage(MESSAGE *psDel, unsigned player)
{
	if (player >= unsigned(MAX_PLAYERS))
	{
		debug(LOG_ERROR, "Bad player");
		ASSERT(false, "player < MAX_PLAYERS");
		return;
	}
	if (!psDel)
	{
		debug(LOG_ERROR, "Bad message");
		ASSERT(false, "psDel != nullptr");
		return;
	}
	debug(LOG_MESSAGE, "removing message for player %d", int(player));
	auto &list = apsMessages[player];
	const auto it = std::find(list.begin(), list.end(), psDel);
	if (psDel->type == MSG_PROXIMITY)
	{
		auto &displays = apsProxDisp[player];
		const auto display = std::find_if(displays.begin(), displays.end(),
		                                  [psDel](const PROXIMITY_DISPLAY *d) { return d->psMessage == psDel; });
		if (display != displays.end())
		{
			if ((*display)->buttonID != 0)
			{
				view::intRemoveProximityButton(*display);
			}
			delete *display;
			displays.erase(display);
		}
	}
	// A message missing from this player's list is reported and not freed, though a display
	// pointing at it has already gone.
	if (it == list.end())
	{
		debug(LOG_ERROR, "Message %p not found in list", static_cast<void *>(psDel));
		ASSERT(false, "it != list[player].end()");
		return;
	}
	list.erase(it);
	if (psDel->dataType == MSG_DATA_BEACON)
	{
		delete psDel->pViewData; // built for this message alone
	}
	delete psDel;
}

// Compares the view data by address, not content, and returns the first match in list order, or
// null.
MESSAGE *findMessage(const VIEW_DATA *pViewData, MESSAGE_TYPE type, unsigned player)
{
	if (player >= unsigned(MAX_PLAYERS) || type >= MSG_TYPES)
	{
		debug(LOG_ERROR, player >= unsigned(MAX_PLAYERS) ? "Bad player" : "Bad message type");
		ASSERT(false, player >= unsigned(MAX_PLAYERS) ? "player < MAX_PLAYERS" : "type < MSG_TYPES");
		return nullptr;
	}
	for (MESSAGE *msg : apsMessages[player])
	{
		if (msg->type == type && msg->pViewData == pViewData)
		{
			return msg;
		}
	}
	return nullptr;
}

MESSAGE *findMessage(const BASE_OBJECT *psObj, MESSAGE_TYPE type, unsigned player)
{
	if (player >= unsigned(MAX_PLAYERS) || type >= MSG_TYPES)
	{
		debug(LOG_ERROR, player >= unsigned(MAX_PLAYERS) ? "Bad player" : "Bad message type");
		ASSERT(false, player >= unsigned(MAX_PLAYERS) ? "player < MAX_PLAYERS" : "type < MSG_TYPES");
		return nullptr;
	}
	for (MESSAGE *msg : apsMessages[player])
	{
		if (msg->type == type && msg->psObj == psObj)
		{
			return msg;
		}
	}
	return nullptr;
}

void releaseAllProximityDisplays()
{
	bool removed = false;
	for (unsigned player = 0; player < unsigned(MAX_PLAYERS); ++player)
	{
		// The messages are copied out first because removeMessage erases from the display list
		// that this loop reads.
		std::vector<MESSAGE *> shown;
		for (PROXIMITY_DISPLAY *display : apsProxDisp[player])
		{
			shown.push_back(display->psMessage);
		}
		for (MESSAGE *msg : shown)
		{
			removeMessage(msg, player);
		}
		removed = removed || !shown.empty();
		// Sweeps up displays that removeMessage left behind, such as one whose message is not of
		// the proximity kind.
		dropDisplays(player);
	}
	proxDisplayCounter = 0;
	if (removed)
	{
		notifyMessagesChanged();
	}
}

void releaseAllMessages()
{
	// Runs first, while the messages that the displays point at still exist; the loop below then
	// frees what has no display.
	releaseAllProximityDisplays();
	for (auto &list : apsMessages)
	{
		for (MESSAGE *msg : list)
		{
			if (msg->dataType == MSG_DATA_BEACON)
			{
				delete msg->pViewData;
			}
			delete msg;
		}
		list.clear();
	}
	notifyMessagesChanged();
}

bool messageShutdown()
{
	releaseAllMessages();
	return true;
}

void removeCampaignMissionMessages()
{
	for (unsigned player = 0; player < unsigned(MAX_PLAYERS); ++player)
	{
		// Collected before removal, since removeMessage erases from the list being walked.
		std::vector<MESSAGE *> doomed;
		for (MESSAGE *msg : apsMessages[player])
		{
			if (msg->type == MSG_CAMPAIGN || msg->type == MSG_MISSION)
			{
				doomed.push_back(msg);
			}
		}
		for (MESSAGE *msg : doomed)
		{
			removeMessage(msg, player);
		}
	}
}

// Finds beacons through their displays, so a beacon that never got a button does not expire here.
void removeTimedOutBeacons()
{
	bool removed = false;
	for (unsigned player = 0; player < unsigned(MAX_PLAYERS); ++player)
	{
		for (PROXIMITY_DISPLAY *display : apsProxDisp[player])
		{
			MESSAGE *msg = display->psMessage;
			if (msg->dataType != MSG_DATA_BEACON)
			{
				continue;
			}
			if (!msg->pViewData)
			{
				debug(LOG_ERROR, "Message without data!");
				ASSERT(false, "pViewData != nullptr");
				continue;
			}
			if (msg->pViewData->type != VIEW_BEACON)
			{
				continue;
			}
			const auto *beacon = dynamic_cast<const VIEW_PROXIMITY *>(msg->pViewData->pData.get());
			if (!beacon)
			{
				debug(LOG_ERROR, "Help message without data!");
				ASSERT(false, "pViewData->pData != nullptr");
				continue;
			}
			// The limit is inclusive: a beacon added at 10000 goes once gameTime reaches 70000.
			if (beacon->timeAdded + BEACON_LIFETIME <= gameTime)
			{
				debug(LOG_MESSAGE, "blip timeout for %d, from %d", int(player), int(beacon->sender));
				removeMessage(msg, player);
				removed = true;
				// Removing the message also erased the display this loop stands on, so the walk
				// cannot continue; further expired beacons of this player wait for the next call.
				break;
			}
		}
	}
	if (removed)
	{
		notifyMessagesChanged();
	}
}

// The early returns for missing view data, a missing object or a non-feature leave the message
// unread.
void displayProximityMessage(PROXIMITY_DISPLAY *psProxDisp)
{
	ASSERT_OR_RETURN(, psProxDisp && psProxDisp->psMessage, "Invalid proximity display");
	MESSAGE *msg = psProxDisp->psMessage;
	if (psProxDisp->type == PROX_DISP_DATA)
	{
		const VIEW_DATA *view = msg->pViewData;
		if (!view)
		{
			return;
		}
		if (view->type != VIEW_BEACON)
		{
			for (const std::string &line : view->textMsg)
			{
				notifyConsoleLine(line, 0, -1);
			}
		}
		const auto *prox = dynamic_cast<const VIEW_PROXIMITY *>(view->pData.get());
		if (prox && prox->audioID != -1)
		{
			audio_EnqueueTrackAt(prox->audioID, int(prox->x), int(prox->y), int(prox->z));
		}
	}
	else if (psProxDisp->type == PROX_DISP_OBJECT)
	{
		const BASE_OBJECT *psObj = msg->psObj;
		if (!psObj)
		{
			debug(LOG_ERROR, "Invalid proxobj - null object");
			ASSERT(false, "psProxDisp->psMessage->psObj");
			return;
		}
		if (psObj->type != OBJ_FEATURE)
		{
			debug(LOG_ERROR, "Invalid proxobj - must be feature");
			ASSERT(false, "psProxDisp->psMessage->psObj->type == OBJ_FEATURE");
			return;
		}
		const auto *psFeature = static_cast<const FEATURE *>(psObj);
		// A feature without stats falls back to FEAT_COUNT, which matches neither kind below and
		// so plays no sound.
		const FEATURE_TYPE kind = psFeature->psStats ? psFeature->psStats->subType : FEAT_COUNT;
		const int sound = kind == FEAT_GEN_ARTE       ? ID_SOUND_ARTEFACT_DISC
		                  : kind == FEAT_OIL_RESOURCE ? ID_SOUND_RESOURCE_HERE
		                                              : -1;
		if (sound != -1)
		{
			audio_EnqueueTrackAt(sound, psObj->pos.x, psObj->pos.y, psObj->pos.z);
		}
	}
	// Reached even when there was no sound to play.
	msg->read = true;
}

bool initMessage()
{
	pProximityMsgIMD = modelGet("arrow.pie");
	if (!pProximityMsgIMD)
	{
		debug(LOG_ERROR, "Unable to load Proximity Message PIE");
		ASSERT(false, "false");
		return false;
	}
	return true;
}

bool resetMessageLists()
{
	releaseAllMessages();
	// The counters restart only after the release, so no surviving message can share an id with a
	// new one.
	messageIdCounter = 0;
	proxDisplayCounter = 0;
	// initMessage has to run again before the marker model is available.
	pProximityMsgIMD = nullptr;
	return true;
}

// Deletes the displays and their buttons, while the messages remain listed without a display.
void clearProximityDisplayLists()
{
	for (unsigned player = 0; player < unsigned(MAX_PLAYERS); ++player)
	{
		dropDisplays(player);
	}
}
