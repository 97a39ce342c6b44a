// A unit's life outside its tick: creation from a template, damage, destruction, removal, recycling and gifts.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/baseobject.h"
#include "objects/objmem.h"
#include "stats/statsdef.h"

// The index of a unit model's dying animation, and the animation event while it plays.
constexpr uint8_t DYING_ANIMATION = 3;

struct DROID;
struct DROID_TEMPLATE;
struct PROJECTILE;

struct INITIAL_DROID_ORDERS
{
	uint32_t secondaryOrder = 0;
	int32_t moveToX = 0, moveToY = 0;
	uint32_t factoryId = 0;
};

DROID *reallyBuildDroid(const DROID_TEMPLATE *pTemplate, Vector3i pos, unsigned player, bool onMission, Rotation rot,
                        uint32_t id);
DROID *reallyBuildDroid(const DROID_TEMPLATE *pTemplate, Vector3i pos, unsigned player, bool onMission,
                        Rotation rot = Rotation());
DROID *buildDroid(const DROID_TEMPLATE *pTemplate, int32_t x, int32_t y, unsigned player, bool onMission,
                  const INITIAL_DROID_ORDERS *initialOrders, Rotation rot = Rotation());
void recycleDroid(DROID *psDroid);
DROID *giftSingleDroid(DROID *psD, unsigned to, bool electronic, Vector2i pos);
bool droidInit();
// The string-resource text stored under a name, or null.
const char *droidResourceName(const char *name);

// The per-player store of recycled experience (largest first).
int32_t storedExperienceTop(unsigned player);
std::vector<int32_t> copyRecycledExperience(unsigned player);
void queueRecycledExperience(unsigned player, int32_t experience);

int32_t droidDamage(DROID *psDroid, PROJECTILE *psProjectile, unsigned damage, WEAPON_CLASS weaponClass,
                    WEAPON_SUBCLASS weaponSubClass, unsigned impactTime, bool isDamagePerSecond, int minDamage,
                    bool empRadiusHit);
bool destroyDroid(DROID *psDel, unsigned impactTime);
bool removeDroidBase(DROID *psDel);
bool droidRemove(DROID *psDroid, PerPlayerDroidLists &pList);
