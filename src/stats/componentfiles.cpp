// Component rule files: the common procedure (byte-ordered groups, the empty component moved to record 0,
// common keys, registration) and the keys of each kind.
#include "stats/componentfiles.h"

#include <algorithm>
#include <cctype>
#include <set>

#include <nlohmann/json.hpp>

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/sound/audio_id.h"
#include "objects/objexternal.h"
#include "stats/jsonvalues.h"
#include "stats/propulsiontypes.h"
#include "stats/stats.h"
#include "stats/upgrades.h"

using nlohmann::json;
using namespace statsjson;

namespace
{
// Turns the parsed JSON of each component kind into records of the global stats tables. A loader
// hands its table, allocator, mandatory empty id and a lambda to loadComponentFile, which sizes
// the table, fills the common keys through loadCompStats, runs the lambda and then sets the
// reference and the upgrades. The lambda's result decides whether later groups are still read.
// Files depend on each other: bodies look up propulsions by id and brains look up weapons, so
// those tables have to be filled first.
enum class GroupResult
{
	Ok,
	Failed,    // the load fails, later groups still load
	FailedStop // the load fails at once
};

// Entries must be in lower case, because statsGetIMD lowers a model name before it searches here.
const std::set<std::string> &deprecatedModels()
{
	static const std::set<std::string> names = {
		"mibnkdrl.pie", "mibnkdrr.pie", "prhlhtr3.pie", "prhrhtr3.pie", "prhltrk3.pie", "prhrtrk3.pie", "prhlvtl1.pie",
		"prhrvtl1.pie", "prhlvtl2.pie", "prhrvtl2.pie", "prhlvtl3.pie", "prhrvtl3.pie", "prhlvtl4.pie", "prhrvtl4.pie",
		"prhlwhl1.pie", "prhrwhl1.pie", "prllhtr1.pie", "prlrhtr1.pie", "prlltrk1.pie", "prlrtrk1.pie", "prllvtl1.pie",
		"prlrvtl1.pie", "prllvtl2.pie", "prlrvtl2.pie", "prllvtl3.pie", "prlrvtl3.pie", "prllwhl1.pie", "prlrwhl1.pie",
		"prmlhtr2.pie", "prmrhtr2.pie", "prmltrk2.pie", "prmrtrk2.pie", "prmlvtl1.pie", "prmrvtl1.pie", "prmlwhl1.pie",
		"prmrwhl1.pie", "prslwhl1.pie", "prsrwhl1.pie", "prslvtl1.pie", "prsrvtl1.pie", "prsltrk4.pie", "prsrtrk4.pie",
		"prslhtr4.pie", "prsrhtr4.pie"};
	return names;
}

// Compares the whole text and its case, so "DROID" does not catch "DROID_ECM". Unknown text is
// logged and gives DROID_ANY, the same result as "DROID", and the load goes on.
DROID_TYPE droidTypeFromText(const std::string &text)
{
	static const std::pair<const char *, DROID_TYPE> names[] = {
		{"PERSON", DROID_PERSON},
		{"TRANSPORTER", DROID_TRANSPORTER},
		{"SUPERTRANSPORTER", DROID_SUPERTRANSPORTER},
		{"CYBORG", DROID_CYBORG},
		{"CYBORG_SUPER", DROID_CYB_SUPER},
		{"CYBORG_CONSTRUCT", DROID_CYB_CONSTRUCT},
		{"CYBORG_REPAIR", DROID_CYB_REPAIR},
		{"DROID_CONSTRUCT", DROID_CONSTRUCT},
		{"DROID_ECM", DROID_ECM},
		{"DROID_COMMAND", DROID_COMMAND},
		{"DROID_SENSOR", DROID_SENSOR},
		{"DROID_REPAIR", DROID_REPAIR},
		{"DROID", DROID_ANY},
	};
	for (const auto &entry : names)
	{
		if (text == entry.first)
		{
			return entry.second;
		}
	}
	debug(LOG_ERROR, "Unrecognized droidType %s", text.c_str());
	return DROID_ANY;
}

// A missing key reads as empty text and counts as invalid. In that case location keeps the value
// it had and the result is false.
bool readLocation(const json &group, const char *kindName, TURRET_LOCATION &location)
{
	std::string text = textValue(group, "location", "");
	if (text == "DEFAULT")
	{
		location = LOC_DEFAULT;
	}
	else if (text == "TURRET")
	{
		location = LOC_TURRET;
	}
	else
	{
		ASSERT(false, "Invalid %s location: %s", kindName, text.c_str());
		return false;
	}
	return true;
}

// The common procedure of every component file. readKind reads the kind's own keys of one group.
template <typename T, typename ReadKind>
bool loadComponentFile(const json &root, std::vector<T> &table, void (*alloc)(unsigned), const char *nullId,
                       COMPONENT_TYPE compType, uint32_t statKind, ReadKind readKind)
{
	ASSERT(root.is_object(), "VxConfig instance is in the middle of traversal");
	std::vector<std::string> groups = childGroups(root);
	// The table gets its full size before the loop, because loadCompStats registers records by
	// pointer and a vector that grew later would move them.
	alloc(unsigned(groups.size()));
	// The empty component is looked for after the allocation, so a file without it fails with the
	// table already sized but no record filled.
	auto nullIt = std::find(groups.begin(), groups.end(), nullId);
	if (nullIt == groups.end())
	{
		ASSERT(false, "%s is mandatory", nullId);
		return false;
	}
	// This is an exchange, not a shift: A, B, ZNULLBODY becomes ZNULLBODY, B, A, so A ends up with
	// index 2. Code that needs the table's order has to repeat the same swap, as loadBodyStats
	// does.
	std::iter_swap(groups.begin(), nullIt);

	bool result = true;
	for (size_t i = 0; i < groups.size(); ++i)
	{
		const json &group = root.at(groups[i]);
		T &record = table[i];
		loadCompStats(group, groups[i], &record, record.base, i);
		record.compType = compType;
		// Runs after the common keys, so a kind's reader can use the id and name in its messages
		// and may overwrite a common value, as the brain reader does with weight.
		GroupResult r = readKind(group, record);
		// The reference is the kind's base number plus the table index, so record 5 of a kind gets
		// statKind + 5. It changes when groups are added or renamed in a way that alters the
		// order.
		record.ref = statKind + uint32_t(i);
		// Has to follow readKind, which fills the base values that the upgrades start from. It
		// also runs for a group that failed.
		resetUpgradesToBase(record);
		// The failing record is already registered and complete up to here; the records after it
		// stay as the allocator left them.
		if (r == GroupResult::FailedStop)
		{
			return false;
		}
		if (r == GroupResult::Failed)
		{
			result = false;
		}
	}
	return result;
}

// Walks a value as an array: an array gives its elements, an object its member values, null nothing,
// anything else counts as one element.
std::vector<const json *> walkElements(const json &value)
{
	// The pointers lead into value itself, so the caller must keep that value alive while it uses
	// the list.
	std::vector<const json *> elements;
	if (value.is_array() || value.is_object())
	{
		for (const auto &element : value)
		{
			elements.push_back(&element);
		}
	}
	else if (!value.is_null())
	{
		elements.push_back(&value);
	}
	return elements;
}

// Numbers or truth values, fractions cut toward zero; false when an element is neither.
bool appendNumbers(const json &value, std::vector<int32_t> &out)
{
	// Stops at the first wrong element but keeps what came before: [1, 2.9, "x"] appends 1 and 2,
	// then returns false. A null value appends nothing and succeeds.
	for (const json *element : walkElements(value))
	{
		if (!(element->is_number() || element->is_boolean()))
		{
			return false;
		}
		out.push_back(toInt(*element));
	}
	return true;
}
} // namespace

