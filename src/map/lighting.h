// Tile lighting: a static light level per tile from the sun and the slope, an ambient occlusion term from the
// surrounding hills, and each unit's own brightness following the ground under it.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

struct DROID;

// Stores the sun direction (normalised, scaled by 4096) and relights the map when it changed.
void setTheSun(glm::vec3 direction);
glm::vec3 getTheSun();
// Relights the tiles x1 <= x < x2, y1 <= y < y2.
void initLighting(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2);
// Moves a unit's brightness towards the light of the ground under it, at the pace of graphics time.
void droidUpdateIllumination(DROID *psDroid);
// Sets the renderer's fog colour to the current tileset's default.
void setDefaultFogColour();
// Hands the renderer the fog's start and end for a view distance.
void fogDistanceSetting(float distance);
