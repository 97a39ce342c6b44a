// Script API research functions: reading topics, the computer players' research choice, completing and enabling.
#pragma once

#include "script/api/scriptinginstance.h"

namespace vxapi
{
// Lookups hand back researchResult values, each pairing a RESEARCH pointer with a player number,
// so a script can tell whose topic it holds. A default-built result has a null pointer and player
// -1. Calls that take a player leave it optional, as elsewhere in the script API.
researchResult getResearch(const execution_context &context, const std::string &id, std::optional<int> player);
std::vector<researchResult> enumResearch(const execution_context &context);
bool pursueResearch(const execution_context &context, const STRUCTURE *psStruct, string_or_string_list ids);
std::vector<researchResult> findResearch(const execution_context &context, const std::string &id,
                                         std::optional<int> player);
void completeResearch(const execution_context &context, const std::string &id, std::optional<int> player,
                      std::optional<bool> forceResearch);
void completeAllResearch(const execution_context &context, std::optional<int> player);
bool enableResearch(const execution_context &context, const std::string &id, std::optional<int> player);
} // namespace vxapi
