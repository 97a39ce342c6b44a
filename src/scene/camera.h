// The player's camera as other subsystems read it.
#pragma once

#include "src/control/cameraview.h"
#include "src/objects/baseobject.h"

extern CameraView playerCamera;

// The tile the camera stood on when the last frame was drawn.
extern Vector2i cameraTile;

// Distance of the camera from the point it looks at, in world units.
void setViewDistance(float distance);
float getViewDistance();
// The last distance set was below 750.
bool cameraIsNear();
// A level start's distance: the near flag keeps the value the last setViewDistance gave it.
void setViewDistanceAtLevelStart(float distance);

// Mean height of the 9 x 9 tiles around a tile (at least the tile's own), 256 off the map.
int32_t cameraFollowHeight(int32_t tileX, int32_t tileY);
// The height a camera slide ends at over a tile.
int32_t cameraTargetHeight(int32_t tileX, int32_t tileY);
// The camera's place on the map in world units (x and the map's y); a place off the map is reported and still taken.
void setPlayerPos(int32_t x, int32_t y);
Vector2i getPlayerPos();
// Moves the camera over a tile, lifted above the ground when too low, and ends tracking.
void centreViewOnTile(int32_t tileX, int32_t tileY);


// The listener of positional sound: the camera's position (sound coordinates) and its turn about the vertical
// axis in radians.
void audioListenerPosition(float *pX, float *pY, float *pZ);
void audioListenerHeading(float *pHeading);
