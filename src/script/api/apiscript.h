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
