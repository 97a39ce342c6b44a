// Players who leave the game to watch it.
#pragma once

#include <cstdint>

// Turns a player into an onlooker, destroying its units and structures; whether it did. The two option flags of
// the full version (for players leaving by themselves) do not act yet.
bool makePlayerSpectator(uint32_t player, bool removeAllStructs, bool quietly);
