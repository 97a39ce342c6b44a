// The player's favourite structures, kept in "favoriteStructures.json" in the configuration directory.
#pragma once

#include <string>
#include <vector>

// Reads the list, emptying it first; false (with an empty list) when the file is missing or rejected.
bool loadFavoriteStructsFile(const char *path);
// Writes {"version": 1, "favoriteStructures": [...]}.
bool saveFavoriteStructsFile(const char *path);

// The structure ids of the list, in order.
const std::vector<std::string> &favoriteStructIds();
