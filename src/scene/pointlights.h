// The classic lighting manager of the world view.
#pragma once

#include "lib/ivis_opengl/pielighting.h"

namespace rendering1999
{
// The classic point-light pass: adds each light's colour to the light-map tiles within its range.
class LightingManager final : public ILightingManager
{
public:
	void ComputeFrameData(const LightingData &lights, LightMap &lightMap, const glm::mat4 &viewProjection) override;
};
} // namespace rendering1999