// Fills the keys shared by all kinds. The base is passed separately because it belongs to the
// concrete record type, which COMPONENT_STATS does not show. Id, name and index are set before the
// two registrations, since those receive the record.
void loadCompStats(const json &group, const std::string &id, COMPONENT_STATS *psStats, ComponentUpgradeBase &base,
                   size_t index)
{
	psStats->id = id;
	psStats->name = textValue(group, "name", "");
	psStats->index = index;
	registerStatsId(psStats);
	registerComponentId(psStats);

	psStats->buildPower = uintValue(group, "buildPower", 0);
	psStats->buildPoints = uintValue(group, "buildPoints", 0);
	psStats->designable = boolValue(group, "designable", false);
	psStats->weight = uintValue(group, "weight", 0);
	std::string usage = textValue(group, "usageClass", "");
	// The longer word is tested first because "SuperCyborg" also contains "Cyborg" and would
	// otherwise get 1. Text with neither word leaves usageClass as it was.
	if (usage.find("SuperCyborg") != std::string::npos)
	{
		psStats->usageClass = 2;
	}
	else if (usage.find("Cyborg") != std::string::npos)
	{
		psStats->usageClass = 1;
	}
	base.hitpoints = uintValue(group, "hitpoints", 0);
	base.hitpointPct = uintValue(group, "hitpointPct", 100);
	// An absent key reads as "DROID", which gives DROID_ANY without the error that unknown text
	// logs.
	psStats->droidTypeOverride = droidTypeFromText(textValue(group, "droidType", "DROID"));
}

