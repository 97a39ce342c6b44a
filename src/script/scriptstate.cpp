// Script state in saved games: every instance's globals and groups and every timer, in one JSON document.
#include "script/scriptmanager.h"

#include "lib/framework/debug.h"
#include "lib/framework/jsonvariant.h"
#include "lib/framework/vxconfig.h"
#include "lib/framework/vxstring.h"
#include "src/objects/objmem.h"

// Writes script state as three kinds of entries, globals_N, groups_N and triggers_N, and reads
// them back by that prefix. Each entry carries "me" and "scriptName", and loading finds the
// instance through these two, not through N. Group members are stored under the object's id as a
// list of group numbers in text form: object 42 in group 3 becomes "42": ["3"]. Loading looks the
// objects up by id, so they must be in the game before it runs, and it adds them through
// groupAddObject, which needs the instance. If an instance has no group map, saveGroups leaves the
// result untouched.
void scripting_engine::saveGroups(nlohmann::json &result, vxapi::scripting_instance *instance)
{
	GROUPMAP *psMap = getGroupMap(instance);
	ASSERT_OR_RETURN(, psMap, "Non-existent groupmap for engine");
	result["lastNewGroupId"] = psMap->lastNewGroupId;
	for (const auto &member : psMap->objectToGroup)
	{
		const BASE_OBJECT *psObj = member.first;
		ASSERT(!isDead(psObj), "Wanted to save dead %s to savegame!", objDescription(psObj));
		nlohmann::json &groups = result[std::to_string(psObj->id)];
		if (!groups.is_array())
		{
			groups = nlohmann::json::array();
		}
		groups.push_back(std::to_string(member.second));
	}
}

// Goes through the instances first and then the one timer list that they share, so a timer is not
// stored under its instance but names it.
void scripting_engine::saveScriptStates(const char *filename)
{
	VxConfig ini(VxString::fromUtf8(filename), VxConfig::OpenReadWrite);
	const auto &instances = scriptInstancesInOrder();
	for (size_t i = 0; i < instances.size(); ++i)
	{
		vxapi::scripting_instance *instance = instances[i].get();
		nlohmann::json globals = nlohmann::json::object();
		instance->saveScriptGlobals(globals);
		// Without these two values the entry could not be matched to an instance on load and would
		// be skipped.
		ASSERT(globals.contains("me"), "Missing required global \"me\"");
		ASSERT(globals.contains("scriptName"), "Missing required global \"scriptName\"");
		// The index only keeps the keys apart, so the instances may stand in another order when
		// the game is loaded.
		ini.setValue(VxString::fromUtf8("globals_" + std::to_string(i)), globals);

		nlohmann::json groups = nlohmann::json::object();
		saveGroups(groups, instance);
		// Added after saveGroups, beside the object ids. Loading passes over these names when it
		// reads members because they are not numbers.
		groups["me"] = instance->player();
		groups["scriptName"] = instance->scriptName();
		ini.setValue(VxString::fromUtf8("groups_" + std::to_string(i)), groups);
	}
	size_t position = 0;
	for (const auto &node : timers)
	{
		nlohmann::json entry = nlohmann::json::object();
		entry["timerID"] = node->timerID;
		entry["timerName"] = node->timerName;
		// The timer's own player, which loading uses both to find the instance and to fill the
		// node again.
		entry["me"] = node->player;
		entry["scriptName"] = node->instance ? node->instance->scriptName() : std::string();
		// A callable cannot be written to a file, so the instance describes it as JSON that its
		// restoreTimerFunction can turn back into a callback and its data.
		entry["functionRestoreInfo"] =
		    node->instance
		        ? node->instance->saveTimerFunction(node->timerID, node->timerName, node->additionalData.get())
		        : nlohmann::json();
		// An unbound timer gets no object keys; loading then falls back to -1 and 4, the defaults
		// of timerNode.
		if (node->baseobj >= 0)
		{
			entry["object"] = node->baseobj;
			entry["objectType"] = node->objectType;
		}
		// Stored as absolute game time, so it holds only if the game clock is restored to its
		// saved value as well.
		entry["frame"] = node->frame;
		entry["ms"] = node->ms;
		entry["calls"] = node->calls;
		entry["type"] = static_cast<int>(node->type);
		ini.setValue(VxString::fromUtf8("triggers_" + std::to_string(position++)), entry);
	}
}

namespace
{
int intOf(const nlohmann::json &entry, const char *key, int fallback)
{
	return entry.contains(key) ? json_variant(entry.at(key)).toInt() : fallback;
}

// Used for the log line only: null counts as 0, an object or array as its number of entries, and a
// single value as 1.
size_t valueCount(const nlohmann::json &value)
{
	if (value.is_null())
	{
		return 0;
	}
	return value.is_object() || value.is_array() ? value.size() : 1;
}
} // namespace

