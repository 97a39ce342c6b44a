// Script API diagnostics: writing to the script's log, standard error and the console, script assertions and
// fetching any object.
#pragma once

#include "script/api/scriptinginstance.h"

namespace vxapi
{
void dump(const execution_context &context, va_list_treat_as_strings texts);
void debugOutputStrings(const execution_context &context, va_list_treat_as_strings texts);
bool console(const execution_context &context, va_list_treat_as_strings texts);
void hackAssert(const execution_context &context, bool condition, va_list_treat_as_strings texts);
const BASE_OBJECT *hackGetObj(const execution_context &context, int type, int player, int id);
} // namespace vxapi
