// What completing a research topic does for a player.
#include "researchresult.h"
#include "objects/controlhooks.h"

#include "lib/framework/debug.h"
#include "lib/sound/audio.h"
#include "lib/sound/audio_id.h"
#include "src/stats/availability.h"
#include "src/objects/missionlists.h"
#include "src/objects/droid.h"
#include "src/objects/group.h"
#include "src/objects/objexternal.h"
#include "src/objects/objmem.h"
#include "src/objects/viewnotify.h"
#include "src/stats/stats.h"
#include "src/stats/template.h"
#include "src/structure/structuredef.h"

#include <libintl.h>
#include <memory>
#include <optional>

namespace
{
// Applies a completed topic to a player. researchResult marks the topic as done, changes the
// availability of structures and components, refits what the player already has, reports the
// result, and has the numeric upgrades applied before the script event fires. The upgrades take
// base values from a cached stats object and write through a cached per-player upgrades object,
// both built on first use. The caches, the grade counts read by the getters and the sums of the
// improved calculation outlive single calls and are reset through researchResetResultState.
std::vector<PlayerUpgradeCounts> playerUpgradeCounts(MAX_PLAYERS);
// Per player, then item id, then parameter: the running total of base value times percent, not yet
// divided by 100. Only Improved mode uses it, so that rounding waits until the total is applied.
std::map<std::string, std::map<std::string, int64_t>> improvedUpgradeSums[MAX_PLAYERS];
std::optional<nlohmann::json> cachedStatsObject;
std::optional<vxapi::PerPlayerUpgrades> cachedPerPlayerUpgrades;

// Failed checks of the upgrade writes only leave their log line.
class internal_execution_context_base : public vxapi::execution_context_base
{
public:
	void reportScriptError(const char *, int, const char *) const override {}
};

// Lifts the unavailable and enabled states to available while keeping the superseded mark, so an
// item made redundant before it was researched ends as ITEM_SUPERSEDED and not as ITEM_AVAILABLE.
void makeAvailable(uint8_t &value)
{
	if (value == ITEM_SUPERSEDED_UNAVAILABLE || value == ITEM_SUPERSEDED_ENABLED)
	{
		value = ITEM_SUPERSEDED;
	}
	else if (value == ITEM_UNAVAILABLE || value == ITEM_ENABLED)
	{
		value = ITEM_AVAILABLE;
	}
}

// Adds the superseded mark without changing whether the item is available, enabled or unavailable.
// Since makeAvailable keeps that mark, the two can run in either order on an item and end in the
// same state.
void makeRedundant(uint8_t &value)
{
	if (value == ITEM_AVAILABLE)
	{
		value = ITEM_SUPERSEDED;
	}
	else if (value == ITEM_ENABLED)
	{
		value = ITEM_SUPERSEDED_ENABLED;
	}
	else if (value == ITEM_UNAVAILABLE)
	{
		value = ITEM_SUPERSEDED_UNAVAILABLE;
	}
}

// Finds the availability byte of a component, or returns null when its type or index is out of
// range or the player has no table for the type. The player is not checked here, so callers must
// do that first.
uint8_t *componentEntry(unsigned player, const COMPONENT_STATS *psComponent)
{
	const int kind = psComponent->compType;
	if (kind < 0 || kind >= COMP_NUMCOMPONENTS || !componentAvailability[player][kind] ||
	    psComponent->index >= componentAvailabilityCount[kind])
	{
		return nullptr;
	}
	return &componentAvailability[player][kind][psComponent->index];
}

// Types below COMP_WEAPON have one slot each in asParts; weapons can fill several slots, and each
// one that matches is changed.
void replaceTemplateComponent(DROID_TEMPLATE *psTemplate, int compType, uint32_t oldIndex, uint32_t newIndex)
{
	if (compType >= 0 && compType < COMP_WEAPON)
	{
		if (psTemplate->asParts[compType] == oldIndex)
		{
			psTemplate->asParts[compType] = static_cast<uint8_t>(newIndex);
		}
	}
	else if (compType == COMP_WEAPON)
	{
		for (int i = 0; i < psTemplate->numWeaps; ++i)
		{
			if (psTemplate->asWeaps[i] == oldIndex)
			{
				psTemplate->asWeaps[i] = newIndex;
			}
		}
	}
	else
	{
		debug(LOG_ERROR, "Unknown component type - invalid Template");
	}
}

const char *jsonTypeName(const nlohmann::json &value)
{
	switch (value.type())
	{
	case nlohmann::json::value_t::null:
		return "null";
	case nlohmann::json::value_t::object:
		return "object";
	case nlohmann::json::value_t::array:
		return "array";
	case nlohmann::json::value_t::string:
		return "string";
	case nlohmann::json::value_t::boolean:
		return "boolean";
	case nlohmann::json::value_t::binary:
		return "binary";
	case nlohmann::json::value_t::discarded:
		return "discarded";
	default:
		return "number";
	}
}

// True for signed and unsigned JSON integers but not for floats, so a value written as 5.0 is
// refused.
bool isInteger(const nlohmann::json &value)
{
	return value.is_number_integer();
}

// Division by 100 rounding up for non-negative values and down for negative ones.
int64_t roundedPercent(int64_t value)
{
	// 250 gives 3 and -250 gives -3, so a nonzero change moves the stat by at least 1.
	return value >= 0 ? (value + 99) / 100 : -((-value + 99) / 100);
}

// Keeps the JSON number kind of the current value. Unsigned values stop at 0, since a negative
// result would wrap to a huge number in the cast: 10 lowered by 15 is stored as 0.
nlohmann::json storeUpgraded(const nlohmann::json &current, int64_t value)
{
	if (current.is_number_unsigned())
	{
		return nlohmann::json(static_cast<uint64_t>(value < 1 ? 0 : value));
	}
	return nlohmann::json(value);
}

// Checks the shape of one result before applyResearchUpgrades reads it, because reading an absent
// key of a const JSON object is undefined and get throws on a wrong type. The position i is used
// only in the messages.
bool validUpgradeEntry(const RESEARCH *psResearch, size_t i, const nlohmann::json &entry)
{
	const char *topic = psResearch->id.c_str();
	for (const char *key : {"class", "parameter", "value"})
	{
		if (!entry.is_object() || !entry.contains(key))
		{
			ASSERT(false, "Research(\"%s\").results[%zu]: Missing required parameter: \"%s\"", topic, i, key);
			return false;
		}
	}
	for (const char *key : {"class", "parameter"})
	{
		if (!entry[key].is_string())
		{
			ASSERT(false, "Research(\"%s\").results[%zu][\"%s\"]: Unexpected value type: \"%s\"", topic, i, key,
			       jsonTypeName(entry[key]));
			return false;
		}
	}
	if (!isInteger(entry["value"]))
	{
		ASSERT(false, "Research(\"%s\").results[%zu][\"%s\"]: Unexpected value type: \"%s\"", topic, i, "value",
		       jsonTypeName(entry["value"]));
		return false;
	}
	// The filter is optional, but a filterParameter needs a filterValue with it. That value may
	// have any type, as it is compared as JSON.
	if (entry.contains("filterParameter"))
	{
		if (!entry["filterParameter"].is_string())
		{
			ASSERT(false, "Research(\"%s\").results[%zu][\"%s\"]: Unexpected value type: \"%s\"", topic, i,
			       "filterParameter", jsonTypeName(entry["filterParameter"]));
			return false;
		}
		if (!entry.contains("filterValue"))
		{
			ASSERT(false,
			       "Research(\"%s\").results[%zu]: Missing \"%s\" property (required when \"filterParameter\" is "
			       "specified)",
			       topic, i, "filterValue");
			return false;
		}
	}
	return true;
}
} // namespace

