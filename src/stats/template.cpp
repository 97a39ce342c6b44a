// Template records, their JSON form and the per-player template collections.
#include "stats/template.h"

#include <algorithm>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "stats/templatename.h"
#include "lib/framework/debug.h"
#include "objects/baseobject.h"
#include "objects/droidlife.h"
#include "objects/objexternal.h"
#include "objects/objmem.h"
#include "stats/jsonvalues.h"
#include "stats/stats.h"

using nlohmann::json;

// Converts designs between JSON, where parts are named by id, and templates, where parts are
// indices into the stats tables. The component tables must therefore be filled before templates
// are loaded. Loaded designs are copied into playerTemplates, one map per player keyed by
// multiPlayerID, and those available to human players also go into localTemplates. The maps own
// their templates, and the replaced lists take over any that are displaced, so clearTemplates has
// to release both.
static std::map<uint32_t, std::unique_ptr<DROID_TEMPLATE>> playerTemplates[MAX_PLAYERS];
static std::list<std::unique_ptr<DROID_TEMPLATE>> replacedTemplates[MAX_PLAYERS];
// Holds copies separate from those in the per-player maps, so editing one does not change the
// other. A std::list keeps element addresses stable while designs are added, which matters to code
// holding pointers into it.
std::list<DROID_TEMPLATE> localTemplates;
std::vector<DROID_TEMPLATE *> designTemplateList;

// Like the other part getters below, this does no bounds check, so the index in asParts must be
// valid for the table. Index 0 gives the table's first record, not null.
BODY_STATS *DROID_TEMPLATE::getBodyStats() const
{
	return &asBodyStats[asParts[COMP_BODY]];
}
BRAIN_STATS *DROID_TEMPLATE::getBrainStats() const
{
	return &asBrainStats[asParts[COMP_BRAIN]];
}
PROPULSION_STATS *DROID_TEMPLATE::getPropulsionStats() const
{
	return &asPropulsionStats[asParts[COMP_PROPULSION]];
}
REPAIR_STATS *DROID_TEMPLATE::getRepairStats() const
{
	return &asRepairStats[asParts[COMP_REPAIRUNIT]];
}
ECM_STATS *DROID_TEMPLATE::getECMStats() const
{
	return &asECMStats[asParts[COMP_ECM]];
}
SENSOR_STATS *DROID_TEMPLATE::getSensorStats() const
{
	return &asSensorStats[asParts[COMP_SENSOR]];
}
CONSTRUCT_STATS *DROID_TEMPLATE::getConstructStats() const
{
	return &asConstructStats[asParts[COMP_CONSTRUCT]];
}
WEAPON_STATS *DROID_TEMPLATE::getWeaponStats(int weaponSlot) const
{
	// Null for a corrupt slot or index, as for a unit's weapon: the design checks refuse it instead of reading past.
	if (weaponSlot < 0 || weaponSlot >= MAX_TEMPLATE_WEAPONS || asWeaps[weaponSlot] >= asWeaponStats.size())
	{
		return nullptr;
	}
	return &asWeaponStats[asWeaps[weaponSlot]];
}

// Each text's position is its DROID_TYPE value, used in both directions: "CONSTRUCT" at position 3
// loads as DROID_TYPE(3), and that value saves as "CONSTRUCT". Reordering the enum or this table
// alone would change the meaning of stored designs.
static const char *const droidTypeTexts[] = {
	"WEAPON", "SENSOR", "ECM",     "CONSTRUCT",        "PERSON",        "CYBORG",       "TRANSPORTER",
	"DROID_COMMAND", "REPAIR", "DROID", "CYBORG_CONSTRUCT", "CYBORG_REPAIR", "CYBORG_SUPER", "SUPERTRANSPORTER"};

