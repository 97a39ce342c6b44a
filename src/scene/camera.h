// The player's camera as other subsystems read it.
#pragma once

#include "src/objects/baseobject.h"

struct CAMERA_VIEW
{
	Vector3i p; // x, height, z in world units
	Vector3i r; // angles (65536 a turn); y is the turn about the vertical axis
};

extern CAMERA_VIEW CameraView;
