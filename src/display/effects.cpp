// The effect pool and the creation of effects: pages of 1024 records with free lists, the per-group set-up
// tables and the "next effect" settings callers give before creating one.
#include "src/display/effects.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "src/data/miscimd.h"
#include "src/main/frontendstate.h"
#include "src/main/loop.h"
#include "src/mission/message.h"
#include "src/multiplay/playercolour.h"
#include "src/objects/baseobject.h"

#include <array>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace
{
// Creates effects and keeps them in a pool of fixed-size pages. A caller may first store settings
// in next; addEffect then fills a local record, lets setupGroup apply the group's speed, timing
// and, for many groups, model and size, and copies the result into the pool. effectPoolForEach
// walks the live records, and slots given back through effectPoolFree are reused before the pool
// grows. The set-up draws from rand(), so changing the order or number of draws changes every
// later random value.
constexpr size_t PAGE = 1024;

// Slots above highestUsed have never been filled and are not in freeSlots. liveCount equals the
// number of true entries in alive.
struct Page
{
	// Held on the heap so that references to records stay valid when the vector of pages grows and
	// moves its pages.
	std::unique_ptr<std::array<VisualEffect, PAGE>> records = std::make_unique<std::array<VisualEffect, PAGE>>();
	std::array<bool, PAGE> alive{};
	// Counts how often each slot was freed. A slot whose count wraps to 0 is retired and not
	// offered again.
	std::array<uint32_t, PAGE> generation{};
	std::deque<size_t> freeSlots;
	ptrdiff_t highestUsed = -1;
	size_t liveCount = 0;
	size_t retiredCount = 0;
};

std::vector<Page> pages(1);
size_t liveTotal = 0;

// Settings for effects still to be created. addEffect resets the colour after each effect it
// makes; the other values stay until set again, so a caller that depends on one must set it
// beforehand.
struct NextEffect
{
	uint8_t colour = 0;
	int32_t scale = 0;
	int32_t specific = 0;
	int32_t auxValue = 0;
	uint32_t lifeSpan = 0;
} next;

iIMDShape *misc(unsigned index)
{
	iIMDBaseShape *model = getDisplayImdFromIndex(index);
	return model ? model->displayModel() : nullptr;
}

enum EffectModelIndex : unsigned
{
	MI_SMALL_EXPLOSION = 0,
	MI_LARGE_EXPLOSION = 1,
	MI_DUST = 2,
	MI_SMOKE = 3,
	MI_STEAM = 14,
	MI_PLASMA = 15,
	MI_BLOOD = 19,
	MI_TRAIL_SMOKE = 20,
	MI_FLAME = 21,
	MI_POWER = 22,
	MI_FLARE = 23,
	MI_SNOW = 25,
	MI_DIRT = 27,
	MI_LIGHT = 28,
	MI_SHOCKWAVE = 29,
	MI_FLECHETTE = 43,
};

uint16_t frameCount(const VisualEffect &e)
{
	return e.imd ? e.imd->numFrames : 0;
}

// Wraps a constant as a function, so that fixed and random values fit the same pointer type in the
// table.
template <uint16_t N> uint16_t always()
{
	return N;
}

// How each kind of explosion starts: its model and size (when the caller gives no model of its own), a rising
// speed where it has one, and how long each frame shows. A kind without a frame delay of its own shows each frame
// for a random 25 to 64 ms, lives as long as its frames take (a shockwave one second) and faces the camera unless
// it is a shockwave; one with its own delay lives as long as its frames take and faces the camera.
struct ExplosionKind
{
	EFFECT_TYPE type;
	unsigned model;
	uint16_t (*size)();
	uint16_t (*frameDelay)(); // null: the random one
	std::optional<float> riseSpeed;
	bool marker; // a boundary marker keeps the next "specific" value
};

// Sizes are percentages of model scale. A small explosion gets 97 to 168, from (840 - 354) / 5 to
// 840 / 5. Sums with auxValue wrap at 256, so 200 gives a sized explosion 24. Plasma can have size
// 0 because renderExplosion derives its scale from age.
const ExplosionKind explosionKinds[] = {
    {EXPLOSION_SMALL, MI_SMALL_EXPLOSION, [] { return uint16_t((840 - 6 * (rand() % 60)) / 5); }, nullptr, {}, false},
    {EXPLOSION_SIZED, MI_SMALL_EXPLOSION, [] { return uint16_t((next.auxValue + 80) % 256); }, nullptr, {}, false},
    {EXPLOSION_MEDIUM, MI_LARGE_EXPLOSION, [] { return uint16_t(140 - rand() % 60); }, nullptr, {}, false},
    {EXPLOSION_LARGE, MI_LARGE_EXPLOSION, [] { return uint16_t(280 - 2 * (rand() % 60)); }, nullptr, {}, false},
    {EXPLOSION_FLAME, MI_FLAME, [] { return uint16_t((next.auxValue + 80) % 256); }, always<45>, {}, false},
    {EXPLOSION_FLAME_SMALL, MI_FLAME, [] { return uint16_t((next.auxValue + 10) % 256); },
     [] { return uint16_t((25 + rand() % 40) / 2); }, {}, false},
    {EXPLOSION_POWER_SPARK, MI_POWER, always<100>, always<65>, 170.f, false},
    {EXPLOSION_VANISH, MI_POWER, always<60>, nullptr, {}, false},
    {EXPLOSION_FLARE, MI_FLARE, always<100>, nullptr, {}, false},
    {EXPLOSION_PLASMA, MI_PLASMA, always<0>, always<45>, 0.f, false},
    {EXPLOSION_DIRT, MI_DIRT, always<100>, nullptr, {}, false},
    {EXPLOSION_BOUNDARY_MARKER, MI_LIGHT, always<120>, always<120>, 0.f, true},
    {EXPLOSION_SHOCKWAVE, MI_SHOCKWAVE, always<50>, nullptr, 0.f, false},
};

const ExplosionKind *explosionKind(int type)
{
	for (const ExplosionKind &kind : explosionKinds)
		if (kind.type == type)
			return &kind;
	return nullptr;
}

// A caller that sets supplied but passes a null model gets the table's model, size and speed
// instead. An unknown type with no model returns early, without any timing.
void setupExplosion(VisualEffect &e, bool supplied)
{
	const int type = e.type;
	const ExplosionKind *kind = explosionKind(type);
	// A model the caller gives keeps its own size and speed; only the frame timing is the kind's.
	if (!(supplied && e.imd))
	{
		if (!kind)
		{
			ASSERT(e.imd != nullptr, "Explosion type unknown!");
			return;
		}
		e.imd = misc(kind->model);
		e.size = kind->size();
		// Kinds with no rise speed keep the caller's vertical velocity, whereas a listed 0 clears
		// it.
		if (kind->riseSpeed)
			e.velocity.y = *kind->riseSpeed;
		if (kind->marker)
		{
			e.specific = uint8_t(next.specific);
			e.control |= 0x08;
		}
	}
	if (kind && kind->frameDelay)
	{
		e.frameDelay = kind->frameDelay();
		// Ten frames at 45 ms live 450 ms; without a model the frame count, and so the lifespan,
		// is 0.
		e.lifeSpan = uint16_t(e.frameDelay * frameCount(e));
		e.control |= EFFECT_CONTROL_FACING;
		return;
	}
	e.frameDelay = uint16_t(25 + rand() % 40);
	e.lifeSpan = type == EXPLOSION_SHOCKWAVE ? 1000 : uint16_t(e.frameDelay * frameCount(e));
	if (type != EXPLOSION_MODEL_UPRIGHT && type != EXPLOSION_SHOCKWAVE)
		e.control |= EFFECT_CONTROL_FACING;
}

// A value of base + sign * (a random 0 to range - 1); exactly base, drawing no random number, when range is 0.
struct Spread
{
	int base;
	int sign;
	int range;
	// Base 10, sign -1 and range 20 give -9 to 10. The test for range also avoids a remainder by
	// zero.
	int draw() const { return range > 0 ? base + sign * (rand() % range) : base; }
};

// How each kind of smoke starts: its drift, model, lifetime and scale. All but steam grow and cycle their frames.
struct SmokeKind
{
	EFFECT_TYPE type;
	Spread x, y, z;
	unsigned model;
	Spread lifeSpan;
	uint8_t baseScale;
	bool scaled;
};

// Steam is not scaled, so setupSmoke never reads its lifespan and base scale here.
const SmokeKind smokeKinds[] = {
    {SMOKE_DRIFTING, {0, 1, 20}, {35, 1, 30}, {10, -1, 20}, MI_SMOKE, {6000, 1, 3000}, 40, true},
    {SMOKE_BURNING, {0, 1, 20}, {40, 1, 45}, {10, -1, 20}, MI_SMOKE, {6000, 1, 3000}, 25, true},
    {SMOKE_DAMAGED_UNIT, {0, 1, 20}, {25, 1, 35}, {10, -1, 20}, MI_SMOKE, {3000, 1, 3000}, 17, true},
    {SMOKE_COLLAPSE, {10, -1, 20}, {10, 1, 20}, {10, -1, 20}, MI_SMOKE, {3000, 1, 3000}, 80, true},
    {SMOKE_STEAM, {0, 1, 0}, {0, 1, 5}, {0, 1, 0}, MI_STEAM, {0, 1, 0}, 0, false},
    {SMOKE_TRAIL, {0, 1, 20}, {5, 1, 10}, {10, -1, 20}, MI_TRAIL_SMOKE, {1200, 1, 0}, 25, true},
};

// Replaces any velocity and model the caller gave. An unknown type ends with no model, and
// renderEffect then skips it.
void setupSmoke(VisualEffect &e)
{
	const SmokeKind *kind = nullptr;
	for (const SmokeKind &k : smokeKinds)
		if (k.type == e.type)
			kind = &k;
	if (kind)
	{
		// One declaration: the drift's random numbers are drawn in the order x, y, z.
		const float x = float(kind->x.draw()), y = float(kind->y.draw()), z = float(kind->z.draw());
		e.velocity = {x, y, z};
		e.imd = misc(kind->model);
		if (kind->scaled)
		{
			e.lifeSpan = uint16_t(kind->lifeSpan.draw());
			e.baseScale = kind->baseScale;
			e.control |= EFFECT_CONTROL_CYCLIC | EFFECT_CONTROL_SCALED;
		}
	}
	else
	{
		ASSERT(false, "Weird smoke type");
		e.imd = nullptr;
	}
	e.control |= EFFECT_CONTROL_FACING;
	e.frameDelay = uint16_t(40 + rand() % 30);
}

// Sets no model, so the caller has to supply one. Heavy debris gets a velocity of its own; the
// other two kinds add sideways scatter to the caller's velocity, keeping the motion they were
// given, and replace only y.
void setupGraviton(VisualEffect &e)
{
	switch (e.type)
	{
	case GRAVITON_HEAVY_DEBRIS:
	{
		const float x = float(200 - rand() % 300), y = float(300 + rand() % 100) * 1.25f, z = float(200 - rand() % 300);
		e.velocity = {x, y, z};
		e.size = uint16_t(120 + rand() % 30);
		break;
	}
	case GRAVITON_DEBRIS:
		e.velocity.x += float(200 - rand() % 300) * 0.5f;
		e.velocity.z += float(200 - rand() % 300) * 0.5f;
		e.velocity.y = float(300 + rand() % 100);
		break;
	case GRAVITON_BODY_PART:
		e.velocity.x += float(50 - rand() % 100);
		e.velocity.z += float(50 - rand() % 100);
		e.velocity.y = 12.f;
		break;
	default:
		ASSERT(false, "Weirdy type of graviton");
	}
	for (int k = 0; k < 3; ++k)
		e.rotation[k] = rand() % 65536;
	// Spin runs from 3640 to 21843 on each axis, so no axis starts without it.
	for (int k = 0; k < 3; ++k)
		e.spin[k] = 3640 + rand() % 18204;
	e.control |= 0x08;
	e.frameDelay = uint16_t(e.type == GRAVITON_BODY_PART ? 200 + rand() % 100 : 100 + rand() % 50);
}

void setupFirework(VisualEffect &e)
{
	// A rocket climbs at 400 to 599 and is not drawn by renderEffect. The other fireworks sink at
	// 20 to 59 and pick one of three looks at random.
	if (e.type == FIREWORK_ROCKET)
	{
		const float x = float(200 - rand() % 400), y = float(400 + rand() % 200), z = float(200 - rand() % 400);
		e.velocity = {x, y, z};
		e.lifeSpan = 3000;
		e.radius = uint16_t(80 + rand() % 150);
		e.size = uint16_t(300 + rand() % 300);
		e.imd = misc(MI_FLECHETTE);
	}
	else
	{
		const float x = float(20 - rand() % 40), y = float(-(rand() % 40) - 20), z = float(20 - rand() % 40);
		e.velocity = {x, y, z};
		e.lifeSpan = 4000;
		switch (rand() % 3)
		{
		case 1:
			e.imd = misc(MI_SNOW);
			e.size = 60;
			e.control |= EFFECT_CONTROL_CYCLIC;
			break;
		case 2:
			e.imd = misc(MI_FLAME);
			e.size = 40;
			break;
		default:
			e.imd = misc(MI_FLECHETTE);
			e.size = 45;
		}
	}
	e.frameDelay = uint16_t(50 + 2 * (rand() % 40));
}

// How long each kind of destruction shows a frame and lasts; a skyscraper's takes up to a second longer at random,
// and any other kind's 3.5 seconds.
struct DestructionKind
{
	EFFECT_TYPE type;
	uint16_t frameDelay;
	Spread lifeSpan;
};

const DestructionKind destructionKinds[] = {
    {DESTRUCTION_UNIT, 200, {1500, 1, 0}},
    {DESTRUCTION_POWER_GEN, 50, {1750, 1, 0}},
    {DESTRUCTION_WALL, 100, {875, 1, 0}},
    {DESTRUCTION_FEATURE, 100, {875, 1, 0}},
    {DESTRUCTION_SKYSCRAPER, 100, {1500, 1, 1000}},
};

void setupDestruction(VisualEffect &e)
{
	// Filled with the defaults first and replaced by a matching row, so a type missing from the
	// table still gets valid timing.
	DestructionKind kind{EFFECT_TYPE(e.type), 100, {3500, 1, 0}};
	for (const DestructionKind &k : destructionKinds)
		if (k.type == e.type)
			kind = k;
	e.frameDelay = kind.frameDelay;
	e.lifeSpan = uint16_t(kind.lifeSpan.draw());
}

// Runs after addEffect has copied the caller's values, so each case may keep, add to or overwrite
// them. Destruction, laser and fire effects are given no model here.
void setupGroup(VisualEffect &e, bool specified)
{
	switch (e.group)
	{
	case EFFECT_EXPLOSION:
		setupExplosion(e, specified);
		break;
	case EFFECT_DUST_PUFF:
		e.velocity = {0.f, float(-(rand() % 3)), 0.f};
		e.frameDelay = uint16_t(40 + rand() % 30);
		e.imd = misc(MI_DUST);
		e.lifeSpan = 5000;
		e.control |= 0x14;
		break;
	case EFFECT_SMOKE:
		setupSmoke(e);
		break;
	case EFFECT_GRAVITON:
		setupGraviton(e);
		break;
	case EFFECT_WAYPOINT:
		e.imd = pProximityMsgIMD ? pProximityMsgIMD->displayModel() : nullptr;
		e.control |= 0x08;
		break;
	case EFFECT_BLOOD:
		e.frameDelay = 150;
		e.velocity.y = float(-(rand() % 20) - 20);
		e.imd = misc(MI_BLOOD);
		e.size = uint16_t(130 - rand() % 60);
		break;
	case EFFECT_DESTRUCTION:
		setupDestruction(e);
		break;
	case EFFECT_SAT_LASER:
		e.baseScale = 1;
		break;
	case EFFECT_FIRE:
		e.frameDelay = 300;
		// The casts keep the low 16 bits, so a lifespan of 70000 would be stored as 4464. The
		// birth time becomes the current graphicsTime, whatever the caller passed.
		e.radius = uint16_t(next.auxValue);
		e.lifeSpan = uint16_t(next.lifeSpan);
		e.birthTime = graphicsTime;
		e.control |= 0x08;
		break;
	case EFFECT_FIREWORK:
		setupFirework(e);
		break;
	case EFFECT_DEATH_ANIMATION:
		e.lastFrame = gameTime;
		break;
	default:
		ASSERT(false, "Weirdy group type for an effect");
	}
}

// The slot must be alive: freeing it twice would queue it twice and take the unsigned counts too
// low. effectPoolFree checks this before calling.
void freeSlot(Page &page, size_t slot)
{
	page.alive[slot] = false;
	--page.liveCount;
	--liveTotal;
	if (++page.generation[slot] == 0)
		++page.retiredCount;
	else
		page.freeSlots.push_back(slot);
}
} // namespace

