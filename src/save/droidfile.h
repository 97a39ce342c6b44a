// "droid.json", "mdroid.json" and "limbo.json": the units of a save.
#pragma once

#include "src/objects/objmem.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

struct DROID;
struct DroidOrderInfo;

// Writes the units of the 11 per-player lists (transporters followed by their passengers); false when the file
// could not be written.
bool writeDroidFile(const char *fileName, const PerPlayerDroidLists &lists);
nlohmann::json writeDroid(const DROID *psDroid, bool onMission);
void setIniDroidOrder(nlohmann::json &record, const std::string &prefix, const DroidOrderInfo &order);
