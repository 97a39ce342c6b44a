// The object documents of a save: one member per object, keyed by a kind prefix and a padded counter.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

// "<prefix>" followed by the counter padded with zeros to 10 digits, so members sort in writing order.
std::string objectRecordKey(const char *prefix, size_t counter);
// The members of the document whose values are objects, in document order; none when it is not an object.
std::vector<const nlohmann::json *> objectRecords(const nlohmann::json &document);
