// Script API lists and counts of game objects, with the owner, kind, stats and visibility filters.
#pragma once

#include "script/api/scriptinginstance.h"

#include <list>

struct MAP_GATEWAY;

namespace vxapi
{
// Player filters besides a player number.
constexpr int ALL_PLAYERS = -1;
constexpr int ALLIES = -2;
constexpr int ENEMIES = -3;

// A tile position handed to a script as { "x", "y" }.
struct scr_position
{
	int x = 0;
	int y = 0;
};
// A tile area from (x, y) to (x2, y2).
struct scr_area
{
	int x = 0;
	int y = 0;
	int x2 = 0;
	int y2 = 0;
};

std::vector<const STRUCTURE *> enumStruct(const execution_context &context, std::optional<int> player,
                                          std::optional<STRUCTURE_TYPE_or_statsName_string> kind,
                                          std::optional<int> looking);
std::vector<const STRUCTURE *> enumStructOffWorld(const execution_context &context, std::optional<int> player,
                                                  std::optional<STRUCTURE_TYPE_or_statsName_string> kind,
                                                  std::optional<int> looking);
std::vector<const DROID *> enumDroid(const execution_context &context, std::optional<int> player,
                                     std::optional<int> droidType, std::optional<int> looking);
std::vector<const FEATURE *> enumFeature(const execution_context &context, int looking,
                                         std::optional<std::string> statsId);
std::vector<scr_position> enumBlips(const execution_context &context, int player);
std::list<const MAP_GATEWAY *> enumGateways(const execution_context &context);
std::vector<const BASE_OBJECT *> enumRange(const execution_context &context, int x, int y, int range,
                                           std::optional<int> filter, std::optional<bool> seen);
std::vector<const DROID *> enumCargo(const execution_context &context, const DROID *psDroid);
int distBetweenTwoPoints(const execution_context &context, int x1, int y1, int x2, int y2);
int countDroid(const execution_context &context, std::optional<int> droidType, std::optional<int> filter);

// Whether the player counts under the filter, seen from the calling player; false for an unknown filter.
bool playerMatchesFilter(int player, int filter, int caller);
} // namespace vxapi
