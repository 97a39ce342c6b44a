// Shadow cascades: the camera's view range split into slices, each enclosed by an orthographic light camera.
#pragma once

#include "src/scene/camera.h"

#include <cstddef>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

struct ShadowCascade
{
	float splitDistance = 0.f;
	glm::mat4 viewMatrix{1.f};
	glm::mat4 projectionMatrix{1.f};
};

// Fills exactly count slices (none for 0).
void computeShadowCascades(const CameraView &camera, const glm::mat4 &baseViewMatrix, const glm::vec3 &sunDirection,
                           size_t count, std::vector<ShadowCascade> &out, float viewDistance);