// Looks up the model named under key. The value is either the name itself or an object in which
// subKey selects the name. An absent key or subKey gives null silently, since models are optional;
// a name that cannot be found also gives null, but is counted and reported.
iIMDBaseShape *statsGetIMD(const json &group, const BASE_STATS *psStats, const char *key, const char *subKey,
                       const std::string &fileName)
{
	if (!has(group, key))
	{
		return nullptr;
	}
	const json *value = &group.at(key);
	if (value->is_object())
	{
		// Callers that pass an empty subKey accept only a plain name, so an object in that place
		// is reported and gives null.
		ASSERT_OR_RETURN(nullptr, subKey != nullptr && subKey[0] != '\0',
		                 "Cannot look up a JSON object with an empty key!");
		if (!value->contains(subKey))
		{
			return nullptr;
		}
		value = &value->at(subKey);
	}
	std::string modelName = toText(*value);
	std::string lower = modelName;
	// Only the copy is lowered; modelGet and the messages get the name as written. The lambda
	// takes an unsigned char because tolower is undefined for negative values other than EOF.
	std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
	// A deprecated name only causes a notice, and the model is still looked up below.
	if (deprecatedModels().count(lower) != 0)
	{
		debug(LOG_INFO,
		      "Deprecation notice: The model \"%s\" is referenced in a mod's stats JSON file, and is deprecated. "
		      "Please check the latest base stats models for how to update this mod for future compatibility.",
		      modelName.c_str());
	}
	iIMDBaseShape *model = modelGet(modelName);
	if (model == nullptr)
	{
		statsCountMissingModel();
		ASSERT(false, "Cannot find the PIE model %s for stat %s in %s", modelName.c_str(), psStats->name.c_str(),
		       fileName.c_str());
	}
	return model;
}

// Turns a sound name into an id. The text "-1" means no sound and succeeds, while -1 from the
// lookup means an unknown name and fails. After a failure *pID can hold an unusable id, so callers
// should pass a local and copy it only on success.
bool statsGetAudioIDFromString(const std::string &groupName, const std::string &soundName, int *pID)
{
	if (soundName == "-1")
	{
		*pID = -1;
		return true;
	}
	*pID = audioID_GetIDFromStr(soundName.c_str());
	if (*pID == -1)
	{
		debug(LOG_FATAL, "Could not get ID %d for sound %s", *pID, soundName.c_str());
		return false;
	}
	// The highest accepted id is 356; 357 is refused.
	if (*pID > 356)
	{
		debug(LOG_FATAL, "Invalid ID - %d for sound %s", *pID, groupName.c_str());
		return false;
	}
	return true;
}

// ---------------------------------------------------------------------------------------------------------------

