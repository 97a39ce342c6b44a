// Screen positions of drawn objects and the tile under a screen point.
#pragma once

#include "src/objects/baseobject.h"

#include <glm/mat4x4.hpp>

struct DROID;

// Records where the unit appeared on screen and how large.
void updateUnitScreenPosition(DROID *psDroid, const glm::mat4 &perspectiveViewModelMatrix);
// The tile and world position under a screen point, from this frame's projected tile corners.
void findTileUnderScreenPoint(const Vector2i &point, Vector2i &world, int32_t &tileX, int32_t &tileY);
// The ground under a screen point where no tile around the camera is drawn (the far ground of a camera zoomed
// out): where the line of sight through the point meets the ground, on the map. False when it never comes down to
// the ground.
bool groundUnderScreenPoint(const Vector2i &point, Vector2i &world);
// Whether the projected point (x, height, -y) lies inside the render area; depth out.
bool pointOnScreen(int32_t x, int32_t y, int32_t height, const glm::mat4 &m, int32_t &depth);
// Whether a unit's bounding circle, projected with m, reaches the screen widened by the margin.
bool unitOnScreen(const DROID *psDroid, const glm::mat4 &m, int margin);
// The radius used to pick and project a unit: its body model's, at least 22.
int32_t unitPickRadius(const DROID *psDroid);
