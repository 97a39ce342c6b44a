// ".lev" level lists: the tokenizer and the reader that turns one file into a level description.
#pragma once

#include "lib/vxmap/leveldetails.h"

#include <functional>
#include <optional>
#include <string>

namespace VxMap
{

// Calls onCommand per line with a command and its argument, onComment per collected comment text.
// False only for an empty text. `io` is not used.
bool levParseBasic(const char *data, size_t length, IOProvider &io,
                   const std::function<void(const std::string &command, const std::string &argument)> &onCommand,
                   const std::function<void(const std::string &comment)> &onComment, LoggingProtocol *logger);

std::optional<LevelDetails> loadLevelDetails_LEV(const std::string &path, IOProvider &io, LoggingProtocol *logger);
std::optional<MapTileset> convertLevMapTilesetType(std::string dataset);

} // namespace VxMap
