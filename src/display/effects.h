// Short-lived visual effects (explosions, smoke, debris, markers): their groups, types and creation.
#pragma once

#include <cstdint>


struct iIMDShape;
struct Vector3i;

// Selects how an effect is updated and drawn.
enum EFFECT_GROUP : int32_t
{
	EFFECT_EXPLOSION = 0,
	EFFECT_DUST_PUFF = 1,
	EFFECT_SMOKE = 2,
	EFFECT_GRAVITON = 3,
	EFFECT_WAYPOINT = 4,
	EFFECT_BLOOD = 5,
	EFFECT_DESTRUCTION = 6,
	EFFECT_SAT_LASER = 7,
	EFFECT_FIRE = 8,
	EFFECT_FIREWORK = 9,
	EFFECT_DEATH_ANIMATION = 10,
};

// One numbering across all groups; 6, 7, 17 and 32 are reserved.
enum EFFECT_TYPE : int32_t
{
	EXPLOSION_SMALL = 0,
	EXPLOSION_SIZED = 1,
	EXPLOSION_MEDIUM = 2,
	EXPLOSION_LARGE = 3,
	EXPLOSION_MODEL_FACING = 4,
	EXPLOSION_MODEL_UPRIGHT = 5,
	EXPLOSION_FLAME = 8,
	EXPLOSION_FLAME_SMALL = 9,
	EXPLOSION_POWER_SPARK = 10,
	EXPLOSION_VANISH = 11,
	EXPLOSION_FLARE = 12,
	EXPLOSION_PLASMA = 13,
	EXPLOSION_DIRT = 14,
	EXPLOSION_BOUNDARY_MARKER = 15,
	EXPLOSION_SHOCKWAVE = 16,
	GRAVITON_DEBRIS = 18,
	GRAVITON_HEAVY_DEBRIS = 19,
	GRAVITON_BODY_PART = 20,
	SMOKE_DRIFTING = 21,
	SMOKE_BURNING = 22,
	SMOKE_DAMAGED_UNIT = 23,
	SMOKE_COLLAPSE = 24,
	SMOKE_STEAM = 25,
	SMOKE_TRAIL = 26,
	FIRE_EXPLODING = 27,
	FIRE_OIL = 28,
	FIRE_FLAMING = 29,
	DUST_PUFF_PLACEMENT = 30,
	BLOOD_DROP = 31,
	DESTRUCTION_UNIT = 33,
	DESTRUCTION_STRUCTURE = 34,
	DESTRUCTION_POWER_GEN = 35,
	DESTRUCTION_WALL = 36,
	DESTRUCTION_FEATURE = 37,
	DESTRUCTION_SKYSCRAPER = 38,
	SAT_LASER_STRIKE = 39,
	WAYPOINT_MARKER = 40,
	FIREWORK_STAR = 41,
	FIREWORK_ROCKET = 42,
	DEATH_ANIMATION_UNIT = 43,
	DEATH_ANIMATION_PERSON = 44,
};

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <functional>

// One effect; the state file stores it field by field.
struct VisualEffect
{
	glm::vec3 position{0.f}; // x, height, y
	glm::vec3 velocity{0.f};
	glm::ivec3 rotation{0};
	glm::ivec3 spin{0};
	iIMDShape *imd = nullptr;
	uint32_t birthTime = 0;
	uint32_t lastFrame = 0;
	int32_t group = 11;
	int32_t type = 0;
	uint16_t size = 0;
	uint16_t frameDelay = 0;
	uint16_t lifeSpan = 0;
	uint16_t radius = 0;
	uint8_t teamColour = 11;
	uint8_t control = 0;
	uint8_t frameNumber = 0;
	uint8_t baseScale = 0;
	uint8_t specific = 0;
};

constexpr uint8_t EFFECT_CONTROL_CYCLIC = 0x04;
constexpr uint8_t EFFECT_CONTROL_FACING = 0x10;
constexpr uint8_t EFFECT_CONTROL_SCALED = 0x20;
constexpr uint8_t EFFECT_CONTROL_LIT = 0x40;

// Creates one effect at pos (x, height, y in world units); nothing while the game is paused.
void addEffect(const Vector3i &pos, EFFECT_GROUP group, EFFECT_TYPE type, bool specified, iIMDShape *imd, int lit,
               uint32_t birthTime, const Vector3i *rotation = nullptr, const glm::vec3 *velocity = nullptr);
// The same, born now.
void addEffect(const Vector3i &pos, EFFECT_GROUP group, EFFECT_TYPE type, bool specified, iIMDShape *imd, int lit);
// Settings taken by the next effect created; only the colour is reset by each creation.
void SetEffectForPlayer(uint8_t player);
void effectSetNextScale(int32_t scale);
void effectSetNextSpecific(int32_t value);
void effectSetNextAuxValue(int32_t value);
void effectSetNextLifeSpan(uint32_t lifeSpan);
// count effects around base; the scatter is divided by 10 in place when count > 1.
void addScatteredEffects(const Vector3i &base, Vector3i &scatter, EFFECT_GROUP group, EFFECT_TYPE type, bool specified,
                         iIMDShape *imd, int count, uint8_t lit, int size, uint32_t birthTime);
// A ring of smoke and small explosions along the edges of a model's footprint.
void addFootprintEffects(const iIMDShape *imd, const Vector3i &pos);
void clearAllEffects();
void shutdownEffects();
void resetStructureEffectTimes();

// Adds a record as it is (the state file's reader).
void effectPoolAdd(const VisualEffect &effect);
// Live effects in pool order; the function may add effects, which are visited when they land behind.
void effectPoolForEach(const std::function<void(VisualEffect &)> &fn);
size_t effectPoolLiveCount();
size_t effectPoolPageCount();

// Moves, grows and fades the live effects and hands those on drawn tiles to the render buckets; once per frame.
void updateEffects(const glm::mat4 &perspectiveViewMatrix);
// Queues one effect's model.
void renderEffect(const VisualEffect *effect, const glm::mat4 &viewMatrix);

// The effect state file of a saved game.
bool writeFXData(const char *fileName);
bool restoreEffectsFromJson(const char *fileName);
