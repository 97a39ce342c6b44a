// One JSON object read from the virtual file system, without overlays or write-back.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// Nothing when the file is missing, unreadable, not JSON or not an object; `quiet` silences the messages.
std::optional<nlohmann::json> vxLoadJsonObjectFromFile(const std::string &path, bool quiet = false);
