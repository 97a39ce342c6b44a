// Players' statistics and identities: the table of every connection slot and its JSON form for replays and saves.
#pragma once

#include "src/multiplay/multiplaydefs.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

// The statistics of a slot (an empty record for an invalid slot, after an assertion).
const PLAYERSTATS &multiStatsOf(uint32_t player);
// Installs a slot's statistics.
void setMultiStats(uint32_t player, const PLAYERSTATS &stats, bool localOnly);
// Exchanges two slots' statistics and identities here only.
void swapPlayerMultiStatsLocal(uint32_t playerA, uint32_t playerB);
// Clears every slot's statistics.
void clearMultiStats();

// Writes the statistics of all 23 slots as an array; false when the result is not an array.
bool saveMultiStatsToJSON(nlohmann::json &json);
// Reads an array written by saveMultiStatsToJSON; false ("Expecting an array", "Array size is too large: %zu")
// for anything else, changing nothing.
bool loadMultiStatsFromJSON(const nlohmann::json &json);
