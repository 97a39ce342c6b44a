// Path-finding and formation services units use.
#pragma once

#include <cstdint>

struct DROID;

// Discards pending path results for a unit id.
void fpathForgetDroid(uint32_t id);
