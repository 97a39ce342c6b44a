// Weather: one fixed pool of rain or snow particles that fall through a square of the map around the camera,
// spawned at a rate set by the game speed, wrapped to stay near the camera, and splashing on known water.
#include "src/scene/atmos.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/piepalette.h"
#include "src/data/miscimd.h"
#include "src/display/effects.h"
#include "src/input/keybind.h"
#include "src/main/loop.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/multiplay/multiplay.h"
#include "src/scene/camera.h"
#include "src/scene/drawshape.h"
#include "src/scene/screenpos.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <memory>
#include <new>

namespace
{
// Keeps the particles in an array of reusable slots: a non-zero status marks a live one, and
// freeing clears the status alone. The weather decides whether the array exists, so code that
// walks it tests the pointer first. An update moves the live particles, frees those that leave the
// map or land, and then spawns new ones. Drawing reads the same slots, either in one sweep or
// singly through an untyped pointer. Places and speeds are stored in the order x, height, y.
struct ATPART
{
	uint8_t status;
	uint8_t type;
	uint32_t size;
	float position[3]; // x, height, y
	float velocity[3];
	iIMDShape *imd;
};

constexpr size_t MAX_ATMOS_PARTICLES = 65536;
constexpr unsigned MI_RAIN = 24, MI_SNOW = 25, MI_SPLASH = 26;

WT_CLASS weather = WT_NONE;
std::unique_ptr<ATPART[]> particles;
// Where the search for a free slot starts; it stays on the slot filled last.
size_t freeParticle = 0;
// The fraction of a particle still owed from earlier updates.
double spawnCarry = 0.0;

void allocatePool()
{
	if (!particles && weather != WT_NONE)
	{
		// The trailing () zeroes the array, so every slot starts out free. A failed allocation
		// leaves the pointer null, which the other functions treat as having no particles.
		particles.reset(new (std::nothrow) ATPART[MAX_ATMOS_PARTICLES]());
		if (!particles)
		{
			debug(LOG_ERROR, "Failed to initialize atmos system - memory allocation failed");
		}
	}
}

iIMDShape *miscModel(unsigned index)
{
	iIMDBaseShape *model = getImdFromIndex(index);
	return model ? model->displayModel() : nullptr;
}

void freeParticleAt(ATPART &p)
{
	p.status = 0;
}

// Whether the local viewer knows the tile.
bool tileKnown(const TERRAIN_TILE *tile)
{
	// The range test comes before the shift because a viewer's number may lie outside the players'
	// slots.
	return godMode || (selectedPlayer < MAX_PLAYERS && (tile->tileExploredBits & (1u << selectedPlayer)) != 0);
}

void processParticle(ATPART &p, float dt)
{
	for (int i = 0; i < 3; ++i)
		p.position[i] += p.velocity[i] * dt;
	const float cx = float(playerCamera.p.x), cy = float(playerCamera.p.z);
	// Keeps the particle in a window 8192 wide centred on the camera. With the camera at 10000, a
	// particle at 5900 is below 5904 and moves to 14092. A single shift is made per update, so
	// after a long camera jump a particle may need several updates to catch up.
	if (p.position[0] < cx - 4096.f)
		p.position[0] += 8192.f;
	else if (p.position[0] > cx + 4096.f)
		p.position[0] -= 8192.f;
	if (p.position[2] < cy - 4096.f)
		p.position[2] += 8192.f;
	else if (p.position[2] > cy + 4096.f)
		p.position[2] -= 8192.f;
	const float x = p.position[0], y = p.position[2];
	// Runs after the wrap, which can put a particle off the map. The far limit is one tile short
	// of the edge, and the height and tile lookups below rely on this test.
	if (x < 0.f || y < 0.f || x > float(mapWidth * TILE_UNITS - TILE_UNITS) ||
	    y > float(mapHeight * TILE_UNITS - TILE_UNITS))
	{
		freeParticleAt(p);
		return;
	}
	// The ground is looked up only for low particles, which spares the lookup for those still high
	// in the air.
	if (p.position[1] < 510.f)
	{
		const int32_t ground = map_Height(int32_t(x), int32_t(y));
		if (p.position[1] < 0.f || int32_t(p.position[1]) < ground)
		{
			// Clears the status only, so the type and place are still there for the splash test
			// below.
			freeParticleAt(p);
			const TERRAIN_TILE *tile = mapTile(map_coord(int32_t(x)), map_coord(int32_t(y)));
			if (p.type == WT_RAIN && tile && terrainType(tile) == TER_WATER && tileKnown(tile))
			{
				effectSetNextScale(60);
				addEffect(Vector3i{int32_t(x), ground, int32_t(y)}, EFFECT_EXPLOSION, EXPLOSION_MODEL_FACING, true,
				          miscModel(MI_SPLASH), 0);
			}
			return;
		}
	}
	if (p.type == WT_SNOW)
	{
		// Each axis changes course on its own chance.
		if (rand() % 30 == 1)
			p.velocity[2] = float(40 - rand() % 80);
		// The new speed lies between -39 and 40, the same range as at spawning. Rain never gets
		// here and keeps its first velocity.
		if (rand() % 30 == 1)
			p.velocity[0] = float(40 - rand() % 80);
	}
}

void drawParticle(const ATPART &p, const glm::mat4 &modelMatrix, const glm::mat4 &viewMatrix)
{
	if (p.imd)
		pie_Draw3DShape(p.imd, 0, 0, pal_Colours[1], 0, 0, modelMatrix, viewMatrix);
}

glm::mat4 facingRotation()
{
	// Turns by the negated camera angles, first about the vertical axis and then about the x axis,
	// so the models face the viewer.
	glm::mat4 R = glm::rotate(glm::mat4(1.f), angleToRadians(-playerCamera.r.y), glm::vec3(0.f, 1.f, 0.f));
	return glm::rotate(R, angleToRadians(-playerCamera.r.x), glm::vec3(1.f, 0.f, 0.f));
}

glm::mat4 particleMatrix(const ATPART &p, const glm::mat4 &facingScaled)
{
	// The map's y runs against the z axis of the drawn world, hence the minus. Scale and rotation
	// apply before the move, so they act about the particle's own centre.
	return glm::translate(glm::mat4(1.f), glm::vec3(p.position[0], p.position[1], -p.position[2])) * facingScaled;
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
		// Must be set before allocatePool, which does nothing while the weather is none. A change
		// between rain and snow keeps the pool, and particles already falling keep their own type
		// until they land.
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

bool atmosAddParticle(const glm::vec3 &pos, WT_CLASS type)
{
	if (!particles)
		return false;
	// The slot under the cursor is usually the one filled by the previous call, so the search
	// steps on from there. The count of tries ends it when no slot is free; without that a full
	// pool would loop forever.
	if (particles[freeParticle].status)
	{
		size_t tries = 0;
		do
		{
			freeParticle = freeParticle + 1 >= MAX_ATMOS_PARTICLES ? 1 : freeParticle + 1;
			if (++tries > MAX_ATMOS_PARTICLES - 2)
				return false;
		} while (particles[freeParticle].status);
	}
	ATPART &p = particles[freeParticle];
	p.status = 1;
	p.type = uint8_t(type);
	p.position[0] = pos.x;
	p.position[1] = pos.y;
	p.position[2] = pos.z;
	const int r1 = rand(), r2 = rand(), r3 = rand();
	if (type == WT_SNOW)
	{
		p.imd = miscModel(MI_SNOW);
		p.size = 80;
		// Snow drifts sideways at -39 to 40 and falls at 80 to 119. Rain, below, drifts at 0 to 49
		// and falls at 700 to 999.
		p.velocity[0] = float(40 - r1 % 80);
		p.velocity[1] = float(-(r2 % 40) - 80);
		p.velocity[2] = float(40 - r3 % 80);
	}
	else
	{
		p.imd = miscModel(MI_RAIN);
		p.size = 50;
		p.velocity[0] = float(r1 % 50);
		p.velocity[1] = float(-(r2 % 300) - 700);
		p.velocity[2] = float(r3 % 50);
	}
	return true;
}

void atmosUpdateParticles()
{
	if (!particles || isGamePaused() || weather == WT_NONE)
		return;
	const float dt = graphicsTimeFraction;
	// Existing particles move before new ones are added, so a new particle is first drawn at its
	// spawning height.
	for (size_t i = 0; i < MAX_ATMOS_PARTICLES; ++i)
		if (particles[i].status)
			processParticle(particles[i], dt);

	const GameTimeFraction speed = getGameTimeModifier();
	if (speed.denominator == 0)
		return;
	// Carries the fraction over so that the average rate holds. At normal speed rain adds 4.5 an
	// update: the first spawns 4 and keeps 0.5, the next reaches 5.0 and spawns 5.
	spawnCarry += double(speed.numerator) / double(speed.denominator) * (weather == WT_RAIN ? 4.5 : 2.0);
	const int count = int(spawnCarry);
	spawnCarry -= count;
	for (int i = 0; i < count; ++i)
	{
		const int32_t x = playerCamera.p.x + (rand() % 64 - 32) * TILE_UNITS;
		const int32_t y = playerCamera.p.z + (rand() % 64 - 32) * TILE_UNITS;
		// A place off the map is dropped and not drawn again, so fewer particles appear when the
		// camera is near an edge.
		if (x > 0 && x < mapWidth * TILE_UNITS - TILE_UNITS && y > 0 && y < mapHeight * TILE_UNITS - TILE_UNITS)
			atmosAddParticle(glm::vec3(float(x), 1000.f, float(y)), weather);
	}
}

void atmosDrawParticles(const glm::mat4 &viewMatrix, const glm::mat4 &perspectiveViewMatrix)
{
	if (!particles || weather == WT_NONE)
		return;
	const glm::mat4 R = facingRotation();
	uint32_t scaledSize = 0;
	glm::mat4 facingScaled(1.f);
	for (size_t i = 0; i < MAX_ATMOS_PARTICLES; ++i)
	{
		const ATPART &p = particles[i];
		int32_t depth = 0;
		if (!p.status || !pointOnScreen(int32_t(p.position[0]), int32_t(p.position[2]), int32_t(p.position[1]),
		                                perspectiveViewMatrix, depth))
			continue;
		// The rotation is the same for the whole sweep, so the scaled matrix is rebuilt only when
		// the size changes. Size is a percentage: 80 scales by 0.8. The starting value 0 matches
		// no spawned size, which forces the first build.
		if (p.size != scaledSize)
		{
			scaledSize = p.size;
			facingScaled = glm::scale(R, glm::vec3(float(p.size) / 100.f));
		}
		drawParticle(p, particleMatrix(p, facingScaled), viewMatrix);
	}
}

void atmosDrawBucketParticle(void *particle, const glm::mat4 &viewMatrix)
{
	// The pointer must be to a live ATPART; it dangles once the weather is set to none and the
	// pool is freed.
	const ATPART &p = *static_cast<const ATPART *>(particle);
	drawParticle(p, particleMatrix(p, glm::scale(facingRotation(), glm::vec3(float(p.size) / 100.f))), viewMatrix);
}

glm::vec3 atmosParticlePosition(const void *particle)
{
	const ATPART &p = *static_cast<const ATPART *>(particle);
	return {p.position[0], p.position[1], p.position[2]};
}

int32_t atmosParticleRadius(const void *particle)
{
	const ATPART &p = *static_cast<const ATPART *>(particle);
	return p.imd ? p.imd->sphereRadius : 0;
}

size_t atmosLiveParticleCount()
{
	size_t n = 0;
	if (particles)
		for (size_t i = 0; i < MAX_ATMOS_PARTICLES; ++i)
			n += particles[i].status != 0;
	return n;
}

void atmosForEachParticle(const std::function<void(AtmosParticleView &)> &fn)
{
	if (!particles)
		return;
	for (size_t i = 0; i < MAX_ATMOS_PARTICLES; ++i)
		if (particles[i].status)
		{
			ATPART &p = particles[i];
			AtmosParticleView view{p.position[0], p.position[1], p.position[2], p.velocity[0], p.velocity[1],
			                       p.velocity[2]};
			// The callback works on a copy, which is written back afterwards, so it can't alter
			// type or status. It must not set the weather to none, since that would free the slot
			// this loop is about to write.
			fn(view);
			p.position[0] = view.x;
			p.position[1] = view.height;
			p.position[2] = view.y;
			p.velocity[0] = view.vx;
			p.velocity[1] = view.vheight;
			p.velocity[2] = view.vy;
		}
}
