// Pieces thrown off a destroyed unit: its mount, gun and debris, or a person's body parts.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

struct DROID;

void throwDroidDebris(const DROID *psDroid, uint32_t birthTime, const glm::vec3 &velocity);
void throwDroidBodyParts(const DROID *psDroid, const glm::vec3 &velocity);
// The dying model plays where the unit stands, for a unit the local player fully sees.
void addDroidDyingEffect(const DROID *psDroid, const glm::vec3 &velocity);
