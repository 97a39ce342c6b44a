// Which values of the five lobby options each slot prefers (scavengers, alliances, power, bases, technology
// level), the local player's ".multiprefs" file and the message that tells the host.
#pragma once

#include "src/objects/multiplaydefs.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

struct NETQUEUE;

// Whether the local player prefers the value; adds or removes it (then tells the host, on a client).
bool hasMultiOptPrefValue(ScavType value);
bool hasMultiOptPrefValue(AllianceType value);
bool hasMultiOptPrefValue(PowerSetting value);
bool hasMultiOptPrefValue(CampType value);
bool hasMultiOptPrefValue(TechLevel value);
void setMultiOptPrefValue(ScavType value, bool on);
void setMultiOptPrefValue(AllianceType value, bool on);
void setMultiOptPrefValue(PowerSetting value, bool on);
void setMultiOptPrefValue(CampType value, bool on);
void setMultiOptPrefValue(TechLevel value, bool on);
// How many slots prefer the value: the 11 player slots, or all 23.
int countMultiOptPrefValue(ScavType value, bool playersOnly);
int countMultiOptPrefValue(AllianceType value, bool playersOnly);
int countMultiOptPrefValue(PowerSetting value, bool playersOnly);
int countMultiOptPrefValue(CampType value, bool playersOnly);
int countMultiOptPrefValue(TechLevel value, bool playersOnly);
// Prefers (or no longer prefers) every value of the five options, then tells the host, on a client.
void setAllMultiOptPrefValues(bool on);
// The slot prefers nothing; for the local player on a client the host is told.
void resetMultiOptionPrefValues(uint32_t player);
// The preferences of two slots change places (their players did).
void swapMultiOptionPrefValues(uint32_t a, uint32_t b);

// The player's preferences as {"scavengers": [...], "alliances": [...], "power": [...], "bases": [...],
// "techLevel": [...]}; null for an invalid slot.
nlohmann::json getMultiOptionPrefValuesJSON(uint32_t player);
// "multiplay/players/<name>.multiprefs" in the configuration folder; a missing or broken file leaves no
// preference (a broken one logs why). False for a name that cannot be a file name.
bool loadMultiOptionPrefValues(const char *playerName, uint32_t player);
bool saveMultiOptionPrefValues(const char *playerName, uint32_t player);

// A client tells the host its preferences (NET_OPTION_PREFERENCES: the JSON text above).
void sendLocalPlayerMultiOptPreferences();
// The host stores a slot's preferences; false, changing nothing, for a cut or invalid message.
bool recvMultiOptPreferences(NETQUEUE queue);
