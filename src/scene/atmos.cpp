// The weather type and the particle pool. Moving, spawning and drawing the particles come with the scene frame.
#include "src/scene/atmos.h"

#include "lib/framework/debug.h"

#include <memory>
#include <new>

struct iIMDShape;

namespace
{
struct ATPART
{
	uint8_t status;
	uint8_t type;
	uint32_t size;
	float position[3];
	float velocity[3];
	iIMDShape *imd;
};

constexpr size_t MAX_ATMOS_PARTICLES = 65536;

WT_CLASS weather = WT_NONE;
std::unique_ptr<ATPART[]> particles;
size_t freeParticle = 0;

void allocatePool()
{
	if (!particles && weather != WT_NONE)
	{
		particles.reset(new (std::nothrow) ATPART[MAX_ATMOS_PARTICLES]());
		if (!particles)
		{
			debug(LOG_ERROR, "Failed to initialize atmos system - memory allocation failed");
		}
	}
}
} // namespace

void atmosInitSystem()
{
	allocatePool();
	freeParticle = 0;
}

void atmosChangeWeatherType(WT_CLASS type)
{
	if (type != weather)
	{
		weather = type;
		allocatePool();
		freeParticle = 0;
	}
	if (type == WT_NONE)
	{
		particles.reset();
	}
}

WT_CLASS atmosGetWeatherType()
{
	return weather;
}

bool atmosHasParticlePool()
{
	return particles != nullptr;
}
