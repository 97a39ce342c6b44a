// Whether an axis-aligned box can be visible: its corners projected to normalised device coordinates and
// tested against six plane predicates the caller adapts to the backend's clip space.
#pragma once

#include <array>
#include <functional>

#include <glm/glm.hpp>

void projectBoxCorners(std::array<glm::vec3, 8> &out, const glm::mat4 &viewProjection,
                       const std::array<glm::vec3, 8> &corners);
// True when every plane has at least one corner on its inner side (conservative near edges and corners).
bool boxPassesFrustumPlanes(const std::array<std::function<bool(const glm::vec3 &)>, 6> &planes,
                            const std::array<glm::vec3, 8> &projectedCorners);