// Takes the longest-waiting free slot of the first page that has one, otherwise the next unused
// slot of the last page. A page is added only when highestUsed has reached 1023 there, so earlier
// pages never hold unused slots.
void effectPoolAdd(const VisualEffect &effect)
{
	for (Page &page : pages)
	{
		if (!page.freeSlots.empty())
		{
			const size_t slot = page.freeSlots.front();
			page.freeSlots.pop_front();
			(*page.records)[slot] = effect;
			page.alive[slot] = true;
			++page.liveCount;
			++liveTotal;
			return;
		}
	}
	if (pages.back().highestUsed + 1 >= ptrdiff_t(PAGE))
		pages.emplace_back();
	Page &page = pages.back();
	const size_t slot = size_t(++page.highestUsed);
	(*page.records)[slot] = effect;
	page.alive[slot] = true;
	++page.liveCount;
	++liveTotal;
}

void effectPoolForEach(const std::function<void(VisualEffect &)> &fn)
{
	// Works by index and reads the limits again at each step, because fn may add effects and make
	// the vector grow. An effect added in a slot further on is visited in the same walk.
	for (size_t p = 0; p < pages.size(); ++p)
	{
		for (ptrdiff_t slot = 0; slot <= pages[p].highestUsed; ++slot)
		{
			if (pages[p].alive[size_t(slot)])
				fn((*pages[p].records)[size_t(slot)]);
		}
	}
}