// Returns the default for a missing key and, after an assertion, for an array or object. An
// explicit JSON null counts as present, so it is converted to text instead of being replaced by
// the default.
std::string jsonGetAsVxString(const json &obj, const char *key, const std::string &defaultValue)
{
	if (!obj.contains(key))
	{
		return defaultValue;
	}
	const json &value = obj.at(key);
	if (!(value.is_string() || value.is_number() || value.is_boolean() || value.is_null()))
	{
		ASSERT(false, "Failed to convert value of key \"%s\" to string", key);
		return defaultValue;
	}
	return statsjson::toText(value);
}

bool droidTemplate_LoadPartByName(COMPONENT_TYPE compType, const std::string &name, DROID_TEMPLATE &outputTemplate)
{
	int index = getCompFromID(compType, name);
	if (index < 0)
	{
		debug(LOG_ERROR, "Stored template contains an unknown (type: %d) component: %s.", (int)compType, name.c_str());
		return false;
	}
	// asParts stores bytes: 255 still fits, but 256 would wrap to 0 and silently select another
	// component.
	if (index > UINT8_MAX)
	{
		debug(LOG_ERROR, "Stored template contains a (type: %d) component (%s) index that exceeds UINT8_MAX: %d",
		      (int)compType, name.c_str(), index);
		return false;
	}
	outputTemplate.asParts[compType] = uint8_t(index);
	return true;
}

// Weapon slots are 32 bits wide, so the byte limit on other parts does not apply. destIndex is not
// checked here and must be below MAX_TEMPLATE_WEAPONS.
bool droidTemplate_LoadWeapByName(size_t destIndex, const std::string &name, DROID_TEMPLATE &outputTemplate)
{
	int index = getCompFromID(COMP_WEAPON, name);
	if (index < 0)
	{
		debug(LOG_ERROR, "Stored template contains an unknown (type: %d) component: %s.", (int)COMP_WEAPON,
		      name.c_str());
		return false;
	}
	outputTemplate.asWeaps[destIndex] = uint32_t(index);
	return true;
}

// Parts are written as they are resolved, so after a false return outputTemplate may be half
// filled and should be discarded. The id, multiPlayerID and flags are left for the caller to set.
bool loadTemplateCommon(const json &obj, DROID_TEMPLATE &outputTemplate)
{
	ASSERT_OR_RETURN(false, obj.is_object(), "Not an object?");
	outputTemplate.name = jsonGetAsVxString(obj, "name", "");
	std::string type = jsonGetAsVxString(obj, "type", "");
	auto typeIt = std::find(std::begin(droidTypeTexts), std::end(droidTypeTexts), type);
	if (typeIt != std::end(droidTypeTexts))
	{
		outputTemplate.droidType = DROID_TYPE(typeIt - std::begin(droidTypeTexts));
	}
	else
	{
		// An unknown type does not stop the load; droidType keeps its earlier value, which is
		// DROID_WEAPON for a new template.
		ASSERT(false, "No such droid type \"%s\" for %s", type.c_str(), outputTemplate.id.c_str());
	}

	// Brain, propulsion and turret keys may be absent: their defaults name null components, which
	// are looked up like any other part and must exist in the tables.
	static const struct
	{
		COMPONENT_TYPE type;
		const char *key;
		const char *def;
	} parts[] = {{COMP_BODY, "body", ""},
	             {COMP_BRAIN, "brain", "ZNULLBRAIN"},
	             {COMP_PROPULSION, "propulsion", "ZNULLPROP"},
	             {COMP_REPAIRUNIT, "repair", "ZNULLREPAIR"},
	             {COMP_ECM, "ecm", "ZNULLECM"},
	             {COMP_SENSOR, "sensor", "ZNULLSENSOR"},
	             {COMP_CONSTRUCT, "construct", "ZNULLCONSTRUCT"}};
	for (const auto &part : parts)
	{
		if (!droidTemplate_LoadPartByName(part.type, jsonGetAsVxString(obj, part.key, part.def), outputTemplate))
		{
			return false;
		}
	}

	std::vector<std::string> weapons;
	if (obj.contains("weapons"))
	{
		weapons = statsjson::toTextList(obj.at("weapons"));
		ASSERT(weapons.size() <= 3, "Number of weapons (%zu) exceeds MAX_WEAPONS (%d)", weapons.size(),
		       MAX_TEMPLATE_WEAPONS);
	}
	// Names beyond the third are ignored, so a list of five gives numWeaps 3.
	outputTemplate.numWeaps = int8_t(std::min<size_t>(weapons.size(), MAX_TEMPLATE_WEAPONS));
	// Every slot is filled, not just the first numWeaps, because name building reads asWeaps[0]
	// even on unarmed designs. With two weapons, slot 2 receives ZNULLWEAPON.
	for (size_t i = 0; i < size_t(MAX_TEMPLATE_WEAPONS); ++i)
	{
		// The conditional produces a temporary string, and binding it to this reference keeps it
		// alive for the whole iteration.
		const std::string &weapon = i < weapons.size() ? weapons[i] : std::string("ZNULLWEAPON");
		if (!droidTemplate_LoadWeapByName(i, weapon, outputTemplate))
		{
			return false;
		}
	}
	return true;
}

