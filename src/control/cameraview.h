// The player's camera as a save keeps it: where it stands and how it is turned. The world view moves it; game control
// reads it for a save and sets it from one.
#pragma once

#include "src/objects/baseobject.h"

struct CameraView
{
	Vector3i p; // x, height, z in world units; z is the map's y
	Vector3i r; // angles (65536 a turn); y is the turn about the vertical axis
};
