// Players' statistics and identities: the table of every connection slot and its JSON form for replays and saves.
#pragma once

#include "lib/netplay/netqueue.h"
#include "src/objects/multiplaydefs.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

struct BASE_OBJECT;
struct RESEARCH;

// The statistics of a slot (an empty record for an invalid slot, after an assertion).
const PLAYERSTATS &multiStatsOf(uint32_t player);
// Installs a slot's statistics; unless localOnly, announces them: the host to everybody (in a blind game with the
// throw-away identity), a client its own slot's to the host.
void setMultiStats(uint32_t player, const PLAYERSTATS &stats, bool localOnly);
// Host: the statistics of every other occupied slot, to a newcomer.
void sendAllMultiStatsTo(uint32_t player);
// NET_PLAYER_STATS: the host takes a client's own slot with the identity it proved while joining and passes it on
// (in a blind game with the client's throw-away identity, or one the host makes for the slot); a client takes them
// from the host only and keeps its own slot's. False, with a log line, when refused.
bool recvMultiStats(NETQUEUE queue);
// Host, at the end of a blind game: the identity the slot proved while joining, to everybody (nothing for a slot
// without one).
void sendMultiStatsHostVerifiedIdentities(uint32_t player);
// NET_HOST_VERIFIED_IDENTITIES: a client keeps the host's word on a slot's identity; false when refused.
bool recvMultiStatsHostVerifiedIdentities(NETQUEUE queue);
// Exchanges two slots' statistics and identities here only.
void swapPlayerMultiStatsLocal(uint32_t playerA, uint32_t playerB);
// Clears every slot's statistics.
void clearMultiStats();

// Writes the statistics of all 23 slots as an array; false when the result is not an array.
bool saveMultiStatsToJSON(nlohmann::json &json);
// Reads an array written by saveMultiStatsToJSON; false ("Expecting an array", "Array size is too large: %zu")
// for anything else, changing nothing.
bool loadMultiStatsFromJSON(const nlohmann::json &json);

// Rewrites the identity of every entry of such an array: with useJoinIdentities by the identity the slot proved
// while joining (this process's own slot by its own key), else by its real identity. False, changing nothing, for what loadMultiStatsFromJSON refuses.
bool updateMultiStatsIdentitiesInJSON(nlohmann::json &json, bool useJoinIdentities);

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
