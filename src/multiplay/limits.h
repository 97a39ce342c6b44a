// Structure limits: the limit set chosen before a game, sent with the options and applied when the game begins.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct StructureLimitEntry;

// True once "vrf/limiter_data.vrf" has been loaded for the limits.
bool limiterDataLoaded();
void setLimiterDataLoaded(bool loaded);

// Player 0's limit of every structure kind goes back to the kind's default.
void resetLimits();
// Fills ingame.structureLimits with player 0's limits; on the host also refreshes the limit flags.
void createLimitSet();
// Applies ingame.structureLimits to every player (removing buildings above a forced limit); false when it is empty.
bool applyLimitSet();
// Bits 0x01-0x10 of ingame.flags from player 0's limits of the five kinds that can be switched off.
void updateLimitFlags();
// Loads "vrf/limiter_data.vrf" unless it is loaded and the structure kinds are there; false when it fails.
bool loadLimiterData();
// "Randomize Options": the host shuffles the start positions and draws the switchable structure limits, whether
// they are forced, and every option that is not locked.
void randomizeLimit();
// Passes to output a line per limit of the set that differs from its kind's default, after a header line; one line
// when none differs, or when the set names kinds this machine does not know.
void printStructureLimitsInfo(const std::vector<StructureLimitEntry> &limits,
                              const std::function<void(const std::string &)> &output);

// The map chooser's player-count filter: 0 for any number, else 2 to 10. The positions a randomised lobby deals out
// follow the count last looked at.
extern uint32_t requesterPlayerFilter;
