// Unit templates: designs of one body, one propulsion, optional turrets and up to three weapons,
// kept per player by design id, and the designs the local interface lists.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "stats/statsdef.h"

constexpr int MAX_TEMPLATE_WEAPONS = 3;

struct DROID_TEMPLATE : BASE_STATS
{
	DROID_TEMPLATE() : BASE_STATS(STAT_TEMPLATE) {}

	uint8_t asParts[COMP_NUMCOMPONENTS - 1] = {};
	int8_t numWeaps = 0;
	uint32_t asWeaps[MAX_TEMPLATE_WEAPONS] = {};
	DROID_TYPE droidType = DROID_WEAPON;
	uint32_t multiPlayerID = 0;
	bool prefab = false;
	bool stored = false;
	bool enabled = false;

	BODY_STATS *getBodyStats() const;
	BRAIN_STATS *getBrainStats() const;
	PROPULSION_STATS *getPropulsionStats() const;
	REPAIR_STATS *getRepairStats() const;
	ECM_STATS *getECMStats() const;
	SENSOR_STATS *getSensorStats() const;
	CONSTRUCT_STATS *getConstructStats() const;
	WEAPON_STATS *getWeaponStats(int weaponSlot) const;
};

extern std::list<DROID_TEMPLATE> localTemplates;
// The designs the design screen lists for the local player, in the order it shows them.
extern std::vector<DROID_TEMPLATE *> designTemplateList;

bool loadTemplateCommon(const nlohmann::json &obj, DROID_TEMPLATE &outputTemplate);
nlohmann::json saveTemplateCommon(const DROID_TEMPLATE *psCurr);
// Loads the template data file's document into every player slot and the local list.
bool loadDroidTemplatesJson(const nlohmann::json &root);
// Opens the template data file as a required document and loads it.
bool loadDroidTemplates(const char *fileName);

DROID_TEMPLATE *addTemplate(int player, std::unique_ptr<DROID_TEMPLATE> psTemplate);
DROID_TEMPLATE *copyTemplateForPlayer(int player, const DROID_TEMPLATE &psTemplate);
void enumerateTemplates(int player, const std::function<bool(DROID_TEMPLATE *psTemplate)> &func);
void clearTemplates(int player);
bool freeAllTemplates();
DROID_TEMPLATE *findTemplateById(const char *id);
DROID_TEMPLATE *findTemplateByMultiPlayerId(uint32_t multiPlayerID);
void listTemplates();

bool droidTemplate_LoadPartByName(COMPONENT_TYPE compType, const std::string &name, DROID_TEMPLATE &outputTemplate);
bool droidTemplate_LoadWeapByName(size_t destIndex, const std::string &name, DROID_TEMPLATE &outputTemplate);
std::string jsonGetAsVxString(const nlohmann::json &obj, const char *key, const std::string &defaultValue);