bool loadBodyStats(const json &root, const std::string &fileName)
{
	bool ok = loadComponentFile(root, asBodyStats, statsAllocBody, "ZNULLBODY", COMP_BODY, STAT_BODY,
	                            [&](const json &g, BODY_STATS &body) {
		                            body.weaponSlots = intValue(g, "weaponSlots", 0);
		                            body.bodyClass = textValue(g, "class", "");
		                            body.base.armourHeat = intValue(g, "armourHeat", 0);
		                            body.base.armourKinetic = intValue(g, "armourKinetic", 0);
		                            body.base.powerOutput = intValue(g, "powerOutput", 0);
		                            body.base.resistance = intValue(g, "resistance", 150);
		                            // An unknown size ends the whole load at once, before this
		                            // body's model is looked up.
		                            if (!getBodySize(textValue(g, "size", ""), &body.size))
		                            {
			                            ASSERT(false, "Unknown body size for %s", body.name.c_str());
			                            return GroupResult::FailedStop;
		                            }
		                            body.pIMD = statsGetIMD(g, &body, "model", "", fileName);
		                            return GroupResult::Ok;
	                            });
	if (!ok)
	{
		return false;
	}

	// Second pass: per-propulsion models of each body. The propulsion file is loaded first.
	for (BODY_STATS &body : asBodyStats)
	{
		// The slots are indexed by position in asPropulsionStats, so that table must not change
		// size or order afterwards. Assigning also clears earlier contents: a null slot means the
		// body names no model for that propulsion.
		body.propulsionSideModels.assign(asPropulsionStats.size() * 2, nullptr);
		body.propulsionMovingModels.assign(asPropulsionStats.size() * 2, nullptr);
		body.propulsionStillModels.assign(asPropulsionStats.size() * 2, nullptr);
	}
	// The groups in the order of the table: the empty body first, in the place of the group that sorts first.
	std::vector<std::string> groups = childGroups(root);
	// The search cannot miss, because loadComponentFile has already returned false for a file
	// without this group.
	std::iter_swap(groups.begin(), std::find(groups.begin(), groups.end(), "ZNULLBODY"));
	for (const std::string &groupName : groups)
	{
		const json &group = root.at(groupName);
		if (!has(group, "propulsionExtraModels"))
		{
			continue;
		}
		auto bodyIt = std::find_if(asBodyStats.begin(), asBodyStats.end(),
		                           [&](const BODY_STATS &b) { return b.id == groupName; });
		if (bodyIt == asBodyStats.end())
		{
			debug(LOG_FATAL, "Invalid body name %s", groupName.c_str());
			return false;
		}
		const json &extra = group.at("propulsionExtraModels");
		// A value that is not an object is passed over without a message, and the body keeps its
		// null slots.
		if (!extra.is_object())
		{
			continue;
		}
		for (auto it = extra.begin(); it != extra.end(); ++it)
		{
			auto propIt = std::find_if(asPropulsionStats.begin(), asPropulsionStats.end(),
			                           [&](const PROPULSION_STATS &p) { return p.id == it.key(); });
			// One unknown propulsion id fails the load, and bodies later in the order get no extra
			// models.
			if (propIt == asPropulsionStats.end())
			{
				debug(LOG_FATAL, "Invalid propulsion name %s", it.key().c_str());
				return false;
			}
			// Side models lie in pairs: for propulsion 3, left goes to slot 6 and right to slot 7.
			// The moving and still models use slot 3 directly.
			size_t k = size_t(propIt - asPropulsionStats.begin());
			const char *key = it.key().c_str();
			// Here the propulsion id is the key and the side is the subKey. If the file gives a
			// plain name instead of an object, all four lookups return that same model.
			bodyIt->propulsionSideModels[2 * k] = statsGetIMD(extra, &*bodyIt, key, "left", fileName);
			bodyIt->propulsionSideModels[2 * k + 1] = statsGetIMD(extra, &*bodyIt, key, "right", fileName);
			bodyIt->propulsionMovingModels[k] = statsGetIMD(extra, &*bodyIt, key, "moving", fileName);
			bodyIt->propulsionStillModels[k] = statsGetIMD(extra, &*bodyIt, key, "still", fileName);
		}
	}
	return true;
}

bool loadBrainStats(const json &root, const std::string &)
{
	return loadComponentFile(
		root, asBrainStats, statsAllocBrain, "ZNULLBRAIN", COMP_BRAIN, STAT_BRAIN, [&](const json &g, BRAIN_STATS &brain) {
			brain.weight = uint32_t(intValue(g, "weight", 0));
			brain.base.maxDroids = intValue(g, "maxDroids", 0);
			brain.base.maxDroidsMult = intValue(g, "maxDroidsMult", 0);
			bool arraysOk = true;
			if (has(g, "cmdExpRange"))
			{
				const json &range = g.at("cmdExpRange");
				ASSERT(range.is_array(), "cmdExpRange is not an array");
				// The call stands before the && so that it runs even after an earlier failure.
				// Values are appended, so the record must start with an empty list.
				arraysOk = appendNumbers(range, brain.cmdExpRange) && arraysOk;
			}
			// The local copy keeps the elements alive for the pointers from walkElements. An
			// absent key becomes null, which trips the assertion but gives no elements and leaves
			// arraysOk true.
			const json ranks = has(g, "ranks") ? g.at("ranks") : json();
			ASSERT(ranks.is_array(), "ranks is not an array");
			for (const json *element : walkElements(ranks))
			{
				if (!element->is_string())
				{
					arraysOk = false;
					break;
				}
				brain.ranks.push_back(element->get<std::string>());
			}
			const json thresholds = has(g, "thresholds") ? g.at("thresholds") : json();
			arraysOk = appendNumbers(thresholds, brain.base.rankThresholds) && arraysOk;
			brain.designable = boolValue(g, "designable", false);
			// Cleared before the failure returns below, so a refused brain has no turret weapon.
			brain.turretWeapon = nullptr;
			if (!arraysOk)
			{
				// Elements of the wrong kind would be a type error of the JSON reader: refuse the file.
				debug(LOG_ERROR, "Brain %s has array elements of the wrong type", brain.id.c_str());
				return GroupResult::Failed;
			}
			if (has(g, "turret"))
			{
				// Searches the weapons already loaded, so the weapon file has to come before this
				// one. A brain without the key succeeds with a null turret.
				int index = getCompFromID(COMP_WEAPON, textValue(g, "turret", ""));
				if (index < 0)
				{
					ASSERT(false, "Unable to find weapon for brain %s", brain.name.c_str());
					return GroupResult::Failed;
				}
				// This points into the weapon table itself; resizing or replacing asWeaponStats
				// leaves the pointer invalid until the brains are loaded again.
				brain.turretWeapon = &asWeaponStats[size_t(index)];
			}
			return GroupResult::Ok;
		});
}

