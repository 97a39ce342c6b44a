// A player's new name: a client asks the host (NET_PLAYERNAME_CHANGEREQUEST: u32 slot, string name), the host
// decides and sends the slot's record to everybody.
#pragma once

#include "lib/netplay/netqueue.h"

#include <cstdint>
#include <functional>

// Whether the player in the slot may change its name now; the game rules install it (the host's name lock).
void NETsetPlayerNameChangeRule(std::function<bool(uint32_t slot)> rule);
// The host's handling of a request: only for the sender's own slot, not empty and allowed by the rule; a refused
// request gets the slot's record back so the sender shows its name again. True when the name changed.
bool NETrecvPlayerNameChangeRequest(NETQUEUE queue);
