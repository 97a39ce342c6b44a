// Steps the model reader runs on a level it has read: bounds from the points, vertex streams and buffers.
#pragma once

#include "lib/ivis_opengl/imd.h"

#include <vector>

// Fills boundsMin, boundsMax, boxRadius, sphereRadius and sphereCentre from the level's points.
void imdCalculateBounds(iIMDShape &shape);
// Builds the de-duplicated vertex streams (tangents only with file normals) and uploads them as buffers
// when a renderer context exists. `normals` holds three per polygon or is empty.
void imdBuildGPUData(iIMDShape &shape, const std::vector<glm::vec3> &normals);
// One more model file that was read and failed to parse, for the report after loading.
void modelCountLoadFailure();
