// One model level drawn at the texture-animation frame of the graphics time, moved by its keyframe animation.
#pragma once

#include "lib/ivis_opengl/pietypes.h"

#include <cstdint>

#include <glm/mat4x4.hpp>

struct iIMDShape;

// False when the frame hides the level, else what the model queue answers.
bool drawShape(iIMDShape *level, uint32_t animationStart, int team, PIELIGHT colour, int flags, int flagData,
               float stretchDepth, const glm::mat4 &modelMatrix, const glm::mat4 &viewMatrix);
// The keyframe matrix of a level at graphics time t after its animation began (identity without animation);
// false when that frame hides the level.
bool drawShapeFrameMatrix(const iIMDShape &level, int64_t t, glm::mat4 &out);
