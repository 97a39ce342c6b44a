// Alliances between players: asked for, formed and broken through GAME_ALLIANCE so that every peer changes the
// alliance table in the same tick.
#pragma once

#include <cstdint>

struct NETQUEUE;

// With propagate while multiplayer messages are on, each only sends the change; otherwise it takes effect here.
void requestAlliance(uint8_t from, uint8_t to, bool propagate, bool allowAudio);
void breakAlliance(uint8_t p1, uint8_t p2, bool propagate, bool allowAudio);
void formAlliance(uint8_t p1, uint8_t p2, bool propagate, bool allowAudio, bool allowNotification);
void sendAllianceMessage(uint8_t from, uint8_t to, uint8_t state);
// Applies the GAME_ALLIANCE at the head of the queue; false when it was refused.
bool recvAlliance(NETQUEUE queue, bool allowAudio);
