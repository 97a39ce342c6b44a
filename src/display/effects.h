// Short-lived visual effects (explosions, smoke, debris, markers): their groups, types and creation.
#pragma once

#include <cstdint>

#include "src/objects/effectkinds.h"

struct iIMDShape;
struct Vector3i;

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