// Frees an effect while the pool is walked (the update pass).
void effectPoolFree(VisualEffect &effect)
{
	// The page is found by address, so the argument must be the pool's own record; a copy matches
	// no page and frees nothing. A slot already dead is left alone.
	for (Page &page : pages)
	{
		VisualEffect *first = page.records->data();
		if (&effect >= first && &effect < first + PAGE)
		{
			const size_t slot = size_t(&effect - first);
			if (page.alive[slot])
				freeSlot(page, slot);
			return;
		}
	}
}

size_t effectPoolLiveCount()
{
	return liveTotal;
}

size_t effectPoolPageCount()
{
	return pages.size();
}

void clearAllEffects()
{
	// One empty page must remain, since effectPoolAdd relies on pages.back(). References to old
	// records end here, while the settings in next survive.
	pages.clear();
	pages.emplace_back();
	liveTotal = 0;
}

void shutdownEffects()
{
	clearAllEffects();
}

void SetEffectForPlayer(uint8_t player)
{
	if (player >= 11)
	{
		debug(LOG_ERROR, "player is set to a invalid number of %d", int(player));
		ASSERT(false, "player < 11");
	}
	next.colour = playerColourIndex(player);
}

void effectSetNextScale(int32_t scale)
{
	next.scale = scale;
}