bool loadPropulsionStats(const json &root, const std::string &fileName)
{
	return loadComponentFile(root, asPropulsionStats, statsAllocPropulsion, "ZNULLPROP", COMP_PROPULSION,
	                         STAT_PROPULSION, [&](const json &g, PROPULSION_STATS &prop) {
		                         prop.base.hitpointPctOfBody = uint32_t(intValue(g, "hitpointPctOfBody", 0));
		                         prop.speed = intValue(g, "speed", 0);
		                         prop.turnSpeed = intValue(g, "turnSpeed", 60);
		                         // This assertion and the three below report a zero without
		                         // changing the load's result. The defaults are nonzero, so an
		                         // absent key does not trip them.
		                         ASSERT(prop.turnSpeed != 0, "\"%s\".\"turnSpeed\" is 0", prop.id.c_str());
		                         prop.spinSpeed = intValue(g, "spinSpeed", 136);
		                         ASSERT(prop.spinSpeed != 0, "\"%s\".\"spinSpeed\" is 0", prop.id.c_str());
		                         prop.spinAngle = intValue(g, "spinAngle", 180);
		                         ASSERT(prop.spinAngle != 0, "\"%s\".\"spinAngle\" is 0", prop.id.c_str());
		                         prop.acceleration = intValue(g, "acceleration", 250);
		                         ASSERT(prop.acceleration != 0, "\"%s\".\"acceleration\" is 0", prop.id.c_str());
		                         prop.deceleration = intValue(g, "deceleration", 800);
		                         prop.skidDeceleration = intValue(g, "skidDeceleration", 600);
		                         prop.pIMD = statsGetIMD(g, &prop, "model", "", fileName);
		                         // The type is read last and a bad one does not stop the loop, so
		                         // a single load logs all groups with an invalid type.
		                         if (!getPropulsionType(textValue(g, "type", ""), &prop.propulsionType))
		                         {
			                         debug(LOG_FATAL, "loadPropulsionStats: Invalid Propulsion type for %s",
			                               prop.name.c_str());
			                         return GroupResult::Failed;
		                         }
		                         return GroupResult::Ok;
	                         });
}

bool loadSensorStats(const json &root, const std::string &fileName)
{
	return loadComponentFile(root, asSensorStats, statsAllocSensor, "ZNULLSENSOR", COMP_SENSOR, STAT_SENSOR,
	                         [&](const json &g, SENSOR_STATS &sensor) {
		                         sensor.base.range = uint32_t(intValue(g, "range", 0));
		                         readLocation(g, "Sensor", sensor.location);
		                         // The order of the words must match SENSOR_TYPE, because the
		                         // position found is cast to it: "VTOL CB" is at position 2 and
		                         // becomes SENSOR_TYPE(2). A word inserted in the middle would
		                         // shift the meaning of those after it.
		                         static const char *const types[] = {"STANDARD", "INDIRECT CB",    "VTOL CB",
		                                                             "VTOL INTERCEPT", "SUPER", "RADAR DETECTOR"};
		                         std::string type = textValue(g, "type", "");
		                         auto it = std::find(std::begin(types), std::end(types), type);
		                         if (it != std::end(types))
		                         {
			                         sensor.type = SENSOR_TYPE(it - std::begin(types));
		                         }
		                         else
		                         {
			                         // An unknown type is reported, sensor.type keeps its earlier
			                         // value and the group still counts as read.
			                         ASSERT(false, "Invalid Sensor type: %s", type.c_str());
		                         }
		                         sensor.pIMD = statsGetIMD(g, &sensor, "sensorModel", "", fileName);
		                         sensor.mountModel = statsGetIMD(g, &sensor, "mountModel", "", fileName);
		                         return GroupResult::Ok;
	                         });
}

