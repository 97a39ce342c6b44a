// Stored designs and availability lists of a save.
#include "src/save/templatefile.h"

#include "lib/framework/debug.h"
#include "lib/framework/jsonvariant.h"
#include "src/stats/availability.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/objmem.h"
#include "src/save/jsonsave.h"
#include "src/save/objectfields.h"
#include "src/stats/stats.h"
#include "src/stats/template.h"
#include "src/structure/structurestats.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

using nlohmann::json;

namespace
{
// Turns designs and per-player availability tables into JSON documents and back. Both availability
// files share one writer and one reader, which walk the players and leave each entry to a callback
// for components or for structures. Designs go through a common element format, used alike for the
// players' groups and the local list. Loading writes straight into the game's global tables and
// lists without clearing them first, and the availability entries are found by stats id, so the
// stats have to be loaded before.
constexpr COMPONENT_TYPE componentKinds[] = {COMP_BODY, COMP_BRAIN,  COMP_PROPULSION, COMP_REPAIRUNIT,
                                             COMP_ECM,  COMP_SENSOR, COMP_CONSTRUCT,  COMP_WEAPON};

std::string playerKey(unsigned player)
{
	return "player_" + std::to_string(player);
}

// The player's member of an availability document; an empty object when it has none.
const json &playerGroup(const json &document, unsigned player)
{
	// Static because the function returns a reference: the fallback has to outlive the call.
	// Otherwise the result points into the document, which the caller must keep alive while using
	// it.
	static const json empty = json::object();
	const std::string key = playerKey(player);
	return document.is_object() && document.contains(key) && document.at(key).is_object() ? document.at(key) : empty;
}

// Writes an availability document with one member per player, each filled by fill.
bool writePlayerGroups(const char *fileName, const std::function<void(unsigned player, json &group)> &fill)
{
	json document = json::object();
	for (unsigned player = 0; player < MAX_PLAYERS; ++player)
	{
		json group = json::object();
		fill(player, group);
		// A player with nothing to record still gets an empty member.
		document[playerKey(player)] = std::move(group);
	}
	return saveJSONToFile(document, fileName);
}

// Hands every entry of every player's member of an availability document to apply, stopping with false at the
// first entry it refuses; a missing or unreadable file changes nothing.
bool readPlayerGroups(const char *fileName,
                      const std::function<bool(unsigned player, const std::string &id, const json &value)> &apply)
{
	const auto document = parseJsonFile(fileName);
	if (!document)
	{
		return true;
	}
	// Goes by player number rather than by the members present, so a member with any other name is
	// ignored.
	for (unsigned player = 0; player < MAX_PLAYERS; ++player)
	{
		// Entries are applied as they are read. When one is refused, those before it stay applied.
		for (const auto &member : playerGroup(*document, player).items())
		{
			if (!apply(player, member.key(), member.value()))
			{
				return false;
			}
		}
	}
	return true;
}

// Builds a design from one element written by templateToJson. An unknown component is only logged,
// and the design is still returned with its name, id and flags filled in.
DROID_TEMPLATE readStoredTemplate(const json &element)
{
	DROID_TEMPLATE design;
	if (!loadTemplateCommon(element, design))
	{
		debug(LOG_ERROR, "Stored template \"%s\" contains an unknown component.", recordText(element, "name").c_str());
	}
	design.name = recordText(element, "name");
	// Drawn for every design, but used only when the element carries no multiPlayerID of its own.
	const uint32_t fresh = newLocalObjectId();
	design.multiPlayerID = uint32_t(recordInt(element, "multiPlayerID", fresh));
	design.enabled = savedFlag(element, "enabled");
	design.stored = savedFlag(element, "stored");
	design.prefab = savedFlag(element, "prefab");
	return design;
}

void fillComponentStates(unsigned player, json &group)
{
	for (COMPONENT_TYPE kind : componentKinds)
	{
		const uint8_t *states = componentAvailability[player][kind];
		// Bounded by both the stats count and the length of the availability table, as the index
		// is used in both.
		for (size_t i = 0; i < componentCount(kind) && i < componentAvailabilityCount[kind]; ++i)
		{
			const COMPONENT_STATS *psStats = componentStats(kind, i);
			// Unavailable items are left out of the file. The reader does not reset the table, so
			// an id missing from the file keeps the state the table already has at load time.
			if (states != nullptr && psStats != nullptr && states[i] != ITEM_UNAVAILABLE)
			{
				group[psStats->id] = int(states[i]);
			}
		}
	}
}

void fillStructureStates(unsigned player, json &group)
{
	for (size_t i = 0; i < asStructureStats.size() && i < structureAvailabilityCount; ++i)
	{
		if (structureAvailability[player] != nullptr && structureAvailability[player][i] != ITEM_UNAVAILABLE)
		{
			group[asStructureStats[i].id] = unsigned(structureAvailability[player][i]);
		}
	}
}

bool applyComponentState(unsigned player, const std::string &id, const json &value)
{
	// Kept in 64 bits until it has been checked. Narrowing it to a byte first would turn 257 into
	// 1 before the check could see it.
	const int64_t state = json_variant(value).toInt();
	const COMPONENT_STATS *psStats = lookupStatsById(id);
	if (!debugAssert(psStats != nullptr, "Bad component %s", id.c_str()))
	{
		return false;
	}
	// The file gives only the id; which of the player's tables the state belongs to comes from the
	// stats entry. The kind indexes that table list below, hence the range check.
	const int kind = int(psStats->compType);
	if (!debugAssert(kind >= 0 && kind < COMP_NUMCOMPONENTS, "Bad type %d", kind) ||
	    !debugAssert(isComponentStateValid(state), "Bad state %d for %s", int(state), id.c_str()))
	{
		return false;
	}
	uint8_t *states = componentAvailability[player][kind];
	// A player without a table, or an index past its end, is skipped without counting as a
	// refusal, so reading goes on with the next entry.
	if (states != nullptr && psStats->index < componentAvailabilityCount[kind])
	{
		states[psStats->index] = uint8_t(state);
	}
	return true;
}

bool applyStructureState(unsigned player, const std::string &id, const json &value)
{
	const int64_t state = json_variant(value).toInt();
	if (!debugAssert(isComponentStateValid(state), "Bad state %d for %s", int(state), id.c_str()))
	{
		return false;
	}
	const int32_t index = structStatsIndexByName(id.c_str());
	// A negative index means the name is unknown. It is refused here, before the index is
	// converted to an unsigned size below.
	if (!debugAssert(index >= 0, "Did not find structure %s", id.c_str()))
	{
		return false;
	}
	if (structureAvailability[player] != nullptr && size_t(index) < structureAvailabilityCount)
	{
		structureAvailability[player][index] = uint8_t(state);
	}
	return true;
}

bool playerHasObjects(unsigned player)
{
	return !apsDroidLists[player].empty() || !apsStructLists[player].empty();
}
} // namespace

