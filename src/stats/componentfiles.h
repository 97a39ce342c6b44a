// Loading the component rule files (bodies, brains, propulsion, sensors, ECM, repair, construct, weapons).
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "stats/statsdef.h"

class VxConfig;

// Each takes an open document positioned at its root, as the resource layer hands it over.
bool loadBodyStats(VxConfig &ini);
bool loadBrainStats(VxConfig &ini);
bool loadPropulsionStats(VxConfig &ini);
bool loadSensorStats(VxConfig &ini);
bool loadECMStats(VxConfig &ini);
bool loadRepairStats(VxConfig &ini);
bool loadConstructStats(VxConfig &ini);
bool loadWeaponStats(VxConfig &ini);

// Each takes the whole document (a JSON object of groups) and the file name for messages.
bool loadBodyStats(const nlohmann::json &root, const std::string &fileName);
bool loadBrainStats(const nlohmann::json &root, const std::string &fileName);
bool loadPropulsionStats(const nlohmann::json &root, const std::string &fileName);
bool loadSensorStats(const nlohmann::json &root, const std::string &fileName);
bool loadECMStats(const nlohmann::json &root, const std::string &fileName);
bool loadRepairStats(const nlohmann::json &root, const std::string &fileName);
bool loadConstructStats(const nlohmann::json &root, const std::string &fileName);
bool loadWeaponStats(const nlohmann::json &root, const std::string &fileName);

// Reads the common component keys of a group into a record and registers its id.
void loadCompStats(const nlohmann::json &group, const std::string &id, COMPONENT_STATS *psStats,
                   ComponentUpgradeBase &base, size_t index);
iIMDBaseShape *statsGetIMD(const nlohmann::json &group, const BASE_STATS *psStats, const char *key, const char *subKey,
                           const std::string &fileName);
bool statsGetAudioIDFromString(const std::string &groupName, const std::string &soundName, int *pID);
