// One JSON object read from the virtual file system, without overlays or write-back.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

// Documents of mods and other players are bounded: at most this many values in all and this depth of nesting.
constexpr size_t kJsonMaxValues = size_t(1) << 24;
constexpr int kJsonMaxDepth = 512;
// and at most this many bytes, refused before they are read (a zip bomb's stats file of 1 GiB took a minute).
constexpr uint64_t kJsonMaxFileBytes = 64 * 1024 * 1024;

// Parses JSON text as the loaders do; throws nlohmann::json::parse_error on a syntax error and
// on a document past the bounds above.
nlohmann::json vxParseJsonDocument(const char *begin, const char *end);
// Whether the text holds more values or deeper nesting than the bounds above (a syntax error is not a bound).
bool vxJsonPastBounds(const char *begin, const char *end);

// Nothing when the file is missing, unreadable, not JSON or not an object; `quiet` silences the messages.
std::optional<nlohmann::json> vxLoadJsonObjectFromFile(const std::string &path, bool quiet = false);
