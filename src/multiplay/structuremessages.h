// Game messages about structures and research. Each peer applies them when the message runs in a tick; a message
// naming a structure that does not exist or a player its sender may not act for is refused with a log line.
// sendStructureInfoMessage and sendResearchStatusChange are declared with the other multiplayer rules
// (multiplay.h).
#pragma once

#include <cstdint>

struct BASE_OBJECT;
struct NETQUEUE;
struct STRUCTURE;

bool recvStructureInfo(NETQUEUE queue);
bool recvResearchStatus(NETQUEUE queue);
// Announces a finished structure to every player.
void SendBuildFinished(const STRUCTURE *psStruct);
bool recvBuildFinished(NETQUEUE queue);
// Fires the player's laser satellite at the object on every peer.
void sendLasSat(uint8_t player, const STRUCTURE *psStruct, const BASE_OBJECT *psObj);
// Fires the player's first selected laser satellite (any of a computer player's in a multiplayer game) at the
// object; the shot happens when the message comes back.
void orderStructureObj(uint32_t player, BASE_OBJECT *psObj);
bool recvLasSat(NETQUEUE queue);
// Asks every peer to remove the structure at once (debug).
void SendDestroyStructure(const STRUCTURE *psStruct);
bool recvDestroyStructure(NETQUEUE queue);
