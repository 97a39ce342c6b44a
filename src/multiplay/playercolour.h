// Player colours as the object drawing uses them.
#pragma once

#include <cstdint>

bool setPlayerColour(unsigned player, unsigned colour);
uint8_t playerColourIndex(unsigned player);
