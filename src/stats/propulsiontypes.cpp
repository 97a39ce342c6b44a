// Rule tables between components and the world: propulsion types, terrain speeds, weapon modifiers, sounds.
#include "stats/propulsiontypes.h"

#include <nlohmann/json.hpp>

#include "lib/framework/debug.h"
#include "stats/componentfiles.h"
#include "stats/jsonvalues.h"
#include "stats/stats.h"

using nlohmann::json;
using namespace statsjson;

// Fills the shared rule tables from parsed JSON and answers speed lookups from them. Each loader
// takes a document's root object and goes through its child groups, turning names into the enum
// values that index the tables. The propulsion types must be loaded before their sounds, because
// the sound loader writes into records that the type loader creates. Combinations that a terrain
// or weapon document leaves out read as 100.
std::vector<PROPULSION_TYPES> asPropulsionTypes;
std::vector<uint32_t> terrainSpeedTable;
int16_t weaponModifiers[WE_NUMEFFECTS][PROPULSION_TYPE_NUM];
int16_t weaponBodyModifiers[WE_NUMEFFECTS][SIZE_NUM];

bool loadPropulsionTypesJson(const json &root)
{
	asPropulsionTypes.resize(PROPULSION_TYPE_NUM);
	ASSERT(root.is_object(), "VxConfig instance is in the middle of traversal");
	std::vector<std::string> groups = childGroups(root);
	// Exactly the first seven groups name the seven types.
	for (size_t i = 0; i < groups.size() && i < size_t(PROPULSION_TYPE_NUM); ++i)
	{
		const json &g = root.at(groups[i]);
		uint32_t multiplier = uintValue(g, "multiplier", 0);
		PROPULSION_TYPE type;
		if (!getPropulsionType(groups[i], &type))
		{
			debug(LOG_FATAL, "Invalid Propulsion type - %s", groups[i].c_str());
			return false;
		}
		PROPULSION_TYPES &record = asPropulsionTypes[type];
		std::string medium = textValue(g, "flightName", "");
		if (medium == "GROUND")
		{
			record.travelMedium = GROUND;
		}
		else if (medium == "AIR")
		{
			record.travelMedium = AIR;
		}
		else
		{
			// An unknown medium is reported, but the record keeps the medium it had and loading
			// goes on.
			ASSERT(false, "Invalid travel type for Propulsion: %s", medium.c_str());
		}
		// Tested at 32 bits, before the value is narrowed: 65536 would otherwise be stored as 0.
		// The replacement of 100 lets the load continue.
		if (multiplier >= 65536)
		{
			ASSERT(false, "loadPropulsionTypes: power Ratio multiplier too high");
			multiplier = 100;
		}
		record.multiplier = uint16_t(multiplier);
		// Clears all six sounds to -1, so loading the types again discards what
		// loadPropulsionSoundsJson had stored.
		record.soundStart = record.soundIdle = record.soundMoveOff = -1;
		record.soundMove = record.soundHiss = record.soundShutDown = -1;
	}
	return true;
}

bool loadTerrainTableJson(const json &root)
{
	// A name's position here is the column it fills in the speed table, so the order must match
	// the PROPULSION_TYPE values.
	static const char *const propulsionKeys[PROPULSION_TYPE_NUM] = {"wheeled", "tracked",   "legged",      "hover",
	                                                                "lift",    "propellor", "half-tracked"};
	// Entries no group sets read as 100 percent.
	terrainSpeedTable.assign(size_t(TERRAIN_TYPES) * PROPULSION_TYPE_NUM, 100);
	ASSERT(root.is_object(), "VxConfig instance is in the middle of traversal");
	for (const std::string &name : childGroups(root))
	{
		const json &g = root.at(name);
		int32_t t = intValue(g, "id", 0);
		if (t < 0 || t >= TERRAIN_TYPES)
		{
			debug(LOG_ERROR, "Terrain type %d of %s is out of range", (int)t, name.c_str());
			continue;
		}
		const json factors = has(g, "speedFactor") ? g.at("speedFactor") : json::object();
		for (int p = 0; p < PROPULSION_TYPE_NUM; ++p)
		{
			// One row per terrain, one column per propulsion: terrain 2 with propulsion 3 lands at
			// 2 x 7 + 3 = 17. getSpeedFactor uses the same formula, so both must change together.
			terrainSpeedTable[size_t(t) * PROPULSION_TYPE_NUM + size_t(p)] = uintValue(factors, propulsionKeys[p], 100);
		}
	}
	return true;
}

