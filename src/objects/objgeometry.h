// Where objects are for positional sound, and geometric questions the interface and world view ask.
#pragma once

#include "src/objects/baseobject.h"

struct DROID;

// Sound coordinates: world x, world y mirrored (map height in units minus y), height.
bool audio_ObjectDead(const SIMPLE_OBJECT *psSimpleObj);
void audioStaticPosition(int32_t x, int32_t y, int32_t *piX, int32_t *piY, int32_t *piZ);
void audio_GetObjectPos(const SIMPLE_OBJECT *psBaseObj, int32_t *piX, int32_t *piY, int32_t *piZ);
uint32_t audioGameTime();

// Squared distance in the plane between two points, exact wherever it fits in 64 bits and saturated beyond:
// positions far off the map never wrap.
uint64_t objPlaneDistanceSquared(int32_t ax, int32_t ay, int32_t bx, int32_t by);

// The local player's unit nearest to a world point, VTOLs left out; the first in list order wins a tie.
DROID *getNearestDroid(int32_t x, int32_t y, bool selectedOnly);
// Even-odd test of a screen point against four corners given around the area.
bool pointInQuadrilateral(const Vector2i &point, const Vector2i quad[4]);
// The point's position inside the area as two fractions in 128ths.
Vector2i quadrilateralCoordinates(const Vector2i &point, const Vector2i quad[4]);
// Drawn in this or the last frame, and last drawn within the screen widened by the margin.
bool objVisibleOnScreen(const BASE_OBJECT *psObj, int32_t margin);

