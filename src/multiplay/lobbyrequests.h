// The host's handling of what players ask of their slots in the lobby: team, colour, faction, position and the
// ready flag, with the accounting of how long each human stays not ready.
#pragma once

#include <cstdint>

struct NETQUEUE;

// Host only: decode and apply a request; true when the slot changed.
bool recvTeamRequest(NETQUEUE queue);
bool recvColourRequest(NETQUEUE queue);
bool recvFactionRequest(NETQUEUE queue);
bool recvPositionRequest(NETQUEUE queue);
bool recvReadyRequest(NETQUEUE queue);

// The change operations; responsibleIdx is the slot that asked.
bool changeTeam(uint8_t player, uint8_t team, unsigned responsibleIdx);
bool changeColour(unsigned player, unsigned colour, unsigned responsibleIdx);
bool changeFaction(unsigned player, uint8_t faction, unsigned responsibleIdx);
bool changePosition(uint8_t player, uint8_t position, unsigned responsibleIdx);

// On the host the change itself; on a client the request to the host.
bool SendColourRequest(uint8_t player, uint8_t colour);
void SendPositionRequest(uint8_t player, uint8_t position);
void SendTeamRequest(uint8_t player, uint8_t team);
void SendFactionRequest(uint8_t player, uint8_t faction);
bool SendReadyRequest(uint8_t player, bool ready);
// The ready state of a slot as the host command interface sets it: the same as the slot's own ready request.
bool setLobbyPlayerReady(uint32_t player, bool ready);

bool isPlayerHostOrAdmin(unsigned playerIdx);
// Whether a change of the target's slot made by the responsible slot is announced: only the host's or an admin's
// change of another slot that a connected human holds.
bool shouldInformOfAdminAction(unsigned targetPlayerIdx, unsigned responsibleIdx);
// Announce and log the host's or an admin's change of another player's position or colour, once it is made.
void informIfAdminChangedOtherPosition(unsigned targetPlayerIdx, unsigned responsibleIdx);
void informIfAdminChangedOtherColor(unsigned player, unsigned responsibleIdx);
// Host only: whether the players let the host change the map or randomise the settings now. Every call uses up the
// votes cast so far; a refusal starts a new vote.
bool canChangeMapOrRandomize();
void resetPlayerPositionsAndTeams();
unsigned assignHumanPlayerPositions();

// Whether a player slot may be ready now, and whether players are expected to check ready.
bool playersCanCheckReady();
// The side (team under team alliances, else slot) every occupied player slot but the excluded one shares; 11 when
// none is occupied, -1 when they differ. An excluded player of -1 (all bits set) excludes no slot.
int soleTeamExcept(unsigned excludedPlayer);
// Exchanges the colours of two player slots (0 to 10).
void swapPlayerColours(unsigned player1, unsigned player2);
bool playersShouldCheckReadyNow();
// Starts or stops the not-ready accounting when the value the caller saw before its change differs from now.
void handlePossiblePlayersShouldCheckReadyChange(bool previousPlayersShouldCheckReady);
// Host side: sets a slot's ready flag, keeps the accounting and broadcasts the slot; true when it changed.
bool setReadyStatus(unsigned player, bool ready, bool skipBroadcast = false);
// A client spectator is ready exactly when it downloads nothing.
void refreshSpectatorReadyStatus();
// Whole seconds the slot has stayed not ready (finished periods plus the running one).
int64_t getPlayerNotReadySeconds(unsigned player);
// Whether an open player slot is left within the map's players.
bool hasOpenPlayerSlot();
