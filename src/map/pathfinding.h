// Path-finding and formation services units use.
#pragma once

#include <cstdint>

struct DROID;

// Discards pending path results for a unit id.
void fpathForgetDroid(uint32_t id);

#include "objects/baseobject.h"
#include "stats/statsdef.h"

// Quick reachability test for a propulsion (same continent); true when a route can exist.
bool fpathCheck(Vector3i from, Vector3i to, PROPULSION_TYPE propulsion);
// Whether the tile blocks that propulsion (map edge, structures, terrain).
bool fpathIsTileBlocking(int32_t x, int32_t y, PROPULSION_TYPE propulsion);