// Writes component ids instead of indices, so a saved design does not depend on table order. Parts
// that are not fitted get no key, and loadTemplateCommon restores them from its defaults.
json saveTemplateCommon(const DROID_TEMPLATE *psCurr)
{
	json obj = json::object();
	obj["name"] = psCurr->name;
	if (psCurr->droidType >= 0 && psCurr->droidType <= DROID_SUPERTRANSPORTER)
	{
		obj["type"] = droidTypeTexts[psCurr->droidType];
	}
	else
	{
		ASSERT(false, "No such droid type \"%d\" for %s", (int)psCurr->droidType, psCurr->name.c_str());
	}
	const uint8_t *parts = psCurr->asParts;
	// Out-of-range parts are left out after the assertion.
	if (debugAssert(parts[COMP_BODY] < asBodyStats.size(), "asParts[COMP_BODY] (%d) exceeds numBodyStats (%zu)",
	                (int)parts[COMP_BODY], asBodyStats.size()))
	{
		obj["body"] = asBodyStats[parts[COMP_BODY]].id;
	}
	if (debugAssert(parts[COMP_PROPULSION] < asPropulsionStats.size(),
	                "asParts[COMP_PROPULSION] (%d) exceeds numPropulsionStats (%zu)", (int)parts[COMP_PROPULSION],
	                asPropulsionStats.size()))
	{
		obj["propulsion"] = asPropulsionStats[parts[COMP_PROPULSION]].id;
	}
	// For brain and construct, index 0 means nothing is fitted, so it is skipped before the range
	// check.
	if (parts[COMP_BRAIN] != 0 &&
	    debugAssert(parts[COMP_BRAIN] < asBrainStats.size(), "asParts[COMP_BRAIN] (%d) exceeds numBrainStats (%zu)",
	                (int)parts[COMP_BRAIN], asBrainStats.size()))
	{
		obj["brain"] = asBrainStats[parts[COMP_BRAIN]].id;
	}
	// Repair, ECM and sensor parts are saved only when turret mounted; other locations are left
	// out. The range check must come first, because the location test reads the table with the
	// same index.
	if (debugAssert(parts[COMP_REPAIRUNIT] < asRepairStats.size(),
	                "asParts[COMP_REPAIRUNIT] (%d) exceeds numRepairStats (%zu)", (int)parts[COMP_REPAIRUNIT],
	                asRepairStats.size()) &&
	    asRepairStats[parts[COMP_REPAIRUNIT]].location == LOC_TURRET)
	{
		obj["repair"] = asRepairStats[parts[COMP_REPAIRUNIT]].id;
	}
	if (debugAssert(parts[COMP_ECM] < asECMStats.size(), "asParts[COMP_ECM] (%d) exceeds numECMStats (%zu)",
	                (int)parts[COMP_ECM], asECMStats.size()) &&
	    asECMStats[parts[COMP_ECM]].location == LOC_TURRET)
	{
		obj["ecm"] = asECMStats[parts[COMP_ECM]].id;
	}
	if (debugAssert(parts[COMP_SENSOR] < asSensorStats.size(), "asParts[COMP_SENSOR] (%d) exceeds numSensorStats (%zu)",
	                (int)parts[COMP_SENSOR], asSensorStats.size()) &&
	    asSensorStats[parts[COMP_SENSOR]].location == LOC_TURRET)
	{
		obj["sensor"] = asSensorStats[parts[COMP_SENSOR]].id;
	}
	if (parts[COMP_CONSTRUCT] != 0 &&
	    debugAssert(parts[COMP_CONSTRUCT] < asConstructStats.size(),
	                "asParts[COMP_CONSTRUCT] (%d) exceeds numConstructStats (%zu)", (int)parts[COMP_CONSTRUCT],
	                asConstructStats.size()))
	{
		obj["construct"] = asConstructStats[parts[COMP_CONSTRUCT]].id;
	}
	json weapons = json::array();
	for (int j = 0; j < psCurr->numWeaps; ++j)
	{
		if (debugAssert(psCurr->asWeaps[j] < asWeaponStats.size(), "psCurr->asWeaps[%d] (%d) exceeds numWeaponStats (%zu)",
		                j, (int)psCurr->asWeaps[j], asWeaponStats.size()))
		{
			weapons.push_back(asWeaponStats[psCurr->asWeaps[j]].id);
		}
	}
	// Without this key, loading gives numWeaps 0 and null weapons in all slots.
	if (!weapons.empty())
	{
		obj["weapons"] = weapons;
	}
	return obj;
}