void effectSetNextSpecific(int32_t value)
{
	next.specific = value;
}

void effectSetNextAuxValue(int32_t value)
{
	next.auxValue = value;
}

void effectSetNextLifeSpan(uint32_t lifeSpan)
{
	next.lifeSpan = lifeSpan;
}

// While the game is paused this returns before reading or resetting next, so a colour already set
// waits for the next effect that is created.
void addEffect(const Vector3i &pos, EFFECT_GROUP group, EFFECT_TYPE type, bool specified, iIMDShape *imd, int lit,
               uint32_t birthTime, const Vector3i *rotation, const glm::vec3 *velocity)
{
	// A headless run keeps its effects too: what it saves (an autohost's game, --saveandquit) carries its fires.
	if (isGamePaused())
		return;
	VisualEffect effect;
	effect.group = group;
	effect.type = type;
	effect.position = glm::vec3(float(pos.x), float(pos.y), float(pos.z));
	if (rotation)
		effect.rotation = glm::ivec3(rotation->x, rotation->y, rotation->z);
	if (velocity)
		effect.velocity = *velocity;
	effect.teamColour = next.colour;
	next.colour = playerColourIndex(0);
	effect.birthTime = effect.lastFrame = birthTime;
	// For debris and body parts lit doubles as the model frame: 3 selects frame 3 and, being
	// nonzero, also sets the lit flag.
	effect.frameNumber =
	    group == EFFECT_GRAVITON && (type == GRAVITON_DEBRIS || type == GRAVITON_BODY_PART) ? uint8_t(lit) : 0;
	if (lit)
		effect.control |= EFFECT_CONTROL_LIT;
	if (specified)
	{
		effect.imd = imd;
		effect.size = uint16_t(next.scale);
	}
	// Has to follow the copies above, because the set-up tests the model and may add to the
	// velocity.
	setupGroup(effect, specified);
	if (type != EXPLOSION_BOUNDARY_MARKER)
		effect.specific = 0;
	// A headless run loads no models: every effect it makes has none, which is no fault worth a line each.
	if (!headlessRequestedFlag())
	{
		ASSERT(effect.imd != nullptr || group == EFFECT_DESTRUCTION || group == EFFECT_FIRE ||
		           group == EFFECT_SAT_LASER,
		       "null effect imd");
	}
	effectPoolAdd(effect);
}

