// Players' statistics and identities: the table of every connection slot and its JSON form for replays and saves.
#pragma once

#include "src/multiplay/multiplaydefs.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

struct BASE_OBJECT;
struct RESEARCH;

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

// Per-game counters go back to zero; the lifetime counters and identities stay.
void resetRecentMultiStats();
// The local player's played, won and lost games.
void countPlayedGame();
void countWonGame();
void countLostGame();
// Damage done to another player's things adds to the attacker's score.
void updateMultiStatsDamage(unsigned attacker, unsigned victim, unsigned damage);
// A unit or structure destroyed: a loss (and its power) for its owner, a kill (and that power won) for the attacker
// when that is another player (below 0 for none).
void multiStatsCountKill(const BASE_OBJECT *psVictim, int attackerPlayer);
// A unit or structure finished for its player.
void multiStatsRecordBuilt(const BASE_OBJECT *psObj);
void multiStatsRecordResearched(const RESEARCH *psResearch, unsigned player);
void multiStatsAddResearchPotential(unsigned player, uint64_t amount);
void multiStatsAddResearchPerformance(unsigned player, uint64_t amount);
int32_t playerRecentKills(unsigned player);
int32_t playerRecentScore(unsigned player);
// Counters of players above 10 are not kept. Saved games set the recent counters through setMultiStats.

// The player profile "multiplay/players/<name>.sta2" in the configuration folder, readable by its owner only: the
// lifetime counters and the identity key pair. Loading a missing profile makes a new one with a new identity (a
// profile without one keeps its counters and gets one); a broken one is kept as ".sta2.bak" and replaced. False
// for a name that cannot be a file name.
bool saveMultiStats(const char *fileName, const char *playerName, const PLAYERSTATS &stats);
bool loadMultiStats(const char *profileName, PLAYERSTATS *stats);
// Program end: the table and the identities are emptied and the known-players database is closed.
void multiStatsShutdown();
