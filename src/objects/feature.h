// Features: the neutral objects of the world (wrecks, artefacts, oil resources, trees, buildings) and their kinds.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/baseobject.h"
#include "stats/statsdef.h"

#include <nlohmann/json_fwd.hpp>

// Splits a map feature into a description and a placed instance: a FEATURE_STATS entry holds kind,
// model, size and hitpoints, and a FEATURE refers to one through psStats. Building starts from a
// stats pointer, while removal, damage and update take the placed object.
class VxConfig;

// The explicit values leave gaps at 0, 1, 8 and 9, so FEAT_COUNT is one past the highest value and
// not the number of kinds, which is nine.
enum FEATURE_TYPE : int32_t
{
	FEAT_TANK = 2,
	FEAT_GEN_ARTE = 3,
	FEAT_OIL_RESOURCE = 4,
	FEAT_BOULDER = 5,
	FEAT_VEHICLE = 6,
	FEAT_BUILDING = 7,
	FEAT_OIL_DRUM = 10,
	FEAT_TREE = 11,
	FEAT_SKYSCRAPER = 12,
	FEAT_COUNT = 13
};

struct FEATURE_STATS : BASE_STATS
{
	explicit FEATURE_STATS(uint32_t ref = STAT_FEATURE) : BASE_STATS(ref) {}

	FEATURE_TYPE subType = FEAT_COUNT;
	iIMDBaseShape *model = nullptr;
	uint16_t width = 1;
	uint16_t breadth = 1;
	bool tileDraw = true;
	bool lineOfSight = true;
	bool startVisible = true;
	bool damageable = true;
	uint32_t hitpoints = 1;
	uint32_t armour = 1;
};

struct FEATURE : BASE_OBJECT
{
	// Leaves psStats null, so it must be assigned before the description is read through it.
	FEATURE(uint32_t id, unsigned player) : BASE_OBJECT(OBJ_FEATURE, id, player) { numWeaps = 0; }
	FEATURE(uint32_t id, FEATURE_STATS const *psStats);

	FEATURE_STATS const *psStats = nullptr;
	float footprintFloor = 0;
};

// Holds entries by value: growing the vector can move them and invalidate pointers to them.
extern std::vector<FEATURE_STATS> asFeatureStats;
extern FEATURE_STATS *oilResourceStats;

bool loadFeatureStats(VxConfig &ini);
bool loadFeatureStatsJson(const nlohmann::json &root);
void featureStatsShutdown();
int featureStatsIndexById(const char *id);

FEATURE *buildFeature(FEATURE_STATS *psStats, int32_t x, int32_t y, bool fromSave, uint32_t id);
FEATURE *buildFeatureNewId(FEATURE_STATS *psStats, int32_t x, int32_t y, bool fromSave);
bool removeFeature(FEATURE *psDel);
bool destroyFeature(FEATURE *psDel, uint32_t impactTime);
int32_t featureDamage(FEATURE *psFeature, unsigned damage, WEAPON_CLASS weaponClass, WEAPON_SUBCLASS weaponSubClass,
                      unsigned impactTime, bool isDamagePerSecond, int minDamage, bool empRadiusHit);
void featureUpdate(FEATURE *psFeat);

void _syncDebugFeature(const char *function, const FEATURE *psFeature, char ch);
StructureBounds featureBounds(const FEATURE *psFeature);
StructureBounds featureStatsBounds(const FEATURE_STATS *psStats, int32_t x, int32_t y);