void addEffect(const Vector3i &pos, EFFECT_GROUP group, EFFECT_TYPE type, bool specified, iIMDShape *imd, int lit)
{
	addEffect(pos, group, type, specified, imd, lit, graphicsTime);
}

// With more than one effect, scatter is divided by 10 in the caller's own vector, so passing it
// again shrinks it further. A scatter.x of 200 becomes 20 and places effects from base.x - 20 to
// base.x + 20; values below 10 become 0 and give the base itself. The size matters only when
// specified is true, and stays set in next afterwards.
void addScatteredEffects(const Vector3i &base, Vector3i &scatter, EFFECT_GROUP group, EFFECT_TYPE type, bool specified,
                         iIMDShape *imd, int count, uint8_t lit, int size, uint32_t birthTime)
{
	if (count == 0)
		return;
	effectSetNextScale(size);
	if (count == 1)
	{
		addEffect(base, group, type, specified, imd, lit, birthTime);
		return;
	}
	scatter.x /= 10;
	scatter.y /= 10;
	scatter.z /= 10;
	for (int i = 0; i < count; ++i)
	{
		Vector3i pos;
		pos.x = base.x + scatter.x - rand() % (2 * scatter.x + 1);
		pos.y = base.y + scatter.y - rand() % (2 * scatter.y + 1);
		pos.z = base.z + scatter.z - rand() % (2 * scatter.z + 1);
		addEffect(pos, group, type, specified, imd, lit, birthTime);
	}
}

