// Script API production: designing units from component names, factory production, creating units directly, and
// which components a player may use.
#pragma once

#include "script/api/scriptinginstance.h"

#include <memory>

namespace vxapi
{
bool buildDroid(const execution_context &context, STRUCTURE *psStruct, const std::string &name,
                string_or_string_list bodies, string_or_string_list propulsions, reservedParam, reservedParam,
                va_list<string_or_string_list> turrets);
const DROID *addDroid(const execution_context &context, int player, int x, int y, const std::string &name,
                      string_or_string_list bodies, string_or_string_list propulsions, reservedParam, reservedParam,
                      va_list<string_or_string_list> turrets);
std::unique_ptr<DROID_TEMPLATE> makeTemplate(const execution_context &context, int player, const std::string &name,
                                             string_or_string_list bodies, string_or_string_list propulsions,
                                             reservedParam, va_list<string_or_string_list> turrets);
bool componentAvailable(const execution_context &context, const std::string &first, std::optional<std::string> id);
void enableComponent(const execution_context &context, const std::string &id, int player);
void makeComponentAvailable(const execution_context &context, const std::string &id, int player);
// What the factory is producing, as a unit outside the world; null when it produces nothing.
std::unique_ptr<DROID> getDroidProduction(const execution_context &context, const STRUCTURE *psStruct);
// Moves a unit of the off-world mission list into a transporter there.
bool addDroidToTransporter(const execution_context &context, game_object_identifier transporter,
                           game_object_identifier droid);
} // namespace vxapi

namespace vxapi
{
// The weapon's id, name, impact class, base damage, base fire pause and whether it fires while moving.
nlohmann::json getWeaponInfo(const execution_context &context, const std::string &id);
// Enables the selected player's designs that are researched, or all of them when allowed.
void setDesign(const execution_context &context, bool allow);
bool enableTemplate(const execution_context &context, const std::string &id);
bool removeTemplate(const execution_context &context, const std::string &id);
// What the factory is producing, as a unit outside the world; null when it produces nothing.
std::unique_ptr<DROID> getDroidProduction(const execution_context &context, const STRUCTURE *psStruct);
} // namespace vxapi
