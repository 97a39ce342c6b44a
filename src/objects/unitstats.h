// A unit's kind, weight, speed, body points, power and build points from its components and upgrades.
#pragma once

#include <cstdint>

#include "stats/statsdef.h"

// Answers what a design or a built unit weighs, costs, withstands and how fast it moves, and
// copies components between the two forms. A design is turned into a unit by droidApplyTemplate;
// droidRefreshUpgrades later brings that unit in line with its player's upgrades.
struct DROID;
struct DROID_TEMPLATE;

DROID_TYPE templateDroidType(const DROID_TEMPLATE *psTemplate);
bool templateIsTransporter(const DROID_TEMPLATE *psTemplate);
uint32_t templateWeight(const DROID_TEMPLATE *psTemplate);
uint32_t templateBuildPoints(const DROID_TEMPLATE *psTemplate);
uint32_t droidBuildPoints(const DROID *psDroid);
uint32_t calcPower(const DROID_TEMPLATE *psTemplate);
uint32_t calcPower(const DROID *psDroid);
uint32_t calcTemplateBody(const DROID_TEMPLATE *psTemplate, uint8_t player);
uint32_t droidUpgradedBody(const DROID *psDroid);
// The weight is passed in, so a unit's stored weight can be used instead of summing the design
// again.
uint32_t templateBaseSpeed(const DROID_TEMPLATE *psTemplate, uint32_t weight, uint8_t player);
uint32_t droidSpeedOnTerrain(uint32_t baseSpeed, uint32_t terrainType, uint32_t propulsionIndex, uint32_t level);
void droidApplyTemplate(const DROID_TEMPLATE *psTemplate, DROID *psDroid);
void templateFromDroid(const DROID *psDroid, DROID_TEMPLATE *psTemplate);
void droidRefreshUpgrades(DROID *psDroid);
bool checkValidWeaponForProp(const DROID_TEMPLATE *psTemplate);