void scripting_engine::loadScriptStates(const char *filename)
{
	VxConfig ini(VxString::fromUtf8(filename), VxConfig::OpenReadOnly);
	debug(LOG_SAVE, "Loading script states for %zu script contexts", scriptInstancesInOrder().size());
	// Highest id among the timers actually restored; an entry that is dropped on the way does not
	// raise it.
	uint64_t maxRestoredTimerID = 0;
	size_t position = 0;
	for (const VxString &keyText : ini.childGroups())
	{
		const std::string key = keyText.toUtf8();
		const nlohmann::json entry = ini.json(keyText);
		const size_t entryPosition = position++;
		const int player = intOf(entry, "me", 0);
		const std::string scriptName =
		    entry.contains("scriptName") ? json_variant(entry.at("scriptName")).toVxString().toUtf8() : "";
		auto startsWith = [&](const char *prefix) { return key.rfind(prefix, 0) == 0; };
		vxapi::scripting_instance *instance = findInstanceForPlayer(player, VxString::fromUtf8(scriptName));
		// An entry for a script that is not loaded now is passed over without a message, and the
		// rest still load.
		if (!instance)
		{
			continue;
		}
		if (!startsWith("triggers_") && !startsWith("globals_") && !startsWith("groups_"))
		{
			debug(LOG_WARNING, "Encountered unexpected group '%s' in loadScriptStates", key.c_str());
		}
		else if (startsWith("triggers_"))
		{
			auto node = std::make_shared<timerNode>();
			// A hand-edited save's timer may give its id as anything; it then takes a fresh one.
			const auto savedId = entry.find("timerID");
			node->timerID = savedId != entry.end() && savedId->is_number_unsigned() ? savedId->get<uint64_t>()
			                                                                        : getNextAvailableTimerID();
			// An entry without a timerName is named after its function.
			node->timerName = entry.contains("timerName")  ? json_variant(entry.at("timerName")).toVxString().toUtf8()
			                  : entry.contains("function") ? json_variant(entry.at("function")).toVxString().toUtf8()
			                                               : std::string();
			debug(LOG_SAVE, "Registering trigger %zu for player %d, script %s", entryPosition, player,
			      scriptName.c_str());
			node->instance = instance;
			node->baseobj = intOf(entry, "object", -1);
			node->objectType = intOf(entry, "objectType", 4);
			node->frame = static_cast<uint32_t>(intOf(entry, "frame", 0));
			node->ms = intOf(entry, "ms", 0);
			node->calls = intOf(entry, "calls", 0);
			node->type = static_cast<timerType>(intOf(entry, "type", 0));
			node->player = player;
			nlohmann::json restoreInfo;
			if (entry.contains("functionRestoreInfo"))
			{
				restoreInfo = entry.at("functionRestoreInfo");
			}
			else if (entry.contains("function"))
			{
				// Puts a bare function name into the object form that restoreTimerFunction takes,
				// so both kinds of entry go the same way from here.
				restoreInfo = nlohmann::json{{"function", entry.at("function")}};
			}
			else
			{
				ASSERT(
				    false,
				    "Invalid trigger in save (%s) - missing new functionRestoreInfo block, and old function parameter",
				    key.c_str());
				continue;
			}
			// A function that cannot be restored costs only its own timer. The node is dropped
			// before it has additionalData, so its destructor notifies nobody.
			try
			{
				auto restored = instance->restoreTimerFunction(restoreInfo);
				node->callback = restored.first;
				node->additionalData = std::move(restored.second);
			}
			catch (const std::exception &e)
			{
				ASSERT(false, "Failed to restore saved timer function info: %s", e.what());
				continue;
			}
			maxRestoredTimerID = std::max(maxRestoredTimerID, node->timerID);
			addTimerNode(node);
		}
		else if (startsWith("globals_"))
		{
			nlohmann::json globals = entry;
			debug(LOG_SAVE, "Loading script globals for player %d, script %s -- found %zu values", instance->player(),
			      instance->scriptName().c_str(), valueCount(globals));
			// These two served to find the instance and are not handed to the script as globals.
			// The count logged above still includes them.
			globals.erase("me");
			globals.erase("scriptName");
			instance->loadScriptGlobals(globals);
		}
		else
		{
			for (auto it = entry.begin(); it != entry.end(); ++it)
			{
				bool ok = false;
				// Only keys that read as decimal numbers are object ids; "me", "scriptName" and
				// "lastNewGroupId" fail here and are skipped.
				const int id = VxString::fromUtf8(it.key()).toInt(&ok, 10);
				if (!ok || !it.value().is_array())
				{
					continue;
				}
				for (const auto &groupText : it.value())
				{
					const int groupId = json_variant(groupText).toInt();
					// Limbo and carried units as well: a game saved while they wait keeps their groups.
					BASE_OBJECT *psObj = nullptr;
					// The entry names the object but not its owner, so the players are tried in
					// turn until one has a droid with this id.
					for (int p = 0; p < MAX_PLAYERS && !psObj; ++p)
					{
						psObj = objectFromTypeAndId(OBJ_DROID, id, p);
					}
					ASSERT(psObj, "Non-existent object %d in group %d in savegame", id, groupId);
					if (psObj)
					{
						groupAddObject(psObj, groupId, instance);
					}
				}
			}
			bool ok = false;
			const int lastNewGroupId =
			    entry.contains("lastNewGroupId") ? json_variant(entry.at("lastNewGroupId")).toInt(&ok) : 0;
			// ok stays false when the key is missing, and the map then keeps the counter it has. A
			// negative number is refused as well.
			if (GROUPMAP *psMap = getGroupMap(instance); ok && psMap)
			{
				if (debugAssert(lastNewGroupId >= 0, "Invalid value: %d", lastNewGroupId))
				{
					psMap->lastNewGroupId = lastNewGroupId;
				}
			}
		}
	}
	// New ids continue above the restored ones: after 3, 9 and 5 the next is 10. With no timers
	// restored the counter goes back to 0, and getNextAvailableTimerID steps over ids still in
	// use.
	lastIssuedTimerID = maxRestoredTimerID;
}

bool saveScriptStates(const char *filename)
{
	scripting_engine::instance().saveScriptStates(filename);
	return true;
}

// The result is true even when entries were skipped; those show up only in asserts and the log.
bool loadScriptStates(const char *filename)
{
	scripting_engine::instance().loadScriptStates(filename);
	return true;
}
