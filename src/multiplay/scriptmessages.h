// Game messages that scripts, beacons and the debug tools send. Each peer applies them when the message runs in a
// tick; a message for a player its sender may not act for, or with values out of range, is refused with a log line.
#pragma once

#include <cstdint>

struct BASE_OBJECT;
struct MESSAGE;
struct NETQUEUE;
struct VIEW_DATA;

// A script's synchronised request (world coordinates); every peer hands it to its scripts when it runs.
void sendSyncRequest(int32_t reqId, int32_t x, int32_t y, const BASE_OBJECT *psObj, const BASE_OBJECT *psObj2);
bool recvSyncRequest(NETQUEUE queue);

// A beacon from sender to toPlayer at a world position: shown at once when this machine runs toPlayer, otherwise
// sent as a game message.
bool sendBeaconToPlayer(int32_t x, int32_t y, uint32_t toPlayer, uint32_t sender, const char *text);
bool recvBeacon(NETQUEUE queue);
// Shows a beacon for the receiver, in place of the sender's older one, and tells the scripts.
bool addBeaconBlip(int32_t x, int32_t y, uint32_t receiver, uint32_t sender, const char *text);
// The beacon message that sender placed for player, or null.
MESSAGE *findBeaconMsg(uint32_t player, int32_t sender);
// The view data of one beacon, owned by its message and never registered; never null.
VIEW_DATA *CreateBeaconViewData(int32_t sender, uint32_t x, uint32_t y);

// Debug: adds a feature under the given id on every peer; only a sender in debug mode may.
void sendDebugAddFeature(uint32_t statsRef, int32_t x, int32_t y, uint32_t id);
bool recvDebugAddFeature(NETQUEUE queue);
// Debug: completes the topic for the player on every peer.
void sendDebugFinishResearch(uint8_t player, uint32_t topicIndex);
bool recvDebugFinishResearch(NETQUEUE queue);
