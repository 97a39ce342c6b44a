// Weather: rain and snow particles falling around the camera.
#pragma once

#include <cstdint>

enum WT_CLASS : int32_t
{
	WT_RAIN = 0,
	WT_SNOW = 1,
	WT_NONE = 2,
};

// Allocates the particle pool unless it exists or there is no weather.
void atmosInitSystem();
// Sets the weather; the pool is allocated for rain or snow and freed for none.
void atmosChangeWeatherType(WT_CLASS type);
WT_CLASS atmosGetWeatherType();
// Whether the particle pool exists.
bool atmosHasParticlePool();
