// Script API diagnostics: writing to the script's log, standard error and the console, script assertions and
// fetching any object.
#pragma once

#include "script/api/scriptinginstance.h"

namespace vxapi
{
void dump(const execution_context &context, va_list_treat_as_strings texts);
void debugOutputStrings(const execution_context &context, va_list_treat_as_strings texts);
bool console(const execution_context &context, va_list_treat_as_strings texts);
// Removes every message the console shows.
bool clearConsole(const execution_context &context);
void hackAssert(const execution_context &context, bool condition, va_list_treat_as_strings texts);
const BASE_OBJECT *hackGetObj(const execution_context &context, int type, int player, int id);
// Switch the multiplayer flags off (game actions apply here at once) and on again.
void hackNetOff(const execution_context &context);
void hackNetOn(const execution_context &context);
// Marks tiles for inspection: none given clears every mark; a label, one tile, or the area [x, x2) by [y, y2).
void hackMarkTiles(const execution_context &context, std::optional<label_or_position_values> area);
// Adds or removes a player's message that shows the named view data (types 0 research to 3 proximity).
void hackAddMessage(const execution_context &context, const std::string &name, int messageType, int player,
                    bool immediate);
void hackRemoveMessage(const execution_context &context, const std::string &name, int messageType, int player);
// Starts or stops the in-game music.
void hackPlayIngameAudio(const execution_context &context);
void hackStopIngameAudio(const execution_context &context);
} // namespace vxapi
