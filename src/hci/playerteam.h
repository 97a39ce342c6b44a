// The team a slot belongs to for teammate tests.
#pragma once

#include <cstdint>

// The slot's team number in games with fixed teams; otherwise the slot itself, so nobody else shares it.
int32_t playerTeam(uint32_t player);
