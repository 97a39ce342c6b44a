// Messages of a save: kind, owner, the view data shown or the object marked, and beacons.
#include "src/save/messagefile.h"

#include "lib/framework/debug.h"
#include "src/map/mapqueries.h"
#include "src/mission/message.h"
#include "src/mission/viewdata.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/scriptmessages.h"
#include "src/objects/objmem.h"
#include "src/objects/viewnotify.h"
#include "src/save/jsonsave.h"
#include "src/save/loadstate.h"
#include "src/save/objectfields.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>

using nlohmann::json;

namespace
{
const char *viewDataName(const MESSAGE *psMessage)
{
	return psMessage->pViewData != nullptr ? psMessage->pViewData->name.c_str() : "NULL";
}

void writeProximity(json &record, const MESSAGE *psMessage, unsigned player)
{
	const auto display =
	    std::find_if(apsProxDisp[player].begin(), apsProxDisp[player].end(),
	                 [psMessage](const PROXIMITY_DISPLAY *psProx) { return psProx->psMessage == psMessage; });
	if (display == apsProxDisp[player].end())
	{
		debug(LOG_ERROR, "Save message; proximity display not found for message");
		ASSERT(false, "psProxIt != apsProxDisp[player].end()");
		return;
	}
	if ((*display)->type == PROX_DISP_DATA)
	{
		record["name"] = viewDataName(psMessage);
		const auto *beacon = psMessage->pViewData != nullptr
		                         ? dynamic_cast<const VIEW_PROXIMITY *>(psMessage->pViewData->pData.get())
		                         : nullptr;
		if (psMessage->dataType == MSG_DATA_BEACON && beacon != nullptr)
		{
			record["position"] = json::array({beacon->x, beacon->y});
			record["sender"] = beacon->sender;
		}
		return;
	}
	if (psMessage->psObj == nullptr)
	{
		debug(LOG_ERROR, "Message type has no object data to save ?");
		ASSERT(false, "false");
		return;
	}
	record["obj/id"] = psMessage->psObj->id;
	record["obj/player"] = psMessage->psObj->player;
	record["obj/type"] = int(psMessage->psObj->type);
}

// Raises a position message's view record to the ground it stands on.
void liftToGround(VIEW_DATA *psViewData)
{
	auto *position = dynamic_cast<VIEW_PROXIMITY *>(psViewData->pData.get());
	if (position == nullptr)
	{
		return;
	}
	const uint32_t ground = uint32_t(map_Height(int32_t(position->x), int32_t(position->y)));
	position->z = std::max(position->z, ground);
}

void restoreProximity(const json &record, int player, int id)
{
	if (record.contains("obj/id"))
	{
		MESSAGE *psMessage = addMessage(MSG_PROXIMITY, true, unsigned(player));
		if (psMessage == nullptr)
		{
			debug(LOG_ERROR, "Proximity object could not be created (type=%d, player=%d, message=%d)", 3, player, id);
			return;
		}
		const int64_t objectId = recordInt(record, "obj/id", 0);
		psMessage->psObj = getBaseObjFromData(uint32_t(objectId), uint32_t(recordInt(record, "obj/player", 0)),
		                                      static_cast<OBJECT_TYPE>(recordInt(record, "obj/type", 0)));
		if (psMessage->psObj == nullptr)
		{
			debug(LOG_ERROR, "Viewdata object id %d not found for message %d", int(objectId), id);
			ASSERT(false, "psMessage->psObj");
			removeMessage(psMessage, unsigned(player));
		}
		return;
	}
	MESSAGE *psMessage = addMessage(MSG_PROXIMITY, false, unsigned(player));
	if (psMessage == nullptr)
	{
		debug(LOG_ERROR, "Proximity position could not be created (type=%d, player=%d, message=%d)", 3, player, id);
		return;
	}
	VIEW_DATA *psViewData = nullptr;
	if (recordInt(record, "dataType", 0) == MSG_DATA_BEACON)
	{
		psMessage->dataType = MSG_DATA_BEACON;
		// The beacon's position is written as x and y only.
		int32_t position[2];
		recordNumbers(record, "position", position, 2);
		psViewData =
		    CreateBeaconViewData(int32_t(recordInt(record, "sender", 0)), uint32_t(position[0]), uint32_t(position[1]));
		if (psViewData == nullptr)
		{
			debug(LOG_ERROR, "Could not create view data for message %d", id);
			ASSERT(false, "psViewData");
			removeMessage(psMessage, unsigned(player));
			return;
		}
	}
	else if (record.contains("name"))
	{
		psViewData = getViewData(recordText(record, "name").c_str());
		if (psViewData == nullptr)
		{
			debug(LOG_ERROR, "Failed to find view data for proximity position - skipping message %d", id);
			ASSERT(false, "psViewData");
			removeMessage(psMessage, unsigned(player));
			return;
		}
	}
	else
	{
		debug(LOG_ERROR, "Proximity position with empty name skipped (message %d)", id);
		removeMessage(psMessage, unsigned(player));
		return;
	}
	psMessage->pViewData = psViewData;
	liftToGround(psViewData);
}
} // namespace

