// Start positions the scripts register for the player slots.
#pragma once

#include "objects/baseobject.h"

// The start position of a slot in world units; (-1, -1) when the slot has none.
Vector2i scriptGetStartPos(int player);
