// The component stats tables, id lookups, table allocation and release, and enumeration names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stats/statsdef.h"

class VxConfig;

extern std::vector<WEAPON_STATS> asWeaponStats;
extern std::vector<BODY_STATS> asBodyStats;
extern std::vector<BRAIN_STATS> asBrainStats;
extern std::vector<PROPULSION_STATS> asPropulsionStats;
extern std::vector<SENSOR_STATS> asSensorStats;
extern std::vector<ECM_STATS> asECMStats;
extern std::vector<REPAIR_STATS> asRepairStats;
extern std::vector<CONSTRUCT_STATS> asConstructStats;

void statsAllocWeapons(unsigned count);
void statsAllocBody(unsigned count);
void statsAllocBrain(unsigned count);
void statsAllocPropulsion(unsigned count);
void statsAllocSensor(unsigned count);
void statsAllocECM(unsigned count);
void statsAllocRepair(unsigned count);
void statsAllocConstruct(unsigned count);

// Fills the common part of a record from the open group of a document and registers its id.
void loadStats(VxConfig &json, BASE_STATS *psStats, size_t index);
// Registers an id directly (used where the id does not come from an open group).
void registerStatsId(BASE_STATS *psStats);
void registerComponentId(COMPONENT_STATS *psStats);
void unregisterStatsId(const BASE_STATS *psStats);
bool releaseComponentStats();
uint64_t statsMissingModelCount();
void statsCountMissingModel();

COMP_TYPE statsCompType(uint32_t ref);
int getCompFromID(COMPONENT_TYPE compType, const std::string &id);
int getCompIndexByName(COMPONENT_TYPE compType, const std::string &id);
COMPONENT_STATS *lookupStatsById(const std::string &id);
BASE_STATS *lookupAnyStatsById(const std::string &id);
// The record of a component kind at an index, or null when out of range.
COMPONENT_STATS *componentStats(COMPONENT_TYPE compType, size_t index);
size_t componentCount(COMPONENT_TYPE compType);

bool getWeaponClass(const std::string &text, WEAPON_CLASS *out);
bool getWeaponSubClass(const std::string &text, WEAPON_SUBCLASS *out);
const char *getWeaponSubClass(WEAPON_SUBCLASS value);
bool getWeaponEffect(const std::string &text, WEAPON_EFFECT *out);
const char *getWeaponEffect(WEAPON_EFFECT value);
std::string getWeaponSubClassDisplayName(WEAPON_SUBCLASS value, bool shortName);
bool getMovementModel(const std::string &text, MOVEMENT_MODEL *out);
bool getBodySize(const std::string &text, BODY_SIZE *out);
bool getPropulsionType(const std::string &text, PROPULSION_TYPE *out);
const char *weaponSubClassIconPath(WEAPON_SUBCLASS value);
