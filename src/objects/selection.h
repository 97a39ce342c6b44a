// Selection of units, and picking free tiles near a point for placing units.
#pragma once

#include <cstdint>
#include <functional>

#include "objects/baseobject.h"

struct DROID;

void droidSelect(DROID *psDroid, bool quiet = false);
void droidDeselect(DROID *psDroid);
void collectGroupMates(DROID *psDroid);
// A repaired unit goes back to the control group it had before it left for repair; the groups bar hears of it.
void droidRejoinRepairGroup(DROID *psDroid);

using PickTileTest = std::function<bool(int32_t, int32_t)>;
bool pickATileGenThreat(int32_t *x, int32_t *y, int numIterations, int threatRange, int player, const PickTileTest &test);
bool pickATileNear(int32_t *x, int32_t *y, int numIterations, const PickTileTest &test);
bool pickATileAt(Vector2i *pos, int numIterations, const PickTileTest &test);
bool pickATileFree(int32_t *x, int32_t *y, int numIterations);
bool zonedPAT(int32_t x, int32_t y);
bool tileFitsDroid(int32_t x, int32_t y);
bool tileHasNoDroid(int32_t x, int32_t y);
bool threatInRange(unsigned player, int32_t range, int32_t rangeX, int32_t rangeY);
int32_t droidMoveDistanceTo(const DROID *psDroid, const BASE_OBJECT *psObj);
void droidClearPath(DROID *psDroid);
void droidPlaceAt(DROID *psDroid, int32_t x, int32_t y);