uint32_t PlayerUpgradeCounts::getNumWeaponImpactClassUpgrades(WEAPON_SUBCLASS subClass) const
{
	// The keys are the ImpactClass strings of the stats object, so the lookup relies on
	// getWeaponSubClass returning the same names. A class without upgrades has no entry and counts
	// as 0.
	auto it = weaponImpactClass.find(getWeaponSubClass(subClass));
	return it == weaponImpactClass.end() ? 0 : it->second;
}

static const char *bodyClassName(BodyClass bodyClass)
{
	// These strings must equal the BodyClass values of the stats object, because the counts are
	// stored under those.
	return bodyClass == BodyClass::Cyborgs ? "Cyborgs" : "Droids";
}

uint32_t PlayerUpgradeCounts::getNumBodyClassArmourUpgrades(BodyClass bodyClass) const
{
	auto it = bodyClassArmour.find(bodyClassName(bodyClass));
	return it == bodyClassArmour.end() ? 0 : it->second;
}

uint32_t PlayerUpgradeCounts::getNumBodyClassThermalArmourUpgrades(BodyClass bodyClass) const
{
	auto it = bodyClassThermalArmour.find(bodyClassName(bodyClass));
	return it == bodyClassThermalArmour.end() ? 0 : it->second;
}

uint32_t getNumWeaponImpactClassUpgrades(unsigned player, WEAPON_SUBCLASS subClass)
{
	ASSERT_OR_RETURN(0, player < playerUpgradeCounts.size(), "Out of bounds player: %u", player);
	return playerUpgradeCounts[player].getNumWeaponImpactClassUpgrades(subClass);
}

