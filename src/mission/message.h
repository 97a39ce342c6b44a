// Each player's intelligence messages (research, campaign, mission, proximity) in their ordered lists, and the
// proximity displays through which proximity messages are shown on the map.
#pragma once

#include <cstdint>
#include <list>

#include "src/objects/baseobject.h"

struct VIEW_DATA;
struct iIMDBaseShape;

enum MESSAGE_TYPE : uint32_t
{
	MSG_RESEARCH = 0,
	MSG_CAMPAIGN = 1,
	MSG_MISSION = 2,
	MSG_PROXIMITY = 3,
	MSG_TYPES = 4,
};

enum MSG_DATA_TYPE : uint32_t
{
	MSG_DATA_DEFAULT = 0,
	MSG_DATA_BEACON = 1,
};

enum PROX_DISP_TYPE : uint32_t
{
	PROX_DISP_DATA = 1,
	PROX_DISP_OBJECT = 2,
};

struct MESSAGE
{
	MESSAGE_TYPE type = MSG_RESEARCH;
	uint32_t id = 0;
	VIEW_DATA *pViewData = nullptr;
	BASE_OBJECT *psObj = nullptr;
	bool read = false;
	uint32_t player = 0;
	MSG_DATA_TYPE dataType = MSG_DATA_DEFAULT;
};

struct PROXIMITY_DISPLAY
{
	PROX_DISP_TYPE type = PROX_DISP_DATA;
	uint32_t frameNumber = 0;
	uint32_t screenX = 0, screenY = 0, screenRadius = 0;
	uint32_t player = 0;
	bool flag = false;
	MESSAGE *psMessage = nullptr;
	uint32_t blipTime = 0, blipFrame = 0;
	uint32_t buttonID = 0;
};

// The model the world view draws proximity markers with; loaded by initMessage.
extern iIMDBaseShape *pProximityMsgIMD;

// Owned records, per player slot.
extern std::list<MESSAGE *> apsMessages[MAX_PLAYERS];
extern std::list<PROXIMITY_DISPLAY *> apsProxDisp[MAX_PLAYERS];

// Creates a message in the player's list (and a display for a proximity message: at the object when proxPos,
// else at its view data's position); null for a bad player or kind.
MESSAGE *addMessage(MESSAGE_TYPE msgType, bool proxPos, unsigned player);
MESSAGE *addBeaconMessage(MESSAGE_TYPE msgType, bool proxPos, unsigned player);
void removeMessage(MESSAGE *psDel, unsigned player);
MESSAGE *findMessage(const VIEW_DATA *pViewData, MESSAGE_TYPE type, unsigned player);
MESSAGE *findMessage(const BASE_OBJECT *psObj, MESSAGE_TYPE type, unsigned player);
// Removes every proximity message that has a display.
void releaseAllProximityDisplays();
void releaseAllMessages();
bool messageShutdown();
void removeCampaignMissionMessages();
// Removes, per player and call, one beacon placed 60 s of game time ago or earlier.
void removeTimedOutBeacons();
// Opens a proximity marker: its text on the console and its sound; marks the message read.
void displayProximityMessage(PROXIMITY_DISPLAY *psProxDisp);
// Loads the proximity marker model; false when it is missing.
bool initMessage();
// Empties every list, restarts the counters and forgets the marker model; for a new level.
bool resetMessageLists();
// Forgets the displays without freeing them; for the load sequence, whose callers moved or freed them.
void clearProximityDisplayLists();
