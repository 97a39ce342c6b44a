// The names of the players' colours, as lobby notices tell who was given which colour.
#pragma once

#include <cstdint>
#include <string>

// The translated name of the colour the slot holds; empty, after an assertion, for a slot of 16 or more.
std::string getPlayerColourName(uint32_t player);