bool loadECMStats(const json &root, const std::string &fileName)
{
	return loadComponentFile(root, asECMStats, statsAllocECM, "ZNULLECM", COMP_ECM, STAT_ECM,
	                         [&](const json &g, ECM_STATS &ecm) {
		                         ecm.base.range = uint32_t(intValue(g, "range", 0));
		                         readLocation(g, "ECM", ecm.location);
		                         // The ECM's own model is stored under "sensorModel", the same key
		                         // the sensor file uses.
		                         ecm.pIMD = statsGetIMD(g, &ecm, "sensorModel", "", fileName);
		                         ecm.mountModel = statsGetIMD(g, &ecm, "mountModel", "", fileName);
		                         return GroupResult::Ok;
	                         });
}

bool loadRepairStats(const json &root, const std::string &fileName)
{
	return loadComponentFile(root, asRepairStats, statsAllocRepair, "ZNULLREPAIR", COMP_REPAIRUNIT, STAT_REPAIR,
	                         [&](const json &g, REPAIR_STATS &repair) {
		                         GroupResult result = GroupResult::Ok;
		                         repair.base.repairPoints = uint32_t(intValue(g, "repairPoints", 0));
		                         // The file value is multiplied by 100, as weapon times are: 15
		                         // becomes 1500. An absent key gives 0 and so fails the test
		                         // below.
		                         repair.time = uint32_t(intValue(g, "time", 0)) * 100;
		                         if (repair.time == 0)
		                         {
			                         ASSERT(false, "Repair delay cannot be zero for %s", repair.name.c_str());
			                         // The record ends with a nonzero delay even though the load
			                         // will report failure. The remaining keys and groups are
			                         // still read.
			                         repair.time = 1;
			                         result = GroupResult::Failed;
		                         }
		                         readLocation(g, "Repair", repair.location);
		                         repair.pIMD = statsGetIMD(g, &repair, "model", "", fileName);
		                         repair.mountModel = statsGetIMD(g, &repair, "mountModel", "", fileName);
		                         return result;
	                         });
}

bool loadConstructStats(const json &root, const std::string &fileName)
{
	return loadComponentFile(root, asConstructStats, statsAllocConstruct, "ZNULLCONSTRUCT", COMP_CONSTRUCT,
	                         STAT_CONSTRUCT, [&](const json &g, CONSTRUCT_STATS &construct) {
		                         construct.base.constructPoints = uint32_t(intValue(g, "constructPoints", 0));
		                         // The model key is "sensorModel" here too, while repair units use
		                         // "model".
		                         construct.pIMD = statsGetIMD(g, &construct, "sensorModel", "", fileName);
		                         construct.mountModel = statsGetIMD(g, &construct, "mountModel", "", fileName);
		                         return GroupResult::Ok;
	                         });
}

// ---------------------------------------------------------------------------------------------------------------

// A periodical-damage kind falls back to the weapon's own kind when it is absent or not recognised.
template <typename Kind>
static void readPeriodicalKind(const json &g, const char *key, const char *what, const WEAPON_STATS &w, Kind own,
                               bool (*parse)(const std::string &, Kind *), Kind &out)
{
	// Works for class, subclass and effect alike, with parse as the matching text reader. An
	// absent key is silent, while an unknown word is logged; both end with the weapon's own kind.
	const std::string text = textValue(g, key, "");
	if (!text.empty() && parse(text, &out))
	{
		return;
	}
	if (!text.empty())
	{
		debug(LOG_ERROR, "Invalid %s for weapon %s - assuming same %s as weapon", key, w.name.c_str(), what);
	}
	// Also overwrites whatever a failed parse may have left in out.
	out = own;
}

