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
// Reads the order record under the prefix; its target and structure stats must exist already.
void getIniDroidOrder(const nlohmann::json &record, const std::string &prefix, DroidOrderInfo &order);
// Builds the units of the file into the lists, each list in the order its records were written; false when the file
// is missing or broken, or a unit could not be built (the units built before stay).
bool loadSaveDroid(const char *fileName, PerPlayerDroidLists &lists);
// Units read while waiting for their routes ask for them again once the whole game is in place (its buildings,
// features and the computer players' danger maps), as the route they asked for before the save was searched on that
// game; forgetSavedRoutes drops the requests of a load that ended before that.
void restartSavedRoutes();
void forgetSavedRoutes();
// Once every object of the save exists: the orders, action targets, base structures and commanders of the file's
// units.
void loadSaveDroidPointers(const char *fileName, PerPlayerDroidLists &lists);

// "firesupport.json": each player's designated commander by id ("Player_N/id"), written afresh (false when it
// cannot be) and read back once the units exist; a missing file, or an id of no unit, changes nothing.
bool writeFireSupportFile(const char *fileName);
void loadSaveFireSupport(const char *fileName);
