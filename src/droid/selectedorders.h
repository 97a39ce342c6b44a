// Orders the player gives with a click: what the click means for each selected unit, given in queued mode.
#pragma once

#include <cstdint>

struct BASE_OBJECT;

// Fires the player's first selected laser satellite (any of a computer player's in a multiplayer game) at the
// object; the shot happens when the message comes back.
void orderStructureObj(uint32_t player, BASE_OBJECT *psObj);