// Reads one weapon. An unknown subclass, effect, movement or sound stops the whole load, an
// unknown class becomes WC_KINETIC, and odd ranges are only logged. A refused flight speed lets
// the rest of the group be read first. Because of the early returns, a stopped weapon is filled
// only up to the failing key.
static GroupResult readWeaponGroup(const json &g, WEAPON_STATS &w, const std::string &fileName)
{
	WeaponUpgrade &b = w.base;
	w.radiusLife = uintValue(g, "radiusLife", 0);
	b.shortRange = uintValue(g, "shortRange", 0);
	b.longRange = uintValue(g, "longRange", 0);
	b.minRange = uintValue(g, "minRange", 0);
	b.longHit = uintValue(g, "longHit", 100);
	b.shortHit = uintValue(g, "shortHit", 100);
	b.firePause = uintValue(g, "firePause", 0);
	// The count is kept in eight bits, so the file value has to lie between 0 and 255.
	b.numRounds = uint8_t(uintValue(g, "numRounds", 0));
	b.reloadTime = uintValue(g, "reloadTime", 0);
	b.damage = uintValue(g, "damage", 0);
	b.minimumDamage = intValue(g, "minimumDamage", 0);
	b.empRadius = uintValue(g, "empRadius", 0);
	b.radius = uintValue(g, "radius", 0);
	b.radiusDamage = uintValue(g, "radiusDamage", 0);
	b.periodicalDamageTime = uintValue(g, "periodicalDamageTime", 0);
	b.periodicalDamage = uintValue(g, "periodicalDamage", 0);
	b.periodicalDamageRadius = uintValue(g, "periodicalDamageRadius", 0);
	// The file counts these in tenths of a second.
	b.firePause *= 100;
	// A file value of 25 becomes 2500, in thousandths of a second. A new time key counted in
	// tenths needs the same step here, before the upgrades are reset.
	b.periodicalDamageTime *= 100;
	w.radiusLife *= 100;
	b.reloadTime *= 100;
	// Must come after the scaling, or the upgrades would start from the unscaled times. The base
	// values do not change below this point.
	resetUpgradesToBase(w);

	w.numExplosions = uintValue(g, "numExplosions", 0);
	// The default is 1, so only a weapon that states 0 is refused for its speed.
	w.flightSpeed = uintValue(g, "flightSpeed", 1);
	w.rotate = uint16_t(uintValue(g, "rotate", 0));
	w.minElevation = int16_t(intValue(g, "minElevation", 0));
	w.maxElevation = int16_t(intValue(g, "maxElevation", 0));
	w.recoilValue = uintValue(g, "recoilValue", 0);
	w.effectSize = uint16_t(uintValue(g, "effectSize", 0));
	std::vector<std::string> flags = has(g, "flags") ? toTextList(g.at("flags")) : std::vector<std::string>();
	for (std::string &flag : flags)
	{
		// Flags match whatever their case, so "AirOnly" counts as "aironly". Words given to
		// hasFlag must therefore be in lower case.
		std::transform(flag.begin(), flag.end(), flag.begin(), [](unsigned char c) { return char(std::tolower(c)); });
	}
	auto hasFlag = [&](const char *word) { return std::find(flags.begin(), flags.end(), word) != flags.end(); };
	w.numAttackRuns = uint16_t(uintValue(g, "numAttackRuns", 0));
	w.penetrate = boolValue(g, "penetrate", false);
	w.weaponSize = WEAPON_SIZE(intValue(g, "weaponSize", 2));
	ASSERT(w.weaponSize <= 2, "Bad weapon size for %s", w.id.c_str());
	// A shot that never moves would never reach its end, and every shot fired would stay in flight for good (the
	// projectile tests show it): the weapon is refused instead of kept.
	const bool flightSpeedRefused = w.flightSpeed == 0;
	// The refusal is remembered and returned at the end, so other errors in the same group still
	// get reported. A FailedStop on the way takes precedence.
	ASSERT(!flightSpeedRefused, "Invalid flight speed for %s", w.id.c_str());

	w.pIMD = statsGetIMD(g, &w, "model", "", fileName);
	w.mountModel = statsGetIMD(g, &w, "mountModel", "", fileName);
	// In any other game status these six models are not looked up at all, so a missing one is
	// neither counted nor reported.
	if (getMainGameStatus() == 1)
	{
		w.muzzleGfx = statsGetIMD(g, &w, "muzzleGfx", "", fileName);
		w.flightGfx = statsGetIMD(g, &w, "flightGfx", "", fileName);
		w.hitGfx = statsGetIMD(g, &w, "hitGfx", "", fileName);
		w.missGfx = statsGetIMD(g, &w, "missGfx", "", fileName);
		w.waterGfx = statsGetIMD(g, &w, "waterGfx", "", fileName);
		w.trailGfx = statsGetIMD(g, &w, "trailGfx", "", fileName);
	}
	w.fireOnMove = boolValue(g, "fireOnMove", true);

	if (!getWeaponClass(textValue(g, "weaponClass", ""), &w.weaponClass))
	{
		debug(LOG_ERROR, "Invalid weapon class for weapon %s - assuming KINETIC", w.name.c_str());
		w.weaponClass = WC_KINETIC;
	}
	// Unlike the class, the subclass has no fallback: the flight range and the periodical subclass
	// below both depend on it.
	if (!getWeaponSubClass(textValue(g, "weaponSubClass", ""), &w.weaponSubClass))
	{
		return GroupResult::FailedStop;
	}
	// The percentage comes from the subclass and not from the file. A subclass without a case of
	// its own gets 150.
	switch (w.weaponSubClass)
	{
	case WSC_MGUN:
	case WSC_COMMAND: w.flightRangePct = 120; break;
	case WSC_AAGUN: w.flightRangePct = 100; break;
	default: w.flightRangePct = 150; break;
	}
	if (!getWeaponEffect(textValue(g, "weaponEffect", ""), &w.weaponEffect))
	{
		debug(LOG_FATAL, "loadWepaonStats: Invalid weapon effect for weapon %s", w.name.c_str());
		return GroupResult::FailedStop;
	}

	// These three calls pass the weapon's own kinds as fallbacks, so they have to stay below the
	// code that reads those kinds.
	readPeriodicalKind(g, "periodicalDamageWeaponClass", "class", w, w.weaponClass, getWeaponClass,
	                   w.periodicalDamageWeaponClass);
	readPeriodicalKind(g, "periodicalDamageWeaponSubClass", "subclass", w, w.weaponSubClass, getWeaponSubClass,
	                   w.periodicalDamageWeaponSubClass);
	readPeriodicalKind(g, "periodicalDamageWeaponEffect", "effect", w, w.weaponEffect, getWeaponEffect,
	                   w.periodicalDamageWeaponEffect);

	if (!getMovementModel(textValue(g, "movement", ""), &w.movementModel))
	{
		return GroupResult::FailedStop;
	}
	if (b.longRange < b.shortRange)
	{
		debug(LOG_ERROR, "%s, Short range (%d) is greater than long range (%d)", w.name.c_str(), (int)b.shortRange,
		      (int)b.longRange);
	}
	// Ranges of 800 and 800 with hit values of 60 and 50 are logged, for example, but the values
	// are kept as read.
	if (b.longRange == b.shortRange && b.shortHit != b.longHit)
	{
		debug(LOG_ERROR, "%s, shortHit and longHit should be equal if the ranges are the same", w.name.c_str());
	}
	w.facePlayer = boolValue(g, "facePlayer", false);
	w.faceInFlight = boolValue(g, "faceInFlight", false);
	w.lightWorld = boolValue(g, "lightWorld", false);

	// A bit mask: 1 by default, 2 with "aironly", and 1 | 2 = 3 with "shootair". When both flags
	// are given, "aironly" wins because it is tested first.
	w.targetLayers = 1;
	if (hasFlag("aironly"))
	{
		w.targetLayers = 2;
	}
	else if (hasFlag("shootair"))
	{
		w.targetLayers |= 2;
	}
	// Each word sets its own bit, so "NoFriendlyFire" with "TeleportCapture" gives 1 + 4 = 5.
	// Words not tested here or above have no effect.
	w.flags = 0;
	w.flags |= hasFlag("nofriendlyfire") ? 1 : 0;
	w.flags |= hasFlag("allowedontransporter") ? 2 : 0;
	w.flags |= hasFlag("teleportcapture") ? 4 : 0;

	// Both ids start as no sound, so a weapon whose sound lookup fails keeps -1 for both.
	w.fireSoundId = -1;
	w.impactSoundId = -1;
	// The default text "-1" makes an absent key mean no sound instead of a failed lookup.
	std::string weaponWav = textValue(g, "weaponWav", "-1");
	std::string explosionWav = textValue(g, "explosionWav", "-1");
	// Locals take the lookup results, so an id that was refused does not reach the record.
	int fireId = -1, impactId = -1;
	if (!statsGetAudioIDFromString(w.id, weaponWav, &fireId))
	{
		ASSERT(false, "Weapon sound %s not found for %s", weaponWav.c_str(), w.name.c_str());
		return GroupResult::FailedStop;
	}
	if (!statsGetAudioIDFromString(w.id, explosionWav, &impactId))
	{
		ASSERT(false, "Explosion sound %s not found for %s", explosionWav.c_str(), w.name.c_str());
		return GroupResult::FailedStop;
	}
	w.fireSoundId = fireId;
	w.impactSoundId = impactId;
	return flightSpeedRefused ? GroupResult::Failed : GroupResult::Ok;
}

// The lambda only adds fileName, which the model messages need, to the two arguments
// loadComponentFile supplies.
bool loadWeaponStats(const json &root, const std::string &fileName)
{
	return loadComponentFile(root, asWeaponStats, statsAllocWeapons, "ZNULLWEAPON", COMP_WEAPON, STAT_WEAPON,
	                         [&](const json &g, WEAPON_STATS &w) { return readWeaponGroup(g, w, fileName); });
}
