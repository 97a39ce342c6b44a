// Script API operations about the calling script itself.
#pragma once

#include "script/api/scriptinginstance.h"

namespace vxapi
{
// Keeps a global of the calling script out of saved games.
void hackDoNotSave(const execution_context &context, const std::string &name);
// Sets, when given, whether the calling script receives the events of every player; returns the setting.
bool receiveAllEvents(const execution_context &context, std::optional<bool> enabled);
} // namespace vxapi

namespace vxapi
{
// "_": the text through the message catalogue; an empty text is never looked up.
std::string translate(const execution_context &context, std::string text);
// A number in [0, limit) from the synchronised game random generator; 0 without a draw for limit 0.
uint32_t syncRandom(const execution_context &context, uint32_t limit);
} // namespace vxapi