uint32_t getNumBodyClassArmourUpgrades(unsigned player, BodyClass bodyClass)
{
	ASSERT_OR_RETURN(0, player < playerUpgradeCounts.size(), "Out of bounds player: %u", player);
	return playerUpgradeCounts[player].getNumBodyClassArmourUpgrades(bodyClass);
}

uint32_t getNumBodyClassThermalArmourUpgrades(unsigned player, BodyClass bodyClass)
{
	ASSERT_OR_RETURN(0, player < playerUpgradeCounts.size(), "Out of bounds player: %u", player);
	return playerUpgradeCounts[player].getNumBodyClassThermalArmourUpgrades(bodyClass);
}

// The caches are dropped in both cases and rebuilt by the next completed topic. The improved sums
// are cleared only with releaseAll, so their totals carry on across a call with false.
void researchResetResultState(bool releaseAll)
{
	playerUpgradeCounts.assign(MAX_PLAYERS, PlayerUpgradeCounts());
	if (releaseAll)
	{
		for (auto &sums : improvedUpgradeSums)
		{
			sums.clear();
		}
	}
	cachedStatsObject.reset();
	cachedPerPlayerUpgrades.reset();
}

void makeStructureAvailable(unsigned player, uint32_t structIndex)
{
	// An invalid player, a missing table or an index out of range is ignored without a message.
	if (player < MAX_PLAYERS && structureAvailability[player] && structIndex < structureAvailabilityCount)
	{
		makeAvailable(structureAvailability[player][structIndex]);
	}
}

void makeStructureRedundant(unsigned player, uint32_t structIndex)
{
	if (player < MAX_PLAYERS && structureAvailability[player] && structIndex < structureAvailabilityCount)
	{
		makeRedundant(structureAvailability[player][structIndex]);
	}
}

void makeComponentAvailable(unsigned player, const COMPONENT_STATS *psComponent)
{
	if (uint8_t *entry = player < MAX_PLAYERS ? componentEntry(player, psComponent) : nullptr)
	{
		makeAvailable(*entry);
	}
}

void makeComponentRedundant(unsigned player, const COMPONENT_STATS *psComponent)
{
	if (uint8_t *entry = player < MAX_PLAYERS ? componentEntry(player, psComponent) : nullptr)
	{
		makeRedundant(*entry);
	}
}

// Swaps a component of a unit if the slot holds the old index. A type that is neither a part slot
// nor a weapon ends the program, so callers must not pass one.
void switchComponent(DROID *psDroid, COMPONENT_TYPE compType, uint32_t oldIndex, uint32_t newIndex)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "Invalid droid pointer");
	if (compType >= 0 && compType < COMP_WEAPON)
	{
		if (psDroid->asBits[compType] == oldIndex)
		{
			psDroid->asBits[compType] = static_cast<uint8_t>(newIndex);
		}
	}
	else if (compType == COMP_WEAPON)
	{
		// Weapon index 0 is left alone, even when oldIndex is 0.
		if (psDroid->asWeaps[0].nStat != 0 && psDroid->asWeaps[0].nStat == oldIndex)
		{
			psDroid->asWeaps[0].nStat = newIndex;
		}
	}
	else
	{
		debug(LOG_ERROR, "Unknown component type - invalid droid");
		abort();
	}
}

