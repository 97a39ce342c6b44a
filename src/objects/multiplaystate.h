// The multiplayer state the simulation reads: the game's set-up, whether its actions travel as messages, who runs
// each slot, alliances and the scavenger slot. The lobby, the network messages and saves set it.
#pragma once

#include "lib/netplay/netconstants.h"
#include "lib/netplay/netplayer.h"
#include "src/objects/multiplaydefs.h"

#include <cstdint>

extern MULTIPLAYERGAME game;

// A multiplayer or skirmish game is set up or running.
extern bool bMultiPlayer;
// Game actions travel as game messages to every player instead of happening at once.
extern bool bMultiMessages;
extern bool &multiMessagesOn;
// The player whose factory production the local game runs.
extern uint32_t productionPlayer;
// alliances[a][b]: the AllianceState of a towards b; a player is allied with itself.
extern uint8_t alliances[MAX_PLAYER_SLOTS][MAX_PLAYER_SLOTS];
// A player is allied with itself; two slots are allied once a has formed an alliance towards b.
inline bool alliedPlayers(unsigned a, unsigned b)
{
	return a == b || (a < MAX_PLAYER_SLOTS && b < MAX_PLAYER_SLOTS && alliances[a][b] == ALLIANCE_FORMED);
}
extern uint8_t (&allianceStates)[MAX_PLAYER_SLOTS][MAX_PLAYER_SLOTS];
// alliancebits[p]: one bit per player p is allied with, p's own included.
using PlayerMask = uint16_t;
extern PlayerMask alliancebits[MAX_PLAYER_SLOTS];
extern PlayerMask (&allyMask)[MAX_PLAYER_SLOTS];
// Every player allied only with itself.
void resetAlliances();
// A connected human holds the slot (never for 23 and above).
bool isHumanPlayer(uint32_t player);
// The slot entitled to request changes for a slot: itself when a human holds it or it is the local slot,
// otherwise the host.
uint32_t whosResponsible(uint32_t player);
// This machine runs the slot.
bool myResponsibility(uint32_t player);
// Whether a message arriving from sender may change player's things: never for a player above 10; always for the
// player itself and the machine responsible for it; otherwise only while the sender has debug mode.
bool mayActForPlayer(uint32_t sender, uint32_t player);
// The slot scavengers use: the larger of 7 and game.maxPlayers.
uint32_t scavengerSlotIndex();
// The scavenger player, -1 without scavengers.
int scavengerPlayer();
// Keeps the multiplayer messages from being sent while an arrived message is applied (multiplayer games only).
void suppressMultiMessages(bool suppress);
