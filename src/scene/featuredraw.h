// Features (trees, boulders, wrecks, oil) and projectiles in flight.
#pragma once

#include <glm/mat4x4.hpp>

struct FEATURE;
struct PROJECTILE;

void renderFeatureModel(FEATURE *psFeature, const glm::mat4 &viewMatrix, const glm::mat4 &perspectiveViewMatrix);
void renderProjectileModel(PROJECTILE *psProj, const glm::mat4 &viewMatrix, const glm::mat4 &perspectiveViewMatrix);
