// Gifts between players (GAME_GIFT): power, units, map knowledge and technology change hands on every peer in the
// same tick.
#pragma once

#include <cstdint>

struct NETQUEUE;

// Gives power from giver to receiver: 0 means a third of what the giver has, more than it has means all of it.
// With send the change travels as GAME_GIFT; otherwise it takes effect here.
void giftPower(uint8_t giver, uint8_t receiver, uint32_t amount, bool send);
// Gives something of the local player to player: a visibility report (all the local player has seen), the selected
// units, its technology (every topic it has researched) or a third of its power; the autogame request instead
// toggles the automatic play of the player's slot.
void sendGift(uint8_t type, uint8_t player);
// Sends one GAME_GIFT: kind, giver, receiver and the unit or structure id (or the power amount).
void sendGiftMessage(uint8_t kind, uint8_t giver, uint8_t receiver, uint32_t value);
// Applies the GAME_GIFT at the head of the queue; false when it was refused.
bool recvGift(NETQUEUE queue);
