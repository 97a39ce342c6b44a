// The player's favourite structures, kept in "favoriteStructures.json" in the configuration directory.
#pragma once

#include <string>
#include <vector>

// Reads the list, emptying it first; false (with an empty list) when the file is missing or rejected.
bool loadFavoriteStructsFile(const char *path);
// Writes {"version": 1, "favoriteStructures": [...]}.
bool saveFavoriteStructsFile(const char *path);

// Marks the loaded structure stats whose ids are in the list, and clears the others.
void parseFavoriteStructs();
// The list becomes the ids of the marked structure stats, in stats order (before the stats are freed).
void packFavoriteStructs();

// The structure ids of the list, in order.
const std::vector<std::string> &favoriteStructIds();
