// Completing a research topic for a player: availability, component replacement, default parts,
// the topic's upgrades of the player's values, and the upgrade grades the statistics show.
#pragma once

#include "src/objects/baseobject.h"
#include "src/stats/gameentityrules.h"
#include "src/stats/research.h"

#include <cstdint>
#include <map>
#include <string>

struct DROID;
struct STRUCTURE;

enum class BodyClass
{
	Droids = 0,
	Cyborgs = 1,
};

struct PlayerUpgradeCounts
{
	std::map<std::string, uint32_t> bodyClassArmour;
	std::map<std::string, uint32_t> bodyClassThermalArmour;
	std::map<std::string, uint32_t> weaponImpactClass;

	uint32_t getNumWeaponImpactClassUpgrades(WEAPON_SUBCLASS subClass) const;
	uint32_t getNumBodyClassArmourUpgrades(BodyClass bodyClass) const;
	uint32_t getNumBodyClassThermalArmourUpgrades(BodyClass bodyClass) const;
};

// triggerEvent false leaves out the research event to the scripts (the "research all" cheat).
void researchResult(uint32_t researchIndex, uint8_t player, bool displayFlag, STRUCTURE *psResearchFacility,
                    bool triggerEvent = true);
void eventResearchedHandleUpgrades(const RESEARCH *psResearch, unsigned player);
// The upgrade entries of a topic applied over given rule views (what eventResearchedHandleUpgrades does
// with the scripts' views).
void applyResearchUpgrades(const RESEARCH *psResearch, unsigned player, const nlohmann::json &statsObject,
                           vxapi::PerPlayerUpgrades &upgrades);
void replaceComponent(COMPONENT_STATS *pOldComponent, COMPONENT_STATS *pNewComponent, unsigned player);
void switchComponent(DROID *psDroid, COMPONENT_TYPE compType, uint32_t oldIndex, uint32_t newIndex);

uint32_t getNumWeaponImpactClassUpgrades(unsigned player, WEAPON_SUBCLASS subClass);
uint32_t getNumBodyClassArmourUpgrades(unsigned player, BodyClass bodyClass);
uint32_t getNumBodyClassThermalArmourUpgrades(unsigned player, BodyClass bodyClass);

// Availability transitions shared with the cheats and saved games.
void makeStructureAvailable(unsigned player, uint32_t structIndex);
void makeStructureRedundant(unsigned player, uint32_t structIndex);
void makeComponentAvailable(unsigned player, const COMPONENT_STATS *psComponent);
void makeComponentRedundant(unsigned player, const COMPONENT_STATS *psComponent);
