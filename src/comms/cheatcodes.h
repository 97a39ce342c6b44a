// Words typed into the in-game chat that are commands: a few always work, "cheat on"/"debug"/"cheat off" ask for
// debug mode, and while debug mode is on the cheat table runs the cheat and debug functions.
#pragma once

#include <string>

// True when the text was a command; a used command is reported to the activity tracker.
bool attemptCheatCode(const std::string &text);
bool attemptCheatCodeInternal(const std::string &text);
