// Where a player's game starts on screen.
#pragma once

#include "objects/baseobject.h"

// The player's headquarters, else its first unit, else its first structure, else the middle of the map (world
// units). With animate the camera slides there; otherwise it jumps there unless the camera is to be kept (a saved
// game keeps the view it was saved with).
Vector2i centreViewOnPlayerStart(unsigned player, bool animate, bool keepCamera);
