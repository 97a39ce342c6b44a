// The per-frame effect pass: each group's motion, frames, spawns, lights and end, the live effects on drawn tiles
// handed to the render buckets, and the smoke, sparks and hum of working buildings.
#include "src/display/effects.h"

#include "lib/framework/affine3f.h"
#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/pielighting.h"
#include "lib/sdl/frame.h"
#include "lib/sdl/inputstate.h"
#include "lib/sound/audio.h"
#include "src/control/launchstate.h"
#include "src/data/miscimd.h"
#include "src/main/loop.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/objects/objmem.h"
#include "src/scene/scenequeue.h"
#include "src/scene/viewgrid.h"
#include "src/structure/structuredef.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

// Ends an effect. The updaters below return true right after calling it, or first copy what they
// still need, because the record must not be read, moved or drawn once it is freed.
void effectPoolFree(VisualEffect &effect);

namespace
{
const PIELIGHT RED = pal_RGBA(255, 0, 0, 255);
// graphicsTime of the last run of each of the 103 structure groups; a structure belongs to group
// id % 103, so id 310 falls in group 1.
std::array<uint32_t, 103> structureEffectTimes{};

PIELIGHT colour(uint8_t r, uint8_t g, uint8_t b)
{
	return pal_RGBA(r, g, b, 255);
}

// A headless game draws no frame, so nothing reads or clears its lights: kept, they would pile up for the whole game.
void addLight(const VisualEffect &e, int32_t range, PIELIGHT c, int32_t heightOffset = 0)
{
	if (headlessRequestedFlag())
		return;
	FrameLight light;
	light.position = glm::ivec3(int32_t(e.position.x), int32_t(e.position.y) + heightOffset, int32_t(e.position.z));
	// The light's range is unsigned, so a negative value is raised to zero here instead of turning
	// into a huge one.
	light.range = uint32_t(std::max(range, 0));
	light.colour = c;
	pie_CurrentLightingData().lights.push_back(light);
}

Vector3i at(const VisualEffect &e, int dh = 0)
{
	return {int32_t(e.position.x), int32_t(e.position.y) + dh, int32_t(e.position.z)};
}

void move(VisualEffect &e, float dt)
{
	e.position += e.velocity * dt;
}

// True when the effect ended (and was freed).
// Debris and dust flung past any map edge end there: the ground height is only known on the map.
bool offMap(const VisualEffect &e)
{
	const float x = e.position.x, y = e.position.z;
	return x < 0.f || y < 0.f || x >= float(world_coord(mapWidth)) || y >= float(world_coord(mapHeight));
}

// Advances the animation by at most one frame, however late the call: with a frameDelay of 100 and
// 350 ms passed it steps once and the delay starts again from now. A missing model counts as past
// the last frame, where a cyclic effect wraps to 0 unless alwaysEnd is set and others are freed.
// True means freed.
bool singleFrameStep(VisualEffect &e, bool alwaysEnd = false)
{
	if (graphicsTime - e.lastFrame <= e.frameDelay)
		return false;
	e.lastFrame = graphicsTime;
	++e.frameNumber;
	if (!e.imd || e.frameNumber >= e.imd->numFrames)
	{
		if ((e.control & EFFECT_CONTROL_CYCLIC) && !alwaysEnd)
			e.frameNumber = 0;
		else
		{
			effectPoolFree(e);
			return true;
		}
	}
	return false;
}

// Blinks by specific within a 2000 ms cycle: 0 is shown throughout, 1 from 400 to 1599 and 2 from
// 800 to 1199. It decides the marker's light; the frames run on regardless.
bool boundaryMarkerShown(const VisualEffect &e)
{
	const uint32_t t = graphicsTime % 2000;
	return e.specific == 0 || (e.specific == 1 && t >= 400 && t <= 1599) || (e.specific == 2 && t >= 800 && t <= 1199);
}

bool updateExplosion(VisualEffect &e, float dt)
{
	if (e.control & EFFECT_CONTROL_LIT)
	{
		const uint32_t p = e.lifeSpan ? (graphicsTime - e.birthTime) * 100 / e.lifeSpan : 101;
		// Brightness climbs to 50 at half life and falls back: at 30 or 70 percent b is 30 and the
		// range 45. Past its lifeSpan, or with none, the effect is lit at a steady 100, range 150.
		const int32_t b = (e.lifeSpan == 0 || p > 100) ? 100 : (p <= 50 ? int32_t(p) : int32_t(100 - p));
		if (e.type != EXPLOSION_BOUNDARY_MARKER || boundaryMarkerShown(e))
			addLight(e, b + b / 2, RED);
	}
	if (e.type == EXPLOSION_SHOCKWAVE)
	{
		// The frame follows the wave's size instead of the clock: at size 250 a model of 10 frames
		// shows frame 5. The size grows by 1000 a second and the wave ends above 400, so the
		// stepping further down does not apply.
		e.frameNumber = e.imd ? uint8_t(float(e.size) / 500.f * float(e.imd->numFrames)) : 0;
		e.size = uint16_t(e.size + int(dt * 1000.f));
		addLight(e, e.size + 200, colour(255, 255, 0));
		if (e.size > 400)
		{
			effectPoolFree(e);
			return true;
		}
		return false;
	}
	// Catches up on missed frames: with a frameDelay of 50 and 120 ms passed, two frames go by and
	// lastFrame moves on by 100, leaving 20 ms for the next call. A zero delay must stay out, as
	// lastFrame would stand still and a boundary marker, which wraps, would loop forever.
	while (e.frameDelay > 0 && graphicsTime - e.lastFrame > e.frameDelay)
	{
		e.lastFrame += e.frameDelay;
		++e.frameNumber;
		if (e.type == EXPLOSION_BOUNDARY_MARKER)
		{
			if (!e.imd || e.frameNumber >= e.imd->numFrames)
				e.frameNumber = 0;
		}
		else if (!e.imd || e.frameNumber >= e.imd->numFrames)
		{
			effectPoolFree(e);
			return true;
		}
	}
	if (e.type != EXPLOSION_BOUNDARY_MARKER && !e.imd)
	{
		effectPoolFree(e);
		return true;
	}
	if (!isGamePaused() && e.type == EXPLOSION_POWER_SPARK)
		e.position.y += e.velocity.y * dt;
	return false;
}

// Smoke without the cyclic flag dies with its last frame and its lifeSpan is not looked at; with
// the flag the animation repeats until lifeSpan has passed.
bool updateSmoke(VisualEffect &e, float dt)
{
	while (e.frameDelay > 0 && graphicsTime - e.lastFrame > e.frameDelay)
	{
		e.lastFrame += e.frameDelay;
		++e.frameNumber;
		if (!e.imd || e.frameNumber >= e.imd->numFrames)
		{
			if (!(e.control & EFFECT_CONTROL_CYCLIC))
			{
				effectPoolFree(e);
				return true;
			}
			e.frameNumber = 0;
			if (e.type == SMOKE_DRIFTING)
			{
				// Each wrap of the animation gives drifting smoke a new course: x 0 to 19, y -9 to
				// 10 and a climb of 10 to 29 units a second.
				const float x = float(rand() % 20), y = float(10 - rand() % 20), h = float(10 + rand() % 20);
				e.velocity = {x, h, y};
			}
		}
	}
	move(e, dt);
	if ((e.control & EFFECT_CONTROL_CYCLIC) && graphicsTime - e.birthTime > e.lifeSpan)
	{
		effectPoolFree(e);
		return true;
	}
	return false;
}

bool updateGraviton(VisualEffect &e, float dt)
{
	if (e.type != GRAVITON_BODY_PART)
		addLight(e, 128, colour(255, 255, 0));
	move(e, dt);
	const int32_t x = int32_t(e.position.x), y = int32_t(e.position.z);
	// Must come before map_Height below, since the piece has just moved and may have left the map.
	if (offMap(e))
	{
		effectPoolFree(e);
		return true;
	}
	const int32_t g = map_Height(x, y);
	// Under the ground while still rising: the piece flew into a slope and is removed, not
	// bounced.
	if (e.position.y < float(g) && e.velocity.y > 0.f)
	{
		effectPoolFree(e);
		return true;
	}
	// lastFrame is the time of the last trail puff here. It is renewed just when one is spawned,
	// so a piece too close to the ground trails again as soon as it is high enough.
	if (graphicsTime > e.lastFrame + e.frameDelay)
	{
		if (e.type == GRAVITON_DEBRIS || (e.type == GRAVITON_HEAVY_DEBRIS && e.position.y > float(g + 10)))
		{
			e.lastFrame = graphicsTime;
			addEffect(at(e), EFFECT_SMOKE, SMOKE_TRAIL, false, nullptr, 0);
		}
		else if (e.type == GRAVITON_BODY_PART && e.position.y > float(g + 5))
		{
			e.lastFrame = graphicsTime;
			addEffect(at(e), EFFECT_BLOOD, BLOOD_DROP, false, nullptr, 0);
		}
	}
	for (int k = 0; k < 3; ++k)
		e.rotation[k] += int32_t(float(e.spin[k]) * dt);
	// Gravity of 800 units per second squared, 16 for a dt of 0.02. It follows the move, so the
	// new speed counts from the next frame.
	e.velocity.y -= 800.f * dt;
	if (x <= 128 || y <= 128)
	{
		effectPoolFree(e);
		return true;
	}
	if (int32_t(e.position.y) >= g)
		return false;
	const TERRAIN_TILE *tile = mapTile(x / TILE_UNITS, y / TILE_UNITS);
	if (tile && terrainType(tile) == TER_WATER)
	{
		effectPoolFree(e);
		return true;
	}
	if (int32_t(e.velocity.y) >= 0)
		return false;
	// A hard landing bounces while specific, the bounce count, is at most 2: falling at 100 with
	// 40 sideways, the piece leaves at 50 upwards with 20 sideways. At 16 or slower it comes to
	// rest.
	if (std::fabs(e.velocity.y) > 16.f && e.specific <= 2)
	{
		++e.specific;
		e.velocity.x /= 2.f;
		e.velocity.z /= 2.f;
		e.velocity.y *= -0.5f;
		e.position.y = float(g);
		return false;
	}
	// Copied before the free, because the closing explosion still needs the type and position.
	// Body parts end without one.
	const VisualEffect landed = e;
	effectPoolFree(e);
	if (landed.type != GRAVITON_BODY_PART)
		addEffect(at(landed, 10), EFFECT_EXPLOSION, EXPLOSION_SIZED, false, nullptr, 0);
	return true;
}

bool updateDestruction(VisualEffect &e)
{
	const uint32_t life = std::max<uint32_t>(e.lifeSpan, 1);
	const int32_t p = int32_t(std::min<uint32_t>((graphicsTime - e.birthTime) * 100 / life, 100));
	// Rises from 0 to 50 at half life and back to 0. A quarter through, b is 25, which gives a
	// structure a range of 250, a power generator 300 and the rest 100.
	const int32_t b = 50 - std::abs(50 - p);
	if (e.type == DESTRUCTION_STRUCTURE)
		addLight(e, 10 * b, RED);
	else if (e.type == DESTRUCTION_POWER_GEN)
		addLight(e, 12 * b, colour(255, 255, 255));
	else
		addLight(e, 4 * b, RED);
	if (graphicsTime > e.birthTime + e.lifeSpan)
	{
		effectPoolFree(e);
		return true;
	}
	int32_t h = 16;
	if (e.type == DESTRUCTION_SKYSCRAPER)
	{
		// A skyscraper skips the last tenth of its life and ends in one large explosion instead;
		// the position is taken before the record is freed.
		if (graphicsTime - e.birthTime > uint32_t(e.lifeSpan) * 9 / 10)
		{
			const Vector3i pos = at(e);
			effectPoolFree(e);
			addEffect(pos, EFFECT_EXPLOSION, EXPLOSION_LARGE, false, nullptr, 0);
			return true;
		}
		// Spawns sink with the collapsing tower: with a model top of 400, half way through they
		// appear 200 above the base.
		const float left = std::max(0.f, 1.f - float(graphicsTime - e.birthTime) / float(life));
		h = e.imd ? int32_t(float(e.imd->boundsMax.y) * left) : 0;
	}
	if (graphicsTime - e.lastFrame <= e.frameDelay)
		return false;
	e.lastFrame = graphicsTime;
	int s = 1, q = 1;
	switch (e.type)
	{
	case DESTRUCTION_STRUCTURE:
	case DESTRUCTION_POWER_GEN:
		s = 64, q = 32;
		break;
	case DESTRUCTION_UNIT:
	case DESTRUCTION_WALL:
	case DESTRUCTION_FEATURE:
		s = 21, q = 21;
		break;
	case DESTRUCTION_SKYSCRAPER:
		s = 128, q = 128;
		break;
	default:
		ASSERT(false, "Weirdy destruction type effect");
	}
	// Scatters the spawn over a square around the centre: with s = 64 each side varies from -63 to
	// +64. Except for skyscrapers, up to q - 1 is added to the height.
	Vector3i pos;
	pos.x = int32_t(e.position.x) + s - rand() % (2 * s);
	pos.z = int32_t(e.position.z) + s - rand() % (2 * s);
	pos.y = int32_t(e.position.y) + h + (e.type == DESTRUCTION_SKYSCRAPER ? 0 : rand() % q);
	// One draw of 15 picks the spawn: 0 and 11 smoke, 1 to 5 an explosion sized by the type, 6 to
	// 10 debris, 12 and 13 a small explosion. 14 plays a sound, or nothing late in the effect's
	// life.
	const int r = rand() % 15;
	const int type = e.type;
	if (r == 0 || r == 11)
		addEffect(pos, EFFECT_SMOKE, SMOKE_DRIFTING, false, nullptr, 0);
	else if (r >= 1 && r <= 5)
		addEffect(pos, EFFECT_EXPLOSION,
		          type == DESTRUCTION_STRUCTURE    ? EXPLOSION_MEDIUM
		          : type == DESTRUCTION_SKYSCRAPER ? EXPLOSION_LARGE
		                                           : EXPLOSION_SMALL,
		          false, nullptr, 0);
	else if (r >= 6 && r <= 10)
	{
		iIMDBaseShape *debris = getRandomDebrisImd();
		addEffect(pos, EFFECT_GRAVITON, type == DESTRUCTION_STRUCTURE ? GRAVITON_HEAVY_DEBRIS : GRAVITON_DEBRIS, true,
		          debris ? debris->displayModel() : nullptr, 0);
	}
	else if (r == 12 || r == 13)
		addEffect(pos, EFFECT_EXPLOSION, EXPLOSION_SMALL, false, nullptr, 0);
	else if (graphicsTime - e.birthTime < uint32_t(e.lifeSpan) * 3 / 4)
		// During the first three quarters of the effect's own life.
		audio_PlayTrackAtPosition(int(e.position.x), int(e.position.z), 272);
	return false;
}

bool updateSatLaser(VisualEffect &e)
{
	const int32_t X = int32_t(e.position.x), Y = int32_t(e.position.y), Z = int32_t(e.position.z);
	// baseScale serves as a flag for the opening burst and is cleared on the first update. The
	// state file stores it, so a beam loaded after its burst does not repeat it.
	if (e.baseScale)
	{
		e.baseScale = 0;
		for (int i = 0; i < 16; ++i)
		{
			const int32_t x = X + 200 - rand() % 400, z = Z + 200 - rand() % 400, y = Y + rand() % 100;
			addEffect(Vector3i{x, y, z}, EFFECT_EXPLOSION, EXPLOSION_MEDIUM, false, nullptr, 0);
		}
		audio_PlayTrackAtPosition(X, Z, 272);
		addEffect(Vector3i{X, Y + 64, Z}, EFFECT_EXPLOSION, EXPLOSION_SHOCKWAVE, false, nullptr, 0);
		for (uint32_t k = uint32_t(Y); k < uint32_t(Y) + 1064; k += 56)
			for (int n = 0; n <= 6; ++n)
			{
				// Steps of 30 degrees in 16-bit angle units, n = 3 giving 16384, a quarter turn.
				// The four mirrored points complete each ring of the column, and kx shifts the
				// rings sideways as k grows.
				const uint16_t a = uint16_t(245760 * n / 45);
				const int32_t s = iSineR(a, 80), c = iCosineR(a, 80);
				const int32_t kx = X + int32_t(k / 64);
				const int32_t ky = Y + int32_t(k);
				const Vector3i points[4] = {{kx + s, ky, Z + c},
				                            {kx - s, ky, Z - c},
				                            {kx + s, ky, Z - c},
				                            {kx - s, ky, Z + c}};
				for (const Vector3i &pt : points)
				{
					effectSetNextAuxValue(100);
					addEffect(pt, EFFECT_EXPLOSION, EXPLOSION_MEDIUM, false, nullptr, 0);
				}
			}
	}
	if (graphicsTime - e.birthTime > 999)
	{
		effectPoolFree(e);
		return true;
	}
	addLight(e, 800, colour(0, 0, 255));
	return false;
}

bool offMap(int32_t x, int32_t y)
{
	return x < 0 || y < 0 || x >= mapWidth * TILE_UNITS || y >= mapHeight * TILE_UNITS;
}

bool updateFire(VisualEffect &e)
{
	const uint32_t life = std::max<uint32_t>(e.lifeSpan, 1);
	const int32_t p = int32_t(std::min<uint32_t>((graphicsTime - e.birthTime) * 100 / life, 100));
	// The glow widens with age: at half life a radius of 64 gives a range of 192. It sits 28 above
	// the fire.
	addLight(e, p * e.radius * 6 / 100, RED, 28);
	// At least 1, because the random spots below are taken modulo this value and a zero would
	// divide by zero.
	const int radius = std::max<int>(e.radius, 1);
	if (graphicsTime - e.lastFrame > e.frameDelay)
	{
		e.lastFrame = graphicsTime;
		const int32_t x = int32_t(e.position.x), y = int32_t(e.position.z);
		const int ax = rand() % radius, bx = rand() % (2 * radius);
		const int ay = rand() % radius, by = rand() % (2 * radius);
		const int32_t x1 = x + (ax - bx), y1 = y + (ay - by);
		// A flame spot off the map ends the whole fire, not just this flame; the spot's height is
		// asked for after the test.
		if (offMap(x1, y1))
		{
			effectPoolFree(e);
			return true;
		}
		addEffect(Vector3i{x1, map_Height(x1, y1), y1}, EFFECT_EXPLOSION,
		          e.type == FIRE_FLAMING ? EXPLOSION_FLAME : EXPLOSION_SMALL, false, nullptr, 0);
		const int r = rand() % radius;
		if (e.type == FIRE_OIL || e.type == FIRE_FLAMING)
		{
			const int32_t sx = x + r / 2 - rand() % radius;
			const int32_t sy = y + (rand() % radius) / 2 - rand() % radius;
			addEffect(Vector3i{sx, map_Height(sx, sy), sy}, EFFECT_SMOKE, SMOKE_BURNING, false, nullptr, 0);
		}
		else
		{
			const int32_t sx = x + r - rand() % (2 * radius);
			const int32_t sy = y + rand() % radius - rand() % (2 * radius);
			if (offMap(sx, sy))
			{
				effectPoolFree(e);
				return true;
			}
			addEffect(Vector3i{sx, map_Height(sx, sy), sy}, EFFECT_EXPLOSION, EXPLOSION_SMALL, false, nullptr, 0);
		}
	}
	if (graphicsTime - e.birthTime > e.lifeSpan)
	{
		effectPoolFree(e);
		return true;
	}
	return false;
}

bool updateFirework(VisualEffect &e, float dt)
{
	move(e, dt);
	if (e.type != FIREWORK_ROCKET)
	{
		if (singleFrameStep(e))
			return true;
		if ((e.control & EFFECT_CONTROL_CYCLIC) && graphicsTime - e.birthTime > e.lifeSpan)
		{
			effectPoolFree(e);
			return true;
		}
		return false;
	}
	// For a rocket, size is the height at which it bursts; until it climbs past that it leaves a
	// puff of smoke on each update.
	if (uint32_t(int32_t(e.position.y)) <= e.size)
	{
		addEffect(at(e), EFFECT_SMOKE, SMOKE_TRAIL, false, nullptr, 0);
		return false;
	}
	const VisualEffect rocket = e;
	effectPoolFree(e);
	const int32_t x = int32_t(rocket.position.x), h = int32_t(rocket.position.y), y = int32_t(rocket.position.z);
	addEffect(Vector3i{x, h + rocket.radius / 2, y}, EFFECT_EXPLOSION, EXPLOSION_MEDIUM, false, nullptr, 0);
	audio_PlayTrackAtPosition(x, y, 272);
	// Builds a sphere of stars from level rings 20 apart, its lowest point at the rocket's height.
	// rho is the ring's radius by Pythagoras: with radius 100 and i = 20, N is 80 and rho the root
	// of 180 * 20, which is 60.
	for (int i = 0; i < 2 * rocket.radius; i += 20)
	{
		const int N = std::abs(rocket.radius - i);
		const int32_t rho = int32_t(std::sqrt(double(rocket.radius + N) * double(rocket.radius - N)));
		for (int n = 0; n <= 9; ++n)
		{
			const uint16_t a = uint16_t(163840 * n / 45);
			const int32_t s = iSineR(a, rho), c = iCosineR(a, rho);
			const Vector3i points[4] = {
			    {x + s, h + i, y + c}, {x - s, h + i, y - c}, {x + s, h + i, y - c}, {x - s, h + i, y + c}};
			for (const Vector3i &pt : points)
			{
				effectSetNextAuxValue(100);
				addEffect(pt, EFFECT_FIREWORK, FIREWORK_STAR, false, nullptr, 0);
			}
		}
	}
	return true;
}

// True when the effect was freed.
bool updateEffect(VisualEffect &e, float dt)
{
	const bool paused = isGamePaused();
	// Most groups stand still while the game is paused. Explosions are still updated, apart from
	// the power spark's climb, and the death animation has no pause test of its own.
	switch (e.group)
	{
	case EFFECT_EXPLOSION:
		return updateExplosion(e, dt);
	case EFFECT_DUST_PUFF:
		if (paused)
			return false;
		if (singleFrameStep(e))
			return true;
		move(e, dt);
		if (offMap(e))
		{
			effectPoolFree(e);
			return true;
		}
		// Cyclic dust also ends where it touches the ground. The map test above has to run first,
		// since map_Height is asked at the new position.
		if ((e.control & EFFECT_CONTROL_CYCLIC) &&
		    (map_Height(int32_t(e.position.x), int32_t(e.position.z)) >= int32_t(e.position.y) ||
		     graphicsTime - e.birthTime > e.lifeSpan))
		{
			effectPoolFree(e);
			return true;
		}
		return false;
	case EFFECT_SMOKE:
		return !paused && updateSmoke(e, dt);
	case EFFECT_GRAVITON:
		return !paused && updateGraviton(e, dt);
	case EFFECT_WAYPOINT:
		// Waypoint markers stay while Shift or Ctrl is held and go on the first unpaused update
		// after release.
		if (paused || keyDown(KEY_LSHIFT) || keyDown(KEY_RSHIFT) || keyDown(KEY_LCTRL) || keyDown(KEY_RCTRL))
			return false;
		effectPoolFree(e);
		return true;
	case EFFECT_BLOOD:
		if (paused)
			return false;
		if (singleFrameStep(e, true))
			return true;
		move(e, dt);
		return false;
	case EFFECT_DESTRUCTION:
		return !paused && updateDestruction(e);
	case EFFECT_SAT_LASER:
		return !paused && updateSatLaser(e);
	case EFFECT_FIRE:
		return !paused && updateFire(e);
	case EFFECT_FIREWORK:
		return !paused && updateFirework(e, dt);
	case EFFECT_DEATH_ANIMATION:
	{
		if (!e.imd)
		{
			effectPoolFree(e);
			return true;
		}
		e.position.x += e.velocity.x * dt;
		e.position.z += e.velocity.y * dt;
		// The whole animation is timed from lastFrame, which is not moved here, on gameTime: 20
		// frames of 50 ms end after 1000 ms. A frame count below 1 is taken as 1.
		const uint32_t frames = uint32_t(std::max(1, e.imd->objanimframes));
		if (gameTime > e.lastFrame + frames * e.imd->objanimtime)
		{
			effectPoolFree(e);
			return true;
		}
		return false;
	}
	default:
		debug(LOG_ERROR, "Weirdy class of effect passed to updateEffect");
		return false;
	}
}

// Connectors keep their height in z. The point is reordered to x, height, -y, so (10, 20, 30)
// becomes (10, 30, -20), and then turned about the vertical axis by the structure's direction.
glm::ivec3 rotatedConnector(const STRUCTURE *s, const glm::ivec3 &c)
{
	Affine3F m;
	m.RotY(s->rot.direction);
	return m * glm::ivec3(c.x, c.z, -c.y);
}

void updateStructureEffects()
{
	const uint32_t frame = frameGetFrameNumber();
	const size_t i = frame % structureEffectTimes.size();
	// Each frame looks at one group. A group run within the last 1250 ms is passed over until its
	// turn comes again 103 frames later.
	if (graphicsTime <= structureEffectTimes[i] + 1250)
		return;
	structureEffectTimes[i] = graphicsTime;
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		for (STRUCTURE *s : apsStructLists[player])
		{
			if (s->id % 103 != i || s->status != STATUS_BUILT || !s->visibleForLocalDisplay() || !s->pStructureType)
				continue;
			const STRUCTURE_TYPE type = s->pStructureType->type;
			if (type == REF_FACTORY || type == REF_CYBORG_FACTORY || type == REF_VTOL_FACTORY)
			{
				const iIMDShape *model = s->sDisplay.imd ? s->sDisplay.imd->displayModel() : nullptr;
				const size_t n = model ? model->connectors.size() : 0;
				if (n == 0)
					continue;
				// Staggers the steam 150 ms apart, from a chimney that varies with the frame: with
				// 3 connectors and start 1 the delays are 150, 300 and 0.
				const size_t start = frame % n;
				for (size_t k = 0; k < n; ++k)
				{
					const glm::ivec3 offset = rotatedConnector(s, model->connectors[k]);
					const Vector3i pos{s->pos.x + offset.x, s->pos.z + offset.y, s->pos.y + offset.z};
					addEffect(pos, EFFECT_SMOKE, SMOKE_STEAM, false, nullptr, 0,
					          graphicsTime + uint32_t(150 * ((start + k) % n)));
				}
				audio_PlayTrackAtObject(s, 298);
			}
			else if (type == REF_POWER_GEN)
			{
				addEffect(Vector3i{s->pos.x, s->pos.z + 48, s->pos.y}, EFFECT_EXPLOSION, EXPLOSION_POWER_SPARK, false,
				          nullptr, 0);
				audio_PlayTrackAtObject(s, 297);
				audio_PlayTrackAtObject(s, 296);
			}
			else if (type == REF_RESOURCE_EXTRACTOR && s->pFunctionality &&
			         s->pFunctionality->resourceExtractor.psPowerGen && s->animationEvent == 1)
				audio_PlayTrackAtObject(s, 295);
		}
	}
}
} // namespace

// Stamps left from a later clock would hold the buildings' effects back until graphicsTime had
// passed them again.
void resetStructureEffectTimes()
{
	structureEffectTimes.fill(0);
}

void updateEffects(const glm::mat4 &perspectiveViewMatrix)
{
	const float dt = float(deltaGraphicsTime) / 1000.f;
	effectPoolForEach(
	    [&](VisualEffect &e)
	    {
		    // Effects born in the future, such as delayed steam, are neither moved nor drawn yet.
		    // This also keeps the unsigned ages, graphicsTime - birthTime, from wrapping round.
		    if (e.birthTime > graphicsTime)
			    return;
		    if (updateEffect(e, dt))
			    return;
		    if (worldPosInViewGrid(int32_t(e.position.x), int32_t(e.position.z)))
			    bucketAdd(BUCKET_EFFECT, &e, perspectiveViewMatrix);
	    });
	// Runs after the pool has been walked, so what it creates is first updated in the next call.
	updateStructureEffects();
}