bool loadWeaponModifiersJson(const json &root)
{
	// Both tables start again at 100, so nothing from an earlier load remains for pairs this
	// document omits.
	for (auto &row : weaponModifiers)
	{
		std::fill(std::begin(row), std::end(row), int16_t(100));
	}
	for (auto &row : weaponBodyModifiers)
	{
		std::fill(std::begin(row), std::end(row), int16_t(100));
	}
	ASSERT(root.is_object(), "VxConfig instance is in the middle of traversal");
	for (const std::string &name : childGroups(root))
	{
		WEAPON_EFFECT effect;
		if (!getWeaponEffect(name, &effect))
		{
			debug(LOG_FATAL, "Invalid Weapon Effect - %s", name.c_str());
			// An unknown effect loses only its own group, whereas an unknown name in the
			// propulsion type or sound documents fails the load.
			continue;
		}
		const json &g = root.at(name);
		for (auto it = g.begin(); it != g.end(); ++it)
		{
			int16_t value = int16_t(toInt(it.value()));
			PROPULSION_TYPE propulsion;
			BODY_SIZE size;
			// Propulsion and body size names share one object. Propulsion is tried first, and the
			// key decides which of the two tables gets the value.
			if (getPropulsionType(it.key(), &propulsion))
			{
				weaponModifiers[effect][propulsion] = value;
			}
			else if (getBodySize(it.key(), &size))
			{
				weaponBodyModifiers[effect][size] = value;
			}
			else
			{
				debug(LOG_FATAL, "Invalid Propulsion or Body type - %s", it.key().c_str());
			}
		}
	}
	return true;
}

bool loadPropulsionSoundsJson(const json &root)
{
	ASSERT(!asPropulsionTypes.empty(), "loadPropulsionSounds: Propulsion type stats not loaded");
	if (asPropulsionTypes.empty())
	{
		return false;
	}
	static const char *const keys[] = {"szStart", "szIdle", "szMoveOff", "szMove", "szHiss", "szShutDown"};
	for (const std::string &name : childGroups(root))
	{
		const json &g = root.at(name);
		// All six sounds are looked up before the record is touched, so a failed lookup leaves
		// this propulsion unchanged, while groups handled earlier keep their new sounds.
		int ids[6];
		for (int i = 0; i < 6; ++i)
		{
			if (!statsGetAudioIDFromString(name, textValue(g, keys[i], ""), &ids[i]))
			{
				return false;
			}
		}
		PROPULSION_TYPE type;
		if (!getPropulsionType(name, &type))
		{
			debug(LOG_FATAL, "Invalid Propulsion type - %s", name.c_str());
			return false;
		}
		PROPULSION_TYPES &record = asPropulsionTypes[type];
		record.soundStart = int16_t(ids[0]);
		record.soundIdle = int16_t(ids[1]);
		record.soundMoveOff = int16_t(ids[2]);
		record.soundMove = int16_t(ids[3]);
		record.soundHiss = int16_t(ids[4]);
		record.soundShutDown = int16_t(ids[5]);
	}
	return true;
}

uint32_t getSpeedFactor(uint32_t terrainType, uint32_t propulsionType)
{
	ASSERT_OR_RETURN(100, propulsionType < PROPULSION_TYPE_NUM, "The propulsion type is too large");
	ASSERT_OR_RETURN(100, terrainType < uint32_t(TERRAIN_TYPES), "The terrain type is too large");
	size_t index = size_t(terrainType) * PROPULSION_TYPE_NUM + propulsionType;
	// The table is empty before loading and after releasePropulsionTables; lookups then give the
	// neutral 100.
	return index < terrainSpeedTable.size() ? terrainSpeedTable[index] : 100;
}

void releasePropulsionTables()
{
	asPropulsionTypes.clear();
	terrainSpeedTable.clear();
}
