// Factions: per player, which building models are swapped for the faction's own.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

struct iIMDShape;

using FactionID = uint8_t;
constexpr FactionID FACTION_NORMAL = 0;
constexpr FactionID FACTION_NEXUS = 1;
constexpr FactionID FACTION_COLLECTIVE = 2;
constexpr size_t NUM_FACTIONS = 3;

struct FACTION
{
	std::string name;
	std::map<std::string, std::string> modelReplacements;
};

void resetFactions();
const FACTION *factionById(FactionID id);
const FACTION *playerFaction(unsigned player);
// The model the faction draws in place of the given level (the level itself when there is none).
iIMDShape *factionModel(const FACTION *faction, iIMDShape *level);
std::optional<std::string> factionModelReplacement(const FACTION &faction, const std::string &fileName);
std::optional<std::string> factionModelReplacementById(FactionID id, const std::string &fileName);
std::set<FactionID> factionsInUse(bool ignoreNormal);
std::string factionDisplayName(uint8_t faction);
// The models that the factions in play draw in place of the loaded ones, loaded with the level's data.
void loadFactionModels();
