// Fields that every saved or placed object shares: its player and the map package's player numbers.
#pragma once

#include <cstdint>

// The player slot of a map package's player number; -1 is the scavenger slot.
int RemapVxMapPlayerNumber(int8_t mapPlayer);
