// The JSON documents of a save and other small state files: written whole, read strictly.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>

// Writes the document indented by 4 spaces, replacing the file in the write directory; false on failure.
bool saveJSONToFile(const nlohmann::json &document, const char *path);
// The JSON value of the file, or nothing when it is missing or does not parse.
std::optional<nlohmann::json> parseJsonFile(const char *path);