json templateToJson(const DROID_TEMPLATE &psTemplate)
{
	json object = saveTemplateCommon(&psTemplate);
	// A design's built-in sensor, ECM and repair part (the player's defaults when it was made) are not turrets and
	// the common writer leaves them out, so they would come back empty: the loaded design would cost less and its
	// units would see less than in the game that was saved. Every reader takes these keys whatever the part.
	const uint8_t *parts = psTemplate.asParts;
	// A key the common writer has already set is kept. Part index 0 writes no key, and an index
	// beyond the stats table is skipped rather than used to look up an id.
	if (!object.contains("sensor") && parts[COMP_SENSOR] != 0 && parts[COMP_SENSOR] < asSensorStats.size())
	{
		object["sensor"] = asSensorStats[parts[COMP_SENSOR]].id;
	}
	if (!object.contains("ecm") && parts[COMP_ECM] != 0 && parts[COMP_ECM] < asECMStats.size())
	{
		object["ecm"] = asECMStats[parts[COMP_ECM]].id;
	}
	if (!object.contains("repair") && parts[COMP_REPAIRUNIT] != 0 && parts[COMP_REPAIRUNIT] < asRepairStats.size())
	{
		object["repair"] = asRepairStats[parts[COMP_REPAIRUNIT]].id;
	}
	object["ref"] = psTemplate.ref;
	// The names of this key and the three flags below must match those in readStoredTemplate.
	object["multiPlayerID"] = psTemplate.multiPlayerID;
	object["enabled"] = psTemplate.enabled;
	object["stored"] = psTemplate.stored;
	object["prefab"] = psTemplate.prefab;
	return object;
}

