// Weather: rain and snow particles falling around the camera.
#pragma once

#include "src/control/weathertypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

// Allocates the particle pool unless it exists or there is no weather.
void atmosInitSystem();
// Sets the weather; the pool is allocated for rain or snow and freed for none.
void atmosChangeWeatherType(WT_CLASS type);
WT_CLASS atmosGetWeatherType();
// Whether the particle pool exists.
bool atmosHasParticlePool();

// Adds a particle at (x, height, y) from the next free slot; false when the pool is missing or full.
bool atmosAddParticle(const glm::vec3 &pos, WT_CLASS type);
// Moves, wraps, lands and spawns the particles by the frame's game-time step; nothing while paused.
void atmosUpdateParticles();
void atmosDrawParticles(const glm::mat4 &viewMatrix, const glm::mat4 &perspectiveViewMatrix);
// One particle handed over by the render bucket, and what the bucket needs to project it.
void atmosDrawBucketParticle(void *particle, const glm::mat4 &viewMatrix);
glm::vec3 atmosParticlePosition(const void *particle);
int32_t atmosParticleRadius(const void *particle);

// For checks: the particles in use, read and changed through a copy of their place and speed.
struct AtmosParticleView
{
	float x, height, y;
	float vx, vheight, vy;
};
size_t atmosLiveParticleCount();
void atmosForEachParticle(const std::function<void(AtmosParticleView &)> &fn);
