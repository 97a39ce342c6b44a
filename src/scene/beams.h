// Where a construction beam touches a building's model: a vertex-to-vertex glide chosen by a hash, the same in
// every frame and on every machine.
#pragma once

#include "src/objects/baseobject.h"

#include <cstdint>

struct iIMDShape;

Vector3i constructionBeamEndPoint(uint32_t beamTime, uint32_t offset, uint32_t unitId, uint32_t buildingId,
                                  uint32_t actionStart, const iIMDShape &model, const Vector3i &buildingPos,
                                  float buildHeight);