// The units carried by a transporter are the other members of its group.
static void replaceTransDroidComponents(DROID *psTransporter, COMPONENT_TYPE compType, uint32_t oldIndex,
                                        uint32_t newIndex)
{
	if (!psTransporter->psGroup)
	{
		return;
	}
	for (DROID *cargo : psTransporter->psGroup->psList)
	{
		// The transporter belongs to its own group, and replaceComponent has already switched it.
		if (cargo != psTransporter)
		{
			switchComponent(cargo, compType, oldIndex, newIndex);
		}
	}
}

// Refits what the player has with the old component: units in three lists including transporter
// cargo, templates, the template a factory is working on and, for weapons, structures. Both
// components must share a compType, since the old one's type alone selects the slots;
// researchResult checks this before calling.
void replaceComponent(COMPONENT_STATS *pOldComponent, COMPONENT_STATS *pNewComponent, unsigned player)
{
	const COMPONENT_TYPE type = pOldComponent->compType;
	const uint32_t oldIndex = static_cast<uint32_t>(pOldComponent->index);
	const uint32_t newIndex = static_cast<uint32_t>(pNewComponent->index);
	auto replaceInUnits = [&](const DroidList &list)
	{
		for (DROID *psDroid : list)
		{
			switchComponent(psDroid, type, oldIndex, newIndex);
			if (psDroid->isTransporter())
			{
				replaceTransDroidComponents(psDroid, type, oldIndex, newIndex);
			}
		}
	};
	replaceInUnits(apsDroidLists[player]);
	replaceInUnits(mission.apsDroidLists[player]);
	replaceInUnits(apsLimboDroids[player]);
	enumerateTemplates(static_cast<int>(player),
	                   [&](DROID_TEMPLATE *psTemplate)
	                   {
		                   replaceTemplateComponent(psTemplate, type, oldIndex, newIndex);
		                   return true;
	                   });
	for (STRUCTURE *psStruct : apsStructLists[player])
	{
		if (psStruct->isFactory() && psStruct->pFunctionality && psStruct->pFunctionality->factory.psSubject)
		{
			replaceTemplateComponent(psStruct->pFunctionality->factory.psSubject, type, oldIndex, newIndex);
		}
	}
	if (type == COMP_WEAPON)
	{
		auto replaceInStructures = [&](const StructureList &list)
		{
			for (STRUCTURE *psStruct : list)
			{
				for (uint32_t i = 0; i < psStruct->numWeaps && i < MAX_WEAPONS; ++i)
				{
					if (psStruct->asWeaps[i].nStat != 0 && psStruct->asWeaps[i].nStat == oldIndex)
					{
						psStruct->asWeaps[i].nStat = newIndex;
					}
				}
			}
		};
		replaceInStructures(apsStructLists[player]);
		replaceInStructures(mission.apsStructLists[player]);
	}
}

