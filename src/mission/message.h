// Each player's intelligence messages (research, campaign, mission, proximity) in their ordered lists, and the
// proximity displays through which proximity messages are shown on the map.
#pragma once

#include <cstdint>
#include <list>

#include "src/objects/baseobject.h"
#include "src/objects/messagetypes.h"

struct VIEW_DATA;
struct iIMDBaseShape;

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
