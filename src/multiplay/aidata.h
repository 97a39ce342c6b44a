// The computer players a game can seat, and the default one the lobby offers first.
#pragma once

#include <string>

// Stores the script file name of the default computer player without checking it.
void setDefaultSkirmishAI(const std::string &js);
// The default computer player, as its script file name or, with displayName, as its name.
std::string resolveDefaultSkirmishAI(bool displayName = false);
