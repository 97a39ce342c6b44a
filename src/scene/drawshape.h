// One model level drawn at the texture-animation frame of the graphics time, moved by its keyframe animation.
#pragma once

#include "lib/ivis_opengl/pietypes.h"

#include <cstdint>

#include <glm/mat4x4.hpp>

struct iIMDShape;
struct iIMDBaseShape;

// A 16-bit game angle (65536 to the turn) in radians.
inline float angleToRadians(int32_t angle)
{
	return float(angle) * (0.005493164f * 0.017453289f);
}
// The model drawn for a loaded model (its display variant), or null without one.
iIMDShape *displayModelOf(const iIMDBaseShape *model);

// False when the frame hides the level, else what the model queue answers.
bool drawShape(iIMDShape *level, uint32_t animationStart, int team, PIELIGHT colour, int flags, int flagData,
               float stretchDepth, const glm::mat4 &modelMatrix, const glm::mat4 &viewMatrix);
// The keyframe matrix of a level at graphics time t after its animation began (identity without animation);
// false when that frame hides the level.
bool drawShapeFrameMatrix(const iIMDShape &level, int64_t t, glm::mat4 &out);