void writeMessageFile(const char *fileName)
{
	json document = json::object();
	int counter = 0;
	for (unsigned player = 0; player < game.maxPlayers; ++player)
	{
		if (player >= MAX_PLAYERS)
		{
			debug(LOG_ERROR, "player out of bounds: %u", player);
			ASSERT(false, "player < 11");
			continue;
		}
		for (const MESSAGE *psMessage : apsMessages[player])
		{
			// The game-over message of a multiplayer game is kept without view data: there is nothing a load could
			// give it back, and writing it as "NULL" made every load of a game saved after a player's defeat report
			// a broken message. A research message without view data is still written, as it always was.
			if (psMessage->type == MSG_MISSION && psMessage->pViewData == nullptr)
			{
				continue;
			}
			json record = {{"id", counter},
			               {"player", player},
			               {"type", int(psMessage->type)},
			               {"dataType", int(psMessage->dataType)}};
			if (psMessage->type != MSG_PROXIMITY)
			{
				record["name"] = viewDataName(psMessage);
			}
			else
			{
				writeProximity(record, psMessage, player);
			}
			record["read"] = psMessage->read;
			if (psMessage->player != player)
			{
				debug(LOG_ERROR, "Bad player number (%u == %u)", player, psMessage->player);
				ASSERT(false, "player == psMessage->player");
			}
			document["message_" + std::to_string(counter++)] = std::move(record);
		}
	}
	saveJSONToFile(document, fileName);
}

bool loadSaveMessage(const char *saveName, LEVEL_TYPE levelType)
{
	std::string path(saveName);
	path.resize(path.size() >= 4 ? path.size() - 4 : 0);
	path += "/messtate.json";
	if (saveGameVersion < 11 || !isSaveGameType(savedGameType))
	{
		return true;
	}
	const bool midMission = savedGameType == GTYPE_SAVE_MIDMISSION;
	if (midMission)
	{
		releaseAllMessages();
	}
	else if (levelType == LDS_CAMSTART || levelType == LDS_CAMCHANGE)
	{
		return true;
	}
	const auto document = parseJsonFile(path.c_str());
	if (!document || !document->is_object())
	{
		return true;
	}
	for (const auto &member : document->items())
	{
		const json &record = member.value();
		if (!record.is_object())
		{
			continue;
		}
		const auto type = static_cast<MESSAGE_TYPE>(recordInt(record, "type", 0));
		const int player = int(recordInt(record, "player", 0));
		const int id = int(recordInt(record, "id", 0));
		if (player < 0 || player >= MAX_PLAYERS)
		{
			debug(LOG_ERROR, "Could not create message %d", id);
			continue;
		}
		if (type == MSG_PROXIMITY)
		{
			if (midMission)
			{
				restoreProximity(record, player, id);
			}
			continue;
		}
		if (type != MSG_RESEARCH && !midMission)
		{
			continue;
		}
		MESSAGE *psMessage = addMessage(type, false, unsigned(player));
		if (!debugAssert(psMessage != nullptr, "Could not create message %d", id))
		{
			continue;
		}
		psMessage->pViewData = getViewData(recordText(record, "name").c_str());
		if (psMessage->pViewData == nullptr)
		{
			debug(LOG_ERROR, "Failed to find view data for message %d", id);
			ASSERT(false, "psMessage->pViewData");
			removeMessage(psMessage, unsigned(player));
		}
	}
	notifyMessagesChanged();
	return true;
}