bool writeTemplateFile(const char *fileName)
{
	// Must stay nonzero: loadSaveTemplate takes 0 for a missing version and rejects the document.
	json document = {{"version", 1}};
	for (unsigned player = 0; player < MAX_PLAYERS; ++player)
	{
		if (!playerHasObjects(player))
		{
			continue;
		}
		json group = json::object();
		// Stores the owner inside the group. The loader takes the player from here, not from the
		// member's key.
		setPlayerJSON(group, int(player));
		json designs = json::array();
		enumerateTemplates(int(player),
		                   [&designs](DROID_TEMPLATE *psTemplate)
		                   {
			                   designs.push_back(templateToJson(*psTemplate));
			                   return true;
		                   });
		group["templates"] = std::move(designs);
		document[playerKey(player)] = std::move(group);
	}
	json local = json::array();
	for (const DROID_TEMPLATE &design : localTemplates)
	{
		local.push_back(templateToJson(design));
	}
	// Written even when the list is empty, since the loader tells an empty list from an absent
	// one.
	document["localTemplates"] = std::move(local);
	return saveJSONToFile(document, fileName);
}

bool loadSaveTemplate(const char *fileName)
{
	const auto document = parseJsonFile(fileName);
	if (!document || !document->is_object() || recordInt(*document, "version", 0) == 0)
	{
		return false;
	}
	for (const auto &member : document->items())
	{
		const json &group = member.value();
		// The version number and the local list are members of the same document; not being
		// objects, they are passed over here.
		if (!group.is_object())
		{
			continue;
		}
		const int player = getPlayer(group);
		// A group with an invalid player or without a template array is skipped, and the rest of
		// the document still loads.
		if (player < 0 || player >= MAX_PLAYERS || !group.contains("templates") || !group.at("templates").is_array())
		{
			continue;
		}
		for (const json &element : group.at("templates"))
		{
			// Each design is allocated separately and its ownership handed over to addTemplate.
			addTemplate(player, std::make_unique<DROID_TEMPLATE>(readStoredTemplate(element)));
		}
	}
	// An empty array counts as present, so the local list then gains nothing and the fallback
	// below is not used.
	if (document->contains("localTemplates") && document->at("localTemplates").is_array())
	{
		for (const json &element : document->at("localTemplates"))
		{
			localTemplates.push_back(readStoredTemplate(element));
		}
	}
	else if (selectedPlayer < MAX_PLAYERS)
	{
		// Without a stored local list, the selected player's designs are copied into it. This has
		// to follow the loop above, which adds that player's designs from the file.
		enumerateTemplates(int(selectedPlayer),
		                   [](DROID_TEMPLATE *psTemplate)
		                   {
			                   localTemplates.push_back(*psTemplate);
			                   return true;
		                   });
	}
	return true;
}

bool writeCompListFile(const char *fileName)
{
	return writePlayerGroups(fileName, fillComponentStates);
}

bool writeStructTypeListFile(const char *fileName)
{
	return writePlayerGroups(fileName, fillStructureStates);
}

bool loadSaveCompList(const char *fileName)
{
	return readPlayerGroups(fileName, applyComponentState);
}

bool loadSaveStructTypeList(const char *fileName)
{
	return readPlayerGroups(fileName, applyStructureState);
}
