// The computer players a game can seat, and the default one the lobby offers first.
#pragma once

#include <string>

// Stores the script file name of the default computer player without checking it.
void setDefaultSkirmishAI(const std::string &js);
// The default computer player, as its script file name or, with displayName, as its name.
std::string resolveDefaultSkirmishAI(bool displayName = false);

#include <vector>

// One computer player the game can seat: its display name and its script file name.
struct AIDATA
{
	std::string name;
	std::string js;
};

// The computer players, indexed by a slot's AI index; filled when the list is read.
std::vector<AIDATA> &aiList();