// The facility may be null, as for a topic given by researchAward. displayFlag governs only
// sounds, the message and the console line; state, availability and upgrades change regardless.
// Nothing here tests whether the topic is already done, and a second call would add its upgrades
// again, so callers must not repeat a completed topic.
void researchResult(uint32_t researchIndex, uint8_t player, bool displayFlag, STRUCTURE *psResearchFacility,
                    bool triggerEvent)
{
	ASSERT_OR_RETURN(, researchIndex < asResearch.size(), "Invalid research index %u", researchIndex);
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "invalid player: %hhu", player);
	syncLogLine(__func__, "researchResult(%u, %u, …)", researchIndex, static_cast<unsigned>(player));
	RESEARCH *psResearch = &asResearch[researchIndex];
	PlayerResearchState &state = playerResearchLists[player][researchIndex];
	// Drops the started, cancelled and pending bits together: 0x11 becomes 0x04.
	state.ResearchStatus = (state.ResearchStatus & ~(RESBITS | RESBITS_PENDING_ONLY)) | RESEARCHED;

	for (uint16_t structure : psResearch->resultStructures)
	{
		makeStructureAvailable(player, structure);
	}
	for (uint16_t structure : psResearch->redStructures)
	{
		makeStructureRedundant(player, structure);
	}
	for (auto &[oldComponent, newComponent] : psResearch->replacedComponents)
	{
		// Indices of two component types refer to different tables, so a mixed pair is not swapped
		// in units; its old component still becomes redundant.
		if (oldComponent->compType == newComponent->compType)
		{
			replaceComponent(oldComponent, newComponent, player);
		}
		makeComponentRedundant(player, oldComponent);
	}
	for (COMPONENT_STATS *psComponent : psResearch->resultComponents)
	{
		makeComponentAvailable(player, psComponent);
		const int32_t index = static_cast<int32_t>(psComponent->index);
		// Only parts at LOC_DEFAULT replace the player's default; if a topic yields several of one
		// type, the last in the list wins.
		switch (psComponent->compType)
		{
		case COMP_REPAIRUNIT:
			if (static_cast<REPAIR_STATS *>(psComponent)->location == LOC_DEFAULT)
			{
				aDefaultRepair[player] = index;
				enableSelfRepair(player);
			}
			break;
		case COMP_ECM:
			if (static_cast<ECM_STATS *>(psComponent)->location == LOC_DEFAULT)
			{
				aDefaultECM[player] = index;
			}
			break;
		case COMP_SENSOR:
			if (static_cast<SENSOR_STATS *>(psComponent)->location == LOC_DEFAULT)
			{
				aDefaultSensor[player] = index;
			}
			break;
		default:
			break;
		}
	}
	for (COMPONENT_STATS *psComponent : psResearch->redComponents)
	{
		makeComponentRedundant(player, psComponent);
	}
	if (psResearch->techCode == TC_MAJOR && displayFlag)
	{
		if (player == selectedPlayer)
		{
			audio_EnqueueTrack(ID_SOUND_MAJOR_RESEARCH);
		}
		if (psResearch->pViewData)
		{
			// The message is added for whichever player finished the topic, while the sound above
			// is only for the selected one.
			if (MESSAGE *psMessage = control::addMessage(MSG_RESEARCH, false, player))
			{
				psMessage->pViewData = psResearch->pViewData;
			}
			notifyMessagesChanged();
		}
	}
	else if (displayFlag && player == selectedPlayer)
	{
		audio_EnqueueTrack(ID_SOUND_RESEARCH_COMPLETED);
	}
	if (displayFlag && player == selectedPlayer)
	{
		char line[200];
		snprintf(line, sizeof(line), gettext("Research completed: %s"),
		         psResearch->name.empty() ? "" : gettext(psResearch->name.c_str()));
		notifyConsoleLine(line, 0, -1);
	}
	if (psResearchFacility && psResearchFacility->pFunctionality)
	{
		psResearchFacility->pFunctionality->researchFacility.psSubject = nullptr;
	}
	// Upgrades go in before the event, so script handlers find the new values in place.
	eventResearchedHandleUpgrades(psResearch, player);
	if (triggerEvent)
	{
		control::triggerEventResearched(psResearch, psResearchFacility, player);
	}
}

void eventResearchedHandleUpgrades(const RESEARCH *psResearch, unsigned player)
{
	// The JSON object is a snapshot: stats changed after this point do not affect later upgrades
	// until a reset drops it.
	if (!cachedStatsObject)
	{
		cachedStatsObject = vxapi::constructStatsObject();
	}
	if (!cachedPerPlayerUpgrades)
	{
		cachedPerPlayerUpgrades = vxapi::getUpgradesObject();
	}
	applyResearchUpgrades(psResearch, player, *cachedStatsObject, *cachedPerPlayerUpgrades);
}