// Treats each child group of root as one design. A design with an unknown component is logged and
// skipped, and the result is still true, so success does not mean that every design was loaded.
bool loadDroidTemplatesJson(const json &root)
{
	// The designs already listed, by id: searching the list for each template and player took time that grows with
	// the square of their number.
	std::unordered_set<uint32_t> listed;
	for (const DROID_TEMPLATE &t : localTemplates)
	{
		listed.insert(t.multiPlayerID);
	}
	for (const std::string &key : statsjson::childGroups(root))
	{
		const json &group = root.at(key);
		DROID_TEMPLATE design;
		if (!loadTemplateCommon(group, design))
		{
			debug(LOG_ERROR, "Stored template \"%s\" contains an unknown component.",
			      jsonGetAsVxString(group, "name", "").c_str());
			continue;
		}
		design.id = key;
		design.name = jsonGetAsVxString(group, "name", "");
		// One new id is shared by all players' copies of this design, which lets other code
		// recognise the copies as the same design.
		design.multiPlayerID = newLocalObjectId();
		design.prefab = true;
		design.stored = false;
		design.enabled = true;
		bool available = statsjson::boolValue(group, "available", false);
		const char *resourceName = droidResourceName(design.id.c_str());
		// A resource name takes precedence over a generated one. The name from the JSON must
		// already be set, because GetDefaultTemplateName translates it for cyborgs.
		design.name = resourceName != nullptr ? std::string(resourceName) : GetDefaultTemplateName(&design);

		for (int player = 0; player < MAX_PLAYERS; ++player)
		{
			// Human players receive only available designs, marked as not prefab, while other
			// players receive every design as prefab. The same object is reused across the loop,
			// so both branches must set the flag before copying.
			if (isHumanPlayer(player))
			{
				if (!available)
				{
					continue;
				}
				design.prefab = false;
				copyTemplateForPlayer(player, design);
				// The insert fails when the id is already listed. If players 0 and 1 are both
				// human, each gets a copy in their own map, but only player 0's pass adds the
				// design to localTemplates.
				if (!listed.insert(design.multiPlayerID).second)
				{
					debug(LOG_WARNING, "Design id:%d (%s) *NOT* added to UI list (duplicate), player= %d",
					      (int)design.multiPlayerID, design.name.c_str(), player);
				}
				else
				{
					debug(LOG_NEVER, "Design id:%d (%s) added to UI list, player =%d", (int)design.multiPlayerID,
					      design.name.c_str(), player);
					localTemplates.push_back(design);
				}
			}
			else
			{
				design.prefab = true;
				copyTemplateForPlayer(player, design);
			}
		}
		debug(LOG_NEVER, "Droid template found, Name: %s, MP ID: %d, ref: %u, ID: %s, prefab: %s, type:%d (loading)",
		      design.name.c_str(), (int)design.multiPlayerID, design.ref, design.id.c_str(),
		      design.prefab ? "yes" : "no", (int)design.droidType);
	}
	return true;
}

