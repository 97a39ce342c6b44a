// What can be seen of a save folder before the running game is released for it.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

// True when the folder ("<name>/") of a save of this version holds every file its load cannot do without, those
// files parse, every file is a regular one of a size a save may have, and its map and visibility files read; each
// fault is logged with the load's own message. gam is the game data document, or null for a binary game file.
// Touches no game state.
bool saveFolderIsWhole(const std::string &folder, uint32_t version, const nlohmann::json *gam);
// True when a save folder just written holds every file a load cannot do without; the missing ones are logged.
bool saveFolderHasItsFiles(const std::string &folder);