// For each result entry, looks up the class, walks all its items, applies the filter and changes
// the parameter by a percentage of its base value in statsObject. A bad entry or item is reported
// and skipped while the others still apply. Grades are tallied on the way and added at the end.
void applyResearchUpgrades(const RESEARCH *psResearch, unsigned player, const nlohmann::json &statsObject,
                           vxapi::PerPlayerUpgrades &upgrades)
{
	internal_execution_context_base context;
	debug(LOG_RESEARCH, "RESEARCH : %s(%s) for %d", psResearch->name.c_str(), psResearch->id.c_str(),
	      static_cast<int>(player));
	ASSERT_OR_RETURN(, player < upgrades.size(), "Player %d does not exist in per-player upgrades?",
	                 static_cast<int>(player));
	const bool improved = researchCalculationMode == ResearchCalculationMode::Improved;
	// Collected per topic, so a topic that upgrades ten weapons of one impact class raises that
	// grade by 1 and not by 10.
	std::map<std::string, uint32_t> weaponTally, armourTally, thermalTally;
	const nlohmann::json &results = psResearch->results;
	if (!results.is_array())
	{
		return;
	}
	for (size_t i = 0; i < results.size(); ++i)
	{
		const nlohmann::json &entry = results[i];
		if (!validUpgradeEntry(psResearch, i, entry))
		{
			continue;
		}
		const std::string cls = entry["class"].get<std::string>();
		const std::string parameter = entry["parameter"].get<std::string>();
		const int64_t value = entry["value"].get<int64_t>();
		const bool hasFilter = entry.contains("filterParameter");
		const std::string filterParameter = hasFilter ? entry["filterParameter"].get<std::string>() : "";
		debug(LOG_RESEARCH, "    RESULT : class=\"%s\" parameter=\"%s\" value=%lli filter=\"%s\" filterval=%s",
		      cls.c_str(), parameter.c_str(), static_cast<long long>(value), filterParameter.c_str(),
		      hasFilter ? entry["filterValue"].dump().c_str() : "");
		auto classIt = upgrades[player].kinds.find(cls);
		if (classIt == upgrades[player].kinds.end())
		{
			ASSERT(false, "Unknown entity class: %s", cls.c_str());
			continue;
		}
		for (auto &[id, entity] : classIt->second)
		{
			// Reading an absent key through a const JSON object is undefined, so both keys are
			// tested before the item is taken.
			if (!statsObject.contains(cls) || !statsObject[cls].contains(id))
			{
				ASSERT(false, "Parameter \"%s\" does not exist in Stats[%s][%s] ?", parameter.c_str(), cls.c_str(),
				       id.c_str());
				continue;
			}
			const nlohmann::json &item = statsObject[cls][id];
			// An item without the filter property simply does not match, and no message is logged.
			// The number 1 and the string "1" count as different.
			if (hasFilter && (!item.contains(filterParameter) || item[filterParameter] != entry["filterValue"]))
			{
				continue;
			}
			if (!item.contains(parameter))
			{
				ASSERT(false, "Parameter \"%s\" does not exist in Stats[%s][%s] ?", parameter.c_str(), cls.c_str(),
				       id.c_str());
				continue;
			}
			const nlohmann::json &base = item[parameter];
			if (base.is_array())
			{
				// The array is changed as a copy and written back once after the loop. Its size
				// must match the base array, since both are read at the same position.
				nlohmann::json current = entity.getPropertyValue(context, parameter);
				if (!current.is_array() || current.size() != base.size())
				{
					ASSERT(false,
					       "Upgrades parameter \"%s\" value (type %s) does not match Stats[%s][%s] value type (%s) or "
					       "size (%zu)",
					       parameter.c_str(), jsonTypeName(current), cls.c_str(), id.c_str(), jsonTypeName(base),
					       base.size());
					continue;
				}
				for (size_t k = 0; k < base.size(); ++k)
				{
					if (!isInteger(base[k]))
					{
						ASSERT(false, "Unexpected parameter \"%s[%zu]\" value type (%s) in Stats[%s][%s]",
						       parameter.c_str(), k, jsonTypeName(base[k]), cls.c_str(), id.c_str());
						continue;
					}
					if (!isInteger(current[k]))
					{
						ASSERT(false,
						       "Upgrades parameter \"%s[%zu]\" value type (%s) does not match Stats[%s][%s] value type "
						       "(%s)",
						       parameter.c_str(), k, jsonTypeName(current[k]), cls.c_str(), id.c_str(),
						       jsonTypeName(base[k]));
						continue;
					}
					// Adds a percentage of the base element to the current one, in both
					// calculation modes. With base 200, current 220 and value 15 the result is
					// 250.
					current[k] = storeUpgraded(current[k], current[k].get<int64_t>() +
					                                           roundedPercent(base[k].get<int64_t>() * value));
				}
				entity.setPropertyValue(context, parameter, current);
				debug(LOG_RESEARCH, "    upgraded to : %s", current.dump().c_str());
			}
			else if (isInteger(base))
			{
				const int64_t baseValue = base.get<int64_t>();
				// A base of 0 or less is not scaled, and the item then adds nothing to a grade.
				if (baseValue <= 0)
				{
					continue;
				}
				const nlohmann::json current = entity.getPropertyValue(context, parameter);
				if (!isInteger(current))
				{
					ASSERT(false,
					       "Upgrades parameter \"%s\" value type (%s) does not match Stats[%s][%s] value type (%s)",
					       parameter.c_str(), jsonTypeName(current), cls.c_str(), id.c_str(), jsonTypeName(base));
					continue;
				}
				const int64_t currentValue = current.get<int64_t>();
				int64_t newValue;
				if (improved)
				{
					int64_t &sum = improvedUpgradeSums[player][id][parameter];
					// Three upgrades of 5 on a base of 50 add 250 each; the total of 750 is
					// rounded once to 8 and gives 58. The current value plays no part, so changes
					// made to it elsewhere are replaced.
					sum += baseValue * value;
					newValue = baseValue + roundedPercent(sum);
				}
				else
				{
					// Rounds at every step: the same three upgrades add 3 each and give 59. A
					// value of -10 on a base of 45 takes off 5.
					newValue = currentValue + roundedPercent(baseValue * value);
				}
				const nlohmann::json stored = storeUpgraded(current, newValue);
				entity.setPropertyValue(context, parameter, stored);
				debug(LOG_RESEARCH, "      upgraded \"%s\" to %lli by %lli", parameter.c_str(),
				      static_cast<long long>(stored.get<int64_t>()),
				      static_cast<long long>(stored.get<int64_t>() - currentValue));
				// Any integer parameter of a weapon counts towards its impact class; array
				// parameters and skipped items do not.
				if (cls == "Weapon")
				{
					if (item.contains("ImpactClass"))
					{
						++weaponTally[item["ImpactClass"].get<std::string>()];
					}
					else
					{
						ASSERT(false, "Did not find expected \"ImpactClass\" member in Stats[%s][%s]", cls.c_str(),
						       id.c_str());
					}
				}
				else if (cls == "Body" && (parameter == "Armour" || parameter == "Thermal"))
				{
					// Armour and Thermal feed separate grades, and other body parameters raise
					// none.
					if (item.contains("BodyClass"))
					{
						++(parameter == "Armour" ? armourTally : thermalTally)[item["BodyClass"].get<std::string>()];
					}
					else
					{
						ASSERT(false, "Did not find expected \"BodyClass\" member in Stats[%s][%s]", cls.c_str(),
						       id.c_str());
					}
				}
			}
			else
			{
				ASSERT(false, "Unexpected parameter \"%s\" value type (%s) in Stats[%s][%s]", parameter.c_str(),
				       jsonTypeName(base), cls.c_str(), id.c_str());
			}
		}
	}
	PlayerUpgradeCounts &counts = playerUpgradeCounts[player];
	for (const auto &[key, count] : armourTally)
	{
		if (count)
		{
			// The map creates a missing grade at 0, so the first topic for a class gives 1.
			const uint32_t grade = ++counts.bodyClassArmour[key];
			debug(LOG_RESEARCH, "  Player[%d], Armour[%s] grade: %u", static_cast<int>(player), key.c_str(), grade);
		}
	}
	for (const auto &[key, count] : thermalTally)
	{
		if (count)
		{
			const uint32_t grade = ++counts.bodyClassThermalArmour[key];
			debug(LOG_RESEARCH, "  Player[%d], Thermal[%s] grade: %u", static_cast<int>(player), key.c_str(), grade);
		}
	}
	for (const auto &[key, count] : weaponTally)
	{
		if (count)
		{
			const uint32_t grade = ++counts.weaponImpactClass[key];
			debug(LOG_RESEARCH, "  Player[%d], Weapon[%s] grade: %u", static_cast<int>(player), key.c_str(), grade);
		}
	}
}