void addFootprintEffects(const iIMDShape *imd, const Vector3i &pos)
{
	if (!imd)
		return;
	// One offset serves the whole outline, so all its points shift together.
	const int r = rand() % 32;
	auto one = [&](int x, int y)
	{
		// One effect in six is a small explosion, the rest collapse smoke.
		const bool bang = rand() % 6 == 1;
		addEffect(Vector3i{x, pos.y, y}, bang ? EFFECT_EXPLOSION : EFFECT_SMOKE, bang ? EXPLOSION_SMALL : SMOKE_COLLAPSE,
		          false, nullptr, 0);
	};
	// Lays effects along the two edges that run in x; the second loop does the two that run in z.
	// Bounds of -64 to 64 give k seven values, -80 to 64, and so 14 effects. With r from 0 to 31
	// they land 0 to 31 units outside the near edge and 1 to 32 outside the far one.
	for (int k = imd->boundsMin.x - 16; k < imd->boundsMax.x + 16; k += 24)
	{
		one(pos.x + k + 16 - r, pos.z + imd->boundsMin.z - r);
		one(pos.x + k + 16 - r, pos.z + imd->boundsMax.z + 32 - r);
	}
	for (int k = imd->boundsMin.z - 16; k < imd->boundsMax.z + 16; k += 24)
	{
		one(pos.x + imd->boundsMin.x - r, pos.z + k + 16 - r);
		one(pos.x + imd->boundsMax.x + 32 - r, pos.z + k + 16 - r);
	}
}