// Takes ownership of the template and returns a pointer that stays valid until the player's
// templates are cleared, even if another template later takes the same key.
DROID_TEMPLATE *addTemplate(int player, std::unique_ptr<DROID_TEMPLATE> psTemplate)
{
	ASSERT_OR_RETURN(nullptr, player >= 0 && player < MAX_PLAYERS, "Invalid player: %u", (unsigned)player);
	uint32_t key = psTemplate->multiPlayerID;
	// Indexing the map creates an empty slot for a new key, so a non-null slot means an earlier
	// template is being displaced.
	auto &slot = playerTemplates[player][key];
	if (slot)
	{
		// The old template is kept instead of destroyed, since pointers to it may still be held.
		replacedTemplates[player].push_back(std::move(slot));
	}
	slot = std::move(psTemplate);
	return slot.get();
}

DROID_TEMPLATE *copyTemplateForPlayer(int player, const DROID_TEMPLATE &psTemplate)
{
	return addTemplate(player, std::make_unique<DROID_TEMPLATE>(psTemplate));
}

// Visits the player's templates in ascending multiPlayerID order until func returns false. The
// callback must not remove the entry being visited, because the loop still needs its iterator.
void enumerateTemplates(int player, const std::function<bool(DROID_TEMPLATE *psTemplate)> &func)
{
	ASSERT_OR_RETURN(, player >= 0 && player < MAX_PLAYERS, "Invalid player: %u", (unsigned)player);
	for (auto &entry : playerTemplates[player])
	{
		if (!func(entry.second.get()))
		{
			break;
		}
	}
}

// Destroys current and displaced templates alike, so pointers obtained from addTemplate or the
// find functions for this player dangle afterwards.
void clearTemplates(int player)
{
	ASSERT_OR_RETURN(, player >= 0 && player < MAX_PLAYERS, "Invalid player: %u", (unsigned)player);
	playerTemplates[player].clear();
	while (!replacedTemplates[player].empty())
	{
		replacedTemplates[player].pop_back();
	}
}

bool freeAllTemplates()
{
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		clearTemplates(player);
	}
	localTemplates.clear();
	return true;
}

// Scans every template, from player 0 upwards. Copies of a loaded design share the same id, so the
// lowest-numbered player holding one supplies the result.
DROID_TEMPLATE *findTemplateById(const char *id)
{
	for (auto &templates : playerTemplates)
	{
		for (auto &entry : templates)
		{
			if (entry.second->id == id)
			{
				return entry.second.get();
			}
		}
	}
	return nullptr;
}

// Uses each map's key for the lookup instead of scanning. As with findTemplateById, the first
// player with a match wins.
DROID_TEMPLATE *findTemplateByMultiPlayerId(uint32_t multiPlayerID)
{
	for (auto &templates : playerTemplates)
	{
		auto it = templates.find(multiPlayerID);
		if (it != templates.end())
		{
			return it->second.get();
		}
	}
	return nullptr;
}

void listTemplates()
{
	ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "selectedPlayer (%u) >= MAX_PLAYERS", selectedPlayer);
	for (auto &entry : playerTemplates[selectedPlayer])
	{
		const DROID_TEMPLATE *t = entry.second.get();
		debug(LOG_INFO, "template %s : %ld : %s : %s : %s", t->name.c_str(), (long)t->multiPlayerID,
		      t->enabled ? "Enabled" : "Disabled", t->stored ? "Stored" : "Temporal", t->prefab ? "Prefab" : "Designed");
	}
}
