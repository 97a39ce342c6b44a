// Script API structure placement, availability and limits, and placing structures and features directly.
#pragma once

#include "script/api/apienum.h"
#include "script/api/scriptinginstance.h"

namespace vxapi
{
// The queries here leave the tables alone, while enabling, setting limits and adding objects take
// effect at once. Failure is reported through the return value, as an empty optional, false, null,
// -1 or 0 depending on the call, so a script must test the result before using it.
std::optional<scr_position> pickStructLocation(const execution_context &context, const DROID *psDroid,
                                               const std::string &statsName, int startX, int startY,
                                               std::optional<int> maxBlockingTiles);
bool structureCanFit(const execution_context &context, const std::string &statsName, int x, int y,
                     std::optional<float> direction);
bool isStructureAvailable(const execution_context &context, const std::string &statsName, std::optional<int> player);
void enableStructure(const execution_context &context, const std::string &statsName, std::optional<int> player);
// The limit must not be negative; 0 is accepted and makes the structure unavailable.
bool setStructureLimits(const execution_context &context, const std::string &statsName, int limit,
                        std::optional<int> player);
unsigned int getStructureLimit(const execution_context &context, const std::string &statsName,
                               std::optional<int> player);
bool applyLimitSet(const execution_context &context);
// The direction is in whole degrees and defaults to 0. The structure is returned already
// completed.
const STRUCTURE *addStructure(const execution_context &context, const std::string &statsName, int player, int x, int y,
                              std::optional<int> direction);
const FEATURE *addFeature(const execution_context &context, const std::string &featureName, int x, int y);
// Returns -1 for an unknown structure or filter, so 0 is a real count.
int countStruct(const execution_context &context, const std::string &statsName, std::optional<int> filter);
bool structureIdle(const execution_context &context, const STRUCTURE *psStruct);
} // namespace vxapi
